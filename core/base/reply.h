// What a library command answers: its value, its events without repeats, or a ready-made text.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_io.h"
#include "core/base/result.h"

namespace orvane {

inline constexpr std::string_view kEventChanged = "changed";
inline constexpr std::string_view kEventTasksChanged = "tasks_changed";
inline constexpr std::string_view kEventGenresChanged = "genres_changed";
inline constexpr std::string_view kEventUndoChanged = "undo_changed";
inline constexpr std::string_view kEventPreferencesChanged = "preferences_changed";
// More of the change log can go than a command removes: "library.prune_log" takes it.
inline constexpr std::string_view kEventLogBacklog = "log_backlog";

struct Reply {
  Json value;
  std::vector<std::string> events;
  std::optional<std::string> text;

  Reply() = default;
  explicit Reply(Json v) : value(std::move(v)) {}
};

// Appends each event unless it is already there, keeping the order of first appearance.
Reply& reply_emit(Reply& reply, std::initializer_list<std::string_view> events);
void reply_emit_one(Reply& reply, std::string_view event);

// The outcome of a command table: nullopt when the name is not one of its own.
using TableOutcome = std::optional<Result<Reply>>;
using PureOutcome = std::optional<Result<Json>>;

}  // namespace orvane
