// Small helpers for the web tests: a temporary folder, throw-away certificates, a loopback
// HTTPS server, and a plain-HTTP server that redirects.
#pragma once

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace webtest {

using TempFolder = testsupport::TempFolder;

// Runs `command` through the shell; true when it exits with 0.
inline bool run_shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// A throw-away certificate for a loopback server, made with the openssl command line:
// self-signed, or issued by the CA in `ca_dir` (ca.pem, ca.key) when that is given.
struct TestCertificate {
  std::string cert;
  std::string key;
};

inline bool make_certificate(const TempFolder& folder, const std::string& name, const std::string& alt_names,
                             const std::string& ca_dir, TestCertificate& out) {
  out.cert = folder.file(name + ".pem");
  out.key = folder.file(name + ".key");
  const std::string ext = folder.file(name + ".ext");
  if (ca_dir.empty())
    return run_shell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + name +
                     " -addext subjectAltName=" + alt_names + " -keyout '" + out.key + "' -out '" + out.cert +
                     "' >/dev/null 2>&1");
  const std::string csr = folder.file(name + ".csr");
  return run_shell("printf 'subjectAltName=" + alt_names + "\\nextendedKeyUsage=serverAuth\\n' > '" + ext + "'") &&
         run_shell("openssl req -newkey rsa:2048 -nodes -subj /CN=" + name + " -keyout '" + out.key + "' -out '" + csr +
                   "' >/dev/null 2>&1") &&
         run_shell("openssl x509 -req -in '" + csr + "' -CA '" + ca_dir + "/ca.pem' -CAkey '" + ca_dir +
                   "/ca.key' -CAcreateserial -CAserial '" + folder.file("ca.srl") + "' -days 2 -sha256 -extfile '" +
                   ext + "' -out '" + out.cert + "' >/dev/null 2>&1");
}

// An HTTPS server on 127.0.0.1 with the given certificate. Answers every GET with "hello".
class TlsServer {
 public:
  explicit TlsServer(const TestCertificate& certificate)
      : server_(certificate.cert.c_str(), certificate.key.c_str()) {
    if (!server_.is_valid()) return;
    server_.set_keep_alive_timeout(1);
    server_.Get("/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~TlsServer() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;
  bool running() const { return thread_.joinable(); }
  std::string url(const std::string& host = "127.0.0.1") const {
    return "https://" + host + ":" + std::to_string(port_) + "/";
  }

 private:
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
};

// A plain-HTTP server on 127.0.0.1 that answers GET and POST "/chain/N?code=C&to=URL" with
// redirect C (default 302) to "/chain/N-1" with the same query, and at N = 1 to URL: N
// redirects in all. "/method" answers any method with "METHOD|Content-Length|body" (the
// length "-" when absent) and the header "X-Method: METHOD".
class PlainHttpServer {
 public:
  PlainHttpServer() {
    auto method_echo = [this](const httplib::Request& req, httplib::Response& res) {
      ++method_requests_;
      const std::string length = req.has_header("Content-Length") ? req.get_header_value("Content-Length") : "-";
      res.set_header("X-Method", req.method);
      res.set_content(req.method + "|" + length + "|" + req.body, "text/plain");
    };
    server_.Get("/method", method_echo);
    server_.Post("/method", method_echo);
    server_.Put("/method", method_echo);
    server_.Delete("/method", method_echo);
    server_.Options("/method", method_echo);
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
    // One byte every 300 ms for half a minute: never idle long enough to trip a stall limit.
    server_.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(100, "text/plain", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return sink.write("x", 1);
      });
    });
    server_.set_keep_alive_timeout(1);
    server_.Get(R"(/chain/(\d+))", hop);
    server_.Post(R"(/chain/(\d+))", hop);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~PlainHttpServer() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  bool running() const { return thread_.joinable(); }
  int method_requests() const { return method_requests_.load(); }
  std::string trickle_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/trickle"; }
  std::string method_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/method"; }
  // URL whose answer leads to `to` after `hops` redirects of the given code.
  std::string chain(int hops, const std::string& to, int code = 302) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/chain/" + std::to_string(hops) +
           "?code=" + std::to_string(code) + "&to=" + httplib::detail::encode_query_param(to);
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<int> method_requests_{0};
};

}  // namespace webtest
