#include "reference_service.h"

#include "http_fetch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#ifndef REFERENCE_SERVICE_BINARY
#error "REFERENCE_SERVICE_BINARY must name the service executable"
#endif
#ifndef REWRITE_TEST_KEYS_DIR
#error "REWRITE_TEST_KEYS_DIR must name the folder of the test keys"
#endif

namespace testsupport {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);

std::string read_ready_line(int fd, pid_t pid) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (got.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("reference service did not report READY in time");
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) {
      int status = 0;
      ::waitpid(pid, &status, WNOHANG);
      throw std::runtime_error("reference service ended before it was ready (see its message above)");
    }
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got.substr(0, got.find('\n'));
}

}  // namespace

std::string ReferenceService::keys_dir() { return REWRITE_TEST_KEYS_DIR; }
std::string ReferenceService::ca_file() { return keys_dir() + "/ca.pem"; }

ReferenceServiceOptions ReferenceService::fixed_ports(ReferenceServiceOptions options) {
  options.https_port = REWRITE_FIXED_HTTPS_PORT;
  options.http_port = REWRITE_FIXED_HTTP_PORT;
  return options;
}

ReferenceService::ReferenceService() : ReferenceService(ReferenceServiceOptions{}) {}

ReferenceService::ReferenceService(ReferenceServiceOptions options) {
  // A fixed port may still be held by an instance of another test that is ending; wait a
  // little for it rather than fail at once.
  bool fixed = options.https_port != 0 || options.http_port != 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(fixed ? 30 : 0);
  for (;;) {
    try {
      start(options);
      return;
    } catch (const std::runtime_error&) {
      if (std::chrono::steady_clock::now() >= deadline) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }
}

ReferenceService::~ReferenceService() { stop(); }

void ReferenceService::start(const ReferenceServiceOptions& options) {
  std::vector<std::string> args = {REFERENCE_SERVICE_BINARY,
                                   "--https-port", std::to_string(options.https_port),
                                   "--http-port", std::to_string(options.http_port),
                                   "--cert", keys_dir() + "/server.pem",
                                   "--key", keys_dir() + "/server.key",
                                   "--signing-key", keys_dir() + "/update-signing.pem",
                                   "--manifest-version", options.manifest_version,
                                   "--test-mode"};
  if (!options.release_dir.empty()) {
    args.push_back("--release-dir");
    args.push_back(options.release_dir);
  }
  args.insert(args.end(), options.extra_args.begin(), options.extra_args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The service must not outlive a test process that crashes.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(out[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    std::perror("exec reference-service");
    ::_exit(127);
  }
  ::close(out[1]);
  std::string line;
  try {
    line = read_ready_line(out[0], pid_);
  } catch (...) {
    ::close(out[0]);
    stop();
    throw;
  }
  ::close(out[0]);
  if (std::sscanf(line.c_str(), "READY https=%d http=%d", &https_port_, &http_port_) != 2) {
    stop();
    throw std::runtime_error("unexpected first line from the reference service: " + line);
  }
}

void ReferenceService::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
}

std::string ReferenceService::origin() const { return "https://127.0.0.1:" + std::to_string(https_port_); }
std::string ReferenceService::update_origin() const { return "http://127.0.0.1:" + std::to_string(http_port_); }

std::string ReferenceService::control(const std::string& method, const std::string& path_and_query,
                                      const std::string& body) const {
  FetchRequest request;
  request.method = method;
  request.url = update_origin() + path_and_query;
  request.body = body;
  FetchReply reply = fetch(request);
  if (reply.status != 200)
    throw std::runtime_error("reference service control request " + path_and_query + " failed: status " +
                             std::to_string(reply.status) + " " + reply.body);
  return reply.body;
}

std::string ReferenceService::captcha_code(const std::string& cookie_string) const {
  FetchRequest request;
  request.url = update_origin() + "/__test/captcha";
  request.cookie = cookie_string;
  FetchReply reply = fetch(request);
  return reply.status == 200 ? reply.body : std::string();
}

void ReferenceService::set_fault(const std::string& path, const std::string& mode, int seconds, int count,
                                 int status, int skip) {
  control("POST", "/__test/fault?path=" + percent_encode(path) + "&mode=" + percent_encode(mode) +
                      "&seconds=" + std::to_string(seconds) + "&count=" + std::to_string(count) +
                      (status > 0 ? "&status=" + std::to_string(status) : std::string()) +
                      "&skip=" + std::to_string(skip));
}

void ReferenceService::clear_faults() { control("POST", "/__test/clear-faults"); }

void ReferenceService::set_points(const std::string& user, long points) {
  control("POST", "/__test/points?user=" + percent_encode(user) + "&points=" + std::to_string(points));
}

long ReferenceService::points(const std::string& user) const {
  std::string json = control("GET", "/__test/account?user=" + percent_encode(user));
  std::size_t at = json.find("\"points\":");
  if (at == std::string::npos) throw std::runtime_error("no points in " + json);
  return std::stol(json.substr(at + 9));
}

void ReferenceService::reset_checkin(const std::string& user) {
  control("POST", "/__test/reset-checkin?user=" + percent_encode(user));
}

long ReferenceService::connection_count() const {
  std::string json = control("GET", "/__test/stats");
  std::size_t at = json.find("\"https_connections\":");
  if (at == std::string::npos) throw std::runtime_error("no connection count in " + json);
  return std::stol(json.substr(at + 20));
}

void ReferenceService::set_manifest(const std::string& body, bool raw) {
  control("POST", raw ? "/__test/manifest?encoding=raw" : "/__test/manifest", body);
}

ReferenceService::SignedIn ReferenceService::sign_in(const std::string& user, const std::string& password) const {
  SignedIn result;
  FetchRequest captcha;
  captcha.url = origin() + "/zb_users/plugin/tavro_us/function/yanzhengcode.php";
  FetchReply picture = fetch(captcha);
  if (picture.status != 200) throw std::runtime_error("captcha request failed");
  result.cookies = merge_cookies("", picture.set_cookies);

  // Passwords of the seeded accounts are ASCII, so their UTF-8 bytes are their GBK bytes.
  FetchRequest form;
  form.method = "POST";
  form.url = origin() + "/zb_users/plugin/tavro_us/cmd.php?act=verify";
  form.cookie = result.cookies;
  form.body = "username=" + percent_encode(user) + "&password=" + md5_hex(password) +
              "&vercode=" + captcha_code(result.cookies) + "&savedate=0";
  FetchReply signed_in = fetch(form);
  if (signed_in.body.find("\"code\":0") == std::string::npos)
    throw std::runtime_error("sign-in of " + user + " refused: " + signed_in.body);
  result.cookies = merge_cookies(result.cookies, signed_in.set_cookies);

  FetchRequest page;
  page.url = origin() + "/Ucenter";
  page.cookie = result.cookies;
  std::string html = fetch(page).body;
  const std::string marker = "basecrsfcode:'";
  std::size_t at = html.find(marker);
  if (at == std::string::npos) throw std::runtime_error("user-centre page has no token");
  at += marker.size();
  result.token = html.substr(at, html.find('\'', at) - at);
  return result;
}

}  // namespace testsupport
