// Wired by the construction; their own work comes with the icons, list windows and account
// libraries. Each notes the call.
#include "shell/app_runtime.h"

namespace app {

void AppRuntime::_apply_dock_icon() { _stub("_apply_dock_icon"); }
void AppRuntime::_show_dock_rings(const main_window::RingFractions& rings) {
  // Kept before the call is noted, so the latest fractions stay in the object.
  _dock_rings = rings;
  _stub("_show_dock_rings");
}
void AppRuntime::open_genre_window(const std::string&) { _stub("open_genre_window"); }
void AppRuntime::_genre_window_closed(const std::string& genre_id) {
  // An id without an entry leaves the map as it is. The id is not read after this line, which
  // matters if a caller passes a reference into the erased entry.
  genre_windows.erase(genre_id);
  _stub("_genre_window_closed");
}
void AppRuntime::_on_main_usable(bool) { _stub("_on_main_usable"); }
void AppRuntime::_on_cloud_state() { _stub("_on_cloud_state"); }
void AppRuntime::_release_reminders() { _stub("_release_reminders"); }
void AppRuntime::_show_whats_new_once() { _stub("_show_whats_new_once"); }
void AppRuntime::_restore_genre_windows() { _stub("_restore_genre_windows"); }
bool AppRuntime::_confirm_adopt(const std::string&) {
  _stub("_confirm_adopt");
  // Answers no without asking anyone, so a caller sees the adoption as declined.
  return false;
}
bool AppRuntime::_switch_library(const std::string&, const std::string&) {
  _stub("_switch_library");
  // Both arguments are ignored and false tells the caller that no switch took place.
  return false;
}
void AppRuntime::open_reviewer_demo() { _stub("open_reviewer_demo"); }

}  // namespace app
