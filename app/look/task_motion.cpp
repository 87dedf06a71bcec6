/*
 * Delays the saving of a tick and animates a task's departure. toggle puts the id in completing_
 * and starts a pause; when it ends, finish takes the id out, pictures the task's widgets, saves,
 * and then plays the pictures over the host. That set is the one record of what is still unsaved,
 * so an untick cancels by erasing from it, and flush saves whatever is left at quit or
 * destruction.
 */
#include "look/task_motion.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPauseAnimation>
#include <QWidget>
#include <QtDebug>
#include <exception>

#include "rules/project_actions.h"

namespace task_motion {

namespace {

// Descendants whose class is (or derives from) `class_name`, in Qt's child-search order.
void shots_of(QWidget* window, const char* class_name, const std::string& task_id, std::vector<anim::Shot>& out) {
  const QString wanted = QString::fromStdString(task_id);
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->inherits(class_name)) continue;
    // A hidden widget is passed over, so a task on a page not being shown gets no ghost.
    if (w->property("taskId").toString() != wanted || !w->isVisible()) continue;
    out.push_back(anim::snapshot(w));
  }
}

void log_failure(const char* what) { qWarning().noquote() << "uncaught exception:" << what; }

}  // namespace

std::vector<anim::Shot> task_shots(QWidget* window, const std::string& task_id) {
  std::vector<anim::Shot> shots;
  if (window == nullptr) return shots;
  shots_of(window, "TaskCard", task_id, shots);
  shots_of(window, "TaskChip", task_id, shots);
  return shots;
}

TaskMotion::TaskMotion(QWidget* window, store::Store& store) : QObject(window), window_(window), store_(&store) {
  // A quit ends the event loop before any pause could: save the waiting ticks first.
  if (auto* app = QCoreApplication::instance()) connect(app, &QCoreApplication::aboutToQuit, this, [this] { flush(); });
}

TaskMotion::~TaskMotion() { flush(); }

QWidget* TaskMotion::host() const {
  if (auto* main = qobject_cast<QMainWindow*>(window_.data()))
    if (QWidget* central = main->centralWidget()) return central;
  return window_;
}

void TaskMotion::toggle(const std::string& task_id, bool checked) {
  if (!store_) return;
  if (!checked) {
    completing_.erase(task_id);
    store_->toggle_complete(task_id, false);
    return;
  }
  // With no window on show there is no pop to wait for, so the tick is saved at once.
  if (!window_ || !window_->isVisible()) {
    store_->toggle_complete(task_id, true);
    return;
  }
  // A second tick during the pause fails to insert and starts no second pause.
  if (!completing_.insert(task_id).second) return;
  // A pause animation, not a timer: it dies with this object and follows the animation clock.
  auto* pause = new QPauseAnimation(COMPLETE_PAUSE_MS, this);
  connect(pause, &QAbstractAnimation::finished, this, [this, task_id] {
    const QString id = QString::fromStdString(task_id);
    // An exception must not travel out of a slot into Qt's event loop, so each one ends here as a
    // log line and a signal.
    try {
      finish(task_id);
    } catch (const std::exception& e) {
      log_failure(e.what());
      emit tick_failed(id, QString::fromUtf8(e.what()));
    } catch (...) {
      log_failure("unknown failure");
      emit tick_failed(id, QString());
    }
  });
  pause->start(QAbstractAnimation::DeleteWhenStopped);
}

void TaskMotion::finish(const std::string& task_id) {
  // Erasing nothing means that an untick, a delete or a flush got here first while the pause ran
  // on.
  if (completing_.erase(task_id) == 0) return;
  if (!store_) return;
  const auto task = store_->task(task_id);
  if (!task || task->completed) return;
  // The pictures must come before the save, because the rebuild it sets off can remove the widgets
  // they are taken from.
  const std::vector<anim::Shot> shots = task_shots(window_, task_id);
  store_->toggle_complete(task_id, true);  // the window rebuilds its views in here
  for (const auto& shot : shots) anim::ghost_away(host(), shot, {.slide = true, .duration = 300});
}

bool TaskMotion::delete_task(const std::string& task_id) {
  // Taken before the question, while the task's widgets still stand; if the task stays, the shots
  // are dropped unused.
  const std::vector<anim::Shot> shots = task_shots(window_, task_id);
  if (!store_) return false;
  const QPointer<TaskMotion> self(this);
  const bool deleted = project_actions::delete_task(window_.data(), *store_, task_id);  // asks; may run a nested loop
  // The window may have closed inside the question and taken this object along.
  if (!self) return deleted;
  if (!store_ || store_->task(task_id)) return false;
  // A tick still waiting for the deleted task is forgotten, so its pause ends without effect.
  completing_.erase(task_id);
  for (const auto& shot : shots) anim::ghost_away(host(), shot);
  return true;
}

void TaskMotion::flush() noexcept {
  // The set is emptied before the first save, so a pause that ends while the store's signals run
  // finds nothing to save twice.
  const std::set<std::string> waiting = std::exchange(completing_, {});
  if (!store_) return;
  for (const auto& id : waiting) {
    try {
      const auto task = store_->task(id);
      if (task && !task->completed) store_->toggle_complete(id, true);
    } catch (const std::exception& e) {
      log_failure(e.what());
    } catch (...) {
      log_failure("unknown failure");
    }
  }
}

}  // namespace task_motion
