#include "tests/stacking/library_file.h"

#include <sqlite3.h>

#include <cstdio>

namespace stacking {

std::string title_in_file(const std::string& path, const std::string& id) {
  sqlite3* db = nullptr;
  std::string title = "<none>";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT title FROM tasks WHERE id = ?", -1, &query, nullptr) == SQLITE_OK) {
      // SQLITE_TRANSIENT has SQLite take its own copy of the id.
      sqlite3_bind_text(query, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(query) == SQLITE_ROW) title = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    }
    sqlite3_finalize(query);
  }
  // Reached after a failed open as well: SQLite usually hands out a handle even then, and it has
  // to be closed.
  sqlite3_close(db);
  return title;
}

std::string value_in_file(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string value = "<none>";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW &&
        sqlite3_column_text(query, 0))
      value = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return value;
}

int rows_in_file(const std::string& path, const char* table, const char* where) {
  sqlite3* db = nullptr;
  // Stays -1 if the table or the condition is wrong, which keeps a failed query apart from a true
  // count of 0.
  int count = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    const std::string sql = std::string("SELECT count(*) FROM ") + table + " WHERE " + where;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
      count = sqlite3_column_int(query, 0);
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return count;
}

int live_tasks(const std::string& path) { return rows_in_file(path, "tasks", "deleted_at IS NULL"); }

std::string calendar_of(const std::string& name, int count) {
  std::string ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:" + name + "\r\n";
  for (int i = 0; i < count; ++i) {
    // Days stop at 28, so they exist in every month. Item 30 gets day 3 and month 4:
    // 20300403T170000Z. Item 279 is the last in December; a count above 280 would run into month
    // 13.
    const int day = 1 + i % 28, month = 3 + i / 28;
    char start[32];
    std::snprintf(start, sizeof start, "2030%02d%02dT170000Z", month, day);
    ics += "BEGIN:VEVENT\r\nUID:" + std::to_string(i) + "@" + name + "\r\nSUMMARY:" + name + " item " +
           std::to_string(i) + "\r\nDTSTART:" + start + "\r\nEND:VEVENT\r\n";
  }
  return ics + "END:VCALENDAR\r\n";
}

}  // namespace stacking
