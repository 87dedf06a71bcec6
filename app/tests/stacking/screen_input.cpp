/*
 * Ties Qt widgets to what the X server holds: x_id names a widget's window, the one shared server
 * object answers for it, and on_screen turns the two into server pixels. Clicks and screen
 * pictures build on that rectangle, so a mistake in its scaling would move both. Input goes out
 * through xdotool processes, each awaited before the call returns. A failing one marks the test as
 * failed but lets it run on.
 */
#include "tests/stacking/screen_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <optional>

#include "look/theme.h"

namespace stacking {

x_windows::Server& x() {
  static x_windows::Server server;
  return server;
}

x_windows::Window x_id(const QWidget* widget) { return static_cast<x_windows::Window>(widget->window()->winId()); }

// The order matters: null stops first, and a widget Qt has not shown stops before x_id, since
// winId() would make a native window just by being asked.
bool mapped(const QWidget* widget) { return widget && widget->isVisible() && x().viewable(x_id(widget)); }

// Empty when the server has no geometry for the window. At scale 2, a window at 100,50 with a 40
// by 15 widget at 10,20 inside it gives 120,90 and 80 by 30.
QRect on_screen(const QWidget* widget) {
  const std::optional<QRect> window = x().geometry(x_id(widget));
  if (!window) return {};
  const qreal scale = widget->devicePixelRatioF();
  const QPointF inside = QPointF(widget->mapTo(widget->window(), QPoint(0, 0))) * scale;
  return QRect(window->topLeft() + inside.toPoint(), (QSizeF(widget->size()) * scale).toSize());
}

bool has_keyboard(const QWidget* widget) {
  const x_windows::Window top = x().top_level(x_id(widget));
  // Two zeros must not pass as a match, hence the first test.
  return top != 0 && x().top_level(x().focus()) == top;
}

void xdotool(const QStringList& arguments) {
  const int status = QProcess::execute(QStringLiteral("xdotool"), arguments);
  if (status != 0) ADD_FAILURE() << "xdotool " << arguments.join(' ').toStdString() << " answered " << status;
}

void click(const QWidget* widget) {
  const QPoint at = on_screen(widget).center();
  xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
           QStringLiteral("click"), QStringLiteral("1")});
}

void click_arrow(const QWidget* box) {
  const QRect at = on_screen(box);
  xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.right() - 14),
           QString::number(at.center().y()), QStringLiteral("click"), QStringLiteral("1")});
}

void press(const QString& keys) { xdotool(QStringList{QStringLiteral("key")} + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)); }

bool clickable(const QWidget* widget) {
  // A widget cut off on one side fails too: the visible part must span its whole rectangle.
  return widget && mapped(widget) && widget->isEnabled() && widget->visibleRegion().boundingRect() == widget->rect();
}

QWidget* top_sheet() { return QApplication::activeModalWidget(); }

bool wait_for_window_manager() {
  QElapsedTimer since;
  since.start();
  while (!x().window_manager_running()) {
    if (since.elapsed() > STEP_DEADLINE_MS) return false;
    QThread::msleep(20);
  }
  return true;
}

QImage seen_on_screen(const QWidget* widget) {
  // Qt grabs in its own pixels.
  const qreal scale = widget->devicePixelRatioF();
  const QRectF native = on_screen(widget);
  // At scale 2, a native 80 by 40 at 200,100 becomes 40 by 20 at 100,50, then 48 by 28 at 96,46
  // with the margin.
  const QRect at = QRectF(native.topLeft() / scale, native.size() / scale).toRect().adjusted(-4, -4, 4, 4);
  return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
}

bool accent_ringed(const QImage& seen) {
  const QColor accent(theme::current_tokens().accent);
  // The channel differences are summed: 30, 30 and 29 make 89 and pass, three times 30 does not.
  const auto near = [&](int x, int y) {
    const QColor c = seen.pixelColor(x, y);
    return std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
               std::abs(c.blue() - accent.blue()) < 90;
  };
  // Along the middle row and column, from each side in to the widget's inside.
  const int w = seen.width(), h = seen.height();
  const auto found = [&](auto at, int from, int to, int step) {
    for (int i = from; i != to; i += step)
      if (at(i)) return true;
    return false;
  };
  // Each side needs its own hit within its outer third: for a width of 90, columns 0 to 29 and 89
  // down to 61.
  return found([&](int x) { return near(x, h / 2); }, 0, w / 3, 1) &&
         found([&](int x) { return near(x, h / 2); }, w - 1, 2 * w / 3, -1) &&
         found([&](int y) { return near(w / 2, y); }, 0, h / 3, 1) &&
         found([&](int y) { return near(w / 2, y); }, h - 1, 2 * h / 3, -1);
}

}  // namespace stacking
