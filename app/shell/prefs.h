// The library's synced preferences that the time rules read: the week start and the default
// due time. Each reads one meta value through the reader hook set at start-up.
#pragma once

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

// ---- Readers of one stored value ----------------------------------------------------------

// "mon" or "sun", "@" and a two-digit hour 06..12 ("SUN@6" gives "sun@06"); "sun@09" for
// anything else.
std::string week_start(const std::optional<std::string>& value);
// 0 (Monday) when the tidied week start begins with "mon", else 6 (Sunday).
int first_weekday(const std::optional<std::string>& value);
// "H:MM" or "HH:MM" with hour below 24 and minute below 60; (23, 59) for anything else.
std::pair<int, int> due_time(const std::optional<std::string>& value);

// Desktop reminders on this computer (not synced): "1" when the user switched them on.
inline constexpr std::string_view DESKTOP_NOTIFICATIONS_KEY = "desktop_notifications";
// True only for exactly "1"; reminders stay off until switched on.
bool desktop_notifications(const std::optional<std::string>& value);

// ---- Readers of the open library --------------------------------------------------------

// The stored text of `key`; nothing without a hook or when the hook fails.
std::optional<std::string> _read(const std::string& key);
// week_start of the stored "week_start"; "sun@09" without a library.
std::string current_week_start();
// due_time of the stored "due_time"; a failing hook reaches the caller.
std::pair<int, int> current_due_time();

}  // namespace prefs
