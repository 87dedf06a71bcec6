// The page switches, the calendar's week and month, the two actions that start on a calendar
// day, and the Keyboard Shortcuts sheet.
#include <QPointer>

#include "look/anim.h"
#include "look/anim_overlays.h"
#include "look/theme.h"
#include "rules/timefmt.h"
#include "rules/week_calendar.h"
#include "widgets/shortcuts_dialog.h"
#include "windows/main_window.h"

namespace main_window {

namespace {

constexpr int PAGE_FADE_MS = 260;

date::year_month_day today() { return date::year_month_day(date::floor<date::days>(timefmt::now_local().wall)); }

QPoint global_centre(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

}  // namespace

void MainWindow::show_calendar() {
  if (calendar_active_) {
    rail_->set_calendar_active(true);
    return;
  }
  insights_active_ = false;
  projects_active_ = false;
  imports_active_ = false;
  calendar_active_ = true;
  calendar_view_->anchor = today();
  refresh(true);
  calendar_view_->setFocus(Qt::OtherFocusReason);
  anim::fade_in(calendar_view_, PAGE_FADE_MS);
}

void MainWindow::show_calendar_in(const std::string& mode) {
  if (calendar_active_) {
    calendar_view_->set_mode(mode);
    return;
  }
  if (mode != calendar_view_->mode) {
    calendar_view_->mode = mode;
    calendar_view_->set_switch_value(mode);
    calendar_view_->_update_tooltips();
    emit calendar_view_->mode_changed(QString::fromStdString(mode));
  }
  show_calendar();
}

void MainWindow::show_projects() {
  // Already current: nothing, as the sidebar's click has marked it.
  if (projects_active_) return;
  insights_active_ = false;
  imports_active_ = false;
  calendar_active_ = false;
  projects_active_ = true;
  refresh(true);
  anim::fade_in(projects_view_, PAGE_FADE_MS);
}

void MainWindow::show_insights() {
  if (insights_active_) {
    rail_->set_insights_active(true);
    return;
  }
  projects_active_ = false;
  imports_active_ = false;
  calendar_active_ = false;
  insights_active_ = true;
  insights_view_->week_back = 0;
  refresh(true);
  // The keyboard on the page, which scrolls by it, not left to the sidebar.
  insights_view_->setFocus(Qt::OtherFocusReason);
  anim::fade_in(insights_view_, PAGE_FADE_MS);
}

void MainWindow::show_imports() {
  if (imports_active_) {
    rail_->set_imports_active(true);
    return;
  }
  insights_active_ = false;
  projects_active_ = false;
  calendar_active_ = false;
  imports_active_ = true;
  refresh(true);
  anim::fade_in(imports_view_, PAGE_FADE_MS);
}

void MainWindow::move_task_to_day(const std::string& task_id, const date::year_month_day& day) {
  // A drop can come from any program: a task this library does not hold is ignored.
  const std::optional<models::Task> task = store_.task(task_id);
  if (!task) return;
  const timefmt::AwareDateTime due = week_calendar::due_on_day(*task, day);
  if (task->due_at && *task->due_at == due) return;
  store::TaskEdit edit;
  edit.due_at = store::DueEdit::set(due);
  _save(QStringLiteral("Couldn't move the task"),
        [&] { store_.undo_group("Move to day", [&] { store_.update_task(task_id, edit); }); });
}

void MainWindow::add_task_on_day(const date::year_month_day& day) {
  QPointer<views::DayCellBase> cell = calendar_view_->cell_for(day);
  composer_->expand();
  composer_->set_day(day);
  if (!cell || !cell->isVisible()) return;
  cell->pulse();
  QWidget* add = cell->add_button();
  QWidget* chip = composer_->cal_btn();
  if (!add || !chip) return;
  anim::fly_dot(centralWidget(), global_centre(add), global_centre(chip), theme::current_tokens().accent);
}

void MainWindow::show_shortcuts() {
  ShortcutsDialog sheet(this);
  sheet.exec();
}

}  // namespace main_window
