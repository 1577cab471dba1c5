/*
 * Carries out the credential store calls through QtKeychain jobs, one job per call, keyed by the
 * entry name under the service name. run_bounded races each job against a single-shot timer owned
 * by the job, and lets only the first of the two answer. The public functions turn that outcome
 * into a StoreStatus and post the answer along the caller's return path.
 */
#include "account/gui/credential_store.h"

#include <qt6keychain/keychain.h>

#include <QByteArray>
#include <QTimer>
#include <functional>
#include <memory>

#include "shell/overridable_setting.h"

namespace account {
namespace {

// The function-local static is built on first use, and the test hook replaces its value for every
// later job.
shell::OverridableSetting<QString>& service_name() {
  static shell::OverridableSetting<QString> setting{QStringLiteral("rewrite-client")};
  return setting;
}

// Starts the job and answers once: with the finished job when it ends in time, with null
// when the time runs out first. The job deletes itself once it has finished, in time or not.
void run_bounded(QKeychain::Job* job, std::function<void(const QKeychain::Job* finished)> answer) {
  job->setAutoDelete(true);
  // Both connections share this one flag through the shared_ptr, so whichever of timeout or
  // finished fires second is ignored.
  auto answered = std::make_shared<bool>(false);
  auto once = [answered, answer = std::move(answer)](const QKeychain::Job* finished) {
    if (*answered) return;
    *answered = true;
    answer(finished);
  };
  // The timer is parented to the job, so it is deleted with the job and cannot fire afterwards.
  auto* limit = new QTimer(job);
  limit->setSingleShot(true);
  QObject::connect(limit, &QTimer::timeout, job, [once] { once(nullptr); });
  QObject::connect(job, &QKeychain::Job::finished, job, [once](QKeychain::Job* finished) { once(finished); });
  limit->start(kStoreTimeoutMs);
  job->start();
}

// Every error other than EntryNotFound, whatever its cause, becomes Unavailable.
StoreStatus status_of(const QKeychain::Job* job) {
  if (job->error() == QKeychain::NoError) return StoreStatus::Ok;
  if (job->error() == QKeychain::EntryNotFound) return StoreStatus::NotFound;
  return StoreStatus::Unavailable;
}

}  // namespace

void read_password_entry(const std::string& entry, shell::ReturnPath back, PasswordAnswer done) {
  auto* job = new QKeychain::ReadPasswordJob(service_name().get());
  job->setKey(QString::fromStdString(entry));
  run_bounded(job, [back, done = std::move(done)](const QKeychain::Job* finished) {
    StoredPassword result;
    // A null job means the timer won. The status then keeps its default, Unavailable, and no
    // password is read.
    if (finished != nullptr) result.status = status_of(finished);
    if (result.status == StoreStatus::Ok) {
      // Only a ReadPasswordJob reaches this line, so the downcast holds. The binary data keeps the
      // GBK bytes as stored, with no text conversion.
      const QByteArray bytes = static_cast<const QKeychain::ReadPasswordJob*>(finished)->binaryData();
      result.password.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    // The answer is posted on timeout as well as on finish, so done hears exactly once.
    back.post([done, result] { done(result); });
  });
}

void store_password_entry(const std::string& entry, const std::string& password_gbk, shell::ReturnPath back,
                          StoreAnswer done) {
  auto* job = new QKeychain::WritePasswordJob(service_name().get());
  job->setKey(QString::fromStdString(entry));
  job->setBinaryData(QByteArray(password_gbk.data(), static_cast<qsizetype>(password_gbk.size())));
  run_bounded(job, [back, done = std::move(done)](const QKeychain::Job* finished) {
    const StoreStatus status = finished != nullptr ? status_of(finished) : StoreStatus::Unavailable;
    // With no done, nothing is posted, but the job still runs until it finishes or its time limit
    // runs out.
    if (done) back.post([done, status] { done(status); });
  });
}

void forget_password_entry(const std::string& entry, shell::ReturnPath back, StoreAnswer done) {
  auto* job = new QKeychain::DeletePasswordJob(service_name().get());
  job->setKey(QString::fromStdString(entry));
  run_bounded(job, [back, done = std::move(done)](const QKeychain::Job* finished) {
    StoreStatus status = finished != nullptr ? status_of(finished) : StoreStatus::Unavailable;
    // For a delete, NotFound is turned into Ok before the answer is posted.
    if (status == StoreStatus::NotFound) status = StoreStatus::Ok;
    if (done) back.post([done, status] { done(status); });
  });
}

void set_credential_service_for_testing(const QString& service) { service_name().override_for_testing(service); }

}  // namespace account
