// Speed goals measured beside their anchors in the same run: each iteration times the measure
// and its anchor once, alternating, so both see the same machine; after the runs a table gives
// the medians, their ratio and the goal.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace goal_table {

inline std::map<std::string, std::vector<double>>& samples() {
  static std::map<std::string, std::vector<double>> s;
  return s;
}

// Runs `work` once and keeps its wall time in milliseconds under `name`.
template <class F>
void timed(const std::string& name, F&& work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  const auto t1 = std::chrono::steady_clock::now();
  samples()[name].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
}

inline bool have(const std::string& name) { return !samples()[name].empty(); }

inline double median_ms(const std::string& name) {
  std::vector<double> v = samples()[name];
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline std::string ms(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, v < 1 ? "%.4f ms" : v < 10 ? "%.3f ms" : "%.1f ms", v);
  return buf;
}

inline std::string times(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2fx", v);
  return buf;
}

inline void row(const std::string& measure, const std::string& figure, const std::string& anchor,
                const std::string& ratio, const std::string& goal) {
  std::printf("| %-44s | %-12s | %-40s | %-8s | %-24s |\n", measure.c_str(), figure.c_str(), anchor.c_str(),
              ratio.c_str(), goal.c_str());
}

inline void header(const char* title) {
  std::printf("\n%s (medians of alternating runs)\n", title);
  row("measure", "figure", "anchor", "ratio", "goal");
}

// One line: the measure `name` against the anchor `anchor` (a sample name, or none).
inline void goal(const std::string& label, const std::string& name, const std::string& anchor_label,
                 const std::string& anchor, const std::string& goal_text) {
  if (!have(name)) return;
  const double figure = median_ms(name);
  if (anchor.empty() || !have(anchor)) {
    row(label, ms(figure), anchor_label, "", goal_text);
    return;
  }
  const double floor = median_ms(anchor);
  row(label, ms(figure), anchor_label + " " + ms(floor), times(floor > 0 ? figure / floor : 0), goal_text);
}

}  // namespace goal_table
