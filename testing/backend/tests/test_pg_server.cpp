// The server's life: the fixture's set-up stops what a killed run left, its clean-up leaves
// nothing, and a test program run directly takes its server with it when it is killed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <backend/pg_server.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A zombie still answers signal 0, so the state letter in /proc decides: 'Z' counts as not
// running. The name in parentheses may itself hold a ')', hence the search from the end; in "42
// (a) b) Z 1" the letter sits two places after the last one. A pid of 0 or less is turned away
// first, because kill would take it for a process group. An unreadable stat counts as running.
bool running(pid_t pid) {
  if (pid <= 0 || ::kill(pid, 0) != 0) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

// Looks at the process before the clock, so one that is already gone passes even with a limit of
// zero.
bool gone_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (running(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Processes whose command line names `text`.
std::vector<pid_t> processes_naming(const std::string& text) {
  std::vector<pid_t> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline");
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The kernel ends each argument with a NUL; with spaces in their place, `text` may also span
    // two arguments. A process that ended since the listing reads as an empty line and does not
    // match.
    for (char& c : line) {
      if (c == '\0') c = ' ';
    }
    if (line.find(text) != std::string::npos && running(std::stoi(name))) out.push_back(std::stoi(name));
  }
  return out;
}

// The processes whose parent is `pid`.
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // In "812 (postgres) S 790 ..." the parent's pid, 790, starts four places after the ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    // After ") S ": the parent's pid.
    if (std::atol(stat.c_str() + close + 4) == pid) out.push_back(std::stoi(name));
  }
  return out;
}

// Gives back the wait status and not the exit code: 0 still means success, but an exit code of 1
// arrives as 256. Each argument is quoted for the shell, so none may hold a single quote.
int run(const std::vector<std::string>& argv) {
  std::string command;
  for (const auto& a : argv) command += "'" + a + "' ";
  return std::system((command + ">/dev/null 2>&1").c_str());
}

// The pid keeps two test programs running at once apart, and makes the path a text that
// processes_naming can search for.
fs::path scratch(const char* what) {
  return fs::temp_directory_path() / ("orvane-pg-test-" + std::string(what) + "-" + std::to_string(::getpid()));
}

TEST(BackendServer, SetUpStopsTheServerAKilledRunLeftAndCleanUpLeavesNothing) {
  const fs::path dir = scratch("fixture");
  ASSERT_EQ(run({ORVANE_BACKEND_SERVER, "setup", dir.string()}), 0);
  const pid_t left = test_backend::postmaster_of(dir);
  ASSERT_TRUE(running(left));
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The run that set it up was killed before its clean-up: the next set-up finds it there.
  ASSERT_EQ(run({ORVANE_BACKEND_SERVER, "setup", dir.string()}), 0);
  // The old pid was noted before the second set-up, so the test can tell a replaced server from
  // one that was merely reused.
  EXPECT_TRUE(gone_within(left, 1s));
  const pid_t fresh = test_backend::postmaster_of(dir);
  EXPECT_TRUE(running(fresh));
  EXPECT_NE(fresh, left);

  ASSERT_EQ(run({ORVANE_BACKEND_SERVER, "cleanup", dir.string()}), 0);
  EXPECT_TRUE(gone_within(fresh, 1s));
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_TRUE(processes_naming(dir.string()).empty());
  // A clean-up with nothing left to clean is fine too.
  EXPECT_EQ(run({ORVANE_BACKEND_SERVER, "cleanup", dir.string()}), 0);
}

// The probe prints "pid folder" for its server and is then killed with SIGKILL, which no process
// can catch, so nothing the probe would do at its exit can be what stops the server.
TEST(BackendServer, AProgramRunDirectlyAndKilledLeavesNoPostgres) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t probe = ::fork();
  ASSERT_GE(probe, 0);
  // The child's standard output becomes the pipe. If the exec fails, _exit ends the child at once,
  // so it does not go on running the parent's tests.
  if (probe == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::unsetenv("ORVANE_TEST_PG_DIR");
    ::execl(ORVANE_BACKEND_PROBE, ORVANE_BACKEND_PROBE, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string line;
  // This process closed its own write end above; otherwise a probe that could not start would
  // leave the read waiting instead of ending the loop with an empty line.
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  // Only the first space separates, so a folder with spaces in its path stays whole.
  const auto space = line.find(' ');
  ASSERT_NE(space, std::string::npos) << "the probe printed: " << line;
  const pid_t server = static_cast<pid_t>(std::stol(line.substr(0, space)));
  const fs::path dir = line.substr(space + 1);
  ASSERT_TRUE(running(server));
  EXPECT_FALSE(processes_naming(dir.string()).empty());
  // Listed while the server lives: once it is dead its children get another parent and can't be
  // found through its pid.
  const std::vector<pid_t> helpers = children_of(server);  // checkpointer, writers, launchers
  EXPECT_FALSE(helpers.empty());

  ASSERT_EQ(::kill(probe, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(probe, &status, 0), probe);
  EXPECT_TRUE(gone_within(server, 10s));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!processes_naming(dir.string()).empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(processes_naming(dir.string()).empty()) << "postgres processes outlived their program";
  // Checked by pid as well, since a helper's command line need not name the folder.
  for (const pid_t helper : helpers) EXPECT_TRUE(gone_within(helper, 5s)) << helper;

  // Its folder stays behind until the next program run directly clears it away.
  EXPECT_TRUE(fs::exists(dir));
  test_backend::PgServer::remove_stale();
  EXPECT_FALSE(fs::exists(dir));
}

}  // namespace
