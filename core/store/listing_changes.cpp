#include "core/store/listing_changes.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/base/args.h"
#include "core/rules/time_args.h"
#include "core/store/store_genres.h"
#include "core/store/store_tasks.h"

namespace orvane {

namespace {

// A reader further behind than this many changed rows reads everything again: one query per row
// set would cost more than the listing.
constexpr std::size_t kMostChangedRows = 4000;

// A read transaction begun in a turn of the file's: what is read of the journal before the turn
// is given back names exactly the writes of this process that the transaction sees.
class PinnedRead {
 public:
  static Result<PinnedRead> begin(Library& lib) {
    PinnedRead read;
    if (lib.turns) read.turn_ = lib.turns->take();
    if (sqlite3_get_autocommit(lib.conn.handle())) {
      ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn, "BEGIN"));
      read.tx_.emplace(std::move(tx));
      // A read transaction takes its snapshot at its first read.
      ORV_TRY(lib.conn.query_value("SELECT 1 FROM genres LIMIT 1"));
    }
    return read;
  }
  // The snapshot is taken: the other writers may go on.
  void let_writers_go() { turn_.give_back(); }
  Status commit() { return tx_ ? tx_->commit() : Status(); }

 private:
  PinnedRead() = default;
  FileTurns::Held turn_;
  std::optional<Transaction> tx_;
};

// Whether a writer the journal cannot see (another program, or a connection of this process
// that is no library object's) committed since the last reading: this connection's data version
// moved while the file's other journaled connections made no commit.
Result<bool> unseen_writer(Library& lib) {
  ORV_ASSIGN(std::int64_t version, lib.conn.query_int("PRAGMA data_version"));
  const std::uint64_t others = lib.turns ? lib.turns->commits() - lib.commits.own : 0;
  const bool unseen = lib.seen_data_version && *lib.seen_data_version != version && others == lib.seen_other_commits;
  lib.seen_data_version = version;
  lib.seen_other_commits = others;
  return unseen;
}

void put_places(std::string& out, const std::optional<std::string>& places) {
  out += ",\"places\":";
  out += places ? *places : std::string("null");
}

Result<Reply> cmd_listing_keyed(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(PinnedRead read, PinnedRead::begin(lib));
  const std::uint64_t at = lib.turns ? lib.turns->journal_at() : 0;
  read.let_writers_go();
  ORV_TRY(unseen_writer(lib));
  lib.reopened = false;
  ORV_ASSIGN(Json genres, store_genres_listing(lib.conn));
  ORV_ASSIGN(KeyedTasks tasks, store_keyed_tasks(lib.conn, std::nullopt, now));
  ORV_TRY(read.commit());
  Reply reply;
  std::string& out = reply.text.emplace();
  out.reserve(tasks.tasks.size() + (tasks.places ? tasks.places->size() : 0) + 256);
  out += "{\"at\":" + std::to_string(at) + ",\"genres\":";
  json_write_to(out, genres);
  put_places(out, tasks.places);
  // Last: a reader finds the large array at the end and reads it straight.
  out += ",\"tasks\":";
  out += tasks.tasks;
  out += '}';
  return reply;
}

// Row ids as a JSON array, for json_each.
std::string rowid_array(const std::vector<std::int64_t>& rowids) {
  std::string list = "[";
  for (std::size_t i = 0; i < rowids.size(); ++i) list += (i ? "," : "") + std::to_string(rowids[i]);
  list += ']';
  return list;
}

Result<std::vector<std::int64_t>> tasks_of_strikes(Connection& conn, const std::vector<std::int64_t>& strikes) {
  std::vector<std::int64_t> out;
  if (strikes.empty()) return out;
  const std::string list = rowid_array(strikes);
  ORV_ASSIGN(Statement st, conn.prepare("SELECT t.rowid FROM strikes s JOIN tasks t ON t.id = s.task_id "
                                        "WHERE s.rowid IN (SELECT value FROM json_each(?))"));
  ORV_TRY(st.bind(1, sql_text(list)));
  while (true) {
    ORV_ASSIGN(bool row, st.step());
    if (!row) break;
    out.push_back(st.column_int(0));
  }
  return out;
}

// The ids `sql` selects with the row ids as its one parameter, a JSON array of them.
Result<Json> ids_of_rows(Connection& conn, std::string_view sql, const std::vector<std::int64_t>& rowids) {
  Json out = Json::array();
  if (rowids.empty()) return out;
  const std::string list = rowid_array(rowids);
  ORV_ASSIGN(Statement st, conn.prepare(sql));
  ORV_TRY(st.bind(1, sql_text(list)));
  while (true) {
    ORV_ASSIGN(bool row, st.step());
    if (!row) break;
    if (auto id = st.column_text(0)) out.push_back(*id);
  }
  return out;
}

// The lists among `genres` whose rows are `rowids` go: a merge's new lists come with its tasks.
Status leave_out_lists(Connection& conn, Json& genres, const std::vector<std::int64_t>& rowids) {
  if (rowids.empty() || !genres.is_array()) return {};
  ORV_ASSIGN(Json ids, ids_of_rows(conn, "SELECT id FROM genres WHERE rowid IN (SELECT value FROM json_each(?))", rowids));
  auto& list = genres.get_ref<Json::array_t&>();
  std::erase_if(list, [&](const Json& g) {
    const Json* id = json_get_present(g, "id");
    return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
  });
  return {};
}

Result<Json> gone_ids(Connection& conn, const std::vector<std::int64_t>& rowids) {
  return ids_of_rows(conn, "SELECT id FROM tasks WHERE deleted_at IS NOT NULL AND rowid IN (SELECT value FROM json_each(?))",
                     rowids);
}

Result<Reply> cmd_changes_since(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  const Json* after_arg = json_get_present(args, "after");
  if (!after_arg || !after_arg->is_number_unsigned())
    return core_error_bad_arguments("'after' must be a whole number of at least 0");
  const std::uint64_t after = after_arg->get<std::uint64_t>();
  const Json* leave_arg = json_get_present(args, "leave_merges");
  if (leave_arg && !leave_arg->is_boolean()) return core_error_bad_arguments("'leave_merges' must be true or false");
  const bool leave_merges = leave_arg && leave_arg->get<bool>();
  ORV_ASSIGN(PinnedRead read, PinnedRead::begin(lib));
  FileTurns::Changed changed =
      lib.turns ? lib.turns->changed_after(after, kMostChangedRows, leave_merges) : FileTurns::Changed{};
  read.let_writers_go();
  ORV_ASSIGN(bool unseen, unseen_writer(lib));
  unseen = unseen || std::exchange(lib.reopened, false);
  Reply reply;
  std::string& out = reply.text.emplace();
  out += "{\"at\":" + std::to_string(changed.at);
  if (changed.whole || unseen || !lib.turns) {
    ORV_TRY(read.commit());
    out += ",\"whole\":true}";
    return reply;
  }
  ORV_ASSIGN(std::vector<std::int64_t> struck, tasks_of_strikes(lib.conn, changed.strikes));
  std::vector<std::int64_t>& rows = changed.tasks;
  rows.insert(rows.end(), struck.begin(), struck.end());
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  out += ",\"whole\":false";
  if (changed.long_writes_left) out += ",\"merges_left\":true";
  out += ",\"genres\":";
  if (changed.genres) {
    ORV_ASSIGN(Json genres, store_genres_listing(lib.conn));
    ORV_TRY(leave_out_lists(lib.conn, genres, changed.lists_added_by_long_write));
    json_write_to(out, genres);
  } else {
    out += "null";
  }
  KeyedTasks tasks{"[]", std::string("[]")};
  if (!rows.empty()) {
    ORV_ASSIGN(tasks, store_keyed_tasks(lib.conn, rows, now));
  }
  ORV_ASSIGN(Json gone, gone_ids(lib.conn, rows));
  ORV_TRY(read.commit());
  out += ",\"gone\":";
  json_write_to(out, gone);
  put_places(out, tasks.places);
  out += ",\"tasks\":";
  out += tasks.tasks;
  out += '}';
  return reply;
}

constexpr CommandSpec kListingCommands[] = {
    library_command("listing.keyed", cmd_listing_keyed, CommandFrame::Read),
    library_command("changes.since", cmd_changes_since, CommandFrame::Read),
};

}  // namespace

CommandTable listing_changes_command_table() { return kListingCommands; }

}  // namespace orvane
