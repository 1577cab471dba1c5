// The reference service's command line for a set of options, shared by the platform starters.
#pragma once

#include <string>
#include <vector>

#include "reference_service.h"

namespace testsupport {

std::vector<std::string> service_command(const ReferenceServiceOptions& options);

}  // namespace testsupport
