/*
 * Checks the relaunch helper, which starts a shell that polls the old process and then runs the
 * new command in its own place. One test plays this through with real processes: a forked child
 * acts as the old copy, and the relaunched command writes its argument, its open descriptors and
 * its session id to a file that the test reads back. The order matters: the file must be absent
 * while the child lives and may appear only once the child is killed and reaped.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "shell/relaunch.h"
#include "tests/support/app_test_support.h"

namespace {

// Polls for up to 10 seconds (200 times 50 ms). If the file never appears, the stream doesn't open
// and the result is an empty string.
std::string read_when_there(const std::filesystem::path& path) {
  for (int i = 0; i < 200 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Give the writer a moment to finish the line.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST(Relaunch, WordsAreTheScriptThePidAndTheCommand) {
  // After sh -c and the script, the next word becomes $0, here the pid 42, and "$@" is the rest.
  // The quotes keep the blank in the path inside one word.
  EXPECT_EQ(
      app::relaunch_words(42, {"/opt/Orvane App/orvane", "--x"}),
      (std::vector<std::string>{"/bin/sh", "-c", "while kill -0 \"$0\" 2>/dev/null; do sleep 0.2; done; exec \"$@\"",
                                "42", "/opt/Orvane App/orvane", "--x"}));
  EXPECT_FALSE(app::relaunch_command().empty());
}

TEST(Relaunch, WaitsForTheOldProcessThenStartsDetachedOnNull) {
  app_testing::TempDir dir;
  app_testing::ScopedEnv home("HOME", dir.path().string());
  const auto out = dir.file("started");
  // A descriptor without close-on-exec, as a lock file's would be.
  const int leaked = ::open(dir.file("lock").c_str(), O_CREAT | O_RDWR, 0600);
  // Numbers 0 to 2 are the standard streams, which the new process has open anyway, so finding one
  // of them there would prove nothing.
  ASSERT_GE(leaked, 3);

  const pid_t old = fork();
  ASSERT_GE(old, 0);
  if (old == 0) {
    ::pause();
    _exit(0);
  }
  // The new command is itself an sh -c, so in this script $0 is the output path and $1 is "a b".
  const std::string script = "{ echo \"$1\"; ls /proc/$$/fd; ps -o sid= -p $$; } > \"$0\"";
  const pid_t waiter = app::spawn_detached(app::relaunch_words(old, {"/bin/sh", "-c", script, out.string(), "a b"}));
  // Long enough for two of the waiter's 0.2 second polls.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(std::filesystem::exists(out));  // the old one still runs

  ::kill(old, SIGTERM);
  ::waitpid(old, nullptr, 0);  // a zombie would still pass kill -0
  const std::string text = read_when_there(out);
  ::waitpid(waiter, nullptr, 0);
  ::close(leaked);
  ASSERT_FALSE(text.empty());
  std::istringstream lines(text);
  std::string first;
  std::getline(lines, first);
  EXPECT_EQ(first, "a b");
  std::vector<std::string> fds;
  std::string line;
  while (std::getline(lines, line)) fds.push_back(line);
  ASSERT_FALSE(fds.empty());
  const std::string sid = fds.back();
  // The last line came from ps; what remains are the descriptor numbers listed by ls.
  fds.pop_back();
  EXPECT_EQ(std::find(fds.begin(), fds.end(), std::to_string(leaked)), fds.end());
  // Its own session: the session id is its own pid, not this test's session.
  EXPECT_NE(std::stol(sid), static_cast<long>(getsid(0)));
}

TEST(Relaunch, AMissingProgramThrows) { EXPECT_THROW(app::spawn_detached({"/nonexistent/orvane"}), std::system_error); }
