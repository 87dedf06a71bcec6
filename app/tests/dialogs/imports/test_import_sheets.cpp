// The Imports page's sheets in the running application: installed with the task sheets, each
// entry runs its real sheet and answers what it gave, and nothing for a dismissed one.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/imports/add_calendar_dialog.h"
#include "dialogs/imports/link_dialog.h"
#include "dialogs/imports/rename_dialog.h"
#include "dialogs/imports/verify_dates_dialog.h"
#include "dialogs/sheet_factory.h"
#include "tests/dialogs/imports/import_sheet_test_support.h"

namespace {

using dialog_testing::when_modal;
using import_sheets::LinkChoice;
using Json = corebridge::Json;

// Runs the import sheets through the factory the application calls, and checks what each call
// answers. A factory call blocks in its sheet's own event loop, so every test first queues an
// answer with when_modal, which finds the modal window and casts it here to the expected dialog.
// The answer fills in fields and accepts or dismisses, and the call then returns a value, an empty
// optional or false. The fixture keeps the sheets installed for the length of each test.
template <class Dialog>
Dialog* as(QWidget* modal) {
  auto* d = qobject_cast<Dialog*>(modal);
  EXPECT_NE(d, nullptr);
  return d;
}

class ImportSheetsTest : public import_sheet_testing::ImportSheetTest {
 protected:
  // Installed when the fixture is built and taken back out when it is destroyed, so no test leaves
  // its factory behind.
  dialogs::InstalledSheets sheets{{}};
};

TEST_F(ImportSheetsTest, InstallsBesideTheTaskSheetsAndPutsThePreviousBack) {
  import_sheets::ImportSheets* outer = import_sheets::installed_factory();
  ASSERT_NE(outer, nullptr);
  {
    // One object installs both the import sheets and the task sheets. Leaving the block must bring
    // the outer import factory back, so these objects have to end in the reverse order of their
    // making.
    dialogs::InstalledSheets inner({});
    EXPECT_NE(import_sheets::installed_factory(), outer);
    EXPECT_EQ(project_dialogs::installed_factory(), &inner.factory());
  }
  EXPECT_EQ(import_sheets::installed_factory(), outer);
}

TEST_F(ImportSheetsTest, RenameAnswersTheTrimmedNameOrNothing) {
  auto& f = import_sheets::factory();
  // The answer has to be queued before the call: f.rename does not return until the sheet closes.
  when_modal([](QWidget* modal) {
    auto* d = as<dialogs::RenameDialog>(modal);
    EXPECT_EQ(d->name->text(), "History");
    d->name->setText("  Maths ");
    d->_accept();
  });
  EXPECT_EQ(f.rename(&window, "History"), std::optional<std::string>("Maths"));
  when_modal([](QWidget* modal) { as<dialogs::RenameDialog>(modal)->reject(); });
  EXPECT_EQ(f.rename(&window, "History"), std::nullopt);
}

TEST_F(ImportSheetsTest, VerifyAnswersTheChosenMovesOnlyAfterMove) {
  imports::VerifyReport report{.checked = 1, .linked = 2};
  // Two identical moves that differ only in their key, k0 and k1, so the answer shows which row
  // was left ticked.
  for (int i = 0; i < 2; ++i)
    report.to_move.push_back({{"id", "f1"}, {"key", "k" + std::to_string(i)}, {"title", "Essay"},
                              {"calendar_due", "2026-03-09T17:00:00Z"}});
  auto& f = import_sheets::factory();
  when_modal([](QWidget* modal) {
    auto* d = as<dialogs::VerifyDatesDialog>(modal);
    // Unticking the first row leaves k1 alone in the answer, which also shows that the rows follow
    // the order of to_move and start ticked.
    d->checks[0].first->setChecked(false);
    d->move_button->click();
  });
  EXPECT_EQ(f.verify(&window, report), (std::optional<import_sheets::Moves>(import_sheets::Moves{{"f1", "k1"}})));
  // Closing the window is a dismissal and answers nothing at all, which a caller can tell apart
  // from an empty set of moves.
  when_modal([](QWidget* modal) { modal->close(); });
  EXPECT_EQ(f.verify(&window, report), std::nullopt);
}

TEST_F(ImportSheetsTest, LinkAnswersTheChoiceAndItsValues) {
  auto& f = import_sheets::factory();
  const import_sheets::LinkRequest request{
      .item = {{"key", "k1"}, {"title", "Essay"}, {"due", "2026-03-09T17:00:00Z"}},
      .genres = {dialog_testing::genre("g1", "Inbox"), dialog_testing::genre("g2", "School")},
      .default_genre_id = "g2",
      .default_minutes = 45};

  // Kept due: the task follows the calendar.
  when_modal([](QWidget* modal) { as<dialogs::LinkDialog>(modal)->_add(); });
  std::optional<import_sheets::LinkOutcome> made = f.link(&window, request);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->choice, LinkChoice::new_task);
  EXPECT_EQ(made->values.title, "Essay");
  EXPECT_EQ(made->values.genre_id, "g2");
  EXPECT_EQ(made->values.minutes, 45);
  EXPECT_TRUE(made->values.due.keeps());

  // Due cleared, as a project.
  when_modal([](QWidget* modal) {
    auto* d = as<dialogs::LinkDialog>(modal);
    d->has_due->setChecked(false);
    d->_add_project();
  });
  made = f.link(&window, request);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->choice, LinkChoice::project);
  // Two different answers about the due: keeps() means the task follows the calendar, while not
  // keeping with an empty value means the person removed the due.
  EXPECT_FALSE(made->values.due.keeps());
  EXPECT_EQ(made->values.due.value(), std::nullopt);

  when_modal([](QWidget* modal) {
    auto* d = as<dialogs::LinkDialog>(modal);
    // The choice and the task id are set directly, without going through the list of existing
    // tasks, so only the carrying of the outcome to the caller is checked.
    d->choice = dialogs::LinkChoice::existing;
    d->task_id = "t9";
    d->accept();
  });
  made = f.link(&window, request);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->choice, LinkChoice::existing);
  EXPECT_EQ(made->task_id, "t9");

  when_modal([](QWidget* modal) { modal->close(); });
  EXPECT_EQ(f.link(&window, request), std::nullopt);
}

TEST_F(ImportSheetsTest, AddCalendarAnswersWhetherTheAddressWasTaken) {
  auto& f = import_sheets::factory();
  when_modal([](QWidget* modal) { as<dialogs::AddCalendarDialog>(modal)->reject(); });
  EXPECT_FALSE(f.add_calendar(&window, *c, std::nullopt));
  when_modal([](QWidget* modal) {
    auto* d = as<dialogs::AddCalendarDialog>(modal);
    EXPECT_FALSE(d->changes_address());
    d->url->setText("https://h.test/a.ics");
    // The click only starts the download. The sheet's loop goes on running after this answer
    // returns and accepts when the feed arrives, so f.add_calendar answers true only then.
    d->submit->click();
  });
  EXPECT_TRUE(f.add_calendar(&window, *c, std::nullopt));
  ASSERT_EQ(c->feeds().size(), 1u);
  // A sheet whose window went while it ran counts as dismissed.
  auto* parent = new QWidget(&window, Qt::Window);
  parent->show();
  // Deleting the parent deletes the sheet in the middle of its own exec(). The parent is made with
  // new for this reason, and nothing may touch it afterwards.
  when_modal([parent](QWidget*) { delete parent; });
  EXPECT_FALSE(f.add_calendar(parent, *c, c->feeds()[0]));
}

}  // namespace
