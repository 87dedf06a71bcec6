// What the controls' tests share: a widget painted on a clear image (no window background), so
// a probe reads the control's own colours.
#pragma once

#include <QAbstractAnimation>
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "tests/look/look_test_support.h"

namespace widget_test {

inline QImage paint(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Puts the widget in the state a painter reads: under the pointer (no real pointer offscreen),
// holding the focus of its own shown and active window. True when both took.
inline bool pose(QWidget& widget, bool hover, bool focus) {
  widget.setAttribute(Qt::WA_UnderMouse, hover);
  if (!focus) return true;
  widget.show();
  QApplication::setActiveWindow(&widget);
  widget.setFocus();
  return widget.hasFocus();
}

// Counts the events of one type a watched object receives (paints, style changes).
class EventCounter : public QObject {
 public:
  explicit EventCounter(QEvent::Type type) : type_(type) {}
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == type_) ++count;
    return false;
  }

 private:
  QEvent::Type type_;
};

// Deletes the animations that stopped, as the next pass of the event loop would.
inline void drop_stopped_animations() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A test of moving parts: the animations that stopped are deleted before the look is put back.
class MotionTest : public look_test::LookTest {
 protected:
  void TearDown() override {
    drop_stopped_animations();
    look_test::LookTest::TearDown();
  }
};

// A new widget, shown (on its own, or under `parent` when given).
template <class W, class... Args>
std::unique_ptr<W> shown(Args&&... args) {
  auto w = std::make_unique<W>(std::forward<Args>(args)...);
  w->show();
  return w;
}

// The animation paused at `ms`, so that only the test moves it.
inline void hold(QAbstractAnimation* animation, int ms) {
  ASSERT_NE(animation, nullptr);
  animation->pause();
  animation->setCurrentTime(ms);
}

// The colour with its alpha set.
inline QColor with_alpha(QColor color, int alpha) {
  color.setAlpha(alpha);
  return color;
}

// Jumps every running animation below `root` to its end, as a sheet does when it hides.
inline void finish_animations(QObject& root) {
  for (QAbstractAnimation* a : root.findChildren<QAbstractAnimation*>())
    if (a->state() == QAbstractAnimation::Running) a->setCurrentTime(a->totalDuration());
}

// How many animations below `root` run.
inline int running_animations(QObject& root) {
  int n = 0;
  for (QAbstractAnimation* a : root.findChildren<QAbstractAnimation*>()) n += a->state() == QAbstractAnimation::Running;
  return n;
}

// `got` is `want`: alpha within 1, each colour channel within what a premultiplied pixel of
// that alpha can hold apart (a faint pixel reads its colour coarsely).
inline ::testing::AssertionResult near_ink(const QColor& got, const QColor& want) {
  const int slack = 1 + 255 / std::max(1, want.alpha());
  if (std::abs(got.alpha() - want.alpha()) <= 1 && std::abs(got.red() - want.red()) <= slack &&
      std::abs(got.green() - want.green()) <= slack && std::abs(got.blue() - want.blue()) <= slack)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got.name(QColor::HexArgb).toStdString() << ", want "
                                       << want.name(QColor::HexArgb).toStdString();
}

// The most opaque pixel of a box of the image (clear when there is none): the colour of text
// drawn in it, away from its anti-aliased edges.
inline QColor strongest_ink(const QImage& image, int x0, int x1, int y0, int y1) {
  QColor best(0, 0, 0, 0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (qAlpha(image.pixel(x, y)) > best.alpha()) best = QColor::fromRgba(image.pixel(x, y));
  return best;
}

}  // namespace widget_test
