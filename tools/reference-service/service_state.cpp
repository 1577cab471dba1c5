/*
 * Keeps the service's accounts and captcha-bearing sessions in two hash maps behind one mutex;
 * each public method holds the lock for its whole body. A client gets a session id and code from
 * new_captcha, then spends the code in sign_in or register_account. sign_in swaps that session for
 * a fresh one holding a user name and token, which later calls look up by id. Registration,
 * charges, check-ins and the two setters then pass a copy of all accounts to the listener while
 * still locked.
 */
#include "service_state.h"

#include "text_utils.h"

#include <ctime>
#include <cctype>

namespace refsvc {
namespace {

// Formats the current UTC day as "YYYY-MM-DD", so check_in's once-a-day rule rolls over at UTC
// midnight.
std::string today_utc() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// Hashes the password the way register_account does, MD5 of its GBK bytes, so sign_in treats
// seeded and registered accounts alike.
Account seeded(const char* name, const char* password, bool vip, long points) {
  Account a;
  a.name = name;
  a.password_md5 = md5_hex(utf8_to_gbk(password));
  a.email = std::string(name) + "@example.com";
  a.vip = vip;
  a.vip_expiry = vip ? "2027-12-31 23:59:59" : "";
  a.points = points;
  return a;
}

// name@host.tld with letters, digits and . _ % + - in the name and letters, digits and -
// in each label of the host; at least two labels.
bool valid_email(const std::string& email) {
  std::size_t at = email.find('@');
  if (at == 0 || at == std::string::npos || email.find('@', at + 1) != std::string::npos) return false;
  auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t i = 0; i < at; ++i)
    if (!alnum(email[i]) && std::string("._%+-").find(email[i]) == std::string::npos) return false;
  std::string host = email.substr(at + 1);
  std::size_t labels = 0, start = 0;
  for (;;) {
    std::size_t dot = host.find('.', start);
    std::string label = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (label.empty()) return false;
    for (char c : label)
      if (!alnum(c) && c != '-') return false;
    ++labels;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return labels >= 2;
}

}  // namespace

ServiceState::ServiceState() {
  for (Account a : {seeded("demo", "demo123", false, 50), seeded("vip", "vip123", true, 100000)})
    accounts_.emplace(a.name, a);
}

// The code is replaced even for a known session, so an older code stops working; an empty or
// unknown sid gets a new 32-hex-digit id.
bool ServiceState::new_captcha(std::string& sid, std::string& code) {
  std::lock_guard lock(mutex_);
  code = random_digits(4);
  auto it = sessions_.find(sid);
  if (!sid.empty() && it != sessions_.end()) {
    it->second.captcha = code;
    return false;
  }
  sid = random_hex(16);
  sessions_[sid].captcha = code;
  return true;
}

std::string ServiceState::captcha_of(const std::string& sid) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(sid);
  return it == sessions_.end() ? std::string() : it->second.captcha;
}

SignInResult ServiceState::sign_in(const std::string& sid, const std::string& user, const std::string& password_md5,
                                   const std::string& captcha, std::string& new_sid) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(sid);
  if (it == sessions_.end()) return SignInResult::kBadCaptcha;
  std::string expected = it->second.captcha;
  it->second.captcha.clear();  // a wrong code spends the captcha too
  // An empty expected code means it was spent or never issued, so replaying a request fails even
  // with the right code.
  if (expected.empty() || captcha != expected) return SignInResult::kBadCaptcha;
  auto acc = accounts_.find(user);
  if (acc == accounts_.end() || acc->second.password_md5 != password_md5) return SignInResult::kBadCredentials;

  // One sign-in per account: every older session of the account ends here.
  for (auto s = sessions_.begin(); s != sessions_.end();) {
    // The caller's old session goes too, even when anonymous, so the client must switch to
    // new_sid; erase returns the next iterator, which keeps the loop valid.
    if (s->second.user == user || s->first == sid) s = sessions_.erase(s);
    else ++s;
  }
  new_sid = random_hex(16);
  Session& fresh = sessions_[new_sid];
  fresh.user = user;
  fresh.token = random_token();
  return SignInResult::kOk;
}

RegisterResult ServiceState::register_account(const std::string& sid, const std::string& user,
                                              const std::string& password_utf8,
                                              const std::string& password_again_utf8, const std::string& email,
                                              const std::string& captcha) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(sid);
  // Same captcha rule as sign_in: spent before any field is checked, so a registration refused for
  // its name still costs a captcha.
  if (it == sessions_.end()) return RegisterResult::kBadCaptcha;
  std::string expected = it->second.captcha;
  it->second.captcha.clear();
  if (expected.empty() || captcha != expected) return RegisterResult::kBadCaptcha;
  if (user.empty() || user.find_first_of(" \t\r\n&=;") != std::string::npos) return RegisterResult::kBadName;
  if (accounts_.count(user)) return RegisterResult::kNameTaken;
  if (password_utf8.empty()) return RegisterResult::kBadPassword;
  if (password_utf8 != password_again_utf8) return RegisterResult::kPasswordsDiffer;
  if (!valid_email(email)) return RegisterResult::kBadEmail;
  Account a;
  a.name = user;
  a.password_md5 = md5_hex(utf8_to_gbk(password_utf8));
  a.email = email;
  a.points = 20;
  accounts_.emplace(user, a);
  accounts_changed_locked();
  return RegisterResult::kOk;
}

std::optional<Session> ServiceState::session(const std::string& sid) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(sid);
  if (it == sessions_.end()) return std::nullopt;
  return it->second;
}

std::optional<Account> ServiceState::signed_in_account(const std::string& sid) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(sid);
  if (it == sessions_.end() || it->second.user.empty()) return std::nullopt;
  auto acc = accounts_.find(it->second.user);
  if (acc == accounts_.end()) return std::nullopt;
  return acc->second;
}

ChargeResult ServiceState::charge(const std::string& sid, long cost, long& points_left) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(sid);
  if (it == sessions_.end() || it->second.user.empty()) return ChargeResult::kNotSignedIn;
  Account& acc = accounts_.at(it->second.user);
  // Filled before the balance check so a refusal still reports the balance: with 30 points, cost
  // 50 returns kTooFewPoints leaving 30, while cost 30 succeeds leaving 0.
  points_left = acc.points;
  if (acc.points < cost) return ChargeResult::kTooFewPoints;
  acc.points -= cost;
  points_left = acc.points;
  accounts_changed_locked();
  return ChargeResult::kOk;
}

CheckInResult ServiceState::check_in(const std::string& sid, long reward, long& points_now) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(sid);
  if (it == sessions_.end() || it->second.user.empty()) return CheckInResult::kNotSignedIn;
  Account& acc = accounts_.at(it->second.user);
  points_now = acc.points;
  std::string today = today_utc();
  if (acc.last_checkin_day == today) return CheckInResult::kAlreadyToday;
  acc.last_checkin_day = today;
  acc.points += reward;
  points_now = acc.points;
  accounts_changed_locked();
  return CheckInResult::kOk;
}

bool ServiceState::set_points(const std::string& user, long points) {
  std::lock_guard lock(mutex_);
  auto acc = accounts_.find(user);
  if (acc == accounts_.end()) return false;
  acc->second.points = points;
  accounts_changed_locked();
  return true;
}

bool ServiceState::reset_checkin(const std::string& user) {
  std::lock_guard lock(mutex_);
  auto acc = accounts_.find(user);
  if (acc == accounts_.end()) return false;
  // An empty day never equals today_utc(), so the next check_in pays again.
  acc->second.last_checkin_day.clear();
  accounts_changed_locked();
  return true;
}

std::optional<Account> ServiceState::account(const std::string& user) {
  std::lock_guard lock(mutex_);
  auto acc = accounts_.find(user);
  if (acc == accounts_.end()) return std::nullopt;
  return acc->second;
}

// Neither calls the listener nor touches sessions, so a signed-in session may name an account that
// is no longer present.
void ServiceState::replace_accounts(const std::vector<Account>& accounts) {
  std::lock_guard lock(mutex_);
  accounts_.clear();
  for (const Account& a : accounts) accounts_.emplace(a.name, a);
}

void ServiceState::on_accounts_changed(std::function<void(const std::vector<Account>&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

// Runs with mutex_ held, so the listener must not call back into ServiceState: std::mutex is not
// recursive and such a call would block forever.
void ServiceState::accounts_changed_locked() {
  if (!listener_) return;
  std::vector<Account> all;
  for (const auto& [name, account] : accounts_) all.push_back(account);
  listener_(all);
}

}  // namespace refsvc
