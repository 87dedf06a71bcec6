// The task, list and page actions, the menus and the chrome. Until they land with the real
// views they only note that they were called.
#include "windows/main_window.h"

namespace main_window {

// Each body passes its own name to _stub and reads none of its arguments, which is why the
// parameters have no names. No body touches the store, the selection or a widget itself. The name
// is a literal typed by hand, so renaming a method means changing its string too. Only
// plan_project has a result to hand back.
void MainWindow::_build_menu() { _stub("_build_menu"); }
void MainWindow::undo() { _stub("undo"); }
void MainWindow::redo() { _stub("redo"); }

void MainWindow::show_imports() { _stub("show_imports"); }
void MainWindow::show_calendar() { _stub("show_calendar"); }
void MainWindow::show_calendar_in(const std::string&) { _stub("show_calendar_in"); }
void MainWindow::move_task_to_day(const std::string&, const date::year_month_day&) { _stub("move_task_to_day"); }
void MainWindow::add_task_on_day(const date::year_month_day&) { _stub("add_task_on_day"); }
void MainWindow::show_shortcuts() { _stub("show_shortcuts"); }
void MainWindow::show_projects() { _stub("show_projects"); }
void MainWindow::show_insights() { _stub("show_insights"); }

void MainWindow::_on_rail_genre(const std::optional<std::string>&) { _stub("_on_rail_genre"); }
// Leaves selected_genre_id_ as it was, so _render_from_kept goes on choosing between a list's page
// and the board by the earlier value.
void MainWindow::_select_genre(const std::optional<std::string>&) { _stub("_select_genre"); }
void MainWindow::_reorder_genres(const std::vector<std::string>&) { _stub("_reorder_genres"); }
// The flag is dropped here: hide_completed_, which the list page passes on in its TaskListOptions,
// keeps its value.
void MainWindow::_on_hide_completed(bool) { _stub("_on_hide_completed"); }
void MainWindow::_open_current() { _stub("_open_current"); }
void MainWindow::add_genre() { _stub("add_genre"); }
void MainWindow::edit_genre(const std::string&) { _stub("edit_genre"); }
void MainWindow::delete_genre(const std::string&) { _stub("delete_genre"); }

void MainWindow::add_task() { _stub("add_task"); }
void MainWindow::_create_task(const project_dialogs::TaskValues&) { _stub("_create_task"); }
void MainWindow::_clear_highlight() { _stub("_clear_highlight"); }
void MainWindow::edit_task(const std::string&) { _stub("edit_task"); }
// The answer is false for every argument, so a caller learns nothing about the project from it.
bool MainWindow::plan_project(const std::string&) {
  _stub("plan_project");
  return false;
}
void MainWindow::new_project() { _stub("new_project"); }
void MainWindow::make_regular(const std::string&) { _stub("make_regular"); }
void MainWindow::delete_task(const std::string&) { _stub("delete_task"); }
void MainWindow::_toggle_task(const std::string&, bool) { _stub("_toggle_task"); }
void MainWindow::reschedule_task(const std::string&) { _stub("reschedule_task"); }
// Both parameters are plain strings, so the compiler won't catch a caller that swaps them.
void MainWindow::move_task(const std::string&, const std::string&) { _stub("move_task"); }

void MainWindow::_dress_menu_bar() { _stub("_dress_menu_bar"); }
void MainWindow::start_window_move() { _stub("start_window_move"); }
void MainWindow::zoom() { _stub("zoom"); }

}  // namespace main_window
