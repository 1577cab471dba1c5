/*
 * Reads and writes the reference service's accounts as a JSON document whose "accounts" array
 * holds one object per account. load_accounts needs name and password_md5 in each object and fills
 * the other fields with defaults when they are absent. save_accounts writes every field back, so a
 * file that is loaded and saved gains the keys that had defaults.
 */
#include "account_store.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace refsvc {

std::vector<Account> load_accounts(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A missing or unreadable file is an error here, not an empty list.
  if (!in) throw std::runtime_error("cannot read accounts file " + file.string());
  std::vector<Account> accounts;
  try {
    // Parse errors and missing or mistyped required keys all raise nlohmann::json::exception. They
    // are turned into a runtime_error naming the file.
    nlohmann::json doc = nlohmann::json::parse(in);
    for (const auto& a : doc.at("accounts")) {
      Account acc;
      acc.name = a.at("name").get<std::string>();
      acc.password_md5 = a.at("password_md5").get<std::string>();
      acc.email = a.value("email", "");
      acc.vip = a.value("vip", false);
      acc.vip_expiry = a.value("vip_expiry", "");
      // 0L keeps the default a long, as the points field is read.
      acc.points = a.value("points", 0L);
      acc.last_checkin_day = a.value("last_checkin_day", "");
      accounts.push_back(std::move(acc));
    }
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("accounts file " + file.string() + " is not valid: " + e.what());
  }
  return accounts;
}

void save_accounts(const std::filesystem::path& file, const std::vector<Account>& accounts) {
  nlohmann::json doc;
  doc["accounts"] = nlohmann::json::array();
  for (const Account& a : accounts)
    doc["accounts"].push_back({{"name", a.name},
                               {"password_md5", a.password_md5},
                               {"email", a.email},
                               {"vip", a.vip},
                               {"vip_expiry", a.vip_expiry},
                               {"points", a.points},
                               {"last_checkin_day", a.last_checkin_day}});
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    // The temporary file is closed when this block ends, so all its bytes are written before the
    // rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << doc.dump(2) << "\n";
    out.flush();
    // Checks the stream after the flush, so a failed write throws before the real file is touched.
    if (!out) throw std::runtime_error("cannot write " + temp.string());
  }
  // This overload throws std::filesystem::filesystem_error if the rename fails.
  std::filesystem::rename(temp, file);
}

}  // namespace refsvc
