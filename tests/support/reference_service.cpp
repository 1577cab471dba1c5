/*
 * Holds the platform-independent part of the ReferenceService fixture: the service's command line,
 * start-up retries, typed wrappers for the test-control endpoints on the plain-HTTP origin, and a
 * full sign-in over HTTPS. start, stop, origin and ca_file are defined per platform. Every control
 * call passes through control(), which throws unless the reply is 200. The build must define the
 * service binary and the keys folder, or compilation stops.
 */
#include "reference_service.h"

#include "http_fetch.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "reference_service_args.h"

#ifndef REFERENCE_SERVICE_BINARY
#error "REFERENCE_SERVICE_BINARY must name the service executable"
#endif
#ifndef REWRITE_TEST_KEYS_DIR
#error "REWRITE_TEST_KEYS_DIR must name the folder of the test keys"
#endif

namespace testsupport {

std::string ReferenceService::keys_dir() { return REWRITE_TEST_KEYS_DIR; }

std::vector<std::string> service_command(const ReferenceServiceOptions& options) {
  const std::string keys = ReferenceService::keys_dir();
  // Passing a port of 0 as "0" leaves the choice of a free port to the service. The key and
  // certificate paths all sit under keys_dir().
  std::vector<std::string> args = {REFERENCE_SERVICE_BINARY,
                                   "--https-port", std::to_string(options.https_port),
                                   "--http-port", std::to_string(options.http_port),
                                   "--cert", keys + "/server.pem",
                                   "--key", keys + "/server.key",
                                   "--signing-key", keys + "/update-signing.pem",
                                   "--manifest-version", options.manifest_version,
                                   "--test-mode"};
  // --release-dir is passed only when a folder is set. extra_args always come last, after every
  // built-in option.
  if (!options.release_dir.empty()) {
    args.push_back("--release-dir");
    args.push_back(options.release_dir);
  }
  args.insert(args.end(), options.extra_args.begin(), options.extra_args.end());
  return args;
}

// Replaces both ports in the copy it returns and leaves the other options as given.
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
  // With both ports 0 the deadline is now, so the first failure is rethrown at once. With a fixed
  // port, start is retried every 250 ms for up to 30 s. Only std::runtime_error is retried.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(fixed ? 30 : 0);
  for (;;) {
    try {
      start(options);
      return;
    } catch (const std::runtime_error&) {
      // The bare throw rethrows the last start failure with its own message.
      if (std::chrono::steady_clock::now() >= deadline) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }
}

ReferenceService::~ReferenceService() { stop(); }

// Status 0 in the message means no reply arrived at all. curl_code is not checked.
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
  // Unlike control(), a non-200 reply gives an empty code instead of throwing.
  return reply.status == 200 ? reply.body : std::string();
}

void ReferenceService::set_fault(const std::string& path, const std::string& mode, int seconds, int count,
                                 int status, int skip) {
  // Path and mode are percent-encoded so that '?', '&' or '/' stay inside one value. For example,
  // ("/gx.txt", "stall", 5) sends "path=%2Fgx.txt&mode=stall&seconds=5&count=1&skip=0". status is
  // left out when it is 0 or less.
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
  // Skips the 9 characters of "\"points\":"; stol then reads digits up to the first non-digit, so
  // {"points":50,...} gives 50.
  return std::stol(json.substr(at + 9));
}

void ReferenceService::reset_checkin(const std::string& user) {
  control("POST", "/__test/reset-checkin?user=" + percent_encode(user));
}

long ReferenceService::connection_count() const {
  std::string json = control("GET", "/__test/stats");
  std::size_t at = json.find("\"https_connections\":");
  if (at == std::string::npos) throw std::runtime_error("no connection count in " + json);
  // Skips the 20 characters of "\"https_connections\":" before parsing the number.
  return std::stol(json.substr(at + 20));
}

void ReferenceService::set_manifest(const std::string& body, bool raw) {
  control("POST", raw ? "/__test/manifest?encoding=raw" : "/__test/manifest", body);
}

// The steps must run in this order. Loading the captcha creates the session cookie, and
// captcha_code reads that session's code through the control port. The form then posts it, and
// only then does the user-centre page carry the token.
ReferenceService::SignedIn ReferenceService::sign_in(const std::string& user, const std::string& password) const {
  SignedIn result;
  FetchRequest captcha;
  captcha.url = origin() + "/zb_users/plugin/tavro_us/function/yanzhengcode.php";
  FetchReply picture = fetch(captcha);
  if (picture.status != 200) throw std::runtime_error("captcha request failed");
  // Merging into an empty string simply joins the captcha reply's cookies.
  result.cookies = merge_cookies("", picture.set_cookies);

  // Passwords of the seeded accounts are ASCII, so their UTF-8 bytes are their GBK bytes.
  FetchRequest form;
  form.method = "POST";
  form.url = origin() + "/zb_users/plugin/tavro_us/cmd.php?act=verify";
  form.cookie = result.cookies;
  form.body = "username=" + percent_encode(user) + "&password=" + md5_hex(password) +
              "&vercode=" + captcha_code(result.cookies) + "&savedate=0";
  FetchReply signed_in = fetch(form);
  // A reply without "\"code\":0" in its body counts as refused, whatever its HTTP status.
  if (signed_in.body.find("\"code\":0") == std::string::npos)
    throw std::runtime_error("sign-in of " + user + " refused: " + signed_in.body);
  // Cookies set by the sign-in replace any of the same name from the captcha step.
  result.cookies = merge_cookies(result.cookies, signed_in.set_cookies);

  FetchRequest page;
  page.url = origin() + "/Ucenter";
  page.cookie = result.cookies;
  std::string html = fetch(page).body;
  const std::string marker = "basecrsfcode:'";
  std::size_t at = html.find(marker);
  if (at == std::string::npos) throw std::runtime_error("user-centre page has no token");
  at += marker.size();
  // The token is the text between the marker and the next single quote.
  result.token = html.substr(at, html.find('\'', at) - at);
  return result;
}

}  // namespace testsupport
