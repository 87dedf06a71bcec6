// The delete-list sheet: the choices it offers, the button that names the choice, the shortened
// name, and Return cancelling.
#include <QLayout>
#include <QPushButton>

#include "dialogs/delete_genre_dialog.h"
#include "tests/dialogs/dialog_test_support.h"
#include "widgets/forms/round_combo.h"

namespace {

using dialog_testing::genre;

class DeleteListSheet : public dialog_testing::SheetTest {};

// Copies the rows in combo order, so one comparison with a vector checks their texts, order and
// number together.
std::vector<QString> items(const RoundCombo* combo) {
  std::vector<QString> out;
  for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i));
  return out;
}

TEST_F(DeleteListSheet, OffersTheOtherListsThenDeletingTheTasks) {
  // The first genre is the list being deleted. The braces hold the lists its tasks could move to,
  // in the order their rows are expected.
  dialogs::DeleteGenreDialog d(&window, genre("g0", "Errands"), {genre("a", "A"), genre("b", "B")});
  EXPECT_EQ(items(d.move_combo),
            (std::vector<QString>{"Move tasks to A", "Move tasks to B", "Delete tasks with the list"}));
  EXPECT_EQ(d.delete_button->text(), QStringLiteral("Delete list"));
  EXPECT_EQ(d.delete_button->objectName(), QStringLiteral("danger"));
  // move_to() answers with the id, not the shown name. Row 0 is current on opening, so it gives
  // "a".
  EXPECT_EQ(d.move_to(), "a");
  // With two lists, row 2 is the one after them, so there is no target and the button names the
  // tasks too. Going back to row 1 has to undo both.
  d.move_combo->setCurrentIndex(2);
  EXPECT_EQ(d.delete_button->text(), QStringLiteral("Delete list and tasks"));
  EXPECT_EQ(d.move_to(), std::nullopt);
  d.move_combo->setCurrentIndex(1);
  EXPECT_EQ(d.delete_button->text(), QStringLiteral("Delete list"));
  EXPECT_EQ(d.move_to(), "b");

  // With no other list the deleting row is row 0, so the button carries the longer text from the
  // start, before any index change.
  dialogs::DeleteGenreDialog last(&window, genre("g0", "Errands"), {});
  EXPECT_EQ(items(last.move_combo), std::vector<QString>{"Delete tasks with the list"});
  EXPECT_EQ(last.delete_button->text(), QStringLiteral("Delete list and tasks"));
  EXPECT_EQ(last.move_to(), std::nullopt);
}

TEST_F(DeleteListSheet, ALongNameIsCutInTheMessageOnly) {
  // 49 letters is one over what stays whole. The blanks around the name go first, then 45 letters
  // and an ellipsis are left, while the 48 letters used below appear uncut.
  const std::string long_name(49, 'n');
  dialogs::DeleteGenreDialog d(&window, genre("g0", ("  " + long_name + " ").c_str()), {genre("a", long_name.c_str())});
  const QString message = dialog_testing::label_texts(&d).front();
  EXPECT_EQ(message, QStringLiteral("Delete “") + QString(45, QChar('n')) +
                         QStringLiteral("…”? Tasks in this list can be moved or removed."));
  EXPECT_EQ(d.move_combo->itemText(0), QStringLiteral("Move tasks to ") + QString::fromStdString(long_name));
  dialogs::DeleteGenreDialog whole(&window, genre("g0", std::string(48, 'w').c_str()), {});
  EXPECT_TRUE(dialog_testing::label_texts(&whole).front().contains(QString(48, QChar('w')) + QStringLiteral("”?")));
}

TEST_F(DeleteListSheet, ReturnAtOnceCancelsAndTheHeadingIsTheTitle) {
  dialogs::DeleteGenreDialog d(&window, genre("g0", "Errands"), {genre("a", "A")});
  bool answered = false;
  // Set up before exec(), which does not return until the sheet ends.
  dialog_testing::when_modal([&](QWidget* modal) {
    answered = true;
    // Return goes to whichever widget holds the focus on opening, so the test covers the button a
    // user would really trigger. The sheet itself gets the key when nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal, Qt::Key_Return);
  });
  EXPECT_EQ(d.exec(), QDialog::Rejected);
  // Guards against a rejection that came about without the key press.
  EXPECT_TRUE(answered);
  EXPECT_TRUE(d.property("sheetHeading").toBool());
  auto* heading = d.findChild<QLabel*>(QStringLiteral("sheetHeading"));
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->text(), QStringLiteral("Delete list"));
  EXPECT_EQ(d.layout()->itemAt(0)->widget(), heading);
}

}  // namespace
