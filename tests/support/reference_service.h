// Test fixture: a private instance of the reference service (tools/reference-service) in
// test mode on loopback, started by the constructor and stopped by the destructor.
//
//   testsupport::ReferenceService svc;                       // free ports
//   web::service::override_origin_for_testing(svc.origin());
//   std::string code = svc.captcha_code(cookie_string);
//
// Control requests go to the plain-HTTP port, so they never count as connections of the
// HTTPS service (connection_count()). Every failure throws std::runtime_error with the reason.
// The service ends with the thread that started it (so a crashed test leaves none behind):
// construct the fixture on a thread that outlives its use, normally the test's main thread.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Seeded accounts of every fresh instance.
inline constexpr const char* kDemoUser = "demo";          // registered member, 50 points
inline constexpr const char* kDemoPassword = "demo123";
inline constexpr const char* kVipUser = "vip";            // VIP until 2027-12-31 23:59:59, 100000 points
inline constexpr const char* kVipPassword = "vip123";
inline constexpr const char* kVipExpiry = "2027-12-31 23:59:59";

struct ReferenceServiceOptions {
  std::string manifest_version = "2.3";
  std::string release_dir;             // folder whose first file is the announced release
  int https_port = 0;                  // 0: a free port
  int http_port = 0;
  std::vector<std::string> extra_args; // more command-line options for the service
};

class ReferenceService {
 public:
  ReferenceService();
  explicit ReferenceService(ReferenceServiceOptions options);
  ~ReferenceService();
  ReferenceService(const ReferenceService&) = delete;
  ReferenceService& operator=(const ReferenceService&) = delete;

  // `options` with the ports of the build-time origins (https://127.0.0.1:18443 and
  // http://127.0.0.1:18080 in a test build), for tests of the real program binary. Only one
  // instance can hold them: give such tests the ctest property RESOURCE_LOCK
  // reference_service_fixed_ports. Starting waits up to 30 s for the ports to come free.
  static ReferenceServiceOptions fixed_ports(ReferenceServiceOptions options = {});

  std::string origin() const;         // "https://127.0.0.1:<https port>"
  std::string update_origin() const;  // "http://127.0.0.1:<http port>"
  int https_port() const { return https_port_; }
  int http_port() const { return http_port_; }
  pid_t pid() const { return pid_; }  // for measurements of the service process

  static std::string keys_dir();      // folder of ca.pem, server.pem, update-signing.pem, ...
  static std::string ca_file();       // the test CA that signed the service's certificate

  // The captcha code of the session named by the cookie string (its "sid" cookie); empty
  // when the session has none (never loaded, or spent by a sign-in or registration).
  std::string captcha_code(const std::string& cookie_string) const;

  // The next `count` requests to `path` (the path, or path and query when it holds "?")
  // stall `seconds` before they are handled ("stall"), are handled at once and answered
  // `seconds` later ("slow"), break off mid-reply ("break"), answer `status` (500 when 0)
  // ("status500") or answer a body that is not JSON ("garbage"); the first `skip` requests
  // to `path` pass unharmed.
  void set_fault(const std::string& path, const std::string& mode, int seconds = 0, int count = 1, int status = 0,
                 int skip = 0);
  void clear_faults();

  void set_points(const std::string& user, long points);
  long points(const std::string& user) const;
  void reset_checkin(const std::string& user);

  // TCP connections accepted so far by the HTTPS service.
  long connection_count() const;

  // Replaces "/gx.txt". UTF-8 text is converted to GBK; with raw the bytes are served as given.
  void set_manifest(const std::string& body, bool raw = false);

  // Signs in through the real endpoints (captcha, sign-in, user-centre page), for tests
  // that need a signed-in cookie string without the client's sign-in code.
  struct SignedIn {
    std::string cookies;  // "sid=..." as the client would hold it
    std::string token;    // the page token
  };
  SignedIn sign_in(const std::string& user, const std::string& password) const;

 private:
  std::string control(const std::string& method, const std::string& path_and_query,
                      const std::string& body = {}) const;
  void start(const ReferenceServiceOptions& options);
  void stop();

  pid_t pid_ = -1;
  int https_port_ = 0;
  int http_port_ = 0;
  std::string state_folder_;  // Windows: the host folder of the service's output and id
};

}  // namespace testsupport
