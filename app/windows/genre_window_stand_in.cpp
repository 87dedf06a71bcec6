/*
 * Shows one list's tasks in a window that renders from the store: the store's changed signal runs
 * refresh(), which sets the title and hands the tasks to the view. Once the list is gone,
 * refresh() stops rendering and schedules a single close. closeEvent() saves the place and open
 * state while the list exists, then emits closed() whether or not anything was saved.
 */
#include "windows/genre_window_stand_in.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/guarded_connect.h"
#include "views/view_bases.h"

namespace genre_window {

GenreWindow::GenreWindow(store::Store& store, std::string genre_id, main_window::MainWindowParts& parts)
    : store_(store), genre_id_(std::move(genre_id)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
  resize(WIDTH, HEIGHT);
  tasks_ = parts.task_list();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tasks_);
  if (auto genre = store_.genre(genre_id_)) {
    // A place counts only when all four values are stored; otherwise the size from resize()
    // stands.
    if (genre->win_x && genre->win_y && genre->win_w && genre->win_h)
      setGeometry(static_cast<int>(*genre->win_x), static_cast<int>(*genre->win_y), static_cast<int>(*genre->win_w),
                  static_cast<int>(*genre->win_h));
  }
  guarded::guarded_connect(&store_, &store::Store::changed, this, [this] { refresh(); });
  refresh();
}

void GenreWindow::refresh() {
  auto genre = store_.genre(genre_id_);
  if (!genre) {
    // Closed on the next turn, so the signal that reported the deletion finishes first.
    if (!gone_) QTimer::singleShot(0, this, [this] { close(); });
    gone_ = true;
    return;
  }
  setWindowTitle(QString::fromStdString(genre->name));
  views::GenreMap genres{{genre->id, *genre}};
  tasks_->set_tasks(store_.tasks(genre_id_), genres, views::TaskListOptions{});
}

void GenreWindow::invalidate_day() {
  tasks_->invalidate();
  refresh();
}

void GenreWindow::apply_theme() {
  tasks_->invalidate();
  refresh();
}

void GenreWindow::closeEvent(QCloseEvent* event) {
  // A close by the program keeps the window recorded open, so the next start brings it back.
  // A library that fails here is logged; the window still closes.
  guarded::run([&] {
    const bool exists = !gone_ && store_.genre(genre_id_).has_value();
    // Qt marks a close from the window system as spontaneous; close() called in code is not, and
    // leaves the list recorded open.
    const bool by_person = event->spontaneous();
    if (exists) {
      const QRect g = geometry();
      store_.set_genre_window(
          genre_id_, !by_person,
          std::vector<double>{double(g.x()), double(g.y()), double(g.width()), double(g.height())});
    }
  });
  QWidget::closeEvent(event);
  emit closed(QString::fromStdString(genre_id_));
}

Factory stand_in_factory() {
  // The lambda's shared copy keeps the parts alive as long as the factory, since a window gets
  // them by reference.
  auto parts = std::shared_ptr<main_window::MainWindowParts>(main_window::default_parts());
  return [parts](store::Store& store, const std::string& genre_id) -> GenreWindowBase* {
    return new GenreWindow(store, genre_id, *parts);
  };
}

}  // namespace genre_window
