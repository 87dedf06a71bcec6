/*
 * Builds the drag objects for a task and runs its menu and drag loops while counting how deep they
 * nest. Work handed to after_loops waits in a shared queue until the outermost loop ends, which is
 * how let_go keeps a replaced widget alive while a loop may still be using it. The runners, the
 * depth and the queue are function-local statics shared by the whole process.
 */
#include "views/tasks/card_drag.h"

#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

#include "views/tasks/task_card_text.h"

namespace card_drag {

namespace {

MenuRunner& menu_runner() {
  static MenuRunner runner;
  return runner;
}

DragRunner& drag_runner() {
  static DragRunner runner;
  return runner;
}

struct Loops {
  int depth = 0;
  std::vector<std::function<void()>> waiting;
};

Loops& loops() {
  static Loops l;
  return l;
}

// Counts a loop from its start to its end, a failure included, and runs what waited for it.
struct InLoop {
  InLoop() { ++loops().depth; }
  ~InLoop() {
    // An inner loop's end, such as depth 2 to 1, leaves the queue alone.
    if (--loops().depth > 0) return;
    // The queue is emptied before anything runs, so a callback that opens another loop can't have
    // that loop's end run the same entries again.
    std::vector<std::function<void()>> waiting = std::exchange(loops().waiting, {});
    for (auto& then : waiting) then();
  }
};

}  // namespace

bool in_loop() { return loops().depth > 0; }

void after_loops(std::function<void()> then) {
  if (in_loop()) loops().waiting.push_back(std::move(then));
  else then();
}

void let_go(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  // The widget's parent may delete it during the wait; the pointer then reads null and the
  // callback does nothing.
  const QPointer<QWidget> held(widget);
  after_loops([held] {
    if (held) held->deleteLater();
  });
}

QMimeData* drag_data(const QString& task_id, const QString& title) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(task_card::TASK_MIME), task_id.toUtf8());
  data->setText(title);
  return data;
}

QMimeData* drag_data(const models::Task& task) {
  return drag_data(QString::fromStdString(task.id), QString::fromStdString(task.title));
}

QDrag* make_drag(QWidget* source, QMimeData* data, const QPixmap& image, QPoint hot_spot) {
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  drag->setPixmap(image);
  drag->setHotSpot(hot_spot);
  return drag;
}

QDrag* make_drag(QWidget* card, const models::Task& task) {
  QPixmap image = card->grab();
  // The hot spot is taken after scaling: a 400 by 100 image becomes 280 by 70, held at (140, 35).
  if (image.width() > MAX_IMAGE_WIDTH) image = image.scaledToWidth(MAX_IMAGE_WIDTH, Qt::SmoothTransformation);
  return make_drag(card, drag_data(task), image, QPoint(image.width() / 2, image.height() / 2));
}

MenuRunner set_menu_runner(MenuRunner runner) { return std::exchange(menu_runner(), std::move(runner)); }

DragRunner set_drag_runner(DragRunner runner) { return std::exchange(drag_runner(), std::move(runner)); }

QAction* run_menu(QMenu& menu, const QPoint& global_pos) {
  const InLoop counted;
  if (const MenuRunner& run = menu_runner()) return run(menu, global_pos);
  return menu.exec(global_pos);
}

void run_drag(QDrag& drag, Qt::DropActions actions) {
  const InLoop counted;
  if (const DragRunner& run = drag_runner()) run(drag, actions);
  else drag.exec(actions);
}

}  // namespace card_drag
