// The session record: empty at start, emptied by the end-of-program clean-up.
#include <gtest/gtest.h>

#include "shell/session_state.h"

namespace {

// The record is checked twice, on construction and after release_session_texts. The two cookie
// holders, read through snapshot, and both plain texts end up empty, while is_vip keeps the 1 it
// was given.
TEST(SessionState, StartsEmptyAndTheCleanUpEmptiesEveryText) {
  shell::SessionState state;
  EXPECT_EQ(state.cookies.snapshot(), "");
  EXPECT_EQ(state.register_cookies.snapshot(), "");
  EXPECT_EQ(state.csrf_token, "");
  EXPECT_EQ(state.vip_expiry, "");
  EXPECT_EQ(state.is_vip.load(), 0);

  state.cookies.assign("a=1");
  state.register_cookies.assign("r=2");
  state.csrf_token = "token";
  state.vip_expiry = "2030-01-01";
  state.is_vip = 1;

  shell::release_session_texts(state);
  EXPECT_EQ(state.cookies.snapshot(), "");
  EXPECT_EQ(state.register_cookies.snapshot(), "");
  EXPECT_EQ(state.csrf_token, "");
  EXPECT_EQ(state.vip_expiry, "");
  EXPECT_EQ(state.is_vip.load(), 1) << "the flag is no text and stays";
}

}  // namespace
