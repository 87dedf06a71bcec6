// The quick-search overlay's vocabulary and its pure rules: the two actions and which of them
// typed text offers, the row record its list draws, the ladder of task lengths it offers, and
// the search over the tasks it was handed. Nothing here reads the library or the preferences.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "seam/models.h"

namespace spotlight {

// ---- Modes and actions --------------------------------------------------------------------

inline constexpr std::string_view PICK = "pick";
inline constexpr std::string_view NEW = "new";
inline constexpr std::string_view SEARCH = "search";

struct Action {
  std::string_view key;  // the mode taking it enters
  std::string_view name;
  std::string_view hint;

  bool operator==(const Action&) const = default;
};

inline constexpr std::array<Action, 2> ACTIONS{{
    {NEW, "New", "Add a task"},
    {SEARCH, "Search", "Find any task"},
}};

// The overlay's fixed sizes (px) and durations (ms).
inline constexpr int WIDTH = 640;
inline constexpr int OPEN_MS = 300;
inline constexpr int CLOSE_MS = 180;
inline constexpr int SHADOW_BLUR = 40;
inline constexpr int SHADOW_DROP = 16;

// One line of the overlay's row list.
struct Row {
  std::string title;
  std::string sub{};
  std::optional<std::string> color{};  // a found task's list colour
  bool done = false;
  std::string glyph{};  // "+" or "lens" on an action's row

  bool operator==(const Row&) const = default;
};

struct Suggestion {
  std::vector<Action> actions;
  std::string carried;  // the trimmed text the actions take along; empty when nothing is carried
};

// The actions typed text (UTF-8) offers: all of them for blank text, those whose name begins
// with the trimmed, case-folded text, else Search then New carrying the trimmed text as typed.
Suggestion suggest(std::string_view text);

// ---- Minutes ladder -----------------------------------------------------------------------

inline constexpr int MAX_MINUTES = 1440;

// 15-minute steps to two hours, 30-minute steps to four, then whole hours from five to a day.
std::vector<int> minute_steps();
// The ladder, built once.
const std::vector<int>& STEPS();
// The nearest rung; midway between two, the lower one.
int snap_minutes(long long minutes);
// The length `direction` rungs away, held inside the ladder; a length off the ladder first
// lands on its snapped rung when that lies the asked way.
int step_minutes(long long minutes, int direction);

// ---- Task search --------------------------------------------------------------------------

inline constexpr std::size_t SEARCH_LIMIT = 50;

// The tasks whose shown name or notes hold every word of `query`, in any case and order: open
// ones by due instant (undated last) then folded own title, then completed ones latest
// finished first; at most `limit`. Pointers into `tasks`.
std::vector<const models::Task*> search_tasks(const std::vector<models::Task>& tasks, std::string_view query,
                                              bool include_completed, std::size_t limit = SEARCH_LIMIT);

}  // namespace spotlight
