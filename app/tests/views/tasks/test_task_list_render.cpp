// Which tasks of a list get a card, how sessions are numbered, how the cards are ordered under
// the completed header, and which cards a later rendering keeps.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

#include "seam/corebridge.h"
#include "system/prefs.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/views/tasks/task_list_test_support.h"

namespace {

using namespace list_test;

class TaskListRender : public card_test::CardTest {
 protected:
  std::unique_ptr<task_list::TaskListView> view = std::make_unique<task_list::TaskListView>();

  std::map<std::string, QPointer<TaskCard>> snapshot() const {
    std::map<std::string, QPointer<TaskCard>> out;
    for (TaskCard* c : cards(*view)) out[c->task_id().toStdString()] = c;
    return out;
  }
  // The ids whose card is another widget than in `before`.
  std::set<std::string> rebuilt(const std::map<std::string, QPointer<TaskCard>>& before) const {
    std::set<std::string> out;
    for (const auto& [id, card] : snapshot())
      if (!before.contains(id) || before.at(id).data() != card.data()) out.insert(id);
    return out;
  }
  // The view shows what a list rendered at once from `tasks`, at the view's width and `height`, shows.
  void expect_as_rendered_at_once(const std::vector<models::Task>& tasks, int height) const {
    task_list::TaskListView at_once;
    at_once.resize(360, height);
    at_once.show();
    at_once.set_tasks(tasks, genres(), false, false);
    EXPECT_EQ(shown(*view), shown(at_once));
    EXPECT_EQ(view->entry_count(), at_once.entry_count());
  }
  std::set<std::string> fading() const {
    std::set<std::string> out;
    for (TaskCard* c : cards(*view))
      if (c->graphicsEffect()) out.insert(c->task_id().toStdString());
    return out;
  }
  // One change to the view and to `tasks`, the listing it shows: whether the view took it as a
  // change.
  bool change_in_place(std::vector<models::Task>& tasks, std::size_t at, const models::Task& changed) {
    views::ListChange change;
    change.changed = {{at, std::make_shared<const models::Task>(changed)}};
    change.count_after = tasks.size();
    tasks[at] = changed;
    return view->apply_change(change, std::nullopt);
  }
  bool arrive(std::vector<models::Task>& tasks, std::size_t at, const models::Task& added) {
    views::ListChange change;
    change.inserted = {{at, std::make_shared<const models::Task>(added)}};
    change.count_after = tasks.size() + 1;
    tasks.insert(tasks.begin() + static_cast<std::ptrdiff_t>(at), added);
    return view->apply_change(change, std::nullopt);
  }
  bool leave(std::vector<models::Task>& tasks, std::size_t at) {
    views::ListChange change;
    change.removed = {{at, tasks[at].id}};
    change.count_after = tasks.size() - 1;
    tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(at));
    return view->apply_change(change, std::nullopt);
  }
};

models::Task& by_id(std::vector<models::Task>& tasks, const std::string& id) {
  return *std::find_if(tasks.begin(), tasks.end(), [&](const auto& t) { return t.id == id; });
}

TEST_F(TaskListRender, ProjectFamiliesAreNumberedAndOrdered) {
  struct Case {
    const char* name;
    std::function<void(std::vector<models::Task>&)> change;
    bool hide_completed;
    bool fold;
    bool undated_last;
    QStringList shown;
  };
  auto complete_project = [](std::vector<models::Task>& t) {
    by_id(t, "p") = done(by_id(t, "p"), "2026-03-04T11:30:00+00:00");
  };
  const std::vector<Case> cases = {
      {"open project",
       nullptr,
       false,
       false,
       false,
       {"Read book", "#2 Essay", "Call Anna", "#3 Essay", "Gone", "Completed · 1", "#1 Essay"}},
      {"completed hidden", nullptr, true, false, false, {"Read book", "#2 Essay", "Call Anna", "#3 Essay", "Gone"}},
      {"undated last",
       nullptr,
       false,
       false,
       true,
       {"#2 Essay", "Call Anna", "#3 Essay", "Gone", "Read book", "Completed · 1", "#1 Essay"}},
      {"completed project folded",
       complete_project,
       false,
       true,
       false,
       {"Read book", "Call Anna", "Gone", "Completed · 1", "Essay"}},
      {"completed project open",
       complete_project,
       false,
       false,
       false,
       {"Read book", "#2 Essay", "Call Anna", "#3 Essay", "Gone", "Completed · 2", "#1 Essay", "Essay"}},
      {"completed project hidden is never folded",
       complete_project,
       true,
       true,
       false,
       {"Read book", "#2 Essay", "Call Anna", "#3 Essay", "Gone"}},
      // Every session completed and hidden: the open project must not vanish with them.
      {"open project with every session hidden",
       [](std::vector<models::Task>& t) {
         by_id(t, "s1") = done(by_id(t, "s1"), "2026-03-04T11:10:00+00:00");
         by_id(t, "s2") = done(by_id(t, "s2"), "2026-03-04T11:20:00+00:00");
       },
       true,
       false,
       false,
       {"Read book", "Call Anna", "Gone", "Essay"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tasks = essay_family();
    if (c.change) c.change(tasks);
    view = std::make_unique<task_list::TaskListView>();
    if (c.fold) view->_toggle_sessions("p");
    view->set_tasks(tasks, genres(), false, c.hide_completed, {.undated_last = c.undated_last});
    EXPECT_EQ(shown(*view), c.shown);
  }
}

TEST_F(TaskListRender, SessionsCarryTheirPlaceAndTheProjectItsFigures) {
  auto tasks = essay_family();
  view->delete_buttons = true;
  view->set_tasks(tasks, genres(), false, true);
  // The hidden completed session still counts.
  ASSERT_TRUE(view->card_for("s2"));
  EXPECT_EQ(view->card_for("s2")->face().chips.front().text.text(), "3 of 3");
  EXPECT_FALSE(view->card_for("s2")->delete_button());
  // A session without its project is named from its own title, unnumbered, and deletable.
  EXPECT_EQ(view->card_for("o")->name(), "Gone");
  EXPECT_TRUE(view->card_for("o")->delete_button());
  EXPECT_TRUE(view->card_for("a")->delete_button());

  by_id(tasks, "p") = done(by_id(tasks, "p"), "2026-03-04T11:30:00+00:00");
  by_id(tasks, "p").title = "  Essay  ";
  view->accents = false;
  view->set_tasks(tasks, genres(), false, false);
  TaskCard* project = view->card_for("p");
  ASSERT_TRUE(project);
  ASSERT_TRUE(project->chevron());
  ASSERT_TRUE(project->face().bar);
  EXPECT_EQ(view->card_for("s1")->name(), "#2 Essay");
  EXPECT_TRUE(project->accent().isEmpty());
}

TEST_F(TaskListRender, EmptyTextAndCompletedHeader) {
  const auto finished = [](const std::string& id) { return done(task(id, "Task " + id), "2026-03-04T10:00:00+00:00"); };
  struct Case {
    const char* name;
    std::vector<models::Task> tasks;
    bool hide_completed;
    QStringList shown;
  };
  const std::vector<Case> cases = {
      {"no tasks", {}, false, {"Nothing here yet"}},
      {"only hidden ones", {finished("x")}, true, {"Nothing here yet"}},
      {"three completed",
       {finished("x"), finished("y"), finished("z")},
       false,
       {"Completed · 3", "Task x", "Task y", "Task z"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view->set_tasks(c.tasks, genres(), false, c.hide_completed);
    EXPECT_EQ(shown(*view), c.shown);
  }
}

TEST_F(TaskListRender, OnlyChangedCardsAreRebuiltAndFadeIn) {
  auto tasks = essay_family();
  view->set_tasks(tasks, genres(), false, false, {.highlight_id = "u"});
  EXPECT_EQ(fading(), std::set<std::string>{"u"});  // the first build fades the new task alone

  auto before = snapshot();
  view->set_tasks(tasks, genres(), false, false);
  EXPECT_TRUE(rebuilt(before).empty());

  by_id(tasks, "a").title = "Call Bob";
  view->set_tasks(tasks, genres(), false, false);
  EXPECT_EQ(rebuilt(before), std::set<std::string>{"a"});
  EXPECT_TRUE(fading().contains("a"));

  // The list's name and colour are read where the list's record is, given anew: each is what a
  // card shows, and the same record given again keeps every card.
  for (auto change : {std::function<void(models::Genre&)>([](models::Genre& g) { g.color = "#123456"; }),
                      std::function<void(models::Genre&)>([](models::Genre& g) { g.name = "Home"; })}) {
    views::GenreMap changed = genres();
    change(changed.at("g1"));
    before = snapshot();
    view->set_tasks(tasks, changed, false, false);
    EXPECT_EQ(rebuilt(before).size(), before.size());
    before = snapshot();
    view->set_tasks(tasks, changed, false, false);
    EXPECT_TRUE(rebuilt(before).empty());
  }
  view->set_tasks(tasks, genres(), false, false);

  // The sessions' headings hold the project's title.
  before = snapshot();
  by_id(tasks, "p").title = "Thesis";
  view->set_tasks(tasks, genres(), false, false);
  EXPECT_EQ(rebuilt(before), (std::set<std::string>{"s1", "s2", "s3"}));
  EXPECT_EQ(view->card_for("s1")->name(), "#2 Thesis");

  // A card's overdue look is part of what it shows.
  before = snapshot();
  {
    timefmt_testing::ScopedClock later{"2026-03-05T10:30:00+00:00"};
    view->set_tasks(tasks, genres(), false, false);
  }
  // The day changed as well, so every card is new, and quietly.
  EXPECT_EQ(rebuilt(before).size(), before.size());
  view->set_tasks(tasks, genres(), false, false);

  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const auto& cycle : {std::function<void()>([&] { view->invalidate(); }), std::function<void()>([&] {
                              view->drop_cards();
                              // Deleted at once, not later.
                              for (const auto& [id, card] : before) EXPECT_FALSE(card) << id;
                            })}) {
    before = snapshot();
    cycle();
    view->set_tasks(tasks, genres(), false, false);
    EXPECT_EQ(rebuilt(before).size(), before.size());
    EXPECT_TRUE(fading().empty());
  }

  // Another list in the same view is replaced quietly.
  view->set_tasks({task("n1", "New one"), task("n2", "New two")}, genres(), false, false);
  EXPECT_EQ(shown(*view), (QStringList{"New one", "New two"}));
  EXPECT_TRUE(fading().empty());
}

TEST_F(TaskListRender, FoldingKeepsTheProjectCardAndSurvivesDroppedCards) {
  auto tasks = essay_family();
  by_id(tasks, "p") = done(by_id(tasks, "p"), "2026-03-04T11:30:00+00:00");
  view->set_tasks(tasks, genres(), false, false);
  QPointer<TaskCard> project = view->card_for("p");
  ASSERT_TRUE(project && project->chevron());

  emit project->chevron()->clicked();
  EXPECT_EQ(shown(*view), (QStringList{"Read book", "Call Anna", "Gone", "Completed · 1", "Essay"}));
  EXPECT_EQ(view->card_for("p"), project.data());

  view->drop_cards();
  view->set_tasks(tasks, genres(), false, false);
  EXPECT_EQ(shown(*view), (QStringList{"Read book", "Call Anna", "Gone", "Completed · 1", "Essay"}));

  view->_toggle_sessions("p");
  EXPECT_EQ(shown(*view).size(), 8);
  EXPECT_TRUE(view->collapsed().empty());
}

// After drop_cards the list builds nothing until it renders again; then every card comes back,
// from the face made before where the card still shows the same, anew where it does not.
TEST_F(TaskListRender, DroppedCardsComeBackFromTheFacesThatStillShowTheSame) {
  auto forced = corebridge::force(std::string(corebridge::kCoreMode));
  timefmt_testing::PureRecorder core;
  auto tasks = essay_family();
  tasks.push_back(task("late", "Late", "2026-03-02T14:30:00+00:00"));
  view->set_tasks(tasks, genres(), false, false);
  const QStringList first = shown(*view);
  ASSERT_EQ(view->card_for("late")->face().push_days, 7);

  view->drop_cards();
  EXPECT_TRUE(view->shown_widgets().isEmpty());
  EXPECT_FALSE(view->card_for("a"));

  struct Case {
    const char* name;
    std::function<void()> change;
    long faces_made;  // each face asks for its minutes chip once
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"nothing changed", nullptr, 0, [&] { EXPECT_EQ(shown(*view), first); }},
      {"a title changed", [&] { by_id(tasks, "a").title = "Call Bob"; }, 1,
       [&] { EXPECT_EQ(view->card_for("a")->name(), "Call Bob"); }},
      {"the push length changed", [&] { push_days = "3"; }, 1,
       [&] { EXPECT_EQ(view->card_for("late")->face().push_days, 3); }},
      {"the density changed", [&] { task_card::set_density(std::string(prefs::CARD_DENSITY_COMPACT)); }, 0,
       [&] {
         TaskCard* card = view->card_for("u");
         EXPECT_TRUE(card->density() == task_card::COMPACT);
         EXPECT_EQ(card->height(), card->heightForWidth(card->width()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view->drop_cards();
    if (c.change) c.change();
    core.clear();
    view->set_tasks(tasks, genres(), false, false);
    const auto methods = core.methods();
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "format_minutes_chip"), c.faces_made);
    EXPECT_EQ(shown(*view).size(), first.size());
    c.check();
  }
}

TEST_F(TaskListRender, OneOrderingAndOneFigurePerProjectAndAFailureTouchesNoWidget) {
  auto forced = corebridge::force(std::string(corebridge::kCoreMode));
  timefmt_testing::PureRecorder core;
  auto tasks = essay_family();
  by_id(tasks, "p") = done(by_id(tasks, "p"), "2026-03-04T11:30:00+00:00");
  view->set_tasks(tasks, genres(), false, false);
  // An unchanged rendering asks the core once to order and once per project, and builds nothing.
  core.clear();
  view->set_tasks(tasks, genres(), false, false);
  EXPECT_EQ(core.methods(), (std::vector<std::string>{"sort_by_due", "project_progress"}));

  const auto before = snapshot();
  by_id(tasks, "a").title = "Call Bob";
  core.fail("project_progress", ORVANE_ERR_FAULT, "the core is gone");
  EXPECT_ANY_THROW(view->set_tasks(tasks, genres(), false, false));
  EXPECT_TRUE(rebuilt(before).empty());
  EXPECT_EQ(shown(*view).size(), 8);
}

// After a failed rendering the list still shows the tasks its cards were made from, and the
// cards far from the screen are built from them as they come into view: after a rendering that
// failed once its entries stood (a card's push length unreadable), then one that failed before.
TEST_F(TaskListRender, AFailedRenderingLeavesTheListOfBeforeToScrollThrough) {
  auto forced = corebridge::force(std::string(corebridge::kCoreMode));
  timefmt_testing::PureRecorder core;
  std::vector<models::Task> tasks{card_test::overdue_task("t0")};
  for (int i = 1; i < 60; ++i) tasks.push_back(task("t" + std::to_string(i), "Task " + std::to_string(i)));
  view->resize(360, 600);
  view->show();
  view->set_tasks(tasks, genres(), false, false);
  ASSERT_FALSE(view->card_for("t59"));
  tasks.front().title = "Pushed";
  {
    // Faces far from the screen read nothing: the rendering may now finish before it reads the
    // push length; when it fails here, the list must still stand.
    prefs_testing::ScopedReader failing{
        [](const std::string&) -> std::optional<std::string> { throw std::runtime_error("library gone"); }};
    try {
      view->set_tasks(tasks, genres(), false, false);
    } catch (const std::exception&) {
    }
  }
  core.fail("sort_by_due", ORVANE_ERR_FAULT, "the core is gone");
  tasks.back().title = "Changed";
  EXPECT_ANY_THROW(view->set_tasks(tasks, genres(), false, false));
  TaskCard* last = view->reveal("t59");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->name(), "Task 59");
}

// A list long enough to be made in slices: until its entries are all made the cards of before
// stand, untouched; then it shows what one rendering in one go shows. A new input meanwhile
// starts over from it, and asking for the cards ends the rendering at once.
// Long enough to be made in slices: dated and undated, some done.
std::vector<models::Task> long_list() {
  std::vector<models::Task> tasks;
  const std::size_t n = task_list::TaskListView::STAGED_FROM + 700;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string day = "2026-03-" + std::to_string(10 + i % 18) + "T09:00:00+00:00";
    models::Task t = task("t" + std::to_string(i), "Task " + std::to_string(i), i % 5 ? day.c_str() : nullptr);
    tasks.push_back(i % 7 == 3 ? done(t, "2026-03-04T11:00:00+00:00") : t);
  }
  return tasks;
}

// The cards built and shown now, without ending a rendering under way.
QStringList built(const task_list::TaskListView& v) {
  QStringList out;
  for (TaskCard* c : v.column()->findChildren<TaskCard*>())
    if (c->isVisible()) out << c->name();
  return out;
}

TEST_F(TaskListRender, ALongListIsMadeInSlicesAndShowsWhatOneRenderingShows) {
  std::vector<models::Task> tasks = long_list();
  const auto settled = [&](const QStringList& before) {
    return QTest::qWaitFor([&] { return built(*view) != before; }, 10000);
  };
  view->resize(360, 600);
  view->show();
  view->set_tasks(tasks, genres(), false, false);
  EXPECT_TRUE(built(*view).isEmpty()) << "nothing is built before every entry is made";
  ASSERT_TRUE(settled({}));
  expect_as_rendered_at_once(tasks, 600);

  // Two inputs one after the other: the first's entries never stand in.
  const QStringList first = built(*view);
  const std::map<std::string, QPointer<TaskCard>> cards_before = snapshot();
  tasks.front().title = "Renamed once";
  view->set_tasks(tasks, genres(), false, false);
  tasks.front().title = "Renamed twice";
  view->set_tasks(tasks, genres(), false, false);
  EXPECT_EQ(built(*view), first) << "the cards of before stand meanwhile";
  ASSERT_TRUE(settled(first));
  EXPECT_TRUE(shown(*view).contains("Renamed twice"));
  EXPECT_FALSE(shown(*view).contains("Renamed once"));
  EXPECT_EQ(rebuilt(cards_before).size(), 1u) << "only the renamed task's card is made anew";

  // Asked for while under way, the cards come from the last input.
  tasks.front().title = "Asked for";
  view->set_tasks(tasks, genres(), false, false);
  EXPECT_TRUE(shown(*view).contains("Asked for"));
}

// A change that comes while a long list is still being made (a task ticked, one added, the
// list renamed) goes into what is being made: nothing ends it at once, the cards of before stand,
// the count is the changed tasks', and the list then shows what one rendering of them shows.
TEST_F(TaskListRender, AChangeDuringALongRenderingGoesIntoWhatIsBeingMade) {
  std::vector<models::Task> tasks = long_list();
  view->resize(360, 600);
  view->show();
  view->set_tasks(tasks, genres(), false, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !built(*view).isEmpty(); }, 10000));
  const QStringList first = built(*view);

  tasks.front().title = "Renamed first";
  view->set_tasks(tasks, genres(), false, false);
  const models::Task ticked = done(tasks[1], "2026-03-04T12:00:00+00:00");
  const models::Task added = task("added", "Added meanwhile", "2026-03-12T09:00:00+00:00");
  views::ListChange change;
  change.removed = {{1, "t1"}};
  change.inserted = {{1, std::make_shared<const models::Task>(ticked)},
                     {tasks.size(), std::make_shared<const models::Task>(added)}};
  change.count_after = tasks.size() + 1;
  ASSERT_TRUE(view->apply_change(change, std::string("added")));
  models::Genre renamed = genres().at("g1");
  renamed.name = "Renamed list";
  EXPECT_TRUE(view->take_list_record(renamed));
  tasks[1] = ticked;
  tasks.push_back(added);
  task_list::TaskListView at_once;
  at_once.resize(360, 600);
  at_once.show();
  at_once.set_tasks(tasks, {{"g1", renamed}}, false, false, task_list::ListExtras{std::string("added")});
  EXPECT_EQ(view->card_count(), at_once.card_count());
  EXPECT_EQ(built(*view), first) << "the cards of before stand until the changed list is made";

  ASSERT_TRUE(QTest::qWaitFor([&] { return built(*view) != first; }, 10000));
  EXPECT_EQ(shown(*view), shown(at_once));
  EXPECT_EQ(view->entry_count(), at_once.entry_count());
}

// A task changed in place (its title) is taken in as a change: its card alone is made anew,
// where it stands and without a fade; the card is found by its id, and a later change that
// moves tasks still lands right.
TEST_F(TaskListRender, AChangeWhereATaskStandsRebuildsItsCardAlone) {
  std::vector<models::Task> tasks;
  for (int i = 0; i < 12; ++i) {
    const std::string due = "2026-03-" + std::to_string(10 + i) + "T09:00:00+00:00";
    tasks.push_back(task("t" + std::to_string(i), "Task " + std::to_string(i), due.c_str()));
  }
  view->resize(360, 2000);
  view->show();
  view->set_tasks(tasks, genres(), false, false);
  const auto matches_one_rendering = [&] { expect_as_rendered_at_once(tasks, 2000); };

  const auto before = snapshot();
  tasks[5].title = "Renamed in place";
  views::ListChange renamed;
  renamed.changed = {{5, std::make_shared<const models::Task>(tasks[5])}};
  renamed.count_after = tasks.size();
  ASSERT_TRUE(view->apply_change(renamed, std::nullopt));
  EXPECT_EQ(rebuilt(before), std::set<std::string>{"t5"});
  EXPECT_FALSE(fading().contains("t5")) << "changed in place: no fade";
  ASSERT_NE(view->card_for("t5"), nullptr);
  EXPECT_EQ(view->card_for("t5")->task().title, "Renamed in place");
  matches_one_rendering();

  views::ListChange moved;
  moved.removed = {{2, "t2"}};
  moved.inserted = {
      {tasks.size() - 1, std::make_shared<const models::Task>(task("added", "Added", "2026-03-09T09:00:00+00:00"))}};
  moved.count_after = tasks.size();
  ASSERT_TRUE(view->apply_change(moved, std::nullopt));
  tasks.erase(tasks.begin() + 2);
  tasks.push_back(*moved.inserted.front().second);
  matches_one_rendering();
  for (const auto& t : tasks) EXPECT_EQ(view->card_for(t.id)->task().title, t.title) << t.id;

  // Places of another moment of the list (a task not where the change says, a count that is not
  // the list's) are not taken: the list is handed over whole instead.
  views::ListChange elsewhere = renamed;
  elsewhere.changed = {{5, std::make_shared<const models::Task>(tasks[3])}};
  EXPECT_FALSE(view->apply_change(elsewhere, std::nullopt));
  views::ListChange miscounted = renamed;
  miscounted.changed = {{5, std::make_shared<const models::Task>(tasks[5])}};
  miscounted.count_after = tasks.size() + 1;
  EXPECT_FALSE(view->apply_change(miscounted, std::nullopt));
  matches_one_rendering();
}

// A change that takes out as many cards as it puts in elsewhere (a tick or an untick across the
// completed header, a due moved earlier or later) moves only the entries between the two places:
// after each, the list shows what one rendering shows, and every card is found by its id. Short
// ids are kept inside their entries and long ones apart: both kinds move.
TEST_F(TaskListRender, ACardMovedElsewhereKeepsEveryOtherCardFoundByItsId) {
  for (const std::string prefix : {"t", "5f0c2a9e-7d1b-4c3a-9e8f-00000000000"}) {
    SCOPED_TRACE(prefix);
    view = std::make_unique<task_list::TaskListView>();
    std::vector<models::Task> tasks;
    for (int i = 0; i < 12; ++i) {
      const std::string due = "2026-03-" + std::to_string(10 + i) + "T09:00:00+00:00";
      tasks.push_back(task(prefix + std::to_string(i), "Task " + std::to_string(i), due.c_str()));
    }
    for (int i : {9, 10, 11}) tasks[i] = done(tasks[i], "2026-03-01T09:00:00+00:00");
    view->resize(360, 3000);
    view->show();
    view->set_tasks(tasks, genres(), false, false);

    struct Case {
      const char* name;
      std::size_t at;
      std::function<void(models::Task&)> edit;
    };
    const std::vector<Case> cases = {
        {"ticked", 2, [](models::Task& t) { t = done(t, "2026-03-02T09:00:00+00:00"); }},
        {"unticked", 10,
         [](models::Task& t) {
           t.completed = false;
           t.completed_at.reset();
         }},
        {"due later", 0, [](models::Task& t) { t.due_at = at("2026-03-30T09:00:00+00:00"); }},
        {"due earlier", 7, [](models::Task& t) { t.due_at = at("2026-03-01T09:00:00+00:00"); }},
        {"last ticked", 8, [](models::Task& t) { t = done(t, "2026-03-03T09:00:00+00:00"); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      models::Task changed = tasks[c.at];
      c.edit(changed);
      ASSERT_TRUE(change_in_place(tasks, c.at, changed));
      expect_as_rendered_at_once(tasks, 3000);
      for (const auto& t : tasks) {
        TaskCard* card = view->card_for(t.id);
        ASSERT_NE(card, nullptr) << t.id;
        EXPECT_EQ(card->task().completed, t.completed) << t.id;
        EXPECT_EQ(card->task().due_at, t.due_at) << t.id;
      }
    }
    // One card more, then one fewer: every entry after the place moves.
    const models::Task added = task(prefix + "a", "Added", "2026-03-12T12:00:00+00:00");
    ASSERT_TRUE(arrive(tasks, 3, added));
    ASSERT_TRUE(leave(tasks, 1));
    expect_as_rendered_at_once(tasks, 3000);
    for (const auto& t : tasks) {
      TaskCard* card = view->card_for(t.id);
      ASSERT_NE(card, nullptr) << t.id;
      EXPECT_EQ(card->task().title, t.title) << t.id;
    }
  }
}

// Tasks shared with the list, each in a block of its own and laid out in memory against the
// list's order: the list holds them (no copy), and an arrived task among others of the same due
// goes by the list's order, as one rendering places it.
TEST_F(TaskListRender, SharedTasksAreHeldAndAChangeAmongEqualDuesKeepsTheListsOrder) {
  const char* due = "2026-03-10T09:00:00+00:00";
  std::vector<models::Task> tasks;
  for (int i = 0; i < 6; ++i) tasks.push_back(task("t" + std::to_string(i), "Task " + std::to_string(i), due));
  std::vector<models::TaskPtr> shared(tasks.size());
  for (std::size_t i = tasks.size(); i-- > 0;) shared[i] = std::make_shared<const models::Task>(tasks[i]);
  const std::weak_ptr<const models::Task> first = shared.front();
  view->resize(360, 2000);
  view->show();
  view->set_shared_tasks(std::move(shared), genres(), false, false);
  EXPECT_FALSE(first.expired()) << "the list holds the tasks it was given";
  expect_as_rendered_at_once(tasks, 2000);

  for (const std::size_t at : {std::size_t{0}, std::size_t{3}, std::size_t{6}}) {
    SCOPED_TRACE(at);
    const models::Task added = task("added" + std::to_string(at), "Added at " + std::to_string(at), due);
    ASSERT_TRUE(arrive(tasks, at, added));
    expect_as_rendered_at_once(tasks, 2000);
  }
}

// What a list shows in its viewport, top to bottom: each entry's name or text at its place.
// Every shown widget stands below the one before it.
std::vector<std::string> in_view(const task_list::TaskListView& v) {
  const QRect seen(0, v.verticalScrollBar()->value(), v.column()->width(), v.viewport()->height());
  std::vector<std::string> out;
  int bottom = -1;
  for (QWidget* w : v.shown_widgets()) {
    if (w->isHidden()) continue;
    EXPECT_GT(w->y(), bottom) << "overlapping entries";
    bottom = w->geometry().bottom();
    if (!w->geometry().intersects(seen)) continue;
    const auto* card = qobject_cast<TaskCard*>(w);
    out.push_back(
        QStringLiteral("%1 @%2").arg(card ? card->name() : qobject_cast<QLabel*>(w)->text()).arg(w->y()).toStdString());
  }
  return out;
}

// In a list far longer than its viewport, scrolled to its middle, changes above, in and below
// the view (a tick, an untick, a due moved, a card grown to two lines, a task added and one
// removed) leave the viewport showing what a list rendered at once and scrolled alike shows:
// the cards that moved are placed again, those gone far are let go, and every card is found by
// its id.
TEST_F(TaskListRender, ChangesInALongScrolledListPlaceEveryEntryAsOneRendering) {
  std::vector<models::Task> tasks;
  for (int i = 0; i < 400; ++i) {
    // The listing's order is not the due order.
    const int slot = (i * 37) % 400;
    char due[32];
    std::snprintf(due, sizeof due, "2026-03-%02dT%02d:%02d:00+00:00", 10 + slot / 48, slot % 48 / 2, slot % 2 * 30);
    models::Task t = task("5f0c2a9e-7d1b-4c3a-9e8f-" + std::to_string(100000 + i), "Task " + std::to_string(i), due);
    tasks.push_back(i % 9 == 4 ? done(t, "2026-03-04T11:00:00+00:00") : t);
  }
  view->resize(360, 600);
  view->show();
  view->set_tasks(tasks, genres(), false, false);
  QScrollBar* bar = view->verticalScrollBar();
  bar->setValue(bar->maximum() / 3);
  ASSERT_GT(bar->value(), 0);
  const auto index_of = [&](const QString& name) {
    return static_cast<std::size_t>(
        std::find_if(tasks.begin(), tasks.end(),
                     [&](const auto& t) { return QString::fromStdString(t.title) == name; }) -
        tasks.begin());
  };
  const auto first_in_view = [&] {
    return index_of(QString::fromStdString(in_view(*view).front()).section(QStringLiteral(" @"), 0, 0));
  };
  // The task whose due comes first: its card stands far above the view.
  const std::size_t earliest = static_cast<std::size_t>(
      std::min_element(tasks.begin(), tasks.end(),
                       [](const auto& a, const auto& b) { return a.due_at->wall < b.due_at->wall; }) -
      tasks.begin());

  struct Case {
    const char* name;
    std::function<std::size_t()> which;
    std::function<void(models::Task&)> edit;
  };
  const std::vector<Case> cases = {
      {"ticked above", [&] { return earliest; }, [](models::Task& t) { t = done(t, "2026-03-05T09:00:00+00:00"); }},
      {"ticked in view", first_in_view, [](models::Task& t) { t = done(t, "2026-03-05T10:00:00+00:00"); }},
      {"unticked below", [&] { return std::size_t{4}; },
       [](models::Task& t) {
         t.completed = false;
         t.completed_at.reset();
       }},
      {"due moved to the end", first_in_view, [](models::Task& t) { t.due_at = at("2026-04-30T09:00:00+00:00"); }},
      {"grown to two lines", first_in_view,
       [](models::Task& t) {
         t.title = "A title long enough to take a second line on a card of this width, at least";
       }},
  };
  const auto matches_one_rendering = [&] {
    task_list::TaskListView at_once;
    at_once.resize(360, 600);
    at_once.show();
    at_once.set_tasks(tasks, genres(), false, false);
    at_once.verticalScrollBar()->setValue(bar->value());
    EXPECT_EQ(at_once.verticalScrollBar()->value(), bar->value());
    EXPECT_EQ(in_view(*view), in_view(at_once));
    EXPECT_EQ(view->column()->height(), at_once.column()->height());
    EXPECT_EQ(view->entry_count(), at_once.entry_count());
    for (const std::string& line : in_view(*view)) {
      const QString name = QString::fromStdString(line).section(QStringLiteral(" @"), 0, 0);
      if (name.startsWith(QStringLiteral("Completed"))) continue;
      const std::size_t i = index_of(name);
      ASSERT_LT(i, tasks.size()) << name.toStdString();
      TaskCard* card = view->card_for(tasks[i].id);
      ASSERT_NE(card, nullptr) << name.toStdString();
      EXPECT_EQ(card->task().completed, tasks[i].completed) << name.toStdString();
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t i = c.which();
    ASSERT_LT(i, tasks.size());
    models::Task changed = tasks[i];
    c.edit(changed);
    ASSERT_TRUE(change_in_place(tasks, i, changed));
    matches_one_rendering();
  }
  {
    SCOPED_TRACE("added above, one in view removed");
    const models::Task added = task("5f0c2a9e-7d1b-4c3a-9e8f-000000000001", "Added", "2026-03-01T08:00:00+00:00");
    ASSERT_TRUE(arrive(tasks, 7, added));
    matches_one_rendering();
    ASSERT_TRUE(leave(tasks, first_in_view()));
    matches_one_rendering();
  }
  // Back at the top, the list holds only the cards near it: no card a change moved was left
  // built where it stood.
  bar->setValue(0);
  task_list::TaskListView at_top;
  at_top.resize(360, 600);
  at_top.show();
  at_top.set_tasks(tasks, genres(), false, false);
  QStringList held = built(*view), expected = built(at_top);
  held.sort();
  expected.sort();
  EXPECT_EQ(held.join(u'|').toStdString(), expected.join(u'|').toStdString());
}

}  // namespace
