/*
 * Draws and drives the calendar's small controls: a segmented switch, a project mark, a round tick
 * and a one-line title. In the switch, clicks and keys both end in choose, which stores the value
 * and emits changed, while set_value stores it silently for an owner that mirrors its own state.
 * Painting reads the theme's tokens afresh each time and keeps no colours from them. The title
 * keeps its full text apart from the cut one, so that each fit starts from the whole.
 */
#include "views/calendar/calendar_parts.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "look/anim_overlays.h"
#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/forms/segmented.h"
#include "widgets/key_focus.h"

namespace calendar_view {

namespace {

constexpr int HEIGHT = 30;
constexpr int MARGIN = 3;
constexpr int LABEL_ROOM = 30;

}  // namespace

// The value starts as the first option's, so an empty list is not allowed. Segments share the
// width of the widest label, measured in the font they are painted with: a widest label of 40
// gives segments of 70, and two of them a control of 146.
Segmented::Segmented(std::vector<Option> options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  value_ = options_.front().first;
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(HEIGHT);
  font_ = font();
  font_.setPixelSize(13);
  font_.setWeight(QFont::DemiBold);
  const QFontMetrics metrics(font_);
  int widest = 0;
  for (const auto& option : options_) widest = std::max(widest, metrics.horizontalAdvance(option.second));
  width_ = widest + LABEL_ROOM;
  setFixedWidth(width_ * static_cast<int>(options_.size()) + 2 * MARGIN);
  setAccessibleName(QStringLiteral("Calendar view"));
  // One Tab stop, moved within by the keys, ringed while the keyboard is on it.
  setFocusPolicy(Qt::TabFocus);
  key_focus::wear_ring(this);
}

void Segmented::set_value(const QString& value) {
  if (value == value_) return;
  value_ = value;
  update();
}

void Segmented::choose(const QString& value) {
  if (value == value_) return;
  // Stored before the signal goes out, so a handler reads the new value, and one that calls
  // set_value with it again, as CalendarView's set_mode does, stops at the equality test.
  set_value(value);
  emit changed(value);
}

QRectF Segmented::segment_rect(int index) const {
  return QRectF(MARGIN + index * width_, MARGIN, width_, height() - 2 * MARGIN);
}

void Segmented::mouseReleaseEvent(QMouseEvent* event) {
  const double x = event->position().x();
  // Floored rather than truncated: a release at x = 1 gives -1 and is ignored, where truncation
  // would give 0 and choose the first segment.
  const auto index = static_cast<long long>(std::floor((x - MARGIN) / width_));
  if (index >= 0 && index < static_cast<long long>(options_.size())) choose(options_[static_cast<std::size_t>(index)].first);
  QWidget::mouseReleaseEvent(event);
}

// Overrides event() because Qt offers a key to the focused widget as a ShortcutOverride before a
// shortcut takes it, and that event does not reach keyPressEvent.
bool Segmented::event(QEvent* event) {
  const auto at = std::find_if(options_.begin(), options_.end(), [this](const Option& o) { return o.first == value_; });
  // A value that matches no option counts as the first one, so the keys still have a place to
  // start from.
  const int index = at == options_.end() ? 0 : static_cast<int>(at - options_.begin());
  // Taken before the page's own Left and Right, which page the calendar.
  if (fields::take_segment_key(event, index, static_cast<int>(options_.size()),
                               [this](int to) { choose(options_[static_cast<std::size_t>(to)].first); }))
    return true;
  return QWidget::event(event);
}

void Segmented::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the 1 px border on whole pixels, which keeps it sharp and inside
  // the widget.
  const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(controls::_color(t.border), 1.0));
  p.setBrush(controls::_color(t.text, 0.06));
  p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  p.setFont(font_);
  QRectF chosen;
  for (std::size_t i = 0; i < options_.size(); ++i) {
    const QRectF r = segment_rect(static_cast<int>(i));
    const bool lit = options_[i].first == value_;
    if (lit) chosen = r;
    if (lit) {
      p.setPen(Qt::NoPen);
      p.setBrush(controls::_color(t.text, 0.14));
      p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    p.setPen(controls::_color(lit ? t.text : t.text_muted));
    p.drawText(r, Qt::AlignCenter, options_[i].second);
  }
  // Drawn after the loop so that no segment paints over it; chosen is still null when the value
  // matches no option, and then there is no ring.
  if (!chosen.isNull()) fields::paint_segment_ring(p, *this, chosen, chosen.height() / 2.0);
}

void paint_project_mark(QPainter& painter, const QPointF& origin, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.translate(origin);
  for (int i = 0; i < 3; ++i) {
    // Rows start at 0.8, 4.8 and 8.8, the last dot ending at 11.4, inside the 12 px box. The
    // line's offset of 0.4 puts its middle level with the dot's, both 1.3 below y.
    const double y = 0.8 + 4.0 * i;
    painter.drawEllipse(QRectF(0.5, y, 2.6, 2.6));
    painter.drawRoundedRect(QRectF(4.4, y + 0.4, 7.2, 1.8), 0.9, 0.9);
  }
  painter.restore();
}

QString fit_title(const QString& full, const QFontMetrics& metrics, int width) {
  if (width <= 1) return full;
  const QString cut = metrics.elidedText(full, Qt::ElideRight, width);
  if (cut == full) return full;
  // The longest run of whole words that fits with the ellipsis; a first word too long for the
  // line alone is cut where the line ends.
  const QString ellipsis(QChar(0x2026));
  // Walks back from the end, so the first fit is the longest: "Write the report" may become "Write
  // the…". A cut falls just where a space follows a non-space, so a double space leaves none
  // before the ellipsis, and stopping above 0 keeps at(end - 1) in range.
  for (qsizetype end = full.size() - 1; end > 0; --end) {
    const bool word_ends = full.at(end).isSpace() && !full.at(end - 1).isSpace();
    if (word_ends && metrics.horizontalAdvance(full.left(end) + ellipsis) <= width) return full.left(end) + ellipsis;
  }
  return cut;
}

}  // namespace calendar_view

ProjectMark::ProjectMark(const QString& color, QWidget* parent) : QWidget(parent), color_(color) {
  setFixedSize(12, 12);
  setAccessibleName(QStringLiteral("Project work"));
}

void ProjectMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  calendar_view::paint_project_mark(p, QPointF(0, 0), controls::_color(color_));
}

MiniCheck::MiniCheck(bool done, QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setChecked(done);
  setFixedSize(16, 16);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(done ? QStringLiteral("Mark not done") : QStringLiteral("Mark done"));
}

void MiniCheck::nextCheckState() {
  // isChecked() still holds the old state here, so the burst plays when the tick is being set, not
  // when it is taken away. It has to come before the base call, which flips the state and emits
  // toggled.
  if (!isChecked()) burst_ = anim::celebrate(this);
  QAbstractButton::nextCheckState();
}

void MiniCheck::enterEvent(QEnterEvent* event) {
  // The open ring is stronger under the mouse, so entering and leaving each need a repaint.
  update();
  QAbstractButton::enterEvent(event);
}

void MiniCheck::leaveEvent(QEvent* event) {
  update();
  QAbstractButton::leaveEvent(event);
}

void MiniCheck::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(2, 2, 12, 12);
  if (isChecked()) {
    p.setPen(Qt::NoPen);
    p.setBrush(controls::_color(t.success));
    p.drawEllipse(box);
    // The tick is drawn in the background colour, so it looks cut out of the disc.
    QPen pen(controls::_color(t.bg), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(5.2, 8.2), QPointF(7.2, 10.2));
    p.drawLine(QPointF(7.2, 10.2), QPointF(10.8, 6.0));
  } else {
    p.setPen(QPen(controls::_color(t.text, underMouse() ? 0.75 : 0.45), 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box);
  }
}

ChipTitle::ChipTitle(const QString& text, QWidget* parent) : QLabel(parent), full_(text) {
  // Set before the text, so a title holding something like "<b>" shows it as written instead of as
  // markup.
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setText(text);
}

void ChipTitle::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  _fit();
}

void ChipTitle::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // Either change can alter the font's metrics without a resize, which would leave the old cut too
  // long or too short.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) _fit();
}

void ChipTitle::_fit() {
  // Fits from full_, not from the text on show, so a label that grows wider gets its words back.
  const QString shown = calendar_view::fit_title(full_, fontMetrics(), contentsRect().width());
  // Setting a label's text asks for a new layout, so it is skipped when the cut has not moved.
  if (shown != text()) setText(shown);
}
