/*
 * Lays out one list's settings line and paints its two on/off chips. ListRow takes the colour and
 * name from the shared record when it is built, and reads the name again in retitle; a later
 * colour comes in through set_colour, which passes it to the dot and both chips. Nothing here
 * writes to the record. A chip measures its text once, in its constructor, so checked state, hover
 * and colour affect only its painting and, for the checked state, its tooltip.
 */
#include "widgets/settings/list_row.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "cloud/limits.h"
#include "look/theme.h"
#include "rules/code_point_limit.h"
#include "widgets/key_focus.h"
#include "widgets/settings/color_dot.h"
#include "widgets/settings/theme_tile.h"

namespace list_row {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---- The chip ---------------------------------------------------------------------------------

ListChip::ListChip(const QString& text, const QString& colour_text, const ChipTips& tips, QWidget* parent)
    : QAbstractButton(parent), colour(colour_text), _tips(tips.off_tip, tips.on_tip) {
  setText(text);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  key_focus::wear_ring(this);
  // The font is set before the label and the width below, as both are worked out from font().
  setFont(sized_font(font(), 12, QFont::DemiBold));
  label_ = PaintedText(text, font(), false);
  advance_ = QFontMetrics(font()).horizontalAdvance(text);
  // The text starts 22 px in (1 of inset, 13 to the mark's centre, 8 more) and its box ends 1 px
  // before the right edge. A 60 px text makes a 94 px chip with a 71 px box, so 11 px stay free.
  setFixedSize(advance_ + 34, HEIGHT);
  connect(this, &QAbstractButton::toggled, this, &ListChip::_retip);
  // toggled fires only on a change, so the first tooltip is set by hand.
  _retip(isChecked());
}

void ListChip::_retip(bool checked) {
  setToolTip(checked ? _tips.second : _tips.first);
  update();
}

void ListChip::set_colour(const QString& colour_text) {
  // The text and its width do not depend on the colour, so a repaint is enough.
  colour = colour_text;
  update();
}

void ListChip::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double radius = r.height() / 2.0;
  const bool on = isChecked();
  const bool hover = underMouse();
  QColor ink;
  const QRectF pill = r.adjusted(0.6, 0.6, -0.6, -0.6);
  if (on) {
    // The ink follows the unlightened fill, so hovering changes only the fill.
    const QColor fill = theme::list_color(colour, QColor(t.accent));
    ink = theme_tile::_ink_on(fill.name());
    p.setPen(Qt::NoPen);
    p.setBrush(hover ? fill.lighter(108) : fill);
  } else {
    ink = QColor(hover ? t.text : t.text_muted);
    p.setPen(QPen(QColor(hover ? t.text_muted : t.line_strong), 1.2));
    p.setBrush(Qt::NoBrush);
  }
  p.drawRoundedRect(pill, radius, radius);
  // The ring follows the whole 24 px widget, hence radius 11 + 1 = 12, half its height.
  key_focus::paint_ring(p, *this, QRectF(rect()), radius + 1);

  const double cx = r.left() + 13;
  const double cy = r.center().y();
  // The pill's fill is still the current brush here and would also fill the open check path.
  p.setBrush(Qt::NoBrush);
  if (on) {
    QPen pen(ink, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath check;
    check.moveTo(cx - 3.5, cy + 0.2);
    check.lineTo(cx - 1.0, cy + 2.7);
    check.lineTo(cx + 3.8, cy - 2.6);
    p.drawPath(check);
  } else {
    p.setPen(QPen(ink, 1.2));
    p.drawEllipse(QPointF(cx, cy), 3.2, 3.2);
  }
  const QRectF text_box(cx + 8, r.top(), r.right() - (cx + 8), r.height());
  label_.paint(p, text_box.toRect(), ink);
}

// ---- The row ----------------------------------------------------------------------------------

ListRow::ListRow(std::shared_ptr<models::Genre> record, bool on_board, bool in_week) : genre(std::move(record)) {
  setObjectName(QStringLiteral("listRow"));
  setFixedHeight(HEIGHT);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);

  // Read through genre: the initialiser list has moved `record` away, so it is null by now.
  const QString colour = q(genre->color);
  dot = new ColorDot(colour, 22, this);
  dot->setAccessibleName(QStringLiteral("Change colour"));
  dot->setToolTip(QStringLiteral("Change colour"));
  name = new QLineEdit(q(genre->name), this);
  // Counted in code points: a maximum length would count an emoji twice.
  name->setValidator(new code_points::LimitValidator(cloud::limits::LIST_NAME, name));
  name->setObjectName(QStringLiteral("bare"));
  // A bare field shows no border of its own: the keyboard's ring round it says it has the keys.
  // The field is as tall as its text and Tab selects it whole, so the ring stands well outside
  // it, its corners tight enough to keep clear of the field's own.
  key_focus::ring_over(name, {.radius = 3.0, .outset = 6, .inside = false});
  board_chip = new ListChip(QStringLiteral("All Tasks"), colour,
                            {.on_tip = QStringLiteral("Shown on All Tasks \u00B7 click to hide"),
                             .off_tip = QStringLiteral("Hidden from All Tasks \u00B7 click to show")},
                            this);
  board_chip->setChecked(on_board);
  week_chip = new ListChip(QStringLiteral("Week"), colour,
                           {.on_tip = QStringLiteral("Counts in week time \u00B7 click to leave out"),
                            .off_tip = QStringLiteral("Left out of week time \u00B7 click to count")},
                           this);
  week_chip->setChecked(in_week);
  // Must come after all four controls exist, since it names each of them. It also replaces the
  // dot's accessible name set above with one that includes the list.
  retitle();

  layout->addWidget(dot, 0, Qt::AlignVCenter);
  // The only stretch in the row: the name takes whatever width the dot and chips leave.
  layout->addWidget(name, 1);
  layout->addWidget(board_chip, 0, Qt::AlignVCenter);
  layout->addWidget(week_chip, 0, Qt::AlignVCenter);
  restyle();
}

void ListRow::retitle() {
  // Uses the shared record, so the owner stores a new name there before calling. A list called
  // "Home" gives "Show Home on All Tasks".
  const QString list = q(genre->name);
  dot->setAccessibleName(QStringLiteral("Colour of ") + list);
  name->setAccessibleName(QStringLiteral("Name of ") + list);
  board_chip->setAccessibleName(QStringLiteral("Show ") + list + QStringLiteral(" on All Tasks"));
  week_chip->setAccessibleName(QStringLiteral("Count ") + list + QStringLiteral(" in week time"));
}

void ListRow::set_colour(const QString& colour) {
  dot->set_colour(colour);
  board_chip->set_colour(colour);
  week_chip->set_colour(colour);
}

void ListRow::restyle() {
  dot->update();
  // A repaint picks up a new theme because the chip's paintEvent fetches the current tokens each
  // time.
  board_chip->update();
  week_chip->update();
}

}  // namespace list_row
