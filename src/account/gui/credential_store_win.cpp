// The remembered password in the Windows Credential Manager, as a generic credential of
// this user on this machine. The platform's calls return at once, so no time limit is
// needed; the answer still comes along the return path, as on other systems.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <wincred.h>

#include <QString>

#include "account/gui/credential_store.h"
#include "shell/overridable_setting.h"

namespace account {
namespace {

// The function-local static is built on first use, and the test hook replaces its value for every
// later call.
shell::OverridableSetting<QString>& service_name() {
  static shell::OverridableSetting<QString> setting{QStringLiteral("rewrite-client")};
  return setting;
}

// "<program>/<entry>": the entry older versions kept is "rewrite-client/remembered-password".
std::wstring target_name(const std::string& entry) {
  // The result is a wide string because the W variants of the Cred calls take UTF-16 target names.
  return (service_name().get() + QLatin1Char('/') + QString::fromStdString(entry)).toStdWString();
}

StoreStatus status_of_last_error() {
  // This must run straight after the failing Cred call, before anything else can change the
  // thread's last error.
  return GetLastError() == ERROR_NOT_FOUND ? StoreStatus::NotFound : StoreStatus::Unavailable;
}

StoredPassword read_now(const std::string& entry) {
  StoredPassword result;
  PCREDENTIALW credential = nullptr;
  const std::wstring target = target_name(entry);
  // On success the system allocates the credential, and CredFree below releases it.
  if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
    result.status = status_of_last_error();
    return result;
  }
  result.status = StoreStatus::Ok;
  // The blob is copied byte for byte into the result. The system's buffer is then zeroed before it
  // is freed, so the freed memory no longer holds the password.
  result.password.assign(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
  SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
  CredFree(credential);
  return result;
}

StoreStatus store_now(const std::string& entry, const std::string& password_gbk) {
  // A password longer than the system's blob limit is refused before any call and reported as
  // Unavailable.
  if (password_gbk.size() > CRED_MAX_CREDENTIAL_BLOB_SIZE) return StoreStatus::Unavailable;
  std::wstring target = target_name(entry);
  // The local copy supplies the non-const pointer that CredentialBlob needs. It can be wiped
  // afterwards without touching the caller's string.
  std::string blob = password_gbk;
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
  // The credential is kept for this user across log-ons on this machine.
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  const bool written = CredWriteW(&credential, 0) != 0;
  SecureZeroMemory(blob.data(), blob.size());
  return written ? StoreStatus::Ok : StoreStatus::Unavailable;
}

StoreStatus forget_now(const std::string& entry) {
  const std::wstring target = target_name(entry);
  if (CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0)) return StoreStatus::Ok;
  const StoreStatus status = status_of_last_error();
  // Any other failure keeps the Unavailable status from status_of_last_error.
  return status == StoreStatus::NotFound ? StoreStatus::Ok : status;
}

}  // namespace

void read_password_entry(const std::string& entry, shell::ReturnPath back, PasswordAnswer done) {
  // read_now is evaluated in the capture, so the store is read on the calling thread before
  // posting. Only the answer waits for the return path.
  back.post([done = std::move(done), result = read_now(entry)] { done(result); });
}

void store_password_entry(const std::string& entry, const std::string& password_gbk, shell::ReturnPath back,
                          StoreAnswer done) {
  const StoreStatus status = store_now(entry, password_gbk);
  // With no done, the write still happens; only the answer is dropped.
  if (done) back.post([done = std::move(done), status] { done(status); });
}

void forget_password_entry(const std::string& entry, shell::ReturnPath back, StoreAnswer done) {
  const StoreStatus status = forget_now(entry);
  if (done) back.post([done = std::move(done), status] { done(status); });
}

void set_credential_service_for_testing(const QString& service) { service_name().override_for_testing(service); }

}  // namespace account
