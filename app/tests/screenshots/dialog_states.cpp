// The sheets for tasks and lists over a window, in each look: the task sheet editing a task, a
// planned project and an overdue task with its push link; the destructive and the plain confirm
// sheet; the list sheet new and with its settings; the delete-list sheet; the project planner
// with its preview chips and with the past-due warning, and its Skip-dates popup.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <chrono>

#include "dialogs/confirm_dialog.h"
#include "dialogs/delete_genre_dialog.h"
#include "dialogs/genre_dialog.h"
#include "dialogs/project_plan_dialog.h"
#include "dialogs/task_dialog.h"
#include "rules/push_task.h"
#include "rules/qt_dates.h"
#include "rules/task_questions.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/tab_focus.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/days_field.h"
#include "widgets/settings/color_dot.h"

namespace shots {

namespace {

// Built afresh on each call, in a fixed order. The ids tie the scenes together: sample_task()
// names "g2", so its task belongs to Work. The settings and delete-list scenes write the same ids,
// names and colours out by hand, so a change here has to be repeated there.
std::vector<models::Genre> lists() {
  return {list("g1", "Inbox", "#4A9FFF"), list("g2", "Work", "#F06292"), list("g3", "Reading list", "#FFB74D")};
}

// A task due `days_from_now` days from the real clock, at 16:30.
models::Task sample_task(int days_from_now) {
  models::Task t;
  t.id = "t1";
  t.title = "Write the quarterly report";
  t.description = "Numbers from the shared sheet; ask Sam about the chart.";
  t.minutes = 90;
  t.genre_id = "g2";
  // Only the wall time is replaced below; whatever else now_local() filled in stays.
  timefmt::AwareDateTime due = timefmt::now_local();
  // Flooring to the day drops the current time, so the hour of the run doesn't matter. Run on a
  // Tuesday at 21:10, 3 gives Friday 16:30 and -2 gives Sunday 16:30. With 0 the task would be
  // overdue or not depending on the hour.
  due.wall = date::floor<date::days>(due.wall) + date::days(days_from_now) + std::chrono::hours(16) +
             std::chrono::minutes(30);
  t.due_at = due;
  return t;
}

QWidget* sheet_scene(bool tahoe, QSize size, std::function<QDialog*(QWidget*)> make) {
  // The closure owns `make`, so it stays valid after sheet_scene() has returned. The sheet is
  // opened with show() and not exec(), which would block here in a loop of its own and never hand
  // the dialog back to float_scene().
  return float_scene(tahoe, size, [make = std::move(make)](QWidget* scene) -> QWidget* {
    QDialog* d = make(scene);
    d->show();
    return d;
  });
}

dialogs::ProjectPlanDialog* planner(QWidget* scene, int due_in_days) {
  timefmt::AwareDateTime due = timefmt::now_local();
  // Unlike sample_task(), this keeps the current time of day and moves only the date.
  due.wall += date::days(due_in_days);
  auto* d = new dialogs::ProjectPlanDialog(
      scene, {.title = "Thesis chapter two", .total_minutes = 600, .due_at = due, .completed_minutes = 90});
  // These calls flip a day rather than set it, so the result depends on how a new dialog starts
  // out, and a second call for the same day would undo the first. 5 and 6 are the weekend, counted
  // as in skip_dates() below.
  d->work_days->toggle_weekday(5);
  d->work_days->toggle_weekday(6);
  return d;
}

// The planner's Skip-dates popup over a month with weekends off and two dates changed by hand.
QWidget* skip_dates(bool tahoe) {
  // Goes to float_scene() directly, because what it returns is a menu and not a QDialog.
  return float_scene(tahoe, {460, 560}, [](QWidget* scene) -> QWidget* {
    auto* field = new DaysField(scene);
    field->setGeometry(24, 24, 288, 40);
    field->show();
    const QDate today = qt_dates::today();
    const auto day = qt_dates::to_ymd;
    // The days off and the changed dates are in place before set_range() and _popup() run, so both
    // work from the final choice.
    field->off_weekdays = {5, 6};
    // The two dates are seven days apart and so share a weekday: run on a Thursday both are
    // Saturdays, run on a Monday both are Wednesdays. The picture therefore varies with the day of
    // the run.
    field->flipped = {day(today.addDays(2)), day(today.addDays(9))};
    field->set_range(day(today), day(today.addDays(30)));
    QMenu* menu = field->_popup();
    // popup() returns at once, where exec() would wait for the menu to close. The point is 6
    // pixels below the field, in screen coordinates as QMenu expects.
    menu->popup(field->mapToGlobal(QPoint(0, field->height() + 6)));
    return menu;
  });
}

}  // namespace

void add_dialog_states(Registry& states) {
  // Nothing is built here, only registered. The builders run after the loop variable is gone, so
  // they capture `tahoe` by value, and the look at the end of each name keeps the two passes
  // apart.
  for (const bool tahoe : {true, false}) {
    const QString look = tahoe ? QStringLiteral("tahoe") : QStringLiteral("minimal");
    states.push_back({"plan-sheet-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, {840, 1040}, [](QWidget* scene) { return planner(scene, 12); });
                      }});
    states.push_back({"plan-sheet-past-due-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, {840, 1040}, [](QWidget* scene) {
                          dialogs::ProjectPlanDialog* d = planner(scene, 12);
                          // The sheet is built with a due date 12 days ahead and then changed
                          // through its own date field, so the warning comes from an edit, as when
                          // a person picks a past date.
                          d->due->setDate(qt_dates::today().addDays(-3));
                          return d;
                        });
                      }});
    states.push_back({"plan-skip-dates-" + look, false, [tahoe] { return skip_dates(tahoe); }});
    states.push_back({"task-sheet-edit-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, {760, 640}, [](QWidget* scene) {
                          return new dialogs::TaskDialog(scene, lists(), {.task = sample_task(3)});
                        });
                      }});
    states.push_back({"task-sheet-planned-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, {760, 640}, [](QWidget* scene) {
                          // The id, list and description of the sample task stay; only the title,
                          // the minutes and the project flag change.
                          models::Task project = sample_task(9);
                          project.title = "Thesis chapter two";
                          project.minutes = 600;
                          project.is_project = true;
                          return new dialogs::TaskDialog(scene, lists(), {.task = project, .planned = true});
                        });
                      }});
    states.push_back({"task-sheet-push-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, {760, 640}, [](QWidget* scene) {
                          // Two days back is overdue at any hour of the run.
                          return new dialogs::TaskDialog(scene, lists(), {.task = sample_task(-2)});
                        });
                      }});
    states.push_back({"confirm-delete-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, {720, 360}, [](QWidget* scene) {
                          return new dialogs::ConfirmDialog(
                              scene, task_questions::delete_task_question("Thesis chapter two", 3));
                        });
                      }});
    states.push_back({"confirm-push-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, {720, 360}, [](QWidget* scene) {
                          const models::Task t = sample_task(-2);
                          // The same task and the same 7 go to both calls, so the question matches
                          // the target it speaks of. The dereference relies on push_target()
                          // finding a target for this task.
                          return new dialogs::ConfirmDialog(scene,
                                                            push_task::_push_spec(t, 7, *push_task::push_target(t, 7)));
                        });
                      }});
    states.push_back({"list-sheet-new-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, {720, 420}, [](QWidget* scene) {
                          return new dialogs::GenreDialog(scene, {}, [] { return lists(); });
                        });
                      }});
    // Tab to the chosen colour: the keyboard's ring round its dot, the choice's ring inside.
    states.push_back({"list-sheet-key-colour-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, {720, 420}, [](QWidget* scene) {
                          auto* d = new dialogs::GenreDialog(scene, {}, [] { return lists(); });
                          // `make` runs before sheet_scene() shows the dialog, so the focus has to
                          // wait for the event loop. With `d` as the context, the timer is dropped
                          // if the dialog goes first.
                          QTimer::singleShot(0, d, [d] {
                            for (ColorDot* dot : d->_swatches)
                              if (dot->ringed) {
                                // A window that isn't active shows no focus, so the sheet is made
                                // active before Tab is sent.
                                QApplication::setActiveWindow(d);
                                app_testing::focus_by_tab(dot);
                              }
                          });
                          return d;
                        });
                      }});
    states.push_back({"list-sheet-settings-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, {720, 560}, [](QWidget* scene) {
                          // Passing an existing list is what sets this apart from the new-list
                          // sheet above; the two settings are given opposite values so that both
                          // show in one picture.
                          return new dialogs::GenreDialog(
                              scene, {.genre = list("g2", "Work", "#F06292"), .on_board = true, .in_week = false});
                        });
                      }});
    states.push_back({"delete-list-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, {720, 360}, [](QWidget* scene) {
                          // The list being deleted, g2, is left out of the remaining lists passed
                          // after it.
                          return new dialogs::DeleteGenreDialog(
                              scene, list("g2", "Work", "#F06292"),
                              {list("g1", "Inbox", "#4A9FFF"), list("g3", "Reading list", "#FFB74D")});
                        });
                      }});
  }
}

}  // namespace shots
