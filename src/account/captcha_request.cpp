#include "account/captcha_request.h"

#include <future>
#include <mutex>
#include <optional>

#include "web/service_call.h"

namespace account {
namespace {

std::mutex prefetch_mutex;
std::optional<std::future<std::string>> prefetched;

}  // namespace

std::string fetch_captcha(shell::SharedCookieString& cookies) {
  return web::service::call_service(web::service::kCaptcha, cookies).body;
}

void prefetch_login_captcha(std::shared_ptr<shell::SessionState> session) {
  std::lock_guard lock(prefetch_mutex);
  if (prefetched) return;
  prefetched =
      std::async(std::launch::async, [session = std::move(session)] { return fetch_captcha(session->cookies); });
}

std::string login_captcha(shell::SessionState& session) {
  std::optional<std::future<std::string>> pending;
  {
    std::lock_guard lock(prefetch_mutex);
    pending.swap(prefetched);
  }
  if (pending) return pending->get();
  return fetch_captcha(session.cookies);
}

}  // namespace account
