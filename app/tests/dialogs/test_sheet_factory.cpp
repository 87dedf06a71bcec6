// The running application's factory: each dialog the actions ask for is its real sheet, its
// answers read as it closes, and a sheet whose window went while it ran counts as cancelled.
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "dialogs/confirm_dialog.h"
#include "dialogs/delete_genre_dialog.h"
#include "dialogs/new_project_dialog.h"
#include "dialogs/sheet_factory.h"
#include "dialogs/task_dialog.h"
#include "tests/dialogs/dialog_test_support.h"
#include "widgets/forms/round_combo.h"

namespace {

using dialog_testing::genre;

// Drives the installed factory through the actions' own interface and answers the real sheets that
// open. Each step registers a handler with when_modal before the call that runs the sheet, because
// that call blocks until the sheet closes; the handler casts the modal widget to its concrete
// class, fills it in and ends it. The wrapper's result and values are read afterwards. The
// fixture's InstalledSheets member keeps one factory in place for the whole of a test.
class SheetFactoryTest : public dialog_testing::SheetTest {
 protected:
  dialogs::InstalledSheets sheets{[] { return std::vector<models::Genre>{genre("g1", "Inbox", "#4A9FFF")}; }};
};

TEST_F(SheetFactoryTest, InstallsItselfAndPutsThePreviousBack) {
  EXPECT_EQ(project_dialogs::installed_factory(), &sheets.factory());
  {
    // Nested on purpose: inner takes over as the installed factory, and leaving the block has to
    // bring back the fixture's one. The empty list source is enough, as only factory identity is
    // compared.
    dialogs::InstalledSheets inner({});
    EXPECT_EQ(project_dialogs::installed_factory(), &inner.factory());
  }
  EXPECT_EQ(project_dialogs::installed_factory(), &sheets.factory());
}

TEST_F(SheetFactoryTest, EachDialogIsItsSheet) {
  auto& f = project_dialogs::factory();
  models::Task t;
  t.title = "Write report";
  t.genre_id = "g1";
  auto task = f.task_dialog(&window, {genre("g1", "Inbox")}, t, std::nullopt, false);
  dialog_testing::when_modal([](QWidget* modal) {
    auto* d = qobject_cast<dialogs::TaskDialog*>(modal);
    ASSERT_NE(d, nullptr);
    d->title_edit->setText(QStringLiteral("  Renamed "));
    d->_accept();
  });
  ASSERT_TRUE(task->exec());
  EXPECT_EQ(task->values().title, "Renamed");

  // A new list's colour comes from the library's lists.
  auto list = f.genre_dialog(&window, {});
  // Nothing here sets a colour, so the one checked below is the sheet's own choice, and it differs
  // from the #4A9FFF that Inbox already has.
  dialog_testing::when_modal([](QWidget* modal) {
    auto* d = qobject_cast<dialogs::GenreDialog*>(modal);
    ASSERT_NE(d, nullptr);
    d->name->setText(QStringLiteral("School"));
    d->_accept();
  });
  EXPECT_EQ(list->exec(), project_dialogs::GenreDialog::ACCEPTED);
  EXPECT_EQ(list->values().name, "School");
  EXPECT_EQ(list->values().color, "#F06292");

  // Renamed, then opened in a window: nothing of the form is handed on.
  auto settings = f.genre_dialog(&window, {.genre = genre("g1", "Inbox"), .on_board = true, .in_week = true});
  dialog_testing::when_modal([](QWidget* modal) {
    auto* d = qobject_cast<dialogs::GenreDialog*>(modal);
    d->name->setText(QStringLiteral("Elsewhere"));
    d->open_button->click();
  });
  EXPECT_EQ(settings->exec(), project_dialogs::GenreDialog::OPEN_WINDOW);
  EXPECT_EQ(settings->values().name, "");
  EXPECT_FALSE(settings->showing());

  // g2 is the only list offered besides the one being deleted, so it is the move target without
  // the handler choosing it.
  auto removal = f.delete_genre_dialog(&window, genre("g1", "Inbox"), {genre("g2", "Work")});
  dialog_testing::when_modal([](QWidget* modal) {
    auto* d = qobject_cast<dialogs::DeleteGenreDialog*>(modal);
    ASSERT_NE(d, nullptr);
    d->delete_button->click();
  });
  ASSERT_TRUE(removal->exec());
  EXPECT_EQ(removal->move_to(), "g2");

  // confirm_delete_task runs its sheet inside the call and returns the answer directly, so there
  // is no separate exec() and the handler must already be waiting.
  dialog_testing::when_modal([](QWidget* modal) {
    EXPECT_NE(qobject_cast<dialogs::ConfirmDialog*>(modal), nullptr);
    static_cast<QDialog*>(modal)->accept();
  });
  EXPECT_TRUE(f.confirm_delete_task(&window, "Write report", 0));

  dialog_testing::when_modal([](QWidget* modal) {
    auto* sheet = qobject_cast<new_project_dialog::NewProjectDialog*>(modal);
    ASSERT_NE(sheet, nullptr);
    sheet->name_field()->setText(QStringLiteral("  Thesis "));
    sheet->next_button()->click();
  });
  auto project = f.new_project_dialog(&window, {genre("g1", "Inbox"), genre("g2", "Work")}, std::string("g2"));
  ASSERT_TRUE(project->exec());
  EXPECT_EQ(project->values().title, "Thesis");
  EXPECT_EQ(project->values().genre_id, "g2");
  // The handler leaves the effort alone, so 240 is the sheet's first value.
  EXPECT_EQ(project->values().minutes, 240);
}

TEST_F(SheetFactoryTest, ASheetWhoseWindowWentCountsAsCancelled) {
  // A host of its own, since the handler deletes it mid-run; the fixture's window has to outlive
  // the test. Deleting a parent widget also deletes its children, so the sheet goes while exec()
  // is still on the stack, and exec() must then report false.
  auto* host = new QWidget;
  host->resize(600, 400);
  host->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
  models::Task t;
  t.title = "Write report";
  auto task = project_dialogs::factory().task_dialog(host, {genre("g1", "Inbox")}, t, std::nullopt, false);
  dialog_testing::when_modal([host](QWidget*) { delete host; });
  EXPECT_FALSE(task->exec());
  task.reset();  // nothing left to free twice
}

}  // namespace
