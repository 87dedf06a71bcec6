// The real board in a shown window: which columns build cards, and how lists rendered together
// are made.
#include <gtest/gtest.h>

#include <QChildEvent>
#include <QScrollBar>
#include <QTest>

#include <map>
#include <string>
#include <vector>

#include "tests/views/tasks/board_test_support.h"
#include "views/tasks/task_list_view.h"
#include "windows/main_window_parts.h"

namespace {

using board::TaskBoard;

struct ShownBoard {
  QWidget window;
  TaskBoard* board = new TaskBoard({&main_window::column_task_list, &main_window::column_composer}, &window);
  ShownBoard() {
    window.resize(1000, 600);
    board->setGeometry(0, 0, 1000, 600);
    window.show();
  }
};

std::vector<std::string> list_ids(int n) {
  std::vector<std::string> ids;
  for (int i = 0; i < n; ++i) ids.push_back("L" + std::to_string(i));
  return ids;
}

std::vector<models::Task> tasks_over(const std::vector<std::string>& lists, int per_list) {
  std::vector<models::Task> out;
  for (int i = 0; i < per_list; ++i)
    for (const auto& list : lists) out.push_back(board_test::task(list + "-" + std::to_string(i), list));
  return out;
}

task_list::TaskListView& list_of(const TaskBoard& board, const std::string& id) {
  return *dynamic_cast<task_list::TaskListView*>(board.column(id)->tasks());
}

// The cards a column has built, without asking it for any.
int built(const TaskBoard& board, const std::string& id) {
  int n = 0;
  for (const TaskCard* card : list_of(board, id).column()->findChildren<TaskCard*>()) n += card->isVisible() ? 1 : 0;
  return n;
}

// Counts the cards shown under each widget, those let go again included.
struct CardsShown : QObject {
  std::map<QObject*, int> under;
  CardsShown() { qApp->installEventFilter(this); }
  ~CardsShown() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildPolished && qobject_cast<TaskCard*>(static_cast<QChildEvent*>(event)->child()))
      ++under[watched];
    return false;
  }
};

// Lists taken in together are laid out where they stay before they are shown: the columns in view
// build their cards, those beside the view build none (not even their first, nor any let go
// again) until scrolled to.
TEST(BoardInView, OnlyTheColumnsInViewBuildCards) {
  ShownBoard shown;
  const std::vector<std::string> lists = list_ids(12);
  CardsShown cards;
  shown.board->set_board(board_test::genres(lists), tasks_over(lists, 30), false, std::nullopt);
  QTest::qWait(50);
  EXPECT_GT(built(*shown.board, lists.front()), 0);
  EXPECT_EQ(built(*shown.board, lists.back()), 0);
  EXPECT_EQ(cards.under[list_of(*shown.board, lists.back()).column()], 0);
  QScrollBar* across = shown.board->horizontalScrollBar();
  ASSERT_GT(across->maximum(), 0);
  across->setValue(across->maximum());
  QTest::qWait(50);
  EXPECT_GT(built(*shown.board, lists.back()), 0);
  EXPECT_EQ(built(*shown.board, lists.front()), 0);
}

// Many lists rendered at once in a shown window are made in slices between events: nothing is
// built when the board has taken them, and then every column shows what a board made in one go
// (out of sight) shows.
TEST(BoardInView, ListsRenderedTogetherAreMadeInSlicesAndEndTheSame) {
  const std::vector<std::string> lists = list_ids(20);
  const std::vector<models::Task> tasks =
      tasks_over(lists, static_cast<int>(task_list::TaskListView::STAGED_FROM / lists.size()) + 1);
  ShownBoard shown;
  shown.board->set_board(board_test::genres(lists), tasks, false, std::nullopt);
  EXPECT_EQ(built(*shown.board, lists.front()), 0) << "made in slices, not at once";
  ASSERT_TRUE(QTest::qWaitFor([&] { return built(*shown.board, lists.front()) > 0; }, 10000));
  TaskBoard at_once({&main_window::column_task_list, &main_window::column_composer});
  at_once.set_board(board_test::genres(lists), tasks, false, std::nullopt);
  for (const auto& id : lists)
    EXPECT_EQ(list_of(*shown.board, id).entry_count(), list_of(at_once, id).entry_count()) << id;
}

}  // namespace
