#include "updates/store_updater.h"

#include <QMetaObject>

#include <cxxabi.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <typeinfo>

#include "platform/win_rt_store.h"
#include "system/diagnostics.h"

namespace store_updates {

namespace {

const diagnostics::Logger& log() {
  static const diagnostics::Logger logger = diagnostics::logger("velora.store_updates");
  return logger;
}

QString state_text(std::string_view state) { return QString::fromUtf8(state.data(), static_cast<qsizetype>(state.size())); }

std::string demangled(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace

std::string failure_text(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    const std::string what = e.what();
    return what.empty() ? demangled(typeid(e).name()) : what;
  } catch (...) {
    return "unknown error";
  }
}

// What the updater and its workers share. Workers hold it, never the updater: a result reaches
// the updater only through `post`, which the destructor closes, so nothing touches a deleted one.
struct StoreUpdater::Shared {
  std::atomic<bool> busy{false};
  std::atomic<bool> manual{false};
  std::mutex guard;
  StoreUpdater* owner = nullptr;

  // Runs `deliver` on the updater's thread, unless the updater is gone by then; Qt drops an event
  // posted to an object that is deleted before it runs.
  void post(std::function<void(StoreUpdater&)> deliver) {
    const std::lock_guard<std::mutex> hold(guard);
    if (!owner) return;
    StoreUpdater* target = owner;
    QMetaObject::invokeMethod(target, [target, deliver = std::move(deliver)] { deliver(*target); }, Qt::QueuedConnection);
  }
};

StoreUpdater::StoreUpdater(QObject* parent, std::shared_ptr<StoreBackend> backend, StoreUpdaterHooks hooks)
    : QObject(parent),
      shared_(std::make_shared<Shared>()),
      backend_(backend ? std::move(backend) : std::make_shared<WinRTStore>()),
      hooks_(std::move(hooks)) {
  qRegisterMetaType<store_updates::StoreCheck>();
  shared_->owner = this;
}

StoreUpdater::~StoreUpdater() {
  {
    const std::lock_guard<std::mutex> hold(shared_->guard);
    shared_->owner = nullptr;
  }
  threads_.stop_and_join();
}

bool StoreUpdater::busy() const { return shared_->busy.load(); }
bool StoreUpdater::manual_pending() const { return shared_->manual.load(); }

bool StoreUpdater::_start(const char* name, std::function<void()> body,
                          const std::function<void(const std::string&)>& failed) {
  try {
    if (hooks_.thread_gate) hooks_.thread_gate(name);
    threads_.start(name, std::move(body));
    return true;
  } catch (const std::system_error& e) {
    // Without this, busy would stay set and refuse every later request of the run.
    failed(failure_text(std::current_exception()));
    return false;
  }
}

bool StoreUpdater::check(bool manual) {
  // Before the busy test: a refused manual request is answered by the next check to end.
  if (manual) shared_->manual.store(true);
  if (shared_->busy.exchange(true)) return false;
  const auto answer_failure = [shared = shared_](const std::string& text) {
    log().warning("Store update check failed: " + text);
    const bool was_manual = shared->manual.exchange(false);
    shared->busy.store(false);
    shared->post([text = QString::fromStdString(text), was_manual](StoreUpdater& u) { emit u.check_failed(text, was_manual); });
  };
  return _start(
      "orvane-store-check",
      [shared = shared_, backend = backend_, answer_failure] {
        StoreCheck result;
        try {
          result = backend->check();
        } catch (...) {
          answer_failure(failure_text(std::current_exception()));
          return;
        }
        const bool was_manual = shared->manual.exchange(false);
        shared->busy.store(false);
        shared->post([result, was_manual](StoreUpdater& u) { emit u.checked(result, was_manual); });
      },
      answer_failure);
}

bool StoreUpdater::_state_request(const char* thread, const std::string& failure_log, StateCall call,
                                  void (StoreUpdater::*result)(QString)) {
  const auto finish = [shared = shared_, result](const QString& state) {
    shared->busy.store(false);
    shared->post([state, result](StoreUpdater& u) { emit (u.*result)(state); });
  };
  const auto failed = [finish, failure_log](const std::string& text) {
    log().warning(failure_log + text);
    finish(state_text(FAILED));
  };
  return _start(
      thread,
      [shared = shared_, backend = backend_, call = std::move(call), finish, failed] {
        const Progress progress = [shared](double fraction) {
          shared->post([fraction](StoreUpdater& u) { emit u.progress(fraction); });
        };
        std::string state;
        try {
          state = call(*backend, progress);
        } catch (...) {
          failed(failure_text(std::current_exception()));
          return;
        }
        finish(QString::fromStdString(state));
      },
      failed);
}

bool StoreUpdater::download() {
  if (shared_->busy.exchange(true)) return false;
  return _state_request("orvane-store-download", "Store update download failed: ",
                        [](StoreBackend& b, const Progress& p) { return b.download(p); }, &StoreUpdater::downloaded);
}

void StoreUpdater::_ask_restart(bool background) {
  try {
    hooks_.ask_restart(background);
  } catch (...) {
    log().warning("Store restart request failed: " + failure_text(std::current_exception()));
  }
}

void StoreUpdater::install(std::intptr_t hwnd) {
  if (shared_->busy.exchange(true)) return;
  _ask_restart(false);
  _state_request("orvane-store-install", "Store update install failed: ",
                 [hwnd](StoreBackend& b, const Progress& p) { return b.install(hwnd, p); }, &StoreUpdater::installed);
}

void StoreUpdater::install_silently(bool background) {
  if (shared_->busy.exchange(true)) return;
  _ask_restart(background);
  _state_request("orvane-store-install", "Store silent install failed: ",
                 [](StoreBackend& b, const Progress& p) { return b.install_silently(p); }, &StoreUpdater::installed);
}

void StoreUpdater::install_while_quitting(double timeout_s) {
  hooks_.forget_restart();
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  const auto failed = [done](const std::string& text) {
    log().warning("Store install at quit failed: " + text);
    done->set_value();
  };
  const bool started = _start(
      "orvane-store-install-quit",
      [backend = backend_, done, failed] {
        try {
          (void)backend->install_silently();
        } catch (...) {
          failed(failure_text(std::current_exception()));
          return;
        }
        done->set_value();
      },
      failed);
  // The worker is never joined: past the wait it ends with the process.
  if (started && timeout_s > 0) finished.wait_for(std::chrono::duration<double>(timeout_s));
}

}  // namespace store_updates
