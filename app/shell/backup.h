// The application's front for the core's backup commands: the backup as an object in the
// exporter's key order, as JSON text and as a readable Markdown list, writing either to a file,
// the proposed file name; a backup file the person picked, read and checked by the core, and
// imported as one undo step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "seam/corebridge_json.h"
#include "seam/store.h"

namespace backup {

using corebridge::Json;

inline constexpr std::string_view FORMAT_ID = "velora-backup";
inline constexpr int FORMAT_VERSION = 1;

inline constexpr std::array<std::string_view, 6> _EXPORT_KEYS = {"format", "format_version", "exported_at",
                                                                  "app_version", "lists", "meta"};
inline constexpr std::array<std::string_view, 4> _META_KEYS = {"data_pack", "selected_genre", "hide_completed",
                                                                "theme"};
inline constexpr std::array<std::string_view, 5> _LIST_KEYS = {"id", "name", "color", "sort_order", "tasks"};
inline constexpr std::array<std::string_view, 15> _TASK_KEYS = {
    "id",          "title",       "description", "minutes",     "due_at",     "completed", "completed_at", "created_at",
    "sort_order",  "notified_1d", "notified_6h", "notified_1h", "is_project", "parent_id", "strikes"};
inline constexpr std::array<std::string_view, 2> _STRIKE_KEYS = {"id", "created_at"};

// ---- Export ----

// The core's object answer with every object level put back into the exporter's order; a key
// no list names is dropped. A missing "lists", "meta", "tasks" or "strikes" raises KeyError.
Json _ordered(const Json& data);
Json export_dict(store::Store& store);
std::string export_json_text(store::Store& store);
std::string export_markdown(store::Store& store);
// "markdown" writes the readable list, any other kind the backup. The text is complete before
// the file is touched, and it replaces the file only once written whole (file_io::FileError).
std::filesystem::path write_export(store::Store& store, const std::filesystem::path& path,
                                   std::string_view kind = "json");
// "Orvane-backup-" and the local date, then ".md" for "markdown", else ".orvane.json".
std::string default_export_name(std::string_view kind = "json");

// ---- Loading and import ----

struct Counts {
  std::int64_t lists = 0;
  std::int64_t tasks = 0;
};

// A backup file as the core read and checked it: what the question counts ("lists" entries and
// their tasks), and the digest of the bytes checked, so that the import takes exactly those.
struct LoadedBackup {
  std::filesystem::path path;
  std::size_t max_bytes = 0;
  Counts counts;
  std::string digest;
};

// The core reads the file in place (a regular file only, at most `max_bytes`, else refused
// unread as too large; strict UTF-8) and refuses, naming the task or list and its member, a file
// whose text, shape ("lists" an array of objects, each "tasks" an array or false-like) or any
// value the import would refuse. Throws file_io::FileError for a file that cannot be read,
// orvane_core::ValueError (and TypeError for an unreadable version) for the refusals.
LoadedBackup load_backup(const std::filesystem::path& path, std::size_t max_bytes);

struct ImportResult {
  std::int64_t lists = 0;
  std::int64_t tasks = 0;
  std::int64_t strikes = 0;
  std::string mode;
  std::int64_t skipped_tasks = 0;
  bool operator==(const ImportResult&) const = default;
};

// "replace" or "merge" exactly, else ValueError before anything is sent. The core reads the file
// once more and refuses it when it changed since it was loaded. One undo step "Import backup";
// the store fires the signals the core reported. The counts are of what was stored: a repeated
// id writes over its row.
ImportResult import_backup(store::Store& store, const LoadedBackup& backup, std::string_view mode = "replace");

}  // namespace backup
