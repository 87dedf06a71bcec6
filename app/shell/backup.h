// The application's front for the core's backup commands: the backup as an object in the
// exporter's key order, as JSON text and as a readable Markdown list, writing either to a file,
// the proposed file name; reading a backup file the person picked, checking the shape of its
// lists, and importing it as one undo step.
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
// Past this many levels a file is refused before it is built; the core refuses less already.
inline constexpr int MAX_DEPTH = 512;

inline constexpr std::array<std::string_view, 6> _EXPORT_KEYS = {"format", "format_version", "exported_at",
                                                                  "app_version", "lists", "meta"};
inline constexpr std::array<std::string_view, 4> _META_KEYS = {"data_pack", "selected_genre", "hide_completed",
                                                                "theme"};
inline constexpr std::array<std::string_view, 5> _LIST_KEYS = {"id", "name", "color", "sort_order", "tasks"};
inline constexpr std::array<std::string_view, 15> _TASK_KEYS = {
    "id",          "title",       "description", "minutes",     "due_at",     "completed", "completed_at", "created_at",
    "sort_order",  "notified_1d", "notified_6h", "notified_1h", "is_project", "parent_id", "strikes"};
inline constexpr std::array<std::string_view, 2> _STRIKE_KEYS = {"id", "created_at"};

inline constexpr std::string_view TOO_LARGE = "This file is too large to be a Orvane backup.";
inline constexpr std::string_view BAD_SHAPE = "Its lists aren't in the shape a Orvane backup has.";
inline constexpr std::string_view NOT_UTF8 = "It isn't UTF-8 text.";
inline constexpr std::string_view BYTE_ORDER_MARK = "It isn't readable JSON (it begins with a byte-order mark).";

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

// The file read (at most `max_bytes`; more is TOO_LARGE), strict UTF-8, parsed at most MAX_DEPTH
// deep and accepted by the core's validation; answers that very value. Throws
// file_io::FileError, orvane_core::ValueError (and its parse and depth kinds) and the core's
// refusals.
Json load_backup(const std::filesystem::path& path, std::size_t max_bytes);

struct Counts {
  std::int64_t lists = 0;
  std::int64_t tasks = 0;
};
// Walks the lists once: "lists" (empty when absent or false-like) must be an array of objects,
// each "tasks" (empty when absent or false-like) an array; else ValueError BAD_SHAPE.
Counts check_lists(const Json& data);

struct ImportResult {
  std::int64_t lists = 0;
  std::int64_t tasks = 0;
  std::int64_t strikes = 0;
  std::string mode;
  std::int64_t skipped_tasks = 0;
  bool operator==(const ImportResult&) const = default;
};

// "replace" or "merge" exactly, else ValueError before anything is sent. One undo step
// "Import backup"; the store fires the signals the core reported.
ImportResult import_backup(store::Store& store, Json data, std::string_view mode = "replace");

}  // namespace backup
