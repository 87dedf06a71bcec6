// Microsoft Store package updates as the store updater sees them: the answer to a check, the
// three states a download or install ends in, the backend it calls on its worker threads, and
// the restart Windows performs after closing the program for an update.
#pragma once

#include <QMetaType>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace store_updates {

inline constexpr std::string_view COMPLETED = "completed";
inline constexpr std::string_view CANCELED = "canceled";
inline constexpr std::string_view FAILED = "failed";

// The argument of a restart that brings the program back in the tray, as it was.
inline constexpr std::string_view BACKGROUND_ARG = "--background";

// One check's answer.
struct StoreCheck {
  int count = 0;          // updates for the package and its optional packages
  bool mandatory = false;  // any of them marked required by the publisher
  bool silent = false;     // the Store allows downloading without asking
  std::string version;     // "major.minor.build" of the first update; "" when none or unreadable
  bool operator==(const StoreCheck&) const = default;
};

// The fraction done, 0 to 1, as the Store reports it; may be called from any thread. Empty:
// no progress wanted.
using Progress = std::function<void(double)>;

// What the store updater calls, one operation per worker thread. Results are the state texts;
// failures are exceptions.
class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  virtual StoreCheck check() = 0;
  virtual std::string download(const Progress& progress = {}) = 0;
  virtual std::string install_silently(const Progress& progress = {}) = 0;
  // `hwnd`: the window the Store's own progress window stands over; 0 for none.
  virtual std::string install(std::intptr_t hwnd, const Progress& progress = {}) = 0;
};

// Has Windows start the program again after closing it to install an update, in the tray when
// `background`; withdrawn by forget_restart. Elsewhere both do nothing.
void ask_windows_to_restart_after_update(bool background = false);
void forget_restart();

}  // namespace store_updates

Q_DECLARE_METATYPE(store_updates::StoreCheck)
