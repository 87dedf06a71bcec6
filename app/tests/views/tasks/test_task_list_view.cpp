// The task list's frame: the column's sizing, the room a floating scroll bar takes, drops, and
// refreshes that replace the cards while a card's menu, sheet or a drop is still running.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

#include <stdexcept>

#include "tests/views/tasks/task_list_test_support.h"
#include "views/tasks/card_drag.h"
#include "widgets/check.h"

namespace {

using namespace list_test;

// Qt hands a drop only to the target of a running drag: the tests call the handlers.
class DropView : public task_list::TaskListView {
 public:
  using TaskListView::dragEnterEvent;
  using TaskListView::dropEvent;
};

class TaskListFrame : public card_test::CardTest {
 protected:
  DropView view;
};

// New cards show through queued calls, then the column and the scroll area lay out in turn.
void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

std::vector<models::Task> many(int n, const std::string& title) {
  std::vector<models::Task> out;
  for (int i = 0; i < n; ++i) out.push_back(task("t" + std::to_string(i), title + " " + std::to_string(i)));
  return out;
}

// A card that fails to build (its push length read from a library that fails) must not leave
// the list thinking it shows those tasks: the same tasks again build the card. Shown, so that
// the rendering measures its cards at once.
TEST_F(TaskListFrame, ARenderThatFailedIsDoneAgainForTheSameTasks) {
  view.show();
  {
    prefs_testing::ScopedReader failing{
        [](const std::string&) -> std::optional<std::string> { throw std::runtime_error("library gone"); }};
    EXPECT_ANY_THROW(view.set_tasks({card_test::overdue_task()}, genres(), false, false));
    EXPECT_EQ(view.card_for("t1"), nullptr);
  }
  view.set_tasks({card_test::overdue_task()}, genres(), false, false);
  EXPECT_NE(view.card_for("t1"), nullptr);
}

// The push length is a library read: one for all the overdue cards of a render.
TEST_F(TaskListFrame, OverdueCardsShareOneReadOfThePushLength) {
  view.show();
  int reads = 0;
  prefs_testing::ScopedReader counting{[&reads](const std::string& key) -> std::optional<std::string> {
    if (key == "push_days") ++reads;
    return key == "push_days" ? std::optional<std::string>("3") : std::nullopt;
  }};
  view.set_tasks({card_test::overdue_task("a"), card_test::overdue_task("b"), card_test::overdue_task("c")}, genres(),
                 false, false);
  EXPECT_EQ(reads, 1);
  for (const char* id : {"a", "b", "c"}) {
    ASSERT_NE(view.card_for(id), nullptr);
    ASSERT_NE(view.card_for(id)->push_button(), nullptr);
    EXPECT_TRUE(view.card_for(id)->push_button()->text().endsWith("3 days")) << id;
  }
}

TEST_F(TaskListFrame, NarrowerThanACardClipsNothingAndEndsAtTheLastCard) {
  view.resize(140, 300);
  view.show();
  view.set_tasks(many(8, "A rather long title that has to wrap over several lines"), genres(), false, false);
  settle();
  const int width = view.viewport()->width();
  EXPECT_EQ(view.column()->width(), width);
  EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
  EXPECT_EQ(view.entry_count(), 8u);
  TaskCard* last = view.reveal("t7");
  ASSERT_TRUE(last);
  settle();
  for (TaskCard* c : cards(view)) EXPECT_EQ(c->width(), width);
  EXPECT_GT(view.column()->height(), view.viewport()->height());
  EXPECT_EQ(view.column()->height(), last->geometry().bottom() + 1);
}

// The title's guessed wrap (a short title on two lines) must not stand in for its height at the
// card's width: a card in the column is as tall as the same card alone, the title level with the
// tick.
TEST_F(TaskListFrame, EachCardIsAsTallAsItsContentAtTheWidthItGets) {
  view.delete_buttons = true;
  view.resize(400, 600);
  view.show();
  view.set_tasks({task("a", "Read book"), card_test::overdue_task("b"),
                  task("c", "A rather long title that has to wrap over two lines at this width")},
                 genres(), false, false);
  settle();
  const auto shown_cards = cards(view);
  ASSERT_EQ(shown_cards.size(), 3);
  for (TaskCard* c : shown_cards) {
    SCOPED_TRACE(c->name().toStdString());
    TaskCardOptions options;
    options.deletable = true;
    TaskCard lone(c->task(), c->genre(), nullptr, options);
    lone.ensurePolished();
    EXPECT_EQ(c->height(), lone.heightForWidth(c->width()));
    EXPECT_EQ(c->parts().title.top(), c->check()->geometry().top());
  }
  EXPECT_GT(view.card_for("c")->parts().title.height(), view.card_for("a")->parts().title.height());
}

// Fusion answers no floating bars on Linux; this style does.
class FloatingBars : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ScrollBar_Transient) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

TEST_F(TaskListFrame, AFloatingScrollBarGetsRoomOnlyWhileTheListScrolls) {
  view.resize(300, 240);
  view.show();
  view.set_tasks(many(1, "Short"), genres(), false, false);
  settle();
  EXPECT_EQ(view.scroll_room(), 0);  // classic bars take their own strip
  // A list that keeps the strip keeps it free while the bar is away: the cards are as wide
  // whether the list scrolls or not.
  view.keep_bar_strip = true;
  view.set_tasks(many(2, "Short"), genres(), false, false);
  settle();
  const int still = view.viewport()->width();
  EXPECT_EQ(view.scroll_room(), view.verticalScrollBar()->sizeHint().width());
  view.set_tasks(many(20, "Task"), genres(), false, false);
  settle();
  ASSERT_TRUE(view.verticalScrollBar()->isVisible());
  EXPECT_EQ(view.scroll_room(), 0);
  EXPECT_EQ(view.viewport()->width(), still);
  EXPECT_EQ(view.card_for("t0")->width(), still);
  // And in a list that never scrolls (a column as tall as its cards).
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.set_tasks(many(1, "Short"), genres(), false, false);
  settle();
  EXPECT_EQ(view.viewport()->width(), still);
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view.keep_bar_strip = false;

  // The theme's scroll bar rules turn floating bars off: none in force here.
  const QString app_sheet = qApp->styleSheet();
  qApp->setStyleSheet(QString());
  FloatingBars style;
  view.setStyle(&style);
  view.verticalScrollBar()->setStyle(&style);
  struct Unstyle {
    task_list::TaskListView& view;
    QString sheet;
    ~Unstyle() {
      view.verticalScrollBar()->setStyle(nullptr);
      view.setStyle(nullptr);
      qApp->setStyleSheet(sheet);
    }
  } unstyle{view, app_sheet};
  view.set_tasks(many(20, "Task"), genres(), false, false);
  settle();
  ASSERT_GT(view.verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(view.scroll_room(), view.verticalScrollBar()->sizeHint().width());

  view.set_tasks(many(1, "Short"), genres(), false, false);
  settle();
  EXPECT_EQ(view.scroll_room(), 0);
}

std::unique_ptr<QMimeData> mime(const QString& format, const QByteArray& bytes) {
  auto data = std::make_unique<QMimeData>();
  data->setData(format, bytes);
  return data;
}

TEST_F(TaskListFrame, ADroppedTaskAsksToMoveOnceBeforeTheDropIsTaken) {
  view.drop_genre_id = "g2";
  QSignalSpy moves(&view, &task_list::TaskListView::move_requested);
  auto data = mime(task_card::TASK_MIME, QString("tâche-1").toUtf8());
  QDropEvent drop(QPointF(10, 10), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  drop.ignore();
  bool accepted_when_asked = true;
  QObject::connect(&view, &task_list::TaskListView::move_requested, &view,
                   [&] { accepted_when_asked = drop.isAccepted(); });
  view.dropEvent(&drop);
  ASSERT_EQ(moves.count(), 1);
  EXPECT_EQ(moves.at(0).at(0).toString(), "tâche-1");
  EXPECT_EQ(moves.at(0).at(1).toString(), "g2");
  EXPECT_FALSE(accepted_when_asked);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(drop.dropAction(), Qt::MoveAction);
}

TEST_F(TaskListFrame, DropsThatAreNoTaskForThisListAreRefused) {
  struct Case {
    const char* name;
    std::optional<std::string> target;
    QString format;
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {"a view of no list", std::nullopt, task_card::TASK_MIME, "t1"},
      {"an empty list id", "", task_card::TASK_MIME, "t1"},
      {"a list column", "g1", "application/x-velora-genre", "g2"},
      {"not UTF-8", "g1", task_card::TASK_MIME, QByteArray("t\xff\xfe", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view.drop_genre_id = c.target;
    QSignalSpy moves(&view, &task_list::TaskListView::move_requested);
    auto data = mime(c.format, c.bytes);
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);  // as Qt delivers it
    // Invalid UTF-8 is only found when the bytes are read, at the drop.
    EXPECT_EQ(enter.isAccepted(), std::string_view(c.name) == "not UTF-8");
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    view.dropEvent(&drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(moves.count(), 0);
  }
}

// The owner refreshes with changed data while a card's menu, its push sheet or a drop runs:
// the old cards go, nothing of them is touched afterwards, and the request still arrives.
TEST_F(TaskListFrame, ARefreshFromInsideACardOrADropLosesNothing) {
  auto tasks = std::vector<models::Task>{card_test::overdue_task("t1"), task("t2", "Second")};
  view.resize(360, 400);
  view.show();
  view.set_tasks(tasks, genres(), false, false);
  QSignalSpy edits(&view, &task_list::TaskListView::edit_requested);
  QSignalSpy pushes(&view, &task_list::TaskListView::reschedule_requested);
  int round = 0;
  auto refresh = [&] {
    for (auto& t : tasks) t.title += " " + std::to_string(++round);
    view.set_tasks(tasks, genres(), false, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };

  QPointer<TaskCard> card = view.card_for("t1");
  const auto previous = TaskCard::set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* a : menu.actions())
      if (a->text() == "Edit") a->trigger();
    refresh();  // the menu goes with its card
    return nullptr;
  });
  QContextMenuEvent menu_event(QContextMenuEvent::Mouse, QPoint(20, 20), card->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(card, &menu_event);
  TaskCard::set_menu_runner(previous);
  EXPECT_FALSE(card);
  EXPECT_EQ(edits.count(), 1);

  card = view.card_for("t1");
  ASSERT_TRUE(card && card->push_button());
  sheets.while_open = refresh;
  card->push_button()->click();
  EXPECT_FALSE(card);
  EXPECT_EQ(pushes.count(), 1);

  view.drop_genre_id = "g1";
  QObject::connect(&view, &task_list::TaskListView::move_requested, &view, refresh);
  auto data = std::unique_ptr<QMimeData>(card_drag::drag_data(tasks[1]));
  QDropEvent drop(QPointF(10, 10), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  view.dropEvent(&drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(cards(view).size(), 2);
}

}  // namespace
