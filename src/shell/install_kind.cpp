/*
 * Holds the install kind in one function-local atomic, Portable until set, so any thread may read
 * or set it.
 */
#include "shell/install_kind.h"

#include <atomic>

namespace shell {
namespace {

std::atomic<InstallKind>& current_kind() {
  static std::atomic<InstallKind> kind{InstallKind::Portable};
  return kind;
}

}  // namespace

InstallKind install_kind() { return current_kind().load(); }

void set_install_kind(InstallKind kind) { current_kind().store(kind); }

}  // namespace shell
