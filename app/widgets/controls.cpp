/*
 * Paints the small controls and holds the colour helpers they mix with. A HoverLevel eases a
 * number between rest and hover and repaints its widget at each step; the paint events read that
 * number, blend the theme's colours by it and so follow a theme change at the next repaint.
 * Changes of state follow one pattern: store the value, call update(), and let paintEvent do the
 * drawing. FlowLayout stands apart: a single walk over its items either measures the wrapped
 * height or places them, so the two cannot disagree.
 */
#include "widgets/controls.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "look/anim.h"
#include "look/glass_paint.h"
#include "look/layer_cache.h"
#include "look/theme.h"
#include "widgets/key_focus.h"

namespace controls {

namespace {
// The order of the arguments decides what not-a-number becomes: std::min keeps its first argument,
// so it comes out as 1.
double clamp01(double v) { return std::max(0.0, std::min(1.0, v)); }
}  // namespace

// A given `alpha` is a fraction from 0 to 1 and replaces the alpha parsed from the text instead of
// scaling it.
QColor _color(const QString& value, std::optional<double> alpha) {
  QColor c = glass_paint::_parse_color(value);
  if (alpha) c.setAlphaF(static_cast<float>(clamp01(*alpha)));
  return c;
}

QColor rgba(const QColor& color, double alpha) {
  QColor c = color;
  c.setAlpha(std::isnan(alpha) ? 0 : static_cast<int>(std::clamp(alpha, 0.0, 255.0)));
  return c;
}

QColor rgba(const QString& color, double alpha) { return rgba(_color(color), alpha); }

// Blends each channel, alpha included, and clamps `t` so an overshooting ease cannot push a
// channel out of range. Halves round to the even number in the default rounding mode: 10 to 20 at
// 0.25 is 12.5 and gives 12.
QColor _lerp(const QColor& a, const QColor& b, double t) {
  t = clamp01(t);
  auto ch = [t](int x, int y) { return static_cast<int>(std::nearbyint(x + (y - x) * t)); };
  return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()), ch(a.alpha(), b.alpha()));
}

double contrast(const QColor& a, const QColor& b) { return glass_paint::contrast(a, b); }

QColor readable(const QColor& ink, const QColor& ground, const QColor& text, double ratio) {
  return glass_paint::readable(ink, ground, text, ratio);
}

// Counts the widget itself as well as its ancestors; null gives 0.
int glass_depth(const QWidget* widget) {
  int panels = 0;
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (w->property(glass_paint::PANEL_PROPERTY).toBool()) ++panels;
  return panels;
}

QColor glass_ink(const QColor& ink, const QWidget* widget) {
  // Asked at every paint of every card: the ancestors are walked only where the depth counts.
  if (!theme::tahoe()) return ink;
  return glass_paint::on_glass(ink, theme::current_tokens(), true, glass_depth(widget));
}

}  // namespace controls

using controls::_color;
using controls::_lerp;

namespace {
// An easing owned by `owner` that first stops the one it replaces.
anim::VariantOptions options(QObject* owner, const QPointer<QVariantAnimation>& previous) {
  anim::VariantOptions o;
  o.parent = owner;
  o.previous = previous.data();
  return o;
}
}  // namespace

// ---- HoverLevel -------------------------------------------------------------------------------

HoverLevel::HoverLevel(QWidget* widget) : widget_(widget) { widget_->setAttribute(Qt::WA_Hover, true); }

// Starts from the level reached so far, so a pointer that leaves halfway through the ease turns it
// back without a jump.
void HoverLevel::animate_to(double target, int duration) {
  anim_ = anim::animate_variant(
      level_, target, duration,
      [this](double v) {
        level_ = v;
        widget_->update();
      },
      options(widget_, anim_));
}

// The ease is stopped first, or its next step would overwrite the level set here.
void HoverLevel::set(double level) {
  anim::_stop(QPointer<QAbstractAnimation>(anim_.data()));
  level_ = level;
  widget_->update();
}

// ---- ChipButton -------------------------------------------------------------------------------

ChipButton::ChipButton(const QString& text, QWidget* parent, int height)
    : Hovering<QPushButton>(text, parent), height_(height != 0 ? height : HEIGHT) {
  setObjectName(QStringLiteral("chipButton"));
  // The base constructor can already have taken a mnemonic from an ampersand in the text; the
  // empty sequence clears it, as setText does.
  setShortcut(QKeySequence());
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  key_focus::wear_ring(this);
  setFixedHeight(height_);
}

// Both sizeHint and paintEvent use this font, so the width measured is that of the text drawn.
QFont ChipButton::_font() const {
  QFont f = font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  return f;
}

// A text 40 pixels wide asks for 66, leaving 13 on each side; one of 10 would ask for 36 and gets
// the floor of 48.
QSize ChipButton::sizeHint() const {
  const int w = QFontMetrics(_font()).horizontalAdvance(text()) + 26;
  return QSize(std::max(w, 48), height_);
}

QSize ChipButton::minimumSizeHint() const { return sizeHint(); }

void ChipButton::setText(const QString& text) {
  QPushButton::setText(text);
  // A chip's text is a name (a list's, a day's), never a mnemonic: "R&D" must not take Alt+D.
  setShortcut(QKeySequence());
  updateGeometry();
}

// The capsule is painted half a pixel in from every edge, so its height is one less than the
// chip's: 30 gives 14.5. Keep it in step with the radius in paintEvent.
double ChipButton::corner_radius() const { return (height_ - 1.0) / 2.0; }

void ChipButton::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in, the one-pixel outline lies wholly inside the widget instead of being clipped
  // at its edge.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = r.height() / 2.0;
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  const bool checked = isChecked();
  const double h = hover_.level();

  // The capsule is copied from a kept picture: filling a path hands its spans to Qt's painting
  // threads, and a hundred chips spend more time waiting on them than painting.
  const auto capsule = [&](QPainter& q) {
    // A checked chip has the same colour at both ends, so hovering changes only an unchecked one.
    QColor rest = checked ? _color(t.chip_active) : _color(t.chip);
    QColor hovered = checked ? _color(t.chip_active) : _color(t.glass_hover);
    QColor fill = _lerp(rest, hovered, h);
    if (isDown()) fill = _lerp(fill, QColor(0, 0, 0, 90), 0.25);
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5f);
    q.fillPath(path, fill);

    const QColor edge = checked ? _color(t.accent, 0.9) : _lerp(_color(t.border), _color(t.border_strong), h);
    q.setBrush(Qt::NoBrush);
    q.setPen(QPen(edge, 1.0));
    q.drawPath(path);
  };
  // The key has to name whatever the capsule's colours depend on, states and theme tokens alike. A
  // new input to the lambda belongs here too, or a picture kept for another state would be shown.
  layer_cache::Key key("chip capsule");
  key.add(checked).add(h).add(isDown()).add(isEnabled());
  for (const QString* token : {&t.chip, &t.chip_active, &t.glass_hover, &t.accent, &t.border, &t.border_strong})
    key.add(*token);
  // While the hover eases, each frame has a level of its own and would fill the cache with
  // pictures used once, so it is painted directly. The same call also covers a cache that declines
  // to paint.
  if (hover_.easing() || !layer_cache::paint(p, r, key, capsule)) capsule(p);

  p.setFont(_font());
  p.setPen(checked ? _color(t.accent) : _color(t.text));
  // Drawn without Qt::TextShowMnemonic, so an ampersand in a name shows as itself.
  p.drawText(r, Qt::AlignCenter, text());

  if (focusPolicy() & Qt::TabFocus) key_focus::paint_ring(p, *this, QRectF(rect()), height() / 2.0);
}

// ---- RoundIconButton --------------------------------------------------------------------------

RoundIconButton::RoundIconButton(const QString& glyph, int size, QWidget* parent)
    : Hovering<QAbstractButton>(parent), glyph_(glyph) {
  setFixedSize(size, size);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

void RoundIconButton::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double h = hover_.level();
  // A press shows the disc even without hover: at level 0 it has 0.4 * 1.4 = 0.56 of the token's
  // alpha, at level 1 it would have 1.4 times and is capped at opaque.
  if (h > 0.01 || isDown()) {
    QColor disc = _color(t.glass_hover);
    const double f = isDown() ? 1.4 : 1.0;
    disc.setAlphaF(static_cast<float>(std::min(1.0, disc.alphaF() * (0.4 + 0.6 * h) * f)));
    QPainterPath path;
    path.addEllipse(r);
    p.fillPath(path, disc);
  }
  const QColor ink = _lerp(_color(t.text_muted), _color(t.text), h);
  const QPointF c = r.center();
  // Any glyph name but "plus" gets the three dots. The plus scales with the button (a size of 28
  // gives arms of about 6 pixels); the dots keep their size and spacing.
  if (glyph_ == QLatin1String("plus")) {
    QPen pen(ink, 1.7);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const double s = 0.23 * r.width();
    p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x(), c.y() + s));
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (int dx : {-5, 0, 5}) p.drawEllipse(QRectF(c.x() + dx - 1.4, c.y() - 1.4, 2.8, 2.8));
  }
}

// ---- ChevronButton ----------------------------------------------------------------------------

ChevronButton::ChevronButton(bool expanded, QWidget* parent)
    : Hovering<QAbstractButton>(parent), open_(expanded ? 1.0 : 0.0) {
  setFixedSize(24, 24);
  setCursor(Qt::PointingHandCursor);
  // Neither Tab nor a click moves the keyboard focus here.
  setFocusPolicy(Qt::NoFocus);
}

void ChevronButton::set_expanded(bool expanded, bool animate) {
  const double target = expanded ? 1.0 : 0.0;
  if (!animate) {
    // A turn left running would overwrite the jump at its next step.
    anim::_stop(QPointer<QAbstractAnimation>(open_anim_.data()));
    open_ = target;
    update();
    return;
  }
  // Turns from the angle on screen, so a second toggle during the turn reverses it smoothly.
  open_anim_ = anim::animate_variant(
      open_, target, anim::SNAP,
      [this](double v) {
        open_ = v;
        update();
      },
      options(this, open_anim_));
}

void ChevronButton::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double h = hover_.level();
  if (h > 0.01) {
    QColor disc = _color(t.glass_hover);
    disc.setAlphaF(static_cast<float>(disc.alphaF() * h));
    QPainterPath path;
    path.addEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    p.fillPath(path, disc);
  }
  // The origin goes to the centre first, so the stroke below, given around (0, 0), turns in place.
  // It points right at 0 and, since Qt's positive angles are clockwise on screen, down at 1.
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(90.0 * open_);
  QPen pen(_lerp(_color(t.text_muted), _color(t.text), h), 1.8);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  QPainterPath stroke(QPointF(-2.2, -4.2));
  stroke.lineTo(2.2, 0);
  stroke.lineTo(-2.2, 4.2);
  p.drawPath(stroke);
}

// ---- ProgressBar ------------------------------------------------------------------------------

ProgressBar::ProgressBar(const QString& color, QWidget* parent) : QWidget(parent), color_(color) {
  setFixedHeight(5);
  // Clicks and hovers pass through to the widget beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

// Fractions are cut, not rounded: 99.9 is kept as 99, so the bar is full only at 100.
void ProgressBar::set_value(double value) {
  // NaN reads as 0; the clamp comes before the cast so a huge value cannot overflow it.
  const double v = std::isnan(value) ? 0.0 : std::trunc(std::max(0.0, std::min(100.0, value)));
  value_ = static_cast<int>(v);
  update();
}

void ProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint_bar(p, QRectF(rect()), value_, color_);
}

// Works from its arguments alone, so it can draw a bar inside another widget's painting; the save
// and restore hand the painter back as it came. `value` is a percentage that should not exceed
// 100, as it is not clamped here.
void ProgressBar::paint_bar(QPainter& p, const QRectF& r, int value, const QString& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const double radius = r.height() / 2.0;
  QPainterPath track;
  track.addRoundedRect(r, radius, radius);
  p.fillPath(track, QColor(255, 255, 255, 22));
  if (value > 0) {
    // Never narrower than it is high, so the rounded ends stay whole: on a 200 by 5 bar, 1 percent
    // would be 2 pixels wide and is drawn 5 wide.
    const double w = std::max(r.height(), r.width() * value / 100.0);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(r.left(), r.top(), w, r.height()), radius, radius);
    p.fillPath(fill, _color(color.isEmpty() ? theme::current_tokens().accent : color));
  }
  p.restore();
}

// ---- FlowLayout -------------------------------------------------------------------------------

FlowLayout::FlowLayout(QWidget* parent, int h_spacing, int v_spacing) : QLayout(parent), h_(h_spacing), v_(v_spacing) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, though not the widgets inside them. The loop ends because takeAt
// gives null once the list is empty.
FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

int FlowLayout::count() const { return static_cast<int>(items_.size()); }

// Qt walks a layout by raising the index until it gets null, so an index past the end must be
// answered, not asserted.
QLayoutItem* FlowLayout::itemAt(int index) const { return index >= 0 && index < count() ? items_.at(index) : nullptr; }

// The caller owns the item from here on.
QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  return items_.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

// A dry run of the same walk: nothing is moved.
int FlowLayout::heightForWidth(int width) const { return _layout(QRect(0, 0, width, 0), false); }

void FlowLayout::setGeometry(const QRect& rect) {
  // The base keeps the rectangle that geometry() reports.
  QLayout::setGeometry(rect);
  _layout(rect, true);
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

// The largest single item, not the sum, since items can wrap to one on each line. The height for a
// real width comes from heightForWidth.
QSize FlowLayout::minimumSize() const {
  QSize size(-1, -1);
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// Fills lines from left to right and returns the height used, margins included. With a width of
// 100, spacings of 8 and 6 and three items of 40 by 20, two fit (0 to 40, 48 to 88), the third
// would end at 136 and goes to y = 26, and the height is 46.
int FlowLayout::_layout(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  int x = area.left();
  int y = area.top();
  int line = 0;
  for (QLayoutItem* item : items_) {
    // A hidden widget's item takes neither room nor spacing.
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // QRect::right() is one less than the true edge, hence the 1: an item that fits exactly stays.
    // The test on `line` keeps an item wider than the area from wrapping off a line that is still
    // empty.
    if (x + hint.width() > area.right() + 1 && line > 0) {
      x = area.left();
      y += line + v_;
      line = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + h_;
    line = std::max(line, hint.height());
  }
  // The last line has not been added to y yet. Taking off the top makes the result a height,
  // wherever the rectangle lies.
  return y + line - rect.top() + m.bottom();
}
