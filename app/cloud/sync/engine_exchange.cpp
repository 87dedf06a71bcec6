// The exchange: the outbox up in slices, the refusals that hold back only what they concern,
// and every table pulled after its cursor.
#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "cloud/cloud_error.h"
#include "cloud/sync/engine.h"

namespace cloud::engine {

namespace {

// Clock ticks added to every reading of _monotonic_now, so the retry deadline can be reached
// without waiting. Atomic, as is the deadline.
std::atomic<std::chrono::steady_clock::rep>& clock_shift() {
  static std::atomic<std::chrono::steady_clock::rep> shift{0};
  return shift;
}

bool is_import_table(std::string_view table) {
  return std::find(IMPORT_TABLES.begin(), IMPORT_TABLES.end(), table) != IMPORT_TABLES.end();
}

// The refusal's status when it is one of those a held-back row may be answered with.
const CloudError* refusal(const std::exception& error) {
  // The pointer is to the caller's own exception and holds only while that is being handled. Null
  // sends the callers on to rethrow.
  const auto* cloud_error = dynamic_cast<const CloudError*>(&error);
  if (!cloud_error) return nullptr;
  const int status = cloud_error->status();
  return status == 400 || status == 409 || status == 422 ? cloud_error : nullptr;
}

// Only the message is lowered, so both phrases must be given in lower case. The unsigned char
// matters because tolower is undefined for negative values.
bool says_both(const CloudError& error, std::string_view first, std::string_view second) {
  std::string message = error.what();
  std::transform(message.begin(), message.end(), message.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return message.find(first) != std::string::npos && message.find(second) != std::string::npos;
}

bool removed(const Json& row) {
  if (!row.is_object()) return false;
  const auto it = row.find("deleted_at");
  return it != row.end() && corebridge::_truthy(*it);
}

// A row that is no object, or lacks the member, gives the text "null", the same as a member that
// is null.
std::string member_text(const Json& row, const char* key) {
  if (!row.is_object()) return _key_text(nullptr);
  const auto it = row.find(key);
  return _key_text(it == row.end() ? Json(nullptr) : *it);
}

// A sent entry is a list that begins with the row's id or the preference's key, which is what the
// held texts are compared with.
std::string first_text(const Json& entry) {
  return _key_text(entry.is_array() && !entry.empty() ? entry.front() : Json(nullptr));
}

template <class Pred>
void drop_if(std::vector<Json>& list, Pred pred) {
  list.erase(std::remove_if(list.begin(), list.end(), pred), list.end());
}

// The table's rows whose `key` text is in `held` leave the outbox, with their sent entries.
void drop_rows(Outbox& outbox, const std::string& table, const std::set<std::string>& held) {
  // Rows and sent entries must go together: apply hands both to the core, and an entry left behind
  // would name a row the server refused.
  if (auto it = outbox.rows.find(table); it != outbox.rows.end())
    drop_if(it->second, [&](const Json& row) { return held.count(member_text(row, "id")) > 0; });
  if (auto it = outbox.sent.find(table); it != outbox.sent.end())
    drop_if(it->second, [&](const Json& entry) { return held.count(first_text(entry)) > 0; });
}

void remember_missing() { _import_tables_missing_until().store(_monotonic_now() + MISSING_RETRY); }

std::span<const Json> slice(const std::vector<Json>& rows, std::size_t start) {
  // With a BATCH of 3 and 7 rows, the starts 0, 3 and 6 give slices of 3, 3 and 1. The span is a
  // view, so the list must not change while it is in use.
  return std::span<const Json>(rows).subspan(start, std::min(BATCH, rows.size() - start));
}

}  // namespace

Monotonic _monotonic_now() {
  return std::chrono::steady_clock::now() + std::chrono::steady_clock::duration(clock_shift().load());
}

void _advance_monotonic(std::chrono::steady_clock::duration by) { clock_shift().fetch_add(by.count()); }

std::atomic<Monotonic>& _import_tables_missing_until() {
  static std::atomic<Monotonic> until{Monotonic{}};
  return until;
}

// Text stands as it is and anything else as its JSON, so the number 7 and the text "7" make the
// same key.
std::string _key_text(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

bool _missing_table(const std::exception& error) {
  const auto* cloud_error = dynamic_cast<const CloudError*>(&error);
  return cloud_error && cloud_error->status() == 404;
}

bool _import_limit(const std::exception& error) {
  const CloudError* e = refusal(error);
  return e && says_both(*e, "reached its limit", "calendar import");
}

bool _setting_refused(const std::exception& error) {
  const CloudError* e = refusal(error);
  return e && says_both(*e, "user_settings", "check constraint");
}

// The table stays in both maps with an empty list. References to its rows stay usable but see
// nothing, so a loop over them has to stop.
void _hold_back(Outbox& outbox, const std::string& table) {
  outbox.rows[table] = {};
  outbox.sent[table] = {};
}

// Takes the rows by value: they are reordered here, and the outbox they came from is cut before
// the end. Returns how many were held back; a refusal other than the import limit is rethrown
// before anything is dropped.
std::size_t _push_one_by_one(Transport& transport, Outbox& outbox, const std::string& table, std::vector<Json> rows) {
  // A removed import frees its place before a new one asks for it.
  std::stable_partition(rows.begin(), rows.end(), removed);
  std::set<std::string> held;
  for (const Json& row : rows) {
    try {
      transport.push(table, std::span<const Json>(&row, 1));
    } catch (const std::exception& e) {
      if (!_import_limit(e)) throw;
      held.insert(member_text(row, "id"));
    }
  }
  if (held.empty()) return 0;
  drop_rows(outbox, table, held);
  if (table == "feeds") {
    // Links are pushed after their imports, so a held import's links never go up this time.
    std::set<std::string> links;
    // The links are found by "feed_id" but gathered by their own "id", since that is what
    // drop_rows matches in both rows and sent.
    if (auto it = outbox.rows.find("feed_links"); it != outbox.rows.end())
      for (const Json& link : it->second)
        if (held.count(member_text(link, "feed_id"))) links.insert(member_text(link, "id"));
    if (!links.empty()) drop_rows(outbox, "feed_links", links);
  }
  log().warning("sync: " + std::to_string(held.size()) +
                " calendar import(s) held back: the account has reached its import limit");
  return held.size();
}

void _push_prefs(Transport& transport, Outbox& outbox) {
  const std::vector<Json>& prefs = outbox.prefs;
  std::set<std::string> held;
  for (std::size_t start = 0; start < prefs.size(); start += BATCH) {
    try {
      transport.push("user_settings", slice(prefs, start));
    } catch (const std::exception& e) {
      if (!_setting_refused(e)) throw;
      // Slices before `start` were accepted, so the single pushes begin at the refused one and run
      // to the end of the list, which is why the outer loop then stops. Refused keys are only
      // gathered here, because `prefs` refers to the list that is cut below.
      for (std::size_t i = start; i < prefs.size(); ++i) {
        try {
          transport.push("user_settings", std::span<const Json>(&prefs[i], 1));
        } catch (const std::exception& one) {
          if (!_setting_refused(one)) throw;
          held.insert(member_text(prefs[i], "key"));
        }
      }
      break;
    }
  }
  if (held.empty()) return;
  drop_if(outbox.prefs, [&](const Json& pref) { return held.count(member_text(pref, "key")) > 0; });
  drop_if(outbox.sent_prefs, [&](const Json& entry) { return held.count(first_text(entry)) > 0; });
}

// Everything is pushed before anything is pulled, and the outbox is cut along the way to what was
// not held back. An exception passes through sync_now before apply, so nothing pulled is merged
// and no cursor moves.
Inbox exchange(Transport& transport, Outbox& outbox, const Cursors& cursors) {
  Inbox inbox;
  // The server is asked about its lists only when the starter is pristine. If it has some, the
  // local "genres" stay behind and apply tells the core to discard the starter.
  if (outbox.pristine_starter && transport.has_remote_lists()) {
    inbox.discard_starter = true;
    _hold_back(outbox, "genres");
  }

  std::set<std::string, std::less<>> skipped;
  // Until the deadline passes, the import tables are neither pushed nor pulled, and their sent
  // entries are cleared as well.
  if (_monotonic_now() < _import_tables_missing_until().load()) {
    for (std::string_view table : IMPORT_TABLES) {
      skipped.emplace(table);
      _hold_back(outbox, std::string(table));
    }
  }

  for (std::string_view name : TABLES) {
    const std::string table(name);
    if (skipped.count(table)) continue;
    const auto it = outbox.rows.find(table);
    if (it == outbox.rows.end()) continue;
    const std::vector<Json>& rows = it->second;
    for (std::size_t start = 0; start < rows.size(); start += BATCH) {
      try {
        transport.push(table, slice(rows, start));
      } catch (const std::exception& e) {
        if (table == "feeds" && _import_limit(e)) {
          // With a BATCH of 3 and 7 rows, a refusal at start 3 sends rows 3 to 6 singly; rows 0 to
          // 2 are already up. The call may shorten `rows`, so the loop must end here.
          _push_one_by_one(transport, outbox, table,
                           std::vector<Json>(rows.begin() + static_cast<std::ptrdiff_t>(start), rows.end()));
          break;
        }
        if (is_import_table(table) && _missing_table(e)) {
          // Being in `skipped` also keeps the table out of the pulls below, which would meet the
          // same missing table.
          skipped.insert(table);
          _hold_back(outbox, table);
          remember_missing();
          break;
        }
        throw;
      }
    }
  }

  _push_prefs(transport, outbox);

  std::vector<std::string> pulls(TABLES.begin(), TABLES.end());
  pulls.emplace_back("user_settings");
  // Room for every table first, as collect makes it: growing would copy the rows pulled so far.
  inbox.rows.reserve(pulls.size());
  for (const std::string& table : pulls) {
    if (skipped.count(table)) continue;
    // A table with no stored cursor is pulled with nullopt, which stays distinct from an empty
    // text.
    const auto at = cursors.find(table);
    const std::optional<std::string> cursor =
        at == cursors.end() ? std::nullopt : std::optional<std::string>(at->second);
    Pulled pulled;
    try {
      pulled = _pull_all(transport, table, cursor);
    } catch (const std::exception& e) {
      if (!is_import_table(table) || !_missing_table(e)) throw;
      // The other import table is still tried in this sync.
      _hold_back(outbox, table);
      remember_missing();
      continue;
    }
    // Preferences go to a list of their own because apply cuts them to other members than table
    // rows.
    if (table == "user_settings") inbox.prefs = std::move(pulled.rows);
    else inbox.rows[table] = std::move(pulled.rows);
    // Without a new cursor the table is left out, so apply passes the core none for it.
    if (pulled.cursor && !pulled.cursor->empty()) inbox.cursors[table] = *pulled.cursor;
  }
  return inbox;
}

}  // namespace cloud::engine
