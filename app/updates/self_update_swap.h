// The in-place update's second half: the script that, once this process has ended, moves the
// checked bundle over the running one (keeping the old one until the new one is in place, and
// putting it back when the move fails) and reopens the program; and its staging.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace self_update {

// The text as one shell word: unchanged when made only of ASCII letters, digits and
// _@%+=:,./- ; otherwise in single quotes, each ' written as '"'"'. The empty text is ''.
// The only way a path reaches the script's text.
std::string shell_quote(std::string_view text);

// Beside `old_app`: its name without the extension, then ".previous.app".
std::filesystem::path backup_path(const std::filesystem::path& old_app);

// A new private (0700) folder "orvane-update-XXXXXX" in the temporary folder ($TMPDIR, else
// the system's). std::system_error when it cannot be made.
std::filesystem::path new_update_folder();

// Named fields, so that no path can take another's place.
struct ScriptPaths {
  pid_t pid = 0;
  std::filesystem::path old_app;
  std::filesystem::path new_app;
};

// Twelve lines: wait (about a minute at most) for `pid` to end, drop a leftover backup, move
// the old bundle aside and the new one in, drop the backup once the new one is there or put
// the old one back whole, then `open` the old path.
std::string helper_script(const ScriptPaths& paths);

struct RelaunchArgs {
  std::filesystem::path new_app;
  std::filesystem::path old_app;
  // None or 0: this process.
  std::optional<pid_t> pid;
};

// Writes "swap.sh" into a new update folder and starts it with /bin/bash in a session of its
// own, on /dev/null, holding none of this process's descriptors; answers the script's path.
// Every failure passes as std::system_error; a folder already made stays. The caller quits.
std::filesystem::path install_and_relaunch(const RelaunchArgs& args);

}  // namespace self_update
