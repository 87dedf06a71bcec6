// One running copy per data folder: a lock file that names its process, and a local socket
// through which a later launch asks the running copy to bring its window forward.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace single_instance {

inline constexpr int LOCK_TRY_MS = 200;
inline constexpr int ASK_TIMEOUT_MS = 800;
// A copy that took the lock a moment ago may not listen yet: a later launch keeps asking.
inline constexpr int HAND_OVER_BUDGET_MS = 2000;
inline constexpr int HAND_OVER_PAUSE_MS = 100;

// The lock could not be taken for another reason than another copy: its text names the data
// folder and the cause.
struct LockError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The held lock on "orvane.lock" in the data folder (kept for the life of the program; it
// frees the file when it goes), or none when a live process of this host holds it. A lock file
// that names no live process here (empty, garbled, another host's, an earlier boot's) is
// taken over. With ORVANE_ALLOW_MULTIPLE set, an unlocked lock object and no file. Only a copy
// that gets a lock here may roll the log over. A lock that cannot be written throws LockError;
// errors making the data folder throw too.
std::unique_ptr<QLockFile> acquire();
// "orvane-" and the first 12 hex digits of the SHA-1 of the data folder's path text.
QString server_name();
// That name inside the user's runtime folder ($XDG_RUNTIME_DIR, else Qt's per-user one),
// never in the shared temp folder where another user could take the name first.
QString server_path();
// Sends "show\n" to the running copy; true when it was handed over whole. Blocks up to
// twice `timeout_ms`.
bool ask_running_copy_to_show(int timeout_ms = ASK_TIMEOUT_MS);
// Asks again after short pauses until it is heard or `budget_ms` has passed.
bool hand_over_to_running_copy(int budget_ms = HAND_OVER_BUDGET_MS);
// Listens (owner-only) for later launches and calls `on_show` on this thread for each one
// that asks. A server that could not listen is returned as it is, without a handler.
std::unique_ptr<QLocalServer> listen(std::function<void()> on_show);

}  // namespace single_instance
