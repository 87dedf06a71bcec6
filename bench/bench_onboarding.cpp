// The onboarding sheet's painted pieces, one frame each: a look option at ratios 1 and 2 beside
// one rounded rectangle of its frame; the calendar page mid-flip beside the flat page; the day
// strip's seven chips beside seven antialiased rounded rectangles of a chip filled with
// panel_soft; the welcome mark at two points of its intro and the finale at two points of its
// sequence, each beside one ring stroked at alpha 40 with the picture's own pen width and outer
// radius into the same image; and a label mid-roll beside the same label painting itself. The
// sheet: an animated step change on the shown sheet beside a bare grab of the same page plus one
// layout activation, and one transition frame over six parts and the snapshot beside six moves
// and six opacity writes by hand. Building the whole sheet (eight pages, twelve tiles, two cards,
// two dropdowns, the first load) beside a sheet holding as many plain labels and push buttons
// under the application's sheet, a refresh naming every key, and a restyle unchanged and between
// two themes. Medians of repeated runs, wall
// and processor time; "x_floor" is the frame over its floor, "x_allowed" the most it may be.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <string>

#include "look/theme.h"
#include "text_floor.h"
#include "views/onboarding/onboarding_sheet.h"
#include "widgets/controls.h"
#include "widgets/onboarding/day_strip.h"
#include "widgets/onboarding/due_preview.h"
#include "widgets/onboarding/finale.h"
#include "widgets/onboarding/look_option.h"
#include "widgets/onboarding/roll_text.h"
#include "widgets/onboarding/welcome_mark.h"
#include "widgets/sheet.h"

namespace {

namespace ob = widgets::onboarding;

// One antialiased circle of `radius` in the accent at alpha 40, `width` wide, about the image's centre.
void ring(QImage& image, double radius, double width) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QColor c(theme::current_tokens().accent);
  c.setAlpha(40);
  p.setPen(QPen(c, width));
  p.drawEllipse(QPointF(image.width() / 2.0, image.height() / 2.0), radius, radius);
}

void render(QWidget& widget, QImage& image) {
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  benchmark::DoNotOptimize(image.constBits());
}

// A fresh progress at every frame (a hair apart), as the running animation hands out.
template <class Picture>
void picture_beside_ring(benchmark::State& state, double radius, double width, double allowed) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  Picture picture;
  QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied), floor_image = image;
  const double p = state.range(0) / 100.0;
  int i = 0;
  bench_floor::paint_beside(
      state,
      [&] {
        picture.set_progress(p - (i++ % 2) * 1e-4);
        render(picture, image);
      },
      [&] {
        floor_image.fill(Qt::transparent);
        ring(floor_image, radius, width);
        benchmark::DoNotOptimize(floor_image.constBits());
      });
  state.counters["x_allowed"] = allowed;
}

void BM_WelcomeMarkFrame(benchmark::State& state) {
  picture_beside_ring<ob::WelcomeMark>(state, ob::WelcomeMark::radius(0), ob::WelcomeMark::STROKE, 5.0);
}
BENCHMARK(BM_WelcomeMarkFrame)->Arg(70)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_FinaleFrame(benchmark::State& state) {
  picture_beside_ring<ob::Finale>(state, ob::Finale::rest_radius(0), ob::Finale::STROKE, 4.0);
}
BENCHMARK(BM_FinaleFrame)->Arg(30)->Arg(75)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

QLabel* due_label(QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("Due Friday, 9:30 AM"), parent);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(0, 0, 200, 22);
  return label;
}

// A label 90 ms into its roll, both texts drawn, the step moving a little at every frame; the
// floor is the same label without a roll painting itself.
void BM_RollFrame(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  QWidget window;
  window.resize(200, 44);
  QLabel* rolling = due_label(&window);
  QLabel* plain = due_label(&window);
  plain->move(0, 22);
  window.show();
  ob::roll_text(rolling, QStringLiteral("Due Friday, 5:00 PM"));
  ob::Roll* roll = ob::Roll::of(rolling);
  if (!roll) {
    state.SkipWithError("no roll started");
    return;
  }
  roll->animation()->pause();
  QImage image(rolling->size(), QImage::Format_ARGB32_Premultiplied), floor_image = image;
  int i = 0;
  bench_floor::paint_beside(
      state,
      [&] {
        roll->animation()->setCurrentTime(90 + i++ % 2);
        render(*rolling, image);
      },
      [&] { render(*plain, floor_image); });
  state.counters["x_allowed"] = 3.0;
}
BENCHMARK(BM_RollFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// A shown sheet over its window, on the platform of the run.
struct ShownSheet {
  ShownSheet() {
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    window.resize(900, 700);
    window.show();
    sheet = new views::OnboardingSheet(&window, [](const std::string&) { return std::optional<std::string>(); });
    sheet->_introduced = true;
    sheet->show();
    QApplication::processEvents();
    sheet->_finish_animations();
  }
  QWidget window;
  views::OnboardingSheet* sheet;
};

// From the theme step to the week step: the snapshot of the old page, the new page's layout
// activated and the first frame; going back untimed.
void BM_StepChange(benchmark::State& state) {
  ShownSheet shown;
  views::OnboardingSheet& s = *shown.sheet;
  s._show_step(2, false);
  double wall = 0, floor_wall = 0;
  for (auto _ : state) {
    auto start = bench_floor::Clock::now();
    s.go_to(3);
    const double ms = bench_floor::ms_since(start);
    state.SetIterationTime(ms / 1e3);
    wall += ms;
    s._end_transition();
    s._show_step(2, false);
    start = bench_floor::Clock::now();
    const QPixmap picture = s.pages[2]->grab();
    benchmark::DoNotOptimize(picture.cacheKey());
    s.pages[3]->layout()->invalidate();
    s.pages[3]->layout()->activate();
    floor_wall += bench_floor::ms_since(start);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["floor_ms"] = floor_wall / n;
  state.counters["x_floor"] = floor_wall > 0 ? wall / floor_wall : 0.0;
  state.counters["x_allowed"] = 1.5;
  state.counters["goal_ms"] = 8.0;
}
BENCHMARK(BM_StepChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// One frame of a running step change over six parts and the snapshot, a hair apart each time;
// the floor moves six widgets and writes six opacities by hand.
void BM_TransitionFrame(benchmark::State& state) {
  ShownSheet shown;
  views::OnboardingSheet& s = *shown.sheet;
  s._show_step(2, false);
  for (int i = 0; i < 3; ++i) {
    auto* part = new QWidget;
    part->setFixedSize(200, 30);
    s.pages[3]->add(part, 8);
  }
  s.go_to(3);
  QVariantAnimation* driving = s._transition_animation();
  if (!driving) {
    state.SkipWithError("no transition started");
    return;
  }
  driving->pause();
  QWidget floor_page;
  floor_page.resize(540, 400);
  std::vector<QWidget*> hand;
  std::vector<QGraphicsOpacityEffect*> effects;
  for (int i = 0; i < 6; ++i) {
    auto* w = new QWidget(&floor_page);
    w->setGeometry(0, i * 40, 200, 30);
    auto* fx = new QGraphicsOpacityEffect(w);
    w->setGraphicsEffect(fx);
    hand.push_back(w);
    effects.push_back(fx);
  }
  floor_page.show();
  int i = 0;
  bench_floor::paint_beside(
      state,
      [&] { s._tick_transition(0.4 + (i++ % 2) * 1e-3); },
      [&] {
        const int step = i % 2;
        for (int k = 0; k < 6; ++k) {
          hand[k]->move(0, k * 40 + 5 + step);
          effects[k]->setOpacity(0.5 + step * 1e-3);
        }
      });
  state.counters["x_allowed"] = 1.5;
  state.counters["goal_ms"] = 0.5;
}
BENCHMARK(BM_TransitionFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The week's seven chips painted beside seven bare rounded rectangles of their size and fill.
void BM_DayStripPaint(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  ob::DayStrip strip;
  QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied), floor_image = image;
  const QColor fill = controls::_color(theme::current_tokens().panel_soft);
  const QColor line(theme::current_tokens().line);
  bench_floor::paint_beside(
      state, [&] { render(strip, image); },
      [&] {
        floor_image.fill(Qt::transparent);
        QPainter p(&floor_image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(fill);
        p.setPen(QPen(line, 1.0));
        for (int s = 0; s < 7; ++s)
          p.drawRoundedRect(QRectF(ob::DayStrip::slot(s), QSizeF(ob::DayStrip::CHIP_W, ob::DayStrip::CHIP_H)).adjusted(1, 1, -1, -1),
                            12, 12);
        p.end();
        benchmark::DoNotOptimize(floor_image.constBits());
      });
  state.counters["x_allowed"] = 2.0;
}
BENCHMARK(BM_DayStripPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// A look option's whole picture at a device-pixel ratio of 1 or 2 (glass at 0.8 s, sheen
// crossing; flat at 2.5 s, card ticked), beside one antialiased rounded rectangle of its frame
// filled with panel_soft into an image of the same size.
void BM_LookOptionPaint(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  const bool tahoe = state.range(0) != 0;
  const int ratio = static_cast<int>(state.range(1));
  ob::LookOption option(tahoe, tahoe ? QStringLiteral("Tahoe") : QStringLiteral("Minimal"),
                        tahoe ? QStringLiteral("Glass and depth") : QStringLiteral("Flat and quiet"));
  option._set_phase(tahoe ? 0.8 : 2.5);
  QImage image(option.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  QImage floor_image = image;
  const QColor fill = controls::_color(theme::current_tokens().panel_soft);
  const QColor line(theme::current_tokens().line);
  bench_floor::paint_beside(
      state, [&] { render(option, image); },
      [&] {
        floor_image.fill(Qt::transparent);
        QPainter p(&floor_image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(fill);
        p.setPen(QPen(line, 1.0));
        p.drawRoundedRect(QRectF(option.rect()).adjusted(1.5, 1.5, -1.5, -1.5), 16, 16);
        p.end();
        benchmark::DoNotOptimize(floor_image.constBits());
      });
  state.counters["x_allowed"] = tahoe ? 6.0 : 3.0;
  if (tahoe && ratio == 2) state.counters["goal_ms"] = 3.0;
}
BENCHMARK(BM_LookOptionPaint)
    ->ArgNames({"glass", "ratio"})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({0, 1})
    ->Args({0, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The calendar page a quarter through its flip (the page beneath, the squashed and shaded old
// page), a hair apart at every frame, beside the same page painted flat.
void BM_CalendarPageFlip(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  const QDate friday(2026, 6, 19);
  ob::CalendarPage flipping(friday), flat(friday);
  flipping.set_time_text(QStringLiteral("9:00 AM"));
  flipping.show();
  flipping.set_time_text(QStringLiteral("5:00 PM"));
  if (!flipping.flipping()) {
    state.SkipWithError("no flip started");
    return;
  }
  flipping._anim()->pause();
  flat.set_time_text(QStringLiteral("5:00 PM"));
  QImage image(flipping.size(), QImage::Format_ARGB32_Premultiplied), floor_image = image;
  int i = 0;
  bench_floor::paint_beside(
      state,
      [&] {
        flipping.flip = 0.25 + (i++ % 2) * 1e-4;
        render(flipping, image);
      },
      [&] { render(flat, floor_image); });
  state.counters["x_allowed"] = 5.0;
}
BENCHMARK(BM_CalendarPageFlip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Stored choices of another device, as the sheet's first load reads them.
views::MetaReader stored_choices() {
  static const std::map<std::string, std::string> stored{{"theme", "moonlight"},     {"week_start", "mon@08"},
                                                         {"due_time", "17:00"},      {"default_minutes", "90"},
                                                         {"push_days", "3"},         {"card_density", "compact"}};
  return [](const std::string& key) -> std::optional<std::string> {
    auto it = stored.find(key);
    return it == stored.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
}

void BM_OnboardingBuild(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  QWidget window;
  window.resize(900, 700);
  window.show();
  QApplication::processEvents();
  qsizetype labels = 0, buttons = 0;
  double sheet_ms = 0, floor_ms = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    auto sheet = std::make_unique<views::OnboardingSheet>(&window, stored_choices());
    const double ms = clock.nsecsElapsed() / 1e6;
    labels = sheet->findChildren<QLabel*>().size();
    buttons = sheet->findChildren<QPushButton*>().size();
    sheet.reset();
    QApplication::processEvents();
    state.SetIterationTime(ms / 1e3);
    sheet_ms += ms;

    clock.restart();
    auto plain = std::make_unique<QDialog>(&window);
    sheet::as_sheet(plain.get());
    plain->setFixedSize(ob::SIZE);
    auto* column = new QVBoxLayout(plain.get());
    for (qsizetype i = 0; i < labels; ++i) column->addWidget(new QLabel(QStringLiteral("Row")));
    for (qsizetype i = 0; i < buttons; ++i) column->addWidget(new QPushButton(QStringLiteral("Row")));
    // Dressed by the application's sheet, as the sheet's widgets are when it measures them.
    for (QWidget* w : plain->findChildren<QWidget*>()) w->ensurePolished();
    column->activate();
    floor_ms += clock.nsecsElapsed() / 1e6;
    plain.reset();
    QApplication::processEvents();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["labels"] = static_cast<double>(labels);
  state.counters["buttons"] = static_cast<double>(buttons);
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["x_floor"] = floor_ms > 0 ? sheet_ms / floor_ms : 0;
  state.counters["x_allowed"] = 2.0;
}
BENCHMARK(BM_OnboardingBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

// A sync naming every key the sheet reads, on a shown sheet: every value read and shown again.
void BM_OnboardingRefreshAll(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  QWidget window;
  window.resize(900, 700);
  window.show();
  views::OnboardingSheet sheet(&window, stored_choices());
  sheet.show();
  QApplication::processEvents();
  const QStringList keys{"tahoe_look", "card_density", "theme", "week_start", "due_time", "default_minutes", "push_days"};
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    sheet.refresh_from_store(keys);
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    sheet._finish_animations();
  }
}
BENCHMARK(BM_OnboardingRefreshAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

// restyle between two themes (the application's sheet set anew first, as the window does before
// the sheet hears of it) beside a shown dialog of as many plain labels given a new sheet of its
// own; and with theme and look unchanged beside its two card builds alone.
void BM_OnboardingRestyle(benchmark::State& state) {
  const bool between = state.range(0) == 1;
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  QWidget window;
  window.resize(900, 700);
  window.show();
  views::OnboardingSheet sheet(&window, stored_choices());
  sheet.show();
  QApplication::processEvents();
  const qsizetype labels = sheet.findChildren<QLabel*>().size();
  QDialog plain(&window);
  auto* column = new QVBoxLayout(&plain);
  for (qsizetype i = 0; i < labels; ++i) column->addWidget(new QLabel(QStringLiteral("Row")));
  plain.show();
  QApplication::processEvents();
  const QStringList themes{QStringLiteral("forest"), QStringLiteral("moonlight")};
  double sheet_ms = 0, floor_ms = 0;
  int turn = 0;
  for (auto _ : state) {
    const QString id = themes[turn++ % 2];
    if (between) theme::apply_theme(qApp, id);
    QElapsedTimer clock;
    clock.start();
    sheet.restyle();
    QApplication::sendPostedEvents();
    const double ms = clock.nsecsElapsed() / 1e6;
    state.SetIterationTime(ms / 1e3);
    sheet_ms += ms;
    clock.restart();
    if (between) {
      plain.setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(theme::current_tokens().text));
    } else {
      sheet._show_length_card(false, true);
      sheet._show_push_card(false, true);
    }
    QApplication::sendPostedEvents();
    floor_ms += clock.nsecsElapsed() / 1e6;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["x_floor"] = floor_ms > 0 ? sheet_ms / floor_ms : 0;
  state.counters["x_allowed"] = between ? 1.5 : 1.2;
}
BENCHMARK(BM_OnboardingRestyle)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
