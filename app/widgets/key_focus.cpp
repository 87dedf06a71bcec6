#include "widgets/key_focus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "look/glass_paint.h"

namespace key_focus {

namespace {

constexpr const char* WEARS_RING = "wearsFocusRing";

// One per application: reads how each focus came, and every press of the mouse.
class Tracker : public QObject {
 public:
  explicit Tracker(QObject* app) : QObject(app) { app->installEventFilter(this); }

  bool by_keyboard() const { return by_keyboard_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) tab_used_ = true;
        break;
      }
      case QEvent::FocusIn:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
          const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
          // Qt gives the Tab reason also to focus it moves on its own (a window's first focus,
          // the next widget when the focused one hides): that counts only after a Tab of the
          // person's since the last click.
          if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            if (tab_used_) {
              by_keyboard_ = true;
              keyboard_window_ = widget->window();
            }
          } else if (reason == Qt::MouseFocusReason || widget->window() != keyboard_window_) {
            // A click, or focus another window took on its own: the keyboard has not been there.
            by_keyboard_ = false;
          }
          repaint_wearers(widget);
        }
        break;
      case QEvent::FocusOut:
        if (auto* widget = qobject_cast<QWidget*>(watched)) repaint_wearers(widget);
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        tab_used_ = false;
        if (by_keyboard_) {
          by_keyboard_ = false;
          repaint_wearers(QApplication::focusWidget());
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // The focused widget and the items around it that wear a ring.
  static void repaint_wearers(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
      if (w->property(WEARS_RING).toBool()) w->update();
  }

  bool by_keyboard_ = false;
  bool tab_used_ = false;  // a Tab or Backtab pressed since the last click
  QPointer<QWidget> keyboard_window_;  // where Tab or Backtab last moved the focus
};

Tracker* tracker() {
  static QPointer<Tracker> one;
  if (!one && QCoreApplication::instance()) one = new Tracker(QCoreApplication::instance());
  return one;
}

}  // namespace

void wear_ring(QWidget* item) {
  item->setProperty(WEARS_RING, true);
  tracker();
}

bool ring_shown(const QWidget* item) {
  const Tracker* t = tracker();
  if (!t || !t->by_keyboard()) return false;
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == item || item->isAncestorOf(focus));
}

void paint_ring(QPainter& painter, const QWidget& item, const QRectF& rect, double radius) {
  if (ring_shown(&item)) glass_paint::paint_focus_ring(painter, rect, radius);
}

}  // namespace key_focus
