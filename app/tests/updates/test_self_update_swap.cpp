// The swap script and its staging: the twelve lines, the quoting every path goes through, and
// real swaps run by /bin/bash in a temp tree, with stand-ins on PATH for `open` (which records
// its words, its session and its descriptors), and per test for `mv` and `seq`.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/app_test_support.h"
#include "updates/self_update_swap.h"

namespace self_update {
namespace {

namespace fs = std::filesystem;
using app_testing::read_file;
using app_testing::write_file;
using Clock = std::chrono::steady_clock;

// What `bash -c <command>` writes to its standard output.
std::string bash_prints(const std::string& command) {
  int out[2];
  if (::pipe(out) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::execl("/bin/bash", "bash", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  ::waitpid(child, nullptr, 0);
  return text;
}

// A process id that no longer runs: a child that has ended and been reaped.
pid_t ended_pid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

void make_bundle(const fs::path& app, const std::string& tag) {
  fs::create_directories(app / "Contents" / "MacOS");
  write_file(app / "Contents" / "MacOS" / "orvane", tag);
}

// The bundle's tag when it is whole: only Contents at its top, nothing nested beside it.
std::string tag_of(const fs::path& app) {
  std::error_code ec;
  std::vector<std::string> top;
  for (fs::directory_iterator it(app, ec), end; !ec && it != end; it.increment(ec))
    top.push_back(it->path().filename().string());
  if (ec || top != std::vector<std::string>{"Contents"}) return "<not whole>";
  return read_file(app / "Contents" / "MacOS" / "orvane");
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

mode_t mode_of(const fs::path& path) {
  struct stat st{};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

class SelfUpdateSwap : public ::testing::Test {
 protected:
  SelfUpdateSwap()
      : tmp_("TMPDIR", (tree_.path() / "tmp").string()),
        path_("PATH", (tree_.path() / "bin").string() + ":" + std::getenv("PATH")) {
    fs::create_directories(tree_.path() / "tmp");
    fs::create_directories(tree_.path() / "bin");
    stand_in("open",
             "d=${0%/*}\n"
             "printf '%s\\0' \"$@\" > \"$d/open.words\"\n"
             "ps -o sid= -p $$ > \"$d/open.sid\"\n"
             "ls -l /proc/$$/fd > \"$d/open.fds\"\n"
             ": > \"$d/open.done\"\n");
    old_app_ = tree_.path() / "Applications" / "Orvane.app";
    new_app_ = tree_.path() / "work" / "unpacked" / "Orvane.app";
    make_bundle(old_app_, "old");
    make_bundle(new_app_, "new");
  }

  fs::path bin(const std::string& name) const { return tree_.path() / "bin" / name; }

  void stand_in(const std::string& name, const std::string& body) {
    write_file(bin(name), "#!/bin/bash\n" + body);
    fs::permissions(bin(name), fs::perms::owner_all);
  }
  // `seq` counting to 3: three passes of the wait, about 0.3 s.
  void short_wait() { stand_in("seq", "printf '1\\n2\\n3\\n'\n"); }

  // Waits, bounded, for a stand-in's marker.
  bool appears(const std::string& marker) {
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!fs::exists(bin(marker)) && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(bin(marker));
  }
  // Waits for `open`'s record; answers the words it was given.
  std::vector<std::string> opened() {
    if (!appears("open.done")) return {"<never opened>"};
    return split(read_file(bin("open.words")), '\0');
  }

  fs::path install(std::optional<pid_t> pid) {
    return install_and_relaunch({.new_app = new_app_, .old_app = old_app_, .pid = pid});
  }

  app_testing::TempDir tree_;
  app_testing::ScopedEnv tmp_;
  app_testing::ScopedEnv path_;
  fs::path old_app_;
  fs::path new_app_;
};

TEST(SelfUpdateScript, TwelveLinesWithTheBackupRemovedBeforeItIsPutBack) {
  const std::string script = helper_script(
      {.pid = 42, .old_app = "/Applications/Orvane.app", .new_app = "/tmp/orvane-update-a1/unpacked/Orvane.app"});
  EXPECT_EQ(script,
            "#!/bin/bash\n"
            "# Orvane self-update: wait for the app to quit, swap in the new version, reopen it.\n"
            "for _ in $(seq 1 600); do kill -0 42 2>/dev/null || break; sleep 0.1; done\n"
            "rm -rf /Applications/Orvane.previous.app\n"
            "if mv /Applications/Orvane.app /Applications/Orvane.previous.app; then\n"
            "  if mv /tmp/orvane-update-a1/unpacked/Orvane.app /Applications/Orvane.app; then\n"
            "    rm -rf /Applications/Orvane.previous.app\n"
            "  else\n"
            "    rm -rf /Applications/Orvane.app; mv /Applications/Orvane.previous.app /Applications/Orvane.app\n"
            "  fi\n"
            "fi\n"
            "open /Applications/Orvane.app\n");
  EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 12);
  EXPECT_EQ(backup_path("/Applications/Orvane.app"), fs::path("/Applications/Orvane.previous.app"));
  EXPECT_EQ(backup_path("/Users/a/My Tools/Orvane 2.app"), fs::path("/Users/a/My Tools/Orvane 2.previous.app"));
}

TEST(SelfUpdateScript, EveryPathComesBackFromTheShellUnchanged) {
  const struct {
    std::string path;
    std::string quoted;
  } cases[] = {
      {"/Applications/Orvane.app", "/Applications/Orvane.app"},
      {"a-Z_0@%+=:,./", "a-Z_0@%+=:,./"},
      {"/Users/a/My Tools/Orvane.app", "'/Users/a/My Tools/Orvane.app'"},
      {"/Users/a/Bob's/Orvane.app", "'/Users/a/Bob'\"'\"'s/Orvane.app'"},
      {"/x/$HOME/$(touch pwned)", "'/x/$HOME/$(touch pwned)'"},
      {"/x/`touch pwned`", "'/x/`touch pwned`'"},
      {"/x/a\nb; rm -rf ~", "'/x/a\nb; rm -rf ~'"},
      {"/x/Caf\xc3\xa9.app", "'/x/Caf\xc3\xa9.app'"},
      {"''\"\\!*?", "''\"'\"''\"'\"'\"\\!*?'"},
      {"", "''"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(shell_quote(c.path), c.quoted);
    EXPECT_EQ(bash_prints("printf %s " + shell_quote(c.path)), c.path);
  }
}

TEST_F(SelfUpdateSwap, SwapsInAHostileFolderAndReopensDetachedWithNothingOfOurs) {
  // Folder names that would run as code if any reached the script unquoted.
  const fs::path apps = tree_.path() / "My Tools $(cd \"$TMPDIR\"; touch pwned) `cd \"$TMPDIR\"; touch pwned` 'q\n\"";
  fs::rename(old_app_.parent_path(), apps);
  old_app_ = apps / "Orvane 2.app";
  fs::rename(apps / "Orvane.app", old_app_);
  // A descriptor without close-on-exec, as the library's or the lock's could be.
  const int held = ::open(tree_.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GT(held, 2);
  install(ended_pid());
  EXPECT_EQ(opened(), std::vector<std::string>{old_app_.string()});
  ::close(held);

  EXPECT_EQ(tag_of(old_app_), "new");
  EXPECT_FALSE(fs::exists(apps / "Orvane 2.previous.app"));
  EXPECT_FALSE(fs::exists(new_app_));
  EXPECT_FALSE(fs::exists(tree_.path() / "tmp" / "pwned"));
  EXPECT_NE(std::stol(read_file(bin("open.sid"))), static_cast<long>(::getsid(0)));
  // Only the three streams, and bash's own hold on the stand-in it runs.
  std::set<int> fds;
  for (const std::string& line : split(read_file(bin("open.fds")), '\n')) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const std::string fd = line.substr(line.rfind(' ', arrow - 1) + 1, arrow - line.rfind(' ', arrow - 1) - 1);
    SCOPED_TRACE(line);
    fds.insert(std::stoi(fd));
    if (std::stoi(fd) > 2) {
      EXPECT_EQ(line.substr(arrow + 4), bin("open").string());
    }
  }
  EXPECT_TRUE(fds.count(0) && fds.count(1) && fds.count(2));
  EXPECT_FALSE(fds.count(held));
}

TEST_F(SelfUpdateSwap, ABackupLeftFromAnEarlierUpdateIsRemovedFirst) {
  make_bundle(backup_path(old_app_), "older");
  install(ended_pid());
  EXPECT_EQ(opened(), std::vector<std::string>{old_app_.string()});
  EXPECT_EQ(tag_of(old_app_), "new");
  EXPECT_FALSE(fs::exists(backup_path(old_app_)));
}

TEST_F(SelfUpdateSwap, ANewBundleThatFailsHalfwayPutsTheOldOneBackWhole) {
  // The second move writes part of the old path, as a copy across file systems that runs out
  // of space would, and fails. Without the old path removed first, the backup moved back would
  // land inside that partial folder and the broken one would be opened.
  stand_in("mv",
           "d=${0%/*}\n"
           "n=$(( $(cat \"$d/mv.count\" 2>/dev/null || echo 0) + 1 )); echo $n > \"$d/mv.count\"\n"
           "if [ $n = 2 ]; then mkdir -p \"$2/Contents\"; echo part > \"$2/Contents/part\"; exit 1; fi\n"
           "exec /usr/bin/mv \"$@\"\n");
  install(ended_pid());
  EXPECT_EQ(opened(), std::vector<std::string>{old_app_.string()});
  EXPECT_EQ(read_file(bin("mv.count")), "3\n");
  EXPECT_EQ(tag_of(old_app_), "old");
  EXPECT_FALSE(fs::exists(backup_path(old_app_)));
  EXPECT_EQ(tag_of(new_app_), "new");
}

TEST_F(SelfUpdateSwap, WhenTheOldBundleCannotMoveNothingChanges) {
  fs::remove_all(old_app_);
  install(ended_pid());
  EXPECT_EQ(opened(), std::vector<std::string>{old_app_.string()});
  EXPECT_FALSE(fs::exists(old_app_));
  EXPECT_FALSE(fs::exists(backup_path(old_app_)));
  EXPECT_EQ(tag_of(new_app_), "new");
}

TEST_F(SelfUpdateSwap, AProcessThatNeverEndsIsSwappedAfterTheLastPass) {
  short_wait();
  const auto start = Clock::now();
  install(::getpid());  // this test runs on
  EXPECT_EQ(opened(), std::vector<std::string>{old_app_.string()});
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(tag_of(old_app_), "new");
}

TEST_F(SelfUpdateSwap, WithoutAPidItWaitsForThisProcessFromAPrivateScript) {
  short_wait();
  new_app_ = new_app_.parent_path() / "Caf\xc3\xa9.app";
  fs::rename(new_app_.parent_path() / "Orvane.app", new_app_);
  for (const std::optional<pid_t> pid : {std::optional<pid_t>(), std::optional<pid_t>(0)}) {
    fs::remove(bin("open.done"));
    const fs::path script = install(pid);
    EXPECT_EQ(opened(), std::vector<std::string>{old_app_.string()});
    EXPECT_EQ(script.filename(), "swap.sh");
    EXPECT_EQ(script.parent_path().parent_path(), tree_.path() / "tmp");
    EXPECT_EQ(script.parent_path().filename().string().rfind("orvane-update-", 0), 0u);
    EXPECT_EQ(mode_of(script), 0700u);
    EXPECT_EQ(mode_of(script.parent_path()), 0700u);
    // Written as it was made: the é's two bytes as they are.
    EXPECT_EQ(read_file(script), helper_script({.pid = ::getpid(), .old_app = old_app_, .new_app = new_app_}));
    EXPECT_NE(read_file(script).find("kill -0 " + std::to_string(::getpid()) + " 2>/dev/null"), std::string::npos);
    // The second round swaps in another new bundle from the same place.
    make_bundle(new_app_, "newer");
  }
  EXPECT_EQ(tag_of(old_app_), "newer");
}

TEST_F(SelfUpdateSwap, AKillAfterEitherMoveLeavesEveryBundleWhole) {
  const struct {
    int at;
    std::string old_path, backup, work;
  } cases[] = {
      {1, "<not whole>", "old", "new"},  // nothing at the old path until someone moves the backup
      {2, "new", "old", "<not whole>"},  // the next update's first step drops the backup
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    for (const char* name : {"mv.count", "killed", "open.done"}) fs::remove(bin(name));
    fs::remove_all(tree_.path() / "Applications");
    fs::remove_all(tree_.path() / "work");
    make_bundle(old_app_, "old");
    make_bundle(new_app_, "new");
    stand_in("mv",
             "d=${0%/*}\n"
             "n=$(( $(cat \"$d/mv.count\" 2>/dev/null || echo 0) + 1 )); echo $n > \"$d/mv.count\"\n"
             "/usr/bin/mv \"$@\"\n"
             "if [ $n = " + std::to_string(c.at) + " ]; then kill -9 $PPID; : > \"$d/killed\"; fi\n");
    install(ended_pid());
    ASSERT_TRUE(appears("killed"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(bin("open.done")));
    EXPECT_EQ(tag_of(old_app_), c.old_path);
    EXPECT_EQ(tag_of(backup_path(old_app_)), c.backup);
    EXPECT_EQ(tag_of(new_app_), c.work);
  }
}

TEST_F(SelfUpdateSwap, ATemporaryFolderThatIsAFileStartsNothing) {
  const fs::path file = tree_.path() / "not-a-folder";
  write_file(file, "x");
  app_testing::ScopedEnv tmp("TMPDIR", file.string());
  EXPECT_THROW(install(ended_pid()), std::system_error);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(bin("open.done")));
  EXPECT_EQ(tag_of(old_app_), "old");
  EXPECT_EQ(tag_of(new_app_), "new");
}

TEST(SelfUpdateFolder, EachIsNewAndPrivate) {
  app_testing::TempDir tree;
  app_testing::ScopedEnv tmp("TMPDIR", tree.path().string());
  const fs::path a = new_update_folder();
  const fs::path b = new_update_folder();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.parent_path(), tree.path());
  EXPECT_EQ(a.filename().string().rfind("orvane-update-", 0), 0u);
  EXPECT_EQ(mode_of(a), 0700u);
}

}  // namespace
}  // namespace self_update
