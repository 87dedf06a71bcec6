// The task list: one list's page with a project's numbered sessions and the completed group,
// All tasks naming each card's list, an empty list, and the compact density.
#include <QVBoxLayout>

#include "rules/timefmt.h"
#include "seam/corebridge.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/tasks/task_card_text.h"
#include "views/tasks/task_list_view.h"

namespace shots {

namespace {

// Due `hours` from now on a whole minute clear of 00:00 and 09:00, so the chip shows a time.
std::optional<timefmt::AwareDateTime> in_hours(std::optional<int> hours) {
  if (!hours) return std::nullopt;
  const auto now = timefmt::now_local();
  // At 22:17:40, 26 hours ahead is 00:17 once the seconds are dropped; hour 0 is then moved on to
  // 01:17.
  auto wall = date::floor<std::chrono::minutes>(now.wall + std::chrono::hours(*hours));
  if (const auto h = date::hh_mm_ss(wall - date::floor<date::days>(wall)).hours().count(); h == 0 || h == 9)
    wall += std::chrono::hours(1);
  return timefmt::AwareDateTime{wall, now.offset_s, std::nullopt};
}

// An empty done_hours_ago leaves the task open, while 0 would mean finished just now.
models::Task task(const char* id, const char* genre, const char* title, std::int64_t minutes,
                  std::optional<int> due_hours = {}, std::optional<int> done_hours_ago = {}) {
  models::Task t;
  t.id = id;
  t.genre_id = genre;
  t.title = title;
  t.minutes = minutes;
  t.due_at = in_hours(due_hours);
  if (done_hours_ago) {
    t.completed = true;
    // Filled with the current time first, since the next line changes the value inside the
    // optional and needs one to be there.
    t.completed_at = timefmt::now_local();
    t.completed_at->wall -= std::chrono::hours(*done_hours_ago);
  }
  return t;
}

// The parent id has to match the project's id in work_tasks, which is what ties a session to it.
models::Task session(const char* id, std::optional<int> due_hours, std::optional<int> done_hours_ago = {}) {
  models::Task t = task(id, "work", "Project Worktime: Thesis chapter", 90, due_hours, done_hours_ago);
  t.parent_id = "thesis";
  return t;
}

std::vector<models::Task> work_tasks() {
  // The 270 minutes are the three sessions of 90 together.
  models::Task thesis = task("thesis", "work", "Thesis chapter", 270, 24 * 8);
  thesis.is_project = true;
  models::Task late = task("late", "work", "Submit the expense report", 45, -20);
  late.strikes = 1;
  // Not in order of due time: the undated slides come before the overdue report and the mail due
  // in 4 hours. The finished tasks, s3 and done1, are mixed in among the open ones.
  return {thesis,
          session("s1", 26),
          session("s2", 50),
          session("s3", -24, 20),
          task("plan", "work", "Sketch the slides for Friday", 30),
          late,
          task("mail", "work", "Answer the reviewers", 20, 4),
          task("done1", "work", "Send the agenda", 10, -5, 3)};
}

// Builds one page of the list in the tahoe look. The flag all marks the page of every list and
// also asks for undated tasks last.
QWidget* page(const std::vector<models::Task>& tasks, const views::GenreMap& genres, bool all, bool compact) {
  // The driver runs without the core library beside it: the rules run in process.
  const auto in_process = corebridge::force(std::string(corebridge::kTwinMode));
  // Set before the view exists and reset after set_tasks, so the cards are built under this
  // density and later pictures are not.
  task_card::set_density(compact ? std::optional<std::string>("compact") : std::nullopt);
  auto* w = new LookBackdrop(true);
  w->resize(440, compact ? 520 : 660);
  auto* box = new QVBoxLayout(w);
  box->setContentsMargins(20, 20, 20, 20);
  auto* view = new task_list::TaskListView;
  // Chosen before set_tasks hands over the tasks, so the setting is in place when the cards are
  // made.
  view->delete_buttons = true;
  box->addWidget(view);
  view->set_tasks(tasks, genres, all, false, {.undated_last = all});
  task_card::set_density(std::nullopt);
  return w;
}

}  // namespace

void add_task_list_states(Registry& states) {
  // The key and the id must equal the genre_id the tasks carry, or their list cannot be found.
  const views::GenreMap work = {{"work", list("work", "Work", "#81C784")}};
  // work is copied into each builder because it is gone once this function returns. The tasks are
  // made inside, so their due times count from the moment of the picture.
  states.push_back({"task_list_page", false, [work] { return page(work_tasks(), work, false, false); }});
  states.push_back({"task_list_all", false, [work] {
                      // The captured map is const in here, so the second list goes into a copy.
                      auto genres = work;
                      genres["home"] = list("home", "Home", "#F06292");
                      auto tasks = work_tasks();
                      tasks.push_back(task("h1", "home", "Call the landlord about the heating", 15, 3));
                      tasks.push_back(task("h2", "home", "Water the plants", 5));
                      tasks.push_back(task("h3", "home", "Book the train tickets", 10, -30, 30));
                      return page(tasks, genres, true, false);
                    }});
  // The list itself is still passed, so this is a known list without tasks.
  states.push_back({"task_list_empty", false, [work] { return page({}, work, false, false); }});
  // The same tasks as task_list_page, so the two pictures differ in density and window height
  // alone.
  states.push_back({"task_list_compact", false, [work] { return page(work_tasks(), work, false, true); }});
}

}  // namespace shots
