// What the application tells the person while it starts, also before its application object,
// theme and windows exist: a line on standard error always, a message box only with a screen.
#pragma once

#include <QString>

#include <exception>
#include <filesystem>
#include <iosfwd>
#include <optional>

#include "shell/safety.h"

class QMessageBox;

namespace app {

// False on Qt's "offscreen" and "minimal" platforms, true on every other. Needs a Qt
// application object.
bool _interactive();
// The line "title: text" on `err`, then (with a screen) a parentless warning or critical box.
void _notice(const QString& title, const QString& text, bool critical = false);
void _notice_to(std::ostream& err, const QString& title, const QString& text, bool critical = false);
// That box, built but not shown: a message sheet's glyph and buttons in the application's look
// (its default theme, put in force here when the program has none yet), the title over the text.
QMessageBox* _notice_box(const QString& title, const QString& text, bool critical = false);
// The text of "Orvane couldn't start": what failed, in a sentence, with what to do (a full disk
// and a folder that can't be written name the folder, as does a library the core could not
// open), that the data file was not changed, and where the details are (`details`, when there
// is a place to name).
QString _start_failure_text(const std::exception_ptr& failure, const std::optional<std::filesystem::path>& library,
                            const QString& details);
// The body of the "Library restored" notice: where lost data can come back from (the account's
// sync, else a backup of the person's own); names files only, never folders.
QString _explain_recovery(const safety::Recovery& recovery);

}  // namespace app
