/*
 * Lays out the summary header and keeps its full, compact and slim forms in step with one set of
 * numbers. The constructor builds the widgets of every form once; _apply_mode then only shows,
 * hides and restyles them. render puts new figures into the rings, ticker, legend and blocks and
 * ends in _fit, which also runs at each resize and shares the width between numbers, legend and
 * headline. The hide switch holds the completed state and the pill mirrors it. render also starts
 * a coloured wash when today's percent reaches 100, painted over the card.
 */
#include "views/header/summary_header.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "look/anim.h"
#include "look/theme.h"
#include "rules/timefmt.h"
#include "shell/guarded_connect.h"
#include "views/header/header_buttons.h"
#include "views/header/stat_ticker.h"
#include "widgets/controls.h"
#include "widgets/gear_button.h"
#include "widgets/overview.h"
#include "widgets/plain.h"
#include "widgets/rings.h"
#include "widgets/style_sheet.h"
#include "widgets/switch.h"

using guarded::guarded_connect;

using summary_header::COMPACT;
using summary_header::FULL;

namespace summary_header {

WashFrame wash_frame(double w, const QRectF& r) {
  WashFrame f{};
  // Growth ends at 0.55 but fading starts at 0.45, so the wash is already thinning as it reaches
  // its full size.
  f.grow = 1.0 - std::pow(1.0 - std::min(1.0, w / 0.55), 3);
  f.fade = w < 0.45 ? 1.0 : std::max(0.0, 1.0 - (w - 0.45) / 0.55);
  // At w = 0 the reach would be 0; the floor keeps the gradient's radius positive.
  f.reach = std::max(1.0, (r.width() + r.height()) * 1.1 * f.grow);
  f.stops = {0.42 * f.fade, 0.3 * f.fade, 0.0};
  f.outline = 0.8 * f.fade;
  return f;
}

}  // namespace summary_header

using overview::label_sheet;

namespace {

// A bold 14 px value in its colour, then a muted 12 px caption after a non-breaking space.
QString value_caption(const QString& color, const QString& value, const QString& caption) {
  // The parts go into the markup unescaped, so callers pass colours, figures and fixed words.
  return QStringLiteral("<span style='color:") + color + QStringLiteral("; font-weight:700; font-size:14px'>") + value +
         QStringLiteral("</span><span style='color:") + theme::colors().TEXT_MUTED +
         QStringLiteral("; font-size:12px'>&nbsp;") + caption + QStringLiteral("</span>");
}

QFrame* hairline(QWidget* parent, int height) {
  auto* frame = new QFrame(parent);
  frame->setFixedSize(1, height);
  return frame;
}

views::Day local_day() {
  // Cut to the day in local wall time, so a percent kept from before midnight no longer matches
  // the scope that render builds after it.
  return views::Day{date::floor<date::days>(timefmt::now_local().wall)};
}

}  // namespace

SummaryHeader::SummaryHeader(QWidget* parent)
    : SummaryHeaderBase(parent, GlassCardOptions{QStringLiteral("GlassCard"), FULL_MARGINS, 24.0}) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  body()->setSpacing(12);
  top_ = new QHBoxLayout;
  top_->setSpacing(12);
  auto add = [this](QWidget* w) { top_->addWidget(w, 0, Qt::AlignVCenter); };

  compact_rings_ = new ActivityRings(nullptr, COMPACT_RING);
  // Hidden explicitly, here and for the other parts of the narrower forms: a child that was never
  // hidden would appear together with the header. The header therefore starts in its full form
  // until set_mode or set_compact asks for another.
  compact_rings_->hide();
  add(compact_rings_);

  auto* titles = new QVBoxLayout;
  titles->setSpacing(1);
  title_label_ = new ElidedLabel(QStringLiteral("All tasks"));
  subtitle_label_ = new ElidedLabel(QString());
  // Held together in the middle when the row is taller than the two lines (the compact rings).
  titles->addStretch(1);
  titles->addWidget(title_label_);
  titles->addWidget(subtitle_label_);
  titles->addStretch(1);
  top_->addLayout(titles, 1);

  // Transparent through the application's sheet, as is the stat row: a sheet of its own would
  // restyle every widget under it once more at each theme change.
  mini_ = new QWidget;
  auto* mini_row = new QHBoxLayout(mini_);
  mini_row->setContentsMargins(0, 0, 0, 0);
  mini_row->setSpacing(10);
  mini_rings_ = new ActivityRings(nullptr, MINI_RING);
  mini_row->addWidget(mini_rings_, 0, Qt::AlignVCenter);
  // The keys must match those in _render_mini, which looks the labels up by them; the month goes
  // under "all".
  for (const auto& [key, name] : {std::pair{"today", "Today"}, std::pair{"week", "Week"}, std::pair{"all", "Month"}}) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    // Kept apart from the text, because _render_mini builds the whole markup anew from the name
    // and the percent.
    label->setProperty("name", QString::fromLatin1(name));
    mini_row->addWidget(label, 0, Qt::AlignVCenter);
    mini_values_[QString::fromLatin1(key)] = label;
  }
  mini_to_go_ = new QLabel;
  mini_to_go_->setTextFormat(Qt::RichText);
  mini_to_go_->hide();
  mini_row->addSpacing(6);
  mini_row->addWidget(mini_to_go_, 0, Qt::AlignVCenter);
  mini_->hide();
  add(mini_);

  ticker_ = new StatTicker;
  ticker_->hide();
  add(ticker_);
  top_->addSpacing(10);

  completed_label_ = new QLabel(QStringLiteral("Completed"));
  completed_label_->setTextFormat(Qt::PlainText);
  add(completed_label_);
  hide_switch_ = new ToggleSwitch(nullptr, false);
  hide_switch_->setAccessibleName(QStringLiteral("Hide completed tasks"));
  add(hide_switch_);

  // Connected before the window's own handler of the switch: the pill is in step when it runs.
  completed_pill_ = new CompletedPill;
  // The pill is checked while completed tasks show, the switch while they are hidden, so one is
  // always set to the opposite of the other.
  completed_pill_->setChecked(!hide_switch_->isChecked());
  // Listens to clicked, which setChecked does not emit, so _sync_pill cannot come back through
  // here. A click unchecks the pill, then turns the switch on; _sync_pill finds the two already in
  // step and stops.
  guarded_connect(completed_pill_, &QAbstractButton::clicked, this,
                  [this] { hide_switch_->setChecked(!hide_switch_->isChecked()); });
  guarded_connect(hide_switch_, &ToggleSwitch::toggled, this, [this](bool) { _sync_pill(); });
  completed_pill_->hide();
  add(completed_pill_);

  search_button_ = new SearchButton;
  guarded_connect(search_button_, &QAbstractButton::clicked, this, [this] { emit search_requested(); });
  search_button_->hide();
  add(search_button_);

  more_ = new ChipButton(QStringLiteral("Insights  \u203A"), nullptr, 34);
  more_->setCheckable(false);
  guarded_connect(more_, &QAbstractButton::clicked, this, [this] { emit insights_requested(); });
  top_->addSpacing(6);
  add(more_);

  insights_icon_ = new ChartButton;
  guarded_connect(insights_icon_, &QAbstractButton::clicked, this, [this] { emit insights_requested(); });
  insights_icon_->hide();
  add(insights_icon_);

  list_gear_ = new GearButton;
  list_gear_->setAccessibleName(QStringLiteral("List settings: name, colour, where it shows"));
  guarded_connect(list_gear_, &QAbstractButton::clicked, this, [this] { emit list_settings_requested(); });
  list_gear_->hide();
  add(list_gear_);
  body()->addLayout(top_);

  stats_row_ = new QWidget;
  stats_box_ = new QVBoxLayout(stats_row_);
  stats_box_->setContentsMargins(0, 0, 0, 0);
  stats_box_->setSpacing(14);
  rule_ = new QFrame;
  rule_->setFixedHeight(1);
  stats_box_->addWidget(rule_);
  row_ = new QHBoxLayout;
  row_->setSpacing(FULL.spacing);
  rings_ = new ActivityRings(nullptr, RING);
  row_->addWidget(rings_, 0, Qt::AlignVCenter);

  auto* legend = new QVBoxLayout;
  legend->setSpacing(FULL.legend_spacing);
  // The colours are passed as functions that read the theme when called, so a line is not tied to
  // the colours of the moment it was built.
  legends_ = {new LegendLine(QStringLiteral("Today"), [] { return theme::colors().TODAY; }),
              new LegendLine(QStringLiteral("This week"), [] { return theme::colors().WEEK; }),
              new LegendLine(QStringLiteral("This month"), [] { return theme::colors().ALL_TIME; })};
  for (LegendLine* line : legends_) legend->addWidget(line);
  legend_host_ = new QWidget;
  legend_host_->setLayout(legend);
  // Must come after legends_ is filled and the layout is set, since _legend_width measures both.
  legend_host_->setFixedWidth(_legend_width(FULL));
  row_->addWidget(legend_host_, 0, Qt::AlignVCenter);

  auto* words = new QVBoxLayout;
  words->setSpacing(3);
  title_ = new ElidedLabel(QString());
  sub_ = new ClampedLabel(QString(), 2);
  sub_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  sub_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  words->addStretch(1);
  words->addWidget(title_);
  words->addWidget(sub_);
  words->addStretch(1);
  row_->addLayout(words, 1);

  const std::pair<const char*, const char*> numbers[] = {
      {"left", "left today"}, {"due", "due today"}, {"overdue", "overdue"}, {"streak", "day streak"}};
  // Each block brings a divider before it, so the row holds two widgets per number; _row_width
  // counts its gaps on that.
  for (const auto& [key, caption] : numbers) {
    QFrame* divider = hairline(nullptr, FULL.divider);
    dividers_.push_back(divider);
    row_->addWidget(divider, 0, Qt::AlignVCenter);
    auto* block = new Block(QString::fromLatin1(caption), nullptr, FULL.number);
    block->setMinimumWidth(FULL.block);
    blocks_.emplace_back(QString::fromLatin1(key), block);
    row_->addWidget(block, 0, Qt::AlignVCenter);
  }
  stats_box_->addLayout(row_);
  body()->addWidget(stats_row_);
  apply_theme();
}

QLabel* SummaryHeader::title_label() { return title_label_; }
QLabel* SummaryHeader::subtitle_label() { return subtitle_label_; }
QLabel* SummaryHeader::completed_label() { return completed_label_; }
QWidget* SummaryHeader::list_gear() { return list_gear_; }
QWidget* SummaryHeader::search_button() { return search_button_; }

Block* SummaryHeader::block(const QString& key) const {
  for (const auto& [k, b] : blocks_)
    if (k == key) return b;
  // An unknown key gives null, so callers must check.
  return nullptr;
}

// ---- Forms and the Completed controls ----------------------------------------------------------

void SummaryHeader::set_mode(const views::HeaderMode& mode) {
  mode_ = mode;
  // Resets what set_completed_visible asked for, so a caller that wants both must set the mode
  // first.
  completed_wanted_ = !mode.insights;
  _apply_mode();
}

void SummaryHeader::set_compact(bool on) {
  if (on == compact_header_) return;
  compact_header_ = on;
  _apply_mode();
}

void SummaryHeader::set_completed_visible(bool visible) {
  completed_wanted_ = visible;
  _apply_completed();
}

void SummaryHeader::set_completed_count(std::int64_t count) {
  // The pill takes the count even while hidden, so it is right as soon as the compact form shows
  // it.
  completed_pill_->set_count(count);
  _sync_pill();
}

void SummaryHeader::_sync_pill() {
  const bool shown = !hide_switch_->isChecked();
  if (completed_pill_->isChecked() == shown) return;
  {
    // The pill must not announce a change it only copies. The blocked toggled signal is also what
    // refreshes its words, hence the call to _refresh below.
    const QSignalBlocker quiet(completed_pill_);
    completed_pill_->setChecked(shown);
  }
  completed_pill_->_refresh();
}

void SummaryHeader::_apply_completed() {
  // Wanted and compact are separate questions: at most one of switch and pill shows, and neither
  // when completed tasks have no control in this mode.
  completed_label_->setVisible(completed_wanted_ && !compact_header_);
  hide_switch_->setVisible(completed_wanted_ && !compact_header_);
  completed_pill_->setVisible(completed_wanted_ && compact_header_);
}

void SummaryHeader::_apply_mode() {
  const auto [insights, show_stats, slim] = mode_;
  // Slim wins over compact for the numbers and the margins, while the buttons and the Completed
  // control go by compact_header_ alone. A slim header in a compact window thus shows the mini
  // strip together with the pill and the chart icon.
  const bool compact = compact_header_ && !slim;
  stats_row_->setVisible(show_stats && !insights && !slim && !compact);
  mini_->setVisible(show_stats && slim && !insights);
  const bool strip = show_stats && compact && !insights;
  compact_rings_->setVisible(strip);
  ticker_->setVisible(strip);
  more_->setVisible(!insights && !compact_header_);
  insights_icon_->setVisible(!insights && compact_header_);
  _apply_completed();
  const QString look = slim ? QStringLiteral("slim") : compact ? QStringLiteral("compact") : QStringLiteral("full");
  // Margins and style sheets are set only when the form changes, as a new sheet makes the label
  // restyle itself.
  if (look != look_) {
    // Stored before the styles are built, because _title_style and _subtitle_style read it.
    look_ = look;
    body()->setContentsMargins(slim ? SLIM_MARGINS : compact ? COMPACT_MARGINS : FULL_MARGINS);
    widgets::set_style_sheet(title_label_, _title_style());
    widgets::set_style_sheet(subtitle_label_, _subtitle_style());
  }
  updateGeometry();
}

QString SummaryHeader::_title_style() const {
  return label_sheet(theme::colors().TEXT, look_ == QStringLiteral("full") ? 24 : 19, 700);
}

QString SummaryHeader::_subtitle_style() const {
  return label_sheet(theme::colors().TEXT_MUTED, look_ == QStringLiteral("compact") ? 12 : 13, 500);
}

// ---- Width tiers -------------------------------------------------------------------------------

int SummaryHeader::_block_width(const Tier& tier, const Block* block) const {
  QFont f = font();
  f.setPixelSize(tier.number);
  f.setWeight(QFont::Bold);
  // A long figure widens its block beyond the tier's width, with 4 px to spare; a short one leaves
  // it at tier.block.
  return std::max(tier.block, QFontMetrics(f).horizontalAdvance(block->value_label()->text()) + 4);
}

int SummaryHeader::_row_width(const Tier& tier) const {
  int numbers = 0;
  for (const auto& [key, b] : blocks_) numbers += _block_width(tier, b);
  const int count = static_cast<int>(blocks_.size());
  // Rings, legend, words and two widgets for each number stand in the row. With four numbers that
  // is 11 widgets and 10 gaps, or 2 * 4 + 2. The words' own width is left out, for _fit to weigh
  // against the rest.
  const int gaps = 2 * count + 2;
  return tier.ring + _legend_width(tier) + numbers + static_cast<int>(dividers_.size()) + gaps * tier.spacing;
}

int SummaryHeader::_legend_width(const Tier& tier) const {
  int lines = 0;
  // The widest line decides, so a longer label or percent is not cut by the tier's fixed width.
  for (const LegendLine* line : legends_) lines = std::max(lines, line->least_width());
  if (const QLayout* column = legend_host_ ? legend_host_->layout() : nullptr)
    lines += column->contentsMargins().left() + column->contentsMargins().right();
  return std::max(tier.legend, lines);
}

void SummaryHeader::_apply_tier(const Tier& tier) {
  rings_->set_size(tier.ring);
  legend_host_->setFixedWidth(_legend_width(tier));
  // The compact legend comes and goes with the headline's text: its lines stand closer, so that
  // it is no taller than the compact rings and a new headline never moves what lies below.
  legend_host_->layout()->setSpacing(tier.legend_spacing);
  row_->setSpacing(tier.spacing);
  // Reads compact_, so _fit sets that before it calls this.
  stats_box_->setSpacing(compact_ ? 10 : 14);
  for (QFrame* d : dividers_) d->setFixedSize(1, tier.divider);
  for (auto& [key, b] : blocks_) b->set_size(tier.number);
}

int SummaryHeader::_headline_lack(const Tier& tier, int words) const {
  // Positive when the headline is wider than its column, negative when room is left. A 300 px
  // headline in 260 px lacks 40; a block counted at 80 px that needs 90 for its caption makes it
  // 50.
  int lack = title_->whole_width() - words;
  // A caption wider than the row counts the block takes its excess from the words.
  for (const auto& [key, b] : blocks_) lack += std::max(0, b->least_width() - _block_width(tier, b));
  return lack;
}

int SummaryHeader::_blocks_spare(const Tier& tier) const {
  int spare = 0;
  // Floored at zero for each block, so one that is too narrow does not eat the spare of another;
  // _headline_lack counts that excess instead.
  for (const auto& [key, b] : blocks_) spare += std::max(0, _block_width(tier, b) - b->least_width());
  return spare;
}

void SummaryHeader::_fit_blocks(const Tier& tier, std::optional<int> words) {
  // Each block gives an even share of what the headline lacks, none more than it holds beyond
  // its own figure's width: the ones with least to spare give it all, the rest share the rest.
  struct Give {
    int spare, width;
    Block* block;
  };
  // Without a words column nothing is lacking and the blocks get their whole width back.
  int lack = words ? _headline_lack(tier, *words) : 0;
  std::vector<Give> gives;
  for (const auto& [key, b] : blocks_) {
    const int width = _block_width(tier, b), least = b->least_width();
    gives.push_back({std::max(0, width - least), width, b});
  }
  // The order matters: what a small block cannot give is passed on to those after it, and a larger
  // one that had already been served could not take it up.
  std::stable_sort(gives.begin(), gives.end(), [](const Give& a, const Give& b) { return a.spare < b.spare; });
  int left = static_cast<int>(gives.size());
  for (const Give& g : gives) {
    // Rounded up, so no pixel is left over. With a lack of 30 and spares of 4, 10, 12 and 20 the
    // shares are 4, 9, 9 and 8. A negative lack clamps to 0, and left is at least 1 inside the
    // loop.
    const int share = std::clamp((lack + left - 1) / left, 0, g.spare);
    lack -= share;
    --left;
    g.block->setMinimumWidth(g.width - share);
  }
}

// Decides in a fixed order: the tier, then the legend, then the words, then the blocks. Each step
// uses the width the one before it left, so they cannot be swapped.
void SummaryHeader::_fit() {
  if (!FIT_TO_WIDTH) return;
  const int room = width() - SIDES;
  // The numbers are measured at the full tier's size whatever tier shows, so the same widths
  // switch the tier growing and shrinking.
  const bool compact = room < _row_width(FULL) + WORDS_MIN;
  // The tier is applied only when it switches; the widths below are computed afresh each time, as
  // the texts may have changed.
  if (compact != compact_) {
    compact_ = compact;
    _apply_tier(compact ? COMPACT : FULL);
  }
  const Tier& tier = compact ? COMPACT : FULL;
  const int row = _row_width(tier);
  // The words column takes whatever the row leaves: the headline elides and the sentence ends
  // in "…" (its tooltip holds it whole), so only a column too narrow to read gives them up.
  // The compact legend waits until the headline, given all the numbers hold beyond their
  // figures, still shows whole beside it: a window widened to the legend's room would otherwise
  // cut a whole headline. The tier follows the row alone, so a new headline never changes the
  // header's height.
  const bool legend =
      !compact || (room >= row + WORDS_ROOM && _headline_lack(tier, room - row) <= _blocks_spare(tier));
  legend_host_->setVisible(legend);
  // A hidden legend takes its width and one gap with it.
  const int used = legend ? row : row - (_legend_width(tier) + tier.spacing);
  // The words stay down to half of WORDS_MIN. The switch to the compact tier comes earlier, at the
  // whole of it, so space is first won from the numbers.
  const bool words = room >= used + WORDS_MIN / 2;
  title_->setVisible(words);
  sub_->setVisible(words);
  // The numbers make room for the whole headline before it is cut.
  _fit_blocks(tier, words ? std::optional<int>(room - used) : std::nullopt);
}

void SummaryHeader::resizeEvent(QResizeEvent* event) {
  SummaryHeaderBase::resizeEvent(event);
  _fit();
}

// ---- Numbers -----------------------------------------------------------------------------------

void SummaryHeader::render(const models::OverviewStats& stats, const std::vector<views::Genre>& genres, bool animate,
                           std::int64_t, const std::optional<insights::Insights>& insights) {
  // Stands in when no insights are given and must outlive the reference taken to it below.
  const insights::Insights empty;
  const insights::Insights& ins = insights ? *insights : empty;
  const auto [headline, body_text] = insights::headline(stats, ins);
  const QString sentence = QString::fromStdString(body_text);
  const QString headline_text = QString::fromStdString(headline);
  title_->setText(headline_text);
  title_->setToolTip(plain::plain_tooltip(headline_text));
  sub_->setText(sentence);
  sub_->setToolTip(plain::plain_tooltip(sentence));

  const bool due_today = stats.today.total_count != 0;
  // A day with nothing due shows a full ring, but last_today_ is then left empty, so that 100 is
  // not mistaken for work done.
  const std::int64_t today = due_today ? stats.today.percent() : 100;
  // A percent measured over other lists or on another day says nothing of what was just done.
  Scope scope{{}, local_day()};
  for (const auto& g : genres) scope.genre_ids.push_back(g.id);
  const std::optional<std::int64_t> before = last_scope_ == scope ? last_today_ : std::nullopt;
  // Only a step up within one scope counts: 80 and then 100 starts the wash, while a first render
  // at 100, or one after the lists changed, does not. Falling back to 90 and reaching 100 again
  // starts it again.
  if (due_today && today >= 100 && before && *before < 100) celebrate_day();
  // Stored after the comparison, which needs the values of the last render.
  last_today_ = due_today ? std::optional<std::int64_t>(today) : std::nullopt;
  last_scope_ = std::move(scope);

  const std::int64_t week = stats.week.percent();
  const std::int64_t month = stats.month.percent();
  // The rings of the hidden forms are fed too, so a change of form shows the right numbers without
  // another render.
  for (ActivityRings* r : {rings_, mini_rings_, compact_rings_})
    r->set_values(static_cast<double>(today) / 100.0, static_cast<double>(week) / 100.0,
                  static_cast<double>(month) / 100.0, animate);
  const QString tip = plain::plain_tooltip(QStringLiteral("Today %1%\nThis week %2%\nThis month %3%")
                                               .arg(today)
                                               .arg(week)
                                               .arg(month));
  compact_rings_->setToolTip(tip);
  rings_->setToolTip(tip);
  ticker_->set_items(ticker_items(stats, ins.streak));
  _render_mini(today, week, month);
  legends_[0]->set_percent(today);
  legends_[1]->set_percent(week);
  legends_[2]->set_percent(month);
  overview::set_number_blocks(blocks_, stats, ins.streak);
  // New figures and a new headline change the measured widths without any resize, so the row is
  // fitted again here.
  _fit();
}

void SummaryHeader::_render_mini(std::int64_t today, std::int64_t week, std::int64_t all_time) {
  const theme::ColorVars& c = theme::colors();
  const std::pair<const char*, std::pair<const QString*, std::int64_t>> parts[] = {
      {"today", {&c.TODAY, today}}, {"week", {&c.WEEK, week}}, {"all", {&c.ALL_TIME, all_time}}};
  for (const auto& [key, colour_value] : parts) {
    QLabel* label = mini_values_.at(QString::fromLatin1(key));
    const QString text = value_caption(*colour_value.first, QString::number(colour_value.second) + QLatin1Char('%'),
                                       label->property("name").toString());
    // Setting the same text again is skipped. The colour is part of the markup compared, so a
    // render under another theme does replace it.
    if (label->text() != text) label->setText(text);
  }
}

void SummaryHeader::set_to_go(const std::optional<std::int64_t>& minutes) {
  // Kept so that apply_theme can build the text again in the new colours.
  to_go_ = minutes;
  mini_to_go_->setVisible(minutes.has_value());
  // No value hides the label, whereas zero is a value of its own and reads "0m all clear".
  if (!minutes) return;
  const std::int64_t m = *minutes;
  const QString value = m ? QString::fromStdString(timefmt::format_minutes_chip(m)) : QStringLiteral("0m");
  const QString text = value_caption(theme::colors().TEXT, value, m ? QStringLiteral("to go") : QStringLiteral("all clear"));
  if (mini_to_go_->text() != text) mini_to_go_->setText(text);
}

// ---- Painting and the theme ----------------------------------------------------------------------

void SummaryHeader::celebrate_day() {
  // The frame is driven through wash_, which paintEvent reads; the earlier animation is handed
  // over so that the new one can take its place.
  wash_anim_ = anim::animate_variant(
      0.0, 1.0, WASH_MS,
      [this](double v) {
        wash_ = v;
        update();
      },
      anim::VariantOptions{this, QPointer<QAbstractAnimation>(wash_anim_.data()), anim::EASE, {}});
}

QPoint SummaryHeader::wash_centre() const {
  // The wash spreads from the rings of the form on show, and from the large ones when neither
  // small pair is visible.
  const QWidget* shown = mini_->isVisible() ? mini_rings_ : compact_rings_->isVisible() ? compact_rings_ : rings_;
  return shown->mapTo(this, shown->rect().center());
}

void SummaryHeader::paintEvent(QPaintEvent* event) {
  SummaryHeaderBase::paintEvent(event);
  const double w = wash_;
  // Both ends draw nothing, so a finished wash leaves the card as the base class painted it.
  if (w <= 0.0 || w >= 1.0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The same 24 px that the constructor gives the card, so the wash follows its corners.
  const double radius = theme::corner(24.0);
  QPainterPath clip;
  clip.addRoundedRect(r, radius, radius);
  p.setClipPath(clip);
  const QPointF centre = wash_centre();
  const summary_header::WashFrame f = summary_header::wash_frame(w, r);
  const QColor success = overview::_qc(theme::current_tokens().success);
  auto at = [&](double alpha) {
    QColor c = success;
    c.setAlphaF(alpha);
    return c;
  };
  QRadialGradient gradient(centre, f.reach);
  gradient.setColorAt(0.0, at(f.stops[0]));
  gradient.setColorAt(0.7, at(f.stops[1]));
  gradient.setColorAt(1.0, at(f.stops[2]));
  p.fillRect(r, gradient);
  // The outline's outer edge lies 0.2 px inside the widget, but the clip starts at 0.5 px and
  // would shave it off.
  p.setClipping(false);
  p.setPen(QPen(at(f.outline), 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// Runs at the end of the constructor and after a theme change, so it may touch only what is
// already built. Colours held in style sheets or markup have to be written again.
void SummaryHeader::apply_theme() {
  const theme::ColorVars& c = theme::colors();
  widgets::set_style_sheet(title_label_, _title_style());
  // Run again for the sake of its markup, which holds the theme's text colour.
  set_to_go(to_go_);
  widgets::set_style_sheet(subtitle_label_, _subtitle_style());
  widgets::set_style_sheet(completed_label_, label_sheet(c.TEXT_MUTED, 13, 600));
  widgets::set_style_sheet(title_, label_sheet(c.TEXT, 17, 700));
  widgets::set_style_sheet(sub_, label_sheet(c.TEXT_MUTED, 13));
  if (FIT_TO_WIDTH) {
    QFont f = font();
    f.setPixelSize(13);
    // Caps the sentence at SENTENCE_LINES lines of its 13 px font, plus 2 px, so a long one cannot
    // make the header taller.
    sub_->setMaximumHeight(SENTENCE_LINES * QFontMetrics(f).lineSpacing() + 2);
  }
  const QString line = QStringLiteral("background: ") + theme::current_tokens().line + QStringLiteral("; border: none;");
  widgets::set_style_sheet(rule_, line);
  for (QFrame* d : dividers_) widgets::set_style_sheet(d, line);
  for (auto& [key, b] : blocks_) b->restyle();
  for (LegendLine* l : legends_) l->restyle();
  // These need only a repaint here, without a new sheet.
  for (QWidget* w : {static_cast<QWidget*>(hide_switch_), static_cast<QWidget*>(rings_),
                     static_cast<QWidget*>(mini_rings_), static_cast<QWidget*>(compact_rings_),
                     static_cast<QWidget*>(completed_pill_), static_cast<QWidget*>(insights_icon_),
                     static_cast<QWidget*>(ticker_)})
    w->update();
  update();
}
