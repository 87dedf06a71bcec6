// The figures worker's kept figures, told only what each change wrote, equal the figures worked
// out afresh over every task.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "views/tasks/task_list_overdue.h"
#include "windows/window_figures.h"

namespace {

using store_listing::Change;
using store_listing::TaskPtr;
using namespace std::chrono_literals;

struct Clock {
  timefmt::SysMicros at = timefmt::now_instant();
  timefmt::ClockFn before = timefmt::set_clock([this] { return at; });
  ~Clock() { timefmt::set_clock(before); }
};

struct Library {
  std::mt19937 rng{1231};
  std::vector<TaskPtr> tasks;  // in the listing's order, which their places give
  store_listing::PlaceBook places;
  int next_id = 0;
  timefmt::AwareDateTime now;
  std::string created_texts = std::string("2026-01-01 09:00:002026-01-02 09:00:00") + '\0';

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  TaskPtr random_task(std::string id) {
    auto t = std::make_shared<models::Task>();
    t->id = std::move(id);
    t->genre_id = "g" + std::to_string(pick(3));
    t->title = "Task " + t->id;
    t->minutes = std::vector<std::int64_t>{5, 15, 30, 30, 60}[static_cast<std::size_t>(pick(5))];
    if (pick(4)) {
      // Dues an hour or two either side of now, several on the same minute, and whole days.
      timefmt::AwareDateTime due = now;
      due.wall = std::chrono::floor<std::chrono::hours>(now.wall) + std::chrono::minutes(30 * (pick(9) - 4));
      if (!pick(4)) due.wall = std::chrono::floor<std::chrono::days>(now.wall) + std::chrono::days(pick(3));
      t->due_at = due;
    }
    if (!pick(3)) {
      t->completed = true;
      timefmt::AwareDateTime done = now;
      done.wall -= std::chrono::hours(pick(60));
      t->completed_at = done;
    }
    if (!pick(10)) t->is_project = true;
    if (!pick(10) && !tasks.empty()) t->parent_id = tasks[static_cast<std::size_t>(pick(int(tasks.size())))]->id;
    return t;
  }

  // A place of few positions and creation texts, so that many differ only in their row ids.
  store_listing::Place random_place(const models::Task& t, std::int64_t rowid) {
    store_listing::Place p;
    p.completed = t.completed;
    p.sort_order = pick(3);
    p.created_null = !pick(3);
    if (!p.created_null) {
      p.created_at = static_cast<std::uint32_t>(19 * pick(2));
      p.created_size = 19 + static_cast<std::uint32_t>(pick(2));  // one ends in a NUL
    }
    p.rowid = rowid;
    return p;
  }

  // Puts the task where its place stands among the others.
  void put(TaskPtr t, const store_listing::Place& place) {
    std::size_t at = 0;
    while (at < tasks.size() && store_listing::place_before(places.places[at], place, places.texts)) ++at;
    tasks.insert(tasks.begin() + static_cast<std::ptrdiff_t>(at), std::move(t));
    places.places.insert(places.places.begin() + static_cast<std::ptrdiff_t>(at), place);
  }
  // The places as they stand, as a listing read whole holds them.
  std::shared_ptr<const store_listing::ReadPlaces> read_now() const {
    auto read = std::make_shared<store_listing::ReadPlaces>();
    read->book = places;
    for (const auto& t : tasks) read->tasks.push_back(t.get());
    return read;
  }
  void take(std::size_t i) {
    tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(i));
    places.places.erase(places.places.begin() + static_cast<std::ptrdiff_t>(i));
  }

  std::vector<models::Task> copies() const {
    std::vector<models::Task> out;
    for (const auto& t : tasks) out.push_back(*t);
    return out;
  }
};

TEST(KeptFigures, FollowEachChangeAsFiguresWorkedOutAfresh) {
  Clock clock;
  Library lib;
  lib.places.texts = lib.created_texts;
  lib.now = timefmt::now_local();
  for (int i = 0; i < 60; ++i) {
    TaskPtr t = lib.random_task("t" + std::to_string(lib.next_id++));
    lib.put(t, lib.random_place(*t, lib.next_id));
  }
  const std::vector<models::Genre> genres = {{"g0", "Work", "#112233"}, {"g1", "Home", "#445566"},
                                             {"g2", "Errands", "#778899"}};
  window_figures::KeptFigures kept;
  std::optional<Change> change;  // none at first: every task is sent
  // The places read some steps ago, and what was written since.
  std::shared_ptr<const store_listing::ReadPlaces> read = lib.read_now();
  Change since;
  int followed = 0;
  for (int step = 0; step < 250; ++step) {
    const window_figures::IdSet excluded = step % 50 < 25 ? window_figures::IdSet{} : window_figures::IdSet{"g1"};
    const auto snapshot = std::make_shared<const std::vector<TaskPtr>>(lib.tasks);
    // Now and then every task is sent: with the places as they stand, with those read earlier
    // and what was written since, and once with none (the tasks then go whole, in their order,
    // until places come again).
    if (step % 60 == 59) change = Change{true};
    window_figures::AllPlaces places;
    if (!change || change->whole) {
      if (step == 59 || step == 239) places = {read, since};
      else if (step != 179) places = {lib.read_now(), std::nullopt};
      read = lib.read_now();
      since = Change{};
    }
    const window_figures::Figures got = kept.work_out(
        snapshot, change, window_figures::Inputs{genres, excluded, "mon@09", std::nullopt}, places);

    const std::vector<models::Task> all = lib.copies();
    const auto fresh =
        window_figures::all_figures(stats::stats_tasks(all, "mon@09"), all, genres, got.at, excluded);
    ASSERT_EQ(got.figures.overview, fresh.overview) << "step " << step;
    ASSERT_EQ(got.figures.insights, fresh.insights) << "step " << step;
    ASSERT_EQ(got.open_counts, window_figures::open_counts_of(all)) << "step " << step;
    ASSERT_EQ(got.next_overdue_ms, task_list::next_overdue_ms(all, got.at)) << "step " << step;
    std::int64_t completed = 0;
    for (const auto& t : all) completed += t.completed ? 1 : 0;
    ASSERT_EQ(got.completed, completed) << "step " << step;
    followed += kept.sent_whole() ? 0 : 1;

    // The next change: an edit in place or moved, a task added between others, one gone, or
    // time going on (past dues, sometimes into the next day).
    change = Change{};
    const int kind = lib.pick(10);
    if (kind < 4 && !lib.tasks.empty()) {
      const std::size_t i = static_cast<std::size_t>(lib.pick(int(lib.tasks.size())));
      TaskPtr edited = lib.random_task(lib.tasks[i]->id);
      store_listing::Place place = lib.places.places[i];
      if (lib.pick(2)) place = lib.random_place(*edited, place.rowid);
      place.completed = edited->completed;
      change->before.push_back(lib.tasks[i]);
      lib.take(i);
      lib.put(edited, place);
      change->after.push_back(edited);
      change->places.add(place, lib.places.texts);
    } else if (kind < 6) {
      TaskPtr added = lib.random_task("t" + std::to_string(lib.next_id++));
      const store_listing::Place place = lib.random_place(*added, lib.next_id);
      lib.put(added, place);
      change->after.push_back(added);
      change->places.add(place, lib.places.texts);
    } else if (kind < 8 && !lib.tasks.empty()) {
      const std::size_t i = static_cast<std::size_t>(lib.pick(int(lib.tasks.size())));
      change->before.push_back(lib.tasks[i]);
      change->gone.push_back(lib.tasks[i]->id);
      lib.take(i);
    } else {
      clock.at += lib.pick(3) ? std::chrono::minutes(lib.pick(50)) : std::chrono::minutes(600);
      lib.now = timefmt::now_local();
    }
    if (step % 25 == 0) read = lib.read_now(), since = Change{};  // read afresh at times
    else since.add(*change);
  }
  // Most changes touch plain tasks: those are followed, not sent whole.
  EXPECT_GT(followed, 100);
}

// A listing read whole without a task still has places: the first task added is followed.
TEST(KeptFigures, TheFirstTaskOfAnEmptyListingIsFollowed) {
  Clock clock;
  Library lib;
  lib.places.texts = lib.created_texts;
  lib.now = timefmt::now_local();
  window_figures::KeptFigures kept;
  const window_figures::Inputs inputs{{{"g0", "Work", "#112233"}}, {}, "mon@09", std::nullopt};
  kept.work_out(std::make_shared<const std::vector<TaskPtr>>(), std::nullopt, inputs, {lib.read_now(), std::nullopt});
  TaskPtr added = lib.random_task("t0");
  const store_listing::Place place = lib.random_place(*added, 1);
  lib.put(added, place);
  Change change;
  change.after.push_back(added);
  change.places.add(place, lib.places.texts);
  const window_figures::Figures got = kept.work_out(std::make_shared<const std::vector<TaskPtr>>(lib.tasks), change,
                                                    inputs);
  EXPECT_FALSE(kept.sent_whole());
  EXPECT_EQ(got.open_counts, window_figures::open_counts_of(lib.copies()));
}

}  // namespace
