/*
 * Carries the store's commands to the core and turns the events they report into Qt signals.
 * Commands pass through GuardedCore, which commits the application connection's pending
 * transaction, lends that connection to the core as `writer` and takes it back afterwards. `_call`
 * and `_call_members` fire signals; `_quiet` and the listing's reads do not. The kept listing is
 * brought up to date on demand and numbered by version, so readers can ask for what changed since
 * theirs. Work that needs the file alone runs between a release and a reopening of both holders.
 */
#include "seam/store_core.h"

#include <QTimer>

#include <algorithm>

#include "seam/store.h"

namespace store_core {

using corebridge::Json;

std::string _now() { return timefmt::to_iso(timefmt::now_local()); }

GuardedCore::GuardedCore(const std::string& path, Store* store) : corebridge::CoreHandle(path), store_(store) {}

// A failure of `run` is held until the connection has been taken back, then rethrown, so `result`
// is dereferenced only when it was filled. The backlog's pruning starts only after a command that
// succeeded.
template <class Run>
auto GuardedCore::guarded(Run&& run) {
  store_->_flush_app_transaction();
  writer = store_->_conn();  // the one the store holds, or a new one when it holds none (or a closed one)
  std::exception_ptr failure;
  std::optional<decltype(run())> result;
  try {
    result.emplace(run());
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure && std::find(last_events.begin(), last_events.end(), "log_backlog") != last_events.end())
    store_->_prune_log_backlog();
  // Take the connection back whatever happened, so the store stays usable.
  if (!writer) {
    // Letting go of the held connection first makes `_conn` open a new one, which then serves both
    // sides.
    store_->_set_conn(nullptr);
    writer = store_->_conn();
  } else {
    store_->_set_conn(writer);
  }
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

Json GuardedCore::call(std::string_view method, const Json& args) {
  // The base class is named explicitly: an unqualified `call` is virtual and would come straight
  // back here without end.
  return guarded([&] { return corebridge::CoreHandle::call(method, args); });
}

orvane_core::CoreText GuardedCore::call_text(std::string_view method, const Json& args) {
  return guarded([&] { return corebridge::CoreHandle::call_text(method, args); });
}

Store::Store(QObject* parent) : Store(store::database_path(), parent) {}

// The core opens the file first, then the application connection is opened and shared with it, so
// `writer` and `conn_obj_` start as the same object.
Store::Store(std::filesystem::path library, QObject* parent) : QObject(parent), path_(std::move(library)) {
  core_ = std::make_unique<GuardedCore>(path_.string(), this);
  core_->writer = _conn();
}

Store::~Store() = default;

corebridge::ConnectionPtr Store::_conn() {
  if (!conn_obj_ || conn_obj_->closed()) {
    auto conn = sqlite_conn::Connection::open(path_.string());
    _configure_app_conn(*conn);
    conn_obj_ = std::move(conn);
  }
  return conn_obj_;
}

void Store::_set_conn(corebridge::ConnectionPtr conn) {
  if (conn != conn_obj_ && conn) _configure_app_conn(*conn);
  conn_obj_ = std::move(conn);
}

void Store::_configure_app_conn(sqlite_conn::Connection& conn) {
  conn.query("PRAGMA journal_mode=WAL");
  // SQLite keeps this setting per connection, not in the file, so each new connection needs it.
  conn.query("PRAGMA foreign_keys=ON");
  conn.query("SELECT COUNT(*) FROM sqlite_master");
}

// Goes to the core directly rather than through `_call`, so refreshing the listing fires no
// signals. The returned function captures this store and must not outlive it.
store_listing::Call Store::listing_call() {
  return [this](std::string_view method, std::string_view args) {
    return core_->call_text(method, corebridge::json_loads(args));
  };
}

const store_listing::Listing& Store::listing() {
  listing_.update(listing_call());
  return listing_.listing();
}

store_listing::Change Store::listing_change_since(std::uint64_t& version) {
  listing();
  return kept_change_since(version);
}

store_listing::Change Store::kept_change_since(std::uint64_t& version) {
  // The change is taken before `version` moves; the other way round the reader would compare the
  // newest version with itself.
  store_listing::Change change = listing_.since(version);
  version = listing_.version();
  return change;
}

void Store::_prime_listing(store_listing::Listing listing, std::any worked) {
  // A window that read on past the merge's reading already holds it all: the work goes with it.
  if (!listing_.replace(std::move(listing))) return;
  primed_ = PrimedWork{std::move(worked), listing_.version()};
}

Store::PrimedWork Store::_take_primed_work() {
  if (!primed_.worked.has_value()) return {};
  // Brings the listing up to date first, so the check below also sees writes the store has not
  // read yet. Work that is out of date by then has already been moved out and is dropped for good.
  listing();
  // Moved out, not copied: it may hold a copy of every task.
  PrimedWork primed = std::exchange(primed_, PrimedWork{});
  if (listing_.since(primed.version).whole) return {};
  return primed;
}

// When `events` already holds "changed", the listing is not read here; otherwise a refresh that
// finds something appends it. For example, {"tasks_changed"} with new rows fires tasks_changed,
// then changed. Preference changes are emitted here directly because `_emit` would send an empty
// key list.
void Store::_land_long_write(std::vector<std::string> events, const QStringList& preference_keys) {
  // A store whose listing nobody reads has nothing to take in.
  const bool read = listing_.has_listing() && std::find(events.begin(), events.end(), "changed") == events.end();
  if (read && !listing_.update(listing_call()).empty()) events.emplace_back("changed");
  const bool pulled = std::find(events.begin(), events.end(), "changed") != events.end();
  for (const std::string& name : events) {
    if (name == "preferences_changed") emit preferences_changed(preference_keys);
    else _emit({name});
  }
  // Once the views have read past what it wrote, its rows in the change log go off this thread.
  if (pulled) QTimer::singleShot(0, this, [this] { _prune_log_backlog(); });
}

void Store::_prune_log_backlog() {
  // While the file is released a pruner must not start, since its connection would hold the file
  // again.
  if (core_->released()) return;
  if (!pruner_) pruner_ = std::make_unique<log_pruner::LogPruner>(path_);
  pruner_->start();
}

void Store::_wait_for_log_prune() {
  if (pruner_) pruner_->wait_idle();
}

void Store::_flush_app_transaction() {
  if (conn_obj_ && conn_obj_->in_transaction()) conn_obj_->commit();
}

// Names without a branch here, such as "log_backlog", fire nothing.
void Store::_emit(const std::vector<std::string>& events) {
  for (const auto& name : events) {
    if (name == "genres_changed") emit genres_changed();
    else if (name == "tasks_changed") emit tasks_changed();
    else if (name == "changed") emit changed();
    else if (name == "undo_changed") emit undo_changed();
    else if (name == "preferences_changed") emit preferences_changed(QStringList());
  }
}

Json Store::_call(std::string_view method, const Json& args) {
  Json result = core_->call(method, args);
  std::vector<std::string> events = core_->last_events;  // a slot may send the next command
  _emit(events);
  return result;
}

Json Store::_call_members(std::string_view method, const Json& args, std::span<const std::string_view> keys) {
  // `text` stays a named local because the view parsed on the next line points into it.
  const orvane_core::CoreText text = core_->call_text(method, args);
  Json result = corebridge::json_loads_members(text.view(), keys);
  std::vector<std::string> events = core_->last_events;
  _emit(events);
  return result;
}

Json Store::_quiet(std::string_view method, const Json& args) { return core_->call(method, args); }

// The first failure wins: an error from reopening is kept only if `body` succeeded. Either is
// rethrown at the end, after the connections are paired again and the old listing is dropped.
void Store::with_file_released(const std::function<void()>& body) {
  _flush_app_transaction();
  // Its connection holds the file too.
  if (pruner_) pruner_->stop();
  core_->release_file();  // a failure leaves everything attached and runs no body
  conn_obj_.reset();
  std::exception_ptr failure;
  try {
    body();
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    core_->reopen_file();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  // The connection the core opened on the file now at the path, or a fresh one of our own.
  if (core_->writer) _set_conn(core_->writer);
  else core_->writer = _conn();
  // Another file may stand at the path: everything is read again.
  listing_.drop();
  if (failure) std::rethrow_exception(failure);
}

// ---- library, account and meta ----

namespace {

// Builds a one-member argument object: one("key", "theme") gives {"key": "theme"}.
Json one(const char* key, Json value) {
  Json args = Json::object();
  args[key] = std::move(value);
  return args;
}

std::string answer_text(const Json& v) {
  if (!v.is_string()) throw orvane_core::TypeError(ORVANE_ERR_TYPE, "expected a text answer, got " + v.dump());
  return v.get<std::string>();
}

}  // namespace

std::string Store::device_id() { return answer_text(_quiet("device_id")); }

std::int64_t Store::pending_changes() { return corebridge::_to_int(_quiet("pending_changes")); }

void Store::ensure_lists() { _quiet("ensure_lists"); }

std::int64_t Store::rescue_orphans() { return corebridge::_to_int(_quiet("rescue_orphans")); }

bool Store::is_pristine_starter() { return corebridge::_truthy(_quiet("is_pristine_starter")); }

void Store::unlink_account() { _quiet("unlink_account"); }

// Null and empty text both mean no owner; an answer of another type throws instead of passing for
// an unowned library.
std::optional<std::string> Store::library_owner() {
  Json owner = _quiet("library_owner");
  if (owner.is_string() && !owner.get_ref<const std::string&>().empty()) return owner.get<std::string>();
  if (owner.is_null() || owner.is_string()) return std::nullopt;
  throw orvane_core::TypeError(ORVANE_ERR_TYPE, "expected a text answer, got " + owner.dump());
}

void Store::claim_library(const std::string& user_id) { _quiet("claim_library", one("user_id", user_id)); }

void Store::discard_pristine_starter() { _quiet("discard_pristine_starter"); }

bool Store::discard_merged_starter_lists() {
  const Json answer = _quiet("sync.discard_starter");
  const auto it = answer.find("dropped");
  // A missing or non-integer count answers false, as does 0; a count of 2 answers true.
  return it != answer.end() && it->is_number_integer() && it->get<std::int64_t>() > 0;
}

std::optional<std::string> Store::get_meta(const std::string& key, const std::optional<std::string>& default_) {
  Json args = one("key", key);
  // The default travels with the command, and is left out when there is none, so the core decides
  // when it applies.
  if (default_) args["default"] = *default_;
  Json value = _quiet("get_meta", args);
  if (value.is_null()) return std::nullopt;
  return answer_text(value);
}

void Store::set_meta(const std::string& key, const std::optional<std::string>& value) {
  Json args = one("key", key);
  // No value is sent as an explicit null, so the member is present either way.
  args["value"] = value ? Json(*value) : Json();
  _quiet("set_meta", args);
}

Json Store::window_state() {
  std::optional<std::string> raw = get_meta("main_window");
  if (!raw || raw->empty()) return Json::object();
  Json parsed;
  try {
    parsed = corebridge::json_loads(*raw);
  } catch (const orvane_core::ValueError&) {
    return Json::object();
  }
  // Valid JSON of another kind, such as [1, 2], also counts as no saved state, so callers can rely
  // on an object.
  return parsed.is_object() ? parsed : Json::object();
}

void Store::set_window_state(const Json& data) { set_meta("main_window", corebridge::json_dumps(data)); }

}  // namespace store_core
