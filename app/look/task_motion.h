// How a task leaves its place, alike in every window that shows tasks: a tick leaves the tick's
// pop its pause, then saves and slides the task away; an untick in the pause cancels it; a
// delete asks, deletes, and lets the task shrink where it was. Holds no widgets: it finds the
// task's cards and chips when needed and keeps task ids across every store call and dialog.
#pragma once

#include <QObject>
#include <QPointer>
#include <set>
#include <string>
#include <vector>

#include "look/anim_overlays.h"
#include "seam/store.h"

class QWidget;

namespace task_motion {

inline constexpr int COMPLETE_PAUSE_MS = 320;

// Shots of every visible task card, then every visible calendar chip, inside `window` that
// shows the task. Cards and chips are found by class name ("TaskCard", "TaskChip") and read
// through their "taskId" property.
std::vector<anim::Shot> task_shots(QWidget* window, const std::string& task_id);

class TaskMotion : public QObject {
  Q_OBJECT

 public:
  // Owned by `window`. A window that connects the store's signals to itself should delete its
  // TaskMotion first in its own destructor: the flush of waiting ticks fires those signals.
  TaskMotion(QWidget* window, store::Store& store);
  // Saves the ticks still in their pause: the person ticked them.
  ~TaskMotion() override;

  // The widget the leaves are drawn on: the window's central widget, else the window.
  QWidget* host() const;
  void toggle(const std::string& task_id, bool checked);
  // True when the task was deleted.
  bool delete_task(const std::string& task_id);

  const std::set<std::string>& completing() const { return completing_; }

 signals:
  // A tick saved after its pause was not taken by the library; the text is the error's.
  void tick_failed(const QString& task_id, const QString& error_message);

 private:
  void finish(const std::string& task_id);
  // Saves every waiting tick now, without motion, when its task still exists and is open.
  void flush() noexcept;

  QPointer<QWidget> window_;
  QPointer<store::Store> store_;
  std::set<std::string> completing_;
};

}  // namespace task_motion
