// Store: the application's library API over one open library in the core. Every method sends
// one named command; the events the core reports become the Store's Qt signals, in order.
// Beside the core it keeps the application's own SQLite connection to the same file, open across
// commands; its pending transaction is committed before every command.
#pragma once

#include <QObject>
#include <QStringList>

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "seam/corebridge.h"
#include "seam/log_pruner.h"
#include "seam/store_listing.h"

namespace store_core {

// Event names that fire an argument-less signal of the same name.
inline constexpr std::string_view SIGNALS[] = {"genres_changed", "tasks_changed", "changed", "undo_changed"};

// The `now` argument of time-stamping commands: the local time with its offset, ISO text.
std::string _now();

class Store;

// Options of Store::update_genre; nothing keeps the current value.
struct GenreEdit {
  std::optional<std::string> name{};
  std::optional<std::string> color{};
};

// Options of Store::delete_genre: the live list that takes the tasks, or nothing to delete them.
struct GenreDelete {
  std::optional<std::string> move_to{};
};

// A new task for Store::add_task.
struct NewTask {
  std::string genre_id{};
  std::string title{};
  std::string description{};
  std::int64_t minutes = 30;
  std::optional<timefmt::AwareDateTime> due_at{};
  bool is_project = false;
  std::optional<std::string> parent_id{};
  bool emit_events = true;  // the command's "emit" (Qt reserves the word)
};

// The due date of an edit: kept (the default), cleared, or set.
class DueEdit {
 public:
  DueEdit() = default;
  static DueEdit keep() { return DueEdit(); }
  static DueEdit clear() { return DueEdit(true, std::nullopt); }
  static DueEdit set(const timefmt::AwareDateTime& due) { return DueEdit(true, due); }
  bool keeps() const { return !given_; }
  const std::optional<timefmt::AwareDateTime>& value() const { return value_; }

 private:
  DueEdit(bool given, std::optional<timefmt::AwareDateTime> value) : given_(given), value_(std::move(value)) {}
  bool given_ = false;
  std::optional<timefmt::AwareDateTime> value_{};
};

// Options of Store::update_task; nothing keeps the current value.
struct TaskEdit {
  std::optional<std::string> title{};
  std::optional<std::string> description{};
  std::optional<std::int64_t> minutes{};
  DueEdit due_at{};
  std::optional<std::string> genre_id{};
};

// One planned work session: its start (due date and time) and minutes.
using SessionPlan = std::pair<timefmt::AwareDateTime, std::int64_t>;

// One table as Store::_snapshot reads it: its column names in table order and every row.
struct TableSnapshot {
  std::vector<std::string> columns;
  std::vector<std::vector<sqlite_conn::Value>> rows;
  bool operator==(const TableSnapshot&) const = default;
};

// A CoreHandle that commits what the application connection left pending before each command
// and hands the store back the connection it holds afterwards (a new one only when the file had
// to be opened again).
class GuardedCore : public corebridge::CoreHandle {
 public:
  GuardedCore(const std::string& path, Store* store);
  corebridge::Json call(std::string_view method, const corebridge::Json& args = corebridge::Json::object()) override;
  orvane_core::CoreText call_text(std::string_view method,
                                  const corebridge::Json& args = corebridge::Json::object()) override;

 private:
  template <class Run>
  auto guarded(Run&& run);

  Store* store_;  // the owner; not owned
};

class Store : public QObject {
  Q_OBJECT

 public:
  // Opens the library named by store::database_path() now.
  explicit Store(QObject* parent = nullptr);
  // Opens the library in that file, whatever store::database_path() names.
  explicit Store(std::filesystem::path library, QObject* parent = nullptr);
  ~Store() override;

  // The library file this store was opened on (store::database_path() at construction).
  const std::filesystem::path& path() const { return path_; }

  // The application connection: opened and configured when none is held (or the one held was
  // closed by its user).
  corebridge::ConnectionPtr _conn();
  // Adopts a connection (configuring it unless it is the one already held); the one it
  // replaces is not closed here.
  void _set_conn(corebridge::ConnectionPtr conn);
  // The connection held now, without opening one: none before the first read or after a drop.
  const corebridge::ConnectionPtr& _held_conn() const { return conn_obj_; }
  // The core handle every command of this store goes through.
  GuardedCore& _core() { return *core_; }
  // Every list and live task, up to date: read whole the first time, then only what was written
  // since (through this store, a sync's merge, or anyone the core can see).
  const store_listing::Listing& listing();
  // What changed in the listing since the reader's `version`, which moves to the newest.
  store_listing::Change listing_change_since(std::uint64_t& version);
  // The same over the listing as last brought up to date, without asking the core.
  store_listing::Change kept_change_since(std::uint64_t& version);
  // The listing as last brought up to date, and its version, without asking the core again.
  const store_listing::Listing& kept_listing() const { return listing_.listing(); }
  std::uint64_t kept_listing_version() const { return listing_.version(); }
  // Work a view wants done on a primed listing where it was read (the merge's worker): made on
  // the main thread from what the view reads there, then run on the worker with the listing. It
  // touches no store, widget or SQLite (pure rules over what it holds), and what it answers is
  // served with the listing. It is handed the listing's own shared tasks, which what it answers
  // may hold.
  using ListingWork =
      std::function<std::any(const std::vector<models::Genre>&, const std::vector<models::TaskPtr>&)>;
  // The listing read on another connection (a sync's merge on its worker) becomes the store's,
  // at the change log number it was read at: what was written after it is read next, so it stands
  // whatever came between; unless the store's own has read that far already. `worked` is what
  // the view's listing work answered over it, taken once by _take_primed_work while the library
  // has not changed since.
  void _prime_listing(store_listing::Listing listing, std::any worked = {});
  // Where a sync's merge lands (well or not): its events fire, and a listing that is read takes
  // in what the merge and every writer beside it wrote, with a `changed` when that moved it,
  // whatever the merge pulled.
  void _land_long_write(std::vector<std::string> events, const QStringList& preference_keys = {});
  // A view that reads every list and every task after each change (the main window) asks for
  // that listing to be primed after a sync's merge; without one nobody would read it. `work`,
  // when given, makes the work to run over it.
  void _want_primed_listing(std::function<ListingWork()> work = nullptr) {
    primed_listing_wanted_ = true;
    listing_work_ = std::move(work);
  }
  bool _primed_listing_wanted() const { return primed_listing_wanted_; }
  // The view's listing work as its inputs stand now; empty when it asked for none.
  ListingWork _listing_work() const { return listing_work_ ? listing_work_() : ListingWork(); }
  // What the listing work answered over the primed listing, once, and the listing's version it
  // stands at: a reader that takes it in takes what was written after it as a change since that
  // version. Empty when nothing was primed with it or the listing has been read whole since.
  struct PrimedWork {
    std::any worked;
    std::uint64_t version = 0;  // the primed listing's number
  };
  PrimedWork _take_primed_work();
  static void _configure_app_conn(sqlite_conn::Connection& conn);
  // Commits the held connection's open transaction; opens nothing.
  void _flush_app_transaction();
  void _emit(const std::vector<std::string>& events);
  // Sends a command and fires the signals it reports.
  corebridge::Json _call(std::string_view method, const corebridge::Json& args = corebridge::Json::object());
  // The same, reading only the members named in `keys` of its answer (an object): for a command
  // whose answer is far larger than what its caller needs of it.
  corebridge::Json _call_members(std::string_view method, const corebridge::Json& args,
                                 std::span<const std::string_view> keys);
  // Sends a command and fires nothing (reads and silent writes).
  corebridge::Json _quiet(std::string_view method, const corebridge::Json& args = corebridge::Json::object());
  // Runs `body` while neither the core nor the application connection holds the library file,
  // for work that needs it alone (a restore or a recovery that puts another file in its place),
  // then opens the file at the path again in both. A failure of the body propagates after the
  // reopening; a failure to reopen propagates otherwise, and the next command tries again.
  void with_file_released(const std::function<void()>& body);
  // The change log's backlog, pruned on a thread of its own: after a command says more is left
  // than it pruned, and after a long write that pulled rows lands.
  void _prune_log_backlog();
  // Tests: waits until the backlog's pruning under way has ended.
  void _wait_for_log_prune();

  // ---- library, account and meta (all quiet) ----
  std::string device_id();
  std::int64_t pending_changes();
  void ensure_lists();
  std::int64_t rescue_orphans();
  bool is_pristine_starter();
  void unlink_account();
  std::optional<std::string> library_owner();
  void claim_library(const std::string& user_id);
  void discard_pristine_starter();
  // Drops the starter lists a first sync replaced, once its merge has landed; answers whether
  // it dropped any.
  bool discard_merged_starter_lists();
  std::optional<std::string> get_meta(const std::string& key,
                                      const std::optional<std::string>& default_ = std::nullopt);
  void set_meta(const std::string& key, const std::optional<std::string>& value);
  // How many calendar imports the account may keep live, as its imports controller last said;
  // none until one has.
  std::optional<std::int64_t> import_limit() const { return import_limit_; }
  void set_import_limit(std::optional<std::int64_t> limit) { import_limit_ = limit; }
  // The main window's saved state: a JSON object, or an empty one when nothing usable is stored.
  corebridge::Json window_state();
  void set_window_state(const corebridge::Json& data);

  // ---- undo groups and history ----
  // Runs `body` as one undo step under `label`: every change made inside lands in one step.
  // The group is always closed; a failure to close replaces the body's failure.
  void undo_group(const std::string& label, const std::function<void()>& body);
  // Whether an undo group's body is running now (a modal loop inside one included): work that
  // must not land in that step waits for undo_group_closed().
  bool undo_group_open() const { return undo_groups_open_ > 0; }
  bool can_undo();
  bool can_redo();
  std::optional<std::string> undo_label();
  std::optional<std::string> redo_label();
  // The label of the step reverted (re-applied), or nothing when there was none.
  std::optional<std::string> undo();
  std::optional<std::string> redo();
  void clear_undo();
  // Every row of genres, tasks and strikes (live or not), ordered by id, read on _conn().
  std::map<std::string, TableSnapshot> _snapshot();

  // ---- lists ----
  std::vector<models::Genre> genres();
  std::optional<models::Genre> genre(const std::string& genre_id);
  models::Genre add_genre(const std::string& name, const std::optional<std::string>& color = std::nullopt);
  void update_genre(const std::string& genre_id, const GenreEdit& edit = {});
  // A `move_to` must name a live list other than the one deleted.
  void delete_genre(const std::string& genre_id, const GenreDelete& options = {});
  void reorder_genres(const std::vector<std::string>& ids, bool emit_events = true);
  // `geometry` is x, y, width, height; fractions are cut toward zero; nothing or empty leaves
  // the stored place alone.
  void set_genre_window(const std::string& genre_id, bool open_,
                        const std::optional<std::vector<double>>& geometry = std::nullopt);

  // ---- tasks ----
  // Every live task, or those of one list when `genre_id` is non-empty.
  std::vector<models::Task> tasks(const std::optional<std::string>& genre_id = std::nullopt);
  std::optional<models::Task> task(const std::string& task_id);
  models::Task add_task(const NewTask& task);
  void update_task(const std::string& task_id, const TaskEdit& edit = {});
  // Without `completed` the state flips.
  std::optional<models::Task> toggle_complete(const std::string& task_id,
                                              const std::optional<bool>& completed = std::nullopt);
  void delete_task(const std::string& task_id);

  // ---- projects, strikes, order and reminder flags ----
  std::vector<models::Task> work_sessions(const std::string& project_id);
  std::optional<models::Task> split_project(const std::string& task_id,
                                            const std::optional<timefmt::AwareDateTime>& due_at,
                                            const std::vector<SessionPlan>& sessions);
  std::optional<models::Task> unmake_project(const std::string& task_id);
  std::int64_t completed_session_minutes(const std::string& project_id);
  // Pushes the due date by the push distance and records a strike.
  std::optional<models::Task> reschedule_one_week(const std::string& task_id);
  // Live strikes made since the current week began (by instant, whatever offset they carry).
  std::int64_t strikes_this_week();
  std::int64_t strike_count(const std::string& task_id);
  void reorder_tasks(const std::string& genre_id, const std::vector<std::string>& ids);
  void mark_notified(const std::string& task_id, const std::string& bucket);

  // ---- row writers of the in-process backup import (no signals, no undo steps) ----
  // Soft-deletes the live rows of a synced table that match `where` (the program's own fixed
  // text; values go through `params`), then commits _conn().
  void _tombstone(std::string_view table, std::string_view where, const std::vector<sqlite_conn::Value>& params = {});
  void _upsert_genre(const models::Genre& genre);
  void _upsert_strike(const std::string& strike_id, const std::string& task_id, const std::string& created_at);
  void _tombstone_everything();
  void _insert_task(const models::Task& task);

 signals:
  void changed();
  void genres_changed();
  void tasks_changed();
  void undo_changed();
  void preferences_changed(const QStringList& keys);
  // After the outermost open group has ended, whether it recorded anything or failed to close.
  void undo_group_closed();

 private:
  // The tests' way to the members (app/tests/support/store_test_access.h).
  friend struct StoreTestAccess;

  store_listing::Call listing_call();

  const std::filesystem::path path_;
  corebridge::ConnectionPtr conn_obj_;
  std::unique_ptr<GuardedCore> core_;
  std::optional<std::int64_t> import_limit_;
  int undo_groups_open_ = 0;
  store_listing::Cache listing_;
  PrimedWork primed_;
  bool primed_listing_wanted_ = false;
  std::function<ListingWork()> listing_work_;
  // Last, so that it stops before the core goes.
  std::unique_ptr<log_pruner::LogPruner> pruner_;
};

}  // namespace store_core
