// The process-wide session record: empty at start, emptied by the end-of-program clean-up.
#include <gtest/gtest.h>

#include "shell/session_state.h"

namespace {

TEST(SessionState, StartsEmptyAndTheCleanUpEmptiesEveryText) {
  shell::SessionState& state = shell::session();
  EXPECT_EQ(&state, &shell::session()) << "one record per process";
  EXPECT_EQ(state.cookies.snapshot(), "");
  EXPECT_EQ(state.register_cookies.snapshot(), "");
  EXPECT_EQ(state.csrf_token, "");
  EXPECT_EQ(state.vip_expiry, "");
  EXPECT_EQ(state.is_vip.load(), 0);
  EXPECT_EQ(shell::update_manifest(), "");

  state.cookies.assign("a=1");
  state.register_cookies.assign("r=2");
  state.csrf_token = "token";
  state.vip_expiry = "2030-01-01";
  state.is_vip = 1;
  shell::update_manifest() = "manifest";

  shell::release_session_texts();
  EXPECT_EQ(state.cookies.snapshot(), "");
  EXPECT_EQ(state.register_cookies.snapshot(), "");
  EXPECT_EQ(state.csrf_token, "");
  EXPECT_EQ(state.vip_expiry, "");
  EXPECT_EQ(shell::update_manifest(), "");
  EXPECT_EQ(state.is_vip.load(), 1) << "the flag is no text and stays";
}

}  // namespace
