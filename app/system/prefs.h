// The library's preferences: their meta keys, defaults and offered choices, the readers that
// turn a stored text (or its absence) into a typed value, and the readers of the open library,
// which ask the reader hook set at start-up on every call and keep no copy.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace prefs {

// Answers the stored text of a meta key, or nothing when it is unset (Store::get_meta).
using Reader = std::function<std::optional<std::string>(const std::string& key)>;
// Sets the hook (nullptr for none); answers the one in place before.
Reader set_reader(Reader reader);

using Value = std::optional<std::string>;
using TimeOfDay = std::pair<int, int>;  // (hour, minute)

// ---- Keys, defaults and choices -----------------------------------------------------------

inline constexpr int DEFAULT_MINUTES = 30;
inline constexpr std::array<int, 6> MINUTE_CHOICES = {15, 30, 45, 60, 90, 120};
inline constexpr int MIN_DEFAULT = 5;
inline constexpr int MAX_DEFAULT = 480;
inline constexpr int PUSH_DEFAULT = 7;
inline constexpr std::array<int, 7> PUSH_CHOICES = {1, 2, 3, 4, 5, 6, 7};
inline constexpr TimeOfDay DUE_TIME_DEFAULT = {23, 59};
inline constexpr std::array<TimeOfDay, 7> DUE_TIME_CHOICES = {TimeOfDay{8, 0}, {9, 0},  {12, 0}, {17, 0},
                                                              {18, 0},         {21, 0}, {23, 59}};
inline constexpr std::string_view WEEK_START_DEFAULT = "sun@09";

// Device settings: they belong to this computer and never sync.
inline constexpr std::string_view TAHOE_KEY = "tahoe_look";
inline constexpr std::string_view DOCK_RINGS_KEY = "dock_rings";
inline constexpr std::string_view DESKTOP_NOTIFICATIONS_KEY = "desktop_notifications";
inline constexpr std::string_view BOARD_LAYOUT_KEY = "board_layout";
inline constexpr std::array<std::string_view, 3> BOARD_LAYOUTS = {"board", "adaptive", "list"};
inline constexpr std::string_view BOARD_LAYOUT_DEFAULT = "board";
inline constexpr std::string_view HOME_VIEW_KEY = "home_view";
inline constexpr std::array<std::string_view, 5> HOME_VIEWS = {"all", "calendar", "projects", "insights", "imports"};
// The settings labels of the home views, in the order they are offered.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> HOME_VIEW_LABELS = {
    {{"all", "All tasks"},
     {"calendar", "Calendar"},
     {"projects", "Projects"},
     {"insights", "Insights"},
     {"imports", "Imports"}}};
inline constexpr std::string_view HOME_VIEW_DEFAULT = "all";
inline constexpr std::string_view SEARCH_SHORTCUT_KEY = "search_shortcut";
inline constexpr std::string_view COMPACT_HEADER_KEY = "compact_header";
inline constexpr std::string_view CARD_DENSITY_KEY = "card_density";
inline constexpr std::string_view CARD_DENSITY_RELAXED = "relaxed";
inline constexpr std::string_view CARD_DENSITY_COMPACT = "compact";

// ---- Readers of one stored value ----------------------------------------------------------
// None of them fails: unusable text gives the default. Trimming is QString::trimmed(); numbers
// are ASCII digits with an optional sign, as the phone app reads the same texts.

// A stored word as the readers below compare it: trimmed, lower case.
std::string tidy_word(const std::string& value);

// 5..480 as stored; 30 for anything else (out of range falls back, it is not clamped).
int default_minutes(const Value& value);
// 1..7 as stored; 7 for anything else.
int push_days(const Value& value);
// "H:MM" or "HH:MM" with hour below 24 and minute below 60; (23, 59) for anything else.
TimeOfDay due_time(const Value& value);
// "mon" or "sun", "@" and a two-digit hour 06..12 ("SUN@6" gives "sun@06"); "sun@09" for
// anything else.
std::string week_start(const Value& value);
// 0 (Monday) when the tidied week start begins with "mon", else 6 (Sunday).
int first_weekday(const Value& value);
// `day` (not checked: callers pass "sun" or "mon"), "@" and the hour of the tidied value.
std::string week_start_with_day(const Value& value, std::string_view day);
// "1 day", "1 week" for 7, else "<n> days".
std::string push_label(int days);

// Flags are read exactly, without trimming. The glass look: "1" on, "0" off, anything else the
// platform's default (on only on macOS).
bool tahoe_look(const Value& value);
// On unless exactly "0".
bool dock_rings(const Value& value);
// On only for exactly "1"; reminders stay off until switched on.
bool desktop_notifications(const Value& value);
// On only for exactly "1".
bool compact_header(const Value& value);
// One of BOARD_LAYOUTS (trimmed, lower case), else "board".
std::string board_layout(const Value& value);
// One of HOME_VIEWS (trimmed, lower case), else "all".
std::string home_view(const Value& value);
// "compact" when the trimmed, lower-case text is exactly that, else "relaxed".
std::string card_density(const Value& value);

// "Meta+Space" on macOS (Qt's Meta is the Control key there), "Ctrl+Space" elsewhere.
std::string search_shortcut_default();
// The normalised portable text of exactly one known key combination ("meta+space" gives
// "Meta+Space"); nothing for empty text, two combinations or a key name Qt does not know.
std::optional<std::string> search_shortcut_or_none(const Value& value);
// search_shortcut_or_none, or the platform's default.
std::string search_shortcut(const Value& value);

// ---- Readers of the open library ----------------------------------------------------------
// Main thread only: the hook asks the Store.

// The stored text of `key`; nothing without a hook or when the hook fails.
std::optional<std::string> _read(const std::string& key);
// week_start of the stored "week_start"; a failing hook gives the default.
std::string current_week_start();
// current_push_days, current_due_time and current_default_minutes let a failing hook's error
// reach the caller unchanged: a broken library must not pass for one holding the defaults.
int current_push_days();
TimeOfDay current_due_time();
int current_default_minutes();
// search_shortcut of the stored search key; a failing hook gives the default.
std::string current_search_shortcut();

}  // namespace prefs
