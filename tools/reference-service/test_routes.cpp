/*
 * Registers test-only endpoints under /__test on the cpp-httplib server, and only when the context
 * is in test mode. They let a test read a session's captcha, arm or clear path faults, see a
 * request as received, and get redirects, cookies or large bodies on demand. Others read
 * connection counts, change or inspect an account, and replace the served manifest. Numbers parse
 * with a fallback, and misuse gets a plain-text 400; handlers capture ctx by reference, so it must
 * outlive the server.
 */
#include "json_reply.h"
#include "raw_request_capture.h"
#include "routes.h"
#include "text_utils.h"

#include <algorithm>
#include <vector>

namespace refsvc {
namespace {

using httplib::Request;
using httplib::Response;

void bad_request(Response& res, const std::string& why) {
  res.status = 400;
  res.set_content(why + "\n", "text/plain; charset=utf-8");
}

// The request as it came: request line and headers in wire order, an empty line, the body.
void echo(const Request& req, Response& res) {
  std::string line = req.method + " " + req.target + " " + req.version;
  std::string head = raw_request_head(line);
  // An empty head makes the handler rebuild it from the parsed headers, which follow the header
  // map's order rather than wire order.
  if (head.empty()) {
    head = line;
    for (const auto& [name, value] : req.headers) {
      // cpp-httplib adds these four connection details to the parsed headers; the client never
      // sent them, so they are left out.
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
      head += "\r\n" + name + ": " + value;
    }
  }
  res.set_content(head + "\r\n\r\n" + req.body, "text/plain; charset=utf-8");
}

// Accepts only a whole-string number: "12" gives 12, while "12x", "" or a value too large for long
// give the fallback; stol skips leading whitespace, so " 12" still gives 12.
long number(const std::string& text, long fallback) {
  try {
    std::size_t used = 0;
    long v = std::stol(text, &used);
    return used == text.size() ? v : fallback;
  } catch (...) {
    return fallback;
  }
}

}  // namespace

void add_test_routes(httplib::Server& server, ServiceContext& ctx) {
  if (!ctx.test_mode) return;

  server.Get("/__test/captcha", [&ctx](const Request& req, Response& res) {
    std::string sid = field(query_fields(req), "sid");
    if (sid.empty()) sid = session_id(req);
    std::string code = ctx.state.captcha_of(sid);
    // 404 covers both an unknown session and a captcha already spent.
    if (code.empty()) {
      res.status = 404;
      return res.set_content("no captcha for this session\n", "text/plain");
    }
    res.set_content(code, "text/plain");
  });

  server.Post("/__test/fault", [&ctx](const Request& req, Response& res) {
    auto q = query_fields(req);
    FaultMode mode;
    if (field(q, "path").empty() || !parse_fault_mode(field(q, "mode"), mode))
      return bad_request(res, "need path= and mode=stall|slow|break|status500|garbage");
    // Missing or non-numeric values default to seconds 0, count 1, status 500 and skip 0.
    ctx.faults.arm(field(q, "path"), mode, static_cast<int>(number(field(q, "seconds"), 0)),
                   static_cast<int>(number(field(q, "count"), 1)), static_cast<int>(number(field(q, "status"), 500)),
                   static_cast<int>(number(field(q, "skip"), 0)));
    res.set_content("ok\n", "text/plain");
  });
  server.Post("/__test/clear-faults", [&ctx](const Request&, Response& res) {
    ctx.faults.clear();
    res.set_content("ok\n", "text/plain");
  });

  server.Get("/__test/echo", echo);
  server.Post("/__test/echo", echo);

  auto redirect = [](const Request& req, Response& res) {
    auto q = query_fields(req);
    // A missing or unparsable code means 302; anything outside 300 to 399 is refused.
    long code = number(field(q, "code"), 302);
    if (field(q, "to").empty() || code < 300 || code > 399) return bad_request(res, "need to= and a 3xx code=");
    res.status = static_cast<int>(code);
    res.set_header("Location", field(q, "to"));
    res.set_content("redirect\n", "text/plain");
  };
  server.Get("/__test/redirect", redirect);
  server.Post("/__test/redirect", redirect);

  // Each "set" parameter becomes one Set-Cookie header, verbatim, in order.
  server.Get("/__test/cookies", [](const Request& req, Response& res) {
    // Walks the raw target so each repeated set= item yields its own header; headers is a
    // multimap, so the cookies keep their order, and percent_decode turns '+' into a space.
    std::size_t q = req.target.find('?');
    std::string_view query = q == std::string::npos ? std::string_view() : std::string_view(req.target).substr(q + 1);
    while (!query.empty()) {
      std::size_t amp = query.find('&');
      std::string_view item = query.substr(0, amp);
      if (item.substr(0, 4) == "set=") res.headers.emplace("Set-Cookie", percent_decode(item.substr(4)));
      if (amp == std::string_view::npos) break;
      query.remove_prefix(amp + 1);
    }
    res.set_content("{\"code\":0}", "application/json; charset=utf-8");
  });

  server.Get("/__test/big", [](const Request& req, Response& res) {
    long bytes = number(field(query_fields(req), "bytes"), -1);
    if (bytes < 0) return bad_request(res, "need bytes=N");
    res.set_content_provider(static_cast<std::size_t>(bytes), "application/octet-stream",
                             [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               // Writes at most 64 KiB per call; each letter depends only on the
                               // absolute offset, so the body is the same however it is chunked,
                               // e.g. offset 27 gives 'b'.
                               std::vector<char> buf(std::min<std::size_t>(length, 64 * 1024));
                               for (std::size_t i = 0; i < buf.size(); ++i)
                                 buf[i] = static_cast<char>('a' + (offset + i) % 26);
                               return sink.write(buf.data(), buf.size());
                             });
  });

  server.Get("/__test/stats", [&ctx](const Request&, Response& res) {
    Json reply;
    long https = ctx.https_connections.load(), http = ctx.http_connections.load();
    reply["connections"] = https + http;
    reply["https_connections"] = https;
    reply["http_connections"] = http;
    send_json(res, reply);
  });

  server.Post("/__test/points", [&ctx](const Request& req, Response& res) {
    auto q = query_fields(req);
    // A missing or unparsable value becomes -1 and is refused, as is an unknown user.
    long points = number(field(q, "points"), -1);
    if (points < 0 || !ctx.state.set_points(field(q, "user"), points))
      return bad_request(res, "need an existing user= and points=N");
    res.set_content("ok\n", "text/plain");
  });

  server.Post("/__test/reset-checkin", [&ctx](const Request& req, Response& res) {
    if (!ctx.state.reset_checkin(field(query_fields(req), "user"))) return bad_request(res, "unknown user");
    res.set_content("ok\n", "text/plain");
  });

  server.Get("/__test/account", [&ctx](const Request& req, Response& res) {
    auto account = ctx.state.account(field(query_fields(req), "user"));
    if (!account) return bad_request(res, "unknown user");
    Json reply;
    reply["name"] = account->name;
    reply["points"] = account->points;
    reply["vip"] = account->vip;
    reply["email"] = account->email;
    reply["password_md5"] = account->password_md5;
    reply["last_checkin_day"] = account->last_checkin_day;
    send_json(res, reply);
  });

  // Replaces "/gx.txt". encoding=raw keeps the bytes; otherwise UTF-8 text becomes GBK.
  server.Post("/__test/manifest", [&ctx](const Request& req, Response& res) {
    std::string encoding = field(query_fields(req), "encoding");
    bool has_high = std::any_of(req.body.begin(), req.body.end(), [](char c) { return (c & 0x80) != 0; });
    // Kept as sent for raw or gbk, for pure ASCII (the same bytes in both encodings), or for
    // bodies that are not valid UTF-8; only valid non-ASCII UTF-8 is converted to GBK.
    if (encoding == "raw" || encoding == "gbk" || !has_high || !is_valid_utf8(req.body))
      ctx.set_manifest(req.body);
    else
      ctx.set_manifest(utf8_to_gbk(req.body));
    res.set_content("ok\n", "text/plain");
  });
}

}  // namespace refsvc
