#include "updates/self_update_swap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "shell/relaunch.h"
#include "system/diagnostics.h"
#include "updates/self_update.h"

namespace self_update {

namespace fs = std::filesystem;

namespace {

bool plain_word_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// Closes `fd` and raises the error that came before the close.
[[noreturn]] void close_and_fail(int fd, const std::string& what) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
  fail(what);
}

// Writes all of `text` to a file that must not exist yet (nor be a link), then gives it 0700.
void write_script(const fs::path& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) fail(path.string());
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) close_and_fail(fd, path.string());
    done += static_cast<std::size_t>(n);
  }
  // The umask may have taken bits off the mode asked at creation.
  if (::fchmod(fd, 0700) != 0) close_and_fail(fd, path.string());
  if (::close(fd) != 0) fail(path.string());
}

}  // namespace

std::string shell_quote(std::string_view text) {
  if (!text.empty() && std::all_of(text.begin(), text.end(), plain_word_char)) return std::string(text);
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') quoted += "'\"'\"'";
    else quoted += c;
  }
  return quoted + "'";
}

fs::path backup_path(const fs::path& old_app) {
  return old_app.parent_path() / (old_app.stem().string() + ".previous.app");
}

fs::path new_update_folder() {
  std::string pattern = (fs::temp_directory_path() / "orvane-update-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) fail(pattern);
  return pattern;
}

std::string helper_script(const ScriptPaths& paths) {
  const std::string old_app = shell_quote(paths.old_app.string());
  const std::string new_app = shell_quote(paths.new_app.string());
  const std::string backup = shell_quote(backup_path(paths.old_app).string());
  const std::string pid = std::to_string(paths.pid);
  std::string s;
  s += "#!/bin/bash\n";
  s += "# Orvane self-update: wait for the app to quit, swap in the new version, reopen it.\n";
  s += "for _ in $(seq 1 600); do kill -0 " + pid + " 2>/dev/null || break; sleep 0.1; done\n";
  s += "rm -rf " + backup + "\n";
  s += "if mv " + old_app + " " + backup + "; then\n";
  s += "  if mv " + new_app + " " + old_app + "; then\n";
  s += "    rm -rf " + backup + "\n";
  s += "  else\n";
  // A move across file systems can fail after writing part of the old path; a plain move of
  // the backup would then land inside that partial folder.
  s += "    rm -rf " + old_app + "; mv " + backup + " " + old_app + "\n";
  s += "  fi\n";
  s += "fi\n";
  s += "open " + old_app + "\n";
  return s;
}

fs::path install_and_relaunch(const RelaunchArgs& args) {
  const fs::path script = new_update_folder() / "swap.sh";
  const pid_t pid = args.pid.value_or(0) != 0 ? *args.pid : ::getpid();
  write_script(script, helper_script({.pid = pid, .old_app = args.old_app, .new_app = args.new_app}));
  // Detached and holding nothing of ours: an inherited library or lock descriptor would keep
  // the reopened program out.
  app::spawn_detached({"/bin/bash", script.string()});
  log().info("update to " + args.new_app.filename().string() + " staged; relaunching");
  return script;
}

}  // namespace self_update
