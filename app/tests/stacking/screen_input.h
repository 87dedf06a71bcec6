// What the X server shows of the program's windows and a person's clicks and keys through it:
// the stacking tests read the screen from the server (not from Qt's idea of its windows) and
// press keys and click through xdotool.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include "tests/stacking/x_windows.h"

class QWidget;

namespace stacking {

// Generous: the debug build runs under the sanitizers on a busy machine. A step that is ready
// goes on at once.
inline constexpr int STEP_DEADLINE_MS = 30'000;

x_windows::Server& x();
x_windows::Window x_id(const QWidget* widget);

// Shown by Qt and mapped on the screen.
bool mapped(const QWidget* widget);
// Where the widget stands on the screen, in the X server's pixels: its window's place as the
// server has it, plus the widget's place inside its window (Qt's pixels, scaled).
QRect on_screen(const QWidget* widget);
// The keyboard is in the widget's window.
bool has_keyboard(const QWidget* widget);
// A widget a person can click: shown on a mapped window and not scrolled out of sight.
bool clickable(const QWidget* widget);
// The sheet on top, the one with its own loop.
QWidget* top_sheet();
// The window manager starts beside this program: polled, not waited for a fixed time.
bool wait_for_window_manager();

void xdotool(const QStringList& arguments);
// A click in the middle of what the screen shows of the widget.
void click(const QWidget* widget);
// A click on a box's arrow: a typeable box takes a click on its text as a place for the caret.
void click_arrow(const QWidget* box);
// One key ("Return", "shift+Tab"), or several in turn, apart by spaces ("3 p m").
void press(const QString& keys);

// What the screen shows of `widget` and a few pixels round it, where its ring is drawn.
QImage seen_on_screen(const QWidget* widget);
// The accent's ring in a picture from seen_on_screen: accent pixels all round its edge, where
// the style's dark focus box would show none.
bool accent_ringed(const QImage& seen);

}  // namespace stacking
