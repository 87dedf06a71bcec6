// The Imports page's text rules, each goal beside its floor in the same run: soft breaks in a
// 1,000-character text that ends in a 300-character address beside a bare round trip of the same
// text through code points, and one calendar item's due text beside one due text of the lists.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>

#include <string>

#include "app_goal_main.h"
#include "goal_table.h"
#include "rules/imports_texts.h"
#include "rules/timefmt.h"

namespace {

// Calls per timed sample: one call is a few microseconds, too short to time alone.
constexpr int BATCH = 50;

QString long_description() {
  QString prose;
  const QString words = QStringLiteral("Read chapters four to six and bring two questions to the seminar. ");
  while (prose.size() < 700) prose += words;
  prose.truncate(699);
  prose += QLatin1Char(' ');
  QString address = QStringLiteral("https://school.instructure.com/feeds/calendars/user_");
  for (int i = 0; address.size() < 300; ++i) address += QChar(u'a' + i % 26);
  return prose + address;
}

void BM_Breakable(benchmark::State& state) {
  const QString text = long_description();
  if (text.size() != 1000) state.SkipWithError("the text is not 1,000 characters");
  for (auto _ : state) {
    goal_table::timed("breakable", [&] {
      for (int i = 0; i < BATCH; ++i) benchmark::DoNotOptimize(imports_view::breakable(text));
    });
    goal_table::timed("ucs4 round trip", [&] {
      for (int i = 0; i < BATCH; ++i) {
        const QList<uint> points = text.toUcs4();
        benchmark::DoNotOptimize(QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size()));
      }
    });
  }
}
BENCHMARK(BM_Breakable)->Iterations(400)->Unit(benchmark::kMicrosecond);

void BM_DueText(benchmark::State& state) {
  const corebridge::Json due("2026-03-05T23:30:00+00:00");
  const auto parsed = timefmt::parse_iso(std::string_view("2026-03-05T23:30:00+00:00"));
  for (auto _ : state) {
    goal_table::timed("_due_text", [&] {
      for (int i = 0; i < BATCH; ++i) benchmark::DoNotOptimize(imports_view::_due_text(due));
    });
    goal_table::timed("format_due", [&] {
      for (int i = 0; i < BATCH; ++i) benchmark::DoNotOptimize(timefmt::format_due(parsed));
    });
  }
}
BENCHMARK(BM_DueText)->Iterations(400)->Unit(benchmark::kMicrosecond);

std::string us(double batch_ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f us", batch_ms * 1000.0 / BATCH);
  return buf;
}

void goal(const std::string& label, const std::string& name, const std::string& anchor_label,
          const std::string& anchor, const std::string& goal_text) {
  const double figure = goal_table::median_ms(name), floor = goal_table::median_ms(anchor);
  goal_table::row(label, us(figure), anchor_label + " " + us(floor), goal_table::times(floor > 0 ? figure / floor : 0),
                  goal_text);
}

void print_goals() {
  goal_table::header("Imports page texts, per call");
  goal("breakable, 1,000 chars with a 300-char address", "breakable", "toUcs4 + fromUcs4", "ucs4 round trip",
       "<= 3x, <= 50 us");
  goal("_due_text of one item", "_due_text", "one timefmt::format_due", "format_due", "<= 1.5x");
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run(argc, argv, print_goals); }
