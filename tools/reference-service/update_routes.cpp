#include "routes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace refsvc {
namespace {

// An open file shared by the content provider's calls; closed when the reply is done.
struct OpenFile {
  int fd = -1;
  std::uint64_t size = 0;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens `name` inside the release folder; a name with a folder part is refused.
std::shared_ptr<OpenFile> open_release(const ServiceContext& ctx, const std::string& name) {
  if (ctx.release_dir.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return nullptr;
  auto file = std::make_shared<OpenFile>();
  file->fd = ::open((ctx.release_dir / name).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (file->fd < 0 || ::fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  file->size = static_cast<std::uint64_t>(st.st_size);
  return file;
}

// Writes up to `length` bytes of the file from `offset`, in chunks, so large files are
// never held in memory. Returns false when the file cannot be read.
bool stream_chunk(const OpenFile& file, std::size_t offset, std::size_t length, httplib::DataSink& sink) {
  constexpr std::size_t kChunk = 64 * 1024;
  std::vector<char> buf(std::min(length, kChunk));
  ssize_t n = ::pread(file.fd, buf.data(), buf.size(), static_cast<off_t>(offset));
  if (n <= 0) return false;
  return sink.write(buf.data(), static_cast<std::size_t>(n));
}

void not_found(httplib::Response& res) {
  res.status = 404;
  res.set_content("Not Found", "text/plain");
}

}  // namespace

void add_update_routes(httplib::Server& server, ServiceContext& ctx) {
  server.Get("/gx.txt", [&ctx](const httplib::Request&, httplib::Response& res) {
    res.set_content(ctx.manifest(), "text/plain; charset=gbk");
  });

  // The release with its length; byte ranges are answered by cpp-httplib from the provider.
  server.Get(R"(/release/([^/]+))", [&ctx](const httplib::Request& req, httplib::Response& res) {
    auto file = open_release(ctx, req.matches[1]);
    if (!file) return not_found(res);
    res.set_content_provider(static_cast<std::size_t>(file->size), "application/octet-stream",
                             [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               return stream_chunk(*file, offset, length, sink);
                             });
  });

  if (!ctx.test_mode) return;

  // The same file without a length: chunked transfer.
  server.Get(R"(/release-nolength/([^/]+))", [&ctx](const httplib::Request& req, httplib::Response& res) {
    auto file = open_release(ctx, req.matches[1]);
    if (!file) return not_found(res);
    res.set_chunked_content_provider("application/octet-stream",
                                     [file](std::size_t offset, httplib::DataSink& sink) {
                                       if (offset >= file->size) {
                                         sink.done();
                                         return true;
                                       }
                                       return stream_chunk(*file, offset,
                                                           static_cast<std::size_t>(file->size - offset), sink);
                                     });
  });

  // The file's full length is announced, half of it is sent, and then nothing more for up to a
  // minute while the connection stays open: a download the client has to stop itself.
  server.Get(R"(/__test/halt/([^/]+))", [&ctx](const httplib::Request& req, httplib::Response& res) {
    auto file = open_release(ctx, req.matches[1]);
    if (!file) return not_found(res);
    std::size_t cut = static_cast<std::size_t>(file->size / 2);
    res.set_content_provider(static_cast<std::size_t>(file->size), "application/octet-stream",
                             [file, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               if (offset < cut) return stream_chunk(*file, offset, std::min(length, cut - offset), sink);
                               for (int waited_ms = 0; waited_ms < 60000 && sink.is_writable(); waited_ms += 100) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(100));
                               }
                               return false;
                             });
  });

  // The file's full length is announced but only half of it is sent before the connection closes.
  server.Get(R"(/__test/short/([^/]+))", [&ctx](const httplib::Request& req, httplib::Response& res) {
    auto file = open_release(ctx, req.matches[1]);
    if (!file) return not_found(res);
    std::size_t cut = static_cast<std::size_t>(file->size / 2);
    res.set_content_provider(static_cast<std::size_t>(file->size), "application/octet-stream",
                             [file, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               if (offset >= cut) return false;
                               return stream_chunk(*file, offset, std::min(length, cut - offset), sink);
                             });
  });
}

}  // namespace refsvc
