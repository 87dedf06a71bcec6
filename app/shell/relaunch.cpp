#include "shell/relaunch.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cerrno>
#include <system_error>

#include "system/paths.h"

extern char** environ;

namespace app {

std::vector<std::string> relaunch_words(pid_t pid, const std::vector<std::string>& command) {
  std::vector<std::string> words{"/bin/sh", "-c", std::string(RELAUNCH_SCRIPT), std::to_string(pid)};
  words.insert(words.end(), command.begin(), command.end());
  return words;
}

std::vector<std::string> relaunch_command() {
  std::vector<std::string> command{QCoreApplication::applicationFilePath().toStdString()};
  if (!paths::is_frozen()) {
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) command.push_back(args[i].toStdString());
  }
  return command;
}

namespace {

// Owns the spawn attributes and file actions for the one call.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
};

void check(int rc, const char* what) {
  if (rc != 0) throw std::system_error(rc, std::generic_category(), what);
}

}  // namespace

pid_t spawn_detached(const std::vector<std::string>& words) {
  if (words.empty()) throw std::system_error(EINVAL, std::generic_category(), "nothing to start");
  SpawnSetup setup;
  check(posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSID), "spawn attributes");
  for (int fd = 0; fd <= 2; ++fd)
    check(posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0),
          "spawn streams");
  check(posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3), "spawn descriptors");
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  check(posix_spawn(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), environ), "spawn");
  return pid;
}

void ProcessRelauncher::relaunch_after_exit() { spawn_detached(relaunch_words(getpid(), relaunch_command())); }

}  // namespace app
