// How this copy of the program was installed. A copy that the system's package manager put in
// place is only ever replaced by it: it never rewrites its own files, and it keeps the user's
// settings in the user's folders even when its program folder happens to be writable (as it
// is for root).
#pragma once

namespace shell {

enum class InstallKind {
  Portable,        // a program file the user put somewhere and updates itself
  PackageManaged,  // installed by the package manager (the Linux package's program)
};

// Portable until the program's entry says otherwise.
InstallKind install_kind();

// Set once by the program's entry, before anything reads it; tests set it as they need.
void set_install_kind(InstallKind kind);

}  // namespace shell
