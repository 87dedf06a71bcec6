// Critical updates with their timed retries, and the in-place install: the download on its own
// thread with progress in the panel, the wait for sheets and the check mark, the swap and quit.
#include "widgets/update_controller.h"

namespace update_dialog {

void UpdateController::_start_critical(const updates::UpdateInfo&) {}
void UpdateController::_schedule_retry() {}
void UpdateController::_show_countdown() {}
void UpdateController::_retry_critical() {}

void UpdateController::_install(const updates::UpdateInfo&) {}
bool UpdateController::_current(const InstallJob*) const { return false; }
void UpdateController::_cancel_install() {}
void UpdateController::_install_progress(InstallJob*, int) {}
void UpdateController::_install_ready(InstallJob*, const std::filesystem::path&) {}
void UpdateController::_finish_install() {}
void UpdateController::_install_failed(InstallJob*, const QString&, std::optional<updates::UpdateInfo>) {}

}  // namespace update_dialog
