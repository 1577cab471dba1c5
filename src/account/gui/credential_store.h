// The remembered password, kept in the system's credential store (Secret Service, Keychain,
// Credential Manager) rather than in the settings file. Every call waits a bounded time, so
// a locked or absent store never hangs the program; any answer other than "no such entry"
// counts as "store unavailable".
#pragma once

#include <QString>
#include <string>

#include "account/remembered_account.h"

namespace account {

struct StoredPassword {
  StoreStatus status = StoreStatus::Unavailable;
  std::string password;  // GBK bytes exactly as typed, when status is Ok
};

// How long one call waits for the store before it counts as unavailable.
inline constexpr int kStoreTimeoutMs = 3000;

StoredPassword read_remembered_password();
StoreStatus store_remembered_password(const std::string& password_gbk);
// Removing an entry that is not there is success.
StoreStatus forget_remembered_password();

// Test hook: use another service name, so tests never meet the user's real entry.
void set_credential_service_for_testing(const QString& service);

}  // namespace account
