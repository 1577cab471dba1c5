#include "account/gui/remembered_password.h"

#include <memory>

#include "account/remembered_account.h"
#include "web/service_api.h"

namespace account {
namespace {

std::string entry_for(const std::string& user_name_gbk) {
  return password_entry_name(web::service::origin(), user_name_gbk);
}

// The account entry's call and the old entry's removal are both made at once (the store
// carries calls out in order), so the removal happens even when the window that asked is
// gone before the first answer; `done` hears the first status after the second answer.
void then_remove_old_entry(const std::function<void(shell::ReturnPath, StoreAnswer)>& account_call,
                           shell::ReturnPath back, StoreAnswer done) {
  if (!done) {
    account_call(back, {});
    forget_password_entry(kOldPasswordEntry, back);
    return;
  }
  auto status = std::make_shared<StoreStatus>(StoreStatus::Unavailable);
  account_call(back, [status](StoreStatus answered) { *status = answered; });
  forget_password_entry(kOldPasswordEntry, back, [status, done = std::move(done)](StoreStatus) { done(*status); });
}

}  // namespace

void read_remembered_password(const std::string& user_name_gbk, shell::ReturnPath back, PasswordAnswer done) {
  if (user_name_gbk.empty()) {
    read_password_entry(kOldPasswordEntry, back, [done = std::move(done)](StoredPassword stored) {
      stored.password.clear();
      done(stored);
    });
    return;
  }
  read_password_entry(entry_for(user_name_gbk), back, [back, done = std::move(done)](const StoredPassword& stored) {
    if (stored.status != StoreStatus::NotFound) return done(stored);
    read_password_entry(kOldPasswordEntry, back, done);
  });
}

void store_remembered_password(const std::string& user_name_gbk, const std::string& password_gbk,
                               shell::ReturnPath back, StoreAnswer done) {
  then_remove_old_entry(
      [entry = entry_for(user_name_gbk), password_gbk](shell::ReturnPath path, StoreAnswer answer) {
        store_password_entry(entry, password_gbk, path, std::move(answer));
      },
      back, std::move(done));
}

void forget_remembered_password(const std::string& user_name_gbk, shell::ReturnPath back, StoreAnswer done) {
  then_remove_old_entry(
      [entry = entry_for(user_name_gbk)](shell::ReturnPath path, StoreAnswer answer) {
        forget_password_entry(entry, path, std::move(answer));
      },
      back, std::move(done));
}

}  // namespace account
