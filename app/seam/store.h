// The library API as the rest of the application imports it: the Store class, the function
// that names the library file a new Store opens, and the synced meta keys.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string_view>

#include "seam/store_core.h"

namespace store {

using Store = store_core::Store;
using store_core::DueEdit;
using store_core::GenreDelete;
using store_core::GenreEdit;
using store_core::NewTask;
using store_core::SessionPlan;
using store_core::TableSnapshot;
using store_core::TaskEdit;

using DatabasePathFn = std::function<std::filesystem::path()>;
// Calls the current library-path function (by default paths::database_path).
std::filesystem::path database_path();
// Replaces the library-path function; answers the previous one so it can be put back.
DatabasePathFn set_database_path(DatabasePathFn fn);

// The meta keys that follow the account.
inline constexpr std::array<std::string_view, 9> SYNCED_PREFS = {
    "theme",      "hide_completed", "show_stats_bar", "hidden_board_lists", "week_excluded_lists", "default_minutes",
    "week_start", "push_days",      "due_time"};
// The current UTC time with milliseconds and a trailing Z, as the sync stamps are written.
inline constexpr std::string_view NOW_SQL = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

}  // namespace store
