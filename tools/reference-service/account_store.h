// The optional accounts file (--data-dir DIR: DIR/accounts.json), so registrations and
// points survive a restart of the service.
#pragma once

#include "service_state.h"

#include <filesystem>
#include <vector>

namespace refsvc {

// Throws std::runtime_error naming the file and the fault when it cannot be read or parsed.
std::vector<Account> load_accounts(const std::filesystem::path& file);
// Writes a temporary file beside `file` and renames it over, so a crash never leaves half a file.
void save_accounts(const std::filesystem::path& file, const std::vector<Account>& accounts);

}  // namespace refsvc
