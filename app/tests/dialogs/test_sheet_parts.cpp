// The parts every sheet is built from: the due as the date fields hold it, the heading and
// note labels, the button row and what Return does in it, and the comma-grouped numbers of the limit messages.
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "dialogs/sheet_parts.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

using dialog_testing::at;

// Checks the small builders the sheets share, mostly without a full sheet around them. The due and
// number tests compare plain return values, and the label test reads properties of parentless
// widgets. The footer tests put the returned row into a real dialog's layout, then click its
// buttons or send it Return, counting accept calls, rejections and link clicks separately so that
// one press can't pass for another.
TEST(SheetParts, TheDueKeepsItsWrittenWallClockWithoutFractions) {
  timefmt_testing::ScopedTz tz("America/New_York");
  timefmt_testing::ScopedClock clock("2026-01-10T12:00:00-05:00");
  timefmt::AwareDateTime due = at("2026-07-02T09:00:30-04:00");
  // Three quarters of a second on top of 09:00:30 must still show as 09:00:30, so the fraction is
  // cut off and not rounded up to 31.
  due.wall += std::chrono::microseconds(750000);
  const QDateTime shown = dialogs::_qdatetime(due);
  EXPECT_EQ(shown.date(), QDate(2026, 7, 2));
  EXPECT_EQ(shown.time(), QTime(9, 0, 30));
  EXPECT_EQ(shown.timeSpec(), Qt::LocalTime);
  // Written at another offset, read as written.
  EXPECT_EQ(dialogs::_qdatetime(at("2026-03-04T23:15:00+13:45")).time(), QTime(23, 15));
}

TEST(SheetParts, LabelsArePlainTextInTheThemeColours) {
  // Markup in the text shows whether it is taken literally: a title typed with angle brackets must
  // appear as typed, not as bold.
  QLabel* heading = dialogs::_heading(QStringLiteral("<b>Edit</b> & co"));
  QLabel* note = dialogs::_muted(QStringLiteral("a <i>note</i>"));
  // The second argument is the size in pixels; without it the note above gets 13.
  QLabel* small = dialogs::_muted(QStringLiteral("small"), 12);
  EXPECT_EQ(heading->textFormat(), Qt::PlainText);
  EXPECT_EQ(note->textFormat(), Qt::PlainText);
  EXPECT_TRUE(heading->wordWrap());
  EXPECT_EQ(heading->text(), QStringLiteral("<b>Edit</b> & co"));
  EXPECT_EQ(heading->styleSheet(),
            QStringLiteral("font-size: 22px; font-weight: 700; color: %1;").arg(theme::colors().TEXT));
  EXPECT_EQ(note->styleSheet(), QStringLiteral("color: %1; font-size: 13px;").arg(theme::colors().TEXT_MUTED));
  EXPECT_TRUE(small->styleSheet().endsWith(QStringLiteral("font-size: 12px;")));
  // The labels have no parent to free them.
  delete heading;
  delete note;
  delete small;
}

TEST(SheetParts, TheFooterPutsCancelLeftOfTheDefaultAcceptButton) {
  for (const bool with_leading : {false, true}) {
    SCOPED_TRACE(with_leading);
    QDialog dialog;
    int accepted = 0;
    // Adding the row to the dialog's layout below makes its buttons children of the dialog, which
    // frees them, this one included.
    auto* leading = with_leading ? new QPushButton(QStringLiteral("Push 1 week")) : nullptr;
    QHBoxLayout* row = dialogs::_footer(&dialog, [&] { ++accepted; }, {.leading = leading});
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(row);
    // Stretch, Cancel and accept make three items; a leading button comes before them as a fourth.
    // The index i then walks the row in that order, so the checks also fix the left-to-right
    // order.
    ASSERT_EQ(row->count(), with_leading ? 4 : 3);
    int i = 0;
    if (with_leading) {
      EXPECT_EQ(row->itemAt(i++)->widget(), leading);
    }
    EXPECT_NE(row->itemAt(i++)->spacerItem(), nullptr);
    auto* cancel = qobject_cast<QPushButton*>(row->itemAt(i++)->widget());
    auto* accept = qobject_cast<QPushButton*>(row->itemAt(i++)->widget());
    ASSERT_TRUE(cancel && accept);
    EXPECT_EQ(cancel, dialogs::footer_cancel(row));
    EXPECT_EQ(accept, dialogs::footer_accept(row));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(accept->text(), QStringLiteral("Save"));
    EXPECT_EQ(accept->objectName(), QStringLiteral("primary"));
    EXPECT_TRUE(cancel->objectName().isEmpty());
    EXPECT_TRUE(accept->isDefault());
    EXPECT_FALSE(cancel->isDefault());
    EXPECT_GE(cancel->minimumWidth(), 92);
    EXPECT_GE(accept->minimumWidth(), 104);

    QSignalSpy rejected(&dialog, &QDialog::rejected);
    accept->click();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);  // the accept step decides; this one did nothing
    // Cancel must reject without running the accept step, so accepted stays at the 1 left by the
    // click before.
    cancel->click();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(rejected.count(), 1);
  }
  QDialog dialog;
  QHBoxLayout* row = dialogs::_footer(&dialog, [] {}, {.accept_text = QStringLiteral("Save plan")});
  (new QVBoxLayout(&dialog))->addLayout(row);
  EXPECT_EQ(dialogs::footer_accept(row)->text(), QStringLiteral("Save plan"));
}

// Return as the keyboard sends it, to whatever has the dialog's focus: the focused button does
// what it says; the default takes Return only from a field, a choice or itself.
TEST(SheetParts, ReturnPressesTheFocusedButtonAndTheDefaultOnlyFromAFieldOrAChoice) {
  // The values index the focus array below, so both must keep the same order.
  enum Focus { CANCEL, ACCEPT, LINK, FIELD, CHOICE };
  struct Case {
    const char* name;
    Focus focus;
    int accepted, rejected, linked;
  };
  // The last three numbers are the expected accept, reject and link counts. Return on Cancel gives
  // 0, 1, 0: the focused button wins although accept is the default. From the field or the check
  // box, which have no press of their own for Return, the default accepts once.
  const Case cases[] = {
      {"Cancel", CANCEL, 0, 1, 0}, {"the accept button", ACCEPT, 1, 0, 0}, {"a link button", LINK, 0, 0, 1},
      {"a field", FIELD, 1, 0, 0}, {"a check box", CHOICE, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDialog dialog;
    int accepted = 0, linked = 0;
    QPushButton* link = dialogs::link_style_button(QStringLiteral("Push 1 week"));
    QObject::connect(link, &QPushButton::clicked, [&linked] { ++linked; });
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new QLineEdit;
    auto* choice = new QCheckBox(QStringLiteral("Remind me"));
    layout->addWidget(field);
    layout->addWidget(choice);
    QHBoxLayout* row = dialogs::_footer(&dialog, [&accepted] { ++accepted; }, {.leading = link});
    layout->addLayout(row);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QWidget* const focus[] = {dialogs::footer_cancel(row), dialogs::footer_accept(row), link, field, choice};
    focus[c.focus]->setFocus();
    // Stops here if the focus didn't land, as the key press would otherwise say nothing about the
    // case. The dialog's own focus widget is asked, not the application's.
    ASSERT_EQ(dialog.focusWidget(), focus[c.focus]);
    QTest::keyClick(focus[c.focus], Qt::Key_Return);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(rejected.count(), c.rejected);
    EXPECT_EQ(linked, c.linked);
  }
}

// The values sit around the grouping steps: 200 stays bare, 1000 is the first to need a comma and
// 1234567 needs two. The comma is fixed, whatever the system's number format.
TEST(SheetParts, LimitsAreWrittenWithAFixedComma) {
  EXPECT_EQ(dialogs::grouped(0), QStringLiteral("0"));
  EXPECT_EQ(dialogs::grouped(200), QStringLiteral("200"));
  EXPECT_EQ(dialogs::grouped(1000), QStringLiteral("1,000"));
  EXPECT_EQ(dialogs::grouped(50000), QStringLiteral("50,000"));
  EXPECT_EQ(dialogs::grouped(1234567), QStringLiteral("1,234,567"));
}

}  // namespace
