// A board column taken away by a board refresh while its composer's popup runs: the refresh
// lands inside the popup's own loop (or while the non-modal strip is up), the column really
// dies, the user then finishes the popup, and nothing reaches the dead composer. The board's
// other column still opens the same popup and takes its answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

#include "tests/views/tasks/board_test_support.h"
#include "tests/views/tasks/composer_test_support.h"
#include "views/tasks/composer_chips.h"
#include "views/tasks/task_board.h"
#include "views/tasks/task_composer.h"
#include "widgets/controls.h"
#include "windows/main_window_parts.h"

namespace {

using composer_testing::ComposerTest;
using composer_testing::genre;

using Inside = std::function<void()>;

template <typename Button>
Button* button_named(QWidget* root, const QString& text) {
  for (auto* b : root->findChildren<Button*>())
    if (b->text() == text) return b;
  return nullptr;
}

bool owned_by(const QObject* object, const QObject* owner) {
  for (; object; object = object->parent())
    if (object == owner) return true;
  return false;
}

// Runs `run` with `inside` queued, so it fires inside the menu loop `run` enters.
void inside_menu_loop(const Inside& inside, const std::function<void()>& run) {
  QObject scope;  // a loop never entered leaves no callback behind
  bool ran = false;
  QTimer::singleShot(0, &scope, [&] {
    ran = true;
    inside();
  });
  run();
  EXPECT_TRUE(ran) << "the popup ran no loop of its own";
}

// Closes a popup still up when the scope ends: a failed check must not leave its loop waiting.
struct CloseOnExit {
  QPointer<QWidget> popup;
  ~CloseOnExit() {
    if (popup) popup->close();
  }
};

void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

struct PopupKind {
  const char* name;
  // Opens the popup and calls `inside` while it is on screen.
  void (*open)(TaskComposer* composer, const Inside& inside);
  // Answers the popup as a user would.
  void (*finish)(QWidget* popup);
  // What that answer left in a composer that stayed.
  void (*check)(TaskComposer* composer);
};

const PopupKind KINDS[] = {
    {"DueDatePopup",
     [](TaskComposer* c, const Inside& inside) { inside_menu_loop(inside, [c] { click(c->date_chip()); }); },
     [](QWidget* popup) {
       popup->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2026, 3, 12));
       click(button_named<QPushButton>(popup, QStringLiteral("Save date")));
     },
     [](TaskComposer* c) { EXPECT_EQ(c->date_chip()->text(), QStringLiteral("Mar 12")); }},
    {"EffortPopup",
     [](TaskComposer* c, const Inside& inside) { inside_menu_loop(inside, [c] { click(c->minutes_btn()); }); },
     [](QWidget* popup) { click(button_named<ChipButton>(popup, QStringLiteral("1h"))); },
     [](TaskComposer* c) { EXPECT_EQ(c->minutes(), 60); }},
    // A locked column hides the list chip; the menu's loop is the same one an unlocked composer runs.
    {"ListMenu", [](TaskComposer* c, const Inside& inside) { inside_menu_loop(inside, [c] { c->_pick_list(); }); },
     [](QWidget* popup) {
       auto* menu = qobject_cast<QMenu*>(popup);
       ASSERT_NE(menu, nullptr);
       QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().front()).center());
     },
     [](TaskComposer* c) { EXPECT_EQ(c->genre_id(), std::optional<std::string>("b")); }},
    // Shown without a loop while the press is held; letting go over an entry picks it. The
    // mouse goes through the windows, as the platform's would.
    {"TodayStrip",
     [](TaskComposer* c, const Inside& inside) {
       TodayChip* chip = c->soon_btn();
       QWindow* window = chip->window()->windowHandle();
       const QPoint at = chip->mapTo(chip->window(), chip->rect().center());
       const QPointer<TodayChip> alive(chip);
       QTest::mousePress(window, Qt::LeftButton, {}, at);
       ASSERT_TRUE(QTest::qWaitFor([chip] { return chip->strip() && chip->strip()->isVisible(); }));
       inside();
       if (!alive) QTest::mouseRelease(window, Qt::LeftButton, {}, at);
     },
     [](QWidget* popup) {
       QWidget* tomorrow = button_named<ChipButton>(popup, QStringLiteral("Tomorrow"));
       QTest::mouseRelease(popup->windowHandle(), Qt::LeftButton, {},
                           tomorrow->mapTo(popup, tomorrow->rect().center()));
     },
     [](TaskComposer* c) { EXPECT_EQ(c->soon_btn()->text(), QStringLiteral("Tomorrow")); }},
};

void PrintTo(const PopupKind& kind, std::ostream* out) { *out << kind.name; }

class BoardColumnPopups : public ComposerTest, public ::testing::WithParamInterface<PopupKind> {
 protected:
  void SetUp() override {
    ComposerTest::SetUp();
    composer_->hide();  // the columns' own composers are the ones here
    window_.resize(900, 640);
    board_ = new board::TaskBoard({&main_window::column_task_list, &main_window::column_composer}, &window_);
    board_->setGeometry(window_.rect());
    board_->show();
    board_->set_board({genre("a", "Alpha"), genre("b", "Beta")}, {}, false, std::nullopt);
    show();
  }

  TaskComposer* open_composer(const std::string& id) {
    auto* c = qobject_cast<TaskComposer*>(board_->column(id)->composer());
    c->expand();
    c->_glide(1.0, 0, QEasingCurve::Linear);
    QApplication::processEvents();  // the chips where they show
    return c;
  }

  board::TaskBoard* board_ = nullptr;
};

TEST_P(BoardColumnPopups, ColumnRemovedWhileItsPopupRuns) {
  const PopupKind& kind = GetParam();
  TaskComposer* leaving = open_composer("a");
  const QPointer<TaskComposer> composer(leaving);
  QPointer<QWidget> popup;
  kind.open(leaving, [&] {
    popup = QApplication::activePopupWidget();
    const CloseOnExit left{popup};
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(owned_by(popup, composer));
    board_->set_board({genre("b", "Beta")}, {}, false, std::nullopt);
    board_test::run_deferred_deletes();
    ASSERT_TRUE(composer.isNull());
    EXPECT_TRUE(popup.isNull()) << "the popup outlived its composer";
    if (popup) kind.finish(popup);
  });
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  ASSERT_EQ(board_->order(), std::vector<std::string>{"b"});

  TaskComposer* staying = open_composer("b");
  kind.open(staying, [&] {
    QWidget* shown = QApplication::activePopupWidget();
    const CloseOnExit left{shown};
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(owned_by(shown, staying));
    kind.finish(shown);
  });
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  kind.check(staying);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BoardColumnPopups, ::testing::ValuesIn(KINDS),
                         [](const ::testing::TestParamInfo<PopupKind>& info) { return std::string(info.param.name); });

}  // namespace
