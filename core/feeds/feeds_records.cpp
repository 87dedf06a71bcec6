/*
 * Reads SQLite rows into import and link records and renders both as Json. Small typed readers
 * check a column's storage type before taking its value, so an unexpected type becomes an error
 * naming the column rather than a silent conversion. The row readers go by column position and
 * therefore rely on the select list the statement was prepared with. collect steps a statement to
 * its end, passing each row to such a reader, and gives up at the first error.
 */
#include "core/feeds/feeds_records.h"

#include "core/feeds/feeds_address.h"
#include "core/store/feeds_cache.h"

namespace orvane {
namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_BLOB: return "Blob";
    case SQLITE_TEXT: return "Text";
    default: return "Null";
  }
}

CoreError column_type_error(const Statement& row, int i) {
  return core_error_sqlite("Invalid column type " + std::string(type_name(sqlite3_column_type(row.handle(), i))) +
                           " at index: " + std::to_string(i) + ", name: " + row.column_name(i));
}

// Keeps NULL apart from the empty string: NULL gives an empty optional, '' gives a value. Numbers
// and blobs are refused instead of being turned into text.
Result<std::optional<std::string>> opt_text(const Statement& row, int i) {
  // The type is asked for before the text is read, because SQLite leaves it undefined once a
  // column's value has been converted.
  int type = sqlite3_column_type(row.handle(), i);
  if (type == SQLITE_NULL) return std::optional<std::string>();
  if (type != SQLITE_TEXT) return column_type_error(row, i);
  return row.column_text(i);
}

// For columns where NULL and '' mean the same to the caller; a wrong type is still an error.
Result<std::string> text_or_empty(const Statement& row, int i) {
  ORV_ASSIGN(auto v, opt_text(row, i));
  return v.value_or(std::string());
}

Result<std::string> required_text(const Statement& row, int i) {
  ORV_ASSIGN(auto v, opt_text(row, i));
  // opt_text accepts NULL as a valid result, so the refusal has to be made here.
  if (!v)
    return core_error_sqlite("Invalid column type Null at index: " + std::to_string(i) +
                             ", name: " + row.column_name(i));
  return std::move(*v);
}

// NULL reads as 0, but a REAL is an error even when it is whole, such as 1.0.
Result<std::int64_t> int_or_zero(const Statement& row, int i) {
  int type = sqlite3_column_type(row.handle(), i);
  if (type == SQLITE_NULL) return std::int64_t{0};
  if (type != SQLITE_INTEGER) return column_type_error(row, i);
  return row.column_int(i);
}

bool is_null(const Statement& row, int i) { return sqlite3_column_type(row.handle(), i) == SQLITE_NULL; }

Json opt_json(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

// T has to be named by the caller, since read returns a Result that is unpacked here. On an error
// the rows gathered so far are discarded, so a caller gets the full list or none.
template <class T, class F>
Result<std::vector<T>> collect(Statement& st, F&& read) {
  std::vector<T> out;
  while (true) {
    ORV_ASSIGN(bool row, st.step());
    if (!row) return out;
    ORV_ASSIGN(T value, read(st));
    out.push_back(std::move(value));
  }
}

}  // namespace

// Indexes 0 to 10 follow kFeedRowColumns. Only the id must be present; the other columns accept
// NULL and fall back to empty, zero or no value.
Result<FeedRow> feeds_feed_from_row(const Statement& row) {
  FeedRow f;
  ORV_ASSIGN(f.id, required_text(row, 0));
  ORV_ASSIGN(f.name, text_or_empty(row, 1));
  ORV_ASSIGN(f.url, text_or_empty(row, 2));
  ORV_ASSIGN(f.source, text_or_empty(row, 3));
  ORV_ASSIGN(f.target_genre_id, opt_text(row, 4));
  ORV_ASSIGN(auto events, int_or_zero(row, 5));
  ORV_ASSIGN(auto auto_add, int_or_zero(row, 6));
  // Any nonzero integer counts as true.
  f.include_events = events != 0;
  f.auto_add = auto_add != 0;
  ORV_ASSIGN(f.ignored_before, opt_text(row, 7));
  ORV_ASSIGN(f.sort_order, int_or_zero(row, 8));
  // Only the presence of deleted_at matters, so its type and content are not checked.
  f.deleted = !is_null(row, 9);
  ORV_ASSIGN(f.server_state, opt_text(row, 10));
  return f;
}

// Indexes 0 to 13 follow kLinkRowColumns. The applied values stay optional because sort_items
// takes a missing one to mean there is nothing to compare.
Result<LinkRow> feeds_link_from_row(const Statement& row) {
  LinkRow l;
  ORV_ASSIGN(l.id, required_text(row, 0));
  ORV_ASSIGN(l.kind, text_or_empty(row, 1));
  ORV_ASSIGN(l.source, text_or_empty(row, 2));
  ORV_ASSIGN(l.item_key, text_or_empty(row, 3));
  ORV_ASSIGN(l.feed_id, opt_text(row, 4));
  ORV_ASSIGN(l.task_id, opt_text(row, 5));
  ORV_ASSIGN(l.applied_due, opt_text(row, 6));
  ORV_ASSIGN(l.applied_title_hash, opt_text(row, 7));
  ORV_ASSIGN(l.applied_description_hash, opt_text(row, 8));
  ORV_ASSIGN(auto fd, int_or_zero(row, 9));
  ORV_ASSIGN(auto ft, int_or_zero(row, 10));
  ORV_ASSIGN(auto fdesc, int_or_zero(row, 11));
  l.follow_due = fd != 0;
  l.follow_title = ft != 0;
  l.follow_description = fdesc != 0;
  ORV_ASSIGN(l.missing_since, opt_text(row, 12));
  l.deleted = !is_null(row, 13);
  return l;
}

Result<std::vector<FeedRow>> feeds_collect_list_rows(Statement& st) {
  return collect<FeedRow>(st, [](const Statement& s) { return feeds_feed_from_row(s); });
}

Result<std::vector<LinkRow>> feeds_collect_link_rows(Statement& st) {
  return collect<LinkRow>(st, [](const Statement& s) { return feeds_link_from_row(s); });
}

// Takes just the first column. A NULL comes out as an empty string and is not skipped, which is
// why feeds_load_links filters with task_id IS NOT NULL in its query.
Result<std::vector<std::string>> feeds_collect_rows(Statement& st) {
  return collect<std::string>(st, [](const Statement& s) -> Result<std::string> { return text_or_empty(s, 0); });
}

Result<std::vector<FeedRow>> feeds_list_rows(Connection& conn) {
  // The id settles ties, so imports with equal sort_order keep a steady order.
  ORV_ASSIGN(Statement st, conn.prepare("SELECT " + std::string(kFeedRowColumns) +
                                        " FROM feeds WHERE deleted_at IS NULL ORDER BY sort_order, id"));
  return feeds_collect_list_rows(st);
}

Result<bool> feeds_genre_is_live(Connection& conn, std::string_view genre_id) {
  return conn.query_exists("SELECT 1 FROM genres WHERE id = ? AND deleted_at IS NULL", {sql_text(genre_id)});
}

// Only a limit of exactly 1 takes the singular: 1 gives "1 calendar", 0 gives "0 calendars".
std::string feeds_held_reason(std::int64_t limit) {
  return "This account allows " + std::to_string(limit) + (limit == 1 ? " calendar" : " calendars") +
         ", so this one is paused. Remove a calendar to use it.";
}

// Joins the stored row with its fetch state and its held status. limit is used only for the
// wording of held_reason.
Result<Json> feeds_feed_json(Connection& conn, const FeedRow& row, const HeldIds& held, std::int64_t limit) {
  // Stays null when no genre is set, the id is empty or the genre is deleted, so the answer does
  // not point at a dead genre. The stored row itself is not changed.
  Json target = nullptr;
  if (row.target_genre_id && !row.target_genre_id->empty()) {
    ORV_ASSIGN(bool live, feeds_genre_is_live(conn, *row.target_genre_id));
    if (live) target = *row.target_genre_id;
  }
  ORV_ASSIGN(FetchState st, feeds_fetch_state_get(conn, row.id));
  bool is_held = held.count(row.id) > 0;
  auto normalized = feeds_normalize_url(row.url);
  ORV_ASSIGN(bool has_download, feeds_cached_ics_is_text(conn, row.id, st));
  Json fetch = Json::object();
  fetch["error"] = opt_json(st.error);
  fetch["error_at"] = opt_json(st.error_at);
  fetch["etag"] = opt_json(st.etag);
  fetch["fetched_at"] = opt_json(st.fetched_at);
  fetch["has_download"] = has_download;
  fetch["last_modified"] = opt_json(st.last_modified);
  Json j = Json::object();
  j["auto_add"] = row.auto_add;
  j["fetch"] = std::move(fetch);
  j["held"] = is_held;
  j["held_reason"] = is_held ? Json(feeds_held_reason(limit)) : Json(nullptr);
  // If the address cannot be normalized, the stored source is shown in place of the host.
  j["host"] = normalized.ok() ? normalized->host : row.source;
  j["id"] = row.id;
  j["ignored_before"] = opt_json(row.ignored_before);
  j["include_events"] = row.include_events;
  j["name"] = row.name;
  j["sort_order"] = row.sort_order;
  j["source"] = row.source;
  j["target_genre_id"] = std::move(target);
  j["url"] = row.url;
  return j;
}

Result<Json> feeds_feed_json_list(Connection& conn, const std::vector<FeedRow>& rows, const HeldIds& held,
                                  std::int64_t limit) {
  Json out = Json::array();
  for (const FeedRow& row : rows) {
    ORV_ASSIGN(Json j, feeds_feed_json(conn, row, held, limit));
    out.push_back(std::move(j));
  }
  return out;
}

// Expects the six columns of kLinkListingSql, not those of kLinkRowColumns: here index 4 is
// missing_since and index 5 the import's name. That query already turns a missing import id or
// name into ''.
Result<Json> feeds_link_json(const Statement& row) {
  ORV_ASSIGN(std::string task_id, text_or_empty(row, 0));
  ORV_ASSIGN(std::string feed_id, text_or_empty(row, 1));
  ORV_ASSIGN(std::string source, text_or_empty(row, 2));
  ORV_ASSIGN(std::string item_key, text_or_empty(row, 3));
  ORV_ASSIGN(auto missing_since, opt_text(row, 4));
  ORV_ASSIGN(std::string feed_name, text_or_empty(row, 5));
  Json j = Json::object();
  j["feed_id"] = feed_id;
  j["feed_name"] = feed_name;
  // host and source are both filled from the source column.
  j["host"] = source;
  j["item_key"] = item_key;
  j["missing"] = missing_since.has_value();
  j["missing_since"] = opt_json(missing_since);
  j["source"] = source;
  j["task_id"] = task_id;
  return j;
}

// No rows give an empty array; one row that cannot be read fails the whole list.
Result<Json> feeds_link_json_list(Statement& st) {
  Json out = Json::array();
  while (true) {
    ORV_ASSIGN(bool row, st.step());
    if (!row) return out;
    ORV_ASSIGN(Json j, feeds_link_json(st));
    out.push_back(std::move(j));
  }
}

}  // namespace orvane
