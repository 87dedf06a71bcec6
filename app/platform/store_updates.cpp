#include "platform/store_updates.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#endif

namespace store_updates {

void ask_windows_to_restart_after_update(bool background) {
#ifdef Q_OS_WIN
  // Not after a crash or a hang: only the restart an update's install asks for.
  const std::wstring line = background ? std::wstring(BACKGROUND_ARG.begin(), BACKGROUND_ARG.end()) : std::wstring();
  RegisterApplicationRestart(line.c_str(), RESTART_NO_CRASH | RESTART_NO_HANG | RESTART_NO_REBOOT);
#else
  (void)background;
#endif
}

void forget_restart() {
#ifdef Q_OS_WIN
  UnregisterApplicationRestart();
#endif
}

}  // namespace store_updates
