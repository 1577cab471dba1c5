// The remembered-account policy: what the login page shows at opening, what a sign-in keeps,
// and how the two boxes hold each other.
#include <gtest/gtest.h>

#include "account/remembered_account.h"

namespace {

using account::RememberPlan;
using account::StoreStatus;

// Each row sets what Config.ini holds (name, password) and what the credential store answers
// (status, password), then lists the five fields the login page should open with; the row's text
// labels any failed check.
TEST(RememberedLogin, FileNameAndStoredPasswordFillTheLoginPage) {
  const struct {
    const char* what;
    std::string file_user, file_password;
    StoreStatus store;
    std::string stored;
    std::string user, password;
    // store_usable is false only in the Unavailable rows, and there the password box stays
    // unticked even when the file held a password, as the last row shows.
    bool remember_account, remember_password, store_usable;
  } cases[] = {
      {"nothing remembered", "", "", StoreStatus::NotFound, "", "", "", false, false, true},
      {"name only", "demo", "", StoreStatus::NotFound, "", "demo", "", true, false, true},
      {"name and stored password", "demo", "", StoreStatus::Ok, "pw", "demo", "pw", true, true, true},
      {"password left in the file comes first", "demo", "old", StoreStatus::Ok, "pw", "demo", "old", true, true, true},
      {"a stored password without an account is not shown", "", "", StoreStatus::Ok, "pw", "", "", false, false,
       true},
      {"no store: name only, box greyed", "demo", "", StoreStatus::Unavailable, "", "demo", "", true, false, false},
      {"no store: file password shown, not ticked", "demo", "old", StoreStatus::Unavailable, "", "demo", "old", true,
       false, false},
  };
  for (const auto& c : cases) {
    // Traced on the fourth row: the file gives "old", the store gives "pw", and the page is
    // expected to show "old" with both boxes ticked, so a password in the file wins over the
    // stored one.
    const account::RememberedLogin login = account::remembered_login(c.file_user, c.file_password, c.store, c.stored);
    EXPECT_EQ(login.user_name, c.user) << c.what;
    EXPECT_EQ(login.password, c.password) << c.what;
    EXPECT_EQ(login.remember_account, c.remember_account) << c.what;
    EXPECT_EQ(login.remember_password, c.remember_password) << c.what;
    EXPECT_EQ(login.store_usable, c.store_usable) << c.what;
  }
}

TEST(RememberAfterSignIn, KeepsTheNameInTheFileAndThePasswordOnlyInTheStore) {
  const struct {
    // The three box states come first; the name passed in the call below is always "demo", so
    // file_user is either "demo" or empty.
    bool remember_account, remember_password, store_usable;
    std::string file_user;
    // Leave appears only in rows where store_usable is false, whatever the boxes say; Store only
    // where both boxes are ticked and the store is usable; Forget in every other usable row.
    RememberPlan::Password password;
  } cases[] = {
      {true, true, true, "demo", RememberPlan::Password::Store},
      {true, false, true, "demo", RememberPlan::Password::Forget},
      {false, false, true, "", RememberPlan::Password::Forget},
      {true, true, false, "demo", RememberPlan::Password::Leave},
      {false, false, false, "", RememberPlan::Password::Leave},
  };
  for (const auto& c : cases) {
    const RememberPlan plan =
        account::remember_after_sign_in("demo", c.remember_account, c.remember_password, c.store_usable);
    // The name goes to the file only when remember_account is ticked; an unticked box gives an
    // empty name, never the typed one.
    EXPECT_EQ(plan.file_user_name, c.file_user);
    EXPECT_EQ(plan.password, c.password);
  }
}

TEST(PasswordEntryName, OneEntryPerServiceAndAccount) {
  // The entry is the origin, a slash and the account name, so a different account, host or port
  // each yields a different entry, as the three inequalities below check.
  const std::string demo = account::password_entry_name("https://a.example:8443", "demo");
  EXPECT_EQ(demo, "https://a.example:8443/demo");
  EXPECT_NE(demo, account::password_entry_name("https://a.example:8443", "vip"));
  EXPECT_NE(demo, account::password_entry_name("https://b.example:8443", "demo"));
  EXPECT_NE(demo, account::password_entry_name("https://a.example", "demo"));
  // A Chinese account name is kept as UTF-8, readable in the store's own window.
  EXPECT_EQ(account::password_entry_name("https://a.example", "\xd5\xc5\xc8\xfd"), "https://a.example/\xe5\xbc\xa0\xe4\xb8\x89");
  // A per-account entry must never coincide with the single fixed kOldPasswordEntry name, which
  // the window test still reads and then removes after a sign-in.
  EXPECT_NE(demo, account::kOldPasswordEntry);
}

// Both boxes are given after the click; an unticked account box drags the password box off, a
// ticked password box drags the account box on, and unticking the password box leaves the account
// box as it was.
TEST(RememberBoxes, NoPasswordWithoutTheAccount) {
  EXPECT_FALSE(account::after_account_box_click({false, true}).password);
  EXPECT_TRUE(account::after_account_box_click({true, true}).password);
  EXPECT_TRUE(account::after_password_box_click({false, true}).account);
  EXPECT_FALSE(account::after_password_box_click({false, false}).account);
}

}  // namespace
