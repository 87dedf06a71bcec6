/*
 * Runs the feed read and the install download through replaceable steps and turns how each ends,
 * by return or by exception, into a finished or failed signal. A cancel travels as an exception:
 * the progress callback throws it, it unwinds the download step, and run() catches it to clear the
 * work folder.
 */
#include "windows/update/update_workers.h"

#include <exception>
#include <system_error>
#include <utility>

#include "updates/self_update.h"
#include "updates/update_feed.h"

namespace update_dialog {

updates::FeedAnswer fetch_feed(const std::string& feed_url, std::stop_token stop) {
  updates::FetchOptions options;
  options.stop = std::move(stop);
  return updates::read_update_feed(feed_url.empty() ? std::nullopt : std::optional<std::string>(feed_url), options);
}

std::filesystem::path download_update(const updates::UpdateInfo& info, const std::filesystem::path& workdir,
                                      const self_update::Progress& progress) {
  return self_update::download(info, workdir, progress);
}

UpdateCheckWorker::UpdateCheckWorker(std::string url, FetchStep fetch)
    : feed_url(std::move(url)), fetch_(fetch ? std::move(fetch) : FetchStep(fetch_feed)) {
  // A queued connection copies the signal's arguments to the receiver's thread by their registered
  // types, so both are registered before run() can emit.
  qRegisterMetaType<std::optional<updates::UpdateInfo>>();
  qRegisterMetaType<updates::FeedMiss>();
}

void UpdateCheckWorker::run() {
  updates::FeedAnswer answer;
  try {
    answer = fetch_(feed_url, stop_.get_token());
  } catch (const std::exception& error) {
    emit failed(QString::fromStdString(error.what()));
    return;
  } catch (...) {
    emit failed(QStringLiteral("unknown error"));
    return;
  }
  emit finished(std::move(answer.entry), answer.miss);
}

InstallWorker::InstallWorker(updates::UpdateInfo update, std::filesystem::path folder, DownloadStep download)
    : info(std::move(update)),
      workdir(std::move(folder)),
      download_(download ? std::move(download) : DownloadStep(download_update)) {}

void InstallWorker::_progress(std::uint64_t done, std::uint64_t total) {
  if (canceled_) throw Canceled{};
  emit progress(static_cast<qint64>(done), static_cast<qint64>(total));
}

void InstallWorker::_discard() {
  // remove_all removes links themselves, never what they point at.
  std::error_code ignored;
  // The error_code form reports a failed removal without throwing; an exception from here would
  // leave run() inside its catch block, before `failed` is emitted.
  std::filesystem::remove_all(workdir, ignored);
}

void InstallWorker::run() {
  try {
    const std::filesystem::path app =
        download_(info, workdir, [this](std::uint64_t done, std::uint64_t total) { _progress(done, total); });
    // Catches a cancel that came after the step's last progress call, which would otherwise be
    // reported as finished.
    if (canceled_) throw Canceled{};
    emit finished(QString::fromStdString(app.string()));
  } catch (const Canceled&) {
    _discard();
    emit failed(CANCELED);
  } catch (const self_update::UpdateError& error) {
    // An UpdateError's text is shown as it stands, while other exceptions get a general opening.
    emit failed(QString::fromStdString(error.what()));
  } catch (const std::exception& error) {
    emit failed(QStringLiteral("Something went wrong: ") + QString::fromStdString(error.what()));
  } catch (...) {
    emit failed(QStringLiteral("Something went wrong: unknown error"));
  }
}

}  // namespace update_dialog
