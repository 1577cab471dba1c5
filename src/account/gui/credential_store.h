// The remembered password, kept in the system's credential store (Secret Service, Keychain,
// Credential Manager) rather than in the settings file. Every call returns at once and
// answers later along the caller's return path, once, within a bounded time, so a locked or
// absent store never hangs the program; any answer other than "no such entry" counts as
// "store unavailable". Calls are carried out in the order they were made. UI thread.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "account/remembered_account.h"
#include "shell/gui/return_path.h"

namespace account {

struct StoredPassword {
  StoreStatus status = StoreStatus::Unavailable;
  std::string password;  // GBK bytes exactly as typed, when status is Ok
};

// How long a call waits for the store before it answers "unavailable".
inline constexpr int kStoreTimeoutMs = 3000;

using PasswordAnswer = std::function<void(const StoredPassword&)>;
using StoreAnswer = std::function<void(StoreStatus)>;

// One entry of the program's own part of the store, named by `entry` (UTF-8, see
// password_entry_name).
void read_password_entry(const std::string& entry, shell::ReturnPath back, PasswordAnswer done);
// `done` may be empty: nobody waits for the answer.
void store_password_entry(const std::string& entry, const std::string& password_gbk, shell::ReturnPath back,
                          StoreAnswer done = {});
// Removing an entry that is not there is success.
void forget_password_entry(const std::string& entry, shell::ReturnPath back, StoreAnswer done = {});

// Test hook: use another service name, so tests never meet the user's real entry.
void set_credential_service_for_testing(const QString& service);

}  // namespace account
