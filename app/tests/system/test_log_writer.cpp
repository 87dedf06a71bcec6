// Rolling the log file over by size, records whole, at most three files.
#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST_F(LogWriterTest, WithoutLeaveToRollOverItAppendsPastTheLimit) {
  auto writer = RotatingFile::open(file(), 100, diagnostics::LOG_BACKUPS);
  for (int i = 0; i < 5; ++i) writer->write(std::string(60, 'x'));
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"orvane.log"});
  EXPECT_EQ(fs::file_size(file()), 5u * 61u);
  writer->allow_rollover(true);
  writer->write("next");
  EXPECT_EQ(read_text(file()), "next\n");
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
