// Small helpers for the web tests: a temporary folder, and a loopback HTTPS server with a
// throw-away self-signed certificate that no trusted CA issued.
#pragma once

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace webtest {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "web-test-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  bool ok() const { return !path_.empty(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs `command` through the shell; true when it exits with 0.
inline bool run_shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// An HTTPS server on 127.0.0.1 whose certificate names 127.0.0.1 correctly but is signed
// by itself. Answers every GET with "hello".
class SelfSignedServer {
 public:
  SelfSignedServer() {
    if (!folder_.ok()) return;
    const std::string cert = folder_.file("cert.pem"), key = folder_.file("key.pem");
    if (!run_shell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
                   " -addext subjectAltName=IP:127.0.0.1,DNS:localhost"
                   " -keyout '" + key + "' -out '" + cert + "' >/dev/null 2>&1"))
      return;
    server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    if (!server_->is_valid()) return;
    server_->Get("/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~SelfSignedServer() {
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }
  bool running() const { return thread_.joinable(); }
  std::string url(const std::string& path = "/") const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  TempFolder folder_;
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
};

// A plain-HTTP server on 127.0.0.1 that answers GET and POST "/chain/N?code=C&to=URL" with
// redirect C (default 302) to "/chain/N-1" with the same query, and at N = 1 to URL: N
// redirects in all.
class Redirector {
 public:
  Redirector() {
    auto hop = [](const httplib::Request& req, httplib::Response& res) {
      const int left = std::stoi(req.matches[1]);
      const int code = req.has_param("code") ? std::stoi(req.get_param_value("code")) : 302;
      const auto query = req.target.find('?');
      res.status = code;
      res.set_header("Location", left <= 1 ? req.get_param_value("to")
                                           : "/chain/" + std::to_string(left - 1) +
                                                 (query == std::string::npos ? "" : req.target.substr(query)));
      res.set_content("redirect\n", "text/plain");
    };
    server_.set_keep_alive_timeout(1);
    server_.Get(R"(/chain/(\d+))", hop);
    server_.Post(R"(/chain/(\d+))", hop);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Redirector() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  bool running() const { return thread_.joinable(); }
  // URL whose answer leads to `to` after `hops` redirects of the given code.
  std::string chain(int hops, const std::string& to, int code = 302) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/chain/" + std::to_string(hops) +
           "?code=" + std::to_string(code) + "&to=" + httplib::detail::encode_query_param(to);
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace webtest
