// A data root and a runtime folder of the test's own, and a way to run the shell's probe
// program against them.
#pragma once

#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <test_locations.h>

#include "tests/support/app_test_support.h"

namespace shell_testing {

namespace fs = std::filesystem;

// Gives a test its own data and runtime folders and points the XDG variables at them, then runs
// programs that inherit those variables and collects their exit state and output. A ShellFolders
// must therefore exist before a probe starts and stay until it ends. The small readers at the end
// look at what a run left on disk.
class ShellFolders {
 public:
  ShellFolders()
      : data_(make(tmp_.file("data"))),
        runtime_(make(tmp_.file("run"))),
        data_env_("XDG_DATA_HOME", data_.string()),
        runtime_env_("XDG_RUNTIME_DIR", runtime_.string()),
        multiple_env_("ORVANE_ALLOW_MULTIPLE", std::nullopt) {}
  const fs::path& data_root() const { return data_; }
  const fs::path& runtime() const { return runtime_; }
  fs::path support() const { return data_ / "Orvane"; }

 private:
  static fs::path make(const fs::path& p) {
    fs::create_directories(p);
    // create_directories is subject to the umask; replacing the bits makes the mode exactly 0700
    // whatever the umask is.
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace);
    return p;
  }
  // Fields are built in this order, whatever the initializer list says: the folders need tmp_, and
  // the variables need the folders' paths.
  app_testing::TempDir tmp_;
  fs::path data_;
  fs::path runtime_;
  app_testing::ScopedEnv data_env_;
  app_testing::ScopedEnv runtime_env_;
  app_testing::ScopedEnv multiple_env_;
};

struct ProbeRun {
  int exit_code = -1;
  bool crashed = false;
  std::string out;
  std::string err;
};

// Starts the probe (or another of the tests' programs) with this process's environment (so the
// folders above apply).
inline void start_probe(QProcess& process, const QStringList& args,
                        const QString& program = QStringLiteral(ORVANE_SHELL_PROBE)) {
  process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  process.start(program, args);
}

inline ProbeRun run_probe(const QStringList& args, const QString& program = QStringLiteral(ORVANE_SHELL_PROBE)) {
  QProcess process;
  start_probe(process, args, program);
  // Ends the child's standard input, so a probe in "hold" mode reads end of file and quits instead
  // of waiting.
  process.closeWriteChannel();
  process.waitForFinished(30000);
  ProbeRun run;
  run.crashed = process.exitStatus() == QProcess::CrashExit;
  run.exit_code = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

inline std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  // With the error code a missing folder gives an empty set instead of an exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) names.insert(entry.path().filename().string());
  return names;
}

inline unsigned mode_of(const fs::path& p) {
  // Zeroed first, so a path that can't be read gives mode 0.
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

}  // namespace shell_testing
