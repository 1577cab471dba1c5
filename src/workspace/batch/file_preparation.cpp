/*
 * Turns a source file into a queue entry and its GBK parts when it is added: it checks that the
 * source is a regular file within the size limit, decodes it, changes line breaks to CR LF,
 * refuses text with characters GBK cannot carry or with nothing visible, then splits it. Every
 * refusal goes through failed, so such an entry has state Failed, a UTF-8 message and no parts. It
 * also estimates the points a batch will cost and converts paths to and from the UTF-8 form the
 * queue keeps.
 */
#include "workspace/batch/file_preparation.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "shell/code_pages.h"
#include "workspace/article_parts.h"
#include "workspace/unsendable_characters.h"

namespace workspace::batch {
namespace {

// Parts are cleared so a failed entry never has anything to send.
PreparedFile failed(PreparedFile file, std::string message_utf8) {
  file.entry.state = FileState::Failed;
  file.entry.message = std::move(message_utf8);
  file.parts.clear();
  return file;
}

// "文件中有 3 个字符无法发送给服务器：• 😀 𠮷" (UTF-8: the characters have no GBK form).
std::string unsendable_message(const UnsendableCharacters& found) {
  std::string listed;
  for (const std::u16string& character : found.listed) {
    if (!listed.empty()) listed += ' ';
    listed += text::wide_to_multibyte(character, text::kCodePageUtf8);
  }
  return "文件中有 " + std::to_string(found.places.size()) + " 个字符无法发送给服务器：" + listed;
}

}  // namespace

std::string stored_path(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::filesystem::path path_from_stored(const std::string& stored) {
  return std::filesystem::path(std::u8string(stored.begin(), stored.end()));
}

PreparedFile prepare_file(const std::filesystem::path& source, const std::string& account,
                          const std::filesystem::path& output_folder) {
  PreparedFile file;
  file.entry.account = account;
  file.entry.source = stored_path(source);
  // An empty folder stays empty, which makes output_path use the source's own folder.
  file.entry.output_folder = output_folder.empty() ? std::string() : stored_path(output_folder);

  std::error_code error;
  if (!std::filesystem::is_regular_file(source, error)) return failed(std::move(file), "找不到该文件，或它不是普通文件");
  // A size that cannot be read is refused like an oversized file.
  const std::uintmax_t size = std::filesystem::file_size(source, error);
  if (error || size > kMaxSourceBytes) return failed(std::move(file), "文件过大（超过 16 MB），不是一篇文章");
  std::ifstream in(source, std::ios::binary);
  if (!in) return failed(std::move(file), "无法打开该文件（没有读取权限）");
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return failed(std::move(file), "读取文件时出错");

  const DecodedTextFile decoded = decode_text_file(bytes);
  if (!decoded.readable) return failed(std::move(file), decoded.failure);
  file.entry.format = decoded.format;
  const std::u16string request_text = with_line_breaks(decoded.text, LineBreaks::CrLf);
  // Counts UTF-16 units after the CR LF change, so each line break counts as two.
  file.entry.chars = static_cast<long>(request_text.size());
  const UnsendableCharacters unsendable = find_unsendable_characters(request_text);
  if (!unsendable.empty()) return failed(std::move(file), unsendable_message(unsendable));
  const std::string article = text::wide_to_multibyte(request_text, text::kCodePageGbk);
  // Only spaces, tabs, line breaks and U+3000 means the file is empty; this is checked after the
  // unsendable characters.
  if (request_text.find_first_not_of(u" \t\r\n\u3000") == std::u16string::npos)
    return failed(std::move(file), "文件是空的");
  file.parts = split_article(article);
  file.entry.part_count = static_cast<int>(file.parts.size());
  return file;
}

// Rounds up per started 100: 250 characters cost 3 points, 100 cost 1, and 0 or less still cost 1.
long request_points(long chars) { return chars <= 0 ? 1 : (chars + 99) / 100; }

BatchCost cost_of(const std::vector<std::vector<long>>& part_chars_per_file) {
  BatchCost cost;
  for (const std::vector<long>& parts : part_chars_per_file) {
    for (const long chars : parts) {
      cost.chars += chars;
      ++cost.requests;
      cost.points += request_points(chars);
    }
  }
  return cost;
}

}  // namespace workspace::batch
