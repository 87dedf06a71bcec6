#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QDropEvent>

#include <algorithm>
#include <map>

#include "tests/views/tasks/board_test_support.h"

namespace {

using board::GenreColumn;
using board::TaskBoard;
using board_test::genres;
using board_test::parts;

std::vector<std::string> layout_order(const TaskBoard& board) {
  std::vector<std::string> ids;
  for (int i = 0; i < board.row_layout()->count(); ++i)
    if (auto* c = qobject_cast<GenreColumn*>(board.row_layout()->itemAt(i)->widget())) ids.push_back(c->genre().id);
  return ids;
}

int stretches(const TaskBoard& board) {  // items without a widget: the tail
  int n = 0;
  for (int i = 0; i < board.row_layout()->count(); ++i)
    if (board.row_layout()->itemAt(i)->spacerItem()) ++n;
  return n;
}

TEST(TaskBoard, NewBoardIsAnEmptyBoardLayout) {
  TaskBoard board(parts());
  EXPECT_EQ(board.layout_mode(), "board");
  EXPECT_TRUE(board.columns().empty());
  board.set_layout_mode("nonsense");
  EXPECT_EQ(board.layout_mode(), "board");
  EXPECT_EQ(board.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(board.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(TaskBoard, SetBoardReusesColumnsAndDropsLeavingOnes) {
  TaskBoard board(parts());
  auto tasks = board_test::tasks_in("A", 2);
  auto b_tasks = board_test::tasks_in("B", 1);
  tasks.insert(tasks.end(), b_tasks.begin(), b_tasks.end());
  tasks.push_back(board_test::task("elsewhere", "Z"));
  board.set_board(genres({"A", "B", "C"}), tasks, false, std::string("B-0"));
  QPointer<GenreColumn> a = board.column("A"), b = board.column("B"), c = board.column("C");
  EXPECT_EQ(board_test::list_of(a)->given_ids, (std::vector<std::string>{"A-0", "A-1"}));
  EXPECT_EQ(board_test::list_of(c)->given_ids, std::vector<std::string>{});
  // The highlight reaches only the column holding it.
  EXPECT_EQ(board_test::list_of(b)->last_options.highlight_id, std::optional<std::string>("B-0"));
  EXPECT_EQ(board_test::list_of(a)->last_options.highlight_id, std::nullopt);
  EXPECT_EQ(board_test::list_of(c)->last_options.highlight_id, std::nullopt);

  board.set_board(genres({"C", "A"}), tasks, false, std::nullopt);
  board_test::run_deferred_deletes();
  EXPECT_TRUE(b.isNull());
  EXPECT_EQ(board.column("C"), c.data());
  EXPECT_EQ(board.column("A"), a.data());
  EXPECT_EQ(board.order(), (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(layout_order(board), (std::vector<std::string>{"C", "A"}));

  board.set_board({}, tasks, false, std::nullopt);
  board_test::run_deferred_deletes();
  EXPECT_TRUE(a.isNull() && c.isNull());
  EXPECT_TRUE(board.order().empty());
  EXPECT_EQ(board.row_layout()->count(), 0);
}

TEST(TaskBoard, TasksHandedOverReachTheColumnsAsCopiedOnesDo) {
  auto tasks = board_test::tasks_in("A", 2);
  auto b_tasks = board_test::tasks_in("B", 1);
  tasks.insert(tasks.end(), b_tasks.begin(), b_tasks.end());
  tasks.push_back(board_test::task("elsewhere", "Z"));
  TaskBoard copied(parts()), taken(parts());
  copied.set_board(genres({"A", "B"}), tasks, false, std::string("B-0"));
  auto handed = tasks;
  taken.set_board(genres({"A", "B"}), std::move(handed), false, std::string("B-0"));
  EXPECT_TRUE(handed.empty());  // its room is given back
  for (const std::string id : {"A", "B"}) {
    EXPECT_EQ(board_test::list_of(taken.column(id))->given_ids, board_test::list_of(copied.column(id))->given_ids);
    EXPECT_EQ(board_test::list_of(taken.column(id))->last_options.highlight_id,
              board_test::list_of(copied.column(id))->last_options.highlight_id);
  }
}

// Sorted into their lists, each list's tasks keep their order and their due ranks, whatever the
// runs of one list; tasks of one list only are handed over whole; a board given the lists shows
// what a board given the tasks shows, and tells each column how many tasks its neighbours hold.
TEST(TaskBoard, TasksSortedIntoListsKeepTheirOrderRanksAndColumns) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> tasks;  // id, list
    std::map<std::string, std::vector<std::string>> lists;
  };
  const std::vector<Case> cases = {
      {"interleaved", {{"a1", "A"}, {"b1", "B"}, {"a2", "A"}, {"z1", "Z"}, {"b2", "B"}},
       {{"A", {"a1", "a2"}}, {"B", {"b1", "b2"}}, {"Z", {"z1"}}}},
      {"in runs", {{"a1", "A"}, {"a2", "A"}, {"b1", "B"}}, {{"A", {"a1", "a2"}}, {"B", {"b1"}}}},
      {"one list", {{"a1", "A"}, {"a2", "A"}}, {{"A", {"a1", "a2"}}}},
      {"none", {}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<models::Task> tasks;
    views::DueRanks ranks;
    for (const auto& [id, list] : c.tasks) {
      tasks.push_back(board_test::task(id, list));
      ranks.push_back(static_cast<std::uint32_t>(100 - ranks.size()));
    }
    const std::vector<models::Task> given = tasks;
    views::TasksByList by_list = board::group_by_list(std::move(tasks), ranks);
    EXPECT_TRUE(tasks.empty());
    std::map<std::string, std::vector<std::string>> got;
    for (const auto& [id, list] : by_list) {
      ASSERT_EQ(list.ranks.size(), list.tasks.size());
      for (std::size_t i = 0; i < list.tasks.size(); ++i) {
        got[id].push_back(list.tasks[i]->id);
        const auto at = std::find_if(given.begin(), given.end(), [&](const auto& t) { return t.id == list.tasks[i]->id; });
        EXPECT_EQ(list.ranks[i], ranks[static_cast<std::size_t>(at - given.begin())]) << list.tasks[i]->id;
      }
    }
    EXPECT_EQ(got, c.lists);

    TaskBoard copied(parts()), sorted(parts());
    copied.set_board(genres({"A", "B"}), given, false, std::nullopt);
    sorted.set_board_by_list(genres({"A", "B"}), std::move(by_list), false, std::nullopt);
    std::size_t on_board = 0;
    for (const auto& t : given) on_board += t.genre_id == "A" || t.genre_id == "B";
    for (const std::string id : {"A", "B"}) {
      const auto* list = board_test::list_of(sorted.column(id));
      EXPECT_EQ(list->given_ids, board_test::list_of(copied.column(id))->given_ids);
      EXPECT_EQ(list->last_options.rendered_beside, on_board - list->given_ids.size()) << id;
    }
  }
}

struct LayoutShape {
  const char* mode;
  QBoxLayout::Direction direction;
  Qt::ScrollBarPolicy horizontal, vertical;
  int right_margin;
  int stretch;  // of each column in the row; -1 when they stand in grid holders
  bool fit;
  int tails;
};

TEST(TaskBoard, LayoutTransitionsArrangeTheRow) {
  const std::vector<LayoutShape> shapes = {
      {"list", QBoxLayout::TopToBottom, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded, 10, 0, true, 1},
      {"board", QBoxLayout::LeftToRight, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff, 0, 1, false, 0},
      {"adaptive", QBoxLayout::LeftToRight, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff, 0, -1, true, 0},
      {"list", QBoxLayout::TopToBottom, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded, 10, 0, true, 1},
      {"adaptive", QBoxLayout::LeftToRight, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff, 0, -1, true, 0},
      {"board", QBoxLayout::LeftToRight, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff, 0, 1, false, 0},
  };
  TaskBoard board(parts());
  board.resize(900, 600);
  board.set_board(genres({"A", "B", "C"}), board_test::tasks_in("A", 1), false, std::nullopt);
  for (const auto& s : shapes) {
    board.set_layout_mode(s.mode);
    board_test::run_deferred_deletes();
    EXPECT_EQ(board.layout_mode(), s.mode);
    EXPECT_EQ(board.row_layout()->direction(), s.direction) << s.mode;
    EXPECT_EQ(board.horizontalScrollBarPolicy(), s.horizontal) << s.mode;
    EXPECT_EQ(board.verticalScrollBarPolicy(), s.vertical) << s.mode;
    EXPECT_EQ(board.row_layout()->contentsMargins().right(), s.right_margin) << s.mode;
    EXPECT_EQ(stretches(board), s.tails) << s.mode;
    EXPECT_EQ(board.has_tail(), s.tails == 1) << s.mode;
    EXPECT_EQ(board.grid().empty(), s.stretch >= 0) << s.mode;
    if (s.stretch >= 0) {
      EXPECT_EQ(layout_order(board), (std::vector<std::string>{"A", "B", "C"})) << s.mode;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(board.row_layout()->stretch(i), s.stretch) << s.mode;
    }
    for (const auto& id : {"A", "B", "C"}) {
      EXPECT_EQ(board.column(id)->fit(), s.fit) << s.mode << id;
      EXPECT_EQ(board.column(id)->mode(), s.mode) << s.mode << id;
    }
  }
  // In "list" a new list comes before the tail, fitted.
  board.set_layout_mode("list");
  board.set_board(genres({"A", "B", "C", "D"}), {}, false, std::nullopt);
  EXPECT_EQ(layout_order(board), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_NE(board.row_layout()->itemAt(4)->spacerItem(), nullptr);
  EXPECT_EQ(board.row_layout()->stretch(3), 0);
  EXPECT_TRUE(board.column("D")->fit());
}

TEST(TaskBoard, ScrollBarsGoBackOnlyOnARealChange) {
  TaskBoard board(parts());
  board.resize(400, 300);
  board.set_board(genres({"A", "B", "C", "D", "E"}), {}, false, std::nullopt);
  board.show();
  QCoreApplication::processEvents();
  board.horizontalScrollBar()->setValue(50);
  const int kept = board.horizontalScrollBar()->value();
  ASSERT_GT(kept, 0);
  board.set_layout_mode("board");
  EXPECT_EQ(board.horizontalScrollBar()->value(), kept);
  board.set_layout_mode("adaptive");
  EXPECT_EQ(board.horizontalScrollBar()->value(), 0);
}

// A child of a shown window, so each resize reaches the board at once.
// The row holds only the grid's stacks then: a new list must not be put past its end.
TEST(TaskBoard, AListAddedInTheAdaptiveLayoutJoinsTheGrid) {
  TaskBoard board(parts());
  board.resize(900, 700);
  board.set_layout_mode("adaptive");
  board.set_board(genres({"A", "B", "C"}), {}, false, std::nullopt);
  ASSERT_EQ(board.grid().size(), 1u);
  board.set_board(genres({"A", "B", "C", "D"}), {}, false, std::nullopt);
  board_test::run_deferred_deletes();
  EXPECT_EQ(board.row_layout()->count(), static_cast<int>(board.grid().size()));
  int placed = 0;
  for (auto* stack : board.grid())
    for (const auto& id : {"A", "B", "C", "D"}) placed += stack->indexOf(board.column(id)) >= 0 ? 1 : 0;
  EXPECT_EQ(placed, 4);
}

TEST(TaskBoard, AdaptiveGridIsRebuiltOnlyForANewPlan) {
  QWidget window;
  window.resize(1400, 900);
  auto* board = new TaskBoard(parts(), &window);
  board->setGeometry(0, 0, 900, 700);
  window.show();
  auto tasks = board_test::tasks_in("B", 3);
  board->set_board(genres({"A", "B", "C"}), tasks, false, std::nullopt);
  board->set_layout_mode("adaptive");
  board_test::run_deferred_deletes();
  // Needs 118, 358 and 118 px: one stack of 614 px in a room of about 700.
  ASSERT_GE(board->viewport()->height(), 650);
  std::vector<QPointer<QBoxLayout>> holders(board->grid().begin(), board->grid().end());
  ASSERT_EQ(holders.size(), 1u);
  auto same_holders = [&] {
    return std::vector<QPointer<QBoxLayout>>(board->grid().begin(), board->grid().end()) == holders;
  };
  // A grid column lays its lists out; the row stays their parent.
  auto in_stack = [&](const char* id, std::size_t stack) {
    return board->grid()[stack]->indexOf(board->column(id)) >= 0 && board->column(id)->parentWidget() == board->row();
  };
  board->resize(1200, 700);  // width only
  EXPECT_TRUE(same_holders());
  board->set_board(genres({"A", "B", "C"}), tasks, false, std::nullopt);  // unchanged counts
  EXPECT_TRUE(same_holders());
  board->resize(1200, 720);  // taller, same plan
  EXPECT_TRUE(same_holders());

  // In a room of 400 B is tall; A and C share a stack.
  board->resize(1200, 720 + 400 - board->viewport()->height());
  ASSERT_EQ(board->viewport()->height(), 400);
  board_test::run_deferred_deletes();
  EXPECT_FALSE(same_holders());
  for (auto& h : holders) EXPECT_TRUE(h.isNull());
  ASSERT_EQ(board->grid().size(), 2u);
  EXPECT_TRUE(in_stack("A", 0));
  EXPECT_TRUE(in_stack("C", 0));
  EXPECT_TRUE(in_stack("B", 1));
  for (auto* stack : board->grid()) EXPECT_GE(stack->minimumSize().width(), board::ADAPTIVE_MIN_WIDTH);
  EXPECT_FALSE(board->column("B")->fit());
  EXPECT_TRUE(board->column("A")->fit());

  // A viewport under 120 px is planned at 600: A and B stack, C has a stack of its own.
  board->resize(1200, 100);
  board_test::run_deferred_deletes();
  ASSERT_EQ(board->grid().size(), 2u);
  EXPECT_TRUE(in_stack("B", 0));
  EXPECT_TRUE(board->column("B")->fit());

  board->set_board({}, {}, false, std::nullopt);
  board_test::run_deferred_deletes();
  EXPECT_TRUE(board->grid().empty());
  EXPECT_EQ(board->row_layout()->count(), 0);
}

// Three lists where the middle one is tall only in the lower of two neighbouring rooms: just
// above that line it stacks alone between the others (three grid columns, wider than the board,
// so the row's bar shows and takes its strip), just below it the other two share a stack (two
// columns, no bar). Planned at the room the bar leaves, the board settles at every height.
TEST(TaskBoard, TheAdaptivePlanSettlesWhereTheRowsBarWouldSwitchIt) {
  const int card = board::plan_card_height();
  const int middle = 6;
  // The middle list is tall in a room up to `line` and the outer ones, of two cards, share a
  // stack in it.
  const int line = static_cast<int>((board::SECTION_CHROME + middle * card) / board::TALL_SHARE);
  ASSERT_LE(2 * (board::SECTION_CHROME + 2 * card) + board::STACK_GAP, line);
  QWidget window;
  window.resize(1400, 1200);
  auto* board = new TaskBoard(parts(), &window);
  const int width = 2 * board::ADAPTIVE_MIN_WIDTH + 3 * board::STACK_GAP + 60;
  board->setGeometry(0, 0, width, 700);
  window.show();
  auto tasks = board_test::tasks_in("A", 2);
  for (auto more : {board_test::tasks_in("B", middle), board_test::tasks_in("C", 2)})
    tasks.insert(tasks.end(), more.begin(), more.end());
  board->set_board(genres({"A", "B", "C"}), tasks, false, std::nullopt);
  board->set_layout_mode("adaptive");
  const int bar = board->horizontalScrollBar()->sizeHint().height();
  ASSERT_GT(bar, 0);
  const auto holders = [&] { return std::vector<QPointer<QBoxLayout>>(board->grid().begin(), board->grid().end()); };
  for (int room = line - 4; room <= line + bar + 4; ++room) {
    board->resize(width, room);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    const auto settled = holders();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(holders(), settled) << "the plan still changes at a board " << room << " px high";
  }
}

TEST(TaskBoard, ColumnDropGivesTheNewOrder) {
  struct Case {
    const char* source;
    const char* target;
    std::vector<std::string> order;  // empty: nothing emitted
  };
  const std::vector<Case> cases = {
      {"A", "C", {"B", "C", "A"}},
      {"C", "A", {"C", "A", "B"}},
      {"B", "C", {"A", "C", "B"}},
      {"A", "A", {}},
      {"X", "B", {}},
  };
  for (const auto& c : cases) {
    TaskBoard board(parts());
    board.set_board(genres({"A", "B", "C"}), {}, false, std::nullopt);
    QSignalSpy orders(&board, &TaskBoard::order_changed);
    emit board.column(c.target)->reorder_drag(QString::fromLatin1(c.source));
    if (c.order.empty()) {
      EXPECT_EQ(orders.count(), 0) << c.source << c.target;
      EXPECT_EQ(board.order(), (std::vector<std::string>{"A", "B", "C"}));
      continue;
    }
    ASSERT_EQ(orders.count(), 1) << c.source << c.target;
    QStringList want;
    for (const auto& id : c.order) want << QString::fromStdString(id);
    EXPECT_EQ(orders[0][0].toStringList(), want);
    EXPECT_EQ(board.order(), c.order);
    // The columns wait for the owner's set_board.
    EXPECT_EQ(layout_order(board), (std::vector<std::string>{"A", "B", "C"}));
  }
}

TEST(TaskBoard, OneColumnComposerOpenAtATime) {
  TaskBoard board(parts());
  board.set_board(genres({"A", "B"}), {}, false, std::nullopt);
  auto* a = board_test::composer_of(board.column("A"));
  auto* b = board_test::composer_of(board.column("B"));
  a->expand();
  EXPECT_TRUE(a->open);
  b->expand();
  EXPECT_FALSE(a->open);
  EXPECT_TRUE(b->open);
}

TEST(TaskBoard, ForwardsColumnRequests) {
  TaskBoard board(parts());
  board.set_board(genres({"A"}), {}, false, std::nullopt);
  QSignalSpy moves(&board, &TaskBoard::move_requested);
  QSignalSpy adds(&board, &TaskBoard::add_task);
  emit board.column("A")->tasks()->move_requested("t1", "A");
  board_test::composer_of(board.column("A"))->line->setText("Call Bo");
  board_test::composer_of(board.column("A"))->submit();
  EXPECT_EQ(moves.count(), 1);
  ASSERT_EQ(adds.count(), 1);
  EXPECT_EQ(adds[0][0].value<project_dialogs::TaskValues>().genre_id, std::optional<std::string>("A"));
}

// A refresh that drops the column on a drop onto it and while its composer opens.
TEST(TaskBoard, ColumnRemovedWhileItsSignalRuns) {
  TaskBoard board(parts());
  board.set_board(genres({"A", "B"}), {}, false, std::nullopt);
  QPointer<GenreColumn> a = board.column("A");
  // The drop that ends the drag is the moment the owner rebuilds the board.
  QObject::connect(a, &GenreColumn::reorder_drag, &board, [&] {
    board.set_board(genres({"B"}), {}, false, std::nullopt);
    board_test::run_deferred_deletes();
  });
  QMimeData list;
  list.setData(board::GENRE_MIME, "B");
  QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &list, Qt::LeftButton, Qt::NoModifier);
  QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &list, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(a, &enter);
  QApplication::sendEvent(a, &drop);
  board_test::run_deferred_deletes();
  EXPECT_TRUE(a.isNull());

  QPointer<GenreColumn> b = board.column("B");
  auto* composer = board_test::composer_of(b);
  QObject::connect(composer, &views::TaskComposerBase::expanded, &board, [&] {
    board.set_board({}, {}, false, std::nullopt);
    board_test::run_deferred_deletes();
  });
  composer->expand();
  EXPECT_TRUE(b.isNull());
}

}  // namespace
