// Ticking and unticking cards in a long list and in the board's columns, as the windows do it:
// the owner hands the changed tasks back from inside the tick's own signal. The list must not
// re-enter itself while it swaps its cards, leaves no card of before behind, the view stays where
// it was, and the focus stays on the task that was ticked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "tests/support/tab_focus.h"
#include "tests/views/tasks/board_test_support.h"
#include "tests/views/tasks/task_list_test_support.h"
#include "widgets/check.h"
#include "widgets/key_focus.h"

namespace {

using namespace list_test;

// Thirty tasks, the last five done.
std::vector<models::Task> thirty_with_five_done() {
  std::vector<models::Task> out;
  for (int i = 0; i < 30; ++i) {
    models::Task t = task("t" + std::to_string(i), "Task " + std::to_string(i));
    t.sort_order = i;
    if (i >= 25) t = done(t, "2026-03-03T10:00:00+00:00");
    out.push_back(t);
  }
  return out;
}

void settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The id of the task whose card holds the focus, or empty.
std::string focused_task() {
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto* card = qobject_cast<TaskCard*>(w)) return card->task().id;
  return {};
}

// Every card in the column is one the list shows, where it placed it, none over another.
void expect_cards_apart(const task_list::TaskListView& view) {
  QList<TaskCard*> in_column;
  for (TaskCard* c : view.column()->findChildren<TaskCard*>(QString(), Qt::FindDirectChildrenOnly))
    if (c->isVisibleTo(view.column())) in_column << c;
  EXPECT_EQ(in_column.size(), cards(view).size());
  for (int i = 0; i < in_column.size(); ++i)
    for (int j = i + 1; j < in_column.size(); ++j)
      EXPECT_FALSE(in_column[i]->geometry().intersects(in_column[j]->geometry()))
          << in_column[i]->name().toStdString() << " over " << in_column[j]->name().toStdString();
}

// A click on the tick, or Space on the tick that Tab reached.
void flip(TaskCard* card, bool by_key) {
  if (by_key) {
    app_testing::focus_by_tab(card->check());
    QTest::keyClick(card->check(), Qt::Key_Space);
  } else {
    QTest::mouseClick(card->check(), Qt::LeftButton, Qt::NoModifier, card->check()->rect().center());
  }
}

// The windows save the tick and hand every view the library again before the signal returns.
void save_tick(std::vector<models::Task>& tasks, const QString& id, bool checked) {
  for (auto& t : tasks)
    if (t.id == id.toStdString()) {
      t.completed = checked;
      t.completed_at = checked ? std::optional(at("2026-03-04T11:00:00+00:00")) : std::nullopt;
    }
}

class TaskListToggle : public card_test::CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    tasks = thirty_with_five_done();
    QObject::connect(&view, &task_list::TaskListView::toggled, &view, [this](const QString& id, bool checked) {
      save_tick(tasks, id, checked);
      view.set_tasks(tasks, genres(), false, false);
    });
    view.resize(360, 600);
    view.show();
    QApplication::setActiveWindow(&view);
    view.set_tasks(tasks, genres(), false, false);
    settle();
  }

  std::vector<models::Task> tasks;
  task_list::TaskListView view;
};

struct Toggle {
  const char* name;
  const char* id;      // the task ticked or unticked
  const char* before;  // the card focused first by Tab, when it is not the ticked one
  bool by_key;         // Space on the tick that Tab reached, else a click on it
  bool scrolled_down;  // the end of the list on screen, else its top
};

void PrintTo(const Toggle& toggle, std::ostream* os) { *os << toggle.name; }

class TaskListToggleCases : public TaskListToggle, public ::testing::WithParamInterface<Toggle> {};

TEST_P(TaskListToggleCases, KeepsTheViewAndTheFocusedTask) {
  const Toggle& c = GetParam();
  if (c.scrolled_down) view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
  settle();
  const int value = view.verticalScrollBar()->value();
  ASSERT_TRUE(view.card_for(c.before));
  app_testing::focus_by_tab(view.card_for(c.before)->check());
  TaskCard* card = view.card_for(c.id);
  ASSERT_TRUE(card);
  const bool was_done = card->task().completed;
  flip(card, c.by_key);
  settle();
  ASSERT_TRUE(view.card_for(c.id));
  EXPECT_EQ(view.card_for(c.id)->task().completed, !was_done);
  EXPECT_EQ(view.verticalScrollBar()->value(), value);
  EXPECT_EQ(focused_task(), c.id);
  // The keyboard's ring moves on with the focus to the new card; a click shows none.
  EXPECT_EQ(key_focus::ring_shown(view.card_for(c.id)->check()), c.by_key);
  expect_cards_apart(view);
}

INSTANTIATE_TEST_SUITE_P(Cases, TaskListToggleCases,
                         ::testing::Values(Toggle{"ReopenByClick", "t27", "t3", false, true},
                                           Toggle{"ReopenBySpace", "t27", "t3", true, true},
                                           Toggle{"CompleteFirstByClick", "t0", "t1", false, false},
                                           Toggle{"CompleteFirstBySpace", "t0", "t1", true, false},
                                           Toggle{"CompleteLowByClick", "t24", "t20", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The board's columns are the same list: in the list layout each is as tall as its cards and the
// board scrolls; in the board layout each column scrolls by itself.
struct BoardToggle {
  const char* name;
  const char* layout;
  const char* id;
  bool by_key;
};

void PrintTo(const BoardToggle& toggle, std::ostream* os) { *os << toggle.name; }

class BoardToggleCases : public card_test::CardTest, public ::testing::WithParamInterface<BoardToggle> {};

TEST_P(BoardToggleCases, LeavesNoGhostAndTheBoardStill) {
  const BoardToggle& c = GetParam();
  board::TaskBoard board({[] { return new task_list::TaskListView; }, [] { return new board_test::OpeningComposer; }});
  std::vector<models::Task> tasks;
  for (const char* list : {"A", "B"})
    for (int i = 0; i < 30; ++i) {
      models::Task t = board_test::task(std::string(list) + "-" + std::to_string(i), list, i >= 25);
      t.sort_order = i;
      t.created_at = at("2026-03-01T08:00:00+00:00");
      if (t.completed) t.completed_at = at("2026-03-03T10:00:00+00:00");
      tasks.push_back(t);
    }
  const auto lists = board_test::genres({"A", "B"});
  QObject::connect(&board, &board::TaskBoard::toggled, &board, [&](const QString& id, bool checked) {
    save_tick(tasks, id, checked);
    board.set_board(lists, tasks, false, std::nullopt);
  });
  board.set_layout_mode(c.layout);
  board.resize(900, 700);
  board.show();
  QApplication::setActiveWindow(&board);
  board.set_board(lists, tasks, false, std::nullopt);
  auto* list = qobject_cast<task_list::TaskListView*>(board.column("A")->tasks());
  ASSERT_TRUE(list);
  // The fitted columns grow the board's row over a few passes of layout, until each is as tall as
  // its cards.
  const bool fitted = std::string(c.layout) == "list";
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return std::max(board.verticalScrollBar()->maximum(), list->verticalScrollBar()->maximum()) > 0 &&
           (!fitted || list->height() == list->column()->height());
  }));
  // The card on screen, below the first screen: the board brings it into view, or the column.
  ASSERT_TRUE(list->reveal(c.id));
  settle();
  TaskCard* card = list->card_for(c.id);
  ASSERT_TRUE(card);
  const bool was_done = card->task().completed;
  const int board_value = board.verticalScrollBar()->value();
  const int list_value = list->verticalScrollBar()->value();
  ASSERT_GT(std::max(board_value, list_value), 0);

  flip(card, c.by_key);
  settle();
  ASSERT_TRUE(list->card_for(c.id));
  EXPECT_EQ(list->card_for(c.id)->task().completed, !was_done);
  EXPECT_EQ(board.verticalScrollBar()->value(), board_value);
  EXPECT_EQ(list->verticalScrollBar()->value(), list_value);
  EXPECT_EQ(focused_task(), c.id);
  expect_cards_apart(*list);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoardToggleCases,
                         ::testing::Values(BoardToggle{"ListLayoutReopenByClick", "list", "A-27", false},
                                           BoardToggle{"ListLayoutReopenBySpace", "list", "A-27", true},
                                           BoardToggle{"ListLayoutCompleteByClick", "list", "A-20", false},
                                           BoardToggle{"BoardLayoutReopenByClick", "board", "A-27", false},
                                           BoardToggle{"BoardLayoutReopenBySpace", "board", "A-27", true},
                                           BoardToggle{"BoardLayoutCompleteByClick", "board", "A-20", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

