// The rename sheet: what it starts with, what it closes on, its value, and its limit counted in
// characters.
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "dialogs/imports/rename_dialog.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

using dialogs::RenameDialog;

// Each test opens its own sheet over the fixture's window and works it through the public name
// field and the two buttons looked up below.
class RenameDialogTest : public dialog_testing::SheetTest {
 protected:
  // The sheet is shown, not run modally, so control returns to the test; the returned pointer owns
  // it.
  std::unique_ptr<RenameDialog> sheet(const QString& name) {
    auto d = std::make_unique<RenameDialog>(&window, name);
    d->show();
    return d;
  }
  static QPushButton* accept_button(RenameDialog& d) { return d.findChild<QPushButton*>("primary"); }
  static QPushButton* cancel_button(RenameDialog& d) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == "Cancel") return b;
    return nullptr;
  }
};

TEST_F(RenameDialogTest, StartsWithTheNameSelectedUnderItsHeading) {
  auto d = sheet("History <b>x</b><img src=x>");
  EXPECT_EQ(d->windowTitle(), "Rename calendar");
  EXPECT_EQ(dialog_testing::label_texts(d.get()), std::vector<QString>{"Rename calendar"});
  EXPECT_EQ(d->name->text(), "History <b>x</b><img src=x>");
  // With the whole name selected, the keys typed below replace it instead of adding to it.
  EXPECT_EQ(d->name->selectedText(), d->name->text());
  EXPECT_EQ(d->name->minimumHeight(), 44);
  EXPECT_GE(d->minimumWidth(), 400);
  ASSERT_NE(accept_button(*d), nullptr);
  EXPECT_EQ(accept_button(*d)->text(), "Rename");
  EXPECT_TRUE(accept_button(*d)->isDefault());
  // Typing replaces the old name.
  QTest::keyClicks(d->name, "Maths");
  EXPECT_EQ(d->name->text(), "Maths");
}

TEST_F(RenameDialogTest, ClosesOnlyOverAName) {
  struct Case {
    QString typed;
    bool accepted;
    QString value;
  };
  const Case cases[] = {
      {"", false, ""},
      {"   \t ", false, ""},
      {"  Maths  ", true, "Maths"},
      {"History", true, "History"},  // unchanged: taken like any other
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed.toStdString());
    auto d = sheet("History");
    d->name->setText(k.typed);
    accept_button(*d)->click();
    EXPECT_EQ(d->isVisible(), !k.accepted);
    // QDialog's result starts as Rejected, so a refused click leaves that value while the sheet
    // stays open.
    EXPECT_EQ(d->result(), k.accepted ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(d->value(), k.value);
  }
}

TEST_F(RenameDialogTest, CancelAndEscReject) {
  for (const bool esc : {false, true}) {
    auto d = sheet("History");
    d->name->setText("Maths");
    if (esc) QTest::keyClick(d.get(), Qt::Key_Escape);
    else cancel_button(*d)->click();
    // The result reads Rejected even before closing, so this check is the one that shows the sheet
    // closed.
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
  }
}

TEST_F(RenameDialogTest, TakesTwoHundredCharactersCountedAsCodePoints) {
  QString emoji;
  // Each emoji is one code point but two UTF-16 units: 200 of them make a QString of length 400,
  // which a limit on length() would cut at 100.
  for (int i = 0; i < 200; ++i) emoji += QString::fromUtf8("😀");
  auto d = sheet("");
  d->name->setFocus();
  d->name->insert(emoji);
  EXPECT_EQ(d->name->text(), emoji);
  d->name->insert(QStringLiteral("x"));
  EXPECT_EQ(d->name->text(), emoji) << "a 201st character is refused";

  auto longer = sheet(QString(250, QLatin1Char('a')));
  // A name given at opening is held to the limit as well: 250 letters become 200.
  EXPECT_EQ(longer->name->text(), QString(200, QLatin1Char('a')));
  // 202 emoji are 404 units and must be cut to 400.
  auto long_emoji = sheet(emoji + QString::fromUtf8("😀😀"));
  EXPECT_EQ(long_emoji->name->text(), emoji) << "cut between characters, never inside one";
}

}  // namespace
