// The application's log: one rotating file in the data folder, loggers named under "velora",
// and the hooks that send every uncaught failure and every Qt warning into it.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace diagnostics {

inline constexpr std::string_view LOG_NAME = "orvane.log";
inline constexpr std::string_view PACKAGE_LOGGER = "velora";
inline constexpr std::uint64_t LOG_LIMIT = 512000;
inline constexpr int LOG_BACKUPS = 2;

enum class Level : int { Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };

// A named logger. Records of "velora" and the loggers below it at the level set up or above
// reach the file; every other record, and every record before setup_logging, goes nowhere.
// Logging never throws and never blocks on anything but the writer's lock.
class Logger {
 public:
  explicit Logger(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  // `trace` follows the message on the lines after it, in the same record.
  void log(Level level, std::string_view message, std::string_view trace = {}) const noexcept;
  void debug(std::string_view message) const noexcept { log(Level::Debug, message); }
  void info(std::string_view message) const noexcept { log(Level::Info, message); }
  void warning(std::string_view message) const noexcept { log(Level::Warning, message); }
  void error(std::string_view message) const noexcept { log(Level::Error, message); }
  void critical(std::string_view message) const noexcept { log(Level::Critical, message); }
  // ERROR with the failure's type and message as the trace.
  void exception(std::string_view message, std::exception_ptr failure = std::current_exception()) const noexcept;

 private:
  std::string name_;
};

Logger logger(std::string_view name = PACKAGE_LOGGER);

// "logs" in the data folder, created (mode 0700) when missing; file-system errors throw.
std::filesystem::path log_dir();
std::filesystem::path log_path();

// Attaches the file and installs the hooks, once; answers the file, or none (and installs
// nothing) when the folder or the file cannot be made or opened. Until allow_rollover() it never
// rolls the file over: a record that finds no room waits for it, and is dropped by a copy that
// never holds the lock.
std::optional<std::filesystem::path> setup_logging(Level level = Level::Info);
// Why the last setup_logging made no log (empty when it made one).
std::string setup_failure();
// Called by the holder of the single-instance lock: only it may roll the file over.
void allow_rollover() noexcept;

// One record as written: local time with milliseconds, the level filled to seven characters,
// the logger's name, the message, then the trace lines. Secrets are taken out.
std::string format_record(std::chrono::system_clock::time_point when, Level level, std::string_view name,
                          std::string_view message, std::string_view trace = {});
// "type: message" of a failure.
std::string describe(const std::exception_ptr& failure);
// The failure's own message, for a person to read; `fallback` for one that carries none.
std::string what_of(const std::exception_ptr& failure, std::string_view fallback = "unknown error");

// Logs "uncaught exception in thread <name>" for a failure that escaped a worker; false when
// no log is set up, so the caller lets the runtime report it instead.
bool report_thread_failure(const std::exception_ptr& failure) noexcept;
// Logs "unraisable exception: <where>" (or tells standard error when no log is set up).
void report_unraisable(std::string_view where, const std::exception_ptr& failure) noexcept;
// Thread names are at most 15 characters; a longer one is cut.
void set_thread_name(const std::string& name) noexcept;

// The body of a worker thread: names the thread, runs `body`, and logs what escapes it
// instead of ending the process. std::thread t(diagnostics::worker("orvane-sync", fn));
template <typename F>
auto worker(std::string name, F body) {
  return [name = std::move(name), body = std::move(body)]() mutable {
    set_thread_name(name);
    try {
      body();
    } catch (...) {
      if (!report_thread_failure(std::current_exception())) throw;
    }
  };
}

// For clean-up code (destructors) that must not raise: runs `fn` and logs what escapes it.
template <typename F>
void run_unraisable(std::string_view where, F&& fn) noexcept {
  try {
    std::forward<F>(fn)();
  } catch (...) {
    report_unraisable(where, std::current_exception());
  }
}

}  // namespace diagnostics
