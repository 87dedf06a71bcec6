#include "widgets/key_focus.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include "look/focus_style.h"
#include "look/glass_paint.h"
#include "shell/guarded_connect.h"

namespace key_focus {

void wear_ring(QWidget* item) {
  item->setProperty(focus_style::WEARS_RING, true);
  focus_style::follow();
}

bool ring_shown(const QWidget* item) { return focus_style::ring_shown(item); }

void paint_ring(QPainter& painter, const QWidget& item, const QRectF& rect, double radius) {
  if (ring_shown(&item)) glass_paint::paint_focus_ring(painter, rect, radius);
}

namespace {

// The ring of ring_over: hidden while the target has no ring, so it costs nothing then.
class RingOverlay : public QWidget {
 public:
  RingOverlay(QWidget* target, RingOver options) : target_(target), options_(options) {
    setObjectName(QString::fromLatin1(RING_OVERLAY));
    place_beside();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // The style repaints a ring wearer when its ring comes or goes without a move of the focus
    // (a click, a Tab that stays): that paint is the overlay's cue.
    wear_ring(target);
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    connect(qApp, &QApplication::focusChanged, this, [this] { sync(); });
  }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ParentChange:
        place_beside();
        sync();
        break;
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        sync();
        break;
      case QEvent::Paint:
        // Not from inside the target's paint: showing the overlay repaints what lies below it.
        QTimer::singleShot(0, this, [this] { sync(); });
        break;
      default:
        break;
    }
    return false;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    glass_paint::paint_focus_ring(p, QRectF(rect()), options_.radius + options_.outset);
  }

 private:
  // A child of the target's parent, drawn above it; a splitter takes every child widget for a
  // pane of its own, so the ring stands beside the splitter instead. Without a parent yet, it
  // waits for the target's.
  void place_beside() {
    QWidget* parent = target_->parentWidget();
    while (parent && qobject_cast<QSplitter*>(parent)) parent = parent->parentWidget();
    if (parent != parentWidget()) setParent(parent);
    hide();
  }

  bool wanted() const {
    if (!target_ || !parentWidget() || !target_->isVisible() || !ring_shown(target_)) return false;
    return options_.inside || QApplication::focusWidget() == target_.data();
  }

  void sync() {
    if (!wanted()) {
      if (!isHidden()) hide();
      return;
    }
    const int o = options_.outset;
    const QRect place = QRect(target_->mapTo(parentWidget(), QPoint(0, 0)), target_->size()).adjusted(-o, -o, o, o);
    if (geometry() != place) setGeometry(place);
    if (isHidden()) show();
    // Raised only when something covers it: a raise repaints what lies below.
    if (parentWidget()->children().constLast() != this) raise();
  }

  QPointer<QWidget> target_;
  RingOver options_;
};

// The keys of a scrolling stop, sent to the scroll area it stands in. A child of the stop, so it
// goes with it.
class ScrollKeys : public QObject {
 public:
  explicit ScrollKeys(QWidget* stop) : QObject(stop), stop_(stop) { stop->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != stop_ || event->type() != QEvent::KeyPress) return false;
    // Looked up at each key: the stop may be placed after it was made one.
    QScrollArea* area = focus_style::scroll_area_round(stop_, stop_->parentWidget());
    return area && scroll_by_key(area->verticalScrollBar(), *static_cast<QKeyEvent*>(event));
  }

 private:
  QWidget* stop_;
};

// True for the controls that show their own focus: a field's or combo box's border (the
// application's sheet), a push button's ring (the style), a painted item's ring.
bool shows_own_focus(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QPushButton*>(w) ||
         qobject_cast<const QTextEdit*>(w) || w->property(focus_style::WEARS_RING).toBool();
}

}  // namespace

void ring_over(QWidget* target, RingOver options) {
  constexpr const char* RINGED = "ringedOver";
  if (target->property(RINGED).toBool()) return;
  target->setProperty(RINGED, true);
  new RingOverlay(target, options);
}

bool scroll_by_key(QScrollBar* bar, const QKeyEvent& event) {
  if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  switch (event.key()) {
    case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
    case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
    case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
    case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
    case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); return true;
    case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); return true;
    default: return false;
  }
}

void scrolling_stop(QWidget* stop, RingOver ring) {
  stop->setFocusPolicy(Qt::TabFocus);
  ring_over(stop, ring);
  new ScrollKeys(stop);
}

void ring_bare_stops(QWidget* window) {
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy() || shows_own_focus(w)) continue;
    // Inside a combo box or a field: the owner shows it.
    if (qobject_cast<QComboBox*>(w->parentWidget())) continue;
    ring_over(w, {.radius = qobject_cast<QAbstractItemView*>(w) ? 10.0 : 8.0, .outset = 2});
  }
}

QWidget* stop_beside(QWidget* place, bool next) {
  for (QWidget* w = next ? place->nextInFocusChain() : place->previousInFocusChain(); w && w != place;
       w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (place->isAncestorOf(w) || w->window() != place->window() || w->focusProxy()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled()) return w;
  }
  return nullptr;
}

bool tab_on_from(QWidget* place, bool next) {
  QWidget* stop = stop_beside(place, next);
  if (stop) stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return stop != nullptr;
}

Opener::Opener() : Opener(QApplication::focusWidget()) {}

Opener::Opener(QWidget* widget) : widget_(widget), lender_(key_hand_back::lender_of(widget)) {
  if (widget) place_ = key_hand_back::place_of(widget);
}

bool Opener::give_back(const std::function<QWidget*()>& stand_in) const {
  QWidget* to = lender_ && lender_->isVisible() && lender_->isEnabled() ? lender_.data() : nullptr;
  if (!to) to = widget_ && widget_->isVisible() && widget_->isEnabled() ? widget_.data() : nullptr;
  if (!to && stand_in) to = stand_in();
  if (!to) to = key_hand_back::successor(place_);
  if (!to) return false;
  to->setFocus(Qt::OtherFocusReason);
  return true;
}

void Opener::give_back_later(QWidget* context, std::function<QWidget*()> stand_in) const {
  QTimer::singleShot(0, context, [opener = *this, stand_in = std::move(stand_in)] {
    guarded::run([&] { opener.give_back(stand_in); });
  });
}

}  // namespace key_focus
