// The Store package's updates: Store checks and their answers, the quiet download and the
// "ready" offer, installs from the tray and at quit, the Store screens' keys, and the required
// update with its progress, restart and retries.
#include "widgets/update_controller.h"

namespace update_dialog {

void UpdateController::install_on_quit() {}
void UpdateController::_check_store(bool) {}
void UpdateController::_install_if_ready() {}
void UpdateController::_on_store_action(const QString&) {}
void UpdateController::_finish_store_critical() {}
void UpdateController::_store_critical_run() {}
void UpdateController::_show_store(const QString&) {}
void UpdateController::_on_store_checked(const store_updates::StoreCheck&, bool) {}
void UpdateController::_on_store_check_failed(const QString&, bool) {}
void UpdateController::_on_store_downloaded(const QString&) {}
void UpdateController::_on_store_installed(const QString&) {}
void UpdateController::_on_store_progress(double) {}
store_updates::StoreUpdater* UpdateController::_store() { return _store_updater.data(); }
bool UpdateController::_window_hidden() const { return false; }
void UpdateController::_when_clear(std::function<void()>) {}
void UpdateController::_ask_store_optional() {}
void UpdateController::_ask_store_ready() {}
void UpdateController::_store_install() {}
void UpdateController::_start_store_critical(bool) {}
void UpdateController::_say_restarting() {}
void UpdateController::_store_critical_downloaded() {}
void UpdateController::_store_critical_failed(const QString&) {}
void UpdateController::_end_store_critical() {}
void UpdateController::_hide_store_panel() {}

}  // namespace update_dialog
