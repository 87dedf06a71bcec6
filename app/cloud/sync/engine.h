// The sync engine: this library's changes up to the account, the account's other devices'
// changes down, newest edit winning. Three phases: collect (main thread), exchange (the sync
// worker, talking only to a Transport) and apply, whose merge runs on a core object of its own
// beside the store's, so that a large pull never holds the main thread. The merge rules are the
// core's; the engine drives its sync commands and hands the store the connection that sees what
// they wrote.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/sync/sync_records.h"
#include "seam/store.h"
#include "system/diagnostics.h"

namespace cloud::engine {

// ---- The synced tables and what crosses the wire -----------------------------------------

inline constexpr std::array<std::string_view, 3> BASE_TABLES = {"genres", "tasks", "strikes"};
// The calendar-import tables, which a backend may not have yet.
inline constexpr std::array<std::string_view, 2> IMPORT_TABLES = {"feeds", "feed_links"};
// Collected, pushed and pulled in this order.
inline constexpr std::array<std::string_view, 5> TABLES = {"genres", "tasks", "strikes", "feeds", "feed_links"};

inline constexpr std::string_view GENRE_COLUMNS[] = {"id", "name", "color", "sort_order", "updated_at", "deleted_at"};
inline constexpr std::string_view TASK_COLUMNS[] = {
    "id",           "genre_id",   "title",      "description", "minutes",   "due_at",     "completed",
    "completed_at", "created_at", "sort_order", "is_project",  "parent_id", "updated_at", "deleted_at"};
inline constexpr std::string_view STRIKE_COLUMNS[] = {"id", "task_id", "created_at", "updated_at", "deleted_at"};
inline constexpr std::string_view FEED_COLUMNS[] = {
    "id",       "name",           "url",        "source",   "target_genre_id", "include_events",
    "auto_add", "ignored_before", "sort_order", "added_at", "updated_at",      "deleted_at"};
inline constexpr std::string_view FEED_LINK_COLUMNS[] = {"id",
                                                         "kind",
                                                         "source",
                                                         "item_key",
                                                         "feed_id",
                                                         "task_id",
                                                         "applied_due",
                                                         "applied_title_hash",
                                                         "applied_description_hash",
                                                         "follow_due",
                                                         "follow_title",
                                                         "follow_description",
                                                         "missing_since",
                                                         "updated_at",
                                                         "deleted_at"};

struct WireTable {
  std::string_view table;
  std::span<const std::string_view> columns;
};
// Each synced table's columns on the wire, in order. A pushed row holds exactly these and
// "user_id"; local-only columns (reminder flags, window geometry, the unsent mark) never cross.
inline constexpr std::array<WireTable, 5> COLUMNS = {{{"genres", GENRE_COLUMNS},
                                                      {"tasks", TASK_COLUMNS},
                                                      {"strikes", STRIKE_COLUMNS},
                                                      {"feeds", FEED_COLUMNS},
                                                      {"feed_links", FEED_LINK_COLUMNS}}};
// The wire columns of a synced table; none for another name.
std::span<const std::string_view> columns_of(std::string_view table);

// 0 or 1 in the library, true or false on the wire.
inline constexpr std::array<std::string_view, 7> BOOLS = {"completed",  "is_project",   "include_events",    "auto_add",
                                                          "follow_due", "follow_title", "follow_description"};
// UTC text with milliseconds and "Z".
inline constexpr std::array<std::string_view, 3> UTC_TIMES = {"updated_at", "deleted_at", "added_at"};
// ISO-8601 text with the offset of the computer's zone.
inline constexpr std::array<std::string_view, 6> LOCAL_TIMES = {"due_at",         "completed_at", "created_at",
                                                                "ignored_before", "applied_due",  "missing_since"};

// How the core's refusal of another account's library begins.
inline constexpr std::string_view MISMATCH_PREFIX = "account mismatch: ";

inline constexpr std::string_view LOGGER_NAME = "velora.cloud.engine";
// The phases' warnings go here.
diagnostics::Logger log();

// ---- The phases (main thread unless said) -------------------------------------------------

// Everything the library has not sent for the account, through the core's sync.collect.
// Raises AccountMismatch when the library is linked to another account, and a runtime error
// without the core (the merge rules live only there); any other failure of the command as the
// core raised it, after the connection has been handed back.
Outbox collect(store::Store& store, const std::string& user_id);
// The same through a given handle.
Outbox _collect_core(store::Store& store, corebridge::CoreHandle& core, const std::string& user_id);

// The cursors a sync's pulls start after: sync.cursors through the core, else the library's
// meta "sync_cursors" read here; a member whose value is not text is left out, and a value that
// is missing, empty, not JSON or not an object gives none.
Cursors cursors_for(store::Store& store);
// The library's meta "sync_cursors" alone, read the same way (the sync run on one thread).
Cursors _load_cursors(store::Store& store);

// ---- Pull and its cursors (the sync worker; pure but for the transport) ------------------

// A stored cursor is moved back this far before the first request of a pull.
inline constexpr std::chrono::seconds PULL_OVERLAP{10};
// The server's clock less this is a cursor that later uploads cannot fall behind.
inline constexpr std::chrono::seconds SETTLED{50};
// The most rows one request asks for; a shorter page ends the table.
inline constexpr int PULL_PAGE = 1000;
// A full page ending in at least this many rows of one stamp asks how many rows that stamp has
// before asking for them again: one request costs about what this many rows do.
inline constexpr std::size_t COUNT_TIES_FROM = 40;

// The instant of a time text (one without offset takes the current local offset); none for an
// empty or absent text. Unreadable text raises what timefmt::parse_iso raises.
std::optional<timefmt::SysMicros> _utc(const std::optional<std::string>& value);
// The wire form of an instant: UTC, milliseconds cut, "Z", 24 characters.
std::string _fmt_utc(timefmt::SysMicros instant);
// The cursor less PULL_OVERLAP in wire form; none for no cursor. Unreadable text raises.
std::optional<std::string> _cursor_back(const std::optional<std::string>& cursor);
// The later of two time texts, itself and unchanged (`a` for the same instant); the one that is
// set when the other is empty or absent; none when neither is. Unreadable text raises.
std::optional<std::string> _later(const std::optional<std::string>& a, const std::optional<std::string>& b);

struct Pulled {
  std::vector<Json> rows;
  std::optional<std::string> cursor;  // to keep; none: keep none
};
// Every row of the table changed after the cursor, page by page, each once, and the cursor to
// keep: the newest stamp seen, or the server's clock less SETTLED when that is later. A cursor
// that is not readable counts as none (the table is pulled from the start and the next one
// kept replaces it). After a full page, the rows sharing its last stamp are asked for again with
// the next page, which follows the stamp before theirs, so rows of one stamp beyond the page are
// never skipped, unless they are COUNT_TIES_FROM or more and the server counts no more of that
// stamp; when the whole page shares one stamp, its rows are fetched by a sweep ordered by the
// tie key. A full page with a row without its stamp, a stamp that is not readable, or a sweep
// row without its tie key ends the pull with an error; a failed request raises out unchanged.
Pulled _pull_all(Transport& transport, const std::string& table, const std::optional<std::string>& cursor);

// ---- Push and exchange (the sync worker; touches only the transport) ------------------

// The most rows (or preferences) one push carries.
inline constexpr std::size_t BATCH = 200;
// How long the import tables are left alone after the server said one of them is missing.
inline constexpr std::chrono::seconds MISSING_RETRY{1800};

using Monotonic = std::chrono::steady_clock::time_point;
// The steady clock the retry time is read on, plus what a test moved it by.
Monotonic _monotonic_now();
// Moves that clock on (tests only; syncs run on different workers, hence the atomics).
void _advance_monotonic(std::chrono::steady_clock::duration by);
// Until when both import tables are skipped; the clock's epoch (long past) at start.
std::atomic<Monotonic>& _import_tables_missing_until();

// Pushes the outbox, then pulls every table and the preferences after their cursors. Trims
// the outbox, only by removing entries, of what the server refused in the three ways it is
// allowed to (too many live imports, a preference key it does not know, no import tables):
// those stay unsent for a later sync. Any other failure comes out unchanged, with no inbox.
Inbox exchange(Transport& transport, Outbox& outbox, const Cursors& cursors);
// The rows of a refused slice of "feeds", one per request, removals first; the imports the
// limit refuses leave the outbox with their links. Answers how many were held.
std::size_t _push_one_by_one(Transport& transport, Outbox& outbox, const std::string& table, std::vector<Json> rows);
// The preferences in slices; from a refused slice on one by one, keys the server does not know
// held back.
void _push_prefs(Transport& transport, Outbox& outbox);
// The table's rows and sent entries become empty lists.
void _hold_back(Outbox& outbox, const std::string& table);
// The server's refusals the exchange absorbs; false for anything but a CloudError.
bool _missing_table(const std::exception& error);
bool _import_limit(const std::exception& error);
bool _setting_refused(const std::exception& error);
// How ids and keys are compared: a string as it is, any other value as its JSON text.
std::string _key_text(const Json& value);

// ---- Apply and the whole sync ------------------------------------------------------------
//
// Apply comes in three steps so that the main thread only hands over and finishes: the
// arguments are written as text (the sync worker), the core merges them in one transaction on
// an object of its own (the merge worker), and the store's signals fire (main thread).

// The text of sync.apply's arguments: what the server took, the pulled rows and preferences cut
// to what the core reads (those holding text it cannot store left out; a row that is not an
// object crosses as it is), integers beyond 64 bits as "$bigint", and the cursors to keep.
// Pure; any thread. Text that is not valid UTF-8 elsewhere raises orvane_core::ValueError.
std::string _apply_args_text(const Outbox& outbox, const Inbox& inbox);

// Marks what the server took, merges what came back and keeps the cursors: sync.apply with those
// arguments on a core object of the calling thread's own, attached to the library file at
// `library` (which the store holds open), in bounded steps whose last moves the cursors (a merge
// cut short is finished by the next sync's); when anything came, the write-ahead log it grew is
// checkpointed and cut there, and with `listing` the lists and tasks are read on the same object
// after it, with the journal's number they were read at, and `work` (the store's listing work,
// made on the main thread) runs over them; its failure only leaves its answer out.
// Any thread; touches neither the store nor its connection, whose open transaction must have
// been committed. Raises the core's failure.
Merged _merge(const std::string& library, std::string_view args_text, bool listing = false,
              const store::Store::ListingWork& work = nullptr);
// The same on `core`, an object of the calling thread's own attached to the library: while the
// caller keeps it, the window's readings leave the merge's rows out.
Merged _merge(orvane_core::LibraryCore& core, std::string_view args_text, bool listing = false,
              const store::Store::ListingWork& work = nullptr);
// Main thread, after a merge: clears the undo history when anything came, hands the store the
// merge's listing (the store reads what was written after it on top) and fires the store's
// signals the merge reported (their receivers run before it returns). Raises on an answer it
// cannot read.
SyncResult _finish_apply(store::Store& store, Merged merged);
// The three steps back to back on the calling thread (the store's). Raises without the core.
SyncResult apply(store::Store& store, const Outbox& outbox, const Inbox& inbox);
// Collect, exchange and apply back to back on the calling thread (the store's).
SyncResult sync_now(store::Store& store, Transport& transport, const std::string& user_id);

// ---- Reaching the core --------------------------------------------------------------------

// The store's core handle, or none when the core path is off.
corebridge::CoreHandle* _core_handle(store::Store& store);
// Runs one sync command and hands the connection back whatever it did: its answer, or its
// failure once the hand-back has run (a failure of the hand-back takes its place).
Json _sync_command(store::Store& store, corebridge::CoreHandle& core, std::string_view method,
                   const Json& args = Json::object());
// After a sync command, points the store at a connection that sees what the core wrote: the
// handle's writer when it has one; otherwise the store's connection is closed and a new one on
// the library file is shared by the store and the handle. When that cannot be opened the store
// is left without a connection (its next read opens one) and the failure propagates.
void _reopen_app_view(store::Store& store, corebridge::CoreHandle& core);

// ---- Values that cross to the core (pure; any thread) ------------------------------------

// Whether every text in the value, member names included, can reach the core: valid UTF-8
// without a surrogate code point (the three-byte form of a lone surrogate escape fails).
bool _encodable(const Json& value);
// A copy in which every integer outside the signed 64-bit range is {"$bigint": "<digits>"},
// which the core refuses where it would store it instead of keeping an approximation.
Json _wire(const Json& value);

}  // namespace cloud::engine
