/*
 * Serves a request for the help video either with a sheet built by a separately loaded library or
 * with the system browser. show_help_video first asks playback_available, which prefers an answer
 * installed through _set_playback_check and otherwise asks the library. The library's two
 * functions are resolved once into a static that later calls share. A build without multimedia
 * goes straight to the browser.
 */
#include "widgets/settings/help_video.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QUrl>

#include "platform/browser.h"
#include "system/diagnostics.h"
#include "system/site.h"
#include "widgets/sheet.h"

namespace help_video {

QString video_url() { return QString::fromStdString(site::page("/video/canvas-import.mp4")); }

void open_in_browser() { browser::open(QUrl(video_url())); }

namespace {

std::function<bool()>& playback_check() {
  static std::function<bool()> check;
  return check;
}

#if ORVANE_WITH_MULTIMEDIA

struct Module {
  AvailableFn available = nullptr;
  MakeFn make = nullptr;
};

// Beside the program, else where this build put it.
QString module_path() {
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(ORVANE_HELP_VIDEO_FILE));
  return QFileInfo::exists(beside) ? beside : QStringLiteral(ORVANE_HELP_VIDEO_MODULE);
}

// Loaded at the first ask and kept: a failure is asked once, then the browser serves.
const Module& module() {
  static const Module loaded = [] {
    // QLibrary's destructor does not unload, so the resolved pointers stay valid after this local
    // object is gone.
    QLibrary library(module_path());
    Module m;
    if (!library.load()) {
      diagnostics::logger().warning("help video: media playback cannot load: " + library.errorString().toStdString());
      return m;
    }
    m.available = reinterpret_cast<AvailableFn>(library.resolve(AVAILABLE_SYMBOL));
    m.make = reinterpret_cast<MakeFn>(library.resolve(MAKE_SYMBOL));
    // One missing symbol clears both pointers, so callers never meet half a module.
    if (!m.available || !m.make) m = Module{};
    return m;
  }();
  return loaded;
}

#endif

}  // namespace

void _set_playback_check(std::function<bool()> check) { playback_check() = std::move(check); }

#if ORVANE_WITH_MULTIMEDIA

bool playback_available() {
  if (playback_check()) return playback_check()();
  return module().available && module().available();
}

void show_help_video(QWidget* parent) {
  // make is tested as well because an installed check can answer true although the library did not
  // load.
  if (!playback_available() || !module().make) {
    open_in_browser();
    return;
  }
  static const Hooks hooks{&sheet::as_sheet, &open_in_browser};
  const QString url = video_url();
  module().make(&hooks, parent, &url)->open();
}

#else

bool playback_available() { return false; }

void show_help_video(QWidget*) { open_in_browser(); }

#endif

}  // namespace help_video
