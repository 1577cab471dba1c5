/*
 * Returns the version string held in the build constants.
 */
#include "updater/current_version.h"

#include "build_constants.h"

namespace updater {

const char* current_version() { return build_constants::version; }

}  // namespace updater
