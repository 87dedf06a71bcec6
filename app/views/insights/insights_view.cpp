/*
 * Builds the Insights page once and then refills it in place. render() takes one set of figures,
 * keeps a copy in last_ and pushes the values into the tiles, rings, legend, streak card, lists
 * and deadlines; the week card goes through fill_week(). The week steps call show_week(), which
 * takes this week from last_ and works out earlier ones from the history that set_history() keeps.
 * Both draw the card through _render_week(), which settles week_back and the state of the steps.
 * apply_theme() rewrites the style sheets and then renders last_ again, because some colours
 * depend on the figures.
 */
#include "views/insights/insights_view.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include <QKeyEvent>

#include "look/focus_style.h"
#include "look/glass_card.h"
#include "look/theme.h"
#include "rules/stats_lean.h"
#include "rules/timefmt.h"
#include "shell/guarded_connect.h"
#include "widgets/insights/bar_chart.h"
#include "widgets/insights/heat_grid.h"
#include "widgets/insights/list_progress.h"
#include "widgets/insights/upcoming_list.h"
#include "widgets/key_focus.h"
#include "widgets/plain.h"
#include "widgets/rings.h"
#include "widgets/style_sheet.h"

namespace insights_view {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QString muted_sheet(int px) {
  return QStringLiteral("color: %1; font-size: %2px; background: transparent;").arg(theme::colors().TEXT_MUTED).arg(px);
}

}  // namespace

// The heading and the optional caption are already in the body when the card is returned, so
// callers append their content below them. `sub` stays null when the caption is empty; a caller
// that wants to restyle it must have passed one.
Card _card(const QString& title, const QString& caption) {
  GlassCardOptions options;
  options.margins = QMargins(20, 18, 20, 18);
  options.radius = 22.0;
  Card c{new GlassCard(nullptr, options), nullptr, plain::label(title, {15, 700}), nullptr};
  c.body = c.card->body();
  c.body->setSpacing(12);
  c.body->addWidget(c.heading);
  if (!caption.isEmpty()) {
    c.sub = plain::label(caption, {12, 500, theme::colors().TEXT_MUTED, true});
    c.body->addWidget(c.sub);
  }
  c.body->addSpacing(2);
  return c;
}

// `tip` becomes the accessible name, since the button's visible text is just an arrow glyph. The
// object name is what the selectors of step_sheet() match, so the two must change together.
QPushButton* _step_button(const QString& text, const QString& tip) {
  auto* b = new QPushButton(text);
  b->setObjectName(QStringLiteral("weekStep"));
  b->setFixedSize(28, 26);
  b->setCursor(Qt::PointingHandCursor);
  // A stop of the page's road, ringed by the style; a click leaves the focus where it was.
  b->setFocusPolicy(Qt::TabFocus);
  b->setAccessibleName(tip);
  return b;
}

// Reads the theme's colours at the time of the call, so the result has to be built and set again
// after a theme change. A disabled step loses its background and border but keeps its place in the
// title row.
QString step_sheet() {
  const theme::ThemeTokens& t = theme::current_tokens();
  return QStringLiteral("QPushButton#weekStep { color: ") + t.text + QStringLiteral("; background: ") + t.glass +
         QStringLiteral("; border: 1px solid ") + t.line +
         QStringLiteral("; border-radius: 8px; font-size: 17px; font-weight: 600; padding: 0px 0px 2px 0px; }"
                        "QPushButton#weekStep:hover { background: ") +
         t.glass_hover +
         QStringLiteral("; }QPushButton#weekStep:disabled { color: ") + t.text_dim +
         QStringLiteral("; background: transparent; border-color: transparent; }");
}

// `left` is in minutes, and it alone picks the ending: 3 of 5 with 90 minutes left gives "3 of 5
// tasks · " and the formatted time with " left", while 0 minutes left ends in "all done".
QString tasks_line(std::int64_t done, std::int64_t total, std::int64_t left) {
  if (total == 0) return QStringLiteral("Nothing planned");
  const QString counts = QStringLiteral("%1 of %2 tasks · ").arg(done).arg(total);
  if (left != 0) return counts + q(timefmt::format_hours(left)) + QStringLiteral(" left");
  return counts + QStringLiteral("all done");
}

}  // namespace insights_view

using insights_view::q;

namespace {

// Appends a plain "s" for every count but 1, zero included: "1 task", "0 tasks", "2 tasks". It
// suits only words with a regular plural.
QString plural(std::int64_t n, const char* word) {
  return QString::number(n) + QLatin1Char(' ') + QLatin1String(word) + (n == 1 ? QString() : QStringLiteral("s"));
}

// Flooring to days drops the time of day, leaving a calendar date that oldest_week_back() can
// subtract from.
date::year_month_day this_week_start() {
  const timefmt::AwareDateTime first = timefmt::start_of_week(timefmt::now_local());
  return date::year_month_day(date::floor<date::days>(first.wall));
}

}  // namespace

// Creates the widgets with empty or placeholder texts; the figures arrive with the first render().
// The order matters at the end: apply_theme() touches nearly every member made here, so it has to
// run after all of them exist.
InsightsView::InsightsView(QWidget* parent) : views::InsightsViewBase(parent) {
  using plain::label;
  const theme::ColorVars& c = theme::colors();
  QWidget* page = views::make_transparent_page(*this);
  // The page itself is a stop, ringed while it holds the keyboard, which scrolls it.
  setProperty(focus_style::HANDS_ON, true);
  setFocusPolicy(Qt::StrongFocus);
  key_focus::ring_over(this, {.radius = 16.0, .outset = 0, .inside = false});
  auto* root = new QVBoxLayout(page);
  root->setContentsMargins(0, 0, 0, 6);
  root->setSpacing(12);

  auto* tiles = new QGridLayout;
  tiles->setHorizontalSpacing(12);
  tiles->setVerticalSpacing(12);
  tile_focus = new StatTile(QStringLiteral("Focus time"));
  tile_ontime = new StatTile(QStringLiteral("On time"));
  tile_typical = new StatTile(QStringLiteral("Typical task"));
  tile_open = new StatTile(QStringLiteral("Still open"));
  tile_pushed = new StatTile(QStringLiteral("Pushed back"));
  int column = 0;
  // `column` is used for the position first and moved on only in the stretch call, so each tile
  // gets its own column and all five share the width equally.
  for (StatTile* tile : {tile_focus, tile_ontime, tile_typical, tile_open, tile_pushed}) {
    tiles->addWidget(tile, 0, column);
    tiles->setColumnStretch(column++, 1);
  }
  root->addLayout(tiles);

  GlassCardOptions hero_options;
  hero_options.margins = QMargins(24, 20, 26, 20);
  hero_options.radius = 26.0;
  hero = new GlassCard(nullptr, hero_options);
  auto* hero_row = new QHBoxLayout;
  hero_row->setSpacing(28);
  rings = new ActivityRings(nullptr, 156);
  hero_row->addWidget(rings, 0, Qt::AlignVCenter);
  auto* words = new QVBoxLayout;
  words->setSpacing(4);
  headline = label(QString(), {26, 700});
  subline = label(QString(), {14, 500, c.TEXT_MUTED, true});
  words->addWidget(headline);
  words->addWidget(subline);
  words->addSpacing(14);
  legend_today = new LegendRow(QStringLiteral("Today"), c.TODAY);
  legend_week = new LegendRow(QStringLiteral("This week"), c.WEEK);
  legend_all = new LegendRow(QStringLiteral("This month"), c.ALL_TIME);
  auto* legend = new QHBoxLayout;
  legend->setSpacing(0);
  for (LegendRow* row : {legend_today, legend_week, legend_all}) {
    // A divider goes before each row but the first, with 18 px on either side. The dividers get no
    // colour here; they are collected so that apply_theme() can give them the theme's line colour.
    if (row != legend_today) {
      auto* divider = new QFrame;
      divider->setFixedWidth(1);
      legend_dividers.push_back(divider);
      legend->addSpacing(18);
      legend->addWidget(divider);
      legend->addSpacing(18);
    }
    legend->addWidget(row, 1);
  }
  words->addLayout(legend);
  hero_row->addLayout(words, 1);
  hero->body()->addLayout(hero_row);
  root->addWidget(hero);

  auto* row_a = new QHBoxLayout;
  row_a->setSpacing(12);
  const auto week = insights_view::_card(QStringLiteral("This week"));
  week_card = week.card;
  week_title = week.heading;
  week_back = 0;
  // _card() put the heading straight into the body. It is taken out of that layout, which doesn't
  // delete the label, so that it can share a row with the two steps; the row then goes back in at
  // index 0, above everything else.
  week.body->removeWidget(week_title);
  auto* title_row = new QHBoxLayout;
  title_row->setSpacing(6);
  title_row->addWidget(week_title, 1);
  week_prev = insights_view::_step_button(QStringLiteral("\u2039"), QStringLiteral("Earlier week"));
  week_next = insights_view::_step_button(QStringLiteral("\u203A"), QStringLiteral("Later week"));
  title_row->addWidget(week_prev);
  title_row->addWidget(week_next);
  // A focused button receives key presses before the page does, so the page has to filter them to
  // scroll; see eventFilter().
  for (QPushButton* step : {week_prev, week_next}) step->installEventFilter(this);
  // Both steps are relative to week_back at the time of the click, not to a value captured here.
  // "Earlier" adds one because week_back counts weeks into the past, 0 being this week.
  guarded::guarded_connect(week_prev, &QPushButton::clicked, this, [this] { show_week(week_back + 1); });
  guarded::guarded_connect(week_next, &QPushButton::clicked, this, [this] { show_week(week_back - 1); });
  week.body->insertLayout(0, title_row);
  auto* head = new QHBoxLayout;
  head->setSpacing(14);
  week_total = label(QString(), {30, 700});
  week_compare = label(QString(), {13, 500, c.TEXT_MUTED, true});
  head->addWidget(week_total, 0, Qt::AlignBottom);
  head->addWidget(week_compare, 1, Qt::AlignBottom);
  week.body->addLayout(head);
  chart = new BarChart;
  week.body->addWidget(chart, 1);
  week_foot = label(QString(), {12, 500, c.TEXT_MUTED, true});
  week.body->addWidget(week_foot);
  // Stretch 5 against the streak card's 3 gives the week card about five eighths of the row.
  row_a->addWidget(week_card, 5);

  const auto streak = insights_view::_card(QStringLiteral("Consistency"));
  streak_card = streak.card;
  streak_title = streak.heading;
  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  flame = new Flame(40);
  streak_num = label(QStringLiteral("0"), {40, 700});
  streak_unit = label(QStringLiteral("day streak"), {14, 600, c.TEXT_MUTED});
  top->addWidget(flame, 0, Qt::AlignVCenter);
  top->addWidget(streak_num, 0, Qt::AlignVCenter);
  top->addWidget(streak_unit, 1, Qt::AlignBottom);
  streak.body->addLayout(top);
  streak_text = label(QString(), {13, 500, c.TEXT_MUTED, true});
  streak.body->addWidget(streak_text);
  heat = new HeatGrid;
  streak.body->addWidget(heat, 0, Qt::AlignHCenter);
  active_text = label(QString(), {12, 500, c.TEXT_MUTED, true});
  streak.body->addWidget(active_text);
  streak.body->addStretch(1);
  row_a->addWidget(streak_card, 3);
  root->addLayout(row_a);

  auto* row_b = new QHBoxLayout;
  row_b->setSpacing(12);
  // A card of the bottom row: its content above a stretch, half the row.
  const auto bottom_card = [row_b](const QString& title, const QString& caption, QWidget* content) {
    const auto made = insights_view::_card(title, caption);
    made.body->addWidget(content);
    made.body->addStretch(1);
    row_b->addWidget(made.card, 1);
    return made;
  };
  list_progress = new ListProgress;
  const auto lists = bottom_card(QStringLiteral("Your lists"), QStringLiteral("How each list is doing this week."), list_progress);
  lists_card = lists.card;
  lists_title = lists.heading;
  lists_caption = lists.sub;
  upcoming = new UpcomingList;
  const auto soon = bottom_card(QStringLiteral("Coming up"), QStringLiteral("Deadlines, soonest first."), upcoming);
  soon_card = soon.card;
  soon_title = soon.heading;
  soon_caption = soon.sub;
  root->addLayout(row_b);
  root->addStretch(1);

  // Nothing has been rendered yet, so this sets the style sheets only and leaves the placeholders
  // in place.
  apply_theme();
}

// Accepting a key that scrolled stops it from travelling on to the parent widget; other keys get
// the base class's handling.
void InsightsView::keyPressEvent(QKeyEvent* event) {
  if (key_focus::scroll_by_key(verticalScrollBar(), *event)) {
    event->accept();
    return;
  }
  views::InsightsViewBase::keyPressEvent(event);
}

// Returning true swallows the key, so the button never sees it. The type is checked first because
// the cast to QKeyEvent holds only for key events.
bool InsightsView::eventFilter(QObject* watched, QEvent* event) {
  // On the week's steps the page's keys scroll too (a button would walk the focus by arrows);
  // Left and Right, which scroll nothing, still go from one step to the other.
  if (event->type() == QEvent::KeyPress &&
      key_focus::scroll_by_key(verticalScrollBar(), *static_cast<QKeyEvent*>(event)))
    return true;
  return views::InsightsViewBase::eventFilter(watched, event);
}

// The style sheets come first and the render last: render() sets colours that follow the figures,
// such as those of the streak number, the tile values and the week's comparison, and would be
// overwritten the other way round.
void InsightsView::apply_theme() {
  using widgets::set_style_sheet;
  const theme::ColorVars& c = theme::colors();
  const theme::ThemeTokens& t = theme::current_tokens();
  set_style_sheet(headline, plain::label_sheet({26, 700}));
  set_style_sheet(subline, QStringLiteral("color: %1; font-size: 14px; background: transparent;").arg(c.TEXT_MUTED));
  for (QFrame* divider : legend_dividers)
    set_style_sheet(divider, QStringLiteral("background: %1; border: none;").arg(t.line));
  legend_today->restyle(c.TODAY);
  legend_week->restyle(c.WEEK);
  legend_all->restyle(c.ALL_TIME);
  for (StatTile* tile : {tile_focus, tile_ontime, tile_typical, tile_open, tile_pushed}) tile->restyle();
  // week_compare gets a plain muted sheet here; once there are figures, _render_week() replaces it
  // with its own size and tone.
  for (QLabel* label : {week_compare, week_foot, streak_text, active_text, lists_caption, soon_caption})
    set_style_sheet(label, insights_view::muted_sheet(12));
  set_style_sheet(streak_unit, plain::label_sheet({14, 600, c.TEXT_MUTED}));
  for (QLabel* title : {week_title, streak_title, lists_title, soon_title})
    set_style_sheet(title, plain::label_sheet({15, 700}));
  set_style_sheet(week_total, plain::label_sheet({30, 700}));
  const QString steps = insights_view::step_sheet();
  set_style_sheet(week_prev, steps);
  set_style_sheet(week_next, steps);
  // These draw themselves or contain painted parts, so they need a repaint to pick up the new
  // theme.
  for (QWidget* painted : std::initializer_list<QWidget*>{rings, chart, heat, list_progress, upcoming, flame, hero,
                                                           week_card, streak_card, lists_card, soon_card})
    painted->update();
  for (StatTile* tile : {tile_focus, tile_ontime, tile_typical, tile_open, tile_pushed}) tile->update();
  // Rendered without animation, since the figures are the same and only the colours changed.
  // Before the first render there is nothing to repeat.
  if (last_) {
    const Last kept = *last_;  // render replaces it
    render(kept.stats, kept.ins, kept.genres, kept.strikes_week, false);
  }
}

void InsightsView::render(const models::OverviewStats& stats, const insights::Insights& ins,
                          const std::vector<models::Genre>& genres, std::int64_t strikes_week, bool animate) {
  using insights_view::tasks_line;
  // Kept for two later readers: apply_theme(), which renders it again, and show_week(), which
  // returns to this week without computing it anew.
  last_ = Last{stats, ins, genres, strikes_week};
  // Counts the repeats made by apply_theme() too, not just new figures.
  ++renders_;
  const theme::ColorVars& c = theme::colors();

  const auto [title, body] = insights::headline(stats, ins);
  headline->setText(q(title));
  subline->setText(q(body));

  // The rings take fractions, the legend whole percents: 50 percent is passed as 0.5 here and as
  // 50 below.
  rings->set_values(stats.today.percent() / 100.0, stats.week.percent() / 100.0, stats.month.percent() / 100.0, animate);
  // A day with no timed tasks reads 100% in the legend, next to "Nothing timed today". This avoids
  // showing an empty day as a failed one; the ring above still gets percent() as it is.
  legend_today->set(static_cast<int>(stats.today.total_count ? stats.today.percent() : 100),
                    stats.today.total_count == 0
                        ? QStringLiteral("Nothing timed today")
                        : tasks_line(stats.today.completed_count, stats.today.total_count, stats.today.remaining_minutes));
  legend_week->set(static_cast<int>(stats.week.percent()),
                   tasks_line(stats.week.completed_count, stats.week.total_count, stats.week.remaining_minutes));
  legend_all->set(static_cast<int>(stats.month.percent()),
                  tasks_line(stats.month.completed_count, stats.month.total_count, stats.month.remaining_minutes));

  // Goes through fill_week() rather than straight to _render_week(), so a refresh doesn't throw
  // the user back from an earlier week they are looking at.
  fill_week(ins, animate);

  streak_num->setText(QString::number(ins.streak));
  flame->set_lit(ins.streak > 0);
  widgets::set_style_sheet(streak_num, plain::label_sheet({40, 700, ins.streak ? insights_marks::STREAK_COLOR : c.TEXT_DIM}));
  QString note = q(insights::streak_note(ins.streak, ins.longest_streak));
  // The best run is mentioned only when the streak is broken and the record is longer than one
  // day: streak 0 with a longest of 6 adds "Your best run was 6.", a longest of 1 adds nothing.
  if (ins.streak == 0 && ins.longest_streak > 1)
    note += QStringLiteral(" Your best run was %1.").arg(ins.longest_streak);
  streak_text->setText(note);
  heat->set_cells(ins.heat);
  active_text->setText(QStringLiteral("Active on %1 of the last 14 days.").arg(ins.active_days_14));

  list_progress->set_rows(ins.by_list, animate);

  const auto overdue = std::count_if(ins.upcoming.begin(), ins.upcoming.end(), [](const auto& i) { return i.overdue; });
  soon_caption->setText(overdue > 0 ? QStringLiteral("%1 overdue. Knock those out first.").arg(overdue)
                                    : QStringLiteral("Deadlines, soonest first."));
  upcoming->set_items(ins.upcoming);

  tile_focus->set(q(timefmt::format_hours(ins.lifetime_minutes)),
                  QStringLiteral("across ") + plural(ins.lifetime_count, "finished task"), c.ALL_TIME);
  // No rate means there is nothing to measure yet, which is different from a rate of 0; the tile
  // then shows a dash and says how to get a figure.
  if (!ins.on_time_rate) {
    tile_ontime->set(QStringLiteral("-"), QStringLiteral("Finish tasks with due dates to see this."));
  } else {
    // Under the default rounding mode halves go to the even number, so 0.125 shows as 12%. The
    // colour is chosen from the rounded value: 0.796 shows as 80% and already gets the success
    // colour.
    const auto p = static_cast<std::int64_t>(std::nearbyint(*ins.on_time_rate * 100));
    tile_ontime->set(QString::number(p) + QLatin1Char('%'),
                     QStringLiteral("of ") + plural(ins.on_time_sample, "deadline") + QStringLiteral(" met"),
                     p >= 80 ? c.SUCCESS : QString());
  }
  tile_typical->set(ins.avg_task_minutes ? q(timefmt::format_minutes_chip(ins.avg_task_minutes)) : QStringLiteral("-"),
                    QStringLiteral("average finished task"));
  tile_open->set(QString::number(stats.open_count),
                 q(timefmt::format_hours(stats.all_time.remaining_minutes)) + QStringLiteral(" of work waiting"),
                 c.TODAY);
  // Three states: 0 says nothing was pushed, 1 is within the allowance and keeps the normal text
  // colour, 2 or more turns to the danger colour.
  tile_pushed->set(QString::number(strikes_week),
                   strikes_week ? QStringLiteral("this week · allowance 1") : QStringLiteral("nothing pushed this week"),
                   strikes_week > 1 ? c.DANGER : QString());
}

// ---- The week card -------------------------------------------------------------------------

void InsightsView::set_history(const std::vector<models::Task>& tasks, const std::vector<models::Genre>& genres,
                               const std::set<std::string>& excluded) {
  // An existing history is refilled in place instead of being replaced. Nothing is drawn here; the
  // new data shows with the next render() or show_week().
  History& kept = history_ ? *history_ : history_.emplace();
  kept.tasks.resize(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) stats::keep_lean_fields(kept.tasks[i], tasks[i]);
  kept.genres = genres;
  kept.excluded = excluded;
  // Taken from the full tasks passed in, not from the lean copies, and without regard to
  // `excluded`. It sets how far back the steps can go.
  kept.earliest = insights::earliest_activity(tasks);
}

// Whole weeks between the week of the earliest activity and this one: a first week starting 21
// days before this week's start gives 3. Without a history or any activity the answer is 0, which
// hides the steps, and so is a first week that lies in the future.
int InsightsView::oldest_week_back() const {
  if (!history_) return 0;
  const auto first = insights::first_week_start_from(history_->earliest);
  if (!first) return 0;
  const auto days = (date::sys_days(this_week_start()) - date::sys_days(*first)).count();
  return days < 0 ? 0 : static_cast<int>(days / 7);
}

// Computed from the history on each call, nothing is cached. The result carries its own weeks_back
// and oldest_weeks_back, and callers go by those rather than by the `back` they asked for.
std::optional<insights::WeekInsights> InsightsView::week_insights(int back) const {
  if (!history_) return std::nullopt;
  return insights::week_insights(history_->tasks, history_->genres, back, history_->excluded);
}

// Where the two steps lead. A negative `back` is raised to 0, and this week is normally served
// from last_, so the card agrees with the rest of the page.
void InsightsView::show_week(int back) {
  back = std::max(0, back);
  if (back == 0 && last_) {
    week_back = 0;
    _render_week(last_->ins, 0, oldest_week_back(), true);
    return;
  }
  // Reached for an earlier week, or for this week before the first render. Without a history the
  // card is left as it is and only week_back is reset.
  const auto week = week_insights(back);
  if (!week) {
    week_back = 0;
    return;
  }
  week_back = static_cast<int>(week->weeks_back);
  // The core may answer with this week although an earlier one was asked for; the figures of the
  // last render are then preferred again.
  if (week_back == 0 && last_)
    _render_week(last_->ins, 0, static_cast<int>(week->oldest_weeks_back), true);
  else
    _render_week(week->insights, week_back, static_cast<int>(week->oldest_weeks_back), true);
}

// Called by each render() to redraw the card for the week already chosen. An earlier week is
// recomputed from the history, and `this_week` is used when week_back is 0, when the core falls
// back to it or when there is no history.
void InsightsView::fill_week(const insights::Insights& this_week, bool animate) {
  if (week_back > 0) {
    if (const auto week = week_insights(week_back)) {
      // The weeks back the core used, so title and numbers are of one week.
      week_back = static_cast<int>(week->weeks_back);
      const int oldest = static_cast<int>(week->oldest_weeks_back);
      if (week_back > 0) {
        _render_week(week->insights, week_back, oldest, animate);
        return;
      }
      _render_week(this_week, 0, oldest, animate);
      return;
    }
    week_back = 0;  // without a history there is only this week
  }
  _render_week(this_week, 0, oldest_week_back(), animate);
}

// `oldest` is the furthest week the steps may reach, and week_back is stored after the limit is
// applied, so the next click starts from the week shown. With `oldest` 2 and `back` 2 the earlier
// step is disabled and the later one enabled; with `oldest` 0 both are hidden.
void InsightsView::_render_week(const insights::Insights& ins, int back, int oldest, bool animate) {
  const theme::ColorVars& c = theme::colors();
  back = std::min(back, oldest);
  week_back = back;
  week_prev->setEnabled(back < oldest);
  week_next->setEnabled(back > 0);
  week_prev->setVisible(oldest > 0);
  week_next->setVisible(oldest > 0);

  // The emptiness test has to stay ahead of the last branch, which reads the first day of the week
  // through front().
  if (back == 0)
    week_title->setText(QStringLiteral("This week"));
  else if (back == 1)
    week_title->setText(QStringLiteral("Last week"));
  else if (ins.week.empty())
    week_title->setText(QStringLiteral("Earlier week"));
  else
    week_title->setText(QStringLiteral("Week of ") + q(timefmt::strftime(ins.week.front().day, "%b %-d")));

  week_total->setText(ins.week_done_minutes ? q(timefmt::format_minutes_chip(ins.week_done_minutes)) : QStringLiteral("0m"));
  // This week is compared while still running, an earlier one as a finished week, hence the two
  // functions. Both return a sentence and a tone.
  const auto [sentence, tone] =
      back == 0 ? insights::week_comparison(ins.week_done_minutes, ins.last_week_to_date_minutes)
                : insights::past_week_comparison(ins.week_done_minutes, ins.last_week_to_date_minutes);
  week_compare->setText((back == 0 ? QStringLiteral("focused so far.") : QStringLiteral("focused that week.")) +
                        QStringLiteral("  ") + q(sentence));
  // Only the tone "up" is coloured; every other one stays muted, so a slower week isn't marked as
  // bad.
  widgets::set_style_sheet(week_compare, plain::label_sheet({13, 500, tone == "up" ? c.SUCCESS : c.TEXT_MUTED}));

  // Copied because `ins` is const and may be last_ itself, while the today mark has to be cleared
  // for earlier weeks.
  std::vector<insights::DayBar> days = ins.week;
  if (back > 0)
    for (auto& d : days) d.is_today = false;  // no day of an earlier week is today
  chart->set_days(days, animate);

  QStringList foot{plural(ins.week_done_count, "task") + QStringLiteral(" finished")};
  // A null best day simply leaves that part out of the line.
  if (const insights::DayBar* best = ins.best_day())
    foot << QStringLiteral("best day %1 (%2)")
                .arg(q(timefmt::strftime(best->day, "%A")), q(timefmt::format_minutes_chip(best->done_minutes)));
  // The key to the dashed bars is shown throughout this week, but for an earlier week only if at
  // least one of its days has planned minutes.
  if (back == 0)
    foot << QStringLiteral("dashed = still planned");
  else if (std::any_of(ins.week.begin(), ins.week.end(), [](const auto& d) { return d.planned_minutes != 0; }))
    foot << QStringLiteral("dashed = still open");
  week_foot->setText(foot.join(QStringLiteral("  ·  ")));
}
