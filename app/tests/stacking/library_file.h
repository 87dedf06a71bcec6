// What the stacking tests read from the library's file, over a connection of their own (what
// is stored, not what the window shows), and what they feed the library as a download would.
#pragma once

#include <string>

namespace stacking {

// A task's title as the file holds it; "<none>" when there is no such task.
std::string title_in_file(const std::string& path, const std::string& id);
// The first value the query `sql` answers from the file, as text; "<none>" without a row.
std::string value_in_file(const std::string& path, const std::string& sql);
// How many rows of `table` the file holds that meet `where` (a deleted task keeps its row,
// marked); -1 when the file cannot be read.
int rows_in_file(const std::string& path, const char* table, const char* where = "1");
// The tasks not deleted.
int live_tasks(const std::string& path);

// A calendar of `count` events a day apart, as a download brings it.
std::string calendar_of(const std::string& name, int count);

}  // namespace stacking
