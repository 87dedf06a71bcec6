// The keyboard's focus ring on the window's painted items: a card, the header's buttons, the
// sidebar's rows and the Imports page's add-calendar button wear the theme's accent ring once Tab
// or Backtab brings the focus, and lose it at a click; a click alone never shows it. So do Qt's
// own widgets that a ring is drawn round (a pop-up's calendar, What's new's list and notes, a
// file sheet's tool button).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "dialogs/notes_dialog.h"
#include "tests/views/tasks/task_list_test_support.h"
#include "views/header/header_buttons.h"
#include "views/sidebar/genre_rail_buttons.h"
#include "widgets/check.h"
#include "widgets/controls.h"
#include "widgets/gear_button.h"
#include "widgets/imports/add_calendar_button.h"
#include "widgets/key_focus.h"

namespace {

using look_test::near_color;

// The host's first widget, which the focus starts on, then the item; what a press lands on and
// where, on the item's picture, its ring's line runs.
struct Item {
  const char* name;
  std::function<QWidget*(QWidget* host)> make;
  std::function<QWidget*(QWidget* item)> pressed = [](QWidget* w) { return w; };
  std::function<QPoint(QWidget* item)> on_ring = [](QWidget* w) { return QPoint(w->width() / 2, 0); };
};

void PrintTo(const Item& item, std::ostream* os) { *os << item.name; }

class FocusRings : public card_test::CardTest, public ::testing::WithParamInterface<Item> {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    auto* column = new QVBoxLayout(&host);
    before = new QLineEdit;
    after = new QLineEdit;
    column->addWidget(before);
    item = GetParam().make(&host);
    column->addWidget(item);
    column->addWidget(after);
    host.resize(420, 400);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
  }
  // Read on the host: a ring drawn round a widget lies outside it. Twice round the loop: a ring
  // drawn round a widget follows its paint.
  QColor ring_pixel() {
    QApplication::processEvents();
    QApplication::processEvents();
    return host.grab().toImage().pixelColor(item->mapTo(&host, GetParam().on_ring(item)));
  }
  void press() {
    QWidget* target = GetParam().pressed(item);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
  }
  // Tab (or Backtab) from `from` until the keyboard is on what a press would land on.
  bool key_to(QWidget* from, Qt::Key key) {
    QTest::keyClick(from, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    for (int i = 0; i < 8 && QApplication::focusWidget() != GetParam().pressed(item); ++i)
      QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    return QApplication::focusWidget() == GetParam().pressed(item);
  }
  static QColor accent() { return QColor(theme::current_tokens().accent); }

  QWidget host;
  QLineEdit* before = nullptr;
  QLineEdit* after = nullptr;
  QWidget* item = nullptr;
};

TEST_P(FocusRings, TabShowsTheRingAndAClickTakesItAway) {
  for (const bool tahoe : {true, false}) {
    SCOPED_TRACE(tahoe ? "glass" : "minimal");
    theme::set_tahoe(tahoe);
    before->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(near_color(ring_pixel(), accent(), 40)) << "no ring before";

    ASSERT_TRUE(key_to(before, Qt::Key_Tab));
    EXPECT_TRUE(near_color(ring_pixel(), accent(), 40)) << "the ring after Tab";
    press();
    EXPECT_FALSE(near_color(ring_pixel(), accent(), 40)) << "gone after a click";

    after->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(key_to(after, Qt::Key_Backtab));
    EXPECT_TRUE(near_color(ring_pixel(), accent(), 40)) << "the ring after Backtab";

    // A click alone never shows it.
    before->setFocus(Qt::MouseFocusReason);
    press();
    EXPECT_FALSE(near_color(ring_pixel(), accent(), 40)) << "a click alone";
  }
}

// Qt moves the focus on its own with Tab's reason too: the first focus of a window, the next
// row when the focused widget hides (a click on another page hides the one that had it). Only a
// Tab the person pressed shows the ring.
TEST(FocusRing, FocusQtMovesOnItsOwnShowsNoRing) {
  QWidget host;
  auto* column = new QVBoxLayout(&host);
  auto* field = new QLineEdit;
  auto* row = new genre_rail::NavButton("All tasks", "all");
  auto* other = new genre_rail::NavButton("Imports", "imports");
  column->addWidget(field);
  column->addWidget(row);
  column->addWidget(other);
  host.show();
  QApplication::setActiveWindow(&host);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
  QTest::mouseClick(field, Qt::LeftButton);
  ASSERT_TRUE(field->hasFocus());
  QTest::mouseClick(other, Qt::LeftButton);  // the page the click opens hides the field
  field->hide();
  ASSERT_EQ(QApplication::focusWidget(), row);
  EXPECT_FALSE(key_focus::ring_shown(row));
  QTest::keyClick(row, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), other);
  EXPECT_TRUE(key_focus::ring_shown(other));
}

// A key the person pressed brings the keyboard wherever what it did moves the focus (a page's
// key, a window the keys opened): the ring shows there; after a click it does not.
TEST(FocusRing, WhereAKeyMovedTheFocusTheRingShowsAndAfterAClickItDoesNot) {
  for (const bool by_key : {true, false}) {
    SCOPED_TRACE(by_key ? "after a key" : "after a click");
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* field = new QLineEdit;
    auto* page = new genre_rail::NavButton("Calendar", "calendar");
    column->addWidget(field);
    column->addWidget(page);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QTest::mouseClick(field, Qt::LeftButton);
    if (by_key) QTest::keyClick(field, Qt::Key_2, Qt::ControlModifier);
    page->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(key_focus::ring_shown(page), by_key) << "the page the key showed";

    QWidget opened;
    auto* first = new genre_rail::NavButton("All tasks", "all");
    (new QVBoxLayout(&opened))->addWidget(first);
    opened.show();
    QApplication::setActiveWindow(&opened);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opened));
    if (!first->hasFocus()) first->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(key_focus::ring_shown(first), by_key) << "the first stop of the window it opened";
  }
}

task_list::TaskListView* list_of_three(QWidget*) {
  auto* view = new task_list::TaskListView;
  view->setMinimumHeight(300);
  view->set_tasks({list_test::task("a", "Call Anna"), list_test::task("b", "Read book"),
                   list_test::task("c", "Water the plants")},
                  list_test::genres(), false, false);
  return view;
}

TaskCard* first_card(QWidget* list) { return static_cast<task_list::TaskListView*>(list)->card_for("a"); }

// The outermost row of a ring drawn round a widget, 3 px out (2 px round a sheet Qt builds).
QPoint above_edge(QWidget* w) { return QPoint(w->width() / 2, -3); }
QPoint above_bare_stop(QWidget* w) { return QPoint(w->width() / 2, -2); }

INSTANTIATE_TEST_SUITE_P(
    Items, FocusRings,
    ::testing::Values(
        // The card wears the ring while its tick has the focus; the pixel is read on the card.
        Item{"Card", [](QWidget* host) { return list_of_three(host); },
             [](QWidget* list) { return static_cast<QWidget*>(first_card(list)->check()); },
             [](QWidget* list) {
               TaskCard* card = first_card(list);
               return card->mapTo(list, QPoint(card->width() / 2, 1));
             }},
        Item{"SearchButton", [](QWidget*) { return static_cast<QWidget*>(new SearchButton); }},
        Item{"ChartButton", [](QWidget*) { return static_cast<QWidget*>(new ChartButton); }},
        Item{"GearButton", [](QWidget*) { return static_cast<QWidget*>(new GearButton); }},
        Item{"AddCalendarButton", [](QWidget*) { return static_cast<QWidget*>(new AddCalendarButton); }},
        Item{"RailRow", [](QWidget*) { return static_cast<QWidget*>(new genre_rail::NavButton("Calendar", "calendar")); },
             [](QWidget* w) { return w; }, [](QWidget* w) { return QPoint(w->width() / 2, 1); }},
        Item{"NewListRow", [](QWidget*) { return static_cast<QWidget*>(new genre_rail::NewListButton); },
             [](QWidget* w) { return w; }, [](QWidget* w) { return QPoint(w->width() / 2, 1); }},
        // The keyboard is on the calendar's days (its focus proxy); the ring goes round the month.
        Item{"Calendar",
             [](QWidget*) {
               auto* cal = new QCalendarWidget;
               key_focus::ring_over(cal, {.radius = 14.0, .outset = 3});
               return static_cast<QWidget*>(cal);
             },
             [](QWidget* cal) { return static_cast<QWidget*>(cal->findChild<QTableView*>()); }, above_edge},
        Item{"VersionList",
             [](QWidget*) {
               auto* list = new QListWidget;
               list->addItems({QStringLiteral("1.7.6"), QStringLiteral("1.7.5")});
               key_focus::ring_over(list, {.radius = 12.0, .outset = 3});
               return static_cast<QWidget*>(list);
             },
             [](QWidget* w) { return w; }, above_edge},
        Item{"NotesPane",
             [](QWidget*) { return static_cast<QWidget*>(notes_dialog::notes_view(QStringLiteral("Notes"))); },
             [](QWidget* w) { return w; }, above_edge},
        // A sheet Qt builds: its tool buttons show no focus of their own.
        Item{"FileSheetToolButton",
             [](QWidget* host) {
               auto* button = new QToolButton(host);
               button->setText(QStringLiteral("Up"));
               button->setFocusPolicy(Qt::StrongFocus);
               key_focus::ring_bare_stops(host);
               return static_cast<QWidget*>(button);
             },
             [](QWidget* w) { return w; }, above_bare_stop}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
