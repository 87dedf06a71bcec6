// The log's records and its hooks. Set-up and hooks act on the whole process, so those cases
// run in the probe program, one process each.
#include <gtest/gtest.h>

#include <QtGlobal>

#include <stdexcept>

#include "system/diagnostics.h"
#include "tests/shell/shell_test_support.h"

namespace {

namespace fs = std::filesystem;
using shell_testing::read_text;
using shell_testing::run_probe;

TEST(LogRecord, LevelsLineUpAndTheTraceFollowsInTheSameRecord) {
  app_testing::ScopedTz utc("UTC");
  const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1741079702117));
  struct Case {
    diagnostics::Level level;
    const char* head;
  };
  for (const Case& c : {Case{diagnostics::Level::Debug, "DEBUG   "}, Case{diagnostics::Level::Info, "INFO    "},
                        Case{diagnostics::Level::Warning, "WARNING "}, Case{diagnostics::Level::Error, "ERROR   "},
                        Case{diagnostics::Level::Critical, "CRITICAL "}})
    EXPECT_EQ(diagnostics::format_record(when, c.level, "velora.app", "hello"),
              std::string("2025-03-04 09:15:02,117 ") + c.head + "velora.app: hello");
  EXPECT_EQ(diagnostics::format_record(when, diagnostics::Level::Error, "velora", "failed", "T: m\n  at f"),
            "2025-03-04 09:15:02,117 ERROR   velora: failed\nT: m\n  at f");
  EXPECT_EQ(diagnostics::format_record(when, diagnostics::Level::Warning, "velora", "qt: https://h.example/s",
                                       "to a@b.example"),
            "2025-03-04 09:15:02,117 WARNING velora: qt: https://h.example/\u2026\nto [email]");
}

TEST(LogRecord, DescribeNamesTheTypeAndMessage) {
  EXPECT_EQ(diagnostics::describe(std::make_exception_ptr(std::invalid_argument("bad"))), "std::invalid_argument: bad");
  EXPECT_EQ(diagnostics::describe(std::make_exception_ptr(42)), "int");
  EXPECT_EQ(diagnostics::describe(nullptr), "");
}

class LogSetupTest : public ::testing::Test {
 protected:
  shell_testing::ShellFolders folders;
  fs::path log() const { return folders.support() / "logs" / "orvane.log"; }
  std::string log_text() const { return read_text(log()); }
};

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(LogSetupTest, ASecondSetupAddsNoWriterAndNoStartLine) {
  const auto run = run_probe({"log-twice"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, log().string() + "\n" + log().string() + "\n");
  const std::string start = std::string("INFO    velora: Orvane 1.7.6 starting (Qt ") + qVersion() + ", linux)\n";
  EXPECT_EQ(count(log_text(), start), 1u) << log_text();
  EXPECT_EQ(count(log_text(), "\n"), 1u);
  EXPECT_EQ(shell_testing::mode_of(log()), 0600u);
  EXPECT_EQ(shell_testing::mode_of(log().parent_path()), 0700u);
}

TEST_F(LogSetupTest, AFolderThatCannotBeMadeGivesNoLogAndNoHooks) {
  fs::create_directories(folders.support());
  std::ofstream(folders.support() / "logs") << "in the way";
  const auto run = run_probe({"log-unwritable"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "none\nterminate kept\nmarker qt: after\n");
}

TEST_F(LogSetupTest, QtWarningsAreLoggedAndEchoedAndDebugAndInfoDropped) {
  const auto run = run_probe({"log-qt", "T"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "T\ncritical T\n");
  const std::string text = log_text();
  EXPECT_EQ(count(text, " WARNING velora: qt: T\n"), 1u) << text;
  EXPECT_EQ(count(text, " ERROR   velora: qt: critical T\n"), 1u) << text;
  EXPECT_EQ(text.find("debug T"), std::string::npos);
  EXPECT_EQ(text.find("info T"), std::string::npos);
}

TEST_F(LogSetupTest, OnlyThePackageTreeAtItsLevelReachesTheFile) {
  const auto run = run_probe({"log-names"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string text = log_text();
  EXPECT_NE(text.find(" INFO    velora.app: app info\n"), std::string::npos) << text;
  for (const char* absent : {"app debug", "outside error", "other error"})
    EXPECT_EQ(text.find(absent), std::string::npos);
}

TEST_F(LogSetupTest, AFailureInAWorkerIsLoggedWithTheThreadsNameAndTheProcessGoesOn) {
  const auto run = run_probe({"log-thread"});
  ASSERT_FALSE(run.crashed) << run.err;
  EXPECT_EQ(run.out, "after\n");
  EXPECT_EQ(run.err.find("terminate"), std::string::npos) << run.err;
  const std::string text = log_text();
  EXPECT_NE(text.find(" ERROR   velora: uncaught exception in thread orvane-sync\nstd::runtime_error: sync broke\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" ERROR   velora: uncaught exception in thread ?\nint\n"), std::string::npos) << text;
}

TEST_F(LogSetupTest, AnUncaughtExceptionOnTheMainThreadIsLoggedAndThePreviousHandlerRuns) {
  const auto run = run_probe({"log-terminate"});
  EXPECT_TRUE(run.crashed);
  EXPECT_NE(run.err.find("terminate called after throwing"), std::string::npos) << run.err;
  const std::string text = log_text();
  EXPECT_NE(text.find(" ERROR   velora: uncaught exception\nstd::runtime_error: main broke\nStack"), std::string::npos)
      << text;
}

TEST_F(LogSetupTest, CleanUpFailuresAndSlotFailuresAreLoggedAndSwallowed) {
  auto run = run_probe({"log-unraisable"});
  EXPECT_EQ(run.out, "after\n") << run.err;
  EXPECT_NE(log_text().find(" ERROR   velora: unraisable exception: Unraisable::~Unraisable\n"
                            "std::runtime_error: cleanup broke\n"),
            std::string::npos)
      << log_text();

  run = run_probe({"log-slot"});
  EXPECT_EQ(run.out, "survived 2\n") << run.err;
  EXPECT_EQ(count(log_text(), " ERROR   velora: uncaught exception\nstd::runtime_error: slot broke for "), 2u)
      << log_text();
}

TEST_F(LogSetupTest, AnActiveLibraryFileThatIsNotUtf8IsLoggedWithoutItsBytes) {
  fs::create_directories(folders.support() / "accounts" / "abc");
  std::ofstream(folders.support() / "active_library") << "abc\xff\xfe\n";
  const auto run = run_probe({"log-active"});
  EXPECT_EQ(run.out, "main\n") << run.err;
  const std::string text = log_text();
  EXPECT_NE(text.find(" WARNING velora.paths: active_library is not valid UTF-8"), std::string::npos) << text;
  EXPECT_EQ(text.find("abc"), std::string::npos);
  EXPECT_EQ(text.find('\xff'), std::string::npos);
}

TEST_F(LogSetupTest, OnlyTheLockHolderRollsTheFileOver) {
  fs::create_directories(log().parent_path());
  std::ofstream(log()) << std::string(diagnostics::LOG_LIMIT - 200, 'x') << "\n";
  // A copy that has not taken the lock renames nothing, and drops a record that finds no room.
  const std::string record(300, 'r');
  ASSERT_EQ(run_probe({"log-record", "300"}).exit_code, 0);
  EXPECT_FALSE(fs::exists(log().string() + ".1"));
  EXPECT_LT(fs::file_size(log()), diagnostics::LOG_LIMIT);
  EXPECT_EQ(log_text().find(record), std::string::npos);
  ASSERT_EQ(run_probe({"log-record", "300", "lock"}).exit_code, 0);
  EXPECT_TRUE(fs::exists(log().string() + ".1"));
  EXPECT_LT(fs::file_size(log()), 1000u);
  EXPECT_NE(log_text().find(record), std::string::npos);
}

}  // namespace
