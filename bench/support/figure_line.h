// One machine-readable line per figure, gathered by tools/bench-all.sh into its table:
//   figure<TAB>measure<TAB>ours<TAB>floor<TAB>unit<TAB>goal[<TAB>note]
// floor is "-" when a figure has none; goal is one of
//   ratio<=X   ours / floor at most X        ratio>=X   ours / floor at least X (rates)
//   excess<=X  ours - floor at most X units  value<=X   ours at most X units
//   -          no goal (shown for reference)
// The script computes the ratio and whether the goal is met, so every benchmark states its
// goal in one place and no two benchmarks judge differently.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace bench {

inline constexpr double kNoFloor = NAN;

inline std::string goal_text(const char* kind, double x) {
  char text[48];
  std::snprintf(text, sizeof text, "%s%g", kind, x);
  return text;
}
inline std::string goal_ratio_at_most(double x) { return goal_text("ratio<=", x); }
inline std::string goal_ratio_at_least(double x) { return goal_text("ratio>=", x); }
inline std::string goal_excess_at_most(double x) { return goal_text("excess<=", x); }
inline std::string goal_value_at_most(double x) { return goal_text("value<=", x); }
inline std::string no_goal() { return "-"; }

inline void print_figure(const std::string& measure, double ours, double floor, const std::string& unit,
                         const std::string& goal, const std::string& note = {}) {
  std::printf("figure\t%s\t%.6g\t", measure.c_str(), ours);
  if (std::isnan(floor)) {
    std::printf("-");
  } else {
    std::printf("%.6g", floor);
  }
  std::printf("\t%s\t%s", unit.c_str(), goal.c_str());
  if (!note.empty()) std::printf("\t%s", note.c_str());
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace bench
