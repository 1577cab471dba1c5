// Program entry: the conductor runs the whole program. The Linux package's program is built
// from this file with REWRITE_PACKAGE_MANAGED=1 (see src/app/CMakeLists.txt).
#include "app/conductor.h"
#include "shell/install_kind.h"

#ifndef REWRITE_PACKAGE_MANAGED
#define REWRITE_PACKAGE_MANAGED 0
#endif

int main(int argc, char** argv) {
  shell::set_install_kind(REWRITE_PACKAGE_MANAGED ? shell::InstallKind::PackageManaged
                                                  : shell::InstallKind::Portable);
  app::Conductor conductor;
  conductor.run(argc, argv);
}
