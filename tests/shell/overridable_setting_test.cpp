// A setting with a default that tests replace: every reader sees either the old or the new
// value whole, whichever thread overrides it.
#include "shell/overridable_setting.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The setting gives its default until the first override. From then on it gives the latest
// override, and an empty string is a value like any other, not a return to the default.
TEST(OverridableSetting, GivesTheDefaultUntilOverriddenThenTheLatestValue) {
  struct Step {
    const char* override_with;  // null: read only
    const char* expected;
  };
  const std::vector<Step> steps = {
      {nullptr, "https://127.0.0.1:8443"},
      {"http://127.0.0.1:1", "http://127.0.0.1:1"},
      {"", ""},
      {"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
  };
  // The constructor's argument is the default.
  shell::OverridableSetting<std::string> setting{"https://127.0.0.1:8443"};
  for (const auto& step : steps) {
    if (step.override_with != nullptr) setting.override_for_testing(step.override_with);
    EXPECT_EQ(setting.get(), step.expected);
  }
}

// The two values differ so much in length (4096 and 64 bytes) that a read mixing them would equal
// neither. Each reader counts into its own slot, so the counters need no lock.
TEST(OverridableSetting, ReadersOnOtherThreadsNeverSeeAHalfWrittenValue) {
  const std::string a(4096, 'a');
  const std::string b(64, 'b');
  shell::OverridableSetting<std::string> setting{a};
  std::vector<std::thread> readers;
  std::vector<int> torn(4, 0);
  for (size_t r = 0; r < torn.size(); ++r) {
    readers.emplace_back([&, r] {
      for (int i = 0; i < 2000; ++i) {
        const std::string seen = setting.get();
        if (seen != a && seen != b) ++torn[r];
      }
    });
  }
  // The main thread writes while the readers run, alternating b and a 2000 times.
  for (int i = 0; i < 2000; ++i) setting.override_for_testing(i % 2 == 0 ? b : a);
  for (auto& reader : readers) reader.join();
  for (const int count : torn) EXPECT_EQ(count, 0);
}

}  // namespace
