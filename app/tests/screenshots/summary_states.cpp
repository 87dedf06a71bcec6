// The summary pieces: the activity rings at every side in use, at rest and mid-ease, in every
// theme; ring gauges; the text pieces; a list's overview card, full and compact, in both looks.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "widgets/charts.h"
#include "widgets/overview.h"
#include "widgets/rings.h"

namespace shots {

namespace {

// Held part-way: the ease paused where it stands.
void hold(const QPointer<QVariantAnimation>& easing, int ms) {
  // With no animation there is nothing to hold, and the widget stays as it is drawn.
  if (!easing) return;
  // The jump comes before the pause, and ms must fall short of the animation's length: reaching
  // the end stops it, and a stopped animation cannot be paused.
  easing->setCurrentTime(ms);
  easing->pause();
}

// Builds a grid with one column per side: captions in rows 0 and 2, the resting rings in row 1 and
// the held ones in row 3.
QWidget* rings_gallery() {
  auto* w = new Backdrop;
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(24, 20, 24, 20);
  grid->setHorizontalSpacing(22);
  grid->setVerticalSpacing(8);
  grid->addWidget(caption(QStringLiteral("At rest: 62 %, 35 %, 80 %")), 0, 0, 1, 5);
  grid->addWidget(caption(QStringLiteral("Mid-ease from empty to full, 160 ms in")), 2, 0, 1, 5);
  int column = 0;
  // Five sides fill five columns, which is the column span given to both captions; a sixth side
  // needs those spans widened too.
  for (int side : {156, 104, 76, 64, 40}) {
    auto* still = new ActivityRings(nullptr, side);
    // The final false sets the values without an ease. The moving rings below leave it out, so
    // that an animation exists to be held.
    still->set_values(0.62, 0.35, 0.8, false);
    grid->addWidget(still, 1, column, Qt::AlignBottom | Qt::AlignHCenter);
    auto* moving = new ActivityRings(nullptr, side);
    moving->set_values(1.0, 1.0, 1.0);
    hold(moving->animation(), 160);
    // The sides differ within a row, so the resting rings line up along their bottoms and the
    // moving ones along their tops.
    grid->addWidget(moving, 3, column, Qt::AlignTop | Qt::AlignHCenter);
    ++column;
  }
  return w;
}

// Lays the gauges out in one row: six at the default size, then a small one and one held 120 ms
// into its ease.
QWidget* gauges() {
  auto* w = new Backdrop;
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(24, 20, 24, 20);
  row->setSpacing(18);
  const theme::ColorVars& c = theme::colors();
  struct Shown {
    double value;
    const char* text;
    QString color;
  };
  // Value and text are given apart, so a picture can show where they differ: 0.003 still has an
  // arc to draw while its text rounds to 0%, and a full ring carries either 100% or a check mark.
  for (const Shown& s : std::vector<Shown>{{0.0, "0%", c.TODAY},
                                           {0.003, "0%", QString()},
                                           {0.25, "25%", c.TODAY},
                                           {0.5, "50%", c.WEEK},
                                           {1.0, "100%", c.TODAY},
                                           {1.0, "\u2713", c.SUCCESS}}) {
    auto* gauge = new RingGauge;
    gauge->set_state(s.value, QString::fromUtf8(s.text), s.color, false);
    row->addWidget(gauge);
  }
  auto* small = new RingGauge(44, 5.0);
  small->set_state(0.42, QStringLiteral("42%"), c.ALL_TIME, false);
  row->addWidget(small);
  auto* easing = new RingGauge(56, 6.5);
  easing->set_state(0.9, QStringLiteral("90%"), c.TODAY);
  hold(easing->animation(), 120);
  row->addWidget(easing);
  // The stretch takes the spare width, which keeps the gauges together at the left.
  row->addStretch();
  return w;
}

QWidget* text_pieces() {
  auto* w = new Backdrop;
  w->resize(520, 360);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(8);
  // Colours are read while the picture is built and written into the style sheets below as plain
  // text, so the theme has to be in place before this runs.
  const theme::ColorVars& c = theme::colors();

  column->addWidget(caption(QStringLiteral("Eliding labels: one that fits, one that does not, one with markup")));
  for (const QString& text : {QStringLiteral("All tasks"),
                              QStringLiteral("Reading list · 14 open · 3 overdue · due this week and much more besides"),
                              QStringLiteral("<b>Bold?</b> <img src=x> no, typed")}) {
    auto* label = new ElidedLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 600; background: transparent;").arg(c.TEXT));
    // The sheet leaves 520 - 2 * 24 = 472 px inside its margins; the fixed 300 px makes the long
    // text run out of room.
    label->setFixedWidth(300);
    column->addWidget(label);
  }
  column->addWidget(caption(QStringLiteral("A sentence kept to two lines at 300 px")));
  auto* clamped = new ClampedLabel(QStringLiteral(
      "You're three tasks from clearing today. The essay draft is due tomorrow at 09:00, and the streak stands at "
      "six days: one more finished task keeps it going into next week."));
  clamped->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;").arg(c.TEXT_MUTED));
  // At this width the two sentences need more than two lines, so the clamp has something to cut.
  clamped->setFixedWidth(300);
  clamped->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  column->addWidget(clamped);

  column->addWidget(caption(QStringLiteral("Number blocks at 20 and 30 px")));
  auto* blocks = new QHBoxLayout;
  blocks->setSpacing(18);
  const std::pair<const char*, const char*> numbers[] = {{"1h 30m", "left today"}, {"2", "due today"}, {"3", "overdue"}};
  // Inside this loop caption is the second text of the pair and hides the caption() helper, which
  // is usable again after the closing brace.
  for (const auto& [value, caption] : numbers) {
    auto* b = new Block(QString::fromUtf8(caption));
    b->set(QString::fromUtf8(value));
    blocks->addWidget(b);
  }
  // The 30 is the larger size the caption names; the three blocks before it pass none and take the
  // default.
  auto* big = new Block(QStringLiteral("day streak"), nullptr, 30);
  big->set(QStringLiteral("12"), QStringLiteral("#FF9F43"));
  blocks->addWidget(big);
  blocks->addStretch();
  // The row was made without a parent. Adding it to the column hands it over and makes its blocks
  // children of the sheet.
  column->addLayout(blocks);

  column->addWidget(caption(QStringLiteral("Legend lines")));
  const std::pair<const char*, int> legend[] = {{"Today", 21}, {"This week", 64}, {"This month", 100}};
  int i = 0;
  for (const auto& [name, pct] : legend) {
    // A copy for each line: the callback outlives the loop, so a reference to i would dangle.
    const int which = i++;
    // The callback looks the colours up each time it is called, unlike the style sheets above,
    // which keep the colour they were built with.
    auto* line = new LegendLine(QString::fromUtf8(name), [which] {
      const theme::ColorVars& v = theme::colors();
      return which == 0 ? v.TODAY : which == 1 ? v.WEEK : v.ALL_TIME;
    });
    line->set_percent(pct);
    line->setFixedWidth(260);
    column->addWidget(line);
  }
  column->addStretch();
  return w;
}

// Made-up figures for a day under way, or zeros throughout when busy is false. Each field is set
// by hand, so they have to be kept in step: 140 minutes in all less 50 completed leaves the 90
// remaining, and both completed counts are 2.
models::OverviewStats sample_stats(bool busy) {
  models::OverviewStats s;
  s.today.total_count = busy ? 5 : 0;
  s.today.completed_count = busy ? 2 : 0;
  s.today.completed_minutes = busy ? 50 : 0;
  s.today.total_minutes = busy ? 140 : 0;
  s.remaining_today_minutes = busy ? 90 : 0;
  s.due_today_count = busy ? 2 : 0;
  s.overdue_count = busy ? 3 : 0;
  s.open_count = busy ? 9 : 0;
  s.completed_today_count = busy ? 2 : 0;
  return s;
}

// Stacks four cards in one look: two full, two compact. The three busy ones share the same stats
// and streak, so they differ in form and width, not in data.
QWidget* cards(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  w->resize(860, 420);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(10);
  insights::Insights ins;
  ins.streak = 5;
  column->addWidget(caption(QStringLiteral("Full: today under way, a streak of five")));
  auto* full = new OverviewCard;
  full->render(sample_stats(true), {}, false, 0, ins);
  column->addWidget(full);
  column->addWidget(caption(QStringLiteral("Full: nothing for today, no insights")));
  auto* empty = new OverviewCard;
  // The last two arguments are left out here, which is what makes this the card without insights.
  empty->render(sample_stats(false), {}, false);
  column->addWidget(empty);
  column->addWidget(caption(QStringLiteral("Compact, and compact at 270 px with its headline elided")));
  auto* compact = new OverviewCard(nullptr, {true});
  compact->render(sample_stats(true), {}, false, 0, ins);
  column->addWidget(compact);
  auto* narrow = new OverviewCard(nullptr, {true});
  narrow->render(sample_stats(true), {}, false, 0, ins);
  // Without this the card could take the 860 - 2 * 24 = 812 px inside the margins, as the compact
  // card above it may.
  narrow->setFixedWidth(270);
  column->addWidget(narrow);
  column->addStretch();
  return w;
}

}  // namespace

void add_summary_states(Registry& states) {
  // The builders are stored, not run, so each picture reads the theme when it is made. The flag is
  // true for the rings alone, the pieces shown in every theme.
  states.push_back({"rings", true, rings_gallery});
  states.push_back({"ring-gauges", false, gauges});
  states.push_back({"summary-pieces", false, text_pieces});
  states.push_back({"overview-card-tahoe", false, [] { return cards(true); }});
  states.push_back({"overview-card-minimal", false, [] { return cards(false); }});
}

}  // namespace shots
