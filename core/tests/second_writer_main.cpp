// The other process of the writer tests: a plain SQLite client that writes the library in short
// transactions until a stop file appears, then prints how many writes it committed.
// Usage: orvane_second_writer LIBRARY STOP_FILE
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
  sqlite3_busy_timeout(db, 5000);
  long done = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(argv[2]) && std::chrono::steady_clock::now() < deadline) {
    // Holds the write lock a while each time, so the commands under test meet it often.
    int rc = sqlite3_exec(db,
                          "BEGIN IMMEDIATE; UPDATE meta SET value = CAST(value AS INTEGER) + 1 "
                          "WHERE key = 'other_writer';",
                          nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
      std::fprintf(stderr, "second writer: %s\n", sqlite3_errmsg(db));
      return 3;
    }
    ++done;
    // A gap the waiting side can find: SQLite's busy handler wakes at growing intervals and has
    // no queue, so a writer that let go for only a moment could starve it past its timeout.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  sqlite3_close(db);
  std::printf("%ld\n", done);
  return 0;
}
