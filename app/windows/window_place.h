// Where a top-level window opens: whether a saved place can still be seen and taken by its title
// bar on one of the screens, and the place beside another window on that window's screen.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace window_place {

// The gap between a window and the one it opens beside.
inline constexpr int GAP = 12;
// How much of a window's top edge must lie on a screen for it to be taken there.
inline constexpr int LEAST_TOP_EDGE = 120;

// True when the top edge of `place` (a window's content area) lies on one of `areas` for at
// least LEAST_TOP_EDGE pixels (or its whole width, when narrower): there the title bar above it
// can be seen and dragged.
bool on_a_screen(const QRect& place, const std::vector<QRect>& areas);

// The content area of a window of `size` beside `anchor` (another window's frame), its frame
// `frame` around it, inside `area`: to the right of the anchor, else to its left, else against
// the edge of the area on the side with more room, overlapping the anchor as little as the area
// needs; its top level with the anchor's. A size larger than the area is cut to it.
QRect beside(const QRect& anchor, const QSize& size, const QMargins& frame, const QRect& area);

// The available areas of every screen.
std::vector<QRect> screen_areas();

// The frame the window manager put around `window`'s content area; none before it framed it.
QMargins frame_of(const QWidget& window);

// Moves `window` beside `anchor` on the anchor's screen, with the frame the window manager gave
// the anchor.
void place_beside(QWidget& window, const QWidget& anchor);

}  // namespace window_place
