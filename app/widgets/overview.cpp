/*
 * Builds the text pieces of a summary card and the card that joins them. OverviewCard::render asks
 * insights::headline for the title and body, puts them in two ElidedLabels, gives today's
 * percentage to the ring and passes the four counts to overview::set_number_blocks, which fills
 * the Blocks by key. ElidedLabel works out its cut at each paint and keeps the whole text, while
 * ClampedLabel stores the cut text in its QLabel and fits it again on a new text or a resize.
 * Colours reach the labels as style sheets from label_sheet, so a theme change shows once
 * apply_theme or restyle runs.
 */
#include "widgets/overview.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "look/theme.h"
#include "rules/timefmt.h"
#include "widgets/charts.h"
#include "widgets/controls.h"
#include "widgets/insights_marks.h"
#include "widgets/plain.h"
#include "widgets/style_sheet.h"

namespace overview {

QColor _qc(const QString& value) { return controls::_color(value); }

QFont _font(int size, QFont::Weight weight, const QFont& base) { return charts::_font(base, size, weight); }

QString label_sheet(const QString& color, int px, int weight) {
  QString sheet = QStringLiteral("QLabel { color: ") + color + QStringLiteral("; font-size: ") + QString::number(px) +
                  QStringLiteral("px");
  if (weight) sheet += QStringLiteral("; font-weight: ") + QString::number(weight);
  return sheet + QStringLiteral("; background: transparent; }");
}

}  // namespace overview

using overview::label_sheet;

namespace {

// Where each line of `text` starts, wrapped at word boundaries to `width` pixels in `font`.
std::vector<int> line_starts(const QString& text, const QFont& font, int width) {
  std::vector<int> starts;
  QTextLayout layout(text, font);
  layout.beginLayout();
  // Each line begins where the one before it ended, so its width has to be set before the next
  // createLine. The lines get no position, since only their starts are read.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    starts.push_back(line.textStart());
  }
  layout.endLayout();
  return starts;
}

}  // namespace

// ---- ElidedLabel --------------------------------------------------------------------------

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // List names and headlines quoting titles reach it: no rich text, not even for size hints.
  setTextFormat(Qt::PlainText);
  // With the width ignored, a layout may squeeze or stretch the label whatever its text asks for;
  // the zero minimum width below serves the same end.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

int ElidedLabel::whole_width() const {
  ensurePolished();  // measured in the font its sheet gives it
  // Eliding compares the unrounded advance with the width: a rounded-down figure would elide.
  return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
}

// Cut to the full widget width, the same rect paintEvent draws in; the two must stay in step or
// the "…" would be clipped or come too early.
QString ElidedLabel::shown() const { return fontMetrics().elidedText(text(), Qt::ElideRight, width()); }

QString ElidedLabel::tip() const {
  if (!toolTip().isEmpty()) return toolTip();
  return shown() == text() ? QString() : plain::plain_tooltip(text());
}

bool ElidedLabel::event(QEvent* event) {
  // A label with a tooltip of its own leaves the hover to QLabel, so below this line tip() can
  // only answer the whole text or nothing.
  if (event->type() != QEvent::ToolTip || !toolTip().isEmpty()) return QLabel::event(event);
  // The whole text only where the label cuts it; a tip that repeats what shows says nothing.
  if (const QString whole = tip(); !whole.isEmpty()) {
    // Passing the label's rect makes the tip go away when the cursor leaves the label.
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), whole, this, rect());
  } else {
    // A tip still open is taken down, and the ignored event can go on to the parent widget, which
    // may have a tip to show.
    QToolTip::hideText();
    event->ignore();
  }
  return true;
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.setFont(font());
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown());
}

// ---- ClampedLabel -------------------------------------------------------------------------

ClampedLabel::ClampedLabel(const QString& text, int max_lines, QWidget* parent)
    : QLabel(parent), full_(text), max_lines_(max_lines) {
  // Plain text keeps what the label shows equal to what line_starts measures; markup would wrap
  // differently from its source characters.
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  // An explicit minimum takes the place of the wrapped text's own size hint in a layout, so the
  // label can get narrower than that hint. A minimum of 0 would count as unset.
  setMinimumWidth(1);
  _fit();
}

void ClampedLabel::setText(const QString& text) {
  // The whole text is kept apart from the shown one, so a label that grows wider can bring back
  // words cut earlier.
  full_ = text;
  _fit();
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  _fit();
}

void ClampedLabel::_fit() {
  if (width() <= 1) {
    QLabel::setText(full_);  // not laid out yet
    return;
  }
  const QMargins m = contentsMargins();
  // Margins wider than the label would give a negative width, so at least one pixel is left to
  // wrap in.
  const int w = std::max(1, width() - m.left() - m.right());
  const std::vector<int> starts = line_starts(full_, font(), w);
  QString shown = full_;
  // With max_lines_ 2 and lines starting at 0, 14 and 29, last_start is 14: the first 14
  // characters stay as they are and everything after them is joined into one tail to be cut.
  if (static_cast<int>(starts.size()) > max_lines_) {
    // Positions are the layout's, in the same UTF-16 text: a line never starts inside a pair.
    const int last_start = starts[static_cast<std::size_t>(std::max(0, max_lines_ - 1))];
    const QString tail = full_.mid(last_start).trimmed();
    const QFontMetrics fm(font());
    // Eliding measures advances, wrapping also the last glyph's overhang: a tail cut to exactly
    // the width can still wrap, and its "…" would fall onto a line the label has no room for.
    // Shorter by 1, 2, 4… px: a few tries at most, however wide the label.
    for (int cut = 0; cut < w; cut = cut ? cut * 2 : 1) {
      shown = full_.left(last_start) + fm.elidedText(tail, Qt::ElideRight, w - cut);
      if (static_cast<int>(line_starts(shown, font(), w).size()) <= max_lines_) break;
    }
  }
  if (shown != text()) QLabel::setText(shown);
}

// ---- Block and LegendLine ------------------------------------------------------------------

Block::Block(const QString& caption, QWidget* parent, int size)
    : QWidget(parent),
      size_(size),
      value_(new QLabel(QStringLiteral("0"), this)),
      caption_(new QLabel(caption, this)),
      color_(theme::colors().TEXT) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  value_->setAlignment(Qt::AlignHCenter);
  caption_->setAlignment(Qt::AlignHCenter);
  column->addWidget(value_);
  column->addWidget(caption_);
  restyle();
}

void Block::set(const QString& value, const QString& color) {
  value_->setText(value);
  // The colour is settled here and not in restyle: after a theme change the caption takes the new
  // muted colour, while the number keeps this one until the next set.
  color_ = color.isEmpty() ? theme::colors().TEXT : color;
  restyle();
}

void Block::set_size(int size) {
  size_ = size;
  restyle();
}

void Block::restyle() {
  widgets::set_style_sheet(value_, label_sheet(color_, size_, 700));
  widgets::set_style_sheet(caption_, label_sheet(theme::colors().TEXT_MUTED, 11, 600));
}

int Block::least_width() const {
  // A sheet's font reaches a label when it is polished, so a block not yet shown would otherwise
  // be measured in the wrong font.
  value_->ensurePolished();
  caption_->ensurePolished();
  return std::max(value_->sizeHint().width(), caption_->sizeHint().width());
}

// The color_of_ member is declared before dot_, so it already holds the getter when the dot asks
// for its first colour; swapping the members would call it before it exists. The getter must be
// callable here and at every restyle.
LegendLine::LegendLine(const QString& name, std::function<QString()> color_getter, QWidget* parent)
    : QWidget(parent),
      color_of_(std::move(color_getter)),
      dot_(new insights_marks::Dot(color_of_(), this)),
      name_(new QLabel(name, this)),
      pct_(new QLabel(QStringLiteral("0%"), this)) {
  name_->setTextFormat(Qt::PlainText);
  pct_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  line->addWidget(dot_, 0, Qt::AlignVCenter);
  // The name takes the spare width, which keeps the percentage at the right end.
  line->addWidget(name_, 1);
  line->addWidget(pct_);
  restyle();
}

void LegendLine::set_percent(std::int64_t percent) { pct_->setText(QString::number(percent) + QLatin1Char('%')); }

int LegendLine::least_width() const {
  // Measured in the fonts their sheets give them.
  name_->ensurePolished();
  pct_->ensurePolished();
  const int spacing = layout() ? layout()->spacing() : 0;
  const QFontMetrics pct = pct_->fontMetrics();
  // Swaps the current text's advance for that of "100%" and keeps whatever else the hint holds. A
  // hint of 30 with "21%" 26 wide and "100%" 34 wide gives 38, so the line needs no more room as
  // its percentage grows.
  const int widest_pct =
      pct_->sizeHint().width() - pct.horizontalAdvance(pct_->text()) + pct.horizontalAdvance(QStringLiteral("100%"));
  const int dot = std::max({dot_->sizeHint().width(), dot_->minimumWidth(), dot_->width()});
  return dot + 2 * spacing + name_->sizeHint().width() + std::max(widest_pct, pct_->sizeHint().width());
}

void LegendLine::restyle() {
  // Asked once, so the dot and the percentage get the same colour.
  const QString c = color_of_();
  dot_->set_color(c);
  widgets::set_style_sheet(name_, label_sheet(theme::colors().TEXT_MUTED, 13, 600));
  widgets::set_style_sheet(pct_, label_sheet(c, 14, 700));
}

// ---- OverviewCard -------------------------------------------------------------------------

OverviewCard::OverviewCard(QWidget* parent, const OverviewCardOptions& options)
    : GlassCard(parent, GlassCardOptions{QStringLiteral("GlassCard"), QMargins(16, 12, 16, 12), 22.0}),
      compact_(options.compact),
      gauge_(new RingGauge(56, 6.5, this)),
      title_(new ElidedLabel(QString(), this)),
      sub_(new ElidedLabel(QString(), this)),
      more_(new ChipButton(QStringLiteral("Insights  \u203A"), this, 34)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout;
  row->setSpacing(14);
  row->addWidget(gauge_, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  // Equal stretches above and below keep the two lines centred beside the ring.
  texts->addStretch(1);
  texts->addWidget(title_);
  texts->addWidget(sub_);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  // The order here is the order in the row, and the keys must match those set_number_blocks
  // compares; a block under another key would stay at its initial "0".
  const std::pair<const char*, const char*> numbers[] = {
      {"left", "left today"}, {"due", "due today"}, {"overdue", "overdue"}, {"streak", "day streak"}};
  for (const auto& [key, caption] : numbers) {
    auto* divider = new QFrame(this);
    divider->setFixedSize(1, 30);
    dividers_.push_back(divider);
    row->addWidget(divider, 0, Qt::AlignVCenter);
    auto* block = new Block(QString::fromLatin1(caption), this);
    block->setMinimumWidth(66);
    blocks_.emplace_back(QString::fromLatin1(key), block);
    row->addWidget(block, 0, Qt::AlignVCenter);
  }
  more_->setCheckable(false);
  connect(more_, &QPushButton::clicked, this, &OverviewCard::insights_requested);
  row->addSpacing(6);
  row->addWidget(more_, 0, Qt::AlignVCenter);
  body()->addLayout(row);
  // A compact card still creates these widgets and only hides them, so render, apply_theme and the
  // accessors need no check for missing ones.
  if (compact_) {
    for (auto& [key, block] : blocks_) block->hide();
    for (QFrame* divider : dividers_) divider->hide();
    more_->hide();
  }
  setFixedHeight(HEIGHT);  // 12 + 56 + 12: the ring fills the height between the margins
  // Runs after the loop above, as it styles the dividers and blocks found in the two lists.
  apply_theme();
}

// Answers null for a key the row does not have.
Block* OverviewCard::block(const QString& key) const {
  for (const auto& [k, b] : blocks_)
    if (k == key) return b;
  return nullptr;
}

void OverviewCard::apply_theme() {
  const theme::ColorVars& c = theme::colors();
  widgets::set_style_sheet(title_, label_sheet(c.TEXT, 16, 700));
  widgets::set_style_sheet(sub_, label_sheet(c.TEXT_MUTED, 12));
  const QString divider = QStringLiteral("background: ") + theme::current_tokens().line + QStringLiteral("; border: none;");
  for (QFrame* d : dividers_) widgets::set_style_sheet(d, divider);
  for (auto& [key, block] : blocks_) block->restyle();
  gauge_->update();
  update();
}

void OverviewCard::render(const models::OverviewStats& stats, const std::vector<models::Genre>&, bool animate,
                          std::int64_t, const std::optional<insights::Insights>& insights) {
  // Held in a named local so that the reference below stays valid through the whole call, and
  // given insights are read without a copy.
  const insights::Insights empty;
  const insights::Insights& ins = insights ? *insights : empty;
  // Asked before anything changes, so a failure leaves the card as it was.
  const auto [title, body] = insights::headline(stats, ins);
  const QString body_text = QString::fromStdString(body);
  title_->setText(QString::fromStdString(title));
  sub_->setText(body_text);
  // When this tooltip is not empty the body shows it on every hover, cut or not. The title is
  // given none, so its tip appears only where the text is cut.
  sub_->setToolTip(plain::plain_tooltip(body_text));

  const theme::ColorVars& c = theme::colors();
  // A day without items has no percentage to show, so the ring is drawn full with a check mark.
  // Otherwise 40 percent becomes a fill of 0.4 and the text "40%".
  if (stats.today.total_count == 0) {
    gauge_->set_state(1.0, QStringLiteral("\u2713"), c.SUCCESS, animate);
  } else {
    const std::int64_t percent = stats.today.percent();
    gauge_->set_state(static_cast<double>(percent) / 100.0, QString::number(percent) + QLatin1Char('%'), c.TODAY,
                      animate);
  }
  overview::set_number_blocks(blocks_, stats, ins.streak);
}

namespace overview {

// Blocks are matched by key, not by position, so a caller may pass them in any order or only some
// of them; an unknown key is passed over and its block left as it was.
void set_number_blocks(const std::vector<std::pair<QString, Block*>>& blocks, const models::OverviewStats& stats,
                       std::int64_t streak) {
  const theme::ColorVars& c = theme::colors();
  // Picks the colour by the number: 3 overdue gives the danger colour, 0 the muted one.
  auto shown = [&](std::int64_t n, const QString& color) { return n ? color : c.TEXT_MUTED; };
  // Zero minutes are written as "0m" below, so format_minutes_chip is called only for another
  // amount.
  const std::int64_t left = stats.remaining_today_minutes;
  for (const auto& [key, block] : blocks) {
    if (key == QLatin1String("left"))
      block->set(left ? QString::fromStdString(timefmt::format_minutes_chip(left)) : QStringLiteral("0m"),
                 shown(left, c.TODAY));
    else if (key == QLatin1String("due"))
      block->set(QString::number(stats.due_today_count), shown(stats.due_today_count, c.TEXT));
    else if (key == QLatin1String("overdue"))
      block->set(QString::number(stats.overdue_count), shown(stats.overdue_count, c.DANGER));
    else if (key == QLatin1String("streak"))
      block->set(QString::number(streak), shown(streak, insights_marks::STREAK_COLOR));
  }
}

}  // namespace overview
