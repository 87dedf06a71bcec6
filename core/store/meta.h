// The meta table: every setting, marker and small cache of a library as a text under a key.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/base/sql.h"

namespace orvane {

// The preferences that follow the account, in the order they are bound as parameters.
inline constexpr std::array<std::string_view, 9> kSyncedPrefs = {
    "theme",      "hide_completed", "show_stats_bar", "hidden_board_lists", "week_excluded_lists", "default_minutes",
    "week_start", "push_days",      "due_time"};

bool meta_is_synced_key(std::string_view key);
// A missing row and a NULL value both read as absent.
Result<std::optional<std::string>> meta_get(Connection& conn, std::string_view key);
// Synced keys are stamped and marked dirty when their value really changes, and cleared to
// NULL rather than deleted; other keys are plain upserts and deletes.
Status meta_set(Connection& conn, std::string_view key, const std::optional<std::string>& value);
// Deletes the two download-cache keys of one calendar feed.
Status meta_delete_prefixed(Connection& conn, std::string_view feed_id);
// Runs a statement with the nine synced keys bound as its parameters 1 to 9.
Status meta_exec_with_synced_keys(Connection& conn, const std::string& sql);
// Blanks the text that tombstoned tasks, lists and feeds still hold, keeping their stamps.
Status db_scrub_deleted_text(Connection& conn);

}  // namespace orvane
