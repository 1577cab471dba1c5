// The local reference service: the rewriting service over HTTPS and the update origin over
// plain HTTP, both on loopback, so the real client can be run and tested end to end.
#include "account_store.h"
#include "manifest.h"
#include "options.h"
#include "routes.h"
#include "service_context.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

namespace {

using namespace refsvc;

constexpr std::size_t kWorkerThreads = 48;

// Every accepted connection becomes one task of the server's queue, so counting tasks counts
// TCP connections exactly.
class CountingThreadPool : public httplib::ThreadPool {
 public:
  CountingThreadPool(std::size_t threads, std::atomic<long>& counter)
      : httplib::ThreadPool(threads), counter_(counter) {}
  void enqueue(std::function<void()> fn) override {
    ++counter_;
    httplib::ThreadPool::enqueue(std::move(fn));
  }

 private:
  std::atomic<long>& counter_;
};

void configure(httplib::Server& server, ServiceContext& ctx, std::atomic<long>& connections) {
  // cpp-httplib keeps a worker on each connection for as long as it is kept alive (up to 30 s
  // idle), so the pool must be wider than the number of connections clients hold open at once.
  server.new_task_queue = [&connections] { return new CountingThreadPool(kWorkerThreads, connections); };
  server.set_keep_alive_max_count(1000000);
  server.set_keep_alive_timeout(30);
  server.set_read_timeout(30);
  server.set_write_timeout(60);
  server.set_payload_max_length(64 * 1024 * 1024);
  // Without it every small reply waits for the client's delayed acknowledgement (~40 ms).
  server.set_tcp_nodelay(true);
  server.set_pre_routing_handler([&ctx](const httplib::Request& req, httplib::Response& res) {
    return ctx.faults.apply(req, res) ? httplib::Server::HandlerResponse::Handled
                                      : httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_post_routing_handler([&ctx](const httplib::Request& req, httplib::Response&) {
    ctx.faults.delay_reply(req);
  });
  add_test_routes(server, ctx);
}

// cpp-httplib listens with a backlog of 5, which drops connections of a burst of parallel
// clients (they then retry only after a second). Listening again on the same socket with a
// longer queue takes effect at once on Linux.
void widen_backlog(int port) {
  for (int fd = 0; fd < 1024; ++fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    int listening = 0;
    socklen_t optlen = sizeof listening;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && addr.sin_family == AF_INET &&
        ntohs(addr.sin_port) == port && ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optlen) == 0 &&
        listening)
      ::listen(fd, 256);
  }
}

int bind(httplib::Server& server, int port) {
  int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound > 0) widen_backlog(bound);
  return bound;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = parse_options(argc, argv, error);
  if (!options) {
    std::cerr << "reference-service: " << error << "\n" << usage();
    return 2;
  }

  // SIGTERM/SIGINT are taken by sigwait below; block them before any thread starts.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  auto ctx = std::make_unique<ServiceContext>();
  ctx->test_mode = options->test_mode;
  ctx->release_dir = options->release_dir;
  if (!options->data_dir.empty()) {
    std::filesystem::path file = options->data_dir / "accounts.json";
    try {
      std::filesystem::create_directories(options->data_dir);
      if (std::filesystem::exists(file)) ctx->state.replace_accounts(load_accounts(file));
    } catch (const std::exception& e) {
      std::cerr << "reference-service: " << e.what() << "\n";
      return 1;
    }
    ctx->state.on_accounts_changed([file](const std::vector<Account>& accounts) {
      try {
        save_accounts(file, accounts);
      } catch (const std::exception& e) {
        std::cerr << "reference-service: " << e.what() << "\n";
      }
    });
  }

  httplib::SSLServer https(options->cert.c_str(), options->key.c_str());
  if (!https.is_valid()) {
    std::cerr << "reference-service: cannot load certificate " << options->cert << " or key " << options->key << "\n";
    return 1;
  }
  httplib::Server http;
  configure(https, *ctx, ctx->https_connections);
  configure(http, *ctx, ctx->http_connections);
  add_service_routes(https, *ctx);
  add_update_routes(http, *ctx);

  ctx->https_port = bind(https, options->https_port);
  ctx->http_port = bind(http, options->http_port);
  if (ctx->https_port <= 0 || ctx->http_port <= 0) {
    std::cerr << "reference-service: cannot listen on 127.0.0.1 port "
              << (ctx->https_port <= 0 ? options->https_port : options->http_port) << "\n";
    return 1;
  }

  if (!options->release_dir.empty()) {
    auto file = pick_release_file(options->release_dir);
    if (file.empty()) {
      std::cerr << "reference-service: no release file in " << options->release_dir << "; manifest has no download\n";
    } else {
      try {
        ctx->release = prepare_release(file, options->manifest_version, options->signing_key);
      } catch (const std::exception& e) {
        std::cerr << "reference-service: " << e.what() << "\n";
        return 1;
      }
    }
  }
  ctx->set_manifest(manifest_text(options->manifest_version, ctx->release, ctx->http_port));

  std::thread https_thread([&] { https.listen_after_bind(); });
  std::thread http_thread([&] { http.listen_after_bind(); });
  // Both sockets already listen (bind does that), so clients may connect from here on.
  std::printf("READY https=%d http=%d\n", ctx->https_port, ctx->http_port);
  std::fflush(stdout);

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  // Workers may sit in a 30-second keep-alive wait; nothing is kept on disk that needs them
  // to finish, so leave at once.
  std::fflush(nullptr);
  std::_Exit(0);
}
