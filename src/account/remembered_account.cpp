#include "account/remembered_account.h"

#include "shell/code_pages.h"

namespace account {

RememberedLogin remembered_login(const std::string& file_user_name, const std::string& file_password,
                                 StoreStatus store, const std::string& stored_password) {
  RememberedLogin login;
  login.user_name = file_user_name;
  login.remember_account = !file_user_name.empty();
  login.store_usable = store != StoreStatus::Unavailable;
  // A password left in the file by an older version comes first: it is moved into the
  // store at the next sign-in. A stored password belongs to an account: without one it is
  // not shown.
  login.password = !file_password.empty()   ? file_password
                   : !file_user_name.empty() ? stored_password
                                             : std::string();
  login.remember_password = !login.password.empty() && login.store_usable;
  return login;
}

RememberPlan remember_after_sign_in(const std::string& user_name, bool remember_account,
                                    bool remember_password, bool store_usable) {
  RememberPlan plan;
  plan.file_user_name = remember_account ? user_name : std::string();
  if (store_usable) plan.password = remember_password ? RememberPlan::Password::Store : RememberPlan::Password::Forget;
  return plan;
}

RememberBoxes after_account_box_click(RememberBoxes boxes) {
  if (!boxes.account) boxes.password = false;
  return boxes;
}

RememberBoxes after_password_box_click(RememberBoxes boxes) {
  if (boxes.password) boxes.account = true;
  return boxes;
}

std::string password_entry_name(const std::string& origin, const std::string& user_name_gbk) {
  return origin + "/" + text::gbk_to_utf8(user_name_gbk);
}

std::string store_unavailable_note() { return text::gbk("系统凭据存储不可用，无法记住密码"); }

}  // namespace account
