#include "account/gui/credential_store.h"

#include <qt6keychain/keychain.h>

#include <QByteArray>
#include <QEventLoop>
#include <QTimer>
#include <memory>

#include "shell/overridable_setting.h"

namespace account {
namespace {

const QString kKey = QStringLiteral("remembered-password");

shell::OverridableSetting<QString>& service_name() {
  static shell::OverridableSetting<QString> setting{QStringLiteral("rewrite-client")};
  return setting;
}

// Runs the job to its end or until the time is up. A finished job is the caller's to delete;
// a job still running afterwards deletes itself when it finishes.
bool run_bounded(QKeychain::Job* job) {
  job->setAutoDelete(false);
  QEventLoop loop;
  bool finished = false;
  QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  QTimer::singleShot(kStoreTimeoutMs, &loop, &QEventLoop::quit);
  job->start();
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!finished) QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
  return finished;
}

StoreStatus status_of(const QKeychain::Job* job) {
  if (job->error() == QKeychain::NoError) return StoreStatus::Ok;
  if (job->error() == QKeychain::EntryNotFound) return StoreStatus::NotFound;
  return StoreStatus::Unavailable;
}

}  // namespace

StoredPassword read_remembered_password() {
  auto* job = new QKeychain::ReadPasswordJob(service_name().get());
  job->setKey(kKey);
  StoredPassword result;
  if (!run_bounded(job)) return result;
  std::unique_ptr<QKeychain::Job> owned(job);
  result.status = status_of(job);
  if (result.status == StoreStatus::Ok) {
    const QByteArray bytes = job->binaryData();
    result.password.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  return result;
}

StoreStatus store_remembered_password(const std::string& password_gbk) {
  auto* job = new QKeychain::WritePasswordJob(service_name().get());
  job->setKey(kKey);
  job->setBinaryData(QByteArray(password_gbk.data(), static_cast<qsizetype>(password_gbk.size())));
  if (!run_bounded(job)) return StoreStatus::Unavailable;
  std::unique_ptr<QKeychain::Job> owned(job);
  return status_of(job);
}

StoreStatus forget_remembered_password() {
  auto* job = new QKeychain::DeletePasswordJob(service_name().get());
  job->setKey(kKey);
  if (!run_bounded(job)) return StoreStatus::Unavailable;
  std::unique_ptr<QKeychain::Job> owned(job);
  StoreStatus status = status_of(job);
  return status == StoreStatus::NotFound ? StoreStatus::Ok : status;
}

void set_credential_service_for_testing(const QString& service) { service_name().override_for_testing(service); }

}  // namespace account
