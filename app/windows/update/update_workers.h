// The two jobs that run off the UI thread: one read of the update feed, and the download,
// check and unpacking of an in-place update. Each owns only what it was handed and reports
// through exactly one queued result signal.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "updates/update_download.h"
#include "updates/update_feed.h"
#include "updates/update_info.h"

namespace update_dialog {

using UpdateEntry = std::optional<updates::UpdateInfo>;

// The feed read: the address (empty: resolve it) and a stop the fetch gives up on; the entry, or
// why there is none.
using FetchStep = std::function<updates::FeedAnswer(const std::string& feed_url, std::stop_token stop)>;
updates::FeedAnswer fetch_feed(const std::string& feed_url, std::stop_token stop);

// The install download: the new bundle inside `workdir`; whatever `progress` raises passes
// through unchanged.
using DownloadStep = std::function<std::filesystem::path(const updates::UpdateInfo& info,
                                                         const std::filesystem::path& workdir,
                                                         const self_update::Progress& progress)>;
std::filesystem::path download_update(const updates::UpdateInfo& info, const std::filesystem::path& workdir,
                                      const self_update::Progress& progress);

// Raised by the progress callback after a cancel to leave the download step; deliberately no
// std::exception, so nothing on the way catches it as an ordinary failure.
struct Canceled {};

class UpdateCheckWorker : public QObject {
  Q_OBJECT
 public:
  explicit UpdateCheckWorker(std::string feed_url = {}, FetchStep fetch = {});

  // On the worker's thread.
  void run();
  // From any thread: the fetch ends with no entry at its next wait.
  void stop() { stop_.request_stop(); }

  const std::string feed_url;

 signals:
  // The entry, or none and why (`miss` means nothing with an entry).
  void finished(std::optional<updates::UpdateInfo> info, updates::FeedMiss miss);
  void failed(const QString& message);

 private:
  FetchStep fetch_;
  std::stop_source stop_;
};

class InstallWorker : public QObject {
  Q_OBJECT
 public:
  static inline const QString CANCELED = QStringLiteral("canceled");

  InstallWorker(updates::UpdateInfo info, std::filesystem::path workdir, DownloadStep download = {});

  // On the worker's thread.
  void run();
  // From any thread: the download stops after the chunk being read.
  void cancel() { canceled_ = true; }
  bool canceled() const { return canceled_; }
  // The download step's callback, on the worker's thread.
  void _progress(std::uint64_t done, std::uint64_t total);

  const updates::UpdateInfo info;
  const std::filesystem::path workdir;

 signals:
  void progress(qint64 done, qint64 total);
  void finished(const QString& new_app);
  void failed(const QString& message);

 private:
  void _discard();

  DownloadStep download_;
  std::atomic<bool> canceled_{false};
};

}  // namespace update_dialog

Q_DECLARE_METATYPE(updates::FeedMiss)
