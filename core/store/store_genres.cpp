/*
 * Looks after the rows of the genres table: it makes the starter lists, answers live lists as JSON
 * and carries out the list commands. Deleting a list only sets deleted_at, so the row stays, reads
 * filter on that column, and an upsert of the same id brings the list back. Deleting and
 * reordering both end in store_renumber_genres, which writes positions from 0 up.
 * store_soft_delete_where also serves the task and project code, which use it for tasks and
 * strikes.
 */
#include "core/store/store_genres.h"

#include <algorithm>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/base/row_maps.h"
#include "core/base/text_trim.h"
#include "core/base/uuid.h"
#include "core/store/schema.h"
#include "core/base/text_limits.h"

namespace orvane {

// A version 5 UUID is a hash of namespace and name, so the same key gives the same id in every
// library. Changing the prefix or the namespace would make new ids, and starter lists already
// stored would no longer be matched.
std::string db_starter_list_id(std::string_view key) {
  return uuid_v5_text(kStarterListNamespace, "starter-list:" + std::string(key));
}

std::vector<std::string> db_starter_list_ids() {
  std::vector<std::string> ids;
  for (const auto& s : kStarterLists) ids.push_back(db_starter_list_id(s.key));
  return ids;
}

// Inserts a list or overwrites the one with this id. A new row starts with its window closed; an
// existing one keeps its window columns, takes the new name, color and position, and becomes live
// again if it was deleted.
Status store_insert_genre_row(Connection& conn, std::string_view id, std::string_view name, std::string_view color,
                              std::int64_t sort_order) {
  // Values out of bounds are fitted, not refused: the name is cut to 200 characters, the color to
  // 32, and a sort_order of 5000000 is stored as 1000000. The name is neither trimmed nor checked
  // for being empty, unlike in read_list_name.
  ORV_TRY(
      conn.run("INSERT INTO genres (id, name, color, sort_order, window_open) VALUES (?, ?, ?, ?, 0)\n"
               "         ON CONFLICT(id) DO UPDATE SET\n"
               "            name = excluded.name, color = excluded.color, sort_order = excluded.sort_order,\n"
               "            deleted_at = NULL",
               {sql_text(id), sql_text(limits_truncate_chars(name, 200)), sql_text(limits_truncate_chars(color, 32)),
                sql_int(std::clamp<std::int64_t>(sort_order, -1000000, 1000000))}));
  return {};
}

// Positions follow the order of kStarterLists, from 0. As the ids are fixed, a second call makes
// no duplicates but puts the default names, colors and positions back.
Status db_create_starter_lists(Connection& conn) {
  std::int64_t position = 0;
  for (const auto& s : kStarterLists)
    ORV_TRY(store_insert_genre_row(conn, db_starter_list_id(s.key), s.name, s.color, position++));
  return {};
}

// Only live rows count. A library whose lists are all deleted gets the starter lists again, and
// starter rows that still exist as deleted ones are revived by the upsert.
Status db_ensure_lists(Connection& conn) {
  ORV_ASSIGN(bool live, conn.query_exists("SELECT 1 FROM genres WHERE deleted_at IS NULL LIMIT 1"));
  if (live) return {};
  return db_create_starter_lists(conn);
}

}  // namespace orvane

namespace orvane {

namespace {

// palette_colour tries these in order, so the order decides which color a new list gets.
constexpr std::string_view kPalette[] = {"#4A9FFF", "#F06292", "#FFB74D", "#81C784", "#BA68C8",
                                         "#4DD0E1", "#FF8A65", "#A1887F", "#7986CB", "#AED581"};
// The same bounds as the literals in store_insert_genre_row. A name typed by the user is refused
// when it is longer; there it is cut.
constexpr std::size_t kListNameMax = 200;
constexpr std::size_t kColorMax = 32;

Json opt_text_json(const std::optional<std::string>& s) { return s ? Json(*s) : Json(); }
Json opt_int_json(const std::optional<std::int64_t>& v) { return v ? Json(*v) : Json(); }

// The record of a list. Columns without a value become null, so a window that was never placed has
// four nulls. cmd_add_genre builds the same keys by hand and has to change along with this.
Json store_genre_json(const RowMap& row) {
  Json j = Json::object();
  j["id"] = opt_text_json(rowmap_text(row, "id"));
  j["name"] = opt_text_json(rowmap_text(row, "name"));
  j["color"] = opt_text_json(rowmap_text(row, "color"));
  j["sort_order"] = rowmap_int(row, "sort_order");
  j["window_open"] = rowmap_bool(row, "window_open");
  for (const char* c : {"win_x", "win_y", "win_w", "win_h"}) j[c] = opt_int_json(rowmap_int_opt(row, c));
  return j;
}

// Positions are not unique, since an upsert can store a number that is already taken; the name
// then settles the order.
Result<std::vector<RowMap>> live_genres(Connection& conn) {
  ORV_ASSIGN(Statement st,
             conn.prepare("SELECT * FROM genres WHERE deleted_at IS NULL ORDER BY sort_order ASC, name ASC"));
  return db_rows_as_maps(st);
}

// Trims before both checks, so a name of blanks counts as missing and outer blanks do not use up
// the length.
Result<std::string> read_list_name(const std::string& raw) {
  std::string name(text_trim_unicode(raw));
  if (name.empty()) return core_error_value("List name is required");
  ORV_TRY(limits_too_long_message(name, kListNameMax, "List name"));
  return name;
}

// Picks the first palette color that no given list has. The comparison is by exact text, so
// "#4a9fff" does not count as a use of "#4A9FFF".
std::string palette_colour(const std::vector<RowMap>& lists) {
  std::vector<std::string> used;
  for (const auto& row : lists)
    if (auto c = rowmap_text(row, "color")) used.push_back(*c);
  if (used.empty()) return std::string(kPalette[0]);
  for (auto p : kPalette)
    if (std::find(used.begin(), used.end(), p) == used.end()) return std::string(p);
  // All ten colors are taken, so the choice wraps with the number of lists: 12 lists give 12 % 10
  // = 2, the third color.
  return std::string(kPalette[lists.size() % std::size(kPalette)]);
}

// A table name cannot be bound as a parameter and is pasted into the SQL text. This array limits
// what can be pasted.
constexpr std::string_view kSoftDeleteTables[] = {"genres", "tasks", "strikes"};

}  // namespace

Result<Json> store_genres_listing(Connection& conn) {
  ORV_ASSIGN(auto rows, live_genres(conn));
  Json out = Json::array();
  for (const auto& r : rows) out.push_back(store_genre_json(r));
  return out;
}

Status store_soft_delete_where(Connection& conn, std::string_view table, std::string_view condition,
                               const SqlValue& parameter) {
  if (std::find(std::begin(kSoftDeleteTables), std::end(kSoftDeleteTables), table) == std::end(kSoftDeleteTables))
    return core_error_value("cannot soft-delete rows of " + std::string(table));
  // Rows already deleted keep their first deletion time because of the deleted_at test, and the
  // brackets stop an OR in the condition from getting around it. db_scrub_clause adds the table's
  // own assignments to the SET part. The parameter is bound only if the condition has a
  // placeholder: cmd_tombstone_everything passes "1 = 1" and a null that must not be bound.
  ORV_TRY(conn.run(
      "UPDATE " + std::string(table) + " SET deleted_at = " + std::string(kNowStampSql) +
          std::string(db_scrub_clause(table)) + " WHERE deleted_at IS NULL AND (" + std::string(condition) + ")",
      condition.find('?') == std::string_view::npos ? std::vector<SqlValue>{} : std::vector<SqlValue>{parameter}));
  return {};
}

// The place in ids becomes the sort_order. Lists not named keep their old number and unknown ids
// match no row. With a repeated id the last place wins: a, b, a leaves b at 1 and a at 2.
Status store_renumber_genres(Connection& conn, const std::vector<std::string>& ids) {
  ORV_ASSIGN(Statement st, conn.prepare("UPDATE genres SET sort_order = ? WHERE id = ?"));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // One statement serves all rows, and SQLite takes new bindings only after a reset.
    ORV_TRY(st.reset());
    ORV_TRY(st.bind(1, sql_int(static_cast<std::int64_t>(i))));
    ORV_TRY(st.bind(2, sql_text(ids[i])));
    ORV_TRY(st.step());
  }
  return {};
}

Result<std::vector<std::string>> args_id_list(const Json& args) {
  const Json* ids = json_get_present(args, "ids");
  if (!ids) return std::vector<std::string>();
  if (!ids->is_array()) return core_error_bad_arguments("'ids' must be a list");
  return json_text_list(*ids, "ids");
}

Result<Reply> cmd_genres(Library& lib, const Json&) {
  ORV_ASSIGN(Json out, store_genres_listing(lib.conn));
  return Reply(std::move(out));
}

// A list that is missing or deleted answers null; only cmd_update_genre treats that as a failure.
Result<Reply> cmd_genre(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string id, args_str(args, "genre_id"));
  ORV_ASSIGN(Statement st, lib.conn.prepare("SELECT * FROM genres WHERE id = ? AND deleted_at IS NULL"));
  ORV_TRY(st.bind(1, sql_text(id)));
  ORV_ASSIGN(auto rows, db_rows_as_maps(st));
  return Reply(rows.empty() ? Json() : store_genre_json(rows[0]));
}

Result<Reply> cmd_add_genre(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string raw, args_str(args, "name"));
  ORV_ASSIGN(std::string name, read_list_name(raw));
  ORV_ASSIGN(auto lists, live_genres(lib.conn));
  // The count of live lists is the next free place when they are numbered from 0: three lists hold
  // 0, 1 and 2, and the new one gets 3.
  const auto n = static_cast<std::int64_t>(lists.size());
  // An empty color counts as none given, so the palette chooses.
  auto given = args_opt_str(args, "color");
  std::string color = limits_truncate_chars(given && !given->empty() ? *given : palette_colour(lists), kColorMax);
  std::string id = uuid_v4_text(lib.id_queue);
  ORV_TRY(lib.conn.run("INSERT INTO genres (id, name, color, sort_order) VALUES (?, ?, ?, ?)",
                       {sql_text(id), sql_text(name), sql_text(color), sql_int(n)}));
  // Built from the values just written, without reading the row back. The insert leaves the window
  // columns to the table, and the record shows them as closed and unplaced.
  Json j = Json::object();
  j["id"] = id;
  j["name"] = name;
  j["color"] = color;
  j["sort_order"] = n;
  j["window_open"] = false;
  for (const char* c : {"win_x", "win_y", "win_w", "win_h"}) j[c] = nullptr;
  Reply reply(std::move(j));
  return reply_emit(reply, {kEventGenresChanged, kEventChanged});
}

Result<Reply> cmd_update_genre(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string id, args_str(args, "genre_id"));
  ORV_ASSIGN(Statement st, lib.conn.prepare("SELECT * FROM genres WHERE id = ? AND deleted_at IS NULL"));
  ORV_TRY(st.bind(1, sql_text(id)));
  ORV_ASSIGN(auto rows, db_rows_as_maps(st));
  // A list a sync or another window removed meanwhile: the edit must not look saved.
  if (rows.empty()) return core_error_value(std::string(kListGoneMessage));
  // Starts from the stored values, so an argument that is absent changes nothing. A blank name
  // fails the command, while an empty color is ignored.
  std::string name = rowmap_text(rows[0], "name").value_or("");
  std::string color = rowmap_text(rows[0], "color").value_or("");
  if (auto given = args_opt_str(args, "name")) {
    ORV_ASSIGN(name, read_list_name(*given));
  }
  if (auto given = args_opt_str(args, "color"); given && !given->empty())
    color = limits_truncate_chars(*given, kColorMax);
  ORV_TRY(lib.conn.run("UPDATE genres SET name = ?, color = ? WHERE id = ?",
                       {sql_text(name), sql_text(color), sql_text(id)}));
  Reply reply;
  return reply_emit(reply, {kEventGenresChanged, kEventChanged});
}

// Settles the tasks first, either moved to another list or deleted with their strikes, then
// deletes the list row and closes the gap in the numbering.
Result<Reply> cmd_delete_genre(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string id, args_str(args, "genre_id"));
  ORV_ASSIGN(auto lists, live_genres(lib.conn));
  // Counts before looking at the id, so with one live list left every delete is refused. This
  // keeps the command from emptying the library of lists.
  if (lists.size() <= 1) return core_error_value("Keep at least one list");
  auto move_to = args_opt_str(args, "move_to");
  if (move_to && !move_to->empty()) {
    // Tasks moved into the list being deleted, or into a deleted one, would vanish from every view.
    if (*move_to == id) return core_error_value("Cannot move the tasks into the list being deleted");
    ORV_ASSIGN(
        bool target_deleted,
        lib.conn.query_exists("SELECT 1 FROM genres WHERE id = ? AND deleted_at IS NOT NULL", {sql_text(*move_to)}));
    if (target_deleted) return core_error_value("Cannot move the tasks into a deleted list");
    // Only live tasks move. Strikes point at the task and not at the list, so they need no change.
    ORV_TRY(lib.conn.run("UPDATE tasks SET genre_id = ? WHERE genre_id = ? AND deleted_at IS NULL",
                         {sql_text(*move_to), sql_text(id)}));
  } else {
    // The inner query does not look at deleted_at, so live strikes of tasks deleted earlier go as
    // well.
    ORV_TRY(store_soft_delete_where(lib.conn, "strikes", "task_id IN (SELECT id FROM tasks WHERE genre_id = ?)",
                                    sql_text(id)));
    ORV_TRY(store_soft_delete_where(lib.conn, "tasks", "genre_id = ?", sql_text(id)));
  }
  ORV_TRY(store_soft_delete_where(lib.conn, "genres", "id = ?", sql_text(id)));
  // The listing was read before the deletion, so the deleted id has to be left out by hand. The
  // others keep their order: after removing the middle one of 0, 1, 2 the rest are 0 and 1.
  std::vector<std::string> remaining;
  for (const auto& row : lists)
    if (auto rid = rowmap_text(row, "id"); rid && *rid != id) remaining.push_back(*rid);
  ORV_TRY(store_renumber_genres(lib.conn, remaining));
  Reply reply;
  return reply_emit(reply, {kEventGenresChanged, kEventTasksChanged, kEventChanged});
}

Result<Reply> cmd_reorder_genres(Library& lib, const Json& args) {
  ORV_ASSIGN(auto ids, args_id_list(args));
  ORV_TRY(store_renumber_genres(lib.conn, ids));
  Reply reply;
  const Json* emit = json_get_member(args, "emit");
  // Only a real false silences the events. A missing "emit", or one of another type, still sends
  // them.
  if (emit && emit->is_boolean() && !emit->get<bool>()) return reply;
  return reply_emit(reply, {kEventGenresChanged, kEventChanged});
}

// Stores whether the list's window is open and, if given, where it is. The reply carries no event.
Result<Reply> cmd_set_genre_window(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string id, args_str(args, "genre_id"));
  const std::int64_t open = args_flag(args, "open") ? 1 : 0;
  const Json* geometry = json_get_present(args, "geometry");
  // Without a geometry, or with an empty one, only the open flag is written and the saved place is
  // kept.
  if (geometry && geometry->is_array() && !geometry->empty()) {
    std::vector<std::int64_t> values;
    // Entries that do not read as integers are dropped, and the count is checked afterwards, so
    // one bad entry among four refuses the whole geometry instead of shifting the rest.
    for (const auto& e : *geometry)
      if (auto v = json_int_lenient(e)) values.push_back(*v);
    if (values.size() != 4) return core_error_value("geometry must have four numbers");
    ORV_TRY(lib.conn.run(
        "UPDATE genres SET window_open = ?, win_x = ?, win_y = ?, win_w = ?, win_h = ? WHERE id = ?",
        {sql_int(open), sql_int(values[0]), sql_int(values[1]), sql_int(values[2]), sql_int(values[3]), sql_text(id)}));
  } else {
    ORV_TRY(lib.conn.run("UPDATE genres SET window_open = ? WHERE id = ?", {sql_int(open), sql_text(id)}));
  }
  return Reply();
}

Result<Reply> cmd_upsert_genre(Library& lib, const Json& args) {
  const Json* member = json_get_member(args, "genre");
  // The record may come under "genre" or be the arguments themselves.
  const Json& g = member ? *member : args;
  ORV_ASSIGN(std::string id, args_str(g, "id"));
  ORV_ASSIGN(std::string name, args_str(g, "name"));
  ORV_ASSIGN(std::string color, args_str(g, "color"));
  const Json* sort = json_get_present(g, "sort_order");
  if (!sort || !sort->is_number_integer()) return core_error_bad_arguments("missing integer argument 'sort_order'");
  // An unsigned number above the signed range would wrap when converted: 18446744073709551615
  // would become -1 and pass the later clamp as a small position. Capping it first gives 1000000,
  // the same bound the row writer uses.
  std::int64_t sort_order = sort->is_number_unsigned() && sort->get<std::uint64_t>() > 1000000
                                ? 1000000
                                : sort->get<std::int64_t>();
  ORV_TRY(store_insert_genre_row(lib.conn, id, name, color, sort_order));
  return Reply();
}

Result<Reply> cmd_tombstone_everything(Library& lib, const Json&) {
  // Goes from strikes to tasks to lists, so what depends on a row is deleted before the row. No
  // live list remains until db_ensure_lists or another insert makes one, and no event is sent.
  for (std::string_view table : {"strikes", "tasks", "genres"})
    ORV_TRY(store_soft_delete_where(lib.conn, table, "1 = 1", SqlValue(SqlNull{})));
  return Reply();
}

}  // namespace orvane
