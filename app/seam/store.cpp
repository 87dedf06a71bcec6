#include "seam/store.h"

#include "shell/paths.h"

namespace store {

namespace {

DatabasePathFn& current() {
  static DatabasePathFn fn = [] { return paths::database_path(); };
  return fn;
}

}  // namespace

std::filesystem::path database_path() {
  DatabasePathFn fn = current();  // a copy: the function may replace itself
  return fn();
}

DatabasePathFn set_database_path(DatabasePathFn fn) { return std::exchange(current(), std::move(fn)); }

const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> SYNCED_COLUMNS = {
    {"genres", {"name", "color", "sort_order", "deleted_at"}},
    {"tasks",
     {"genre_id", "title", "description", "minutes", "due_at", "completed", "completed_at", "created_at",
      "sort_order", "is_project", "parent_id", "deleted_at"}},
    {"strikes", {"task_id", "created_at", "deleted_at"}},
    {"feeds",
     {"name", "url", "source", "target_genre_id", "include_events", "auto_add", "ignored_before", "sort_order",
      "added_at", "deleted_at"}},
    {"feed_links",
     {"kind", "source", "item_key", "feed_id", "task_id", "applied_due", "applied_title_hash",
      "applied_description_hash", "follow_due", "follow_title", "follow_description", "missing_since",
      "deleted_at"}},
};

}  // namespace store
