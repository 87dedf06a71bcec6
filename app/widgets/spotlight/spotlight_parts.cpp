/*
 * Paints and animates the small widgets of the search overlay. A setter stores the new content,
 * fixes the widget's size and starts an animation, whose callback writes a single progress number
 * and asks for a repaint; paintEvent then derives the whole frame from that number. Each animation
 * has a kept handle, and the running one is stopped before its successor starts, or two would
 * write the same number in turn. Theme colours for the painted parts are looked up while painting
 * rather than stored, so a repaint is enough to pick up another theme.
 */
#include "widgets/spotlight/spotlight_parts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "cloud/limits.h"
#include "look/anim.h"
#include "look/glass_paint.h"
#include "look/layer_cache.h"
#include "rules/code_point_limit.h"
#include "rules/floor_division.h"
#include "widgets/painted_text.h"
#include "widgets/spotlight/spotlight_motion.h"

namespace spotlight {

namespace {

QColor alpha(const QString& color, double a) {
  QColor c(color);
  c.setAlphaF(a);
  return c;
}

}  // namespace

// Draws with the caller's pen and brush. The circle sits a quarter radius up and left and the
// handle ends 1.25 radii down and right, so the whole figure is centred: radius 6 spans 7.5 pixels
// each way. The handle starts about 1.06 radii from the circle's own centre, just outside the rim.
void paint_lens(QPainter& painter, QPointF center, double radius) {
  const double r = radius;
  painter.drawEllipse(QPointF(center.x() - 0.25 * r, center.y() - 0.25 * r), r, r);
  const QPointF start(center.x() + 0.5 * r, center.y() + 0.5 * r);
  painter.drawLine(start, QPointF(start.x() + 0.75 * r, start.y() + 0.75 * r));
}

// ---- ValuePill --------------------------------------------------------------------------

ValuePill::ValuePill(QWidget* parent) : QWidget(parent) {
  setFixedHeight(HEIGHT);
  setCursor(Qt::PointingHandCursor);
}

QFont ValuePill::_font() const { return sized_font(font(), 13, QFont::DemiBold); }

void ValuePill::_tick(double value) {
  t_ = value;
  update();
}

void ValuePill::set_value(const QString& text, const PillOptions& options) {
  // Label and direction don't count as a change: a call that alters only those leaves the pill as
  // it is.
  if (text == text_ && options.color == color_ && options.on == on_) return;
  // The outgoing text and dot colour are kept for the roll. The on state is not, so the body and
  // the ink switch at once.
  old_ = text_;
  old_glyphs_ = text_glyphs_;
  old_color_ = color_;
  text_ = text;
  text_glyphs_ = QStaticText(text);
  // Without this, a value that looks like markup could be laid out as rich text.
  text_glyphs_.setTextFormat(Qt::PlainText);
  color_ = options.color;
  label_ = options.label;
  dir_ = options.direction;
  on_ = options.on;
  setAccessibleName(label_.isEmpty() ? text_ : label_ + QStringLiteral(": ") + text_);
  // Measures the new text and label, so it has to come after both are stored.
  _fit();
  _stop(anim_);
  // A first value has nothing to roll away from. At 1 the new text stands in place at full
  // strength and the old one is skipped.
  if (!options.animate || old_.isEmpty()) {
    t_ = 1.0;
    update();
    return;
  }
  // A change in mid-roll starts over from the value just replaced, shown in full; the one before
  // it is dropped.
  t_ = 0.0;
  anim_ = _anim(this, _ms(ROLL_MS), [this](double v) { _tick(v); });
}

int ValuePill::wanted_width() const {
  const QString caption = label_.isEmpty() ? QString() : label_ + QStringLiteral("  ");
  // The 28 is the 14 pixel margin on either side, and the 16 makes room for the dot. Text 40 wide
  // gives 68, or 84 with a dot; text 30 wide gives 58 and is raised to 64.
  const int w = QFontMetrics(_font()).horizontalAdvance(caption + text_) + 28 + (is_set(color_) ? 16 : 0);
  return std::max(64, w);
}

void ValuePill::_fit() {
  const int w = wanted_width();
  // Stopped even when the width already fits, or a running glide would carry on to the previous
  // value's width.
  _stop(width_anim_);
  width_anim_ = nullptr;
  // Glides only a visible pill over a moderate distance; otherwise the width is set at once.
  if (!isVisible() || width() == w || std::abs(width() - w) > GLIDE_LIMIT) {
    setFixedWidth(w);
    return;
  }
  width_anim_ = _anim(
      this, _ms(ROLL_MS), [this](double v) { setFixedWidth(static_cast<int>(std::nearbyint(v))); },
      {.start = static_cast<double>(width()), .end = static_cast<double>(w)});
}

void ValuePill::mouseReleaseEvent(QMouseEvent* event) {
  // A slot on clicked may delete the pill while the signal is still being delivered, so the base
  // class is called only if it survived. A release outside the pill is no click, which lets a
  // press be dragged off and dropped.
  const QPointer<ValuePill> self(this);
  if (rect().contains(event->position().toPoint())) emit clicked();
  if (self) QWidget::mouseReleaseEvent(event);
}

void ValuePill::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half pixel inset keeps the one pixel outline, which straddles its path, inside the widget.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The body is copied from a kept picture: filling a path hands its spans to Qt's painting
  // threads, which costs a roll frame more than all the rest.
  const auto body = [&](QPainter& q) {
    q.setBrush(on_ ? alpha(t.accent, 0.18) : alpha(t.surface_2, 0.7));
    q.setPen(QPen(on_ ? alpha(t.accent, 0.55) : QColor(t.line), 1.0));
    q.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  };
  layer_cache::Key key("spotlight pill body");
  // Holds the state and the colours that body reads. Whatever else body comes to depend on must be
  // added here too, or a kept picture could be shown for the wrong look.
  key.add(on_).add(t.accent).add(t.surface_2).add(t.line);
  if (!layer_cache::paint(p, r.adjusted(-0.5, -0.5, 0.5, 0.5), key, body)) body(p);
  // Rolling text is cut off inside the outline instead of sliding across it.
  p.setClipRect(r.adjusted(1, 1, -1, -1));

  const QFont value_font = _font();
  // With reduced motion the shift is zero and the roll becomes a plain cross-fade.
  const QPoint dir = anim::reduce_motion() ? QPoint(0, 0) : dir_;
  const double sx = 0.6 * r.width(), sy = 0.8 * r.height();
  double x = 14.0;
  if (!label_.isEmpty()) {
    QFont caption = value_font;
    caption.setWeight(QFont::Normal);
    const QString shown = label_ + QStringLiteral("  ");
    p.setFont(caption);
    p.setPen(QColor(t.text_muted));
    p.drawText(QRectF(x, 0, r.width(), r.height()), Qt::AlignVCenter, shown);
    x += QFontMetricsF(caption).horizontalAdvance(shown);
  }
  p.setFont(value_font);
  const QColor ink(on_ ? t.text : t.text_muted);
  struct Pass {
    const QString& text;
    const QStaticText& glyphs;
    const std::optional<QString>& color;
    double shift, opacity;
  };
  // Both passes move the same way along dir, the old one leaving as the new one arrives. With t_
  // at 0.25, dir (0, 1) and sy 24, the old text sits 6 pixels up at opacity 0.75 and the new one
  // 18 pixels down at 0.25.
  const Pass passes[] = {{old_, old_glyphs_, old_color_, -t_, 1.0 - t_}, {text_, text_glyphs_, color_, 1.0 - t_, t_}};
  // A line centred in r's height, as Qt::AlignVCenter places it.
  const double line_top = (r.height() - QFontMetricsF(value_font).height()) / 2;
  for (const Pass& pass : passes) {
    if (pass.text.isEmpty() || pass.opacity <= 0.01) continue;
    // The dot and the text never overlap: fading each colour is the pass drawn at that opacity.
    const auto faded = [&](QColor c) {
      c.setAlphaF(c.alphaF() * pass.opacity);
      return c;
    };
    const double ox = dir.x() * pass.shift * sx, oy = dir.y() * pass.shift * sy;
    double start = x;
    if (is_set(pass.color)) {
      p.setPen(Qt::NoPen);
      p.setBrush(faded(QColor(*pass.color)));
      // The dot covers x to x + 8, which leaves 6 pixels before the text at x + 14.
      p.drawEllipse(QPointF(x + 4 + ox, r.center().y() + oy), 4.0, 4.0);
      start = x + 14;
    }
    p.setPen(faded(ink));
    p.drawStaticText(QPointF(start + ox, oy + line_top), pass.glyphs);
  }
}

// ---- ModeChip ---------------------------------------------------------------------------

ModeChip::ModeChip(QWidget* parent) : QWidget(parent) {
  setFixedHeight(HEIGHT);
  // Stays hidden until show_text gives it something to say.
  hide();
}

QFont ModeChip::_font() const { return sized_font(font(), 13, QFont::Bold); }

void ModeChip::_tick(double value) {
  pop_ = value;
  update();
}

void ModeChip::show_text(const QString& text) {
  text_ = text;
  setAccessibleName(text);
  // The text is painted centred, so the 22 becomes 11 pixels on each side.
  setFixedWidth(QFontMetrics(_font()).horizontalAdvance(text) + 22);
  show();
  _stop(anim_);
  pop_ = 0.0;
  // OutBack runs past its end before settling: pop_ peaks near 1.1, so the chip swells to about
  // 1.04 of its size and falls back.
  anim_ = _anim(this, _ms(POP_MS), [this](double v) { _tick(v); }, {.curve = QEasingCurve::OutBack});
}

void ModeChip::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = anim::reduce_motion() ? 1.0 : 0.6 + 0.4 * pop_;
  // Full opacity comes early, at pop_ of about 0.71. The clamp is needed because 1.4 × pop_ goes
  // above 1.
  p.setOpacity(std::clamp(1.4 * pop_, 0.0, 1.0));
  const QPointF c = QRectF(rect()).center();
  // Moving the centre to the origin, scaling and moving back makes the chip grow from its middle,
  // not from its top left corner.
  p.translate(c);
  p.scale(s, s);
  p.translate(-c);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(t.accent));
  p.drawRoundedRect(r, 8, 8);
  p.setFont(_font());
  p.setPen(QColor(t.bg));
  p.drawText(r, Qt::AlignCenter, text_);
}

// ---- RowList ----------------------------------------------------------------------------

RowList::RowList(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

int RowList::wanted_height() const {
  const int n = static_cast<int>(rows_.size());
  // The 8 is a margin of 4 above and below the rows, the same 4 that painting and _row_at start
  // from.
  return n == 0 ? 0 : std::min(n, MAX_ROWS) * ROW_H + 8;
}

void RowList::_fade_to(double value) {
  shown_ = value;
  update();
}

void RowList::_glide(double value) {
  hl_ = value;
  update();
}

void RowList::set_rows(std::vector<Row> rows) {
  // A glide still running would overwrite the highlight position reset below.
  _stop(hl_anim_);
  hl_anim_ = nullptr;
  // Only titles and subtitles decide whether the list fades in again. New rows that differ just in
  // colour, glyph or done state are repainted without a fade, though the selection still returns
  // to the first row.
  const bool changed = !std::equal(rows.begin(), rows.end(), rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
    return a.title == b.title && a.sub == b.sub;
  });
  rows_ = std::move(rows);
  current = 0;
  top_ = 0;
  hl_ = 0.0;
  setFixedHeight(wanted_height());
  setVisible(!rows_.empty());
  if (changed && !rows_.empty()) {
    _stop(fade_anim_);
    shown_ = 0.0;
    fade_anim_ = _anim(this, _ms(FADE_MS), [this](double v) { _fade_to(v); });
  }
  update();
}

void RowList::move(int step) {
  if (rows_.empty()) return;
  // Wraps at both ends: from row 0 of 5, a step of −1 gives 4, where the % operator would give −1.
  select(static_cast<int>(floor_division::floor_mod(static_cast<std::int64_t>(current) + step,
                                                    static_cast<std::int64_t>(rows_.size()))));
}

void RowList::select(int index) {
  if (rows_.empty()) return;
  // Compares the highlight too, so a call for the current row during a glide still goes on and
  // heads for that row's slot.
  if (index == current && hl_ == static_cast<double>(index - top_)) return;
  const int n = static_cast<int>(rows_.size());
  index = std::max(0, std::min(n - 1, index));
  current = index;
  // Scrolls by the least that brings the row into view. If MAX_ROWS were 6, selecting row 8 from
  // the top would set top_ to 3 and put the row in the last slot, 5.
  if (index < top_) top_ = index;
  else if (index >= top_ + MAX_ROWS) top_ = index - MAX_ROWS + 1;
  _stop(hl_anim_);
  // hl_ counts slots of the visible window, not rows, and may be fractional. Starting from its
  // present value lets a new selection take over a glide midway without a jump.
  hl_anim_ = _anim(this, _ms(GLIDE_MS), [this](double v) { _glide(v); },
                   {.start = hl_, .end = static_cast<double>(index - top_)});
  // The window may have scrolled under a highlight that keeps its slot: the glide between equal
  // values would show nothing, yet the row Return acts on must show at once.
  update();
}

std::optional<int> RowList::_row_at(double y) const {
  // Floors before converting: 2 pixels from the top edge is slot −1, which a bare cast would turn
  // into slot 0.
  const int i = static_cast<int>(std::floor((y - 4) / ROW_H)) + top_;
  if (i >= 0 && i < static_cast<int>(rows_.size())) return i;
  return std::nullopt;
}

void RowList::mouseMoveEvent(QMouseEvent* event) {
  // Movement within the current row is ignored, so it doesn't restart the glide on every mouse
  // event.
  if (const auto row = _row_at(event->position().y()); row && *row != current) select(*row);
  QWidget::mouseMoveEvent(event);
}

void RowList::mouseReleaseEvent(QMouseEvent* event) {
  // A slot on activated may delete the list, so it is checked before the base class is called.
  const QPointer<RowList> self(this);
  if (const auto row = _row_at(event->position().y())) emit activated(*row);
  if (self) QWidget::mouseReleaseEvent(event);
}

void RowList::wheelEvent(QWheelEvent* event) {
  // The wheel moves the selection by one row per event, whatever the size of the delta, and the
  // window follows through select. A list that fits entirely doesn't react.
  if (static_cast<int>(rows_.size()) > MAX_ROWS) move(event->angleDelta().y() > 0 ? -1 : 1);
  // Accepted even when nothing moved, so the wheel doesn't pass on to the widget behind.
  event->accept();
}

void RowList::_paint_glyph(QPainter& painter, const QString& glyph, const QRectF& rect, const theme::ThemeTokens& t) {
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(alpha(t.accent, 0.22));
  painter.drawRoundedRect(rect, 8, 8);
  QPen pen(QColor(t.text), 1.8);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const QPointF c = rect.center();
  // Any glyph other than a plus is drawn as the lens.
  if (glyph == QStringLiteral("+")) {
    painter.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
  } else {
    paint_lens(painter, c, 4.6);
  }
  painter.restore();
}

void RowList::paintEvent(QPaintEvent*) {
  if (rows_.empty()) return;
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(shown_);
  // The rows rise into place as they fade in: at shown_ 0.5 they sit 3 pixels low.
  p.translate(0, (1.0 - shown_) * (anim::reduce_motion() ? 0.0 : 6.0));
  const int w = width();
  p.setPen(Qt::NoPen);
  p.setBrush(alpha(t.accent, 0.16));
  // Painted before the rows so that it lies beneath their text, and placed between two slots while
  // it glides.
  p.drawRoundedRect(QRectF(4, 4 + ROW_H * hl_, w - 8, 44), 10, 10);

  const QFont title_font = sized_font(font(), 14, QFont::DemiBold);
  const QFont sub_font = sized_font(font(), 12);
  const QFontMetricsF title_metrics(title_font);
  const int last = std::min(static_cast<int>(rows_.size()), top_ + MAX_ROWS);
  for (int index = top_; index < last; ++index) {
    const Row& row = rows_[static_cast<std::size_t>(index)];
    const double y = 4 + ROW_H * (index - top_);
    double x = 16;
    // A glyph takes precedence over a colour dot. Text starts 12 pixels after the mark: at 54
    // behind a glyph tile covering 16 to 42, at 38 behind a dot covering 16 to 26, and at 16 with
    // no mark.
    if (!row.glyph.empty()) {
      _paint_glyph(p, QString::fromStdString(row.glyph), QRectF(16, y + 9, 26, 26), t);
      x = 54;
    } else if (row.color && !row.color->empty()) {
      const QColor mark(QString::fromStdString(*row.color));
      // A done row gets a hollow ring in place of a filled dot.
      if (row.done) {
        p.setPen(QPen(mark, 1.6));
        p.setBrush(Qt::NoBrush);
      } else {
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
      }
      p.drawEllipse(QPointF(21, y + 22), 5, 5);
      x = 38;
    }
    // Titles come from other devices and feeds: drawn as text only, on one line.
    const QString title = title_metrics.elidedText(QString::fromStdString(row.title).simplified(), Qt::ElideRight,
                                                   static_cast<int>(w - x - 20));
    const QColor title_ink(row.done ? t.text_muted : t.text);
    p.setFont(title_font);
    p.setPen(title_ink);
    if (!row.sub.empty()) {
      p.drawText(QRectF(x, y + 5, w - x - 16, 20), Qt::AlignVCenter, title);
      if (row.done) {
        p.setPen(QPen(QColor(t.text_muted), 1.2));
        // Measured on the elided title, so the stroke ends where the visible text does.
        p.drawLine(QPointF(x, y + 15.5), QPointF(x + title_metrics.horizontalAdvance(title), y + 15.5));
      }
      p.setFont(sub_font);
      p.setPen(QColor(t.text_muted));
      p.drawText(QRectF(x, y + 23, w - x - 16, 18), Qt::AlignVCenter, QString::fromStdString(row.sub));
    } else {
      p.drawText(QRectF(x, y, w - x - 16, 44), Qt::AlignVCenter, title);
    }
  }
}

// ---- SearchLine and Lens ----------------------------------------------------------------

SearchLine::SearchLine(QWidget* parent) : QLineEdit(parent) {
  setFont(sized_font(font(), 20));
  setFrame(false);
  // Counted in code points: setMaxLength counts UTF-16 units and would split a pasted emoji.
  setValidator(new code_points::LimitValidator(cloud::limits::TITLE, this));
  setAttribute(Qt::WA_MacShowFocusRect, false);
  setStyleSheet(SHEET);
}

std::optional<QRect> SearchLine::ghost_rect() const {
  // The suggestion continues the typed text, so it shows only with the caret at the very end and
  // nothing selected; anywhere else it would cover typed characters.
  if (ghost.isEmpty() || cursorPosition() != text().size() || hasSelectedText()) return std::nullopt;
  const int x = cursorRect().center().x() + 1;
  return QRect(x, 0, width() - x, height());
}

void SearchLine::paintEvent(QPaintEvent* event) {
  // The line edit paints itself first and the ghost goes on top. It is only painted, never put
  // into text(), so readers of the field get just what was typed.
  QLineEdit::paintEvent(event);
  const auto at = ghost_rect();
  if (!at) return;
  QPainter p(this);
  p.setPen(alpha(theme::current_tokens().text_muted, 0.7));
  p.setFont(font());
  p.drawText(*at, Qt::AlignVCenter, ghost);
}

Lens::Lens(QWidget* parent) : QWidget(parent) { setFixedSize(24, 24); }

void Lens::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor(theme::current_tokens().text_muted), 2.0);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  // Radius 6 spans 4.5 to 19.5 of the 24 pixel square, which leaves room for the 2 pixel pen.
  paint_lens(p, QPointF(12, 12), 6.0);
}

// ---- GlassPanel and KeysHint ------------------------------------------------------------

void GlassPanel::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const bool glass = theme::tahoe();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(r, RADIUS, RADIUS);
  // The fill lets more through in the glass look, 0.9 against 0.97.
  p.fillPath(shape, alpha(t.bg_elevated, glass ? 0.9 : 0.97));
  if (glass) {
    glass_paint::PanelOptions o;
    o.radius = RADIUS;
    glass_paint::paint_glass_panel(p, r, o);
  }
  p.setPen(QPen(QColor(t.line_strong), 1.0));
  p.setBrush(Qt::NoBrush);
  // The outline comes last, or the fill and the glass would cover its inner half.
  p.drawPath(shape);
}

KeysHint::KeysHint(QWidget* parent) : QWidget(parent) { setFixedHeight(HEIGHT); }

QFont KeysHint::_font(bool bold) const { return sized_font(font(), 11, bold ? QFont::Bold : QFont::Normal); }

void KeysHint::set_keys(Keys keys) {
  keys_ = std::move(keys);
  const QFontMetrics plain(_font(false)), bold(_font(true));
  int w = 4;
  QStringList spoken;
  for (const auto& [key, word] : keys_) {
    // Must add up the same pieces as paintEvent, or the last hint is cut off or trailed by a gap.
    // A key 10 wide with a word 30 wide takes 54, so one pair makes the widget 58 wide and two
    // make it 112.
    w += bold.horizontalAdvance(key) + plain.horizontalAdvance(QStringLiteral(" ") + word) + 14;
    spoken << key + QStringLiteral(" ") + word;
  }
  setFixedWidth(w);
  setAccessibleName(spoken.join(QStringLiteral(", ")));
  update();
}

void KeysHint::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont bold = _font(true), plain = _font(false);
  const QFontMetrics bold_m(bold), plain_m(plain);
  double x = 2.0;
  for (const auto& [key, word] : keys_) {
    p.setFont(bold);
    p.setPen(QColor(t.text_muted));
    p.drawText(QRectF(x, 0, 200, height()), Qt::AlignVCenter, key);
    // Advances by the measured width; the 200 in the rectangle is only room to draw in.
    x += bold_m.horizontalAdvance(key);
    const QString spaced = QStringLiteral(" ") + word;
    p.setFont(plain);
    p.setPen(QColor(t.text_dim));
    p.drawText(QRectF(x, 0, 200, height()), Qt::AlignVCenter, spaced);
    x += plain_m.horizontalAdvance(spaced) + 14;
  }
}

}  // namespace spotlight
