// The remembered account, as a policy without any window or store: what the login page shows
// at opening and what a successful sign-in keeps. The account name lives in Config.ini; the
// password never does: it lives in the system's credential store, and a password an older
// version left in the file is moved into the store at the next sign-in (or dropped when
// there is no store).
#pragma once

#include <string>

namespace account {

// What the credential store answered.
enum class StoreStatus { Ok, NotFound, Unavailable };

// The login page at opening.
struct RememberedLogin {
  std::string user_name;           // GBK, for the account box
  std::string password;            // GBK, for the password box
  bool remember_account = false;   // 选择框_记住账号
  bool remember_password = false;  // 选择框_记住密码
  bool store_usable = true;        // false: 选择框_记住密码 is greyed out, with store_unavailable_note()
};

RememberedLogin remembered_login(const std::string& file_user_name, const std::string& file_password,
                                 StoreStatus store, const std::string& stored_password);

// What a successful sign-in writes.
struct RememberPlan {
  std::string file_user_name;  // the "username" value (empty forgets it); "pass" is always emptied
  enum class Password { Leave, Store, Forget } password = Password::Leave;
};

RememberPlan remember_after_sign_in(const std::string& user_name, bool remember_account,
                                    bool remember_password, bool store_usable);

// The two boxes keep each other consistent: no password without the account.
struct RememberBoxes {
  bool account = false;
  bool password = false;
};
RememberBoxes after_account_box_click(RememberBoxes boxes);
RememberBoxes after_password_box_click(RememberBoxes boxes);

// The credential store's entry for one account of one service, as UTF-8: "<origin>/<account>"
// (an origin holds no '/' after its scheme, so the account name cannot make two pairs meet).
// Copies of the program pointed at different services, or signed in as different accounts,
// never read each other's password.
std::string password_entry_name(const std::string& origin, const std::string& user_name_gbk);
// The one entry older versions kept for whichever account signed in last: still read when an
// account has no entry of its own, and removed at the next successful sign-in.
inline constexpr char kOldPasswordEntry[] = "remembered-password";

// Why the password cannot be remembered (GBK), shown beside the greyed box.
std::string store_unavailable_note();

}  // namespace account
