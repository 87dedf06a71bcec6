// Rolling the log file over by size, records whole, at most three files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "system/diagnostics.h"
#include "system/log_writer.h"
#include "tests/shell/shell_test_support.h"

namespace {

namespace fs = std::filesystem;
using log_writer::RotatingFile;
using shell_testing::mode_of;
using shell_testing::names_in;
using shell_testing::read_text;

class LogWriterTest : public ::testing::Test {
 protected:
  app_testing::TempDir dir;
  fs::path file() const { return dir.file("orvane.log"); }
  std::unique_ptr<RotatingFile> open(std::uint64_t limit = diagnostics::LOG_LIMIT) {
    auto writer = RotatingFile::open(file(), limit, diagnostics::LOG_BACKUPS);
    writer->allow_rollover(true);
    return writer;
  }
};

TEST_F(LogWriterTest, ARecordThatReachesTheLimitStartsANewFile) {
  const std::uint64_t limit = diagnostics::LOG_LIMIT;
  const std::string first(1000, 'a');
  struct Case {
    std::uint64_t record_size;  // with its line end
    bool rolls;
  };
  for (const Case& c : {Case{limit - first.size() - 1, false}, Case{limit - first.size(), true}}) {
    SCOPED_TRACE(c.record_size);
    fs::remove(file());
    fs::remove(file().string() + ".1");
    auto writer = open();
    writer->write(std::string(first.size() - 1, 'a'));
    const std::string second(c.record_size - 1, 'b');
    writer->write(second);
    if (c.rolls) {
      EXPECT_TRUE(read_text(file().string() + ".1") == std::string(first.size() - 1, 'a') + "\n");
      EXPECT_TRUE(read_text(file()) == second + "\n");
    } else {
      EXPECT_FALSE(fs::exists(file().string() + ".1"));
      EXPECT_EQ(fs::file_size(file()), limit - 1);
    }
  }
}

TEST_F(LogWriterTest, ARecordLongerThanTheLimitGoesWholeIntoAFileOfItsOwn) {
  auto writer = open();
  const std::string huge(diagnostics::LOG_LIMIT + 10, 'h');
  writer->write(huge);  // an empty file takes it as it is
  EXPECT_TRUE(read_text(file()) == huge + "\n");
  writer->write("small");
  writer->write(huge);
  EXPECT_TRUE(read_text(file()) == huge + "\n");
  EXPECT_EQ(read_text(file().string() + ".1"), "small\n");
  EXPECT_TRUE(read_text(file().string() + ".2") == huge + "\n");
}

TEST_F(LogWriterTest, OnlyTwoOlderFilesAreKeptNewestFirst) {
  auto writer = open(100);
  for (int i = 0; i < 12; ++i) writer->write("record " + std::to_string(i) + std::string(60, '.'));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"orvane.log", "orvane.log.1", "orvane.log.2"}));
  EXPECT_EQ(read_text(file()).substr(0, 9), "record 11");
  EXPECT_EQ(read_text(file().string() + ".1").substr(0, 9), "record 10");
  EXPECT_EQ(read_text(file().string() + ".2").substr(0, 8), "record 9");
}

// Starts that only hand over to the running copy write where it writes, before any leave to
// roll over: what finds no room is dropped, never appended past the limit or renamed away.
TEST_F(LogWriterTest, StartsThatHandOverLeaveTheRunningCopysFileWithinTheLimit) {
  auto running = open(1000);
  const std::string before(949, 'r');  // no room for another 61 bytes under 1000
  running->write(before);
  struct stat at {};
  ASSERT_EQ(::stat(file().c_str(), &at), 0);
  for (int i = 0; i < 8; ++i) RotatingFile::open(file(), 1000, diagnostics::LOG_BACKUPS)->write(std::string(60, 's'));
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"orvane.log"});
  EXPECT_TRUE(read_text(file()) == before + "\n");
  struct stat now {};
  ASSERT_EQ(::stat(file().c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, at.st_ino);
  // The running copy's own file rolls over when its next record finds no room.
  running->write(std::string(200, 'n'));
  EXPECT_TRUE(read_text(file().string() + ".1") == before + "\n");
  EXPECT_TRUE(read_text(file()) == std::string(200, 'n') + "\n");
}

// A start that takes the lock over writes what waited, in order, once it may roll over.
TEST_F(LogWriterTest, RecordsThatFoundNoRoomWaitForLeaveToRollOver) {
  auto writer = RotatingFile::open(file(), 100, diagnostics::LOG_BACKUPS);
  writer->write(std::string(60, 'x'));
  writer->write(std::string(60, 'y'));
  writer->write("z");  // fits, but follows what waits
  EXPECT_EQ(read_text(file()), std::string(60, 'x') + "\n");
  writer->allow_rollover(true);
  EXPECT_EQ(read_text(file().string() + ".1"), std::string(60, 'x') + "\n");
  EXPECT_EQ(read_text(file()), std::string(60, 'y') + "\nz\n");
}

// Copies check the size and append under the file's lock (flock), so two never pass the limit
// together: a write waits while another copy holds it.
TEST_F(LogWriterTest, AWriteWaitsForTheFilesLock) {
  auto writer = open();
  writer->write("first");
  const int other = ::open(file().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  std::thread later([&] { writer->write("second"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(read_text(file()), "first\n");
  ::flock(other, LOCK_UN);
  later.join();
  ::close(other);
  EXPECT_EQ(read_text(file()), "first\nsecond\n");
}

TEST_F(LogWriterTest, TheFileIsOwnerOnlyAndAppendedTo) {
  { std::ofstream(file()) << "earlier\n"; }
  fs::permissions(file(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  auto writer = open();
  writer->write("later");
  EXPECT_EQ(read_text(file()), "earlier\nlater\n");
  EXPECT_EQ(mode_of(file()), 0600u);
  EXPECT_EQ(RotatingFile::open(dir.file("missing") / "orvane.log"), nullptr);
}

// A FIFO nobody reads would block the open for good; a folder is no log either.
TEST_F(LogWriterTest, OnlyARegularFileIsOpened) {
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  fs::create_directories(dir.file("folder"));
  fs::create_symlink(dir.file("fifo"), dir.file("link"));
  for (const char* name : {"fifo", "folder", "link"}) {
    std::string why;
    EXPECT_EQ(RotatingFile::open(dir.file(name), 512000, 2, &why), nullptr) << name;
    EXPECT_NE(why.find(dir.file(name).string()), std::string::npos) << why;
  }
}

}  // namespace
