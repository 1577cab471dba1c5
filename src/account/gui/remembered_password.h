// The remembered password of one account of the service this copy of the program talks to,
// over the credential store's entries (credential_store.h). Each account has an entry of its
// own; the single entry older versions kept is still read for an account without one, and is
// removed whenever an account's password is stored or forgotten, so it is moved at the next
// successful sign-in. Answers come along the caller's return path, once. UI thread.
#pragma once

#include <string>

#include "account/gui/credential_store.h"

namespace account {

// An empty `user_name_gbk` reads nothing of any account: the answer only says whether the
// store can be used.
void read_remembered_password(const std::string& user_name_gbk, shell::ReturnPath back, PasswordAnswer done);
// `done` may be empty; it hears the account entry's status once the old entry is gone too.
void store_remembered_password(const std::string& user_name_gbk, const std::string& password_gbk,
                               shell::ReturnPath back, StoreAnswer done = {});
void forget_remembered_password(const std::string& user_name_gbk, shell::ReturnPath back, StoreAnswer done = {});

}  // namespace account
