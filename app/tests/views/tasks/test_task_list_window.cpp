// A long list builds widgets only near the screen: a bounded number of cards wherever it is
// scrolled, the right card at the end, changes off screen shown right once scrolled to, focus
// that walks every card, drops on cards that came into view, a highlight brought into view,
// heights measured without a card that match the card's own, and cards given the height of their
// shape until they come near: the end shown whole, the top card back where it was, and the card
// under the pointer kept in place through a resize.
#include <gtest/gtest.h>

#include <climits>

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/tab_focus.h"
#include "tests/views/tasks/task_list_test_support.h"
#include "views/tasks/card_drag.h"
#include "widgets/check.h"

namespace {

using namespace list_test;

class DropView : public task_list::TaskListView {
 public:
  using TaskListView::dropEvent;
};

class TaskListWindow : public card_test::CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    view.resize(360, 600);
    view.show();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void scroll_to(int value) {
    view.verticalScrollBar()->setValue(value);
    settle();
  }
  DropView view;
};

std::vector<models::Task> numbered(int n) {
  std::vector<models::Task> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    models::Task t = task("t" + std::to_string(i), "Task " + std::to_string(i));
    t.sort_order = i;
    out.push_back(t);
  }
  return out;
}

// Every third title wraps at the list's width and every seventh task has notes: heights that a
// card's shape alone does not tell.
std::vector<models::Task> uneven(int n) {
  std::vector<models::Task> out = numbered(n);
  for (int i = 0; i < n; ++i) {
    models::Task& t = out[static_cast<std::size_t>(i)];
    if (i % 3 == 1) t.title += " with a title long enough to wrap onto a second line, and at narrow widths a third";
    if (i % 7 == 2) t.description = "Notes that run on for a while, past the end of one line and onto the next.";
  }
  return out;
}

// Where a card's top shows in the list's viewport.
int shown_top(const task_list::TaskListView& view, const std::string& id) {
  TaskCard* card = view.card_for(id);
  return card ? card->geometry().top() - view.verticalScrollBar()->value() : INT_MIN;
}

TEST_F(TaskListWindow, FiveThousandTasksHoldABoundedNumberOfCardsWhereverItScrolls) {
  view.set_tasks(numbered(5000), genres(), false, false);
  settle();
  EXPECT_EQ(view.entry_count(), 5000u);
  const int range = view.verticalScrollBar()->maximum();
  ASSERT_GT(range, 5000 * 40);
  for (int value : {0, range / 3, range / 2, range}) {
    SCOPED_TRACE(value);
    scroll_to(value);
    const auto built = cards(view);
    EXPECT_GT(built.size(), 5);
    EXPECT_LT(built.size(), 120);
    // What is on screen is built and placed where the scroll shows it.
    const QRect seen(0, value, view.viewport()->width(), view.viewport()->height());
    bool any_on_screen = false;
    for (TaskCard* c : built) any_on_screen |= c->geometry().intersects(seen);
    EXPECT_TRUE(any_on_screen);
  }
  // The end shows the last task, with its own texts.
  scroll_to(range);
  TaskCard* last = view.card_for("t4999");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->name(), "Task 4999");
  EXPECT_EQ(last->geometry().bottom() + 1, view.column()->height());
  EXPECT_GE(last->geometry().bottom(), range);
}

TEST_F(TaskListWindow, ATaskChangedOrDeletedOffScreenComesIntoViewRight) {
  auto tasks = numbered(400);
  view.set_tasks(tasks, genres(), false, false);
  settle();
  ASSERT_FALSE(view.card_for("t300"));
  tasks[300].title = "Changed far below";
  tasks[300].description = "With notes now, which make the card taller.";
  tasks.erase(tasks.begin() + 299);
  view.set_tasks(tasks, genres(), false, false);
  TaskCard* card = view.reveal("t300");
  settle();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->name(), "Changed far below");
  EXPECT_TRUE(card->face().notes_visible);
  EXPECT_FALSE(view.card_for("t299"));
  EXPECT_EQ(view.reveal("t299"), nullptr);
  // Its neighbours sit right against it: the taller card was measured before it was built.
  TaskCard* before = view.card_for("t298");
  TaskCard* after = view.card_for("t301");
  ASSERT_TRUE(before && after);
  const int gap = task_card::density().gap;
  EXPECT_EQ(card->geometry().top(), before->geometry().bottom() + 1 + gap);
  EXPECT_EQ(after->geometry().top(), card->geometry().bottom() + 1 + gap);
  EXPECT_EQ(card->height(), card->heightForWidth(card->width()));
}

TEST_F(TaskListWindow, TabWalksFromTheFirstCardToTheLast) {
  view.set_tasks(numbered(60), genres(), false, false);
  settle();
  TaskCard* first = view.card_for("t0");
  ASSERT_TRUE(first);
  app_testing::focus_by_tab(first->check());
  for (int i = 1; i < 60; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    TaskCard* card = view.card_for("t" + std::to_string(i));
    ASSERT_TRUE(card) << i;
    ASSERT_EQ(QApplication::focusWidget(), card->check()) << i;
  }
  // The focused card is on screen.
  const QRect seen(0, view.verticalScrollBar()->value(), view.viewport()->width(), view.viewport()->height());
  EXPECT_TRUE(seen.intersects(view.card_for("t59")->geometry()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), view.card_for("t58")->check());
}

TEST_F(TaskListWindow, ADropOnACardThatCameIntoViewMovesTheTask) {
  view.drop_genre_id = "g2";
  auto tasks = numbered(300);
  view.set_tasks(tasks, genres(), false, false);
  settle();
  scroll_to(view.verticalScrollBar()->maximum() / 2);
  TaskCard* target = nullptr;
  for (TaskCard* c : cards(view))
    if (c->geometry().top() >= view.verticalScrollBar()->value()) {
      target = c;
      break;
    }
  ASSERT_TRUE(target);
  QSignalSpy moves(&view, &task_list::TaskListView::move_requested);
  auto data = std::unique_ptr<QMimeData>(card_drag::drag_data(tasks[5]));
  const QPoint at = target->mapTo(view.viewport(), target->rect().center());
  QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  view.dropEvent(&drop);
  ASSERT_EQ(moves.count(), 1);
  EXPECT_EQ(moves.at(0).at(0).toString(), "t5");
  EXPECT_EQ(moves.at(0).at(1).toString(), "g2");
}

TEST_F(TaskListWindow, AHighlightedTaskOffScreenIsScrolledIntoViewAndFades) {
  auto tasks = numbered(300);
  view.set_tasks(tasks, genres(), false, false);
  settle();
  tasks.push_back(task("new", "Just added"));
  tasks.back().sort_order = 1000;
  view.set_tasks(tasks, genres(), false, false, {.highlight_id = "new"});
  settle();
  TaskCard* card = view.card_for("new");
  ASSERT_TRUE(card);
  const QRect seen(0, view.verticalScrollBar()->value(), view.viewport()->width(), view.viewport()->height());
  EXPECT_TRUE(seen.contains(card->geometry()));
  EXPECT_TRUE(card->graphicsEffect());
}

// A card's height worked out from its face, as the list measures cards it has not built, is
// the height the built card takes.
TEST_F(TaskListWindow, MeasuredHeightsAreTheBuiltCardsHeights) {
  models::Task notes = task("n", "Notes", "2026-03-06T10:00:00+00:00");
  notes.description = "First line.\n\nSecond paragraph that runs long enough to wrap at this width, surely.";
  models::Task late = card_test::overdue_task("late");
  late.strikes = 4;
  late.title = "An overdue task whose title wraps onto a second line here";
  models::Task long_word = task("w", std::string(120, 'x'));
  auto family = essay_family();
  std::vector<models::Task> tasks{notes, late, long_word};
  tasks.insert(tasks.end(), family.begin(), family.end());
  for (int width : {180, 260, 420}) {
    SCOPED_TRACE(width);
    for (bool compact : {false, true}) {
      task_card::set_density(compact ? std::optional<std::string>("compact") : std::nullopt);
      view.invalidate();
      view.set_tasks(tasks, genres(), true, false);
      view.resize(width, 600);
      settle();
      for (TaskCard* c : cards(view)) {
        TaskCardOptions options;
        options.show_genre = true;
        const task_card::Face face = task_card::make_face(c->task(), c->genre(), options, [] { return 7; });
        if (c->name() != face.name) continue;  // sessions are named by the list
        EXPECT_EQ(task_card::height_for_width(face, c->density(), c->width()), c->heightForWidth(c->width()))
            << c->name().toStdString();
        EXPECT_EQ(c->height(), c->heightForWidth(c->width())) << c->name().toStdString();
      }
    }
  }
}

TEST_F(TaskListWindow, EstimatedHeightsScrollToTheEndAndShowTheLastTaskWhole) {
  view.set_tasks(uneven(1500), genres(), false, false);
  settle();
  const int estimated = view.column()->height();
  scroll_to(view.verticalScrollBar()->maximum());
  // The cards that came near were measured otherwise than their shape: the column changed.
  EXPECT_NE(view.column()->height(), estimated);
  QScrollBar* bar = view.verticalScrollBar();
  EXPECT_EQ(bar->value(), bar->maximum());
  TaskCard* last = view.card_for("t1499");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->geometry().bottom() + 1, view.column()->height());
  EXPECT_EQ(last->height(), last->heightForWidth(last->width()));
  const int top = shown_top(view, "t1499");
  EXPECT_GE(top, 0);
  EXPECT_LE(top + last->height(), view.viewport()->height());
}

TEST_F(TaskListWindow, BackAtTheTopAfterTheRealHeightsCameInTheFirstCardIsWhereItWas) {
  view.set_tasks(uneven(1500), genres(), false, false);
  settle();
  TaskCard* first = view.card_for("t0");
  ASSERT_TRUE(first);
  const QRect at_start = first->geometry();
  QScrollBar* bar = view.verticalScrollBar();
  scroll_to(bar->maximum());
  // Up half a page at a time: the card the step brings to the top stays there while the cards
  // above it, coming near, are measured.
  const int step = bar->pageStep() / 2;
  for (int guard = 0; bar->value() > 0 && guard < 4000; ++guard) {
    const int target = std::max(0, bar->value() - step);
    std::string id;
    int offset = 0;
    for (TaskCard* c : cards(view))
      if (c->geometry().bottom() >= target) {
        id = c->task().id;
        offset = c->geometry().top() - target;
        break;
      }
    ASSERT_FALSE(id.empty()) << target;
    scroll_to(target);
    ASSERT_EQ(shown_top(view, id), offset) << id;
  }
  EXPECT_EQ(bar->value(), 0);
  first = view.card_for("t0");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->geometry(), at_start);
  EXPECT_EQ(shown_top(view, "t0"), 0);
}

// A long list makes a face only for each card it builds, and reads the clock once per pass.
TEST_F(TaskListWindow, ALongListMakesFacesOnlyNearTheScreenAndReadsTheClockOncePerPass) {
  std::vector<models::Task> tasks = numbered(5000);
  for (models::Task& t : tasks) t.due_at = at("2026-03-06T10:00:00+00:00");
  auto forced = corebridge::force(std::string(corebridge::kCoreMode));
  timefmt_testing::PureRecorder core;
  int reads = 0;
  struct CountingClock {
    explicit CountingClock(int& reads) {
      const timefmt::SysMicros now = at(card_test::NOW).instant();
      previous = timefmt::set_clock([&reads, now] {
        ++reads;
        return now;
      });
    }
    ~CountingClock() { timefmt::set_clock(std::move(previous)); }
    timefmt::ClockFn previous;
  } clock(reads);
  view.set_tasks(tasks, genres(), false, false);
  settle();
  scroll_to(view.verticalScrollBar()->maximum() / 2);
  const auto methods = core.methods();
  const auto faces = std::count(methods.begin(), methods.end(), "format_minutes_chip");
  EXPECT_GE(faces, cards(view).size());
  EXPECT_LT(faces, 300);
  EXPECT_LT(reads, 40);
}

// With the pointer over a card, that card keeps its place through a change of width; with the
// pointer elsewhere, the first card shown does.
TEST_F(TaskListWindow, AResizeKeepsTheCardUnderThePointerInPlace) {
  for (const bool pointer_over : {true, false}) {
    SCOPED_TRACE(pointer_over);
    view.resize(360, 600);
    view.set_tasks(uneven(5000), genres(), false, false);
    settle();
    scroll_to(view.verticalScrollBar()->maximum() * 2 / 5);
    const int probe = view.viewport()->height() / 2;
    std::string id;
    for (TaskCard* c : cards(view)) {
      const int top = c->geometry().top() - view.verticalScrollBar()->value();
      if (pointer_over ? top <= probe && top + c->height() > probe : top + c->height() > 0) {
        id = c->task().id;
        break;
      }
    }
    ASSERT_FALSE(id.empty());
    QCursor::setPos(pointer_over ? view.viewport()->mapToGlobal(QPoint(40, probe)) : view.mapToGlobal(QPoint(-50, -50)));
    const int before = shown_top(view, id);
    for (const int width : {260, 420, 360}) {
      SCOPED_TRACE(width);
      view.resize(width, 600);
      settle();
      EXPECT_EQ(shown_top(view, id), before);
    }
  }
}

}  // namespace
