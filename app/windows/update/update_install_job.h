// The UI-thread half of one in-place install attempt: it receives its worker's queued reports,
// turns byte counts into a percent, quits the worker's thread on the last report, and hands
// everything to the controller, which drops the reports of a job that is no longer current.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <filesystem>
#include <optional>

#include "updates/update_info.h"

namespace update_dialog {

class UpdateController;

class InstallJob : public QObject {
  Q_OBJECT
 public:
  InstallJob(UpdateController* parent, updates::UpdateInfo info, std::filesystem::path bundle, QThread* thread);

  // The worker's three reports, delivered on the UI thread.
  void on_progress(qint64 done, qint64 total);
  void on_finished(const QString& new_app);
  void on_failed(const QString& message);

  // The whole percent of a download, never 100 (only the ready step shows that); none
  // without a length.
  static std::optional<int> percent(qint64 done, qint64 total);

  UpdateController* const controller;
  const updates::UpdateInfo info;
  // The running bundle, the one to be replaced.
  const std::filesystem::path bundle;
  const QPointer<QThread> thread;

 private:
  void _quit_thread();
};

}  // namespace update_dialog
