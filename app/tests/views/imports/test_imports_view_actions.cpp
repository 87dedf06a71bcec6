// The Imports page's sheets and actions over the real controller and core: the limit notice,
// the address sheets' draw, Rename, Remove and its question, a late address failure, and linking
// an item to a task the person has, a new task or a project with its planner.
#include <QDialog>
#include <QSignalSpy>

#include "imports/default_list.h"
#include "rules/project_actions.h"
#include "tests/rules/confirm_stand_in.h"
#include "tests/views/imports/imports_view_test_support.h"

namespace {

using imports_view_testing::ImportsViewTest;
using imports_view_testing::Json;
using imports_view_testing::notices_of;
using import_sheets::LinkChoice;

// Matches the whole log entry, such as "call feeds.remove", so a method whose name merely begins
// the same is not counted.
int calls_of(const std::string& method) {
  const std::vector<std::string> ops = fake_core::ops();
  return static_cast<int>(std::count(ops.begin(), ops.end(), "call " + method));
}

// Starts each test with one real import, already downloaded and drawn under a limit of 3, and with
// the draw count cleared. What a test then counts comes from its own action.
class ActionsTest : public ImportsViewTest {
 protected:
  confirm_testing::ConfirmStandIn confirm;
  std::string id;
  void SetUp() override {
    // Must come first: the controller and the page used below belong to the base fixture.
    ImportsViewTest::SetUp();
    controller->set_max_imports(3);
    id = add("https://school.instructure.com/feeds/a.ics");
    page->render();
    forget_draws();
  }
  // Reads the record afresh on each call, so a test sees a rename or a new held state. The import
  // must still be listed, since the result is dereferenced unchecked.
  Json feed() { return *controller->feed(id); }
  // Needs an item that is not linked yet, because linking takes it out of "new".
  Json first_item() { return controller->view(id)["new"][0]; }
};

// Tries the limit with one import and again with two. The limit goes up to 3 before the second
// add, since at 1 that add would have no room, and then down to 2 so the page is full again.
TEST_F(ActionsTest, AtTheLimitAddSaysSoAndOpensNothing) {
  for (const int limit : {1, 2}) {
    if (limit == 2) {
      controller->set_max_imports(3);
      add("https://other.example/b.ics");
    }
    controller->set_max_imports(limit);
    ASSERT_FALSE(controller->can_add());
    const auto shown = notices_of([&] { page->add_calendar(); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString("You can add up to %1 calendars.").arg(limit));
    EXPECT_EQ(shown[0].icon, QMessageBox::Information);
  }
  EXPECT_TRUE(sheets.opened.empty());
}

TEST_F(ActionsTest, TheAddressSheetsDrawOnceWhenTheyClose) {
  page->add_calendar();
  ASSERT_EQ(sheets.opened.size(), 1u);
  EXPECT_EQ(sheets.opened[0].sheet, "add_calendar");
  EXPECT_FALSE(sheets.opened[0].feed.has_value());
  EXPECT_EQ(draws(), 1);
  page->change_url(feed());
  ASSERT_EQ(sheets.opened.size(), 2u);
  EXPECT_EQ((*sheets.opened[1].feed)["id"], id);
  EXPECT_EQ(draws(), 1);
}

// The question uses the name, then the host when the name is empty, then "this calendar" when
// neither is there. Markup in a name must come out letter for letter.
TEST_F(ActionsTest, RemoveAsksFirstNamingTheCalendar) {
  struct Case {
    Json name, host;
    const char* message;
  };
  const Case cases[] = {
      {"History <b>x</b><img src=x>", "h.test", "Remove \u201CHistory <b>x</b><img src=x>\u201D?"},
      {"", "school.instructure.com", "Remove \u201Cschool.instructure.com\u201D?"},
      {nullptr, nullptr, "Remove \u201Cthis calendar\u201D?"},
  };
  confirm.answer = false;
  for (const Case& k : cases) {
    // Edits a copy, so the controller's own import keeps its name and the removal at the end works
    // on the real record.
    Json record = feed();
    record["name"] = k.name;
    record["host"] = k.host;
    page->remove(record);
    ASSERT_FALSE(confirm.asked.empty());
    const project_dialogs::ConfirmSpec& spec = confirm.asked.back().spec;
    EXPECT_EQ(spec.title, "Remove calendar");
    EXPECT_EQ(spec.message, k.message);
    EXPECT_EQ(spec.detail, "Its tasks stay in your lists. Adding the same calendar again brings its links back.");
    EXPECT_EQ(spec.confirm_label, "Remove");
    EXPECT_EQ(confirm.asked.back().parent, page->window());
  }
  // Three refusals in a row must reach neither the core nor the page.
  EXPECT_EQ(calls_of("feeds.remove"), 0);
  EXPECT_EQ(draws(), 0);
  confirm.answer = true;
  page->remove(feed());
  EXPECT_TRUE(controller->feeds().empty());
  // The page is drawn without the import, but draws() counts item reads and no column is left to
  // make one.
  EXPECT_EQ(draws(), 0) << "no import left to draw items of";
  EXPECT_TRUE(page->columns.empty());
}

// With no answer set the sheet counts as dismissed, so neither the core nor the page is touched.
// With an answer the import is renamed, and the next sheet opens with the new name.
TEST_F(ActionsTest, RenameOpensWithTheNameAndRenamesOnlyWhenTaken) {
  Json unnamed = feed();
  // Takes the key out altogether, which is a different case from an empty name.
  unnamed.erase("name");
  page->rename(unnamed);
  ASSERT_EQ(sheets.opened.size(), 1u);
  EXPECT_EQ(sheets.opened[0].name, "") << "an unnamed import starts empty";
  EXPECT_EQ(calls_of("feeds.update"), 0);
  EXPECT_EQ(draws(), 0);
  sheets.rename_answer = "Maths";
  page->rename(feed());
  EXPECT_EQ(feed()["name"], "Maths");
  EXPECT_EQ(draws(), 1);
  page->rename(feed());
  EXPECT_EQ(sheets.opened.back().name, "Maths");
}

TEST_F(ActionsTest, ALateAddressFailureShowsOnlyWithoutAnAddressSheet) {
  const QString failure = "Couldn't download school.instructure.com";
  // No failure text means the download went well, so there is nothing to show.
  EXPECT_TRUE(notices_of([&] { emit controller->url_finished(QString::fromStdString(id), std::nullopt); }).empty());
  const auto shown = notices_of([&] { emit controller->url_finished(QString::fromStdString(id), failure); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, failure);
  EXPECT_EQ(shown[0].icon, QMessageBox::Warning);
  // Any visible address sheet under the window, even another import's, shows it itself.
  auto* sheet = new QDialog(page->window());
  // The page knows an address sheet by this property, so a plain dialog can play the part. It must
  // also be visible and belong to the page's window.
  sheet->setProperty("addCalendarSheet", true);
  sheet->show();
  // The failure is for an import other than the one listed, and the open sheet still keeps the
  // notice away.
  EXPECT_TRUE(notices_of([&] { emit controller->url_finished(QStringLiteral("another"), failure); }).empty());
  delete sheet;
}

TEST_F(ActionsTest, LinkOffersTheListsLengthAndOpenTasks) {
  const std::string list = store->genres().at(0).id;
  const models::Task open = store->add_task({.genre_id = list, .title = "Essay draft"});
  const models::Task done = store->add_task({.genre_id = list, .title = "Old essay"});
  // Completing the task makes it the one that must not be offered, while the open one must be.
  store->toggle_complete(done.id);
  const Json item = first_item();
  // Clears what the store changes above may have drawn, so the 0 at the end speaks for link alone.
  forget_draws();
  page->link(feed(), item);
  ASSERT_EQ(sheets.link_requests.size(), 1u);
  const import_sheets::LinkRequest& request = sheets.link_requests[0];
  EXPECT_EQ(request.item["key"], item["key"]);
  EXPECT_EQ(request.genres.size(), store->genres().size());
  EXPECT_EQ(request.default_genre_id, imports_view::default_list(store->genres(), std::nullopt));
  EXPECT_EQ(request.default_minutes, 30);
  std::vector<std::string> offered;
  // The request carries a function for the tasks, not a fixed list, so the open ones are gathered
  // when it is called.
  for (const models::Task& t : request.tasks()) offered.push_back(t.id);
  EXPECT_NE(std::find(offered.begin(), offered.end(), open.id), offered.end());
  EXPECT_EQ(std::find(offered.begin(), offered.end(), done.id), offered.end());
  EXPECT_EQ(draws(), 0) << "dismissed: nothing";
}

// Goes through the outcomes in an order that matters: the first link uses up this import's item,
// so the project cases need a second import. The planner's signal is watched throughout and must
// come only for a project that was made.
TEST_F(ActionsTest, LinkMakesOrLinksTheTaskAndAsksForThePlanner) {
  QSignalSpy plans(page, &views::ImportsViewBase::plan_project_requested);
  const Json item = first_item();
  forget_draws();

  // An existing task chosen without a task: nothing.
  sheets.link_answer = import_sheets::LinkOutcome{.choice = LinkChoice::existing};
  page->link(feed(), item);
  EXPECT_EQ(calls_of("feeds.link_existing"), 0);
  EXPECT_EQ(draws(), 0);

  // A new task: in the import's list, with the calendar's due, linked.
  sheets.link_answer = import_sheets::LinkOutcome{.choice = LinkChoice::new_task,
                                                  .values = {.title = "Essay draft", .minutes = 45}};
  page->link(feed(), item);
  EXPECT_EQ(draws(), 1);
  EXPECT_EQ(plans.count(), 0);
  std::optional<models::Task> made;
  for (const models::Task& t : store->tasks())
    if (t.title == "Essay draft") made = t;
  ASSERT_TRUE(made);
  EXPECT_EQ(made->minutes, 45);
  EXPECT_EQ(made->genre_id, *imports_view::default_list(store->genres(), std::nullopt));
  ASSERT_TRUE(made->due_at);
  // Compares instants, so the result does not depend on the time zone the test runs in.
  EXPECT_EQ(made->due_at->instant(), timefmt::parse_iso(std::string_view("2030-03-10T17:00:00Z"))->instant());
  // The item has moved out of "new", which shows that the task was linked and not merely created.
  EXPECT_TRUE(controller->view(id)["new"].empty());

  // A project on a held import: the held text, no planner.
  add("https://other.example/b.ics");
  // Two imports under a limit of 1 leave one held. The loop looks for it by its flag and does not
  // assume which of the two it is.
  controller->set_max_imports(1);
  std::string held_id;
  for (const Json& f : controller->feeds())
    if (f.value("held", false)) held_id = f["id"];
  ASSERT_FALSE(held_id.empty());
  sheets.link_answer = import_sheets::LinkOutcome{.choice = LinkChoice::project, .values = {.title = "Lab"}};
  const auto shown = notices_of([&] { page->link(*controller->feed(held_id), controller->view(held_id)["new"][0]); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].icon, QMessageBox::Warning);
  EXPECT_EQ(plans.count(), 0);

  // A project that was made: the planner is asked for with its id, after the draw.
  controller->set_max_imports(3);
  const Json held_item = controller->view(held_id)["new"][0];
  forget_draws();
  page->link(*controller->feed(held_id), held_item);
  EXPECT_EQ(draws(), 2) << "one draw of the two imports";
  ASSERT_EQ(plans.count(), 1);
  bool found = false;
  // The id sent with the signal must belong to a task in the store, or the planner would open for
  // nothing.
  for (const models::Task& t : store->tasks()) found = found || t.id == plans[0][0].toString().toStdString();
  EXPECT_TRUE(found);
}

// The window's planner, opened for the task just made and cancelled.
struct CancelledPlanner : confirm_testing::ConfirmStandIn {
  // Reading a plan that was cancelled is an error, so both getters throw and a caller that ignored
  // exec's false would fail the test.
  struct Cancelled : project_dialogs::ProjectPlanDialog {
    bool exec() override { return false; }
    timefmt::AwareDateTime due_at() override { throw std::logic_error("no due of a cancelled plan"); }
    std::vector<store_core::SessionPlan> sessions() override { throw std::logic_error("no plan was saved"); }
  };
  std::vector<std::string> planned;  // the tasks' titles
  std::unique_ptr<project_dialogs::ProjectPlanDialog> plan_dialog(QWidget*, const std::string& title, std::int64_t,
                                                                  const std::optional<timefmt::AwareDateTime>&,
                                                                  std::int64_t) override {
    // Keeps the title so the test can tell that the planner was opened, how often and for which
    // task.
    planned.push_back(title);
    return std::make_unique<Cancelled>();
  }
};

TEST_F(ActionsTest, ACancelledPlannerLeavesAnOrdinaryLinkedTask) {
  CancelledPlanner planner;
  // Hands the page's request on to plan_project, which reports false for a cancelled plan. This
  // happens within link, so the title can be checked straight after it returns.
  QObject::connect(page, &views::ImportsViewBase::plan_project_requested, page, [this](const QString& task_id) {
    EXPECT_FALSE(project_actions::plan_project(page->window(), *store, task_id.toStdString()));
  });
  const Json item = first_item();
  sheets.link_answer = import_sheets::LinkOutcome{.choice = LinkChoice::project,
                                                  .values = {.title = "Lab report", .minutes = 120}};
  page->link(feed(), item);
  ASSERT_EQ(planner.planned, std::vector<std::string>{"Lab report"});

  std::optional<models::Task> made;
  for (const models::Task& t : store->tasks())
    if (t.title == "Lab report") made = t;
  // Cancelling gives up the plan and nothing else: the task keeps its 120 minutes, has no work
  // sessions, and stays linked to the item it came from.
  ASSERT_TRUE(made) << "nothing undone or deleted";
  EXPECT_TRUE(made->is_regular());
  EXPECT_EQ(made->minutes, 120);
  EXPECT_TRUE(store->work_sessions(made->id).empty());
  const Json page_data = controller->view(id);
  EXPECT_TRUE(page_data["new"].empty());
  ASSERT_EQ(page_data["linked"].size(), 1u);
  EXPECT_EQ(page_data["linked"][0]["key"], item["key"]);
  EXPECT_EQ(page_data["linked"][0]["task"]["id"], made->id);
}

}  // namespace
