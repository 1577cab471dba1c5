#include "web/http_transport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <optional>

#include "shell/text.h"
#include "web/curl_easy.h"
#include "web/web_request.h"

namespace web::http {

namespace {

// ---- Shared DNS and TLS-session caches -------------------------------------------------
// Connections are not shared (libcurl's shared connection cache is not thread-safe in the
// versions we build against); each pooled easy handle keeps its own.

struct Share {
  CURLSH* handle = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

void share_lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<Share*>(user)->locks[data].lock();
}

void share_unlock(CURL*, curl_lock_data data, void* user) {
  static_cast<Share*>(user)->locks[data].unlock();
}

CURLSH* shared_caches() {
  // Never destroyed: handles in the pool may outlive any static destructor order.
  static Share* share = [] {
    web::ensure_http_initialised();
    auto* s = new Share;
    s->handle = curl::share_init();
    if (s->handle) {
      curl::share_setopt(s->handle, CURLSHOPT_LOCKFUNC, share_lock);
      curl::share_setopt(s->handle, CURLSHOPT_UNLOCKFUNC, share_unlock);
      curl::share_setopt(s->handle, CURLSHOPT_USERDATA, s);
      curl::share_setopt(s->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
      curl::share_setopt(s->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    return s;
  }();
  return share->handle;
}

// ---- Handle pool -------------------------------------------------------------------------

constexpr std::size_t kPoolSize = 4;

struct Pool {
  std::mutex mutex;
  std::vector<CURL*> idle;
};

Pool& pool() {
  static Pool* p = new Pool;  // never destroyed, see shared_caches()
  return *p;
}

// ---- One exchange ------------------------------------------------------------------------

struct Sink {
  std::string headers;
  std::string body;
  std::size_t max_body = kMaxReplyBody;
  bool too_big = false;
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    sink->headers.clear();  // a new response (after 100 Continue): keep only the final one
  } else if (!line.empty()) {
    sink->headers.append(line);
    sink->headers += "\r\n";
  }
  return n;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->body.size() + n > sink->max_body) {
    sink->too_big = true;
    return 0;  // ends the exchange as a failed one
  }
  sink->body.append(data, n);
  return n;
}

// Ends an exchange that has made no progress for longer than the limit, once connected.
// Also ends it once the whole exchange has gone past its deadline.
struct StallWatch {
  using Clock = std::chrono::steady_clock;
  long limit_ms;
  long reply_wait_ms;  // the idle limit from the request sent until the reply begins
  Clock::time_point deadline;
  const Sink* sink = nullptr;
  const std::atomic<bool>* stop = nullptr;
  bool stopped = false;
  Clock::time_point last_activity = Clock::now();
  curl_off_t last_down = 0;
  curl_off_t last_up = 0;
  bool connected = false;
  CURL* easy = nullptr;
};

int on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
  (void)dltotal;
  auto* watch = static_cast<StallWatch*>(user);
  if (watch->stop && watch->stop->load()) {
    watch->stopped = true;
    return 1;
  }
  const auto now = StallWatch::Clock::now();
  if (!watch->connected) {
    curl_off_t pretransfer = 0;
    curl::easy_getinfo(watch->easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    if (pretransfer > 0) {
      watch->connected = true;  // connecting has its own limit; the stall clock starts here
      watch->last_activity = now;
    }
  }
  if (dlnow != watch->last_down || ulnow != watch->last_up) {
    watch->last_down = dlnow;
    watch->last_up = ulnow;
    watch->last_activity = now;
  }
  if (now > watch->deadline) return 1;
  const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - watch->last_activity).count();
  if (watch->limit_ms < 0) return 0;  // no limits, only the stop
  // Sent in full and no byte of the body back yet: the service is working on it (some
  // servers and the proxies in front of them send the status line and headers at once and
  // the body only when it is ready).
  const bool awaiting_reply = watch->connected && watch->sink && dlnow == 0 && ulnow >= ultotal;
  return idle > (awaiting_reply ? watch->reply_wait_ms : watch->limit_ms) ? 1 : 0;
}

bool names_header(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) {
    return text::ascii_lower(h.first) == text::ascii_lower(name);
  });
}

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

NoReplyReason reason_for(CURLcode rc, bool too_big) {
  if (too_big || rc == CURLE_FILESIZE_EXCEEDED) return NoReplyReason::ReplyTooLarge;
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return NoReplyReason::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_ABORTED_BY_CALLBACK:  // the stall watch gave up
      return NoReplyReason::TimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return NoReplyReason::SecureConnectionFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return NoReplyReason::ConnectionLost;
    default:
      return NoReplyReason::Other;
  }
}

struct Hop {
  std::string url;
  std::string method;
  bool send_body = true;
  bool same_origin = true;  // false once a redirect leaves the original origin: no cookie, no Referer
  StallWatch::Clock::time_point deadline;
};

struct HopResult {
  Reply reply;
  std::string location;
};

HopResult failed_hop(NoReplyReason reason) {
  HopResult result;
  result.reply.no_reply = reason;
  return result;
}

Reply no_reply(NoReplyReason reason) {
  Reply reply;
  reply.no_reply = reason;
  return reply;
}

HopResult run_hop(CURL* easy, const Request& request, const Hop& hop) {
  HopResult result;
  curl::easy_reset(easy);

  HeaderList headers;
  bool ok = true;
  if (hop.same_origin && !request.cookie.empty() && !has_line_break(request.cookie))
    ok &= headers.add("Cookie: " + request.cookie);
  for (const auto& [name, value] : request.headers) {
    if (has_line_break(name) || has_line_break(value)) continue;
    const std::string lower = text::ascii_lower(name);
    if (!hop.same_origin && (lower == "cookie" || lower == "referer")) continue;
    // "Name;" is libcurl's spelling of a header with an empty value ("Name:" would remove it).
    ok &= headers.add(value.empty() ? name + ";" : name + ": " + value);
  }
  // Keep libcurl from adding headers of its own that the caller did not ask for.
  if (!names_header(request.headers, "Content-Type")) ok &= headers.add("Content-Type:");
  if (!names_header(request.headers, "Expect")) ok &= headers.add("Expect:");
  if (!names_header(request.headers, "Accept")) ok &= headers.add("Accept:");
  if (!ok) return failed_hop(NoReplyReason::Other);

  Sink sink;
  if (request.max_body > 0 && request.max_body < kMaxReplyBody) sink.max_body = request.max_body;
  StallWatch watch{request.limit_ms, std::max(request.limit_ms, request.reply_wait_ms), hop.deadline};
  watch.easy = easy;
  watch.sink = &sink;
  watch.stop = request.stop;

  // Connecting has its own limit; the stall watch below takes over once connected.
  set_up_easy_handle(easy, TimeLimits{request.limit_ms >= 0 ? std::max(1L, request.limit_ms) : 0, 0, 0});
  if (CURLSH* share = shared_caches()) curl::easy_setopt(easy, CURLOPT_SHARE, share);
  curl::easy_setopt(easy, CURLOPT_URL, hop.url.c_str());
  curl::easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl::easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl::easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl::easy_setopt(easy, CURLOPT_HEADERDATA, &sink);
  curl::easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl::easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  // An announced length over the limit ends the exchange before the body is read (a HEAD
  // reply announces a body it does not send).
  if (hop.method != "HEAD") curl::easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.max_body));
  curl::easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
  curl::easy_setopt(easy, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);  // our headers never go to a proxy

  // An empty proxy means a direct connection, whatever the environment says.
  curl::easy_setopt(easy, CURLOPT_PROXY, request.proxy.c_str());
  curl::easy_setopt(easy, CURLOPT_NOPROXY, "");
  curl::easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (!request.proxy.empty() && !request.proxy_user.empty()) {
    curl::easy_setopt(easy, CURLOPT_PROXYUSERNAME, request.proxy_user.c_str());
    curl::easy_setopt(easy, CURLOPT_PROXYPASSWORD, request.proxy_password.c_str());
    curl::easy_setopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
  }

  if (request.limit_ms >= 0 || request.stop) {
    curl::easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl::easy_setopt(easy, CURLOPT_XFERINFODATA, &watch);
    curl::easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  }

  const bool has_body = hop.send_body && !request.body.empty();
  auto set_body = [&] {
    curl::easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.send_body ? request.body.size() : 0));
    curl::easy_setopt(easy, CURLOPT_POSTFIELDS, hop.send_body ? request.body.data() : "");
  };
  if (hop.method == "GET" && !has_body) {
    curl::easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (hop.method == "HEAD") {
    curl::easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (hop.method == "POST") {
    curl::easy_setopt(easy, CURLOPT_POST, 1L);
    set_body();
  } else {
    if (has_body || hop.method == "PUT") set_body();
    curl::easy_setopt(easy, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
  }

  const CURLcode rc = curl::easy_perform(easy);
  long status = 0;
  curl::easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  char* location = nullptr;
  curl::easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
  if (location) result.location = location;
  // Leave no pointer into this frame in a handle that goes back to the pool; its
  // connections and caches stay.
  curl::easy_reset(easy);
  if (watch.stopped) return failed_hop(NoReplyReason::Stopped);
  if (rc != CURLE_OK || status == 0 || sink.too_big) {
    return failed_hop(reason_for(rc == CURLE_OK ? CURLE_GOT_NOTHING : rc, sink.too_big));
  }

  result.reply.ok = true;
  result.reply.status = status;
  result.reply.headers = std::move(sink.headers);
  result.reply.body = std::move(sink.body);
  return result;
}

struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;
};

std::optional<Origin> origin_of(const std::string& url) {
  CURLU* u = curl::url();
  if (!u) return std::nullopt;
  std::optional<Origin> origin;
  if (curl::url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (curl::url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl::url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl::url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      origin = Origin{text::ascii_lower(scheme), text::ascii_lower(host), port};
    }
    curl::free(scheme);
    curl::free(host);
    curl::free(port);
  }
  curl::url_cleanup(u);
  return origin;
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

Reply perform(CURL* easy, const Request& request) {
  std::optional<Origin> first_origin;  // parsed only when a redirect needs it
  Hop hop{request.url, request.method, true, true, {}};
  // A longer wait for the reply to begin moves the deadline by as much: a reply that has
  // begun is still bounded.
  const long extra_wait_ms = std::max(0L, request.reply_wait_ms - request.limit_ms);
  hop.deadline = request.limit_ms >= 0 ? StallWatch::Clock::now() + std::chrono::milliseconds(
                                                                         kWholeExchangeFactor * request.limit_ms + extra_wait_ms)
                                       : StallWatch::Clock::time_point::max();
  for (int redirects = 0;; ++redirects) {
    HopResult result = run_hop(easy, request, hop);
    result.reply.from_first_origin = hop.same_origin;
    if (!result.reply.ok || !request.follow_redirects) return result.reply;
    if (!is_redirect(result.reply.status) || result.location.empty()) return result.reply;

    // Only http and https, never from https down to http, at most kMaxRedirects hops.
    if (redirects == kMaxRedirects) return no_reply(NoReplyReason::RedirectRefused);
    if (redirects == 0) first_origin = origin_of(request.url);
    const auto from = origin_of(hop.url);
    const auto to = origin_of(result.location);
    if (!from || !to) return no_reply(NoReplyReason::RedirectRefused);
    if (to->scheme != "http" && to->scheme != "https") return no_reply(NoReplyReason::RedirectRefused);
    if (from->scheme == "https" && to->scheme == "http") return no_reply(NoReplyReason::RedirectRefused);

    const long status = result.reply.status;
    // The cookie string, the Referer and a request body belong to the service's origin.
    const bool stays = hop.same_origin && first_origin && *to == *first_origin;
    // 307 and 308 would send the same request, body and all, to another origin.
    if (!stays && (status == 307 || status == 308)) return no_reply(NoReplyReason::RedirectRefused);
    if ((status == 303 && hop.method != "HEAD") || ((status == 301 || status == 302) && hop.method == "POST")) {
      hop.method = "GET";
      hop.send_body = false;
    }
    hop.url = std::move(result.location);
    hop.same_origin = stays;
  }
}

long limit_ms_for(int timeout_s) {
  if (timeout_s == -1) return -1;
  if (timeout_s <= 0) return kDefaultLimitMs;
  return static_cast<long>(timeout_s) * 1000;
}

PooledHandle::PooledHandle() : easy_(nullptr) {
  auto& p = pool();
  {
    std::lock_guard lock(p.mutex);
    if (!p.idle.empty()) {
      easy_ = p.idle.back();
      p.idle.pop_back();
    }
  }
  if (!easy_) easy_ = new_easy_handle();
}

PooledHandle::~PooledHandle() {
  if (!easy_) return;
  auto& p = pool();
  {
    std::lock_guard lock(p.mutex);
    if (p.idle.size() < kPoolSize) {
      p.idle.push_back(easy_);
      return;
    }
  }
  curl::easy_cleanup(easy_);
}

}  // namespace web::http
