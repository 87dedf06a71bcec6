/*
 * Works out window positions as plain rectangles and applies them to widgets. place_beside takes
 * the anchor's screen and frame, has beside compute the content rectangle and sets it on the
 * window, while on_a_screen tests a place against a list of areas. Nothing is kept between calls.
 */
#include "windows/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace window_place {

bool on_a_screen(const QRect& place, const std::vector<QRect>& areas) {
  // Without this a width of 0 would make least 0, which any area meets.
  if (place.isEmpty()) return false;
  const QRect top_edge(place.left(), place.top(), place.width(), 1);
  const int least = std::min(place.width(), LEAST_TOP_EDGE);
  return std::any_of(areas.begin(), areas.end(),
                     [&](const QRect& area) { return area.intersected(top_edge).width() >= least; });
}

QRect beside(const QRect& anchor, const QSize& size, const QMargins& frame, const QRect& area) {
  const QSize outer = size.grownBy(frame).boundedTo(area.size());
  // QRect's right() is left + width - 1, hence the + 1 below: area 0..1919 and anchor 100..899
  // leave 1008, and x becomes 912.
  const int right_room = area.right() - anchor.right() - GAP;
  const int left_room = anchor.left() - area.left() - GAP;
  int x;
  if (right_room >= outer.width()) x = anchor.right() + 1 + GAP;
  else if (left_room >= outer.width()) x = anchor.left() - GAP - outer.width();
  else if (right_room >= left_room) x = area.right() + 1 - outer.width();
  else x = area.left();
  // The cut to the area's size above keeps the upper bound from falling below the lower, which
  // std::clamp requires.
  const int y = std::clamp(anchor.top(), area.top(), area.bottom() + 1 - outer.height());
  return QRect(QPoint(x, y), outer).marginsRemoved(frame);
}

std::vector<QRect> screen_areas() {
  std::vector<QRect> out;
  for (const QScreen* screen : QGuiApplication::screens()) out.push_back(screen->availableGeometry());
  return out;
}

void place_beside(QWidget& window, const QWidget& anchor) {
  const QScreen* screen = anchor.screen() ? anchor.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  window.setGeometry(beside(anchor.frameGeometry(), window.size(), frame_of(anchor), screen->availableGeometry()));
}

QMargins frame_of(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

}  // namespace window_place
