// The window tests' way to the members the later actions write (the page flags, the selection,
// the suppression) and to the menu items the menu build will make.
#pragma once

#include <QAction>

#include <optional>
#include <string>

#include "windows/main_window.h"

namespace main_window {

struct MainWindowTestAccess {
  struct Pages {
    bool insights = false, projects = false, imports = false, calendar = false;
  };
  static void set_pages(MainWindow& w, const Pages& p) {
    w.insights_active_ = p.insights;
    w.projects_active_ = p.projects;
    w.imports_active_ = p.imports;
    w.calendar_active_ = p.calendar;
  }
  static void select(MainWindow& w, const std::optional<std::string>& id) { w.selected_genre_id_ = id; }
  static void set_hide_completed(MainWindow& w, bool on) { w.hide_completed_ = on; }
  static void set_suppress(MainWindow& w, bool on) { w.suppress_refresh_ = on; }
  // Figures over all tasks asked of the worker after a change and not shown yet.
  static bool figures_awaited(const MainWindow& w) { return w.awaited_figures_ != 0; }
  // Whether the figures worker runs or waits, and how many of its jobs sent every task.
  static bool figures_busy(const MainWindow& w) { return w.figures_ && w.figures_->busy(); }
  static std::uint64_t figures_whole_sends(const MainWindow& w) { return w.figures_ ? w.figures_->whole_sends() : 0; }
  static void set_undo_actions(MainWindow& w, QAction* undo, QAction* redo) {
    w.undo_action_ = undo;
    w.redo_action_ = redo;
  }
};

}  // namespace main_window
