// Streams a new program file to disk as it arrives, reporting progress after each 10240 bytes
// written and computing the file's SHA-256 on a thread of its own on the way, so memory stays
// flat whatever the size.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "updater/progress_view.h"

namespace updater {

inline constexpr size_t kDownloadChunkBytes = 10240;

enum class DownloadStatus {
  Complete,
  InternetError,   // the HTTP library could not be set up
  CannotOpenUrl,   // bad address, not http(s), or no response
  CannotOpenFile,  // the local file could not be created or opened
  ReadError,       // the connection failed while the body was arriving
  WriteError,      // the local file could not take the bytes
  BadStatus,       // a status other than 200 (206 when resuming)
  Incomplete,      // fewer or more bytes than the Content-Length announced
  Stopped,         // the caller stopped it (DownloadLimits::stop)
};

struct DownloadResult {
  DownloadStatus status = DownloadStatus::InternetError;
  long http_status = 0;
  long long bytes_this_run = 0;
  std::string sha256_hex;  // of the whole file, a resumed start included; set when Complete
  bool ok() const { return status == DownloadStatus::Complete; }
  // The message for the user (GBK); empty when Complete.
  std::string message() const;
};

using ProgressCallback = std::function<void(const DownloadProgress&)>;

struct DownloadLimits {
  int connect_timeout_s = 15;
  int stall_timeout_s = 30;  // gives up when no byte arrives for this long
  unsigned long long max_bytes = 512ull * 1024 * 1024;  // a larger body is no program file (Incomplete)
  // When it turns true the download ends within moments (Stopped), also while no byte comes.
  const std::atomic<bool>* stop = nullptr;
};

// Saves the body of `url` to `path` byte for byte. Without resume the file is created afresh
// (whatever stood at `path` is removed first, a link is never followed); with resume it is
// appended to from `resume_offset`, asking "Range:bytes=F-".
// The file is opened only once a good reply has arrived, so a failed request writes nothing.
// A failure returns its status; what was written stays in the file.
DownloadResult download_to_file(const std::string& url, const std::filesystem::path& path,
                                const ProgressCallback& progress, long long resume_offset = 0,
                                bool resume = false, const DownloadLimits& limits = {});

}  // namespace updater
