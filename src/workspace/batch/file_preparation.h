// A file as the batch will send it, worked out when it is added: read, its encoding and
// line breaks found, its text checked for what the service cannot take, turned into the
// request's GBK with CR LF line breaks and split as 分段改写 splits; with what it will cost.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "workspace/batch/batch_queue.h"

namespace workspace::batch {

// Files larger than this are no article.
inline constexpr std::uintmax_t kMaxSourceBytes = 16u * 1024u * 1024u;

struct PreparedFile {
  QueuedFile entry;                // state Waiting, or Failed with its message
  std::vector<std::string> parts;  // GBK, CR LF; empty when the file cannot be sent
};

// Reads and checks the file at `source` for `account`.
PreparedFile prepare_file(const std::filesystem::path& source, const std::string& account,
                          const std::filesystem::path& output_folder);

// The service's charge for one request: 1 point per started 100 characters, at least 1.
long request_points(long chars);

struct BatchCost {
  long chars = 0;
  long requests = 0;
  long points = 0;  // an estimate: the service counts the characters itself
};
// Of the parts still without a result, of the files still to do.
BatchCost cost_of(const std::vector<std::vector<long>>& part_chars_per_file);

// A path as the queue keeps it (UTF-8), and back.
std::string stored_path(const std::filesystem::path& path);
std::filesystem::path path_from_stored(const std::string& stored);

}  // namespace workspace::batch
