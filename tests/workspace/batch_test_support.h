// Files and a queue for the batch tests: articles of a given length written in a chosen
// encoding, and a batch queue filled from them as the window fills it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/code_pages.h"
#include "workspace/batch/batch_queue.h"
#include "workspace/batch/file_preparation.h"
#include "workspace/batch/text_file_format.h"

namespace batch_test {

// About `chars` characters of plain Chinese prose in sentences and paragraphs (UTF-8, LF).
inline std::string article_of(long chars) {
  static const char* const kSentences[] = {
      "春天的公园里，孩子们在草地上奔跑。", "老人们坐在长椅上聊天，说着往年的收成。",
      "湖面上有几只小船，远处的山峦在薄雾中若隐若现。", "这是一个适合散步的好日子。",
      "人们的脸上都洋溢着笑容，连风也变得温柔起来。"};
  std::string text;
  long count = 0;
  for (int i = 0; count < chars; ++i) {
    const std::string sentence = kSentences[i % 5];
    text += sentence;
    count += text::char_count(text::utf8_to_gbk(sentence));
    if (i % 4 == 3) {
      text += "\n";
      ++count;
    }
  }
  return text;
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The UTF-8 text written in `format`.
inline std::string encoded(const std::string& utf8, const workspace::batch::TextFileFormat& format) {
  return workspace::batch::encode_text_file(text::multibyte_to_wide(utf8, text::kCodePageUtf8), format);
}

// Prepares and queues each file for `account`, in order; the ids.
inline std::vector<long long> enqueue(workspace::batch::BatchQueue& queue, const std::string& account,
                                      const std::vector<std::filesystem::path>& files,
                                      const std::filesystem::path& output_folder = {}) {
  std::vector<long long> ids;
  for (const std::filesystem::path& file : files) {
    const workspace::batch::PreparedFile prepared = workspace::batch::prepare_file(file, account, output_folder);
    ids.push_back(queue.add(prepared.entry, prepared.parts));
  }
  return ids;
}

// Points the queued files' parts cost, by the service's rule.
inline long points_of(workspace::batch::BatchQueue& queue, const std::vector<long long>& ids) {
  long points = 0;
  for (const long long id : ids) {
    for (const workspace::batch::QueuedPart& part : queue.parts(id))
      points += workspace::batch::request_points(text::char_count(part.text));
  }
  return points;
}

}  // namespace batch_test
