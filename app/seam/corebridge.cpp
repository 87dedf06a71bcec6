/*
 * Finds and loads the core library once per process, then sends commands to it as JSON, either
 * without a database or through a CoreHandle. The handle runs each library command in a fixed
 * order: close parked cores, reopen a released file, commit the writer, compare the file with its
 * last mark, then call the core. A core is closed on the thread that opened it, so a handle
 * destroyed elsewhere parks its core in a shared list until the owning thread comes by. The
 * loader, the mode override and the parked list are process-wide, each with a mutex of its own.
 */
#include "seam/corebridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <mutex>
#include <tuple>

#include "system/diagnostics.h"

#ifndef ORVANE_APP_VERSION
#error "ORVANE_APP_VERSION must be defined by the build"
#endif

namespace corebridge {

namespace {

// ---- loading ----

struct Loader {
  std::mutex mu;
  const orvane_core_api* api = nullptr;
  // Kept apart from the loaded table and looked at first, so clearing it brings the loaded one
  // back without another load.
  const orvane_core_api* test_api = nullptr;
  std::unique_ptr<QLibrary> lib;  // kept loaded for the life of the process
};

Loader& loader() {
  static Loader* l = new Loader();  // never destroyed: the core stays mapped until exit
  return *l;
}

std::vector<QString> candidates() {
  std::vector<QString> out;
  QByteArray env = qgetenv("ORVANE_CORE_LIBRARY");
  // A path set in the environment is the only candidate: if it fails to load, the search does not
  // go on to the other places.
  if (!env.isEmpty()) {
    out.push_back(QString::fromLocal8Bit(env));
    return out;
  }
  // The library's health is checked before the application object exists, so the program's
  // folder comes from the kernel's link when Qt cannot answer yet.
  const QString program_dir = QCoreApplication::instance()
                                  ? QCoreApplication::applicationDirPath()
                                  : QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
  if (!program_dir.isEmpty()) {
    QDir dir(program_dir);
    out.push_back(dir.filePath(QStringLiteral("liborvane_core.so")));
    out.push_back(dir.filePath(QStringLiteral("../core/binding/liborvane_core.so")));
  }
  // A bare name: QLibrary adds the platform's prefix and suffix and leaves the search to the
  // system.
  out.push_back(QStringLiteral("orvane_core"));
  return out;
}

const orvane_core_api* load_api() {
  Loader& l = loader();
  // Held through the whole search, so two threads making the first call cannot both load the
  // library.
  std::lock_guard<std::mutex> lock(l.mu);
  if (l.test_api) return l.test_api;
  if (l.api) return l.api;
  // Collects one reason per failed candidate, joined by "; ", and becomes the cause of the error
  // when none is left.
  QString failures;
  for (const QString& name : candidates()) {
    auto lib = std::make_unique<QLibrary>(name);
    if (!lib->load()) {
      failures += (failures.isEmpty() ? QString() : QStringLiteral("; ")) + lib->errorString();
      continue;
    }
    using GetApi = const orvane_core_api* (*)();
    auto get = reinterpret_cast<GetApi>(lib->resolve("orvane_core_get_api"));
    const orvane_core_api* api = get ? get() : nullptr;
    // The version is compared before any other entry of the table is used, since a different
    // version may lay the table out differently.
    if (!api || api->abi_version != ORVANE_ABI_VERSION) {
      failures += (failures.isEmpty() ? QString() : QStringLiteral("; ")) + name +
                  QStringLiteral(": not a usable liborvane_core (missing or mismatched orvane_core_get_api)");
      lib->unload();
      continue;
    }
    l.lib = std::move(lib);
    l.api = api;
    // What the core reads around (an unreadable row) reaches the log, not the error stream.
    api->set_warning_hook([](const char* message, void*) { diagnostics::logger("velora.core").warning(message); },
                          nullptr);
    return api;
  }
  throw CoreLoadError(
      "The core library liborvane_core has not been built or could not be loaded. Build it first (cmake --build "
      "--preset debug) "
      "and run the program from the build tree, or point ORVANE_CORE_LIBRARY at the built "
      "liborvane_core.so.",
      failures.toStdString());
}

// ---- the switch ----

struct Override {
  std::mutex mu;
  std::optional<std::string> value;
};

Override& override_state() {
  static Override o;
  return o;
}

// Trims blanks at both ends and lowers the case, so " Core " compares equal to "core". The casts
// to unsigned char are needed because the character functions are undefined for negative values.
std::string normalised(std::string s) {
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && blank(static_cast<unsigned char>(s[i]))) ++i;
  s.erase(0, i);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ---- parking ----

struct Parked {
  std::mutex mu;
  // Mirrors cores.size() and is stored under the mutex, so that a command can see that nothing is
  // parked without taking the lock.
  std::atomic<std::size_t> count{0};
  std::vector<std::pair<std::thread::id, std::unique_ptr<orvane_core::LibraryCore>>> cores;
};

Parked& parked() {
  static Parked* p = new Parked();  // never destroyed: cores parked at exit stay open
  return *p;
}

// TRUNCATE empties the write-ahead log but needs other connections out of the way. If it raises,
// PASSIVE copies what it can without waiting, and if that fails too the log simply stays.
void checkpoint_writer(sqlite_conn::Connection& writer) {
  try {
    writer.query("PRAGMA wal_checkpoint(TRUNCATE)");
    return;
  } catch (const sqlite_conn::OperationalError&) {
  }
  try {
    writer.query("PRAGMA wal_checkpoint(PASSIVE)");
  } catch (const sqlite_conn::OperationalError&) {
  }
}

}  // namespace

const orvane_core_api& module() { return *load_api(); }

void _use_module_for_tests(const orvane_core_api* api) {
  Loader& l = loader();
  std::lock_guard<std::mutex> lock(l.mu);
  l.test_api = api;
}

void _forget_module_for_tests() {
  Loader& l = loader();
  std::lock_guard<std::mutex> lock(l.mu);
  l.api = nullptr;
  l.lib.reset();
}

std::string mode() {
  Override& o = override_state();
  std::lock_guard<std::mutex> lock(o.mu);
  // Without an override the mode is core. With one, whatever does not normalise to "core" means
  // twin, an unknown word included.
  if (!o.value) return std::string(kCoreMode);
  return normalised(*o.value) == kCoreMode ? std::string(kCoreMode) : std::string(kTwinMode);
}

bool core_enabled() { return mode() == kCoreMode; }

ForceGuard::ForceGuard(std::string which) {
  Override& o = override_state();
  std::lock_guard<std::mutex> lock(o.mu);
  // The value found is kept for the destructor to put back, so nested guards must end in the
  // reverse order of their making.
  previous_ = std::exchange(o.value, std::move(which));
}

ForceGuard::~ForceGuard() {
  Override& o = override_state();
  std::lock_guard<std::mutex> lock(o.mu);
  o.value = std::move(previous_);
}

Json call_pure(std::string_view method, const Json& args) { return call_pure_text(method, json_dumps_safe(args)); }

Json call_pure_text(std::string_view method, std::string_view args_json) {
  // The temporary that owns the result text lives to the end of the full expression, so the view
  // stays valid while it is parsed.
  return json_loads(orvane_core::call_pure_text(method, args_json, module()).view());
}

std::string now_arg(const std::optional<timefmt::AwareDateTime>& now) {
  return timefmt::to_iso(now ? *now : timefmt::now_local());
}

// ---- CoreHandle ----

CoreHandle::CoreHandle(const std::string& path, const std::optional<std::string>& app_version) {
  release_parked();
  // The constructing thread becomes the owner, the one the destructor compares against to decide
  // between closing and parking.
  owner_ = std::this_thread::get_id();
  path_ = path;
  std::string version = app_version && !app_version->empty() ? *app_version : std::string(ORVANE_APP_VERSION);
  core_ = std::make_unique<orvane_core::LibraryCore>(path_, version, module());
}

CoreHandle::~CoreHandle() {
  if (!core_) return;
  if (std::this_thread::get_id() == owner_) {
    core_.reset();
    return;
  }
  // On a foreign thread the core is handed over still open; the owner closes it at its next
  // command, its next new handle or its own call to release_parked.
  Parked& p = parked();
  std::lock_guard<std::mutex> lock(p.mu);
  p.cores.emplace_back(owner_, std::move(core_));
  p.count.store(p.cores.size());
}

Json CoreHandle::call(std::string_view method, const Json& args) { return json_loads(run(method, args).view()); }

orvane_core::CoreText CoreHandle::call_text(std::string_view method, const Json& args) { return run(method, args); }

orvane_core::CoreText CoreHandle::run(std::string_view method, const Json& args) {
  if (parked().count.load() != 0) release_parked();
  // Comes before the reopening, because reopen_file opens no new writer while one is still set.
  if (writer && writer->closed()) writer.reset();  // closed by its holder: nothing to keep in step with
  if (released_) reopen_file();
  const std::string args_json = json_dumps_safe(args);
  if (!writer) {
    orvane_core::CallText out = core_->call_text(method, args_json);
    last_events = std::move(out.events);
    // The command has already succeeded by now, so a failed checkpoint must not turn its result
    // into an error.
    try {
      core_->checkpoint();
    } catch (...) {
    }
    return std::move(out.result);
  }

  try {
    writer->commit();
  } catch (const sqlite_conn::Error&) {
  }
  writer->finish_statements();
  // No command changes the file's schema, so a mark that moved since the last one is another
  // program's doing.
  std::optional<FileMark> now = mark_now();
  // The first command after opening or reopening has no mark to compare with and only records one.
  // A file that can no longer be read gives an empty mark, which differs from a recorded one and
  // also leads to a reopening.
  if (mark_ && now != mark_) {
    release_file();
    reopen_file();
    // Read again because the file and the writer may both be new; keeping the earlier value would
    // make the next command reopen once more.
    now = mark_now();
  }
  mark_ = now;
  orvane_core::CallText out = core_->call_text(method, args_json);
  last_events = std::move(out.events);
  return std::move(out.result);
}

void CoreHandle::release_file() {
  if (released_) return;
  if (writer) {
    try {
      writer->commit();
    } catch (const sqlite_conn::Error&) {
    }
    writer->finish_statements();
  }
  // Done before any member changes: if it raises, released_ is still false and the writer still
  // attached.
  core_->release();
  released_ = true;
  mark_.reset();
  // Must be asked before the writer is closed, since a closed connection cannot name its file.
  // Without a writer this is empty, and reopening then creates none.
  writer_path_ = _connection_path(writer);
  if (!writer) return;
  // The core has let go of the file by this point, so its connection does not stand in the way of
  // emptying the log.
  checkpoint_writer(*writer);
  try {
    writer->close();
  } catch (const sqlite_conn::Error&) {
  }
  writer.reset();
}

void CoreHandle::reopen_file() {
  // If this raises, released_ stays true and the next command tries the reopening again.
  core_->reopen();
  released_ = false;
  mark_.reset();
  if (writer) return;
  // Taken out as it is read, so one release leads to at most one new writer.
  std::optional<std::string> path = std::exchange(writer_path_, std::nullopt);
  if (path) writer = _open_writer(*path);
}

std::optional<CoreHandle::FileMark> CoreHandle::mark_now() {
  struct stat st {};
  // Looks at the path, not at an open connection, so a file put in its place shows up as another
  // inode.
  if (::stat(path_.c_str(), &st) != 0) return std::nullopt;
  FileMark mark;
  mark.device = static_cast<unsigned long long>(st.st_dev);
  mark.inode = static_cast<unsigned long long>(st.st_ino);
  // Without a writer the schema and version keep their -1, and the mark tells only which file it
  // is.
  if (writer) {
    try {
      std::tie(mark.schema, mark.version) = writer->file_versions();
    } catch (const sqlite_conn::Error&) {
      return std::nullopt;
    }
  }
  return mark;
}

void CoreHandle::set_ids(const std::vector<std::string>& ids) {
  Json args = Json::object();
  args["ids"] = ids;
  call("test.set_ids", args);
}

orvane_core::LibraryCore attach(const std::string& path) {
  return orvane_core::LibraryCore::attach(path, ORVANE_APP_VERSION, module());
}

int release_parked() {
  Parked& p = parked();
  if (p.count.load() == 0) return 0;
  const std::thread::id me = std::this_thread::get_id();
  std::vector<std::unique_ptr<orvane_core::LibraryCore>> mine;
  {
    std::lock_guard<std::mutex> lock(p.mu);
    std::vector<std::pair<std::thread::id, std::unique_ptr<orvane_core::LibraryCore>>> rest;
    for (auto& entry : p.cores) {
      // Only this thread's cores are taken; the others go back in the order they were parked.
      if (entry.first == me) mine.push_back(std::move(entry.second));
      else rest.push_back(std::move(entry));
    }
    p.cores = std::move(rest);
    p.count.store(p.cores.size());
  }
  // Counted before clearing. The lock is already released, so a slow close does not hold up other
  // threads that park or release.
  int closed = static_cast<int>(mine.size());
  mine.clear();  // each core closes its library here, on its own thread
  return closed;
}

std::vector<std::thread::id> _parked_owners() {
  Parked& p = parked();
  std::lock_guard<std::mutex> lock(p.mu);
  std::vector<std::thread::id> out;
  for (const auto& entry : p.cores) out.push_back(entry.first);
  return out;
}

std::optional<std::string> _connection_path(const ConnectionPtr& conn) {
  if (!conn) return std::nullopt;
  std::vector<sqlite_conn::Row> rows;
  try {
    rows = conn->query("PRAGMA database_list");
  } catch (const sqlite_conn::Error&) {
    return std::nullopt;
  }
  // The first row is the main database and its third column the file name, which SQLite leaves
  // empty for an in-memory database.
  if (rows.empty() || rows[0].size() < 3) return std::nullopt;
  const auto* name = std::get_if<std::string>(&rows[0][2]);
  if (!name || name->empty()) return std::nullopt;
  return *name;
}

ConnectionPtr _open_writer(const std::string& path) {
  ConnectionPtr conn = sqlite_conn::Connection::open(path);
  // SQLite keeps this setting per connection, so it has to be made again for each new writer.
  conn->query("PRAGMA foreign_keys=ON");
  return conn;
}

}  // namespace corebridge
