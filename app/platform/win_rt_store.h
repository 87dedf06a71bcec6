// The Microsoft Store backend: the Store's rules written once in plain C++ over StoreServices,
// one small call per Store request; the Windows side of those calls is built on Windows only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store_updates.h"

namespace store_updates {

// One available update as the Store returned it: opaque but for its flag and version.
struct StoreUpdate {
  std::shared_ptr<void> handle;                            // the Store's own update object
  bool mandatory = false;                                  // the publisher marked it required
  std::optional<std::array<std::uint16_t, 4>> version{};  // the package's, when readable
};

// How a download or install request ended; none when the result carried no overall state.
enum class OverallState { Completed, Canceled, Error, Other };

// The three requests that take the update list.
enum class StoreRequest {
  SilentDownload,            // TrySilentDownloadStorePackageUpdatesAsync
  SilentDownloadAndInstall,  // TrySilentDownloadAndInstallStorePackageUpdatesAsync
  DownloadAndInstall,        // RequestDownloadAndInstallStorePackageUpdatesAsync
};

// Progress reporting attached to one request. `event` gets a reader of each event's
// TotalDownloadProgress (the reader may throw); `unavailable` is told why when no handler could
// be attached, and the request goes on without.
struct ProgressHook {
  std::function<void(const std::function<double()>& total)> event;
  std::function<void(const std::string& why)> unavailable;
};

// The Store itself. Every call blocks its thread until the Store answers (initialising the
// thread's apartment first) and throws what the Store raised.
class StoreServices {
 public:
  using Context = std::shared_ptr<void>;
  virtual ~StoreServices() = default;
  // StoreContext.GetDefault, loading the Store's namespace.
  virtual Context context() = 0;
  // GetAppAndOptionalStorePackageUpdatesAsync.
  virtual std::vector<StoreUpdate> available_updates(const Context& context) = 0;
  // CanSilentlyDownloadStorePackageUpdates; throws when it can't be read.
  virtual bool can_silently_download(const Context& context) = 0;
  // Starts the request with the whole list in its order, attaches `hook` when given, waits.
  virtual std::optional<OverallState> run(const Context& context, StoreRequest request,
                                          const std::vector<StoreUpdate>& updates, const ProgressHook* hook) = 0;
  // Loads the window-initialisation facility; throws when it can't be loaded.
  virtual void load_window_initialization() = 0;
  // IInitializeWithWindow on the context.
  virtual void initialize_with_window(const Context& context, std::intptr_t hwnd) = 0;
};

// The system's Store: the Windows Runtime's on Windows; elsewhere every call throws "The
// Microsoft Store isn't available here.".
std::unique_ptr<StoreServices> system_store_services();

class WinRTStore : public StoreBackend {
 public:
  // Touches nothing of the Store until an operation runs.
  WinRTStore();
  explicit WinRTStore(std::unique_ptr<StoreServices> services);

  StoreCheck check() override;
  std::string download(const Progress& progress = {}) override;
  std::string install_silently(const Progress& progress = {}) override;
  std::string install(std::intptr_t hwnd, const Progress& progress = {}) override;

  // The overall state as a state text; none raises.
  static std::string _state(const std::optional<OverallState>& state);

 private:
  const StoreServices::Context& _ctx();
  std::optional<OverallState> _run(StoreRequest request, const Progress& progress);
  static std::optional<ProgressHook> _watch(const Progress& progress);

  std::unique_ptr<StoreServices> services_;
  StoreServices::Context _context;
  std::optional<std::vector<StoreUpdate>> _updates;
};

}  // namespace store_updates
