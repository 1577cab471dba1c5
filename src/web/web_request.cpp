/*
 * Runs one HTTP exchange on a libcurl easy handle, which is either the caller's RequestHandle or
 * one taken from the pool for this call. run turns WebRequestOptions into an http::Request and
 * hands it to http::perform. It then writes the reply's cookies, headers, status and no-reply
 * reason into whichever out-pointers are set, and returns the body. The three text helpers below
 * split a header line at its first colon, or cut text just before a marker.
 */
#include "web/web_request.h"

#include "web/curl_library.h"

#include "shell/text.h"
#include "web/cookie_merge.h"
#include "web/curl_easy.h"
#include "web/http_header_block.h"
#include "web/http_transport.h"

namespace web {

struct RequestHandle::Impl {
  CURL* easy = nullptr;
};

// new_easy_handle may give null, so the destructor and web_request both check easy before using
// it.
RequestHandle::RequestHandle() : impl_(std::make_unique<Impl>()) { impl_->easy = http::new_easy_handle(); }

RequestHandle::~RequestHandle() {
  if (impl_->easy) curl::easy_cleanup(impl_->easy);
}

namespace {

std::string run(CURL* easy, const std::string& url, const WebRequestOptions& o) {
  const int number = static_cast<int>(o.method);
  // Method numbers outside 0..7 fall back to 0: a cast value of 9 is sent as method 0.
  const int method = (number < 0 || number > 7) ? 0 : number;
  const bool auto_merge = o.auto_merge.value_or(true);

  // The block is completed for this URL and method before it is split into lines, and the
  // completed text goes back to the caller when a header string was passed.
  std::string block = http::complete_header_block(o.extra_headers ? *o.extra_headers : std::string(), url, method);
  if (o.extra_headers) *o.extra_headers = block;

  http::Request request;
  request.url = url;
  request.method = http::method_name(method);
  // A non-empty body_bytes wins over body, so an empty body_bytes sends body.
  request.body = o.body_bytes.empty() ? o.body : o.body_bytes;
  // The lock is held only to copy the string; the exchange runs without it.
  if (o.cookie_string) request.cookie = o.cookie_string->snapshot();
  request.headers = http::header_lines(block);
  request.follow_redirects = !o.no_redirect;
  request.proxy = o.proxy;
  // Proxy credentials go out only with a proxy, a user name and auth mode 1; when proxy_auth_mode
  // is omitted it counts as 1.
  if (!o.proxy.empty() && !o.proxy_user.empty() && o.proxy_auth_mode.value_or(1) == 1) {
    request.proxy_user = o.proxy_user;
    request.proxy_password = o.proxy_password;
  }
  request.limit_ms = http::limit_ms_for(o.timeout_s);
  // Seconds become milliseconds in long arithmetic: 30 s gives 30000 ms. Zero or less leaves the
  // request's default.
  if (o.reply_wait_s > 0) request.reply_wait_ms = static_cast<long>(o.reply_wait_s) * 1000;
  request.stop = o.stop;
  request.max_body = o.max_reply_bytes;

  http::Reply reply = http::perform(easy, request);

  // Only the service's own origin sets its cookies: a reply that a redirect brought from
  // elsewhere cannot replace them.
  std::string cookies = reply.from_first_origin ? http::gather_reply_cookies(reply.headers) : std::string();
  if (auto_merge && o.cookie_string) {
    // One indivisible read, merge and store against the string as it is now; `cookies`
    // becomes the merged text.
    merge_reply_cookies(*o.cookie_string, cookies);
  }
  if (o.reply_cookies) *o.reply_cookies = cookies;
  if (o.reply_headers) *o.reply_headers = reply.headers;
  if (o.status_code) *o.status_code = static_cast<int>(reply.status);
  // A reply that arrived reports None whatever reason the transport also filled in.
  if (o.no_reply) *o.no_reply = reply.ok ? NoReplyReason::None : reply.no_reply;
  return std::move(reply.body);
}

// The request object could not be made: nothing was sent.
std::string no_reply_at_all(const WebRequestOptions& o) {
  if (o.status_code) *o.status_code = 0;
  if (o.no_reply) *o.no_reply = NoReplyReason::Other;
  return {};
}

}  // namespace

// With reuse_request the caller's handle is used and no pooled one is taken. A handle whose easy
// is null sends nothing. Otherwise a pooled handle serves this one call.
std::string web_request(const std::string& url, const WebRequestOptions& options) {
  if (options.reuse_request) {
    CURL* easy = options.reuse_request->impl() ? options.reuse_request->impl()->easy : nullptr;
    if (!easy) return no_reply_at_all(options);
    return run(easy, url, options);
  }
  http::PooledHandle handle;
  if (!handle.get()) return no_reply_at_all(options);
  return run(handle.get(), url, options);
}

std::string header_name(const std::string& line) {
  // The search begins at position 1, so positions count from 1 and -1 means no colon; colon - 1 is
  // then the colon's byte index.
  const long colon = text::find(line, ":");
  if (colon == -1) return {};
  // For "Host: a", colon is 5, so the name is the 4 bytes "Host" after trimming.
  return text::trim(std::string_view(line).substr(0, static_cast<size_t>(colon - 1)));
}

std::string header_value(const std::string& line) {
  const long colon = text::find(line, ":");
  if (colon == -1) return {};
  // substr(colon) starts one byte past the colon, so the value excludes it.
  return text::trim(std::string_view(line).substr(static_cast<size_t>(colon)));
}

std::string text_before(const std::string& text, const std::string& marker, long start, bool ignore_case) {
  // A start of zero or less searches from the first character.
  const long at = text::find(text, marker, start <= 0 ? 1 : start, ignore_case);
  if (at == -1) return {};
  return text.substr(0, static_cast<size_t>(at - 1));
}

}  // namespace web
