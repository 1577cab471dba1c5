// The program as its next version: linked before the updater's library, this definition
// stands in for the build's own, so the self-update tests have a real later program to serve.
#include "updater/current_version.h"

namespace updater {

const char* current_version() { return "2.4"; }

}  // namespace updater
