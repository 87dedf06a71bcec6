// The calendar-import help video: streamed from the product's web host into a sheet with a
// play/pause toggle, "Open in browser", a status line and Close; never saved. Where media
// playback is unavailable (a build without it, or no working backend at the click) the video
// opens in the browser instead and nothing else is lost.
#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace help_video {

// On the product's site, whose host is a build setting; empty when the build names no site, and
// then nothing offers the video.
QString video_url();
inline const QString TITLE = QStringLiteral("Add your Canvas calendar");
inline const QString BLURB = QStringLiteral("Find your Canvas calendar link and add it to Orvane (18 seconds).");
inline const QString FAILED = QStringLiteral("Could not play it here. Use Open in browser.");

// Opens video_url() in the system browser, whatever address a dialog plays.
void open_in_browser();

// Opens a new sheet over `parent`'s window and returns at once, or falls back to the browser.
void show_help_video(QWidget* parent);

// Whether the sheet's module loads and a player works here; tests put their own answer in its
// place (an empty function asks the module, loaded once).
bool playback_available();
void _set_playback_check(std::function<bool()> check);

// What the sheet needs of the application.
struct Hooks {
  void (*as_sheet)(QDialog* dialog);
  void (*open_in_browser)();
};

// The module's entry points, looked up by these names.
inline constexpr const char* AVAILABLE_SYMBOL = "orvane_help_video_available";
inline constexpr const char* MAKE_SYMBOL = "orvane_help_video_make";
using AvailableFn = bool (*)();
using MakeFn = QDialog* (*)(const Hooks* hooks, QWidget* parent, const QString* url);

}  // namespace help_video
