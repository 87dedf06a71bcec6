/*
 * Sizes, words and paints three buttons of the summary header by hand. The pill turns its optional
 * count and its checked state into text and an accessible name in _refresh; its size hint and its
 * painting both read that text back, so they cannot disagree. The two icon buttons have a fixed
 * square side and add no state of their own. In each paint the lit state picks the stronger look,
 * and the focus ring comes last, over everything else.
 */
#include "views/header/header_buttons.h"

#include <QFontMetrics>
#include <QPainter>

#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "widgets/key_focus.h"
#include "widgets/overview.h"
#include "widgets/spotlight/spotlight_parts.h"

using guarded::guarded_connect;

namespace {

constexpr int ICON_SIDE = 30;

QFont pill_font(const QWidget& w) { return overview::_font(12, QFont::DemiBold, w.font()); }

// The alpha replaces the colour's own instead of scaling it; c is a copy, so the caller's colour
// stays as it was.
QColor with_alpha(QColor c, double alpha) {
  c.setAlphaF(alpha);
  return c;
}

}  // namespace

// ---- CompletedPill ---------------------------------------------------------------------------

CompletedPill::CompletedPill(QWidget* parent) : LitButton(parent) {
  setCheckable(true);
  setChecked(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  key_focus::wear_ring(this);
  setAttribute(Qt::WA_Hover, true);
  setFixedHeight(HEIGHT);
  // Connected after setChecked(true), so building the pill runs _refresh once, just below, and not
  // twice.
  guarded_connect(this, &QAbstractButton::toggled, this, [this](bool) { _refresh(); });
  _refresh();
}

void CompletedPill::set_count(std::optional<std::int64_t> count) {
  count_ = count;
  _refresh();
}

void CompletedPill::_refresh() {
  setText(count_ ? QString::number(*count_) + QStringLiteral(" Completed") : QStringLiteral("Completed"));
  setAccessibleName(isChecked() ? QStringLiteral("Completed tasks are showing. Click to hide them.")
                                : QStringLiteral("Completed tasks are hidden. Click to show them."));
  // A count going from 9 to 10 widens the text, so the layout must ask for the size hint again;
  // update() alone would repaint at the old width.
  updateGeometry();
  update();
}

QSize CompletedPill::sizeHint() const {
  // 12 px of room on either side of the text, measured in the font that paintEvent draws with.
  return QSize(QFontMetrics(pill_font(*this)).horizontalAdvance(text()) + 24, HEIGHT);
}

QSize CompletedPill::minimumSizeHint() const { return sizeHint(); }

void CompletedPill::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half pixel inset puts the 1 px outline on whole pixels and keeps it inside the widget.
  const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = shape.height() / 2;
  const QColor accent = overview::_qc(t.accent);
  const bool on = lit();
  QColor outline, ink;
  if (isChecked()) {
    p.setBrush(with_alpha(accent, on ? 0.34 : 0.26));
    outline = with_alpha(accent, 0.9);
    ink = overview::_qc(t.text);
  } else {
    if (on) p.setBrush(QColor(255, 255, 255, 16));
    else p.setBrush(Qt::NoBrush);
    outline = overview::_qc(on ? t.border_strong : t.border);
    ink = overview::_qc(t.text_muted);
  }
  p.setPen(QPen(outline, 1.0));
  p.drawRoundedRect(shape, radius, radius);
  p.setFont(pill_font(*this));
  p.setPen(ink);
  p.drawText(rect(), Qt::AlignCenter, text());
  key_focus::paint_ring(p, *this, shape, radius);
}

// ---- ChartButton and SearchButton --------------------------------------------------------------

ChartButton::ChartButton(QWidget* parent) : LitButton(parent) {
  setFixedSize(ICON_SIDE, ICON_SIDE);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  key_focus::wear_ring(this);
  setAttribute(Qt::WA_Hover, true);
  setToolTip(QStringLiteral("Insights"));
  setAccessibleName(QStringLiteral("Insights"));
}

void ChartButton::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = lit();
  if (on) lit_button::paint_backdrop(p, QRectF(rect()));
  p.setPen(Qt::NoPen);
  p.setBrush(overview::_qc(on ? t.text : t.text_muted));
  // In the 30 px square the bars stand on y = 22 and start at x = 7.5, 13 and 18.5, each 4 px
  // wide. They end at 22.5, so the group of 15 px is centred.
  const double base = height() / 2.0 + 7;
  const double left = width() / 2.0 - 7.5;
  constexpr double heights[] = {7.0, 13.0, 10.0};
  for (int i = 0; i < 3; ++i)
    p.drawRoundedRect(QRectF(left + i * 5.5, base - heights[i], 4.0, heights[i]), 1.6, 1.6);
  key_focus::paint_ring(p, *this, QRectF(rect()), lit_button::BACKDROP_RADIUS);
}

SearchButton::SearchButton(QWidget* parent) : LitButton(parent) {
  setFixedSize(ICON_SIDE, ICON_SIDE);
  setCursor(Qt::PointingHandCursor);
  key_focus::wear_ring(this);
  setAccessibleName(QStringLiteral("Search"));
}

void SearchButton::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = lit();
  if (on) lit_button::paint_backdrop(p, QRectF(rect()));
  const QColor ink = on ? QColor(t.text) : with_alpha(QColor(t.text_muted), 0.55);
  QPen pen(ink, 1.8);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  spotlight::paint_lens(p, QPointF(width() / 2.0, height() / 2.0), 5.2);
  key_focus::paint_ring(p, *this, QRectF(rect()), lit_button::BACKDROP_RADIUS);
}
