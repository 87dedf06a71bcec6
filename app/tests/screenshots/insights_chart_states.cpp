// The Insights charts on glass cards: the week's bars (today, past, a small day under its planned
// minutes, future, planned-only and a hovered day), the heat grid under both week starts, list rows
// with an overdue one, six deadlines with one overdue and none at all; in both looks.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>
#include <QVBoxLayout>

#include "look/glass_card.h"
#include "look/theme.h"
#include "system/prefs.h"
#include "tests/screenshots/screenshot_states.h"
#include "widgets/insights/bar_chart.h"
#include "widgets/insights/heat_grid.h"
#include "widgets/insights/list_progress.h"
#include "widgets/insights/upcoming_list.h"

namespace shots {

namespace {

// The shots:: qualifier picks the shared caption. An unqualified call here would find this
// function and recurse without end. The fixed vertical policy holds the label at its hint height,
// so spare height in a card goes to the chart below it.
QLabel* caption(const QString& words) {
  QLabel* label = shots::caption(words);
  label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return label;
}

// Each row of figures is done minutes, done count and planned minutes, Monday first. Tuesday is
// the small day, 10 minutes done of 30 planned; Thursday and Saturday have only a plan, 60 and 25;
// Friday and Sunday have nothing.
std::vector<insights::DayBar> sample_week() {
  const date::sys_days monday = date::sys_days(date::year(2026) / date::December / 21);
  const std::array<std::array<int, 3>, 7> figures{{{95, 3, 0}, {10, 1, 30}, {150, 4, 45}, {0, 0, 60}, {0, 0, 0},
                                                   {0, 0, 25}, {0, 0, 0}}};
  std::vector<insights::DayBar> days;
  for (int i = 0; i < 7; ++i) {
    insights::DayBar d;
    d.day = date::year_month_day(monday + date::days(i));
    d.label = std::string(insights::WEEKDAYS[static_cast<std::size_t>(i)]);
    d.done_minutes = figures[static_cast<std::size_t>(i)][0];
    d.done_count = figures[static_cast<std::size_t>(i)][1];
    d.planned_minutes = figures[static_cast<std::size_t>(i)][2];
    // Index 2 is Wednesday the 23rd whatever the real date, so the picture doesn't change from day
    // to day.
    d.is_today = i == 2;
    d.is_future = i > 2;
    days.push_back(d);
  }
  return days;
}

std::vector<std::optional<std::int64_t>> sample_heat() {
  std::vector<std::optional<std::int64_t>> cells;
  const int counts[] = {0, 1, 3, 0, 2, 0, 0, 1, 4, 6, 2, 0, 1, 0, 0, 0, 2, 3, 5, 1, 0,
                        2, 1, 0, 0, 3, 2, 0, 1, 2, 0};
  for (int v : counts) cells.emplace_back(v);
  // The list above holds 31 counts, so this adds four empty optionals to fill five weeks of seven.
  // A count of 0 is a present value and stays distinct from an empty cell.
  cells.resize(35);  // the days still to come
  return cells;
}

// The rows reach for the edges: a name too long for its box, a row of zeros, a colour string that
// names no colour, and 2 beside 198.
std::vector<insights::ListRow> sample_rows() {
  return {{"g1", "Work", "#3478F6", 150, 90, 5, 2},
          {"g2", "Reading list with a name long enough to be cut at its box", "#AF52DE", 45, 0, 0, 0},
          {"g3", "Errands", "#34C759", 0, 0, 0, 0},
          {"g4", "Study", "not a colour", 2, 198, 3, 0}};
}

std::vector<insights::UpcomingItem> sample_upcoming() {
  return {{"t1", "Send the quarterly report", "#3478F6", "Overdue 2d", true, 30},
          {"t2", "Book the dentist", "#34C759", "Today 17:00", false, 15},
          {"t3", "Draft the essay on winter birds of the northern marshes and their songs", "#AF52DE",
           "Tomorrow", false, 90},
          {"t4", "Renew the library card", "#FF9500", "Wed", false, 10},
          {"t5", "Call the plumber", "#8E8E93", "Thu", false, 20},
          {"t6", "Plan the trip", "#FF2D55", "Jan 3", false, 45}};
}

// The card is made without a parent; it gets one, and with it an owner, once its layout belongs to
// a scene.
GlassCard* card(QWidget* content, const QString& title) {
  auto* c = new GlassCard;
  c->body()->addWidget(caption(title));
  c->body()->addWidget(content);
  return c;
}

// A heat grid whose letters follow `week_start` while this scene is alive.
class WeekStartScene : public LookBackdrop {
 public:
  explicit WeekStartScene(bool tahoe) : LookBackdrop(tahoe) {}
  // Puts back the reader that hold() replaced, so later scenes read the preferences as before.
  ~WeekStartScene() override { prefs::set_reader(std::move(previous_)); }
  // Call it once per scene: a second call would store this scene's own reader as the previous one.
  // Keys other than week_start read as unset, which keeps stored settings out of the picture.
  void hold(std::string week_start) {
    previous_ = prefs::set_reader([week_start](const std::string& key) -> std::optional<std::string> {
      if (key == "week_start") return week_start;
      return std::nullopt;
    });
  }

 private:
  prefs::Reader previous_;
};

QWidget* charts_scene(bool tahoe) {
  auto* w = new WeekStartScene(tahoe);
  // Held before the heat grid exists, so the grid meets this week start whenever it reads it.
  w->hold("mon@09");
  w->resize(1060, 780);
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(24, 20, 24, 20);
  grid->setSpacing(16);

  auto* bars = new BarChart;
  bars->set_days(sample_week(), false);
  // Fixing the size also resizes the chart at once, so the pointer event below meets its real
  // width before any layout has run.
  bars->setFixedSize(640, 210);
  grid->addWidget(card(bars, QStringLiteral("Week: today Wed, planned-only Thu and Sat, Tue hovered")), 0, 0);
  // Hovered column: a pointer move over Tuesday.
  QMouseEvent move(QEvent::MouseMove, QPointF(135, 80), QPointF(135, 80), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // Delivered synchronously, with no window or real pointer needed. A seventh of 640 px is about
  // 91, so x = 135 falls in the second share, 91 to 183.
  QApplication::sendEvent(bars, &move);
  QToolTip::hideText();  // its own window, which the grab leaves out

  auto* heat = new HeatGrid;
  heat->set_cells(sample_heat());
  grid->addWidget(card(heat, QStringLiteral("Heat, Monday start")), 0, 1);

  auto* rows = new ListProgress;
  rows->set_rows(sample_rows(), false);
  rows->setFixedWidth(460);
  grid->addWidget(card(rows, QStringLiteral("Lists, one overdue, one colourless")), 1, 0);

  auto* column = new QVBoxLayout;
  auto* upcoming = new UpcomingList;
  upcoming->set_items(sample_upcoming());
  upcoming->setFixedWidth(340);
  column->addWidget(card(upcoming, QStringLiteral("Six deadlines")));
  auto* none = new UpcomingList;
  none->setFixedWidth(340);
  column->addWidget(card(none, QStringLiteral("None")));
  // The two cards in the column get the scene as parent only here, when their layout joins the
  // grid.
  grid->addLayout(column, 1, 1);
  // The empty third row takes the spare height, so the cards above aren't stretched.
  grid->setRowStretch(2, 1);
  return w;
}

// The heat grid's letters under the Sunday start, and an empty week's chart.
QWidget* sunday_scene() {
  auto* w = new WeekStartScene(false);
  w->hold("sun@09");
  w->resize(760, 300);
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(24, 20, 24, 20);
  auto* heat = new HeatGrid;
  // Thirty-five default optionals are all empty, not zero.
  heat->set_cells(std::vector<std::optional<std::int64_t>>(35));
  grid->addWidget(card(heat, QStringLiteral("Heat, Sunday start, all to come")), 0, 0);
  auto* bars = new BarChart;
  auto empty = sample_week();
  // Only the minutes are cleared; the done counts and the today and future flags stay as in the
  // sample week.
  for (auto& d : empty) d.done_minutes = d.planned_minutes = 0;
  bars->set_days(empty, false);
  bars->setFixedSize(420, 190);
  grid->addWidget(card(bars, QStringLiteral("An empty week")), 0, 1);
  return w;
}

}  // namespace

void add_insights_chart_states(Registry& states) {
  // Registering builds nothing: the widgets and the replaced reader come into being when a builder
  // is called.
  states.push_back({"insights-charts", true, [] { return charts_scene(false); }});
  states.push_back({"insights-charts-tahoe", true, [] { return charts_scene(true); }});
  states.push_back({"insights-charts-sunday", false, sunday_scene});
}

}  // namespace shots
