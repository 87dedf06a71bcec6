// The Store calls of StoreServices over Windows.Services.Store through C++/WinRT. Built on
// Windows only; every call initialises the calling thread's apartment (a failure ignored) and
// waits for its request on that thread.
#ifdef Q_OS_WIN
#include <windows.h>
#include <shobjidl.h>

#include <winrt/Windows.ApplicationModel.h>
#include <winrt/Windows.Foundation.Collections.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Services.Store.h>

#include "platform/win_rt_store.h"

namespace store_updates {

namespace {

namespace wss = winrt::Windows::Services::Store;

// C++/WinRT throws when the thread already belongs to an apartment of another kind; swallowing
// that lets the call go on in the existing one.
void init_apartment() noexcept {
  try {
    winrt::init_apartment(winrt::apartment_type::multi_threaded);
  } catch (...) {
  }
}

// The cast is unchecked: the context must be non-null and come from context() below.
wss::StoreContext& context_of(const StoreServices::Context& context) {
  return *static_cast<wss::StoreContext*>(context.get());
}

// The specific error states fold into Error. States of a request still under way, such as Pending
// or Downloading, have no case and become Other.
OverallState overall(wss::StorePackageUpdateState state) {
  switch (state) {
    case wss::StorePackageUpdateState::Completed: return OverallState::Completed;
    case wss::StorePackageUpdateState::Canceled: return OverallState::Canceled;
    case wss::StorePackageUpdateState::ErrorLowBattery:
    case wss::StorePackageUpdateState::ErrorWiFiRecommended:
    case wss::StorePackageUpdateState::ErrorWiFiRequired:
    case wss::StorePackageUpdateState::OtherError: return OverallState::Error;
    default: return OverallState::Other;
  }
}

// Store objects travel through the plain C++ interface as shared_ptr<void>. Each is boxed here
// with its real type, so the right destructor runs, and is cast back to that type here.
class WindowsStoreServices : public StoreServices {
 public:
  Context context() override {
    init_apartment();
    return std::make_shared<wss::StoreContext>(wss::StoreContext::GetDefault());
  }

  std::vector<StoreUpdate> available_updates(const Context& context) override {
    init_apartment();
    // get() blocks until the Store answers and rethrows a failed request as an exception.
    const auto found = context_of(context).GetAppAndOptionalStorePackageUpdatesAsync().get();
    std::vector<StoreUpdate> out;
    for (const wss::StorePackageUpdate& update : found) {
      StoreUpdate entry;
      entry.handle = std::make_shared<wss::StorePackageUpdate>(update);
      entry.mandatory = update.Mandatory();
      // The version is optional: when reading it throws, the update stays in the list without one.
      // Mandatory() is read outside this block, so its failure ends the whole query.
      try {
        const auto v = update.Package().Id().Version();
        entry.version = std::array<std::uint16_t, 4>{v.Major, v.Minor, v.Build, v.Revision};
      } catch (...) {
      }
      out.push_back(std::move(entry));
    }
    return out;
  }

  bool can_silently_download(const Context& context) override {
    init_apartment();
    return context_of(context).CanSilentlyDownloadStorePackageUpdates();
  }

  std::optional<OverallState> run(const Context& context, StoreRequest request, const std::vector<StoreUpdate>& updates,
                                  const ProgressHook* hook) override {
    init_apartment();
    std::vector<wss::StorePackageUpdate> items;
    // Copies a reference to the Store's own object, not the update itself, so the request gets the
    // very objects the query returned. Each handle must be one that available_updates() made.
    for (const StoreUpdate& update : updates) items.push_back(*static_cast<wss::StorePackageUpdate*>(update.handle.get()));
    const auto list = winrt::single_threaded_vector(std::move(items));
    wss::StoreContext& store = context_of(context);
    // The three requests share this operation type, so the progress and waiting code below serves
    // them all. It starts as null and the switch fills it in.
    winrt::Windows::Foundation::IAsyncOperationWithProgress<wss::StorePackageUpdateResult, wss::StorePackageUpdateStatus>
        operation{nullptr};
    switch (request) {
      case StoreRequest::SilentDownload: operation = store.TrySilentDownloadStorePackageUpdatesAsync(list); break;
      case StoreRequest::SilentDownloadAndInstall:
        operation = store.TrySilentDownloadAndInstallStorePackageUpdatesAsync(list);
        break;
      case StoreRequest::DownloadAndInstall: operation = store.RequestDownloadAndInstallStorePackageUpdatesAsync(list); break;
    }
    // The request is already running at this point, so failing to attach a handler costs the
    // progress reports but not the download or install.
    if (hook) {
      try {
        // The handler owns a copy of the callable and doesn't reach back through `hook`.
        operation.Progress([event = hook->event](const auto&, const wss::StorePackageUpdateStatus& status) {
          // The reader refers to this event's status and must be called before the event callback
          // returns.
          event([&status] { return static_cast<double>(status.TotalDownloadProgress); });
        });
      } catch (const winrt::hresult_error& e) {
        hook->unavailable(winrt::to_string(e.message()));
      }
    }
    const wss::StorePackageUpdateResult result = operation.get();
    // A null result becomes an empty state, which WinRTStore::_state turns into an exception.
    if (!result) return std::nullopt;
    return overall(result.OverallState());
  }

  // IInitializeWithWindow is part of every Windows the package installs on.
  void load_window_initialization() override {}

  void initialize_with_window(const Context& context, std::intptr_t hwnd) override {
    // as() throws when the context lacks the interface, and check_hresult throws when Initialize
    // fails, so either one stops the install before its request starts.
    const auto init = context_of(context).as<::IInitializeWithWindow>();
    winrt::check_hresult(init->Initialize(reinterpret_cast<HWND>(hwnd)));
  }
};

}  // namespace

std::unique_ptr<StoreServices> system_store_services() { return std::make_unique<WindowsStoreServices>(); }

}  // namespace store_updates
#endif
