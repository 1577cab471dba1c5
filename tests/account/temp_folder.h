// The account tests' temporary folder is the shared one from the support library.
#pragma once

#include "support/temp_folder.h"

namespace accounttest {
using TempFolder = testsupport::TempFolder;
}  // namespace accounttest
