// A TCP relay on loopback that holds every byte for a fixed time in each direction, so that
// a local exchange sees the round trips of a distant service (half the round trip each way).
// It can also cut every connection at once, as a service does with idle ones.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class DelayProxy {
 public:
  using Clock = std::chrono::steady_clock;

  // Relays 127.0.0.1:port() to 127.0.0.1:target_port, each direction `one_way` late.
  DelayProxy(int target_port, std::chrono::milliseconds one_way) : target_port_(target_port), one_way_(one_way) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = loopback(0);
    socklen_t length = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
      return;
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~DelayProxy() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    if (acceptor_.joinable()) acceptor_.join();
    cut_all();
    std::lock_guard guard(lock_);
    for (auto& link : links_) link->join();
  }

  int port() const { return port_; }
  int connections_made() const { return connections_.load(); }

  // Ends every connection now, both ways.
  void cut_all() {
    std::lock_guard guard(lock_);
    for (auto& link : links_) link->cut();
  }

 private:
  static sockaddr_in loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
  }

  // One direction: a reader stamps what arrives, a writer passes it on once it is due.
  struct Pipe {
    struct Piece {
      Clock::time_point due;
      std::string bytes;
    };
    std::mutex lock;
    std::condition_variable ready;
    std::deque<Piece> pieces;
    bool ended = false;
  };

  struct Link {
    int client = -1, server = -1;
    Pipe up, down;
    std::vector<std::thread> threads;
    std::atomic<bool> cut_done{false};

    void cut() {
      if (cut_done.exchange(true)) return;
      ::shutdown(client, SHUT_RDWR);
      ::shutdown(server, SHUT_RDWR);
    }
    void join() {
      cut();
      for (auto& t : threads) t.join();
      ::close(client);
      ::close(server);
    }
  };

  // `first_extra`: what the first piece waits beyond the delay.
  static void read_into(int from, Pipe& pipe, std::chrono::milliseconds delay, std::chrono::milliseconds first_extra) {
    char buffer[65536];
    for (bool first = true;; first = false) {
      const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
      std::lock_guard guard(pipe.lock);
      if (got <= 0) {
        pipe.ended = true;
        pipe.ready.notify_one();
        return;
      }
      pipe.pieces.push_back({Clock::now() + delay + (first ? first_extra : std::chrono::milliseconds(0)),
                             std::string(buffer, static_cast<size_t>(got))});
      pipe.ready.notify_one();
    }
  }

  static void write_from(Pipe& pipe, int to) {
    for (;;) {
      Pipe::Piece piece;
      {
        std::unique_lock guard(pipe.lock);
        pipe.ready.wait(guard, [&] { return !pipe.pieces.empty() || pipe.ended; });
        if (pipe.pieces.empty()) {
          ::shutdown(to, SHUT_WR);
          return;
        }
        piece = std::move(pipe.pieces.front());
        pipe.pieces.pop_front();
      }
      std::this_thread::sleep_until(piece.due);
      if (::send(to, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(piece.bytes.size())) {
        return;
      }
    }
  }

  void accept_loop() {
    while (!stopping_) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      const int server = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in target = loopback(target_port_);
      if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        ::close(client);
        if (server >= 0) ::close(server);
        continue;
      }
      const int on = 1;
      ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      ++connections_;
      auto link = std::make_unique<Link>();
      link->client = client;
      link->server = server;
      Link* l = link.get();
      // Loopback connects at once, where a distant service takes a round trip: the client's
      // first bytes wait that round trip more, so they reach the service when they would
      // have (a connect, then the bytes).
      const auto delay = one_way_;
      l->threads.emplace_back([l, delay] { read_into(l->client, l->up, delay, 2 * delay); });
      l->threads.emplace_back([l] { write_from(l->up, l->server); });
      l->threads.emplace_back([l, delay] { read_into(l->server, l->down, delay, std::chrono::milliseconds(0)); });
      l->threads.emplace_back([l] { write_from(l->down, l->client); });
      std::lock_guard guard(lock_);
      links_.push_back(std::move(link));
    }
  }

  int target_port_;
  std::chrono::milliseconds one_way_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread acceptor_;
  std::mutex lock_;
  std::vector<std::unique_ptr<Link>> links_;
};

}  // namespace testsupport
