// Focus as a person's Tab brings it. The window wears a focus ring only after a Tab or Backtab
// was pressed since the last click, so a test that sets the focus with Tab's reason first lets
// the application see the key, sent to a bystander so that no widget moves the focus itself.
// And the road Tab takes through a window, stop by stop, with whether each stop shows a mark, and
// how far two pictures of a stop stand apart.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "look/theme.h"

namespace app_testing {

inline void focus_by_tab(QWidget* widget, Qt::FocusReason reason = Qt::TabFocusReason) {
  // Focus it holds already, the window's first, came by no key.
  if (widget->hasFocus()) widget->clearFocus();
  QObject bystander;
  QKeyEvent key(QEvent::KeyPress, reason == Qt::BacktabFocusReason ? Qt::Key_Backtab : Qt::Key_Tab, Qt::NoModifier);
  QCoreApplication::sendEvent(&bystander, &key);
  widget->setFocus(reason);
}

// A press and release of `key` on `widget`, as the keyboard sends them.
inline void press_key(QWidget* widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

// A stop as a person reads it: a button or box by its text (else its accessible name), a label
// by the link marked in it ("link Privacy"), any other widget by its accessible name, else its
// class.
inline QString stop_name(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return QStringLiteral("link ") + label->selectedText();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
    if (!button->text().isEmpty()) return button->text();
  if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
  return QString::fromLatin1(widget->metaObject()->className());
}

// Tab's road from the keyboard's widget now, pressed there as a person presses it, until it comes
// back (at most `most` presses): the stops from the one it starts on. `unmarked` names each stop
// whose place in the window looks, as Tab brought the keyboard there, as it does once the keyboard
// has left the window.
struct TabRoad {
  QStringList stops;
  QStringList unmarked;
};

// What a person sees of `widget`: its part of the window and a few pixels round it, where a
// ring drawn by something over it or around it shows too.
inline QImage seen_of(QWidget* widget) {
  // Whatever a focus change asked to repaint, repainted first.
  QCoreApplication::processEvents();
  QWidget* window = widget->window();
  const QRect around = QRect(widget->mapTo(window, QPoint()), widget->size()).adjusted(-6, -6, 6, 6);
  return window->grab(around.intersected(window->rect())).toImage();
}

// Whether two pixels stand apart (their channels differ by more than 60 in all), as a ring's
// line stands apart from what lies under it, and its faint wash does not.
inline bool apart(const QColor& p, const QColor& q) {
  return std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60;
}

// Where two pictures of one size stand apart.
inline std::vector<QPoint> points_apart(const QImage& a, const QImage& b) {
  std::vector<QPoint> out;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      if (apart(a.pixelColor(x, y), b.pixelColor(x, y))) out.emplace_back(x, y);
  return out;
}

// How many pixels of two pictures stand apart; every pixel when their sizes differ.
inline int pixels_apart(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  return static_cast<int>(points_apart(a, b).size());
}

// A focused push button wears the application's ring round its whole shape: the accent on its
// edge, or on a fill of the accent's own colour a line of the label's ink just inside it.
inline bool wears_ring(QAbstractButton* button, const theme::ThemeTokens& t) {
  const QImage seen = button->grab().toImage();
  const QColor accent(t.accent);
  const QColor edge = seen.pixelColor(0, seen.height() / 2);
  const QColor inside = seen.pixelColor(2, seen.height() / 2);
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 90;
  };
  return near(edge, accent) || (near(seen.pixelColor(seen.width() / 2, 1), accent) &&
                                near(inside, button->palette().color(QPalette::ButtonText)));
}

inline TabRoad tab_road(int most = 24) {
  TabRoad road;
  QWidget* start = QApplication::focusWidget();
  if (!start) return road;
  // Each stop with its picture as Tab brought the keyboard there; the start's too, as the road
  // comes back to it: a control the program gave the keyboard may wear its mark only once the
  // keyboard is used.
  std::vector<std::pair<QPointer<QWidget>, QImage>> seen{{start, QImage()}};
  road.stops << stop_name(start);
  for (int i = 0; i < most; ++i) {
    press_key(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* at = QApplication::focusWidget();
    if (!at) break;
    if (at == start && stop_name(at) == road.stops.front()) {
      seen.front().second = seen_of(at);
      break;
    }
    road.stops << stop_name(at);
    seen.emplace_back(at, seen_of(at));
  }
  QWidget* window = start->window();
  if (QWidget* focused = window->focusWidget()) focused->clearFocus();
  QCoreApplication::processEvents();
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const auto& [widget, with] = seen[i];
    if (!widget || seen_of(widget) == with) road.unmarked << road.stops[static_cast<qsizetype>(i)];
  }
  return road;
}

}  // namespace app_testing
