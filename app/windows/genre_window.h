// One list in a top-level window of its own beside the main window: the list's colour mark and
// name, its hours line, the compact overview card, a composer locked to the list and the list's
// cards. It works on the application's one Store: every action writes through the store, whose
// change comes back and renders the whole window again. Built through a factory, so the
// application object does not depend on which window it is.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

#include "seam/store.h"
#include "views/tasks/genre_column.h"
#include "views/view_bases.h"

class OverviewCard;
class QFrame;
class QLabel;
class QTimer;
class Toast;

namespace task_motion {
class TaskMotion;
}

namespace genre_window {

inline constexpr int MIN_WIDTH = 440;
inline constexpr int MIN_HEIGHT = 560;
inline constexpr int WIDTH = 520;
inline constexpr int HEIGHT = 680;

// What the application object and the main window know of a list window.
class GenreWindowBase : public QMainWindow {
  Q_OBJECT
 public:
  explicit GenreWindowBase(QWidget* parent = nullptr) : QMainWindow(parent) {}
  // A new day began: the task view rebuilds its cards.
  virtual void invalidate_day() = 0;
  // Restyles the window after a theme change: its cards are built again and it refreshes.
  virtual void apply_theme() = 0;
  // The window's task list, whose cards a theme change drops first.
  virtual views::TaskListViewBase* task_view() const = 0;
  // Preferences changed, picked in the main window or on another device: the window shows what
  // it shows of them (a theme comes through apply_theme).
  virtual void take_preferences(const QStringList& keys) { (void)keys; }

 signals:
  // After the window saved its open state and geometry.
  void closed(const QString& genre_id);
};

class GenreWindow : public GenreWindowBase {
  Q_OBJECT
 public:
  static constexpr int MARGIN = 12;
  static constexpr int SPACING = 10;
  static constexpr int MARK_WIDTH = 4;
  static constexpr int MARK_HEIGHT = 20;

  // Filled and placed, not shown: its creator shows it. `views` makes its card list and composer
  // (a board column's by default).
  GenreWindow(store::Store& store, std::string genre_id, board::ColumnParts views = default_views());
  ~GenreWindow() override;

  static board::ColumnParts default_views();

  void invalidate_day() override;
  void take_preferences(const QStringList& keys) override;
  void apply_theme() override;
  views::TaskListViewBase* task_view() const override { return tasks_; }

  // Renders the whole window from the store; closes it when its list is gone.
  void refresh(bool animate_rings = true);
  // Opens the composer with the keyboard in its title.
  void add_task();
  void edit_task(const std::string& task_id);
  void delete_task(const std::string& task_id);
  // True when a plan was saved.
  bool plan_project(const std::string& task_id);
  void make_regular(const std::string& task_id);
  // A task dropped on the list moves into it as one undo step; anything else is ignored.
  void move_task(const std::string& task_id, const std::string& genre_id);
  void undo();
  void redo();

  // ---- What the window holds ----
  store::Store& store() const { return store_; }
  const std::string& genre_id() const { return genre_id_; }
  QFrame* title_mark() const { return title_mark_; }
  QLabel* title_label() const { return title_label_; }
  QLabel* meta() const { return meta_; }
  OverviewCard* overview() const { return overview_; }
  views::TaskComposerBase* composer() const { return composer_; }
  views::TaskListViewBase* tasks() const { return tasks_; }
  task_motion::TaskMotion* motion() const { return motion_; }
  Toast* toast() const { return toast_; }
  QTimer* overdue_timer() const { return overdue_timer_; }
  const std::optional<std::string>& highlight_id() const { return highlight_id_; }
  bool suppressing_refresh() const { return suppress_refresh_; }

 protected:
#ifndef Q_OS_MACOS
  void paintEvent(QPaintEvent* event) override;
#endif
  void closeEvent(QCloseEvent* event) override;
  // Escape that nothing inside took (an open composer closes first) closes the window.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void _build(const board::ColumnParts& views);
  void _connect();
  void _on_store_changed();
  // False when the task is not kept: a project whose planning was cancelled.
  bool _create_task(const project_dialogs::TaskValues& values);
  void _restore_geometry();
  bool _save(const QString& what, const std::function<void()>& change);
  void _show_save_failure(const QString& what, const std::string& error_message);

  store::Store& store_;
  const std::string genre_id_;
  QFrame* title_mark_ = nullptr;
  QLabel* title_label_ = nullptr;
  QLabel* meta_ = nullptr;
  OverviewCard* overview_ = nullptr;
  views::TaskComposerBase* composer_ = nullptr;
  views::TaskListViewBase* tasks_ = nullptr;
  task_motion::TaskMotion* motion_ = nullptr;
  Toast* toast_ = nullptr;
  std::optional<std::string> highlight_id_;
  bool suppress_refresh_ = false;
  QTimer* overdue_timer_ = nullptr;
  // Set by the first close: a window found gone again writes and tells nothing more.
  bool closed_ = false;
};

using Factory = std::function<GenreWindowBase*(store::Store& store, const std::string& genre_id)>;
// Builds a GenreWindow over the real views.
Factory default_factory();

}  // namespace genre_window
