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

}  // namespace webtest
