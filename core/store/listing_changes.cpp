#include "core/store/listing_changes.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/base/args.h"
#include "core/rules/time_args.h"
#include "core/store/change_log.h"
#include "core/store/store_genres.h"
#include "core/store/store_tasks.h"

namespace orvane {

namespace {

// A reader further behind than this many changed rows reads everything again: one query per row
// set would cost more than the listing.
constexpr std::size_t kMostChangedRows = 4000;

// The reading's own transaction, unless the caller holds one: the log's number and the rows
// read name one state of the file.
class ReadTransaction {
 public:
  static Result<ReadTransaction> begin(Connection& conn) {
    ReadTransaction read;
    if (sqlite3_get_autocommit(conn.handle())) {
      ORV_ASSIGN(Transaction tx, Transaction::begin(conn, "BEGIN"));
      read.tx_.emplace(std::move(tx));
    }
    return read;
  }
  Status commit() { return tx_ ? tx_->commit() : Status(); }

 private:
  ReadTransaction() = default;
  std::optional<Transaction> tx_;
};

// How far the object's reader has read: a reader leaving long writes out may go back to where
// it began leaving them.
void mark_read(Library& lib, std::uint64_t at) {
  if (lib.turns) lib.read_mark.set(*lib.turns, std::min(at, lib.leaving_since.value_or(at)));
}

void put_places(std::string& out, const std::optional<std::string>& places) {
  out += ",\"places\":";
  out += places ? *places : std::string("null");
}

// A reader that held a listing at `above` names its whole reading by a number past it: on a file
// put back, or one whose log started again, the log's own number may stand at or below it.
Status number_above(Library& lib, std::uint64_t above) {
  ORV_ASSIGN(std::uint64_t at, change_log_at(lib.conn));
  if (at > above) return {};
  if (!sqlite3_get_autocommit(lib.conn.handle())) {
    ORV_TRY(change_log_mark_above(lib.conn, above));
    return {};
  }
  FileTurns::Held turn = lib.turns ? lib.turns->take() : FileTurns::Held();
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  ORV_TRY(change_log_mark_above(lib.conn, above));
  return tx.commit();
}

Result<Reply> cmd_listing_keyed(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  if (const Json* above = json_get_present(args, "above")) {
    if (!above->is_number_unsigned()) return core_error_bad_arguments("'above' must be a whole number of at least 0");
    ORV_TRY(number_above(lib, above->get<std::uint64_t>()));
  }
  ORV_ASSIGN(ReadTransaction read, ReadTransaction::begin(lib.conn));
  ORV_ASSIGN(std::uint64_t at, change_log_at(lib.conn));
  ORV_ASSIGN(Json genres, store_genres_listing(lib.conn));
  ORV_ASSIGN(KeyedTasks tasks, store_keyed_tasks(lib.conn, std::nullopt, now));
  ORV_TRY(read.commit());
  lib.reopened = false;
  lib.leaving_since.reset();
  mark_read(lib, at);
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

// The ids `sql` selects with `list`, a JSON array, as its one parameter.
Status ids_of_rows(Connection& conn, std::string_view sql, const std::string& list, Json& out) {
  ORV_ASSIGN(Statement st, conn.prepare(sql));
  ORV_TRY(st.bind(1, sql_text(list)));
  while (true) {
    ORV_ASSIGN(bool row, st.step());
    if (!row) break;
    if (auto id = st.column_text(0)) out.push_back(*id);
  }
  return {};
}

// The lists among `genres` whose rows are `rowids` go: a long write's new lists come with its
// tasks.
Status leave_out_lists(Connection& conn, Json& genres, const std::vector<std::int64_t>& rowids) {
  if (rowids.empty() || !genres.is_array()) return {};
  Json ids = Json::array();
  ORV_TRY(ids_of_rows(conn, "SELECT id FROM genres WHERE rowid IN (SELECT value FROM json_each(?))",
                      json_write(Json(rowids)), ids));
  auto& list = genres.get_ref<Json::array_t&>();
  std::erase_if(list, [&](const Json& g) {
    const Json* id = json_get_present(g, "id");
    return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
  });
  return {};
}

// The tasks among those written that are no longer live: deleted, or their rows removed (and no
// live row has their id again).
Result<Json> gone_ids(Connection& conn, const LoggedChanges& changed) {
  Json out = Json::array();
  if (!changed.tasks.empty())
    ORV_TRY(ids_of_rows(
        conn, "SELECT id FROM tasks WHERE deleted_at IS NOT NULL AND rowid IN (SELECT value FROM json_each(?))",
        json_write(Json(changed.tasks)), out));
  if (!changed.removed_tasks.empty())
    ORV_TRY(ids_of_rows(conn,
                        "SELECT value FROM json_each(?) WHERE value NOT IN "
                        "(SELECT id FROM tasks WHERE deleted_at IS NULL)",
                        json_write(Json(changed.removed_tasks)), out));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

Result<Reply> cmd_changes_since(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  const Json* after_arg = json_get_present(args, "after");
  if (!after_arg || !after_arg->is_number_unsigned())
    return core_error_bad_arguments("'after' must be a whole number of at least 0");
  const std::uint64_t after = after_arg->get<std::uint64_t>();
  const Json* leave_arg = json_get_present(args, "leave_merges");
  if (leave_arg && !leave_arg->is_boolean()) return core_error_bad_arguments("'leave_merges' must be true or false");
  const bool leaving_reader = leave_arg && leave_arg->get<bool>();
  ORV_ASSIGN(ReadTransaction read, ReadTransaction::begin(lib.conn));
  // A leaving reader leaves the rows of a long write out while one is under way in this process,
  // and until the object that ran it lets it go; its first reading after reads on from where the
  // leave began, so that whatever the long write did (pulled rows, pulled nothing, failed after
  // some steps) and whatever was written beside it comes in then.
  const bool leaving = leaving_reader && lib.turns && lib.turns->long_write_left_out();
  const std::optional<std::uint64_t> leave_since = leaving ? std::optional(lib.leaving_since.value_or(after))
                                                           : std::nullopt;
  std::uint64_t from = after;
  if (!leaving && lib.leaving_since) {
    // A listing numbered past the end of what was left out was read whole after it (as a merge
    // hands its listing over) and holds it already.
    ORV_ASSIGN(const std::uint64_t end, change_log_long_end_after(lib.conn, *lib.leaving_since));
    if (end == 0 || after < end) from = std::min(after, *lib.leaving_since);
  }
  ORV_ASSIGN(LoggedChanges changed, change_log_read(lib.conn, from, kMostChangedRows, leave_since));
  Reply reply;
  std::string& out = reply.text.emplace();
  out += "{\"at\":" + std::to_string(changed.at);
  if (changed.whole || std::exchange(lib.reopened, false)) {
    ORV_TRY(read.commit());
    out += ",\"whole\":true}";
    return reply;
  }
  out += ",\"whole\":false";
  if (changed.long_writes_left) out += ",\"merges_left\":true";
  out += ",\"genres\":";
  if (changed.genres) {
    ORV_ASSIGN(Json genres, store_genres_listing(lib.conn));
    ORV_TRY(leave_out_lists(lib.conn, genres, changed.lists_left));
    json_write_to(out, genres);
  } else {
    out += "null";
  }
  KeyedTasks tasks{"[]", std::string("[]")};
  if (!changed.tasks.empty()) {
    ORV_ASSIGN(tasks, store_keyed_tasks(lib.conn, changed.tasks, now));
  }
  ORV_ASSIGN(Json gone, gone_ids(lib.conn, changed));
  ORV_TRY(read.commit());
  // Kept while the reader leaves rows out, from the first reading that left some.
  lib.leaving_since = leave_since && (lib.leaving_since || changed.long_writes_left) ? leave_since : std::nullopt;
  mark_read(lib, changed.at);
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

bool changes_read_whole(std::uint64_t rows_behind) { return rows_behind > kMostChangedRows; }

CommandTable listing_changes_command_table() { return kListingCommands; }

}  // namespace orvane
