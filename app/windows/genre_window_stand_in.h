// A list in a top-level window of its own, in its least form: named after its list, showing
// that list's tasks in the parts factory's task view, keeping its place on the screen. Built
// through a factory so the application object does not depend on which window it is.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "seam/store.h"
#include "windows/main_window_parts.h"

namespace views {
class TaskListViewBase;
}

namespace genre_window {

inline constexpr int MIN_WIDTH = 440;
inline constexpr int MIN_HEIGHT = 560;
inline constexpr int WIDTH = 520;
inline constexpr int HEIGHT = 680;

class GenreWindowBase : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // A new day began: the task view rebuilds its cards.
  virtual void invalidate_day() = 0;
  // Restyles the window after a theme change: its cards are built again and it refreshes.
  virtual void apply_theme() = 0;
  // The window's task list, whose cards a theme change drops first.
  virtual views::TaskListViewBase* task_view() const = 0;

 signals:
  // After the window saved its open state and geometry.
  void closed(const QString& genre_id);
};

class GenreWindow : public GenreWindowBase {
  Q_OBJECT
 public:
  GenreWindow(store::Store& store, std::string genre_id, main_window::MainWindowParts& parts);

  void invalidate_day() override;
  void apply_theme() override;
  void refresh();
  views::TaskListViewBase* task_view() const override { return tasks_; }
  const std::string& genre_id() const { return genre_id_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  store::Store& store_;
  std::string genre_id_;
  views::TaskListViewBase* tasks_ = nullptr;
  bool gone_ = false;  // its list was deleted
};

using Factory = std::function<GenreWindowBase*(store::Store& store, const std::string& genre_id)>;
// GenreWindow over a parts factory of its own.
Factory stand_in_factory();

}  // namespace genre_window
