#include "look/focus_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <vector>

#include "look/glass_paint.h"
#include "look/png_image.h"
#include "look/theme.h"
#include "look/theme_qss.h"

namespace focus_style {

namespace {

// A check box's ring: round its box and label, not across the whole row it may be stretched to.
constexpr double CHECK_RADIUS = 8.0;
constexpr int CHECK_PAD = 4;

// px kept in view beside a control scrolled to: the edge of the card or row it stands in.
constexpr int VIEW_MARGIN = 24;

bool is_modifier(int key) {
  switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Meta: case Qt::Key_Alt: case Qt::Key_AltGr:
    case Qt::Key_Super_L: case Qt::Key_Super_R: case Qt::Key_CapsLock: case Qt::Key_NumLock:
    case Qt::Key_unknown:
      return true;
    default:
      return false;
  }
}

// One per application: reads how each focus came, and every press of the mouse.
class Tracker : public QObject {
 public:
  explicit Tracker(QObject* app) : QObject(app) { app->installEventFilter(this); }

  bool by_keyboard() const { return by_keyboard_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // Every press is offered to the shortcuts first; one a shortcut takes never comes as a
        // press.
        if (!is_modifier(static_cast<QKeyEvent*>(event)->key())) key_used_ = true;
        break;
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (!is_modifier(key)) key_used_ = true;
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) break;
        tab_used_ = true;
        // Where Tab finds no other stop (a message's one button) the focus stays, with no event
        // to say Tab came: once the key is handled, the keyboard has it all the same.
        if (QWidget* focus = QApplication::focusWidget(); focus && !by_keyboard_)
          QTimer::singleShot(0, this, [this, stayed = QPointer<QWidget>(focus)] {
            if (!stayed || stayed != QApplication::focusWidget() || !tab_used_ || by_keyboard_) return;
            by_keyboard_ = true;
            remember(stayed->window(), true);
            stayed->update();
            repaint_wearers(stayed);
          });
        break;
      }
      case QEvent::FocusIn:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
          const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
          QWidget* window = widget->window();
          // Qt gives the Tab reason also to focus it moves on its own (a window's first focus,
          // the next widget when the focused one hides): that counts only after a Tab of the
          // person's since the last click.
          if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && tab_used_) {
            by_keyboard_ = true;
            remember(window, true);
          } else if (reason == Qt::MouseFocusReason) {
            by_keyboard_ = false;
            remember(window, false);
          } else if (key_used_) {
            // Moved by what a key did (a page's key, a window or sheet the keys opened, a control
            // gone after a press): the keyboard brought it.
            by_keyboard_ = true;
            remember(window, true);
          } else {
            // Focus the program moves on its own, or a window taking the focus back (a sheet
            // closed): the way it last came in that window. A new window has not had the keyboard.
            by_keyboard_ = keyboard_had(window);
          }
          // Tab brings the control into view at once; the keyboard the program moved (a tick
          // that moved its card, a control handed on) once the change's layouts have run, where
          // the ring shows: a ring out of sight is lost. Never after a click.
          if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) scroll_into_view(widget);
          else if (by_keyboard_ && reason != Qt::MouseFocusReason && moved_meanwhile(widget, reason))
            bring_into_view_soon(widget);
          repaint_wearers(widget);
        }
        break;
      case QEvent::FocusOut:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
          const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
          if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) left_on(widget);
          repaint_wearers(widget);
        }
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        tab_used_ = false;
        key_used_ = false;
        if (QWidget* focus = QApplication::focusWidget()) {
          remember(focus->window(), false);
          if (by_keyboard_) {
            focus->update();  // a button's ring
            repaint_wearers(focus);
          }
        }
        by_keyboard_ = false;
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

  // Where `widget`'s window had the focus as another window or a pop-up took it.
  void left_on(QWidget* widget) {
    QWidget* window = widget->window();
    std::erase_if(left_, [window](const Left& l) { return !l.window || l.window == window; });
    left_.push_back({window, widget});
  }
  // Focus coming back with a window or after a pop-up returns to where it was, in view or
  // scrolled away by the person since; only one the program moved meanwhile (a control handed
  // on under a sheet) is news. Focus given any other way is.
  bool moved_meanwhile(const QWidget* widget, Qt::FocusReason reason) const {
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) return true;
    const QWidget* window = widget->window();
    return std::none_of(left_.begin(), left_.end(), [&](const Left& l) { return l.window == window && l.widget == widget; });
  }
  // The control into view once the layouts the change asked for have run, where it still holds
  // its window's keyboard then.
  static void bring_into_view_soon(QWidget* widget) {
    QTimer::singleShot(0, widget, [widget] {
      if (widget->window()->focusWidget() != widget) return;
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      scroll_into_view(widget);
    });
  }

  // Whether the keyboard brought the focus last in `window`, kept while the window lives.
  void remember(QWidget* window, bool keyboard) {
    std::erase_if(keyboard_windows_, [window](const QPointer<QWidget>& w) { return !w || w == window; });
    if (keyboard) keyboard_windows_.emplace_back(window);
  }
  bool keyboard_had(const QWidget* window) const {
    return std::any_of(keyboard_windows_.begin(), keyboard_windows_.end(),
                       [window](const QPointer<QWidget>& w) { return w == window; });
  }

  bool by_keyboard_ = false;
  bool tab_used_ = false;  // a Tab or Backtab pressed since the last click
  bool key_used_ = false;  // any key but a modifier pressed since the last click
  std::vector<QPointer<QWidget>> keyboard_windows_;  // where Tab or Backtab last brought the focus
  struct Left {
    QPointer<QWidget> window, widget;
  };
  std::vector<Left> left_;  // per window, where it had the focus when it last lost it
};

Tracker* tracker() {
  static QPointer<Tracker> one;
  if (!one && QCoreApplication::instance()) one = new Tracker(QCoreApplication::instance());
  return one;
}

// Qt's own pictures of a tool or menu bar's extension arrow, smallest first.
QStringList extension_arrow_files(QStyle::StandardPixmap which, bool rtl) {
  const QString base = QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-");
  const bool across = which == QStyle::SP_ToolBarHorizontalExtensionButton;
  const QString kind = across ? (rtl ? QStringLiteral("h-rtl-") : QStringLiteral("h-")) : QStringLiteral("v-");
  static constexpr std::array<int, 3> ACROSS{8, 16, 32}, DOWN{5, 10, 20};
  QStringList files;
  for (const int size : across ? ACROSS : DOWN) files << base + kind + QString::number(size) + QStringLiteral(".png");
  return files;
}

// Fusion with the ring in place of its focus box on buttons and check boxes.
class RingStyle : public QProxyStyle {
 public:
  RingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  // Every menu bar asks for its extension arrow as it is built, and Qt reads that picture through
  // every image plugin: the same pictures, read as the PNGs they are.
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
      const bool rtl = option ? option->direction == Qt::RightToLeft
                              : (widget ? widget->isRightToLeft() : QGuiApplication::isRightToLeft());
      if (const QIcon icon = png_image::icon_of(extension_arrow_files(which, rtl)); !icon.isNull()) return icon;
    }
    return QProxyStyle::standardIcon(which, option, widget);
  }

  // A scroll area is no Tab stop: it would wear no ring and show nothing of its own, and the
  // keyboard scrolls it by moving into it (scroll_into_view).
  void polish(QWidget* widget) override {
    QProxyStyle::polish(widget);
    if (qobject_cast<QScrollArea*>(widget) && !widget->property(HANDS_ON).toBool()) widget->setFocusPolicy(Qt::NoFocus);
  }
  using QProxyStyle::polish;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (element != PE_FrameFocusRect || !button) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    if (!ring_shown(button)) return;
    if (qobject_cast<const QCheckBox*>(button)) {
      // From the box at the left to the end of the label the focus box framed.
      const QRect around = QRect(QPoint(0, 0), QPoint(option->rect.right() + CHECK_PAD, button->height() - 1))
                               .intersected(button->rect());
      glass_paint::paint_focus_ring(*painter, QRectF(around), std::min(CHECK_RADIUS, around.height() / 2.0));
      return;
    }
    const QRectF shape(button->rect());
    const double radius = std::min<double>(theme::push_button_corner(button->objectName()), shape.height() / 2.0);
    QColor fill = option->palette.color(QPalette::Button);
    // A chosen tab or segment is clear itself and stands on the accent's pill.
    if (fill.alpha() == 0 && (option->state & State_On)) fill = QColor(theme::current_tokens().accent);
    glass_paint::paint_focus_ring_over(*painter, shape, radius, fill, option->palette.color(QPalette::ButtonText));
  }
};

}  // namespace

void follow() { tracker(); }

QScrollArea* scroll_area_round(const QWidget* widget, QWidget* from) {
  for (QWidget* w = from; w && !w->isWindow(); w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isAncestorOf(widget))
      return area;
  return nullptr;
}

void scroll_into_view(QWidget* widget) {
  for (QScrollArea* area = scroll_area_round(widget, widget->parentWidget()); area;
       area = scroll_area_round(widget, area->parentWidget()))
    area->ensureWidgetVisible(widget, VIEW_MARGIN, VIEW_MARGIN);
}

bool ring_shown(const QWidget* item) {
  const Tracker* t = tracker();
  if (!t || !t->by_keyboard()) return false;
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == item || item->isAncestorOf(focus));
}

QStyle* make() {
  follow();
  return new RingStyle;
}

}  // namespace focus_style
