// The library's size on disk (the file and its write-ahead log, links followed, errors as 0)
// and its text in KB or MB with halves going to the even neighbour.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/library_size.h"
#include "tests/support/app_test_support.h"

namespace {

namespace fs = std::filesystem;

void write_bytes(const fs::path& path, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(bytes, 'x');
}

TEST(FormatSize, WholeKilobytesBelowAMegabyteThenOneDecimalOfMegabytes) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "1 KB"},           {1, "1 KB"},           {512, "1 KB"},  // 0.5 goes to the even 0, then up to 1
      {1023, "1 KB"},        {1024, "1 KB"},        {1535, "1 KB"},         {1536, "2 KB"},
      {2560, "2 KB"},  // 2.5 goes to the even 2
      {1048063, "1023 KB"},  {1048064, "1024 KB"},  {1048575, "1024 KB"},   {1048576, "1.0 MB"},
      {1310720, "1.2 MB"},  // 1.25 goes to the even digit
      {1572864, "1.5 MB"},   {10485760, "10.0 MB"}, {1073741824, "1024.0 MB"}, {-5, "1 KB"},
      {std::int64_t{1} << 50, "1073741824.0 MB"},  // no larger unit, no separators
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(library_size::format_size(bytes).toStdString(), text) << bytes;
}

TEST(LibrarySize, TheFileAndItsLogWithLinksFollowedAndErrorsAsNothing) {
  app_testing::TempDir dir;
  const fs::path db = dir.file("velora.db");
  const fs::path wal = dir.file("velora.db-wal");
  EXPECT_EQ(library_size::library_size(db), 0);  // neither file

  write_bytes(db, 5000);
  write_bytes(dir.file("velora.db-shm"), 32768);  // no other companion counts
  EXPECT_EQ(library_size::library_size(db), 5000);
  write_bytes(wal, 700);
  EXPECT_EQ(library_size::library_size(db), 5700);

  fs::remove(db);  // a missing file adds nothing; the log is still measured
  EXPECT_EQ(library_size::library_size(db), 700);

  write_bytes(db, 5000);
  const fs::path link = dir.file("linked.db");
  fs::create_symlink(db, link);
  EXPECT_EQ(library_size::library_size(link), 5000);  // the target's size, not the link's
  EXPECT_EQ(library_size::library_size(dir.file("no-folder/velora.db")), 0);
}

}  // namespace
