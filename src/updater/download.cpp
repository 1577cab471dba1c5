#include "updater/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "updater/http_url.h"
#include "updater/pipelined_digest.h"
#include "updater/download_file.h"
#include "updater/update_messages.h"
#include "web/curl_easy.h"

namespace updater {

std::string DownloadResult::message() const {
  switch (status) {
    case DownloadStatus::Complete: return {};
    case DownloadStatus::InternetError: return messages::internet_error();
    case DownloadStatus::CannotOpenUrl: return messages::cannot_open_url();
    case DownloadStatus::CannotOpenFile: return messages::cannot_open_file();
    case DownloadStatus::ReadError: return messages::read_error();
    case DownloadStatus::WriteError: return messages::write_error();
    case DownloadStatus::BadStatus: return messages::bad_status(http_status);
    case DownloadStatus::Incomplete: return messages::incomplete();
    case DownloadStatus::Stopped: return messages::download_stopped();
  }
  return messages::read_error();
}

namespace {

using Clock = std::chrono::steady_clock;

// What curl reads from the connection at once, and the digest's ring slots: large pieces,
// so that the bytes cost few system calls and hand-overs. Progress still goes by
// kDownloadChunkBytes. The ring (32 slots) stays at 2 MB.
constexpr long kReceiveBytes = 256 * 1024;
constexpr size_t kDigestSlotBytes = 64 * 1024;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// One download in progress: the reply check, the file, the chunk being gathered and the digest.
class Transfer {
 public:
  Transfer(CURL* handle, const std::filesystem::path& path, const ProgressCallback& progress,
           long long resume_offset, bool resume, unsigned long long max_bytes, const std::atomic<bool>* stop)
      : handle_(handle), path_(path), progress_(progress), offset_(resume ? resume_offset : 0),
        resume_(resume), max_bytes_(max_bytes), stop_(stop) {}

  // The caller stopped the download: the failure is that, whatever else comes.
  bool stop_asked() {
    if (stop_ == nullptr || !stop_->load()) return false;
    failure_ = DownloadStatus::Stopped;
    return true;
  }

  // The first body bytes (or the end of an empty body): check the reply, open the file.
  bool begin() {
    began_ = true;
    web::curl::easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &http_status_);
    const long expected = resume_ ? 206 : 200;
    if (http_status_ != expected) return fail(DownloadStatus::BadStatus);
    curl_off_t length = -1;
    web::curl::easy_getinfo(handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    total_ = length > 0 ? static_cast<long long>(length) : 0;
    content_length_ = length;
    if (length > 0 && static_cast<unsigned long long>(length) > max_bytes_) return fail(DownloadStatus::Incomplete);
    if (!open_file()) return fail(DownloadStatus::CannotOpenFile);
    started_at_ = Clock::now();
    return true;
  }

  // Writes the bytes as they come (one write for all curl hands over at once), copies them
  // into the digest's ring, and reports each whole chunk that has reached the file.
  bool take(const char* data, size_t size) {
    // Without a length the server could send forever: past the cap it is no program file.
    if (static_cast<unsigned long long>(this_run_) + size > max_bytes_) return fail(DownloadStatus::Incomplete);
    if (std::fwrite(data, 1, size, file_.get()) != size) {
      return fail(DownloadStatus::WriteError);
    }
    this_run_ += static_cast<long long>(size);
    while (size > 0) {
      if (slot_ == nullptr) slot_ = digest_.slot_to_fill();
      const size_t part = std::min(size, digest_.chunk_bytes() - slot_filled_);
      std::copy(data, data + part, slot_ + slot_filled_);
      slot_filled_ += part;
      data += part;
      size -= part;
      if (slot_filled_ == digest_.chunk_bytes()) publish_slot();
    }
    while (this_run_ - reported_ >= static_cast<long long>(kDownloadChunkBytes)) {
      report(reported_ + static_cast<long long>(kDownloadChunkBytes));
    }
    return true;
  }

  // The end of the body: the last bytes go to the digest and the last short chunk is reported.
  bool flush() {
    publish_slot();
    if (this_run_ > reported_) report(this_run_);
    return true;
  }

  bool close_file() {
    if (!file_) return true;
    const bool flushed = std::fflush(file_.get()) == 0;
    return std::fclose(file_.release()) == 0 && flushed;
  }

  void publish_slot() {
    if (slot_filled_ == 0) return;
    digest_.publish(slot_filled_);
    slot_ = nullptr;
    slot_filled_ = 0;
  }

  void report(long long done) {
    reported_ = done;
    if (!progress_) return;
    long long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_at_).count();
    if (elapsed == 0) elapsed = 10;
    progress_(DownloadProgress{total_, offset_ + reported_, elapsed, reported_});
  }

  bool fail(DownloadStatus status) {
    failure_ = status;
    return false;
  }

  bool began() const { return began_; }
  DownloadStatus failure() const { return failure_; }
  long http_status() const { return http_status_; }
  long long this_run() const { return this_run_; }
  curl_off_t content_length() const { return content_length_; }
  std::string finish_digest() { return digest_.finish_hex(); }

 private:
  bool open_file() {
    if (!resume_) {
      file_.reset(create_download_file(path_));
      return file_ != nullptr && unbuffered();
    }
    // Resuming: keep what is there (create it when missing), hash it, append after it.
    file_.reset(open_download_for_appending(path_));
    if (!file_) return false;
    size_t got = 0;
    long long existing = 0;
    std::rewind(file_.get());
    while ((got = std::fread(digest_.slot_to_fill(), 1, digest_.chunk_bytes(), file_.get())) > 0) {
      digest_.publish(got);
      existing += static_cast<long long>(got);
    }
    if (std::ferror(file_.get()) || existing != offset_) return false;
    return std::fseek(file_.get(), 0, SEEK_END) == 0 && unbuffered();
  }

  // Every piece curl hands over is written at once, in one call: large writes need no
  // buffer, and the file holds each byte reported as done.
  bool unbuffered() { return std::setvbuf(file_.get(), nullptr, _IONBF, 0) == 0; }

  CURL* handle_;
  const std::filesystem::path& path_;
  const ProgressCallback& progress_;
  const long long offset_;
  const bool resume_;
  const unsigned long long max_bytes_;
  const std::atomic<bool>* const stop_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  PipelinedSha256 digest_{kDigestSlotBytes};
  char* slot_ = nullptr;  // the ring slot being filled
  size_t slot_filled_ = 0;
  long long reported_ = 0;  // bytes of this run reported as done
  bool began_ = false;
  DownloadStatus failure_ = DownloadStatus::Complete;
  long http_status_ = 0;
  long long total_ = 0;
  curl_off_t content_length_ = -1;
  long long this_run_ = 0;
  Clock::time_point started_at_{};
};

// Also called while nothing arrives (at least once a second): the stop is seen then too.
int check_stop(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

size_t receive_body(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  if (transfer->stop_asked()) return 0;
  if (!transfer->began() && !transfer->begin()) return 0;
  return transfer->take(data, size * count) ? size * count : 0;
}

DownloadResult finish(DownloadStatus status, const Transfer& transfer) {
  DownloadResult result;
  result.status = status;
  result.http_status = transfer.http_status();
  result.bytes_this_run = transfer.this_run();
  return result;
}

}  // namespace

DownloadResult download_to_file(const std::string& url, const std::filesystem::path& path,
                                const ProgressCallback& progress, long long resume_offset,
                                bool resume, const DownloadLimits& limits) {
  web::http::EasyHandle handle(web::http::new_easy_handle());
  if (!handle) return DownloadResult{};  // InternetError
  CURL* h = handle.get();
  Transfer transfer(h, path, progress, resume_offset, resume, limits.max_bytes, limits.stop);
  if (!is_http_url(url) || (resume && resume_offset < 0)) return finish(DownloadStatus::CannotOpenUrl, transfer);

  // No Accept-Encoding: the body is saved as it comes, so it must come uncompressed.
  web::http::HeaderList headers;
  for (const char* line : {"Accept: */*", "Accept-Language: zh-cn", "Cache-Control: no-cache", "Pragma: no-cache"}) {
    headers.add(line);
  }
  if (resume) headers.add("Range:bytes=" + std::to_string(resume_offset) + "-");

  web::http::set_up_easy_handle(
      h, {static_cast<long>(limits.connect_timeout_s) * 1000, static_cast<long>(limits.stall_timeout_s), 0});
  web::curl::easy_setopt(h, CURLOPT_URL, url.c_str());
  web::curl::easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  web::curl::easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  web::curl::easy_setopt(h, CURLOPT_USERAGENT,
                   "Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)");
  web::curl::easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  web::curl::easy_setopt(h, CURLOPT_BUFFERSIZE, kReceiveBytes);
  web::curl::easy_setopt(h, CURLOPT_WRITEFUNCTION, receive_body);
  web::curl::easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  if (limits.stop != nullptr) {
    web::curl::easy_setopt(h, CURLOPT_XFERINFOFUNCTION, check_stop);
    web::curl::easy_setopt(h, CURLOPT_XFERINFODATA, limits.stop);
    web::curl::easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  }

  const CURLcode code = web::curl::easy_perform(h);
  if (transfer.stop_asked()) {
    transfer.close_file();
    return finish(DownloadStatus::Stopped, transfer);
  }
  if (code == CURLE_OK && !transfer.began()) transfer.begin();  // an empty body

  // What arrived is written even when the transfer then fails, as the file it was meant for.
  bool kept = transfer.failure() == DownloadStatus::Complete && transfer.began() ? transfer.flush() : true;
  kept = transfer.close_file() && kept;
  if (transfer.failure() != DownloadStatus::Complete) return finish(transfer.failure(), transfer);
  if (!kept) return finish(DownloadStatus::WriteError, transfer);

  switch (code) {
    case CURLE_OK: break;
    case CURLE_PARTIAL_FILE: return finish(DownloadStatus::Incomplete, transfer);
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT: return finish(DownloadStatus::InternetError, transfer);
    default:
      return finish(transfer.began() ? DownloadStatus::ReadError : DownloadStatus::CannotOpenUrl, transfer);
  }
  if (transfer.content_length() >= 0 && transfer.this_run() != transfer.content_length()) {
    return finish(DownloadStatus::Incomplete, transfer);
  }
  DownloadResult result = finish(DownloadStatus::Complete, transfer);
  result.sha256_hex = transfer.finish_digest();
  return result;
}

}  // namespace updater
