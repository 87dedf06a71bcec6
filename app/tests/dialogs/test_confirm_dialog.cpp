// The confirm sheet: what it shows for a destructive and a plain question, which keys and
// buttons answer it, and the task questions run on it.
#include <QPushButton>

#include "dialogs/confirm_dialog.h"
#include "dialogs/sheet_factory.h"
#include "rules/push_task.h"
#include "rules/undo_keys.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

using dialog_testing::at;

class ConfirmSheet : public dialog_testing::SheetTest {};

TEST_F(ConfirmSheet, ShowsItsTextsAndTheLookOfItsConfirmButton) {
  struct Case {
    project_dialogs::ConfirmSpec spec;
    std::vector<QString> labels;
    QString confirm_name;
  };
  // The second case has a detail of three spaces: it counts as empty and gets no label, so two
  // texts are expected, not three. The last flag marks a destructive question, which names the
  // confirm button "danger" instead of "primary".
  const std::vector<Case> cases = {
      {{"Delete task", "Remove “<b>x</b>”?", "You can undo this.", "Delete", "Cancel", true},
       {"Delete task", "Remove “<b>x</b>”?", "You can undo this."},
       "danger"},
      {{"Convert to task", "Turn it back?", "   ", "Convert", "Keep project", false},
       {"Convert to task", "Turn it back?"},
       "primary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec.title);
    dialogs::ConfirmDialog d(&window, c.spec);
    EXPECT_EQ(d.windowTitle(), QString::fromStdString(c.spec.title));
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(d.minimumWidth(), 360);
    EXPECT_EQ(d.maximumWidth(), 420);
    // Compares the complete list, so a stray empty label for a blank detail would show up.
    EXPECT_EQ(dialog_testing::label_texts(&d), c.labels);
    for (const QLabel* label : d.findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(d.confirm_button()->text(), QString::fromStdString(c.spec.confirm_label));
    EXPECT_EQ(d.cancel_button()->text(), QString::fromStdString(c.spec.cancel_label));
    EXPECT_EQ(d.confirm_button()->objectName(), c.confirm_name);
    EXPECT_EQ(d.cancel_button()->objectName(), QStringLiteral("chip"));
    EXPECT_TRUE(d.confirm_button()->isDefault());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The sheet's own heading is its title label: it gets no second one.
    EXPECT_FALSE(d.property("sheetHeading").toBool());
  }
}

TEST_F(ConfirmSheet, ReturnConfirmsEscapeAndCancelRefuse) {
  // Gives just the title and the message; the rest of the spec keeps its defaults.
  const project_dialogs::ConfirmSpec spec{"Delete task", "Remove it?"};
  struct Case {
    const char* what;
    std::function<void(dialogs::ConfirmDialog*)> answer;
    bool confirmed;
  };
  const std::vector<Case> cases = {
      {"Return", [](auto* d) { QTest::keyClick(d, Qt::Key_Return); }, true},
      // A focused button does what it says.
      {"Return on the focused cancel button",
       [](auto* d) {
         // The key is sent to the button and not to the dialog, so the focused Cancel takes Return
         // ahead of the default confirm button.
         d->cancel_button()->setFocus();
         QTest::keyClick(d->cancel_button(), Qt::Key_Return);
       },
       false},
      {"Escape", [](auto* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
      {"Cancel", [](auto* d) { d->cancel_button()->click(); }, false},
      {"confirm", [](auto* d) { d->confirm_button()->click(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Proves that the question really opened: the refusing cases expect false, which a call that
    // showed nothing could return too.
    bool answered = false;
    dialog_testing::when_modal([&](QWidget* modal) {
      auto* d = qobject_cast<dialogs::ConfirmDialog*>(modal);
      ASSERT_NE(d, nullptr);
      answered = true;
      c.answer(d);
    });
    EXPECT_EQ(dialogs::confirm(&window, spec), c.confirmed);
    EXPECT_TRUE(answered);
  }
}

TEST_F(ConfirmSheet, TheTaskQuestionsAskOnIt) {
  std::vector<QString> seen;
  // Sets up the answer for one question, so it is called again before each of them. The lambda
  // runs after `read_and` has returned, hence `go` is copied, while `seen` belongs to the test and
  // can be referred to.
  auto read_and = [&](bool go) {
    dialog_testing::when_modal([&seen, go](QWidget* modal) {
      seen = dialog_testing::label_texts(modal);
      auto* d = qobject_cast<dialogs::ConfirmDialog*>(modal);
      // The object name goes in after the labels, so it is the last entry: index 3 when there are
      // three labels.
      seen.push_back(d->confirm_button()->objectName());
      if (go) d->confirm_button()->click();
      else d->reject();
    });
  };
  read_and(true);
  // A title of blanks is replaced by "this task" in the question, and the count of 3 appears in
  // the detail.
  EXPECT_TRUE(dialogs::confirm_delete_task(&window, "  ", 3));
  // The shortcut is taken from the function that supplies it, so the test does not tie itself to
  // one spelling of the keys.
  const QString undo = QString::fromStdString(undo_keys::undo_keys());
  EXPECT_EQ(seen, (std::vector<QString>{"Delete task", "Remove “this task”?",
                                        "This also removes its 3 work sessions. You can undo this with " + undo + ".",
                                        "danger"}));

  models::Task t;
  t.title = "Write report";
  t.due_at = at("2026-03-02T14:30:00+00:00");
  dialogs::InstalledSheets sheets({});
  read_and(false);
  // Seven days are worded as "1 week" in the title. This time the question is refused, and moving
  // a task is not destructive, so its button is "primary".
  EXPECT_FALSE(push_task::confirm_push_task(&window, t, 7));
  // Three labels and the object name; asserted so that the indexes below stay within the list.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], QStringLiteral("Push 1 week"));
  EXPECT_EQ(seen[3], QStringLiteral("primary"));
}

}  // namespace
