// What one sync carries from phase to phase: the outbox collected from the library, the inbox
// pulled from the server, the core's answer to their merge and the result of applying it; the
// server connection the exchange talks through; and the refusal of a library that belongs to
// another account. Plain movable values: a sync's records are handed from the main thread to its
// workers and back, and nothing else holds them meanwhile.
#pragma once

#include <nlohmann/json.hpp>

#include <any>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "library_core.hpp"
#include "seam/store_listing.h"
#include "seam/aware_time.h"
#include "seam/corebridge_json.h"
#include "seam/models.h"
#include "system/worker_threads.h"

namespace cloud::engine {

using Json = corebridge::Json;
// Lists per synced table, the tables in the order they came (the core writes them in the byte
// order of their names; pushes follow TABLES instead).
using TableLists = nlohmann::ordered_map<std::string, std::vector<Json>>;
// Server table name to the cursor text a pull starts after.
using Cursors = nlohmann::ordered_map<std::string, std::string>;

struct Outbox {
  std::string user_id;
  // Rows to push per table, in wire form, as the core wrote them.
  TableLists rows{};
  // Rows for "user_settings".
  std::vector<Json> prefs{};
  // Per table, one entry per collected row as the core wrote it: [id, updated_at, local
  // revision]. Apply sends them back unchanged, so a row edited meanwhile stays unsent.
  TableLists sent{};
  // [key, updated_at] per collected preference.
  std::vector<Json> sent_prefs{};
  // The library has only ever held the untouched starter lists.
  bool pristine_starter = false;

  // The rows over all tables plus the preferences: after the exchange, what was really sent.
  std::size_t count() const {
    std::size_t n = prefs.size();
    for (const auto& entry : rows) n += entry.second.size();
    return n;
  }
};

struct Inbox {
  // Pulled rows per table, as the server sent them.
  TableLists rows{};
  // Pulled "user_settings" rows.
  std::vector<Json> prefs{};
  // The cursor to keep for each pulled table that yielded one.
  Cursors cursors{};
  // The library was pristine and the account already has lists: apply drops the starter lists.
  bool discard_starter = false;
};

// The core object that ran a merge, kept open on its worker until the merge lands: while it
// lives, the window's readings leave the merge's rows out, so that none reads them as changes
// (too many: the whole library again) before the merge's own listing is handed over.
struct MergeHold {
  // Opened when the merge lands or will not: the worker closes the object then.
  std::shared_ptr<workers::Gate> landed = std::make_shared<workers::Gate>();
  // Opened by the worker once the object is closed.
  std::shared_ptr<workers::Gate> closed = std::make_shared<workers::Gate>();

  MergeHold() = default;
  MergeHold(const MergeHold&) = delete;
  MergeHold& operator=(const MergeHold&) = delete;
  // However the merge's result goes, its worker is let go.
  ~MergeHold() { landed->open(); }
  // At the landing, before the merge's listing is taken: lets the worker close the object and
  // waits for that (a few milliseconds; bounded), so that the readings from there on take
  // everything in.
  void let_go() const {
    landed->open();
    closed->wait(std::chrono::milliseconds(2000));
  }
};

// What the merge left: the core's answer to sync.apply (its result text and the events it
// reported) and, when asked for and anything came, every list and live task as the merge left
// them, read on its connection right after it committed.
struct Merged {
  std::string result;
  std::vector<std::string> events;
  struct Listing {
    store_listing::Listing listing;
    std::any worked;  // what the store's listing work answered over it
  };
  std::optional<Listing> listing;
  // With a listing: the worker keeps the object that ran the merge until it lands.
  std::shared_ptr<const MergeHold> hold;
};

struct SyncResult {
  std::int64_t pushed = 0;
  std::int64_t pulled = 0;
  std::vector<std::string> changed_prefs{};
};

// A connection to the account's tables, as the exchange needs it. Failures are thrown (the
// REST transport throws cloud::CloudError).
class Transport {
 public:
  virtual ~Transport() = default;
  // Whether the account has any row in its server table "genres", a removed list included.
  virtual bool has_remote_lists() = 0;
  // Adds the rows to the server table (a synced table or "user_settings"), updating the rows
  // whose key is already there. Never called with no rows.
  virtual void push(const std::string& table, std::span<const Json> rows) = 0;
  // At most `limit` rows of the table whose "server_updated_at" is later than `after` (every
  // row without it), oldest first, each carrying "server_updated_at".
  virtual std::vector<Json> pull(const std::string& table, const std::optional<std::string>& after, int limit) = 0;
  // At most `limit` rows of the table stamped exactly `stamp` (its "server_updated_at" as a row
  // carried it), ordered by the table's tie key ("id"; "key" for "user_settings"), after
  // `after_key` when given: the rows that share the last stamp of a full page.
  virtual std::vector<Json> sweep(const std::string& table, const std::string& stamp,
                                  const std::optional<std::string>& after_key, int limit) = 0;
  // How many rows of the table are stamped exactly `stamp`, counted up to `limit`; a transport
  // that cannot count answers more than `limit`, so the rows are asked for again.
  virtual std::size_t stamped(const std::string& table, const std::string& stamp, int limit) {
    (void)table, (void)stamp;
    return static_cast<std::size_t>(limit) + 1;
  }
  // The server's clock at its last answer, when the transport knows it.
  virtual std::optional<timefmt::AwareDateTime> server_time() const { return std::nullopt; }
};

// This library already belongs to a different account. what() names that account, as the
// library's link recorded it: an e-mail address, else "another account". It comes from the
// library's file, which a backup or another device may have written: show it as plain text.
class AccountMismatch : public std::runtime_error {
 public:
  explicit AccountMismatch(const std::string& account) : std::runtime_error(account) {}
};

}  // namespace cloud::engine
