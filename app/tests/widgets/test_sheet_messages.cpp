// The standard messages as sheets: icon, buttons and default per function, plain text, and the
// ordinary dialog a box without a parent stays. Each box is answered from a timer once it runs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "tests/look/look_test_support.h"
#include "tests/support/tab_focus.h"
#include "look/theme.h"
#include "widgets/message_glyphs.h"
#include "widgets/sheet.h"
#include "widgets/sheet_messages.h"

namespace {

// Runs the message functions over a shown window and checks the QMessageBox each one puts up. A
// call blocks until its box is answered, so a test first arms when_shown with a callback and only
// then makes the call. The callback reads the live box into the test's locals and answers it,
// which lets the call return, and the expectations come after that. answered_ shows that the
// callback ran, so that locals still at their starting values are not taken for results. Where no
// answer is needed, a test builds the box with sheet::message_box and holds it in a unique_ptr.
class SheetMessages : public look_test::LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    window_.resize(500, 400);
    window_.show();
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs its boxes over a
    // window that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  // Runs `answer` on the box as soon as it is the modal window; records that it ran.
  void when_shown(std::function<void(QMessageBox*)> answer) {
    // Tests that loop over cases arm this once per row; without the reset a later row would pass
    // on the answer of the row before.
    answered_ = false;
    // As a child of window_, a poll that never finds its box goes away with the window. The
    // callback is copied into the timer, but what it captures by reference is not, so the call has
    // to follow within the same scope.
    auto* poll = new QTimer(&window_);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, answer] {
      // Gives null both when nothing is modal and when the modal window is some other kind of
      // dialog; either way the poll tries again 5 ms later.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      // The timer is stopped before the answer runs, because an answer may process events and a
      // second tick would run it again. It is deleted later, not at once, since its own signal is
      // still being delivered. The answer comes last because it may destroy the box.
      poll->deleteLater();
      poll->stop();
      answered_ = true;
      answer(box);
    });
    poll->start();
  }
  QWidget window_;
  bool answered_ = false;
};

TEST_F(SheetMessages, EachFunctionGivesItsIconAndButtons) {
  using Fn = std::function<sheet::Button(QWidget*, const QString&, const QString&)>;
  // The wrappers pass only parent, title and text, so each row sees the buttons and the default
  // that a caller gets without naming any.
  struct Case {
    const char* name;
    Fn call;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
  };
  const Case cases[] = {
      {"information", [](QWidget* p, const QString& a, const QString& b) { return sheet::information(p, a, b); },
       QMessageBox::Information, QMessageBox::Ok},
      {"warning", [](QWidget* p, const QString& a, const QString& b) { return sheet::warning(p, a, b); },
       QMessageBox::Warning, QMessageBox::Ok},
      {"critical", [](QWidget* p, const QString& a, const QString& b) { return sheet::critical(p, a, b); },
       QMessageBox::Critical, QMessageBox::Ok},
      {"question", [](QWidget* p, const QString& a, const QString& b) { return sheet::question(p, a, b); },
       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMessageBox::Icon icon{};
    QMessageBox::StandardButtons buttons;
    // Declared inside the loop so that every row starts from values that fail the expectations
    // unless its own callback sets them.
    bool sheet_like = false, plain = false, no_default = false;
    QString shown_text;
    when_shown([&](QMessageBox* box) {
      icon = box->icon();
      buttons = box->standardButtons();
      sheet_like = box->windowFlags().testFlag(Qt::FramelessWindowHint) && box->property("sheet").toBool();
      plain = box->textFormat() == Qt::PlainText;
      no_default = box->defaultButton() == nullptr;
      // Finds the label that really displays the message, whatever its place in the box. If the
      // markup had been changed on the way, no label would match, shown_text would stay empty and
      // the comparison below would fail.
      for (QLabel* l : box->findChildren<QLabel*>()) {
        if (l->text() != QStringLiteral("<b>x</b>")) continue;
        shown_text = l->text();
        plain = plain && l->textFormat() == Qt::PlainText;
      }
      // The click both closes the box and decides the return value: question has a No button and
      // gives No, the other three give Ok.
      box->button(buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok)->click();
    });
    const sheet::Button got = c.call(&window_, QStringLiteral("Import"), QStringLiteral("<b>x</b>"));
    ASSERT_TRUE(answered_);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_TRUE(sheet_like);
    EXPECT_TRUE(plain) << "markup shows as characters";
    EXPECT_EQ(shown_text, QStringLiteral("<b>x</b>"));
    EXPECT_TRUE(no_default);
    EXPECT_EQ(got, c.buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok);
  }
}

// Qt's own about box under the application's look paints black (or clear with a compositor);
// the About sheet paints its panel, with the application's icon and one OK button.
TEST_F(SheetMessages, AboutIsASheetWithTheApplicationsIconAndOneButton) {
  // The window icon belongs to the whole process. It is put back right after the call and ahead of
  // the first ASSERT, which could leave the test early and pass the red icon on to later tests.
  const QIcon saved = QGuiApplication::windowIcon();
  QPixmap red(128, 128);
  red.fill(QColor("#E53935"));
  QGuiApplication::setWindowIcon(QIcon(red));
  bool sheet_like = false, plain = false, icon_red = false, painted = false;
  // The starting -1 would meet the limit of 1 by itself, so the check on answered_ has to come
  // first.
  int off_centre = -1;
  QMessageBox::StandardButtons buttons;
  QString title, text, detail;
  when_shown([&](QMessageBox* box) {
    sheet_like = box->windowFlags().testFlag(Qt::FramelessWindowHint) && box->property("sheet").toBool() &&
                 sheet::attachment(box) != nullptr;
    plain = box->textFormat() == Qt::PlainText;
    buttons = box->standardButtons();
    title = box->windowTitle();
    text = box->text();
    detail = box->informativeText();
    const QPixmap icon = box->iconPixmap();
    // The icon is one solid colour, so its centre pixel is enough to recognise it at whatever size
    // the box scaled it to.
    icon_red = !icon.isNull() && icon.toImage().pixelColor(icon.width() / 2, icon.height() / 2) == QColor("#E53935");
    // Under the text, away from the icon: the sheet's panel, neither black nor see-through.
    const QImage shot = box->grab().toImage();
    const QColor under = shot.pixelColor(shot.width() - 30, 30);
    // A clear pixel fails on alpha and a black one on the sum: opaque black adds up to 0, which is
    // not above 30.
    painted = under.alpha() > 200 && (under.red() + under.green() + under.blue()) > 30;
    // Placed for the size it took on showing, when its long line wrapped.
    off_centre = std::abs(box->geometry().center().x() - window_.geometry().center().x());
    box->button(QMessageBox::Ok)->click();
  });
  sheet::about(&window_, QStringLiteral("About Orvane"),
               QStringLiteral("Orvane 1.7.6\n\n<b>x</b> Before switching computers, use Settings \u2192 General \u2192 "
                              "Export backup, then Import backup on the new one."));
  QGuiApplication::setWindowIcon(saved);
  ASSERT_TRUE(answered_);
  EXPECT_TRUE(sheet_like);
  EXPECT_TRUE(plain);
  EXPECT_EQ(buttons, QMessageBox::Ok);
  EXPECT_EQ(title, "About Orvane");
  EXPECT_EQ(text, "Orvane 1.7.6");
  EXPECT_TRUE(detail.startsWith("<b>x</b> Before")) << detail.toStdString();
  EXPECT_TRUE(icon_red);
  EXPECT_TRUE(painted);
  EXPECT_LE(off_centre, 1);
}

// A message's first paragraph is its heading, in bold, and the rest its body, both plain.
TEST_F(SheetMessages, TheFirstParagraphHeadsTheMessage) {
  // The split is at the first blank line only: the third row keeps its second blank line within
  // the body, and the single line break of the last row does not split at all.
  const struct {
    QString text, heading, body;
  } cases[] = {
      {"Keep at least one list.", "Keep at least one list.", ""},
      {"Could not check for updates.\n\nNo <b>feed</b> answered.", "Could not check for updates.",
       "No <b>feed</b> answered."},
      {"Orvane is up to date.\n\nYou\u2019re on 1.2.\n\nThanks.", "Orvane is up to date.",
       "You\u2019re on 1.2.\n\nThanks."},
      {"One line\nand its second", "One line\nand its second", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // The box is built but never run, so the test owns it. The unique_ptr deletes it before
    // window_ goes, and a deleted child takes itself off its parent's list, so it is not deleted
    // twice.
    std::unique_ptr<QMessageBox> box(sheet::message_box(&window_, QMessageBox::Warning, "Updates", c.text));
    EXPECT_EQ(box->text(), c.heading);
    EXPECT_EQ(box->informativeText(), c.body);
    // This is the object name Qt itself gives the label. The ASSERT stops the test before a null
    // pointer is used should the name not be found.
    auto* heading = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->font().weight(), QFont::Bold);
    EXPECT_GT(heading->font().pixelSize(), QApplication::font().pixelSize());
    // Rows with an empty body may have no such label, so it is checked only where it exists.
    if (auto* body = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
      EXPECT_EQ(body->textFormat(), Qt::PlainText);
  }
}

// The buttons wear the application's ring where Tab brings the keyboard, as every button does,
// not the style's box behind the label.
TEST_F(SheetMessages, ButtonsWearTheApplicationsRing) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  bool ringed = false;
  when_shown([&](QMessageBox* box) {
    QAbstractButton* no = box->button(QMessageBox::No);
    // Keyboard focus needs an active window, so the box is activated before Tab is sent. The ring
    // is read before the click, as the click ends the box.
    QApplication::setActiveWindow(box);
    app_testing::focus_by_tab(no);
    ringed = app_testing::wears_ring(no, theme::current_tokens());
    no->click();
  });
  sheet::question(&window_, QStringLiteral("Delete list?"), QStringLiteral("Its tasks go too."));
  ASSERT_TRUE(answered_);
  EXPECT_TRUE(ringed);
}

// Over a tall sheet a message covers the sheet's width, and is as tall as its text needs.
TEST_F(SheetMessages, OverATallSheetTheHeightFitsTheText) {
  QDialog settings(&window_);
  sheet::as_sheet(&settings);
  settings.resize(700, 640);
  settings.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
  QSize seen;
  int fitted = 0;
  // The settings sheet is a QDialog but not a QMessageBox, so the poll cannot mistake it for the
  // message.
  when_shown([&](QMessageBox* box) {
    seen = box->size();
    // Asks the layout what height it needs at the width the box really took, so the test holds for
    // any font. The limit of half the sheet, 320 of 640, also fails a box whose layout itself asks
    // for far too much.
    fitted = box->layout()->totalHeightForWidth(box->width());
    box->button(QMessageBox::Ok)->click();
  });
  sheet::warning(&settings, QStringLiteral("Updates"),
                 QStringLiteral("Could not check for updates.\n\nCould not reach the update feed."));
  ASSERT_TRUE(answered_);
  EXPECT_EQ(seen.width(), settings.width());
  EXPECT_EQ(seen.height(), fitted);
  EXPECT_LT(seen.height(), settings.height() / 2);
}

// The key goes to the box, not to a button, and QDialog answers Return by clicking the default
// button. Getting No therefore shows that the last argument became the default.
TEST_F(SheetMessages, ReturnPressesTheGivenDefault) {
  when_shown([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
  const sheet::Button got = sheet::question(&window_, QStringLiteral("Delete list?"),
                                            QStringLiteral("Its tasks go too."), QMessageBox::Yes | QMessageBox::No,
                                            QMessageBox::No);
  ASSERT_TRUE(answered_);
  EXPECT_EQ(got, QMessageBox::No);
}

// The result is a position in the vector passed in, not on screen, where Qt orders buttons by role
// and platform. Merge, second in the vector, has to give 1 wherever it is drawn.
TEST_F(SheetMessages, AChoiceAnswersTheIndexOfItsButtonWhateverTheRoleOrder) {
  const std::vector<std::pair<QString, QMessageBox::ButtonRole>> buttons = {
      {QStringLiteral("Replace everything"), QMessageBox::DestructiveRole},
      {QStringLiteral("Merge"), QMessageBox::AcceptRole},
      {QStringLiteral("Cancel"), QMessageBox::RejectRole}};
  struct Row {
    QString press;  // a button's label, or nothing for Escape (Qt's escape: the reject role)
    int index;
  };
  // The empty label stands for Escape and gives 2, the same as Cancel, because Cancel is the only
  // button with the reject role.
  for (const Row& row : {Row{QStringLiteral("Merge"), 1}, Row{QStringLiteral("Replace everything"), 0},
                         Row{QStringLiteral("Cancel"), 2}, Row{QString(), 2}}) {
    SCOPED_TRACE(row.press.toStdString());
    QString text, informative;
    bool plain = false;
    when_shown([&](QMessageBox* box) {
      text = box->text();
      informative = box->informativeText();
      // Qt leaves the informative label in automatic format unless told otherwise.
      const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
      plain = label && label->textFormat() == Qt::PlainText;
      if (row.press.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
      }
      // Labels are compared whole, so a row's text has to equal its button's exactly. With no
      // match nothing is clicked, and the box stays open with the call still waiting.
      for (QAbstractButton* button : box->buttons())
        if (button->text() == row.press) button->click();
    });
    const int got = sheet::choose(&window_, QMessageBox::Question, QStringLiteral("Import Backup"),
                                  QStringLiteral("Import 1 lists?"), QStringLiteral("Replace <b>or</b> merge."), buttons);
    ASSERT_TRUE(answered_);
    EXPECT_EQ(got, row.index);
    EXPECT_EQ(text, QStringLiteral("Import 1 lists?"));
    EXPECT_EQ(informative, QStringLiteral("Replace <b>or</b> merge."));
    EXPECT_TRUE(plain);
  }
}

TEST_F(SheetMessages, WithoutAParentItIsAnOrdinaryDialog) {
  bool framed = false;
  QString title;
  when_shown([&](QMessageBox* box) {
    // The property must be absent, not merely false: isValid() is true for any value that was set.
    framed = !box->windowFlags().testFlag(Qt::FramelessWindowHint) && !box->property("sheet").isValid();
    title = box->windowTitle();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(sheet::information(nullptr, QStringLiteral("Export"), QStringLiteral("Done.")), QMessageBox::Ok);
  ASSERT_TRUE(answered_);
  EXPECT_TRUE(framed);
  EXPECT_EQ(title, QStringLiteral("Export"));
}

// The box is a child of the owner, so deleting the owner deletes the box in the middle of its run,
// and the call has to come back with NoButton without touching it. The poll timer survives this
// because it belongs to window_, not to the owner.
TEST_F(SheetMessages, AParentFreedWhileTheBoxRunsTakesTheBoxAlong) {
  auto* owner = new QWidget(&window_);
  when_shown([owner](QMessageBox*) { delete owner; });
  EXPECT_EQ(sheet::warning(owner, QStringLiteral("Gone"), QStringLiteral("The view was rebuilt.")),
            QMessageBox::NoButton);
  EXPECT_TRUE(answered_);
}

#ifdef Q_OS_LINUX
// A point of the role's shape that its mark leaves alone, in the glyph on the icon's lower right
// quarter.
QColor shape_pixel(const QMessageBox* box) {
  const QImage icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))->pixmap().toImage();
  // Half the icon's width is both where the glyph's quarter starts and how long its side is. For
  // an icon 64 wide, s is 32 and the sampled row is 32 + 24 = 56; the column is 41.6, rounded to
  // 42, for a warning and 38.4, rounded to 38, for the other roles.
  const double s = icon.width() / 2.0;
  return icon.pixelColor(QPointF(s + (box->icon() == QMessageBox::Warning ? 0.3 * s : 0.2 * s), s + 0.75 * s).toPoint());
}

// Each role wears the application's icon with its glyph on the corner.
TEST_F(SheetMessages, OnLinuxTheRolesWearTheApplicationsGlyphsAndButtonsNoIcons) {
  // Has to come before the table, which copies the accent and danger colours out of the current
  // theme as it is built.
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  const struct {
    QMessageBox::Icon role;
    QString colour;
  } cases[] = {{QMessageBox::Question, theme::current_tokens().accent},
               {QMessageBox::Information, theme::current_tokens().accent},
               {QMessageBox::Warning, sheet::WARNING_COLOR},
               {QMessageBox::Critical, theme::current_tokens().danger}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.role));
    std::unique_ptr<QMessageBox> box(sheet::message_box(&window_, c.role, QStringLiteral("Import"), QStringLiteral("x"),
                                                        QMessageBox::Yes | QMessageBox::No));
    EXPECT_EQ(box->icon(), c.role);  // the role stays for the accessibility alert
    EXPECT_TRUE(look_test::near_color(shape_pixel(box.get()), QColor(c.colour), 2));
    for (QAbstractButton* button : box->buttons()) {
      EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
      EXPECT_TRUE(button->text().contains(QLatin1Char('&')));  // the mnemonic still answers Alt
    }
  }
  // A theme change while a box is open repaints its glyph in the new colours.
  std::unique_ptr<QMessageBox> box(
      sheet::message_box(&window_, QMessageBox::Question, QStringLiteral("Delete list?"), QStringLiteral("x")));
  theme::apply_theme(qApp, QStringLiteral("ember"));
  // The tokens are read anew after the change, so the expected colour is ember's accent; a glyph
  // still in moonlight's would not match.
  EXPECT_TRUE(look_test::near_color(shape_pixel(box.get()), QColor(theme::current_tokens().accent), 2));
  for (QAbstractButton* button : box->buttons()) EXPECT_TRUE(button->icon().isNull());
}

TEST_F(SheetMessages, OnLinuxMnemonicsAreUnderlinedOnlyWhileAltIsHeld) {
  const auto underlined = [](QAbstractButton* b) {
    return b->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, b);
  };
  when_shown([&](QMessageBox* box) {
    QAbstractButton* no = box->button(QMessageBox::No);
    // Keys reach a button first and pass up to the box when the button leaves them.
    QWidget* key_target = box->button(QMessageBox::Yes);
    // These are EXPECTs for a reason: a failed ASSERT would return from the callback before the
    // click on No, and the question would never be answered.
    EXPECT_FALSE(underlined(no));
    QTest::keyPress(key_target, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(underlined(no));
    QTest::keyRelease(key_target, Qt::Key_Alt);
    EXPECT_FALSE(underlined(no));
    no->click();
  });
  EXPECT_EQ(sheet::question(&window_, QStringLiteral("Delete list?"), QStringLiteral("Its tasks go too.")),
            QMessageBox::No);
  EXPECT_TRUE(answered_);
}
#endif

TEST_F(SheetMessages, InstallingTwiceChangesNothing) {
  sheet::install_message_sheets();
  EXPECT_TRUE(sheet::message_sheets_installed());
  sheet::install_message_sheets();
  EXPECT_TRUE(sheet::message_sheets_installed());
}

}  // namespace
