// The Settings sheet as the window opens it: built over a shown window, shown and painted for the
// first time, without lists and with 50; beside it, the floor of a plain dialog holding as many
// plain labels as the sheet has widgets, built and painted the same way. And _apply_chrome, the
// restyle after every theme pick (between two themes), with the sheet's widget count and the
// style events it causes, beside the floor of a sheet of as many plain labels given a new sheet;
// and a theme pick as a whole with the sheet open. And the sheet as it opens on its laid-out
// General page, beside a bare page of as many plain buttons and labels in plain row layouts, with
// the app block's icon read anew (the first sheet of a run) and kept (every later one).
// Wall time, medians of repeated runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

#include "bench/moonlight_theme.h"
#include "dialogs/settings/settings_dialog.h"
#include "seam/models.h"
#include "system/paths.h"
#include "widgets/sheet.h"

namespace {

std::vector<models::Genre> lists(int count) {
  static const char* colours[] = {"#4A9FFF", "#F06292", "#FFB74D", "#81C784", "#BA68C8", "#4DD0E1"};
  std::vector<models::Genre> out;
  for (int i = 0; i < count; ++i) {
    models::Genre g;
    g.id = "g" + std::to_string(i);
    g.name = "List number " + std::to_string(i);
    g.color = colours[i % 6];
    out.push_back(g);
  }
  return out;
}

settings_dialog::SettingsOptions options_with(int count) {
  settings_dialog::SettingsOptions options;
  options.genres = lists(count);
  options.theme_id = "moonlight";
  options.hidden_board_lists = std::set<std::string>{"g3", "g9"};
  options.week_excluded_lists = std::set<std::string>{"g4"};
  return options;
}

// Counts the paints a widget gets and the style events of the whole application.
class Events : public QObject {
 public:
  int paints = 0;
  int styles = 0;
  QObject* painted = nullptr;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == painted) ++paints;
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::Polish) ++styles;
    return false;
  }
};

// The window the sheet hangs from, shown once per run.
struct Window {
  Window() {
    use_moonlight();
    widget.resize(1100, 800);
    widget.show();
    QApplication::processEvents();
  }
  QWidget widget;
};

// Builds, shows and paints one dialog; answers the milliseconds until its first paint was done.
template <typename Make>
double open_and_paint(Make make, int& widgets) {
  Events events;
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QDialog> dialog(make());
  events.painted = dialog.get();
  dialog->installEventFilter(&events);
  dialog->show();
  while (events.paints == 0) QApplication::processEvents();
  const double ms = clock.nsecsElapsed() / 1e6;
  widgets = static_cast<int>(dialog->findChildren<QWidget*>().size()) + 1;
  dialog.reset();
  QApplication::processEvents();
  return ms;
}

// A plain sheet of the settings sheet's size over `parent`, and the column its floor's widgets go in.
std::pair<QDialog*, QVBoxLayout*> bare_sheet(QWidget* parent) {
  auto* plain = new QDialog(parent);
  sheet::as_sheet(plain);
  plain->resize(640, 600);
  return {plain, new QVBoxLayout(plain)};
}

// No lists, and 50; medians of seven runs.
void without_and_with_lists(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
}

void BM_SettingsOpen(benchmark::State& state) {
  Window window;
  const auto options = options_with(static_cast<int>(state.range(0)));
  int widgets = 0, floor_widgets = 0;
  double sheet_ms = 0, floor_ms = 0;
  for (auto _ : state) {
    const double ms = open_and_paint([&] { return new settings_dialog::SettingsDialog(&window.widget, options); }, widgets);
    state.SetIterationTime(ms / 1e3);
    sheet_ms += ms;
    floor_ms += open_and_paint(
        [&] {
          auto [plain, column] = bare_sheet(&window.widget);
          for (int i = 1; i < widgets; ++i) column->addWidget(new QLabel(QStringLiteral("Row")));
          return plain;
        },
        floor_widgets);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["widgets"] = widgets;
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["x_floor"] = floor_ms > 0 ? sheet_ms / floor_ms : 0;
}
BENCHMARK(BM_SettingsOpen)->Apply(without_and_with_lists);

// The sheet opening on General, beside the floor of a bare page holding as many plain push
// buttons and labels as the sheet has, a label and a button to a row, the rest of the labels one
// to a line. The icon is read once for the run, so this is every sheet after the first.
void BM_SettingsGeneralOpen(benchmark::State& state) {
  Window window;
  const auto options = options_with(0);
  int widgets = 0, floor_widgets = 0, buttons = 0, general = 0;
  double sheet_ms = 0, floor_ms = 0;
  for (auto _ : state) {
    const double ms = open_and_paint(
        [&] {
          auto* sheet = new settings_dialog::SettingsDialog(&window.widget, options);
          buttons = static_cast<int>(sheet->findChildren<QPushButton*>().size());
          QWidget* page = qobject_cast<QScrollArea*>(sheet->_pages->widget(0))->widget();
          general = static_cast<int>(page->findChildren<QWidget*>().size()) + 1;
          return sheet;
        },
        widgets);
    state.SetIterationTime(ms / 1e3);
    sheet_ms += ms;
    floor_ms += open_and_paint(
        [&] {
          auto [bare, column] = bare_sheet(&window.widget);
          const int labels = widgets - 1 - buttons;
          for (int i = 0; i < std::max(buttons, labels); ++i) {
            auto* line = new QHBoxLayout();
            if (i < labels) line->addWidget(new QLabel(QStringLiteral("Row")), 1);
            if (i < buttons) line->addWidget(new QPushButton(QStringLiteral("Show")));
            column->addLayout(line);
          }
          return bare;
        },
        floor_widgets);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["widgets"] = widgets;
  state.counters["buttons"] = buttons;
  state.counters["general_widgets"] = general;
  state.counters["floor_widgets"] = floor_widgets;
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["x_floor"] = floor_ms > 0 ? sheet_ms / floor_ms : 0;
}
BENCHMARK(BM_SettingsGeneralOpen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The app block's icon: 0, read from a file the run has not seen (what the first sheet adds);
// 1, the one already read.
void BM_SettingsAppIcon(benchmark::State& state) {
  const bool kept = state.range(0) == 1;
  QTemporaryDir folder;
  const QString resource = QString::fromStdString(paths::resource_path("icon.png").string());
  int copies = 0;
  for (auto _ : state) {
    std::filesystem::path path = paths::resource_path("icon.png");
    if (!kept) {
      state.PauseTiming();
      const QString copy = folder.filePath(QStringLiteral("icon-%1.png").arg(++copies));
      QFile::copy(resource, copy);
      path = copy.toStdString();
      state.ResumeTiming();
    }
    std::unique_ptr<QLabel> icon(settings_dialog::SettingsDialog::_app_icon(path, 2.0));
    benchmark::DoNotOptimize(icon.get());
  }
}
BENCHMARK(BM_SettingsAppIcon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SettingsApplyChrome(benchmark::State& state) {
  Window window;
  settings_dialog::SettingsDialog dialog(&window.widget, options_with(static_cast<int>(state.range(0))));
  dialog.show();
  QApplication::processEvents();
  const int widgets = static_cast<int>(dialog.findChildren<QWidget*>().size()) + 1;
  // The floor: a shown sheet of as many plain labels, its own sheet set anew with each theme.
  QDialog plain(&window.widget);
  sheet::as_sheet(&plain);
  auto* column = new QVBoxLayout(&plain);
  for (int i = 1; i < widgets; ++i) column->addWidget(new QLabel(QStringLiteral("Row")));
  plain.show();
  QApplication::processEvents();
  Events events;
  double styles = 0, floor_ms = 0, sheet_ms = 0;
  bool flip = false;
  for (auto _ : state) {
    // A theme picked: the window applies it (not timed), then the sheet restyles.
    flip = !flip;
    theme::apply_theme(qApp, flip ? QStringLiteral("ember") : QStringLiteral("moonlight"));
    QApplication::processEvents();
    events.styles = 0;
    qApp->installEventFilter(&events);
    QElapsedTimer clock;
    clock.start();
    dialog._apply_chrome();
    const double ms = clock.nsecsElapsed() / 1e6;
    state.SetIterationTime(ms / 1e3);
    sheet_ms += ms;
    qApp->removeEventFilter(&events);
    styles += events.styles;
    clock.restart();
    plain.setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(theme::current_tokens().text_muted));
    floor_ms += clock.nsecsElapsed() / 1e6;
    QApplication::processEvents();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["widgets"] = widgets;
  state.counters["style_events_per_widget"] = styles / n / widgets;
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["x_floor"] = floor_ms > 0 ? sheet_ms / floor_ms : 0;
}
// A fixed count: each round's untimed theme change dwarfs the timed part.
BENCHMARK(BM_SettingsApplyChrome)->Apply(without_and_with_lists)->Iterations(20);

// A theme picked with the sheet open, as a whole: the application sheet set anew (which restyles
// the window and the sheet) and then _apply_chrome. Beside it, the same theme change with no sheet
// open; the difference is what the open sheet adds to a pick.
void BM_SettingsThemeChange(benchmark::State& state) {
  Window window;
  const auto options = options_with(static_cast<int>(state.range(0)));
  bool flip = false;
  const auto pick = [&](settings_dialog::SettingsDialog* open) {
    flip = !flip;
    QElapsedTimer clock;
    clock.start();
    theme::apply_theme(qApp, flip ? QStringLiteral("ember") : QStringLiteral("moonlight"));
    if (open) open->_apply_chrome();
    QApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
  };
  int widgets = 0;
  double with_ms = 0, without_ms = 0;
  for (auto _ : state) {
    auto dialog = std::make_unique<settings_dialog::SettingsDialog>(&window.widget, options);
    dialog->show();
    QApplication::processEvents();
    widgets = static_cast<int>(dialog->findChildren<QWidget*>().size()) + 1;
    const double ms = pick(dialog.get());
    state.SetIterationTime(ms / 1e3);
    with_ms += ms;
    dialog.reset();
    QApplication::processEvents();
    without_ms += pick(nullptr);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["widgets"] = widgets;
  state.counters["no_sheet_ms"] = without_ms / n;
  state.counters["sheet_adds_ms"] = (with_ms - without_ms) / n;
}
BENCHMARK(BM_SettingsThemeChange)->Apply(without_and_with_lists)->Iterations(10);

}  // namespace
