#include "shell/reviewer_demo.h"

#include <QDir>
#include <QSignalBlocker>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "seam/aware_time.h"
#include "system/paths.h"

namespace reviewer {

namespace fs = std::filesystem;

namespace {

struct DemoList {
  const char* name;
  const char* color;
};
// In list order; the first is the list kept from the new library.
constexpr std::array<DemoList, 4> kLists{{
    {"School", "#4A9FFF"},
    {"Work", "#FFB74D"},
    {"Personal", "#81C784"},
    {"Fitness", "#FF6B8A"},
}};

// A task due in `due_days` at `due_hour`, or (without a due day) completed `done_days` ago.
struct DemoTask {
  int list;
  const char* title;
  int minutes;
  std::optional<int> due_days;
  int due_hour;
  std::optional<int> done_days;
};
constexpr DemoTask kTasks[] = {
    {0, "Lab report: titration", 90, 1, 21, {}},
    {0, "Read chapters 7 and 8", 60, 2, 18, {}},
    {0, "Problem set 5", 75, 0, 22, {}},
    {0, "Study for chemistry quiz", 120, 3, 16, {}},
    {0, "Essay outline", 40, {}, 0, 0},
    {0, "Flashcards, unit 3", 30, {}, 0, 1},
    {1, "Review pull request", 25, 0, 15, {}},
    {1, "Write project update", 45, 1, 11, {}},
    {1, "Plan next sprint", 60, 4, 14, {}},
    {1, "Invoice for October", 20, {}, 0, 0},
    {1, "Reply to the design thread", 15, {}, 0, 2},
    {2, "Book dentist", 10, 5, 12, {}},
    {2, "Groceries", 35, 1, 19, {}},
    {2, "Call grandma", 20, {}, 0, 1},
    {3, "Long run", 50, 2, 7, {}},
    {3, "Mobility session", 25, 0, 20, {}},
    {3, "Leg day", 60, {}, 0, 0},
};
constexpr std::string_view kFirstDescription = "Include the error analysis and graphs";

// Completed `days` ago; each goes into the list at days mod 4.
struct DoneTask {
  int days;
  int minutes;
  const char* title;
};
constexpr DoneTask kMoreDone[] = {
    {3, 45, "Chapter 6 notes"}, {4, 60, "Weekly planning"},  {5, 30, "Laundry"},
    {6, 50, "Interval run"},    {8, 40, "History reading"},  {9, 55, "Draft the proposal"},
    {10, 35, "Meal prep"},      {12, 45, "Upper body"},       {13, 30, "Vocab practice"},
};

using timefmt::AwareDateTime;

AwareDateTime on_day(const AwareDateTime& now, int days, std::chrono::microseconds time_of_day) {
  const auto midnight = date::floor<date::days>(now.wall);
  return AwareDateTime{midnight + date::days(days) + time_of_day, now.offset_s, now.abbrev};
}

// D days ahead at H:00:00 in the offset in force now.
AwareDateTime due_at(const AwareDateTime& now, int days, int hour) { return on_day(now, days, std::chrono::hours(hour)); }

// D days back at 15:30, with the seconds and fraction of the building moment.
AwareDateTime done_at(const AwareDateTime& now, int days) {
  const auto seconds = now.wall - date::floor<std::chrono::minutes>(now.wall);
  return on_day(now, -days, std::chrono::hours(15) + std::chrono::minutes(30) + seconds);
}

void mark_done(store::Store& store, const std::string& task_id, const AwareDateTime& when) {
  // Past the core's commands: no undo step, no signal. Asked for anew, since a store command
  // closes the connection it hands over.
  store._conn()->execute("UPDATE tasks SET completed = 1, completed_at = ? WHERE id = ?",
                         {timefmt::to_iso(when), task_id});
}

// Removes a folder made for the demo; inside the data folder only an empty one, never its files.
void remove_folder(const fs::path& folder, bool inside_data) noexcept {
  std::error_code ec;
  if (inside_data) fs::remove(folder, ec);
  else fs::remove_all(folder, ec);
}

void fill(store::Store& store, const AwareDateTime& now) {
  for (const models::Genre& genre : store.genres())
    if (store.genres().size() > 1) store.delete_genre(genre.id);
  std::array<std::string, kLists.size()> ids;
  ids[0] = store.genres().front().id;
  store.update_genre(ids[0], {.name = kLists[0].name, .color = kLists[0].color});
  for (std::size_t i = 1; i < kLists.size(); ++i) ids[i] = store.add_genre(kLists[i].name, kLists[i].color).id;

  bool first = true;
  for (const DemoTask& row : kTasks) {
    store_core::NewTask task{.genre_id = ids[static_cast<std::size_t>(row.list)], .title = row.title,
                             .minutes = row.minutes};
    if (first) task.description = std::string(kFirstDescription);
    first = false;
    if (row.due_days) task.due_at = due_at(now, *row.due_days, row.due_hour);
    const std::string id = store.add_task(task).id;
    if (row.done_days) mark_done(store, id, done_at(now, *row.done_days));
  }
  for (const DoneTask& row : kMoreDone) {
    const std::string id =
        store.add_task({.genre_id = ids[static_cast<std::size_t>(row.days % 4)], .title = row.title, .minutes = row.minutes})
            .id;
    mark_done(store, id, done_at(now, row.days));
  }
  store._conn()->commit();
  store.clear_undo();
}

}  // namespace

bool lies_within(const fs::path& folder, const fs::path& base) {
  std::error_code ec;
  fs::path a = fs::weakly_canonical(folder, ec);
  if (ec) a = fs::absolute(folder);
  fs::path b = fs::weakly_canonical(base, ec);
  if (ec) b = fs::absolute(base);
  auto ai = a.begin(), bi = b.begin();
  for (; bi != b.end(); ++ai, ++bi) {
    if (bi->empty() && std::next(bi) == b.end()) break;  // a trailing separator
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

void build_demo(store::Store& store) {
  const AwareDateTime now = timefmt::now_local();
  {
    // The library is new and nothing shows it yet: one change when it is whole, not one a row.
    const QSignalBlocker quiet(&store);
    fill(store, now);
  }
  emit store.changed();
}

DemoStore open_demo_store() { return open_demo_store(build_demo); }

DemoStore open_demo_store(const std::function<void(store::Store&)>& build) {
  QTemporaryDir made(QDir::tempPath() + QStringLiteral("/orvane-demo-XXXXXX"));
  if (!made.isValid()) throw std::runtime_error("couldn't make the demo folder: " + made.errorString().toStdString());
  made.setAutoRemove(false);
  const fs::path folder = fs::path(made.path().toStdString());
  bool inside = true;
  try {
    inside = lies_within(folder, paths::support_dir());
  } catch (...) {
    remove_folder(folder, true);
    throw;
  }
  if (inside) {
    remove_folder(folder, true);
    throw std::runtime_error("the demo library must never live in the real data folder");
  }
  DemoStore demo{nullptr, folder};
  try {
    demo.store = std::make_unique<store::Store>(folder / paths::LIBRARY_FILE);
    build(*demo.store);
  } catch (...) {
    discard_demo(std::move(demo));
    throw;
  }
  return demo;
}

void discard_demo(DemoStore demo) noexcept {
  try {
    demo.store.reset();
  } catch (...) {
  }
  if (demo.folder.empty()) return;
  // Where the data folder can't be told, only an empty folder goes.
  bool inside = true;
  try {
    inside = lies_within(demo.folder, paths::support_dir());
  } catch (...) {
  }
  remove_folder(demo.folder, inside);
}

}  // namespace reviewer
