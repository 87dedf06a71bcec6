// The Imports page's small pieces: each import's Sync rest over a clock the test moves, the plain
// message sheet, the small link buttons (sized by the application sheet) and labels that take
// their column's width, and the sheets' red error line.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "look/theme.h"
#include "rules/imports_texts.h"
#include "tests/look/look_test_support.h"
#include "tests/widgets/press_cooldown_test_support.h"
#include "widgets/imports/imports_parts.h"
#include "widgets/plain.h"
#include "widgets/press_cooldown.h"

namespace {

class ImportsCooldown : public press_cooldown_testing::ClockTest {};

// The clock moves only through at, so each figure is exact. Import "a" is pressed at 0 and "b" at
// 10 and again at 30, which lets both rests be followed side by side.
TEST_F(ImportsCooldown, EachImportRestsThirtySecondsApartFromTheOthers) {
  using imports_view::_cooldown_left;
  EXPECT_EQ(_cooldown_left("a"), 0) << "never pressed";
  imports_view::_press_cooldown("a");
  EXPECT_EQ(_cooldown_left("a"), 30);
  EXPECT_EQ(_cooldown_left("b"), 0);
  EXPECT_EQ(press_cooldown::cooldown_left("sync"), 0);
  EXPECT_EQ(press_cooldown::cooldown_left("calendar:a"), 30) << "the shared table, under its own key";
  at(10);
  press_cooldown::_press("sync");
  press_cooldown::_press("updates");
  imports_view::_press_cooldown("b");
  at(29.5);
  // What is left rounds up to whole seconds: "a" has 30 - 29.5 = 0.5 left and reads 1, while "b"
  // has 40 - 29.5 = 10.5 left and reads 11. A rest therefore reads 0 only once it is really over.
  EXPECT_EQ(_cooldown_left("a"), 1);
  EXPECT_EQ(_cooldown_left("b"), 11);
  at(30);
  EXPECT_EQ(_cooldown_left("a"), 0);
  imports_view::_press_cooldown("b");  // a press while resting starts the rest again
  at(45);
  EXPECT_EQ(_cooldown_left("b"), 15);
  EXPECT_EQ(press_cooldown::cooldown_left("sync"), 0);
  // The entries are sync, updates, calendar:a and calendar:b. The second press of "b" replaced its
  // time instead of adding an entry, and "a" is still listed although its rest ended at 30.
  EXPECT_EQ(press_cooldown::_pressed_at().size(), 4u);
  // Braces in an id come through unchanged, so the id must not be treated as a format string.
  EXPECT_EQ(imports_view::sync_cooldown_key("x{}y"), QStringLiteral("calendar:x{}y"));
}

class ImportsNotice : public look_test::LookTest {
 protected:
  // Reads the box once it is the modal window, then closes it with its OK button.
  void when_shown(std::function<void(QMessageBox*)> read) {
    // Call when_shown before _notice: the notice does not return until its box is answered, so the
    // timer has to be running already and fires inside the box's own event loop.
    answered_ = false;
    auto* poll = new QTimer;
    poll->setInterval(5);
    // The lambda copies read and poll because when_shown has returned long before the first
    // timeout.
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, read] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Until the active modal widget is a visible message box, the tick does nothing and the next
      // one, 5 ms later, looks again.
      if (!box || !box->isVisible()) return;
      // The timer is stopped before the box is read and clicked, so no later tick can handle the
      // same box twice. It has no parent, so deleteLater is what frees it.
      poll->stop();
      poll->deleteLater();
      answered_ = true;
      read(box);
      box->button(QMessageBox::Ok)->click();
    });
    poll->start();
  }
  // Set once a box has been found. Tests assert it right after _notice, so a notice that returned
  // without showing a box stops the test before the unread values are compared.
  bool answered_ = false;
};

TEST_F(ImportsNotice, WithoutParentAnOrdinaryWindowTitledOrvaneShowingTheTextAsTyped) {
  for (const bool warning : {true, false})
    for (const QString& text : {QStringLiteral("<b>x</b><img src=x>"), QStringLiteral("R&D")}) {
      SCOPED_TRACE(text.toStdString());
      QString title, shown;
      QMessageBox::Icon icon{};
      Qt::TextFormat format{};
      // Both flags start at the opposite of what is expected, so they can pass only if the box was
      // actually read.
      bool frameless = true, parentless = false;
      QMessageBox::StandardButtons buttons;
      // Capturing the locals by reference works because _notice blocks in this same scope until
      // the box is closed.
      when_shown([&](QMessageBox* box) {
        title = box->windowTitle();
        shown = box->text();
        icon = box->icon();
        format = box->textFormat();
        frameless = box->windowFlags().testFlag(Qt::FramelessWindowHint);
        parentless = box->parentWidget() == nullptr;
        buttons = box->standardButtons();
      });
      // A null parent selects the ordinary window, and the warning flag changes only the icon
      // among the values checked.
      imports_view::_notice(nullptr, text, warning);
      ASSERT_TRUE(answered_);
      EXPECT_EQ(title, QStringLiteral("Orvane"));
      EXPECT_EQ(shown, text);
      EXPECT_EQ(format, Qt::PlainText);
      EXPECT_EQ(icon, warning ? QMessageBox::Warning : QMessageBox::Information);
      EXPECT_FALSE(frameless);
      EXPECT_TRUE(parentless);
      EXPECT_EQ(buttons, QMessageBox::Ok);
    }
}

TEST_F(ImportsNotice, OverAWindowASheet) {
  QWidget window;
  window.resize(500, 400);
  window.show();
  bool sheet = false;
  // With a parent the box must be frameless and also carry a true "sheet" property; either one
  // alone is not enough.
  when_shown([&](QMessageBox* box) {
    sheet = box->windowFlags().testFlag(Qt::FramelessWindowHint) && box->property("sheet").toBool();
  });
  imports_view::_notice(&window, QStringLiteral("You can add up to 3 calendars."), false);
  ASSERT_TRUE(answered_);
  EXPECT_TRUE(sheet);
}

class ImportsLinkButton : public look_test::LookTest {};

TEST_F(ImportsLinkButton, SizedAsTheButtonWithItsOwnSheetInBothLooks) {
  for (const bool tahoe : {true, false}) {
    SCOPED_TRACE(tahoe ? "glass" : "minimal");
    theme::set_tahoe(tahoe);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    for (const QString& caption : {QStringLiteral("Link…"), QStringLiteral("Show 40 more"), QStringLiteral("Unignore")}) {
      // The button comes back without a parent, so the caller owns it and the unique_ptr deletes
      // it.
      std::unique_ptr<QPushButton> made(imports_view::_link_button(caption));
      QPushButton own(caption);
      own.setObjectName(QStringLiteral("link"));
      own.setStyleSheet(QStringLiteral("QPushButton#link { padding: 3px 8px; font-size: 12px; }"));
      // Style sheet fonts and padding take effect when a widget is polished, so both buttons are
      // polished before their hints and fonts are compared.
      made->ensurePolished();
      own.ensurePolished();
      EXPECT_EQ(made->sizeHint(), own.sizeHint()) << caption.toStdString();
      EXPECT_EQ(made->font().pixelSize(), 12);
      EXPECT_EQ(made->font().weight(), own.font().weight());
      EXPECT_EQ(made->palette().color(QPalette::ButtonText), own.palette().color(QPalette::ButtonText));
      EXPECT_TRUE(made->styleSheet().isEmpty()) << "no sheet of its own";
    }
  }
}

// A row's button paints its words alone at rest; its pictures are those of a plain link button
// under the application sheet in every state, and it stays a button to the keyboard and to a
// screen reader.
TEST_F(ImportsLinkButton, PaintsAsAPlainLinkButtonInEveryStateAndReadsAsAButton) {
  // at_rest is the answer _paints_at_rest must give in that state: only an enabled button that is
  // neither hovered nor pressed takes the words-only path.
  const struct {
    const char* what;
    std::function<void(QPushButton&)> set;
    bool at_rest;
  } states[] = {
      {"at rest", [](QPushButton&) {}, true},
      {"hovered", [](QPushButton& b) { b.setAttribute(Qt::WA_UnderMouse); }, false},
      {"pressed", [](QPushButton& b) { b.setDown(true); }, false},
      {"disabled", [](QPushButton& b) { b.setEnabled(false); }, false},
  };
  for (const bool tahoe : {true, false}) {
    theme::set_tahoe(tahoe);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    for (const auto& state : states) {
      SCOPED_TRACE(std::string(tahoe ? "glass, " : "minimal, ") + state.what);
      QWidget holder;
      // The cast is unchecked, so it relies on _link_button building a RowButton behind the
      // QPushButton pointer it returns.
      auto* made = static_cast<RowButton*>(imports_view::_link_button(QStringLiteral("Use Canvas date")));
      made->setParent(&holder);
      auto* plain_button = new QPushButton(QStringLiteral("Use Canvas date"), &holder);
      // The object name and the "small" property are what let the application sheet's rules match
      // this button. They are set before polishing, because a property changed later does not
      // restyle a widget by itself.
      plain_button->setObjectName(QStringLiteral("link"));
      plain_button->setProperty("small", QStringLiteral("true"));
      for (QPushButton* b : {static_cast<QPushButton*>(made), plain_button}) {
        b->ensurePolished();
        b->resize(b->sizeHint());
        state.set(*b);
      }
      EXPECT_EQ(made->size(), plain_button->size());
      EXPECT_EQ(made->_paints_at_rest(), state.at_rest);
      // The pictures must be equal pixel for pixel, so the words-only path at rest may not differ
      // even slightly from what the style would draw.
      EXPECT_EQ(made->grab().toImage(), plain_button->grab().toImage());
    }
  }
  // A sheet on an ancestor can restyle the button in ways the words-only path does not know, so
  // that path must switch off even though the button is at rest.
  QWidget own_sheet;
  own_sheet.setStyleSheet(QStringLiteral("QPushButton { padding: 20px; }"));
  auto* under = static_cast<RowButton*>(imports_view::_link_button(QStringLiteral("Unlink")));
  under->setParent(&own_sheet);
  // This button lives on the stack and is declared after its parent, so it is destroyed first and
  // detaches itself. In the other order the parent would try to delete a stack object.
  QPushButton plain_under(QStringLiteral("Unlink"), &own_sheet);
  plain_under.setObjectName(QStringLiteral("link"));
  plain_under.setProperty("small", QStringLiteral("true"));
  EXPECT_FALSE(under->_paints_at_rest()) << "under a sheet of its own it is any button";
  EXPECT_EQ(under->sizeHint(), plain_under.sizeHint());

  std::unique_ptr<QPushButton> b(imports_view::_link_button(QStringLiteral("Ignore"), QStringLiteral("Leave it out of New"),
                                                            QStringLiteral("Ignore Essay")));
  // The spoken name is the third argument, not the caption on the button, and the second argument
  // becomes the description.
  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(b.get());
  ASSERT_TRUE(spoken);
  EXPECT_EQ(spoken->role(), QAccessible::Button);
  EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Ignore Essay"));
  EXPECT_EQ(spoken->text(QAccessible::Description), QStringLiteral("Leave it out of New"));
  ASSERT_TRUE(spoken->actionInterface());
  EXPECT_TRUE(spoken->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  EXPECT_EQ(b->focusPolicy(), Qt::StrongFocus);
  int clicks = 0;
  QObject::connect(b.get(), &QPushButton::clicked, [&] { ++clicks; });
  b->show();
  QTest::keyClick(b.get(), Qt::Key_Space);
  QTest::mouseClick(b.get(), Qt::LeftButton);
  // One click comes from the Space key and one from the mouse.
  EXPECT_EQ(clicks, 2);
}

TEST_F(ImportsLinkButton, NamesAndTipsAreAccessibleOnlyWhenGiven) {
  const QString title = QStringLiteral("<b>x</b><img src=x> R&D");
  std::unique_ptr<QPushButton> b(imports_view::_link_button(QStringLiteral("Unlink"), QStringLiteral("Stop following ") + title,
                                                            QStringLiteral("Unlink ") + title));
  EXPECT_EQ(b->objectName(), QStringLiteral("link"));
  EXPECT_EQ(b->text(), QStringLiteral("Unlink"));
  EXPECT_EQ(b->accessibleName(), QStringLiteral("Unlink ") + title);
  EXPECT_EQ(b->accessibleDescription(), QStringLiteral("Stop following ") + title);
  // The tip text goes to the accessible description only; no visible tooltip is set. Markup and
  // the ampersand in the title stay as typed in both accessible strings.
  EXPECT_TRUE(b->toolTip().isEmpty());
  EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(b->parent(), nullptr);
  std::unique_ptr<QPushButton> bare(imports_view::_link_button(QStringLiteral("Ignore"), QString(), QString()));
  EXPECT_TRUE(bare->accessibleName().isEmpty());
  EXPECT_TRUE(bare->accessibleDescription().isEmpty());
  EXPECT_TRUE(bare->toolTip().isEmpty());
}

class ImportsShrinkable : public look_test::LookTest {};

TEST_F(ImportsShrinkable, AWrappedAddressNeverWidensItsColumn) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  const QString address = QStringLiteral("https://school.instructure.com/feeds/calendars/user_0123456789abcdefghij.ics");
  for (const bool broken : {true, false}) {
    SCOPED_TRACE(broken ? "with breaks" : "one long word");
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* label = imports_view::_shrinkable(
        plain::label(broken ? imports_view::breakable(address) : address, {.size = 12, .wrap = true}));
    layout->addWidget(label);
    // Ignored lets the layout give the label any width whatever its hint says. The
    // height-for-width flag has to be kept along with it, since a freshly built QSizePolicy has it
    // off and the wrapped lines would then get no extra height.
    EXPECT_EQ(label->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    EXPECT_EQ(label->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    EXPECT_TRUE(label->sizePolicy().hasHeightForWidth());
    EXPECT_EQ(label->minimumWidth(), 0);
    EXPECT_LE(column.minimumSizeHint().width(), 1) << "the label asks for no width";
    column.resize(300, column.heightForWidth(300));
    column.show();
    // Activating the layout applies the geometry at once, so the width can be read without running
    // the event loop.
    layout->activate();
    EXPECT_EQ(label->width(), 300);
    // Growth in height is asserted only for the address passed through breakable. The other form
    // is held to the width alone.
    if (broken) {
      EXPECT_GT(label->heightForWidth(300), label->fontMetrics().height()) << "it grows downward";
    }
  }
}

}  // namespace

// This fixture stands outside the unnamed namespace, so its name has external linkage and must
// stay unique among everything linked into the same test program.
class ImportsErrorLabel : public look_test::LookTest {};

TEST_F(ImportsErrorLabel, HiddenPlainAndInTheDangerColourOfItsTheme) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  std::unique_ptr<QLabel> label(imports_view::_error_label());
  EXPECT_TRUE(label->isHidden());
  EXPECT_TRUE(label->text().isEmpty());
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_TRUE(label->wordWrap());
  EXPECT_EQ(label->styleSheet(),
            plain::label_sheet({.size = 12, .weight = 600, .color = theme::current_tokens().danger}));
  // The equality above would also hold if both sheets lacked the colour, so its presence is
  // checked separately.
  EXPECT_TRUE(label->styleSheet().contains(theme::current_tokens().danger));
}
