/*
 * Tops up the store's lists, then writes task rows with plain SQL on the store's own connection
 * and closes with a meta write. The loop index picks each task's list, title, due date and state
 * by remainders, while a separate count of rows written gives the sort order and decides when to
 * stop.
 */
#include "tests/support/library_fixture.h"

#include <cstdio>

#include "rules/timefmt.h"

namespace library_fixture {

namespace {

std::string two(int n) {
  char out[8];
  std::snprintf(out, sizeof out, "%02d", n);
  return out;
}

// The i-th task's id, shaped as the ids the core makes (36 characters): a short id would be kept
// inside its string, which the real ones never are.
std::string task_id(int i) {
  char out[40];
  std::snprintf(out, sizeof out, "f1c7e0a2-0000-4000-8000-%012d", i);
  return out;
}

// `days` from today at hour:minute, ISO text with the local offset of that day.
std::string due_text(int days, int hour, int minute) {
  // Days are added to the calendar date before the hour is set, so a clock change in between does
  // not shift the hour.
  const auto today = date::floor<date::days>(timefmt::now_local().wall);
  return timefmt::to_iso(timefmt::local_at(date::year_month_day(today + date::days(days)), hour, minute));
}

}  // namespace

Filled fill(store::Store& store, const Spec& spec) {
  Filled out;
  // Starts at the existing count: with 3 lists present and 20 wanted it adds "List 04" to "List
  // 20". Surplus lists stay.
  for (int i = static_cast<int>(store.genres().size()); i < spec.lists; ++i)
    store.add_genre("List " + two(i + 1), std::string(models::GENRE_PALETTE[i % models::GENRE_PALETTE.size()]));
  for (const auto& g : store.genres()) out.genre_ids.push_back(g.id);
  // Without a list, the remainder that picks one below would divide by zero.
  if (out.genre_ids.empty()) return out;

  auto conn = store._conn();
  const std::string created = due_text(-30, 8, 0);
  int written = 0;
  auto insert = [&](const std::string& id, const std::string& genre, const std::string& title, int minutes,
                    const std::optional<std::string>& due, bool done, bool project,
                    const std::optional<std::string>& parent) {
    // The values must keep the order of the INSERT's columns; description is a literal there and
    // has no entry here.
    std::vector<sqlite_conn::Value> row{id, genre, title, std::int64_t{minutes}};
    row.push_back(due ? sqlite_conn::Value(*due) : sqlite_conn::Value(sqlite_conn::Null{}));
    row.push_back(std::int64_t{done ? 1 : 0});
    // Completions spread over today and the nine days before it.
    row.push_back(done ? sqlite_conn::Value(due_text(-(written % 10), 17, 0))
                       : sqlite_conn::Value(sqlite_conn::Null{}));
    row.push_back(created);
    row.push_back(std::int64_t{written});
    row.push_back(std::int64_t{project ? 1 : 0});
    row.push_back(parent ? sqlite_conn::Value(*parent) : sqlite_conn::Value(sqlite_conn::Null{}));
    conn->execute(
        "INSERT INTO tasks (id, genre_id, title, description, minutes, due_at, completed, completed_at, created_at, "
        "sort_order, is_project, parent_id) VALUES (?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?)",
        row);
    ++written;
    if (done) ++out.completed;
  };
  for (int i = 0; written < spec.tasks; ++i) {
    const std::string& genre = out.genre_ids[i % out.genre_ids.size()];
    const std::string id = task_id(i);
    // A project takes four rows, so it is made only if all four fit. With 10 tasks, index 7 finds
    // 7 rows written and falls through to a plain task, which keeps the total exact.
    if (i % 50 == 7 && written + 4 <= spec.tasks) {
      ++out.projects;
      // The project goes in before the sessions that name it as parent. Their three times 80
      // minutes add up to its 240, and the first session is already done.
      insert(id, genre, "Project " + std::to_string(i), 240, due_text(10 + i % 5, 17, 0), false, true, std::nullopt);
      for (int s = 0; s < 3; ++s)
        insert(id + "-s" + std::to_string(s), genre, "Project Worktime: Project " + std::to_string(i), 80,
               due_text(s + 1, 9, 0), s == 0, false, id);
      continue;
    }
    std::optional<std::string> due;
    switch (i % 5) {
      case 0: break;                                      // undated
      // Runs from 5 days ago to 15 ahead: index 1 gives -4, index 6 gives +1.
      case 1: due = due_text(i % 21 - 5, 14, 30); break;  // timed, both sides of today
      case 2: due = due_text(i % 9, 9, 0); break;         // whole day
      case 3: due = due_text(i % 30, 18, 15); break;
      default: due = due_text(-(i % 4), 23, 59); break;
    }
    // Lengths cycle from 15 to 120 minutes. Every seventh index is done whatever its due date, so
    // overdue and coming tasks both include completed ones.
    insert(id, genre, "Task " + std::to_string(i), 15 + (i % 8) * 15, due, i % 7 == 3, false, std::nullopt);
  }
  out.tasks = written;
  store.set_meta("fixture_tasks", std::to_string(written));  // hands the committed rows to the core
  return out;
}

}  // namespace library_fixture
