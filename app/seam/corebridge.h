// The application's seam to the core library: loading it, the implementation switch, the
// database-free entry, and CoreHandle, which owns one open library beside the application's own
// SQLite connection to the same file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "library_core.hpp"
#include "seam/aware_time.h"
#include "seam/corebridge_json.h"
#include "seam/models.h"
#include "seam/sqlite_conn.h"

namespace corebridge {

// ---- Loading the core -------------------------------------------------------------------

// The core library could not be loaded; `cause()` is the loader's own message.
class CoreLoadError : public orvane_core::RuntimeError {
 public:
  CoreLoadError(const std::string& message, std::string cause)
      : orvane_core::RuntimeError(ORVANE_ERR_FAULT, message), cause_(std::move(cause)) {}
  const std::string& cause() const noexcept { return cause_; }

 private:
  std::string cause_;
};

// Loads liborvane_core on first use and answers its function table; later calls answer the
// same table. Where it looks: $ORVANE_CORE_LIBRARY when set, else next to the executable, else
// the build tree's core folder, else the system's library search. A failed load raises
// CoreLoadError and is tried again on the next use.
const orvane_core_api& module();
// Tests put a table of their own in place of the loaded one; nullptr goes back to loading.
void _use_module_for_tests(const orvane_core_api* api);
// Forgets the loaded table, so the next use loads again (the library itself stays mapped).
void _forget_module_for_tests();

// ---- The implementation switch ----------------------------------------------------------

inline constexpr std::string_view kCoreMode = "core";
inline constexpr std::string_view kTwinMode = "twin";

std::string mode();
bool core_enabled();

// Forces a mode while it lives; blocks nest, each restoring the value it found.
class ForceGuard {
 public:
  explicit ForceGuard(std::string which);
  ~ForceGuard();
  ForceGuard(const ForceGuard&) = delete;
  ForceGuard& operator=(const ForceGuard&) = delete;

 private:
  std::optional<std::string> previous_;
};
[[nodiscard]] inline ForceGuard force(std::string which) { return ForceGuard(std::move(which)); }

// ---- Database-free commands ---------------------------------------------------------------

// Runs one database-free command; `args` is an object of named arguments in the caller's order.
Json call_pure(std::string_view method, const Json& args = Json::object());
// The same with the arguments already written as JSON text (an object), for arguments of
// thousands of tasks that are cheaper written than built.
Json call_pure_text(std::string_view method, std::string_view args_json);

// The `now` argument of time-dependent commands: the given time, or the local time now.
std::string now_arg(const std::optional<timefmt::AwareDateTime>& now = std::nullopt);

// ---- CoreHandle ---------------------------------------------------------------------------

using ConnectionPtr = std::shared_ptr<sqlite_conn::Connection>;

// The core and the application's connection (the writer) are two connections of the one SQLite
// in the process, so both stay open on the file: each sees the other's locks and, in WAL mode,
// the other's commits at its next transaction. Around a command the handle only makes sure of
// that: the writer's pending transaction is committed and no statement of it is left open (a
// read it held would keep the command's writes from it). When the file at the path is no longer
// the one held (replaced) or another program changed its schema or version stamp, the core and
// the writer let go and open it again, as the core checks a file whenever it opens one.
class CoreHandle {
 public:
  // Opens the library in the core. An empty or missing version sends the application's own.
  explicit CoreHandle(const std::string& path, const std::optional<std::string>& app_version = std::nullopt);
  virtual ~CoreHandle();
  CoreHandle(const CoreHandle&) = delete;
  CoreHandle& operator=(const CoreHandle&) = delete;

  // Runs one library command with named arguments; answers the parsed result and keeps the
  // reported events in `last_events` (only when the call succeeds). Without a writer, the core
  // folds its writes into the main file after each command.
  virtual Json call(std::string_view method, const Json& args = Json::object());
  // The same, answering the result's text as the core wrote it (read in place).
  virtual orvane_core::CoreText call_text(std::string_view method, const Json& args = Json::object());
  // Queues ids for the next new records (repeatable runs).
  void set_ids(const std::vector<std::string>& ids);

  // Lets go of the file for work that needs it alone (a restore or a recovery that replaces it):
  // the writer is committed, checkpointed and closed (detached), the core keeps its history over
  // a private in-memory database. A failure of the core's release is raised with nothing changed.
  void release_file();
  // Opens the file again in the core and, when one was attached before the release, a new writer
  // on the writer's file. The next call does this itself when it finds the file released.
  void reopen_file();
  bool released() const { return released_; }

  const std::string& path() const { return path_; }
  std::thread::id owner() const { return owner_; }

  std::vector<std::string> last_events;
  ConnectionPtr writer;

 private:
  struct FileMark {
    unsigned long long device = 0, inode = 0;
    std::int64_t schema = -1, version = -1;
    bool operator==(const FileMark&) const = default;
  };

  // One command with the file kept in step as described above; the result text as written.
  orvane_core::CoreText run(std::string_view method, const Json& args);
  // The file at the path and the writer's view of its schema and version; nothing when either
  // cannot be read.
  std::optional<FileMark> mark_now();

  std::thread::id owner_;
  std::string path_;
  std::unique_ptr<orvane_core::LibraryCore> core_;
  bool released_ = false;
  std::optional<std::string> writer_path_;  // the released writer's file, reopened with the core
  std::optional<FileMark> mark_;             // what the file was at the last command with a writer
};

// A core object of the calling thread's own, attached to the library at `path` that a CoreHandle
// of this process holds open: nothing is upgraded, migrated or cleaned by attaching. For a long
// write on a thread of its own: the handle and its writer see what it committed at their next
// transaction, and their open transactions must be committed first (it waits for their locks).
// Close it on the thread that made it. Raises the core's refusal.
orvane_core::LibraryCore attach(const std::string& path);

// Closes the cores parked by handles of this thread that were dropped on other threads.
int release_parked();
// The owners of the cores parked now, in the order parked.
std::vector<std::thread::id> _parked_owners();

// The file of the connection's main database; nothing for none, a closed connection or an
// in-memory or temporary database.
std::optional<std::string> _connection_path(const ConnectionPtr& conn);
// A new application connection on the file, with foreign keys on.
ConnectionPtr _open_writer(const std::string& path);

// ---- Records at the seam --------------------------------------------------------------------

Json task_to_dict(const models::Task& task);
models::Task task_from_dict(const Json& d);
// A task list answer: null is an empty list, anything but a list a type error, each item read
// by task_from_dict.
std::vector<models::Task> task_list_from_value(const Json& v);
// The same from the answer's text, without building the whole answer first.
std::vector<models::Task> task_list_from_text(std::string_view text);
Json genre_to_dict(const models::Genre& genre);
models::Genre genre_from_dict(const Json& d);
// A list of lists answer, read as task_list_from_value reads tasks.
std::vector<models::Genre> genre_list_from_value(const Json& v);

// Integer conversion of the record readers: integers stay, booleans give 1 and 0, reals are
// truncated toward zero, decimal text (sign, surrounding blanks, single underscores between
// digits) is read; anything else raises.
std::int64_t _to_int(const Json& v);
// Null, false, 0, empty text, empty array and empty object are false.
bool _truthy(const Json& v);

}  // namespace corebridge
