/*
 * Carries records from loggers, Qt and uncaught failures into one rotating file. setup_logging()
 * opens the file, publishes it through the `installed` flag and then hooks in the terminate and Qt
 * message handlers. From then on Logger::log() filters a record, format_record() lays it out and
 * redacts it, and the file's writer appends it. Failures held in an exception_ptr become text in
 * describe(), which rethrows them to look inside. Before set-up succeeds records are dropped, and
 * the thread and clean-up reports fall back on the runtime or standard error.
 */
#include "system/diagnostics.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "system/identity.h"
#include "system/log_redaction.h"
#include "system/log_writer.h"
#include "system/paths.h"

namespace diagnostics {

namespace fs = std::filesystem;

namespace {

// `setup` serialises set-up and guards `failure`. Logging threads never take it: `file` and
// `level` are filled before `installed` turns true, and a reader touches `file` only after seeing
// that flag.
struct State {
  std::mutex setup;
  std::atomic<bool> installed{false};
  std::atomic<int> level{static_cast<int>(Level::Info)};
  std::unique_ptr<log_writer::RotatingFile> file;
  std::terminate_handler previous_terminate = nullptr;
  std::string failure;  // why the last set-up made no log
};

// Never destroyed: a record logged while static objects go away still finds it.
State& state() {
  static State* s = new State;
  return *s;
}

// Set while this thread writes a record: a record raised from inside the writing (a Qt
// message, a failure in a hook) is dropped instead of deadlocking on the writer's lock.
thread_local bool writing = false;

const char* level_name(Level level) {
  switch (level) {
    case Level::Debug: return "DEBUG";
    case Level::Info: return "INFO";
    case Level::Warning: return "WARNING";
    case Level::Error: return "ERROR";
    case Level::Critical: return "CRITICAL";
  }
  return "INFO";
}

// The dot keeps a mere common prefix out: "velora.sync" belongs to the package, "velorasync" does
// not.
bool in_package(std::string_view name) {
  return name == PACKAGE_LOGGER ||
         (name.size() > PACKAGE_LOGGER.size() && name.substr(0, PACKAGE_LOGGER.size()) == PACKAGE_LOGGER &&
          name[PACKAGE_LOGGER.size()] == '.');
}

std::string demangle(const char* mangled) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so it is released with free, not delete. A
  // name it cannot read is returned as it came.
  std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    &std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

std::string stack_text() {
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  // backtrace_symbols returns one block that holds both the array and its strings, so a single
  // free releases it all. It is null when memory runs out, and then each frame is shown as "?".
  std::unique_ptr<char*, decltype(&std::free)> names(::backtrace_symbols(frames, count), &std::free);
  std::string out = "Stack (most recent call first):";
  for (int i = 0; i < count; ++i) {
    out += "\n  ";
    out += names ? names.get()[i] : "?";
  }
  return out;
}

void write_stderr(std::string_view text) {
  while (!text.empty()) {
    // One write may take only part of the text, so the rest is sent again until nothing remains or
    // a write fails.
    ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string current_thread_name() {
  char name[16] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') return "?";
  return name;
}

[[noreturn]] void on_terminate() {
  static std::atomic<bool> once{false};
  // Only the first entry logs. A second one, say from another thread that fails meanwhile, goes
  // straight to the previous handler, and abort() follows should that handler return.
  if (!once.exchange(true)) {
    const Logger package = logger();
    if (std::exception_ptr failure = std::current_exception())
      package.log(Level::Error, "uncaught exception", describe(failure) + "\n" + stack_text());
    else package.log(Level::Error, "terminate called without an exception", stack_text());
  }
  if (std::terminate_handler previous = state().previous_terminate) previous();
  std::abort();
}

void qt_handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
  Level level;
  switch (type) {
    case QtWarningMsg: level = Level::Warning; break;
    case QtCriticalMsg: level = Level::Error; break;
    case QtFatalMsg: level = Level::Critical; break;
    // Debug and info messages of Qt end here: they reach neither the log nor standard error.
    default: return;
  }
  // `bare` points into this array, so the array must live as long as the view is used.
  const QByteArray utf8 = text.toUtf8();
  const std::string_view bare(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  logger().log(level, "qt: " + std::string(bare));
  write_stderr(std::string(bare) + "\n");
}

void install_hooks() {
  State& s = state();
  // The handler replaced here is kept because on_terminate() passes control on to it after
  // logging.
  s.previous_terminate = std::set_terminate(on_terminate);
  // Worker threads and clean-up code report through worker() and run_unraisable(), which
  // look at `installed`.
  try {
    qInstallMessageHandler(qt_handler);
  } catch (...) {
  }
}

const char* platform_name() {
#if defined(__APPLE__)
  return "darwin";
#elif defined(_WIN32)
  return "win32";
#elif defined(__linux__)
  return "linux";
#else
  return "unix";
#endif
}

}  // namespace

void Logger::log(Level level, std::string_view message, std::string_view trace) const noexcept {
  State& s = state();
  // The acquire pairs with the release in setup_logging(): a thread that sees the flag set also
  // sees the finished `file`, without taking a lock.
  if (writing || !s.installed.load(std::memory_order_acquire)) return;
  if (static_cast<int>(level) < s.level.load(std::memory_order_relaxed) || !in_package(name_)) return;
  writing = true;
  try {
    s.file->write(format_record(std::chrono::system_clock::now(), level, name_, message, trace));
  } catch (...) {
    // The log is never worth a failure of the code that logged.
  }
  // Reached after a failure too, since the catch swallows everything; a flag left set would
  // silence this thread for good.
  writing = false;
}

// Building the trace allocates and can throw before log() is entered, hence a try of its own. With
// a null failure the record is the message alone.
void Logger::exception(std::string_view message, std::exception_ptr failure) const noexcept {
  try {
    log(Level::Error, message, failure ? describe(failure) : std::string());
  } catch (...) {
  }
}

Logger logger(std::string_view name) { return Logger(std::string(name)); }

fs::path log_dir() {
  const fs::path dir = paths::support_dir() / "logs";
  paths::make_private_dirs(dir);
  ::chmod(dir.c_str(), 0700);
  return dir;
}

// Asking for the path also creates the folder, through log_dir(), and so can throw.
fs::path log_path() { return log_dir() / LOG_NAME; }

std::optional<fs::path> setup_logging(Level level) {
  State& s = state();
  std::lock_guard lock(s.setup);
  try {
    // A repeated call after success changes nothing, not even the level. After a failure the flag
    // is still false, so a later call tries again.
    if (s.installed.load()) return log_path();
    s.failure.clear();
    fs::path file;
    // The inner try keeps the reason the folder could not be made, for setup_failure() to tell.
    try {
      file = log_path();
    } catch (const std::exception& e) {
      s.failure = e.what();
      return std::nullopt;
    }
    s.file = log_writer::RotatingFile::open(file, LOG_LIMIT, LOG_BACKUPS, &s.failure);
    if (!s.file) return std::nullopt;
    s.level.store(static_cast<int>(level));
    // Must come after `file` and `level` are stored and before the first record below, which log()
    // would drop otherwise.
    s.installed.store(true, std::memory_order_release);
    install_hooks();
    logger().info("Orvane " + std::string(identity::VERSION) + " starting (Qt " + qVersion() + ", " + platform_name() +
                  ")");
    return file;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string setup_failure() {
  State& s = state();
  // setup_logging() may be rewriting the string on another thread, so it is copied out under the
  // lock.
  std::lock_guard lock(s.setup);
  return s.failure;
}

void allow_rollover() noexcept {
  State& s = state();
  // Called before set-up has succeeded, this does nothing and is not remembered, so
  // setup_logging() has to come first.
  if (s.installed.load(std::memory_order_acquire)) s.file->allow_rollover(true);
}

std::string format_record(std::chrono::system_clock::time_point when, Level level, std::string_view name,
                          std::string_view message, std::string_view trace) {
  const auto since = when.time_since_epoch();
  // floor, not truncation, keeps the milliseconds within 0 to 999 even before 1970: at -1 ms the
  // second is -1 and the rest is -1 + 1000 = 999.
  const std::time_t seconds = std::chrono::floor<std::chrono::seconds>(since).count();
  const auto millis = std::chrono::floor<std::chrono::milliseconds>(since).count() - seconds * 1000;
  // localtime_r takes the C library's zone lock: once per second and thread is enough.
  thread_local std::time_t cached_second = -1;
  thread_local std::tm local{};
  if (seconds != cached_second) {
    localtime_r(&seconds, &local);
    cached_second = seconds;
  }
  char head[64];
  // "%-7s" fills but does not cut: CRITICAL has eight letters and moves the name one column to the
  // right.
  const int n = std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d,%03d %-7s ", local.tm_year + 1900,
                              local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                              static_cast<int>(millis), level_name(level));
  // Message and trace are joined first so that one pass of redact() covers both; exception texts
  // in a trace may quote addresses as well.
  std::string body(message);
  if (!trace.empty()) {
    body += '\n';
    body += trace;
  }
  std::string out(head, static_cast<std::size_t>(n));
  out += name;
  out += ": ";
  out += log_redaction::redact(body);
  return out;
}

std::string describe(const std::exception_ptr& failure) {
  if (!failure) return {};
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return demangle(typeid(e).name()) + ": " + e.what();
  } catch (...) {
    // Something thrown that is no std::exception still has a type to name: `throw 42` gives "int".
    // The pointer is null for an exception from outside C++.
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? demangle(type->name()) : std::string("unknown exception");
  }
}

// Unlike describe(), leaves the type name out. A null failure and a thrown non-exception such as
// an int both give the fallback.
std::string what_of(const std::exception_ptr& failure, std::string_view fallback) {
  if (!failure) return std::string(fallback);
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return std::string(fallback);
  }
}

// The answer depends on the log being set up, not on the record being written: even when memory
// for the record runs out it is true, and worker() does not rethrow.
bool report_thread_failure(const std::exception_ptr& failure) noexcept {
  if (!state().installed.load(std::memory_order_acquire)) return false;
  try {
    logger().exception("uncaught exception in thread " + current_thread_name(), failure);
  } catch (...) {
  }
  return true;
}

// Runs on behalf of destructors, so a failure while building the report is swallowed as well.
void report_unraisable(std::string_view where, const std::exception_ptr& failure) noexcept {
  try {
    if (state().installed.load(std::memory_order_acquire))
      logger().exception("unraisable exception: " + std::string(where), failure);
    else write_stderr("unraisable exception: " + std::string(where) + "\n" + describe(failure) + "\n");
  } catch (...) {
  }
}

void set_thread_name(const std::string& name) noexcept {
  char cut[16] = {};
  // Copies at most 15 characters and leaves the last zero byte as terminator:
  // "orvane-calendar-sync" becomes "orvane-calendar". Linux refuses a longer name outright instead
  // of cutting it.
  name.copy(cut, 15);
  pthread_setname_np(pthread_self(), cut);
}

}  // namespace diagnostics
