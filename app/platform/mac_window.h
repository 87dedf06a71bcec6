// Adjustments of a macOS window that Qt has no call for, made on its Cocoa objects.
#pragma once

class QWidget;

namespace mac_window {

// Cocoa's NSWindowTitleHidden.
inline constexpr long NS_WINDOW_TITLE_HIDDEN = 1;

// Stops the window system drawing the title text over the window's own content; the window
// keeps its title for the Dock and the Window menu. False, with the widget untouched (no
// native window made for it), on any platform but "cocoa"; false too when the native calls
// cannot be made.
bool hide_title_text(QWidget* widget);

}  // namespace mac_window
