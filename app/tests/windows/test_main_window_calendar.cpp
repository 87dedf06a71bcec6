// The window over its real Calendar page: a task dropped on a day two days on keeps its time of
// day and is one undo step.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "rules/timefmt.h"
#include "tests/windows/window_test_support.h"
#include "views/calendar/calendar_day_cell.h"
#include "views/calendar/calendar_view.h"
#include "views/tasks/task_card_text.h"

namespace {

using window_testing::WindowFixture;

class RealCalendar : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // The real parts replace those the base SetUp put in place, so this has to come after it, and
    // before open() builds the window from them.
    parts_ = main_window::default_parts();
  }
};

TEST_F(RealCalendar, ADropTwoDaysOnKeepsTheTimeAsOneStep) {
  open();
  window->show_calendar();
  auto* page = dynamic_cast<CalendarView*>(window->calendar_view());
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->cells().size(), 7u);
  const views::Day first = page->cells().front()->day();
  const auto timed = add(first_genre(), "Dentist");
  store::TaskEdit edit;
  edit.due_at = store::DueEdit::set(timefmt::local_at(first, 14, 30));
  store->update_task(timed.id, edit);
  // Lets the page draw the new task before the card is looked up.
  QApplication::processEvents();
  ASSERT_NE(page->card_for(QString::fromStdString(timed.id)), nullptr) << "the refresh drew the task";

  // The cells run in day order, so index 2 is the day two after the first.
  DayCell* target = page->cells().at(2);
  QMimeData data;
  // The drag carries only the task's id, so the cell has to look the task up in the library to
  // keep its 14:30.
  data.setData(task_card::TASK_MIME, QByteArray::fromStdString(timed.id));
  QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(20, 20), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  // Counting in whole days and converting back carries over a month's end: 31 January plus two
  // days gives 2 February.
  const views::Day two_on = date::year_month_day(date::sys_days(first) + date::days(2));
  EXPECT_EQ(timefmt::to_iso(*store->task(timed.id)->due_at), timefmt::to_iso(timefmt::local_at(two_on, 14, 30)));
  EXPECT_EQ(store->undo_label(), "Move to day");
  // Clears away widgets the redraw has marked for deletion. The cell is then looked up afresh by
  // its day, as the earlier target may be gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const DayCell* now = static_cast<DayCell*>(page->cell_for(two_on));
  ASSERT_NE(now, nullptr);
  ASSERT_EQ(now->cards().size(), 1u) << "the page drew the move";
}

}  // namespace
