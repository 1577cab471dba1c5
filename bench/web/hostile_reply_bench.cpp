// A hostile service answers the sign-in with a 30 MB refusal message, once with its length
// announced and once chunked. Each sign-in call runs in a child process of its own (the
// call and the message the user would be shown, nothing else), so that the child's peak
// resident memory is the call's own. The floor is the same child against a service that
// answers the usual short refusal. Prints the time of the call and the peak memory of each.
#include <httplib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/figure_line.h"
#include "reference_service.h"
#include "shell/shared_cookie_string.h"
#include "web/service_api.h"
#include "web/service_call.h"

namespace {

constexpr int kRounds = 5;
constexpr std::size_t kHostileBytes = 30u * 1024u * 1024u;

enum class Answer { ShortRefusal, HugeWithLength, HugeChunked };

// {"code":1,"msg":"拒绝拒绝…"} of about `bytes` bytes, the message in \u escapes as the
// service writes Chinese text.
std::string refusal_of(std::size_t bytes) {
  std::string reply = "{\"code\":1,\"msg\":\"";
  const std::string word = "\\u62d2\\u7edd";
  while (reply.size() + word.size() + 2 <= bytes) reply += word;
  return reply + "\"}";
}

class HostileService {
 public:
  HostileService()
      : server_((testsupport::ReferenceService::keys_dir() + "/server.pem").c_str(),
                (testsupport::ReferenceService::keys_dir() + "/server.key").c_str()),
        huge_(refusal_of(kHostileBytes)) {
    // Without it a short reply written in two parts waits for the client's delayed ACK.
    server_.set_tcp_nodelay(true);
    server_.Post(".*", [this](const httplib::Request&, httplib::Response& res) { answer(res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~HostileService() {
    server_.stop();
    thread_.join();
  }
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
  void set_answer(Answer answer) { answer_ = answer; }

 private:
  void answer(httplib::Response& res) {
    const std::string* body = &huge_;
    switch (answer_) {
      case Answer::ShortRefusal:
        res.set_content(refusal_of(64), "application/json; charset=utf-8");
        return;
      case Answer::HugeWithLength:
        res.set_content_provider(body->size(), "application/json; charset=utf-8",
                                 [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                   return sink.write(body->data() + offset, std::min<std::size_t>(length, 65536));
                                 });
        return;
      case Answer::HugeChunked:
        res.set_chunked_content_provider("application/json; charset=utf-8",
                                         [body](std::size_t offset, httplib::DataSink& sink) {
                                           if (offset >= body->size()) {
                                             sink.done();
                                             return true;
                                           }
                                           const std::size_t n = std::min<std::size_t>(body->size() - offset, 65536);
                                           return sink.write(body->data() + offset, n);
                                         });
        return;
    }
  }

  httplib::SSLServer server_;
  std::string huge_;
  Answer answer_ = Answer::ShortRefusal;
  int port_ = 0;
  std::thread thread_;
};

// The child: one sign-in call and the message it would show; prints the milliseconds taken.
int child_main(const std::string& origin) {
  web::service::override_origin_for_testing(origin);
  shell::SharedCookieString cookies;
  const auto start = std::chrono::steady_clock::now();
  const web::service::ServiceReply reply =
      web::service::call_service(web::service::kSignIn, cookies, "username=a&password=b&vercode=1&savedate=0");
  const std::string message = web::service::reply_message(reply);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f %zu %zu\n", ms, reply.body.size(), message.size());
  return 0;
}

struct ChildFigures {
  double ms = 0;
  double peak_mb = 0;
  std::size_t message_bytes = 0;
};

ChildFigures run_child(const char* self, const std::string& origin) {
  int out[2];
  if (::pipe(out) != 0) std::exit(2);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(self, self, "--child", origin.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(out[1]);
  std::string printed;
  char buffer[256];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  ChildFigures figures;
  std::size_t body_bytes = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(printed.c_str(), "%lf %zu %zu", &figures.ms, &body_bytes, &figures.message_bytes) != 3) {
    std::fprintf(stderr, "child failed: %s\n", printed.c_str());
    std::exit(1);
  }
  figures.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return figures;
}

// Medians of the rounds: time and peak memory.
ChildFigures measure(const char* self, HostileService& service, Answer answer) {
  service.set_answer(answer);
  std::vector<double> ms, mb;
  ChildFigures last;
  for (int round = 0; round < kRounds; ++round) {
    last = run_child(self, service.origin());
    ms.push_back(last.ms);
    mb.push_back(last.peak_mb);
  }
  std::sort(ms.begin(), ms.end());
  std::sort(mb.begin(), mb.end());
  return ChildFigures{ms[ms.size() / 2], mb[mb.size() / 2], last.message_bytes};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--child") return child_main(argv[2]);
  HostileService service;
  const ChildFigures floor = measure(argv[0], service, Answer::ShortRefusal);
  std::printf("short refusal:              %8.1f ms  %7.1f MB peak  message %zu bytes\n", floor.ms, floor.peak_mb,
              floor.message_bytes);
  const struct {
    Answer answer;
    const char* name;
  } cases[] = {{Answer::HugeWithLength, "length announced"}, {Answer::HugeChunked, "chunked"}};
  for (const auto& c : cases) {
    const ChildFigures ours = measure(argv[0], service, c.answer);
    std::printf("30 MB refusal, %-16s %8.1f ms  %7.1f MB peak  message %zu bytes\n", c.name, ours.ms, ours.peak_mb,
                ours.message_bytes);
    const std::string measure_name = std::string("30 MB refusal message (") + c.name + ")";
    bench::print_figure(measure_name + ", sign-in call", ours.ms, floor.ms, "ms", bench::goal_excess_at_most(50),
                        "floor: the same call answered with a short refusal; medians of 5 child processes");
    bench::print_figure(measure_name + ", peak memory", ours.peak_mb, floor.peak_mb, "MB", bench::goal_excess_at_most(8),
                        "peak resident size of the calling process");
  }
  return 0;
}
