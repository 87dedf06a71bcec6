// The Calendar page's pieces: a task peek built and placed; a six-week month of 126 one-line
// chips and a week of 300 cards built and painted
// into one picture, in each look, beside one task card built and painted in the same run (the
// anchor: the page's chips cost against what a list's card costs); the page rendering the core's
// month and week answers, and its waiting row refitting. Medians of repeated runs;
// the per-chip and per-card figures are counters.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include "bench/moonlight_theme.h"
#include "look/theme.h"
#include "seam/corebridge_json.h"
#include "views/calendar/calendar_chip.h"
#include "views/calendar/calendar_day_cell.h"
#include "views/calendar/calendar_grid.h"
#include "views/tasks/task_card.h"
#include "views/calendar/task_peek.h"
#include "views/calendar/calendar_view.h"
#include "rules/week_calendar.h"

namespace {

using calendar_view::CalendarItem;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const QStringList& titles() {
  static const QStringList t{
      QStringLiteral("Standup"),
      QStringLiteral("Chargeback dispute for the March invoices"),
      QStringLiteral("Write the quarterly report"),
      QStringLiteral("Read https://example.com/reports/2026/q1?team=north&view=full"),
      QStringLiteral("Call the dentist about Thursday"),
      QStringLiteral("Gym"),
      QStringLiteral("Prepare slides: internationalisation roadmap"),
      QStringLiteral("Buy groceries"),
      QStringLiteral("Renew the passport before the trip"),
      QStringLiteral("Pay rent"),
  };
  return t;
}

CalendarItem item(int n) {
  corebridge::Json j{{"id", "t" + std::to_string(n)},
                     {"title", titles().at(n % titles().size()).toStdString()},
                     {"due_at", "2026-03-05T09:30:00+00:00"},
                     {"time", n % 3 == 0 ? corebridge::Json(nullptr) : corebridge::Json("09:30")},
                     {"minutes", 15 + (n % 6) * 15},
                     {"completed", n % 5 == 0},
                     {"overdue", n % 7 == 0},
                     {"genre_id", "g1"},
                     {"is_session", n % 9 == 0},
                     {"session_day", n % 9 == 0 ? corebridge::Json::array({2, 5}) : corebridge::Json(nullptr)}};
  return calendar_view::read_item(j);
}

struct Look {
  explicit Look(std::int64_t glass) : saved(theme::tahoe()) { theme::set_tahoe(glass != 0); }
  ~Look() { theme::set_tahoe(saved); }
  bool saved;
};

void BM_PeekBuiltAndPlaced(benchmark::State& state) {
  use_moonlight();
  QWidget host;
  auto* chip = new TaskChip(item(9), QStringLiteral("#4A9FFF"), {.compact = true}, &host);
  chip->resize(180, 22);
  host.show();
  for (auto _ : state) {
    auto* peek = new TaskPeek(chip, QStringLiteral("Collect the figures first. Then draft the summary and send it."));
    peek->show_under(chip);
    benchmark::DoNotOptimize(peek->pos());
    delete peek;
  }
}
BENCHMARK(BM_PeekBuiltAndPlaced)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// One task card of a list, built at 360 and painted: the anchor of the figures below.
double card_ms(QImage& image) {
  models::Genre g;
  g.id = "g1";
  g.name = "Work";
  g.color = "#81C784";
  models::Task t;
  t.id = "t1";
  t.genre_id = "g1";
  t.title = "Write the quarterly report for the team";
  t.minutes = 45;
  const Clock::time_point start = Clock::now();
  TaskCard card(t, g);
  card.resize(360, std::max(card.heightForWidth(360), card.sizeHint().height()));
  image.fill(Qt::transparent);
  QPainter p(&image);
  card.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  p.end();
  return ms_since(start);
}

// `chips` chips spread over the days of `rows` weeks, laid out in a grid and painted once.
void show_days(int rows, int chips, bool compact, QImage& image) {
  CalendarGrid grid({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}, rows);
  int n = 0;
  for (int i = 0; i < rows * 7; ++i) {
    calendar_view::CalendarDay d;
    d.day = date::year_month_day(date::sys_days(date::year(2026) / 3 / 2) + date::days(i));
    d.label = "Mon";
    d.minutes = 90;
    auto* cell = new DayCell(d, compact ? calendar_view::MONTH : calendar_view::WEEK, 300);
    const int days = rows * 7;
    const int here = chips / days + (i < chips % days ? 1 : 0);
    for (int k = 0; k < here; ++k) cell->add_card(new TaskChip(item(n++), QStringLiteral("#4A9FFF"), {.compact = compact}));
    cell->finish();
    grid.add(cell, i);
  }
  grid.resize(image.size());
  grid.ensurePolished();
  QPainter p(&image);
  grid.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
}

void run_days(benchmark::State& state, int rows, int chips, bool compact, QSize size) {
  use_moonlight();
  const Look look(state.range(0));
  state.SetLabel(state.range(0) ? "glass" : "minimal");
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  QImage card(360, 80, QImage::Format_ARGB32_Premultiplied);
  double total = 0, anchor = 0;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    const Clock::time_point start = Clock::now();
    show_days(rows, chips, compact, image);
    total += ms_since(start);
    state.PauseTiming();
    anchor += card_ms(card);
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ms_per_chip"] = total / runs / chips;
  state.counters["ms_per_card_anchor"] = anchor / runs;
  state.counters["chip_to_card"] = (total / chips) / anchor;
}

void BM_MonthOf126Chips(benchmark::State& state) { run_days(state, 6, 126, true, QSize(1100, 720)); }
BENCHMARK(BM_MonthOf126Chips)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_WeekOf300Cards(benchmark::State& state) { run_days(state, 1, 300, false, QSize(1100, 6000)); }
BENCHMARK(BM_WeekOf300Cards)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// ---- The page ---------------------------------------------------------------------------------

// `count` open tasks due on the days around `first`, one a day in turn, at 09:30.
std::vector<models::Task> tasks_over(int count, int days, date::local_days first) {
  std::vector<models::Task> out;
  const auto now = timefmt::now_local();
  for (int i = 0; i < count; ++i) {
    models::Task t;
    t.id = "t" + std::to_string(i);
    t.genre_id = "g1";
    t.title = titles().at(i % titles().size()).toStdString();
    t.minutes = 15 + (i % 6) * 15;
    const auto day = first + date::days(i % days);
    t.due_at = timefmt::AwareDateTime{day + std::chrono::hours(9) + std::chrono::minutes(30), now.offset_s, std::nullopt};
    out.push_back(std::move(t));
  }
  return out;
}

views::GenreMap bench_genres() {
  views::GenreMap g;
  g["g1"].id = "g1";
  g["g1"].color = "#4A9FFF";
  return g;
}

// render into a shown page (second argument 1: and the page painted), the old grid's deletion
// left out of the time. Third argument 0: the same answer again, a refresh that keeps the grid
// and its chips; 1: two answers of other days in turn, each render building its grid anew.
void run_render(benchmark::State& state, const corebridge::Json& answer, const corebridge::Json& other) {
  use_moonlight();
  const Look look(state.range(0));
  const bool paint = state.range(1) != 0;
  const bool anew = state.range(2) != 0;
  state.SetLabel(std::string(state.range(0) ? "glass" : "minimal") + (paint ? ", painted" : "") +
                 (anew ? ", built anew" : ", kept"));
  CalendarView page;
  page.resize(1100, 760);
  page.show();
  const views::GenreMap genres = bench_genres();
  QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
  page.render(answer, genres, {});
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    page.render(anew && flip ? other : answer, genres, {});
    if (paint) {
      QPainter p(&image);
      page.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    state.PauseTiming();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}

void BM_RenderMonth126Chips(benchmark::State& state) {
  const date::local_days first = date::floor<date::days>(timefmt::now_local().wall) - date::days(14);
  // Five a day over six weeks: each day shows three chips and "+2 more".
  const auto tasks = tasks_over(5 * 42, 42, first);
  const date::year_month_day today{date::floor<date::days>(timefmt::now_local().wall)};
  const week_calendar::CalendarOptions later{calendar_view::add_months(today, 1), false, std::nullopt};
  run_render(state, week_calendar::calendar_month(tasks), week_calendar::calendar_month(tasks_over(5 * 42, 42, first + date::days(35)), later));
}
BENCHMARK(BM_RenderMonth126Chips)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RenderWeek300Items(benchmark::State& state) {
  const date::local_days today = date::floor<date::days>(timefmt::now_local().wall);
  const date::local_days first = today - date::days(date::weekday(today).c_encoding());
  const auto tasks = tasks_over(300, 7, first);
  const corebridge::Json answer = week_calendar::calendar_week(tasks);
  const week_calendar::CalendarOptions next{date::year_month_day(date::sys_days(first.time_since_epoch()) + date::days(7)),
                                            false, std::nullopt};
  const corebridge::Json other = week_calendar::calendar_week(tasks_over(300, 7, first + date::days(7)), next);
  std::size_t items = 0;
  for (const auto& d : answer.at("days")) items += d.at("items").size();
  state.counters["items"] = static_cast<double>(items);
  run_render(state, answer, other);
}
BENCHMARK(BM_RenderWeek300Items)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The waiting row refits to a new width (20 tasks waiting), alternating between two widths:
// with the same chip count (0: the row stays) or another (1: the row is rebuilt).
void BM_WaitingRowRefit(benchmark::State& state) {
  const bool rebuild = state.range(0) != 0;
  state.SetLabel(rebuild ? "count changes" : "same count");
  use_moonlight();
  CalendarView page;
  page.resize(1100, 760);
  page.show();
  corebridge::Json answer = week_calendar::calendar_week({});
  answer["overdue"] = corebridge::Json::array();
  for (int i = 0; i < 20; ++i) {
    corebridge::Json j{{"id", "w" + std::to_string(i)}, {"title", "Waiting task"}, {"due_at", "2026-03-05T09:30:00+00:00"},
                       {"time", "09:30"}, {"minutes", 30}, {"completed", false}, {"overdue", true}, {"genre_id", "g1"},
                       {"is_session", false}};
    answer["overdue"].push_back(j);
  }
  page.render(answer, bench_genres(), {});
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    page.overdue_row()->resize(wide ? 1100 : (rebuild ? 700 : 1097), 30);
    // The retired chips go with the next refit's events, inside the time.
    if (rebuild) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
BENCHMARK(BM_WaitingRowRefit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
