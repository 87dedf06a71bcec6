// The Windows window frame: Windows 11 rounds popup windows itself and edges them with a thin
// border, which would show around a popup that paints its own rounded panel.
#pragma once

class QWidget;

namespace win_frame {

// True only on a real Windows desktop.
bool available();
// Asks the desktop window manager not to round the corners of the widget's window; does
// nothing where available() is false.
void square_system_corners(QWidget* widget);

}  // namespace win_frame
