// What the application tells the person while it starts, also before its application object,
// theme and windows exist: a line on standard error always, a message box only with a screen.
#pragma once

#include <QString>

#include <iosfwd>

#include "shell/safety.h"

namespace app {

// False on Qt's "offscreen" and "minimal" platforms, true on every other. Needs a Qt
// application object.
bool _interactive();
// The line "title: text" on `err`, then (with a screen) a parentless warning or critical box.
void _notice(const QString& title, const QString& text, bool critical = false);
void _notice_to(std::ostream& err, const QString& title, const QString& text, bool critical = false);
// The body of the "Library restored" notice; names files only, never folders.
QString _explain_recovery(const safety::Recovery& recovery);

}  // namespace app
