/*
 * Gathers the unsent rows of the chosen tables and the dirty synced preferences into one JSON
 * text, with receipts that say what went in. The account is checked first; then each table is read
 * through a SELECT built from its descriptor, and a row passes a series of filters before it is
 * written. A single OutRow is refilled for each row of a table, and the filters look its values up
 * by column name. The statements here are all SELECTs, so collecting does not itself mark anything
 * as sent.
 */
#include "core/sync/sync_outbox.h"

#include <algorithm>
#include <map>

#include "core/base/args.h"
#include "core/feeds/feed_limits.h"
#include "core/store/lib_commands.h"
#include "core/store/meta.h"
#include "core/store/schema.h"
#include "core/store/store_genres.h"
#include "core/store/sync_owner.h"
#include "core/base/text_limits.h"

namespace orvane {

namespace {

// One collected row: its values in descriptor order, looked up by column name.
struct OutRow {
  // `values[i]` belongs to `table.columns[i]`, so both must have the same length.
  const SyncTable& table;
  std::vector<Json> values;

  // Gives nullptr only for a column the table does not have; a stored NULL gives a pointer to a
  // JSON null. The pointer leads into `values`, so what it shows changes when the next row is
  // loaded.
  const Json* get(std::string_view column) const {
    for (std::size_t i = 0; i < table.columns.size(); ++i)
      if (table.columns[i] == column) return &values[i];
    return nullptr;
  }
};

// Counts characters, not bytes, and the limit itself passes: with 200, a name of 200 characters is
// fine and one of 201 is too long. Absent and non-text values pass.
bool longer_than(const OutRow& row, std::string_view member, std::size_t limit) {
  const Json* v = row.get(member);
  return v && v->is_string() && utf8_char_count(v->get_ref<const std::string&>()) > limit;
}

// Absent and null pass; anything else must be an integer in range (a real fails).
bool int_out_of_range(const OutRow& row, std::string_view member, std::int64_t lo, std::int64_t hi) {
  const Json* v = row.get(member);
  if (!v || v->is_null()) return false;
  // Unsigned values come first because is_number_integer is true for them too, and reading a huge
  // one as signed would wrap to a negative number. `lo` needs no test here, as the callers pass 0
  // or less.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>() > static_cast<std::uint64_t>(hi);
  if (!v->is_number_integer()) return true;
  const auto n = v->get<std::int64_t>();
  return n < lo || n > hi;
}

// Unlike the two checks above, a null or absent value fails here, so a link without a kind is
// refused.
bool text_is(const OutRow& row, std::string_view member, std::initializer_list<std::string_view> allowed) {
  const Json* v = row.get(member);
  if (!v || !v->is_string()) return false;
  for (auto a : allowed)
    if (v->get_ref<const std::string&>() == a) return true;
  return false;
}

// Whether the server would refuse the row.
bool breaks_server_limits(const OutRow& row) {
  const std::string_view table = row.table.name;
  for (std::size_t i = 0; i < row.values.size(); ++i) {
    const Json& value = row.values[i];
    if (!value.is_string()) continue;
    const auto& s = value.get_ref<const std::string&>();
    // A NUL character in any text column refuses the row, whatever the table.
    if (s.find('\0') != std::string::npos) return true;
    if (sync_is_id_column(row.table.columns[i]) && utf8_char_count(s) > 64) return true;
  }
  constexpr std::int64_t kSortMax = 1000000;
  if (table == "genres")
    return longer_than(row, "name", 200) || longer_than(row, "color", 32) ||
           int_out_of_range(row, "sort_order", -kSortMax, kSortMax);
  if (table == "tasks")
    return longer_than(row, "title", 1000) || longer_than(row, "description", 50000) ||
           int_out_of_range(row, "minutes", 0, 1000000) || int_out_of_range(row, "sort_order", -kSortMax, kSortMax);
  if (table == "feeds") {
    const Json* url = row.get("url");
    // A feed needs a text url even when it is deleted; null is refused.
    if (!url || !url->is_string()) return true;
    const auto& u = url->get_ref<const std::string&>();
    if (utf8_char_count(u) > 2000 || (!u.empty() && u.rfind("https://", 0) != 0)) return true;
    return longer_than(row, "name", 200) || longer_than(row, "source", 255) ||
           int_out_of_range(row, "sort_order", -kSortMax, kSortMax);
  }
  if (table == "feed_links")
    return !text_is(row, "kind", {"link", "ignore"}) || longer_than(row, "source", 255) ||
           longer_than(row, "item_key", 520) || longer_than(row, "applied_title_hash", 64) ||
           longer_than(row, "applied_description_hash", 64);
  // Strikes reach this point with only the general text and id checks done.
  return false;
}

bool in_held(const OutRow& row, std::string_view member, const HeldIds& held) {
  const Json* v = row.get(member);
  return v && v->is_string() && held.count(v->get_ref<const std::string&>()) > 0;
}

// The members of a row object in the byte order of their names, user_id among them; an index
// equal to the column count stands for user_id.
std::vector<std::size_t> member_order(const SyncTable& table) {
  // For strikes the names sort as created_at, deleted_at, id, task_id, updated_at, user_id, so the
  // result is 2, 4, 0, 1, 3, 5, where 5 is the column count.
  std::vector<std::size_t> order(table.columns.size() + 1);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto name = [&](std::size_t i) { return i < table.columns.size() ? table.columns[i] : std::string_view("user_id"); };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return name(a) < name(b); });
  return order;
}

void write_member_name(std::string& out, std::string_view name) {
  json_write_string(out, name);
  out += ':';
}

}  // namespace

Result<std::optional<SqlValue>> meta_get_value(Connection& conn, std::string_view key) {
  return conn.query_value("SELECT value FROM meta WHERE key = ?", {sql_text(key)});
}

// A library with no linked id, or an empty one, accepts any user id. The email is read only on a
// mismatch, to name the linked account in the error.
Status sync_check_account(Connection& conn, std::string_view user_id) {
  ORV_ASSIGN(auto linked, meta_get_value(conn, "sync_user_id"));
  const std::string* linked_text = linked ? std::get_if<std::string>(&*linked) : nullptr;
  if (!linked_text || linked_text->empty() || *linked_text == user_id) return {};
  ORV_ASSIGN(auto email, meta_get_value(conn, "sync_user_email"));
  const std::string* email_text = email ? std::get_if<std::string>(&*email) : nullptr;
  return core_error_account_mismatch(email_text && !email_text->empty() ? *email_text : "another account");
}

Result<std::vector<const SyncTable*>> sync_tables_arg(const Json& args) {
  std::vector<const SyncTable*> out;
  const Json* tables = json_get_present(args, "tables");
  if (!tables) {
    // Feeds and feed_links are collected only when asked for by name. An empty list is not the
    // same as a missing one: it chooses no table.
    for (std::string_view name : {"genres", "tasks", "strikes"}) out.push_back(sync_table_descriptor(name));
    return out;
  }
  if (!tables->is_array()) return core_error_bad_arguments("'tables' must be a list of table names");
  // Flags by descriptor position remove duplicates and fix the order: tasks, genres, tasks sets
  // flags 1 and 0 and gives genres, then tasks.
  std::vector<bool> chosen(sync_tables().size(), false);
  for (const auto& e : *tables) {
    const SyncTable* t = e.is_string() ? sync_table_descriptor(e.get_ref<const std::string&>()) : nullptr;
    if (!t) return core_error_bad_arguments("unknown sync table " + json_write(e));
    // The subtraction is valid because the descriptor points into the same vector that sync_tables
    // returns.
    chosen[static_cast<std::size_t>(t - sync_tables().data())] = true;
  }
  for (std::size_t i = 0; i < chosen.size(); ++i)
    if (chosen[i]) out.push_back(&sync_tables()[i]);
  return out;
}

// Written as text as it goes: the outbox of a large library would otherwise be built as a
// tree of values first, which costs more than all the reading.
Result<std::string> sync_collect(Connection& conn, std::string_view user_id,
                                 const std::vector<const SyncTable*>& tables, std::int64_t feed_limit) {
  // Runs before any row is read, so a library linked to one account never yields an outbox for
  // another.
  ORV_TRY(sync_check_account(conn, user_id));
  ORV_ASSIGN(auto owner, sync_library_owner(conn));
  if (!owner && !user_id.empty()) ORV_TRY(sync_check_user_id(conn, user_id));
  ORV_ASSIGN(bool pristine, db_is_pristine_starter(conn));
  // A first merge cut short still drops the starter lists: like a pristine library's, they are
  // not sent meanwhile.
  ORV_ASSIGN(auto discarding, meta_get(conn, kStarterDiscardKey));
  // This only sets the pristine_starter member; no row is filtered by it here.
  pristine = pristine || (discarding && !discarding->empty());

  // Looked up at most once, for both feed tables together, and left empty when neither is chosen.
  // `feed_limit` has no other use here.
  HeldIds held;
  for (const SyncTable* t : tables) {
    if (t->name == "feeds" || t->name == "feed_links") {
      ORV_ASSIGN(held, limits_held_back(conn, feed_limit));
      break;
    }
  }

  std::string user_text;
  json_write_string(user_text, user_id);
  // Per table, kept by name: the members are written in the byte order of the names.
  std::map<std::string_view, std::pair<std::string, std::string>> table_texts;
  // A row counts under the first filter that stops it: an overlong feed that is also held adds to
  // held_imports only.
  std::int64_t held_back = 0, held_imports = 0, no_address = 0;
  for (const SyncTable* t : tables) {
    const auto& columns = t->columns;
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) sql.append(i ? ", " : "").append(columns[i]);
    // local_rev follows the synced columns, so its index is the column count.
    sql += ", local_rev FROM " + std::string(t->name) + " WHERE " + std::string(kUnsentSql) + " ORDER BY rowid";
    ORV_ASSIGN(Statement st, conn.prepare(sql));
    const std::size_t n = columns.size();
    const auto order = member_order(*t);
    std::vector<std::string> column_names;
    for (auto c : columns) column_names.emplace_back(std::string(t->name) + "." + std::string(c));
    // The map sorts feed_links before feeds, as '_' is below 's'. A table must occur only once in
    // `tables`, as sync_tables_arg ensures; a second pass would append another list to the same
    // text.
    auto& [rows, sent] = table_texts[t->name];
    rows += '[';
    sent += '[';
    bool first = true;
    OutRow row{*t, std::vector<Json>(n)};
    while (true) {
      ORV_ASSIGN(bool more, st.step());
      if (!more) break;
      bool stamped = false;
      for (std::size_t i = 0; i < n; ++i) {
        const std::string_view column = columns[i];
        SqlValue v = st.column(static_cast<int>(i));
        if (column == "updated_at") stamped = sqlvalue_truthy(v);
        if (sync_is_bool_column(column)) {
          row.values[i] = sqlvalue_truthy(v);
        } else {
          // A blob or non-finite real ends the whole collection, not just this row; the error
          // names the table and column.
          ORV_ASSIGN(row.values[i], sync_outbox_value(v, column_names[i]));
          if (column == "description" && row.values[i].is_null()) row.values[i] = "";
        }
      }
      // A row whose updated_at is null, zero or empty text is left out without being counted.
      if (!stamped) continue;
      // A feed is matched by its own id and a link by its feed_id, so the links of a held feed
      // stay back with it.
      if ((t->name == "feeds" && in_held(row, "id", held)) ||
          (t->name == "feed_links" && in_held(row, "feed_id", held))) {
        ++held_imports;
        continue;
      }
      // Must come before breaks_server_limits, which lets an empty address through. A null url
      // does not equal "" and is counted there as held_back instead.
      if (t->name == "feeds" && row.get("deleted_at")->is_null() && *row.get("url") == "") {
        ++no_address;
        continue;
      }
      if (breaks_server_limits(row)) {
        ++held_back;
        continue;
      }
      // Both lists gain one entry per written row, so one flag serves the commas of both.
      if (!first) rows += ',', sent += ',';
      first = false;
      rows += '{';
      for (std::size_t k = 0; k < order.size(); ++k) {
        if (k) rows += ',';
        const std::size_t i = order[k];
        if (i == n) {
          write_member_name(rows, "user_id");
          rows += user_text;
        } else {
          write_member_name(rows, columns[i]);
          json_write_to(rows, row.values[i]);
        }
      }
      rows += '}';
      // The receipt repeats the id and stamp just written and adds the local revision read by the
      // same SELECT, so it describes exactly the state that was collected.
      sent += '[';
      json_write_to(sent, *row.get("id"));
      sent += ',';
      json_write_to(sent, *row.get("updated_at"));
      sent += ',' + std::to_string(st.column_int(static_cast<int>(n))) + ']';
    }
    rows += ']';
    sent += ']';
  }
  std::string rows = "{", sent = "{";
  for (const auto& [name, texts] : table_texts) {
    // A length above 1 means a table already follows the opening brace, so a comma is due.
    if (rows.size() > 1) rows += ',', sent += ',';
    write_member_name(rows, name);
    rows += texts.first;
    write_member_name(sent, name);
    sent += texts.second;
  }
  rows += '}';
  sent += '}';

  Json prefs = Json::array(), sent_prefs = Json::array();
  ORV_ASSIGN(Statement st,
             conn.prepare("SELECT key, value, updated_at FROM meta WHERE dirty = 1 AND updated_at IS NOT NULL"));
  while (true) {
    ORV_ASSIGN(bool more, st.step());
    if (!more) break;
    auto key = st.column(0);
    const auto* key_text = std::get_if<std::string>(&key);
    // Dirty keys that are not synced stay local, and a key that is not text is passed over.
    if (!key_text || !meta_is_synced_key(*key_text)) continue;
    ORV_ASSIGN(Json stamp, sync_outbox_value(st.column(2), "meta.updated_at"));
    ORV_ASSIGN(Json value, sync_outbox_value(st.column(1), "meta.value"));
    // deleted_at is always null: a preference leaves as a value, never as a deletion.
    prefs.push_back(Json{{"user_id", std::string(user_id)},
                         {"key", *key_text},
                         {"value", value},
                         {"updated_at", stamp},
                         {"deleted_at", nullptr}});
    // Preferences have no local revision here, so their receipt is only the key and its stamp.
    sent_prefs.push_back(Json::array({*key_text, stamp}));
  }

  // The members in the byte order of their names.
  std::string out = "{\"held_back\":" + std::to_string(held_back) +
                    ",\"held_imports\":" + std::to_string(held_imports) +
                    ",\"no_address\":" + std::to_string(no_address) + ",\"prefs\":";
  json_write_to(out, prefs);
  // The order is kept by hand, so a new member has to be inserted at its sorted place.
  out += std::string(",\"pristine_starter\":") + (pristine ? "true" : "false") + ",\"rows\":" + rows +
         ",\"sent\":" + sent + ",\"sent_prefs\":";
  json_write_to(out, sent_prefs);
  out += ",\"user_id\":" + user_text + "}";
  return out;
}

}  // namespace orvane
