// The task card: one card of each kind built and laid out at a list's width (last argument 0),
// and also painted once in the minimal look (1) or the glass look (2), each beside its floor (a
// bare widget built, sized and painting the same texts with drawText); and one card with 50,000
// characters of notes, whose preview, capped full text and soft wrap are worked out as it is
// built. Medians of repeated runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "bench/moonlight_theme.h"
#include "bench/text_floor.h"
#include "look/theme.h"
#include "rules/timefmt.h"
#include "seam/models.h"
#include "views/tasks/task_card.h"

namespace {

constexpr int WIDTH = 360;

models::Genre work() {
  models::Genre g;
  g.id = "g1";
  g.name = "Work";
  g.color = "#81C784";
  return g;
}

models::Task base() {
  models::Task t;
  t.id = "t1";
  t.genre_id = "g1";
  t.title = "Write the quarterly report for the team";
  t.minutes = 45;
  t.description = "Collect the figures first. Then draft the summary and send it round.";
  return t;
}

// Sentences of ordinary words, with a long link now and then, to `chars` characters.
QString long_notes(int chars) {
  const QString sentence = QStringLiteral(
      "Check the numbers against last quarter and note what moved. See https://example.com/reports/q3?team=north "
      "for the older sheet. ");
  QString text;
  while (text.size() < chars) text += sentence;
  return text.left(chars);
}

struct Kind {
  models::Task task;
  TaskCardOptions options;
};

Kind kind(int which) {
  const auto now = timefmt::now_local();
  Kind k{base(), {}};
  switch (which) {
    case 0: break;  // plain
    case 1:         // overdue, struck, with its push pill
      k.task.due_at = timefmt::AwareDateTime{now.wall - std::chrono::hours(50), now.offset_s, std::nullopt};
      k.task.strikes = 2;
      break;
    case 2:  // project with its share, bar and chevron
      k.task.is_project = true;
      k.options.project_percent = 40;
      k.options.project_remaining = 90;
      k.options.session_count = 3;
      break;
    case 3:  // work session with heading and badge, due later
      k.task.parent_id = "p1";
      k.task.due_at = timefmt::AwareDateTime{now.wall + std::chrono::hours(30), now.offset_s, std::nullopt};
      k.options.heading = QStringLiteral("#2 Quarterly report");
      k.options.badge = QStringLiteral("2 of 3");
      break;
    case 4:  // completed
      k.task.completed = true;
      k.task.completed_at = now;
      break;
    case 5:  // deletable, as on a list's page
      k.options.deletable = true;
      break;
  }
  return k;
}

const char* const KIND_NAMES[] = {"plain", "overdue", "project", "session", "completed", "deletable"};

// Built and laid out at the list's width, as a list makes a new card; painted once with `paint`.
// Answers the card's texts and size, for its floor.
std::pair<QString, QSize> show_card(const models::Task& task, const TaskCardOptions& options, bool paint,
                                    QImage& image) {
  TaskCard card(task, work(), nullptr, options);
  const int height = std::max(card.heightForWidth(WIDTH), card.sizeHint().height());
  card.resize(WIDTH, height);
  if (paint) {
    if (image.height() < height) image = QImage(WIDTH, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    card.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  return {card.accessibleName() + QLatin1Char('\n') + card.accessibleDescription(), card.size()};
}

// The floor of one card: a bare widget with the same texts, built, sized and painting them. It
// paints also beside the card that is only built and laid out: a floor that draws no text would
// measure no text, where laying out a card measures every one of its texts.
double show_floor(const QString& texts, QSize size, QImage& image) {
  const bench_floor::Clock::time_point start = bench_floor::Clock::now();
  bench_floor::TextFloor floor(texts, size, Qt::AlignTop | Qt::AlignLeft);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  floor.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  painter.end();
  benchmark::DoNotOptimize(image.constBits());
  return bench_floor::ms_since(start);
}

// 0: not painted; 1: painted in the minimal look; 2: in the glass look. Puts the look back after.
struct Look {
  explicit Look(std::int64_t arg) : paint(arg != 0), saved(theme::tahoe()) { theme::set_tahoe(arg == 2); }
  ~Look() { theme::set_tahoe(saved); }
  std::string label() const { return paint ? (theme::tahoe() ? "painted, glass" : "painted, minimal") : ""; }
  bool paint;
  bool saved;
};

void BM_CardOfKind(benchmark::State& state) {
  use_moonlight();
  const Kind k = kind(static_cast<int>(state.range(0)));
  const Look look(state.range(1));
  state.SetLabel(std::string(KIND_NAMES[state.range(0)]) + (look.paint ? ", " + look.label() : ""));
  QImage image(WIDTH, 120, QImage::Format_ARGB32_Premultiplied);
  double card_ms = 0, floor_ms = 0;
  for (auto _ : state) {
    const bench_floor::Clock::time_point start = bench_floor::Clock::now();
    const auto [texts, size] = show_card(k.task, k.options, look.paint, image);
    card_ms += bench_floor::ms_since(start);
    state.PauseTiming();
    if (image.height() < size.height()) image = QImage(WIDTH, size.height(), QImage::Format_ARGB32_Premultiplied);
    floor_ms += show_floor(texts, size, image);
    state.ResumeTiming();
  }
  bench_floor::report(state, card_ms, floor_ms);
}
BENCHMARK(BM_CardOfKind)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_CardWithLongNotes(benchmark::State& state) {
  use_moonlight();
  models::Task task = base();
  task.description = long_notes(50000).toStdString();
  const Look look(state.range(0));
  state.SetLabel(look.label());
  QImage image(WIDTH, 120, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) show_card(task, {}, look.paint, image);
}
BENCHMARK(BM_CardWithLongNotes)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The same card opened to its full notes (5,000 characters, soft-wrapped) and laid out again.
void BM_CardLongNotesOpened(benchmark::State& state) {
  use_moonlight();
  models::Task task = base();
  task.description = long_notes(50000).toStdString();
  TaskCard card(task, work());
  card.resize(WIDTH, card.heightForWidth(WIDTH));
  for (auto _ : state) {
    card.toggle_details();
    benchmark::DoNotOptimize(card.heightForWidth(WIDTH));
  }
}
BENCHMARK(BM_CardLongNotesOpened)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
