// Store: the application's library API over one open library in the core. Every method sends
// one named command; the events the core reports become the Store's Qt signals, in order.
// Beside the core it keeps the application's own SQLite connection to the same file, which is
// committed before every command and replaced by a new one after it.
#pragma once

#include <QObject>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corebridge.h"

namespace store_core {

// Event names that fire an argument-less signal of the same name.
inline constexpr std::string_view _SIGNALS[] = {"genres_changed", "tasks_changed", "changed", "undo_changed"};

// The `now` argument of time-stamping commands: the local time with its offset, ISO text.
std::string _now();

class Store;

// A CoreHandle that commits what the application connection left pending before each command
// and hands the store the connection that sees the command's writes afterwards.
class _GuardedCore : public corebridge::CoreHandle {
 public:
  _GuardedCore(const std::string& path, Store* store);
  corebridge::Json call(std::string_view method, const corebridge::Json& args = corebridge::Json::object()) override;

 private:
  Store* _store;  // the owner; not owned
};

class Store : public QObject {
  Q_OBJECT

 public:
  // Opens the library named by store::database_path() now.
  Store();
  ~Store() override;

  // The application connection: opened and configured when none is held.
  corebridge::ConnectionPtr _conn();
  // Adopts a connection (configuring it unless it is the one already held); the one it
  // replaces is not closed here.
  void _set_conn(corebridge::ConnectionPtr conn);
  static void _configure_app_conn(sqlite_conn::Connection& conn);
  // Commits the held connection's open transaction; opens nothing.
  void _flush_app_transaction();
  void _emit(const std::vector<std::string>& events);
  // Sends a command and fires the signals it reports.
  corebridge::Json _call(std::string_view method, const corebridge::Json& args = corebridge::Json::object());
  // Sends a command and fires nothing (reads and silent writes).
  corebridge::Json _quiet(std::string_view method, const corebridge::Json& args = corebridge::Json::object());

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
  std::optional<std::string> get_meta(const std::string& key, const std::optional<std::string>& default_ = std::nullopt);
  void set_meta(const std::string& key, const std::optional<std::string>& value);
  // The main window's saved state: a JSON object, or an empty one when nothing usable is stored.
  corebridge::Json window_state();
  void set_window_state(const corebridge::Json& data);

  const std::filesystem::path _path;
  corebridge::ConnectionPtr _conn_obj;
  std::unique_ptr<_GuardedCore> _core;

 signals:
  void changed();
  void genres_changed();
  void tasks_changed();
  void undo_changed();
  void preferences_changed(const QStringList& keys);
};

}  // namespace store_core
