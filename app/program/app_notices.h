// What the application tells the person while it starts, also before its application object,
// theme and windows exist: a line on standard error always and, with a screen, a message in the
// application's look: a sheet over the window once it is drawn, else a sheet alone on the screen.
#pragma once

#include <QString>

#include <exception>
#include <filesystem>
#include <iosfwd>
#include <optional>

#include "shell/safety.h"

class QMessageBox;
class QWidget;

namespace app {

// False on Qt's "offscreen" and "minimal" platforms, true on every other. Needs a Qt
// application object.
bool _interactive();
// The line "title: text" on `err`, then (with a screen) the box alone in the middle of the
// screen; returns once it is closed.
void _notice(const QString& title, const QString& text, bool critical = false);
void _notice_to(std::ostream& err, const QString& title, const QString& text, bool critical = false);
// The line on standard error, then (with a screen) the box as a sheet over `window` and any
// sheet up there, opened once they are drawn and shown on screen; returns at once. A window not
// shown (a start in the background) gets the box alone, as _notice shows it.
void _notice_over(QWidget* window, const QString& title, const QString& text);
// That box, built but not shown: the application's icon beside the title, which heads the text,
// and buttons in the application's look (its default theme, put in force here when the program
// has none yet). A sheet over `window`, or without one a sheet alone on the screen: never a
// window manager's title bar.
QMessageBox* _notice_box(const QString& title, const QString& text, bool critical = false, QWidget* window = nullptr);
// The text of "Orvane couldn't start": what failed, in a sentence, with what to do (a full disk
// and a folder that can't be written name the folder, as does a library the core could not
// open), that the data file was not changed, and where the details are (`details`, when there
// is a place to name).
QString _start_failure_text(const std::exception_ptr& failure, const std::optional<std::filesystem::path>& library,
                            const QString& details);
// The text of "Orvane is already running", shown when the copy that holds the library did not
// come forward when asked: it may have no window in sight, or be stuck.
QString _already_running_text();
// The heading of the recovery notice: "Library restored" only where a snapshot came back,
// else "Orvane started with a new library".
QString _recovery_title(const safety::Recovery& recovery);
// The body of the recovery notice: where lost data can come back from (the account's
// sync, else a backup of the person's own); names files only, never folders.
QString _explain_recovery(const safety::Recovery& recovery);

}  // namespace app
