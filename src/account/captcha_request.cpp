/*
 * Keeps at most one prefetched login captcha as a future, shared between the prefetching worker
 * and login_captcha under one mutex. A prefetch starts a detached worker that fills the promise.
 * login_captcha takes the future out, so the next call fetches afresh.
 */
#include "account/captcha_request.h"

#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/thread_priority.h"
#include "web/service_call.h"

namespace account {
namespace {

std::mutex prefetch_mutex;
// Set by a prefetch and emptied by login_captcha. While it is set, a further prefetch starts no
// request and only runs its follow-up.
std::optional<std::future<std::string>> prefetched;

}  // namespace

std::string fetch_captcha(shell::SharedCookieString& cookies) {
  return web::service::call_service(web::service::kCaptcha, cookies).body;
}

void prefetch_login_captcha(std::shared_ptr<shell::SessionState> session, std::function<void()> then) {
  std::lock_guard lock(prefetch_mutex);
  if (prefetched) {
    if (then) std::thread(std::move(then)).detach();
    return;
  }
  std::promise<std::string> captcha;
  prefetched = captcha.get_future();
  std::thread([session = std::move(session), captcha = std::move(captcha), then = std::move(then)]() mutable {
    shell::lower_this_thread_priority();
    try {
      captcha.set_value(fetch_captcha(session->cookies));
    } catch (...) {
      captcha.set_exception(std::current_exception());
    }
    if (then) then();
  }).detach();
}

std::string login_captcha(shell::SessionState& session) {
  std::optional<std::future<std::string>> pending;
  {
    std::lock_guard lock(prefetch_mutex);
    // The future is taken out under the lock, but waiting on it happens after the lock is
    // released, so a prefetch call is never blocked by a slow reply.
    pending.swap(prefetched);
  }
  if (pending) return pending->get();
  return fetch_captcha(session.cookies);
}

}  // namespace account
