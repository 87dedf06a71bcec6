// Starting this program again once this copy has ended: the running copy holds the
// single-instance lock, so a separate waiting process starts the new one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace app {

// Waits until the pid in $0 is gone, then becomes the command in "$@", word for word.
inline constexpr std::string_view RELAUNCH_SCRIPT = R"(while kill -0 "$0" 2>/dev/null; do sleep 0.2; done; exec "$@")";

// The waiting process's argument words: /bin/sh, -c, the script, `pid`, then `command`.
std::vector<std::string> relaunch_words(pid_t pid, const std::vector<std::string>& command);

// The command that starts this program again: the executable alone in a packaged build, with
// this run's arguments in a development run. There is no application bundle on Linux.
std::vector<std::string> relaunch_command();

// Starts `words` in a session of its own, on /dev/null, with no descriptor of this process
// but the three streams (an inherited lock descriptor would keep the new copy out). Neither
// waited for nor kept. Throws std::system_error when it cannot be started.
pid_t spawn_detached(const std::vector<std::string>& words);

class Relauncher {
 public:
  virtual ~Relauncher() = default;
  // Throws when the waiting process cannot be started.
  virtual void relaunch_after_exit() = 0;
};

// The real one: spawn_detached(relaunch_words(getpid(), relaunch_command())).
class ProcessRelauncher : public Relauncher {
 public:
  void relaunch_after_exit() override;
};

}  // namespace app
