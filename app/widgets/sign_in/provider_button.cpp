/*
 * Paints a pill-shaped button and moves it in answer to input. Pointer events and the Return and
 * Enter keys give _glide new targets; it carries state_ towards them and asks for repaints, while
 * focus events switch the ring directly. paintEvent turns state_ and the widget's rect into
 * figures through the free functions, then draws body, mark, label and ring in that order. The
 * body and the mark may be copied from layer_cache instead of being drawn again.
 */
#include "widgets/sign_in/provider_button.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>

#include "look/anim.h"
#include "look/layer_cache.h"
#include "system/diagnostics.h"
#include "widgets/controls.h"

namespace login_parts {

namespace {

constexpr double MARK = 20.0;
constexpr double GAP = 12.0;
const QColor SHADE(0x00, 0x08, 0x14);

}  // namespace

PillGeometry pill_geometry(const QRectF& widget_rect, double hover, double press) {
  const double lift = 2.0 * hover * (1.0 - press);
  const double scale = 1.0 - 0.025 * press;
  const QRectF full = widget_rect.adjusted(4.0, 3.0, -4.0, -5.0);
  QRectF pill(0.0, 0.0, full.width() * scale, full.height() * scale);
  // In a 300 × 60 widget the resting pill is 292 × 52 with its centre at y = 29. Full hover raises
  // the centre to 27; a full press brings it back to 29 and shrinks the pill to 284.7 × 50.7.
  pill.moveCenter(QPointF(full.center().x(), full.center().y() - lift));
  const double radius = pill.height() / 2.0;
  const double drop = 1.0 + 1.5 * lift;
  const double depth = 0.7 + 0.5 * hover;
  auto shadow = [&](double grow, double alpha) {
    // Each shadow grows only half as much at the top as at the sides and bottom, so it weighs
    // downward. Depth runs from 0.7 to 1.2 with hover, which takes the innermost alpha of 40 from
    // 28 to 48.
    return PillShadow{pill.translated(0.0, drop).adjusted(-grow, -grow * 0.5, grow, grow), radius + grow,
                      controls::rgba(SHADE, alpha * depth)};
  };
  return {pill,
          radius,
          lift,
          drop,
          {shadow(5.0, 16), shadow(3.0, 26), shadow(1.5, 40)},
          controls::rgba(Qt::white, 40 + 50 * hover)};
}

QColor pill_fill(const QColor& fill, double hover, bool enabled) {
  QColor out = fill;
  if (hover != 0.0) {
    const bool dark = fill.lightness() < 128;
    // 100 means no change to lighter() and darker(). Below a hover of 1/6 on a dark fill, or 1/4
    // on a light one, n is 0 and the colour is kept exactly.
    const int n = static_cast<int>((dark ? 6.0 : 4.0) * hover);
    if (n != 0) out = dark ? fill.lighter(100 + n) : fill.darker(100 + n);
  }
  if (!enabled) out.setAlpha(110);
  return out;
}

PillContent pill_content(const QRectF& pill, int text_width) {
  // A text 100 px wide makes a group of 20 + 12 + 100 = 132, so the mark starts 66 px left of the
  // centre. The label box's 4 spare pixels are not counted and lie to the right.
  const double left = pill.center().x() - (MARK + GAP + text_width) / 2.0;
  return {QRectF(left, pill.center().y() - MARK / 2.0, MARK, MARK),
          QRectF(left + MARK + GAP, pill.top(), text_width + 4.0, pill.height())};
}

QRectF focus_ring(const QRectF& pill) { return pill.adjusted(-3.5, -3.5, 3.5, 3.5); }

QColor focus_ring_color() { return controls::rgba(Qt::white, 170); }

ProviderButton::ProviderButton(const cloud::providers::AuthProvider& provider) : provider_(provider) {
  setText(provider_.button_label);
  setAccessibleName(provider_.button_label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  // The extra 8 px are the 3 above and 5 below the pill that pill_geometry leaves free.
  setMinimumHeight(HEIGHT + 8);
  // Built after setText, since it takes the text from text().
  label_ = PaintedText(text(), _font(), false);
}

QSize ProviderButton::sizeHint() const { return {300, HEIGHT + 8}; }

QFont ProviderButton::_font() const { return sized_font(font(), 15, QFont::DemiBold); }

void ProviderButton::_glide(std::optional<double> hover, std::optional<double> press, int ms) {
  // Copied so that a glide that overtakes another leaves from the amounts reached so far, without
  // a jump. An amount not given has its present value as its target: a press while hover stands at
  // 0.4 holds it there until the next enter or leave, the only events that name hover.
  const State from = state_;
  const double to_hover = hover.value_or(from.hover);
  const double to_press = press.value_or(from.press);
  anim::VariantOptions options;
  options.parent = this;
  options.previous = glide_.data();
  options.easing = QEasingCurve::OutQuint;
  glide_ = anim::animate_variant(
      0.0, 1.0, ms,
      [this, from, to_hover, to_press](double f) {
        state_.hover = from.hover + (to_hover - from.hover) * f;
        state_.press = from.press + (to_press - from.press) * f;
        update();
      },
      options);
}

void ProviderButton::enterEvent(QEnterEvent* event) {
  _glide(1.0, std::nullopt);
  QAbstractButton::enterEvent(event);
}

void ProviderButton::leaveEvent(QEvent* event) {
  _glide(0.0, 0.0);
  QAbstractButton::leaveEvent(event);
}

// Any mouse button plays the press; the base class clicks only for the left one.
void ProviderButton::mousePressEvent(QMouseEvent* event) {
  // A button that already holds focus gets no focusInEvent from a click, so the ring is cleared
  // here.
  state_.ring = false;
  _glide(std::nullopt, 1.0, 80);
  QAbstractButton::mousePressEvent(event);
}

void ProviderButton::mouseReleaseEvent(QMouseEvent* event) {
  _glide(std::nullopt, 0.0, 220);
  QAbstractButton::mouseReleaseEvent(event);
}

void ProviderButton::focusInEvent(QFocusEvent* event) {
  // Any reason but the mouse counts, including focus that returns when the window is activated.
  state_.ring = event->reason() != Qt::MouseFocusReason;
  QAbstractButton::focusInEvent(event);
  update();
}

void ProviderButton::focusOutEvent(QFocusEvent* event) {
  state_.ring = false;
  QAbstractButton::focusOutEvent(event);
  update();
}

void ProviderButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QAbstractButton::keyPressEvent(event);  // Space presses and clicks the base class's way
    return;
  }
  event->accept();
  // The press shows at once and the click does not wait for it, so every auto-repeated press
  // clicks once. A receiver may switch panels and free this button inside click().
  _glide(std::nullopt, 1.0, 0);
  const QPointer<ProviderButton> self(this);
  click();
  if (self) _glide(std::nullopt, 0.0, 220);
}

void ProviderButton::changeEvent(QEvent* event) {
  // _font() derives from the widget's font, so the label must be rebuilt with it. A changed text
  // needs nothing here, as paintEvent hands it over.
  if (event->type() == QEvent::FontChange) label_ = PaintedText(text(), _font(), false);
  QAbstractButton::changeEvent(event);
}

void ProviderButton::paint_mark(QPainter& painter, const QRectF& square) const {
  if (!provider_.paint_mark) return;
  // Exceptions must not leave a Qt event handler: one from the mark is logged here, and paintEvent
  // goes on to the label.
  try {
    layer_cache::Key key("provider mark");
    // The key has to name whatever alters the mark's look; an input left out would bring back a
    // picture made for another value.
    key.add(provider_.id).add(provider_.button_bg).add(provider_.button_fg).add(square.width());
    if (layer_cache::paint(painter, square, key, [&](QPainter& p) { provider_.paint_mark(p, square); })) return;
    // Where a copied picture could differ: recorded first, so a mark that fails half way leaves
    // this painter's state as it was.
    QPicture picture;
    {
      // Ends with the inner block, which completes the recording before the picture is played.
      QPainter recorder(&picture);
      recorder.setRenderHint(QPainter::Antialiasing, true);
      provider_.paint_mark(recorder, square);
    }
    painter.drawPicture(QPointF(0.0, 0.0), picture);
  } catch (...) {
    diagnostics::logger().exception("uncaught exception");
  }
}

void ProviderButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const PillGeometry g = pill_geometry(QRectF(rect()), state_.hover, state_.press);

  const QColor fill = pill_fill(QColor(provider_.button_bg), state_.hover, isEnabled());
  const auto body = [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    for (const PillShadow& shadow : g.shadows) {
      p.setBrush(shadow.color);
      p.drawRoundedRect(shadow.rect, shadow.radius, shadow.radius);
    }
    p.setBrush(fill);
    p.drawRoundedRect(g.pill, g.radius, g.radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(g.highlight, 1.0));
    p.drawRoundedRect(g.pill.adjusted(0.5, 0.5, -0.5, -0.5), g.radius, g.radius);
  };
  // Held still (no glide running), the shadows and pill are copied from a kept picture: four
  // antialiased fills of the whole pill cost many times a chip. Frames of a glide, each in a
  // state of its own, are painted directly and keep nothing.
  layer_cache::Key key("provider pill");
  // rgba() carries the alpha, so enabled and disabled pills get separate pictures.
  key.add(state_.hover).add(state_.press).add(static_cast<int>(fill.rgba()));
  // The area needs both rects: at full hover the widest shadow starts 4 − 2.5 = 1.5 px below the
  // pill's top and would cut it off.
  if (glide_ || !layer_cache::paint(painter, g.shadows[0].rect.united(g.pill), key, body)) body(painter);

  // Handed over before advance() is read, because the current text's width places both the mark
  // and the label.
  label_.set_text(text());
  const PillContent content = pill_content(g.pill, label_.advance());
  paint_mark(painter, content.mark);
  label_.paint_line(painter, content.label, QColor(provider_.button_fg));

  if (state_.ring && hasFocus()) {
    const QRectF ring = focus_ring(g.pill);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(focus_ring_color(), 2.0));
    painter.drawRoundedRect(ring, ring.height() / 2.0, ring.height() / 2.0);
  }
}

}  // namespace login_parts
