// Planning a project: the planner's due-date and hours-per-day changes over a 365-day range with
// 100 dates flipped (each a full round of its handler, with the core's pure calls it makes per
// change as "core_calls"), and the day picker of 53 week rows: its visible rows repainted inside
// the popup's 302 px scroll area, and the whole grid painted into an image, CPU beside wall.
// Medians of repeated runs.
#include <benchmark/benchmark.h>

#include <time.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <chrono>

#include "dialogs/project_plan_dialog.h"
#include "look/theme.h"
#include "rules/qt_dates.h"
#include "seam/corebridge.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/day_picker.h"
#include "widgets/forms/days_field.h"
#include "widgets/forms/stepper.h"

namespace {

// Counts the core's pure calls while it lives, forwarding each to the loaded core.
class CallCounter {
 public:
  CallCounter() {
    real() = &corebridge::module();
    table_ = *real();
    table_.call_pure = &CallCounter::call_pure;
    corebridge::_use_module_for_tests(&table_);
    count() = 0;
  }
  ~CallCounter() { corebridge::_use_module_for_tests(nullptr); }
  static long& count() {
    static long n = 0;
    return n;
  }

 private:
  static const orvane_core_api*& real() {
    static const orvane_core_api* r = nullptr;
    return r;
  }
  static int call_pure(const char* method, std::size_t method_len, const char* args, std::size_t args_len,
                       char** result, orvane_error* err) {
    ++count();
    return real()->call_pure(method, method_len, args, args_len, result, err);
  }
  orvane_core_api table_{};
};

double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A planner due in 365 days, with 100 dates of the range flipped.
std::unique_ptr<dialogs::ProjectPlanDialog> year_plan(QWidget* host) {
  const QDate today = qt_dates::today();
  timefmt::AwareDateTime due = timefmt::now_local();
  due.wall += date::days(365);
  auto d = std::make_unique<dialogs::ProjectPlanDialog>(
      host, dialogs::PlanOptions{.title = "Thesis", .total_minutes = 6000, .due_at = due});
  for (int i = 0; i < 100; ++i) d->work_days->flipped.insert(qt_dates::to_ymd(today.addDays(3 + i * 3)));
  d->work_days->off_weekdays = {5, 6};
  emit d->work_days->changed();
  return d;
}

void BM_PlanOnDue(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  QWidget host;
  auto d = year_plan(&host);
  const QDate today = qt_dates::today();
  bool far = false;
  long calls = 0, changes = 0;
  for (auto _ : state) {
    far = !far;
    CallCounter counter;
    d->due->setDateTime(QDateTime(today.addDays(far ? 365 : 364), QTime(23, 59)));  // runs _on_due
    calls += CallCounter::count();
    ++changes;
  }
  state.counters["core_calls"] = static_cast<double>(calls) / static_cast<double>(changes);
}
BENCHMARK(BM_PlanOnDue)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_PlanOnPerDay(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  QWidget host;
  auto d = year_plan(&host);
  bool high = false;
  long calls = 0, changes = 0;
  for (auto _ : state) {
    high = !high;
    CallCounter counter;
    d->hours_per_day->setValue(high ? 1.5 : 1.25);  // runs _on_per_day
    calls += CallCounter::count();
    ++changes;
  }
  state.counters["core_calls"] = static_cast<double>(calls) / static_cast<double>(changes);
}
BENCHMARK(BM_PlanOnPerDay)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// 53 week rows: the grid over a year and a day, with weekends off and some dates flipped.
struct YearGrid {
  std::set<int> off{5, 6};
  projects::DaySet flipped;
  std::unique_ptr<DayPicker> picker;
  YearGrid() {
    const QDate start(2026, 1, 5);  // a Monday
    for (int i = 0; i < 100; ++i) flipped.insert(qt_dates::to_ymd(start.addDays(i * 3)));
    picker = std::make_unique<DayPicker>(qt_dates::to_ymd(start), qt_dates::to_ymd(start.addDays(52 * 7 + 6)), off,
                                         flipped);
  }
};

void BM_DayPickerVisibleRows(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  YearGrid grid;
  QScrollArea area;
  area.setFrameShape(QFrame::NoFrame);
  area.setWidgetResizable(false);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  DayPicker* picker = grid.picker.release();
  area.setWidget(picker);
  area.setFixedSize(picker->width() + 14, 8 * DayPicker::CELL_H + DayPicker::HEADER_H);
  area.show();
  QApplication::processEvents();
  if (picker->weeks() != 53) state.SkipWithError("not 53 rows");
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = thread_cpu_ms();
    picker->repaint();  // clipped to the rows the area shows
    cpu += thread_cpu_ms() - c0;
  }
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DayPickerVisibleRows)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_DayPickerWholeGrid(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  YearGrid grid;
  QImage image(grid.picker->size(), QImage::Format_ARGB32_Premultiplied);
  double cpu = 0;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    const double c0 = thread_cpu_ms();
    grid.picker->render(&image);
    cpu += thread_cpu_ms() - c0;
  }
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DayPickerWholeGrid)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
