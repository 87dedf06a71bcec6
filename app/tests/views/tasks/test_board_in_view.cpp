// The real board in a shown window: which columns build cards, and how lists rendered together
// are made.
#include <gtest/gtest.h>

#include <QChildEvent>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <map>
#include <string>
#include <utility>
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

// Columns out of sight are built in later turns.
bool all_built(const TaskBoard& board, const std::vector<std::string>& lists) {
  return QTest::qWaitFor([&] { return board.columns().size() == lists.size(); }, 10000);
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
  ASSERT_TRUE(all_built(*shown.board, lists));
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
  const std::vector<models::Task> tasks = tasks_over(
      lists, static_cast<int>(task_list::TaskListView::STAGED_FROM / lists.size()) + 1);
  ShownBoard shown;
  shown.board->set_board(board_test::genres(lists), tasks, false, std::nullopt);
  EXPECT_EQ(built(*shown.board, lists.front()), 0) << "made in slices, not at once";
  ASSERT_TRUE(QTest::qWaitFor([&] { return built(*shown.board, lists.front()) > 0; }, 10000));
  ASSERT_TRUE(all_built(*shown.board, lists));
  TaskBoard at_once({&main_window::column_task_list, &main_window::column_composer});
  at_once.set_board(board_test::genres(lists), tasks, false, std::nullopt);
  for (const auto& id : lists)
    EXPECT_EQ(list_of(*shown.board, id).entry_count(), list_of(at_once, id).entry_count()) << id;
}

// Lists rendered together in a shown window: the columns in view have made their cards before the
// first column out of sight is built, which waits behind them.
TEST(BoardInView, TheColumnsInViewMakeTheirCardsBeforeThoseOutOfSightAreBuilt) {
  const std::vector<std::string> lists = list_ids(20);
  ShownBoard shown;
  shown.board->set_board(board_test::genres(lists),
                         tasks_over(lists, static_cast<int>(task_list::TaskListView::STAGED_FROM / lists.size()) + 1),
                         false, std::nullopt);
  ASSERT_LT(shown.board->columns().size(), lists.size());
  const QRect seen(QPoint(shown.board->horizontalScrollBar()->value(), 0), shown.board->viewport()->size());
  std::vector<std::string> in_view;
  for (const auto& id : lists)
    if (shown.board->column(id) && shown.board->column(id)->geometry().intersects(seen)) in_view.push_back(id);
  ASSERT_GE(in_view.size(), 2u);

  // Taken the moment a later column joins the row, before it or anything after it runs.
  struct FirstLateColumn : QObject {
    std::function<void()> joined;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::ChildAdded && joined) std::exchange(joined, nullptr)();
      return false;
    }
  } first_late;
  std::map<std::string, std::size_t> made_by_then;
  first_late.joined = [&] {
    for (const auto& id : in_view)
      made_by_then[id] = list_of(*shown.board, id).column()->findChildren<TaskCard*>().size();
  };
  shown.board->row()->installEventFilter(&first_late);
  ASSERT_TRUE(all_built(*shown.board, lists));
  ASSERT_EQ(made_by_then.size(), in_view.size());
  for (const auto& id : in_view) EXPECT_GT(made_by_then[id], 0u) << id;
}

// A shown board builds the columns in sight when it takes its lists and the rest in later turns,
// in order; a change that comes first builds none of them but is what the late column shows when
// built, and a new hand of lists before they are built stands for them.
TEST(BoardInView, ColumnsOutOfSightAreBuiltLaterAndAChangeReachesThemAll) {
  ShownBoard shown;
  const std::vector<std::string> lists = list_ids(12);
  const auto genres = board_test::genres(lists);
  shown.board->set_board(genres, tasks_over(lists, 3), false, std::nullopt);
  const std::size_t at_once = shown.board->columns().size();
  EXPECT_GE(at_once, 4u) << "the columns in sight and the next";
  EXPECT_LT(at_once, lists.size());
  EXPECT_EQ(shown.board->order().size(), lists.size());

  // A change first: no column is built for it, and the last shows its new task once built.
  std::vector<models::Task> last_list = tasks_over({lists.back()}, 3);
  last_list.push_back(board_test::task("new", lists.back()));
  std::map<std::string, views::ListChange> changes;
  changes[lists.back()].inserted = {{3, std::make_shared<const models::Task>(last_list.back())}};
  changes[lists.back()].count_after = 4;
  const auto tasks_of = [&](const std::string& id) {
    return models::share(id == lists.back() ? last_list : tasks_over({id}, 3));
  };
  const bool taken = shown.board->update_lists(genres, changes, tasks_of, false, std::nullopt);
  EXPECT_TRUE(taken);
  EXPECT_EQ(shown.board->columns().size(), at_once);
  ASSERT_TRUE(all_built(*shown.board, lists));
  EXPECT_EQ(shown.board->column(lists.back())->count(), 4);
  int place = 0;
  for (const auto& id : lists) EXPECT_EQ(shown.board->row_layout()->indexOf(shown.board->column(id)), place++) << id;

  // A new hand while some still wait: what it brings is what the late columns show.
  const std::vector<std::string> more = list_ids(16);
  shown.board->set_board(board_test::genres(more), tasks_over(more, 2), false, std::nullopt);
  ASSERT_TRUE(all_built(*shown.board, more));
  place = 0;
  for (const auto& id : more) {
    EXPECT_EQ(shown.board->row_layout()->indexOf(shown.board->column(id)), place++) << id;
    EXPECT_EQ(shown.board->column(id)->count(), 2) << id;
  }
}

}  // namespace
