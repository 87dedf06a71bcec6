/*
 * Gathers locally changed rows and preferences into one JSON object for upload, once the account
 * check passes. sync_tables_arg picks the tables; sync_collect reads the dirty rows of each,
 * converts them and leaves out those that cannot go, with a counter for three of the reasons. Next
 * to the rows it returns a receipt of ids, stamps and revisions for exactly what was included. The
 * dirty marks are not cleared here.
 */
#include "sync_outbox.h"

#include "args.h"
#include "feed_limits.h"
#include "lib_commands.h"
#include "meta.h"
#include "sync_owner.h"
#include "text_limits.h"

namespace orvane {

namespace {

// The limit counts characters, not bytes. An absent or non-text member passes, so a caller that
// requires the member must test for it separately.
bool longer_than(const Json& row, std::string_view member, std::size_t limit) {
  auto it = row.find(member);
  return it != row.end() && it->is_string() && utf8_char_count(it->get_ref<const std::string&>()) > limit;
}

// Absent and null pass; anything else must be an integer in range (a real fails).
bool int_out_of_range(const Json& row, std::string_view member, std::int64_t lo, std::int64_t hi) {
  auto it = row.find(member);
  if (it == row.end() || it->is_null()) return false;
  // Tested before the signed read, because a value above the int64 range would wrap there and
  // could look small. The lower bound needs no test: every caller passes a lo of 0 or less.
  if (it->is_number_unsigned()) return it->get<std::uint64_t>() > static_cast<std::uint64_t>(hi);
  if (!it->is_number_integer()) return true;
  const auto v = it->get<std::int64_t>();
  return v < lo || v > hi;
}

bool text_is(const Json& row, std::string_view member, std::initializer_list<std::string_view> allowed) {
  auto it = row.find(member);
  if (it == row.end() || !it->is_string()) return false;
  for (auto a : allowed)
    if (it->get_ref<const std::string&>() == a) return true;
  return false;
}

// Whether the server would refuse the row.
bool breaks_server_limits(std::string_view table, const Json& row) {
  // These two checks apply to every table; strikes, which has no branch of its own below, gets
  // only these.
  for (const auto& [name, value] : row.items()) {
    if (!value.is_string()) continue;
    const auto& s = value.get_ref<const std::string&>();
    if (s.find('\0') != std::string::npos) return true;
    if (sync_is_id_column(name) && utf8_char_count(s) > 64) return true;
  }
  constexpr std::int64_t kSortMax = 1000000;
  if (table == "genres")
    return longer_than(row, "name", 200) || longer_than(row, "color", 32) ||
           int_out_of_range(row, "sort_order", -kSortMax, kSortMax);
  if (table == "tasks")
    return longer_than(row, "title", 1000) || longer_than(row, "description", 50000) ||
           int_out_of_range(row, "minutes", 0, 1000000) || int_out_of_range(row, "sort_order", -kSortMax, kSortMax);
  if (table == "feeds") {
    // Unlike the other members, url must be present as text. Empty text passes, which lets a
    // deleted feed without an address go out; otherwise the text must start with the https scheme
    // in lower case.
    auto url = row.find("url");
    if (url == row.end() || !url->is_string()) return true;
    const auto& u = url->get_ref<const std::string&>();
    if (utf8_char_count(u) > 2000 || (!u.empty() && u.rfind("https://", 0) != 0)) return true;
    return longer_than(row, "name", 200) || longer_than(row, "source", 255) ||
           int_out_of_range(row, "sort_order", -kSortMax, kSortMax);
  }
  if (table == "feed_links")
    return !text_is(row, "kind", {"link", "ignore"}) || longer_than(row, "source", 255) ||
           longer_than(row, "item_key", 520) || longer_than(row, "applied_title_hash", 64) ||
           longer_than(row, "applied_description_hash", 64);
  return false;
}

bool in_held(const Json& row, std::string_view member, const HeldIds& held) {
  auto it = row.find(member);
  return it != row.end() && it->is_string() && held.count(it->get<std::string>()) > 0;
}

}  // namespace

Result<std::optional<SqlValue>> meta_get_value(Connection& conn, std::string_view key) {
  return conn.query_value("SELECT value FROM meta WHERE key = ?", {sql_text(key)});
}

// A library with no linked account, or with an empty one, accepts any user. Once linked, only the
// same id passes, and the error names the stored email, or "another account" when there is none.
Status sync_check_account(Connection& conn, std::string_view user_id) {
  ORV_ASSIGN(auto linked, meta_get_value(conn, "sync_user_id"));
  const std::string* linked_text = linked ? std::get_if<std::string>(&*linked) : nullptr;
  if (!linked_text || linked_text->empty() || *linked_text == user_id) return {};
  ORV_ASSIGN(auto email, meta_get_value(conn, "sync_user_email"));
  const std::string* email_text = email ? std::get_if<std::string>(&*email) : nullptr;
  return core_error_account_mismatch(email_text && !email_text->empty() ? *email_text : "another account");
}

// The result follows the order of sync_tables(), not that of the argument, and names each table
// once: tasks, genres, tasks gives two entries. An absent argument means the three default tables,
// while an empty list selects none.
Result<std::vector<const SyncTable*>> sync_tables_arg(const Json& args) {
  std::vector<const SyncTable*> out;
  const Json* tables = json_get_present(args, "tables");
  if (!tables) {
    for (std::string_view name : {"genres", "tasks", "strikes"}) out.push_back(sync_table_descriptor(name));
    return out;
  }
  if (!tables->is_array()) return core_error_bad_arguments("'tables' must be a list of table names");
  std::vector<bool> chosen(sync_tables().size(), false);
  for (const auto& e : *tables) {
    const SyncTable* t = e.is_string() ? sync_table_descriptor(e.get_ref<const std::string&>()) : nullptr;
    if (!t) return core_error_bad_arguments("unknown sync table " + json_write(e));
    // The pointer difference is the table's index, which holds only while sync_table_descriptor
    // returns pointers into sync_tables().
    chosen[static_cast<std::size_t>(t - sync_tables().data())] = true;
  }
  for (std::size_t i = 0; i < chosen.size(); ++i)
    if (chosen[i]) out.push_back(&sync_tables()[i]);
  return out;
}

Result<Json> sync_collect(Connection& conn, std::string_view user_id, const std::vector<const SyncTable*>& tables,
                          std::int64_t feed_limit) {
  ORV_TRY(sync_check_account(conn, user_id));
  ORV_ASSIGN(auto owner, sync_library_owner(conn));
  if (!owner && !user_id.empty()) ORV_TRY(sync_check_user_id(conn, user_id));
  ORV_ASSIGN(bool pristine, db_is_pristine_starter(conn));

  // Worked out once, and only when a feed table is asked for. The same set filters feeds by id and
  // links by feed_id, so the links of a held feed stay back with it.
  HeldIds held;
  for (const SyncTable* t : tables) {
    if (t->name == "feeds" || t->name == "feed_links") {
      ORV_ASSIGN(held, limits_held_back(conn, feed_limit));
      break;
    }
  }

  const Json user(user_id);
  Json rows = Json::object(), sent = Json::object();
  std::int64_t held_back = 0, held_imports = 0, no_address = 0;
  for (const SyncTable* t : tables) {
    const auto& columns = t->columns;
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) sql.append(i ? ", " : "").append(columns[i]);
    // local_rev comes after the table's own columns, so its index is n; it goes into the receipt
    // but not into the uploaded row.
    sql += ", local_rev FROM " + std::string(t->name) + " WHERE dirty = 1 ORDER BY rowid";
    ORV_ASSIGN(Statement st, conn.prepare(sql));
    const int n = static_cast<int>(columns.size());
    const bool has_description = t->name == "tasks";
    Json table_rows = Json::array(), table_sent = Json::array();
    while (true) {
      ORV_ASSIGN(bool more, st.step());
      if (!more) break;
      Json row = Json::object();
      SqlValue stored_stamp;
      for (int i = 0; i < n; ++i) {
        const std::string_view column = columns[static_cast<std::size_t>(i)];
        SqlValue v = st.column(i);
        if (column == "updated_at") stored_stamp = v;
        if (sync_is_bool_column(column)) {
          row[std::string(column)] = sqlvalue_truthy(v);
        } else {
          ORV_ASSIGN(Json value, sync_outbox_value(v, std::string(t->name) + "." + std::string(column)));
          row[std::string(column)] = std::move(value);
        }
      }
      if (has_description && row["description"].is_null()) row["description"] = "";
      // A dirty row without a usable updated_at is left out and adds to none of the counters.
      if (!sqlvalue_truthy(stored_stamp)) continue;
      // The order of these tests decides the counter, and a row adds to one at most: a held feed
      // with an empty url counts under held_imports, not no_address.
      if ((t->name == "feeds" && in_held(row, "id", held)) || (t->name == "feed_links" && in_held(row, "feed_id", held))) {
        ++held_imports;
        continue;
      }
      if (t->name == "feeds" && row["deleted_at"].is_null() && row["url"] == "") {
        ++no_address;
        continue;
      }
      if (breaks_server_limits(t->name, row)) {
        ++held_back;
        continue;
      }
      // Added together with the row below, so entry i of the receipt describes row i. The revision
      // is the one read with these values, so a later edit can be told apart from what was sent.
      table_sent.push_back(Json::array({row["id"], row["updated_at"], st.column_int(n)}));
      row["user_id"] = user;
      table_rows.push_back(std::move(row));
    }
    rows[std::string(t->name)] = std::move(table_rows);
    sent[std::string(t->name)] = std::move(table_sent);
  }

  Json prefs = Json::array(), sent_prefs = Json::array();
  ORV_ASSIGN(Statement st, conn.prepare("SELECT key, value, updated_at FROM meta WHERE dirty = 1 AND updated_at IS NOT NULL"));
  while (true) {
    ORV_ASSIGN(bool more, st.step());
    if (!more) break;
    auto key = st.column(0);
    const auto* key_text = std::get_if<std::string>(&key);
    // Other dirty meta keys are passed over without being counted.
    if (!key_text || !meta_is_synced_key(*key_text)) continue;
    ORV_ASSIGN(Json stamp, sync_outbox_value(st.column(2), "meta.updated_at"));
    ORV_ASSIGN(Json value, sync_outbox_value(st.column(1), "meta.value"));
    prefs.push_back(Json{{"user_id", user}, {"key", *key_text}, {"value", value}, {"updated_at", stamp},
                         {"deleted_at", nullptr}});
    // Preferences are receipted by key and stamp alone, with no revision as table rows have.
    sent_prefs.push_back(Json::array({*key_text, stamp}));
  }

  Json out = Json::object();
  out["user_id"] = user;
  out["rows"] = std::move(rows);
  out["prefs"] = std::move(prefs);
  out["sent"] = std::move(sent);
  out["sent_prefs"] = std::move(sent_prefs);
  out["pristine_starter"] = pristine;
  out["held_back"] = held_back;
  out["held_imports"] = held_imports;
  out["no_address"] = no_address;
  return out;
}

}  // namespace orvane
