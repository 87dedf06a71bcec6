/*
 * Runs the Store's check, download and install requests and reduces their outcomes to state texts.
 * check() fetches the update list and keeps it; the other operations send that same list, so they
 * depend on an earlier check(). The Store context is made on first use and shared by later calls.
 * Exceptions from the services reach the caller, except where silent support is queried or
 * progress is reported.
 */
#include "platform/win_rt_store.h"

#include <stdexcept>

#include "system/diagnostics.h"

namespace store_updates {

namespace {

class UnavailableServices : public StoreServices {
 public:
  // Being [[noreturn]], it lets overrides with a result type end without a return.
  [[noreturn]] static void refuse() { throw std::runtime_error("The Microsoft Store isn't available here."); }
  Context context() override { refuse(); }
  std::vector<StoreUpdate> available_updates(const Context&) override { refuse(); }
  bool can_silently_download(const Context&) override { refuse(); }
  std::optional<OverallState> run(const Context&, StoreRequest, const std::vector<StoreUpdate>&,
                                  const ProgressHook*) override {
    refuse();
  }
  void load_window_initialization() override { refuse(); }
  void initialize_with_window(const Context&, std::intptr_t) override { refuse(); }
};

// The fourth part is dropped: {1, 4, 2, 0} reads "1.4.2". An unreadable version gives an empty
// text.
std::string version_text(const StoreUpdate& update) {
  if (!update.version) return "";
  const auto& v = *update.version;
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
}

}  // namespace

#ifndef Q_OS_WIN
std::unique_ptr<StoreServices> system_store_services() { return std::make_unique<UnavailableServices>(); }
#endif

WinRTStore::WinRTStore() : WinRTStore(system_store_services()) {}

WinRTStore::WinRTStore(std::unique_ptr<StoreServices> services) : services_(std::move(services)) {}

const StoreServices::Context& WinRTStore::_ctx() {
  // If context() throws, _context stays empty and the next operation tries again.
  if (!_context) _context = services_->context();
  return _context;
}

std::string WinRTStore::_state(const std::optional<OverallState>& state) {
  if (!state) throw std::runtime_error("The Store's answer has no overall state.");
  switch (*state) {
    case OverallState::Completed: return std::string(COMPLETED);
    case OverallState::Canceled: return std::string(CANCELED);
    // Error and Other both end as FAILED.
    default: return std::string(FAILED);
  }
}

std::optional<ProgressHook> WinRTStore::_watch(const Progress& progress) {
  if (!progress) return std::nullopt;
  ProgressHook hook;
  // The callable is copied, so the hook doesn't depend on the caller's reference.
  hook.event = [progress](const std::function<double()>& total) {
    // A broken event or a failing callable costs that event only.
    try {
      progress(total());
    } catch (...) {
    }
  };
  hook.unavailable = [](const std::string& why) {
    diagnostics::logger("velora.store_updates").debug("Store progress not available: " + why);
  };
  return hook;
}

std::optional<OverallState> WinRTStore::_run(StoreRequest request, const Progress& progress) {
  const std::optional<ProgressHook> hook = _watch(progress);
  // The hook is a local, valid only until run() returns. Callers have already made sure that
  // _updates holds a list.
  return services_->run(_ctx(), request, *_updates, hook ? &*hook : nullptr);
}

StoreCheck WinRTStore::check() {
  std::vector<StoreUpdate> updates = services_->available_updates(_ctx());
  // Replaced only after the query succeeds; a throw leaves the earlier list in place.
  _updates = std::move(updates);
  StoreCheck out;
  out.count = static_cast<int>(_updates->size());
  // One mandatory update makes the whole check mandatory.
  for (const StoreUpdate& update : *_updates) out.mandatory = out.mandatory || update.mandatory;
  try {
    out.silent = services_->can_silently_download(_ctx());
  } catch (...) {
    // A failed query counts as no silent support, so the updates found are still reported.
    out.silent = false;
  }
  if (!_updates->empty()) out.version = version_text(_updates->front());
  return out;
}

std::string WinRTStore::download(const Progress& progress) {
  if (!_updates || _updates->empty()) return std::string(FAILED);
  return _state(_run(StoreRequest::SilentDownload, progress));
}

std::string WinRTStore::install_silently(const Progress& progress) {
  if (!_updates || _updates->empty()) return std::string(FAILED);
  return _state(_run(StoreRequest::SilentDownloadAndInstall, progress));
}

std::string WinRTStore::install(std::intptr_t hwnd, const Progress& progress) {
  // Comes before the list is looked at, so a loading failure throws even with nothing to install.
  services_->load_window_initialization();
  // An empty or unfetched list counts as done here, whereas the silent operations answer FAILED.
  if (!_updates || _updates->empty()) return std::string(COMPLETED);
  const StoreServices::Context& context = _ctx();
  // The window has to be attached before the request starts, since the Store's dialogs need an
  // owner in a desktop program.
  if (hwnd != 0) services_->initialize_with_window(context, hwnd);
  return _state(_run(StoreRequest::DownloadAndInstall, progress));
}

}  // namespace store_updates
