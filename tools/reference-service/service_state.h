// Accounts and sessions of the reference service, shared by all request threads.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace refsvc {

struct Account {
  std::string name;            // UTF-8
  std::string password_md5;    // MD5 of the password's GBK bytes, 32 lower-case hex digits
  std::string email;
  bool vip = false;
  std::string vip_expiry;      // "2027-12-31 23:59:59" for VIP members, empty otherwise
  long points = 0;
  std::string last_checkin_day;  // "YYYY-MM-DD" (UTC) of the last check-in
};

struct Session {
  std::string captcha;  // current captcha code; empty once spent
  std::string user;     // signed-in account, empty when not signed in
  std::string token;    // page token of the signed-in session
};

enum class SignInResult { kOk, kBadCaptcha, kBadCredentials };
enum class RegisterResult { kOk, kBadCaptcha, kNameTaken, kBadName, kPasswordsDiffer, kBadPassword, kBadEmail };
enum class ChargeResult { kOk, kNotSignedIn, kTooFewPoints };
enum class CheckInResult { kOk, kAlreadyToday, kNotSignedIn };

class ServiceState {
 public:
  ServiceState();

  // A new captcha code for the session `sid`; when `sid` is unknown a new session is made
  // and its id returned in `sid`. Returns true when a new session was made.
  bool new_captcha(std::string& sid, std::string& code);
  std::string captcha_of(const std::string& sid);

  // Checks and spends the captcha. On success the session is replaced by a new signed-in
  // one whose id goes to `new_sid`, and every other session of the account ends.
  SignInResult sign_in(const std::string& sid, const std::string& user, const std::string& password_md5,
                       const std::string& captcha, std::string& new_sid);
  RegisterResult register_account(const std::string& sid, const std::string& user, const std::string& password_utf8,
                                  const std::string& password_again_utf8, const std::string& email,
                                  const std::string& captcha);

  std::optional<Session> session(const std::string& sid);
  std::optional<Account> signed_in_account(const std::string& sid);

  // Spends `cost` points of the signed-in account of `sid`.
  ChargeResult charge(const std::string& sid, long cost, long& points_left);
  CheckInResult check_in(const std::string& sid, long reward, long& points_now);

  bool set_points(const std::string& user, long points);
  bool reset_checkin(const std::string& user);
  std::optional<Account> account(const std::string& user);

  // Takes the accounts of a saved file in place of the seeded ones.
  void replace_accounts(const std::vector<Account>& accounts);
  // Called with every account, under the state's lock, after any account changed.
  void on_accounts_changed(std::function<void(const std::vector<Account>&)> listener);

 private:
  void accounts_changed_locked();

  std::function<void(const std::vector<Account>&)> listener_;
  std::mutex mutex_;
  std::unordered_map<std::string, Account> accounts_;
  std::unordered_map<std::string, Session> sessions_;
};

}  // namespace refsvc
