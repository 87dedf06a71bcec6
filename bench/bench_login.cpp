// The sign-in look: the backdrop painted over a whole page at 2560 × 1600 and 1440 × 900, with
// and without its veil, beside one opaque fillRect of the same rect in the same iteration; a
// provider button's paint at rest and at full hover beside one chip's paint; the ring loader's
// frame at 112 and 224 px (loading, folding, bursting, settled; loading also at a clock of
// 100,000 s) beside one antialiased stroked circle, its outer ring's track alone; the Apple and G
// marks at 20 px beside filling the same path or stroking the same arcs; a crossfade frame and a
// running reveal's frame each beside the same widget at rest; the wordmark's and the logo's
// paints beside a plain drawText of the word and a drawPixmap of the icon. Wall and processor
// time of each. The log-in page: built and first shown at 1280 × 800 beside a bare tree of as
// many labels and buttons, and a second apply_theme beside setting its sheets again. The
// hand-off: one overlay frame beside the backdrop and two drawPixmaps, the overlay's start over
// the window at 2,000 tasks beside one grab(), and the page's processor time idle on screen
// beside a bare 16 ms timer. The app-reviewer sheet: one checked try through its submit at the
// real cost beside a bare scrypt derivation of the same cost, and a blocked try beside a checked
// one.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include <QEventLoop>
#include <QStackedWidget>
#include <QTimer>
#include <filesystem>
#include <random>

#include "cloud/sign_in/provider_marks.h"
#include "cloud/sign_in/providers.h"
#include "look/theme.h"
#include "system/paths.h"
#include "tests/support/recording_cloud.h"
#include "tests/widgets/sign_in/login_parts_test_access.h"
#include "tests/widgets/sign_in/login_sample_card.h"
#include "tests/widgets/sign_in/provider_button_test_access.h"
#include "text_floor.h"
#include "seam/store.h"
#include "system/prefs.h"
#include "tests/support/library_fixture.h"
#include "views/sign_in/login_handoff.h"
#include "views/sign_in/login_view.h"
#include "windows/main_window.h"
#include "wall_cpu.h"
#include "widgets/controls.h"
#include "widgets/sign_in/fade_text.h"
#include "widgets/sign_in/login_brand.h"
#include "widgets/sign_in/login_marks.h"
#include "widgets/sign_in/provider_button.h"
#include "widgets/sign_in/reveal.h"
#include "widgets/sign_in/reviewer_dialog.h"
#include "widgets/sign_in/ring_loader.h"

namespace {

using bench_floor::report;
using bench_floor::Timed;

// Args: width, height, veil (1: at age 0.1, while it lifts; 0: after LIGHTS_UP).
void BM_PaintScene(benchmark::State& state) {
  const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const double age = state.range(2) ? 0.1 : login_brand::LIGHTS_UP + 1.0;
  const QRectF rect(QPointF(0, 0), QSizeF(size));
  const QPointF centre(rect.width() / 2, rect.height() * 0.3);
  const QVariantMap cache;
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  Timed scene, fill;
  for (auto _ : state) {
    const double ms = scene.run([&] {
      QPainter p(&image);
      login_brand::paint_scene(p, rect, 0.0, cache, centre, age);
    });
    state.SetIterationTime(ms / 1e3);
    fill.run([&] {
      QPainter p(&image);
      p.fillRect(rect, QColor(login_brand::NAVY_TOP));
    });
    benchmark::DoNotOptimize(image.constBits());
  }
  report(state, "fill", scene, fill);
}
BENCHMARK(BM_PaintScene)
    ->Args({2560, 1600, 1})
    ->Args({2560, 1600, 0})
    ->Args({1440, 900, 1})
    ->Args({1440, 900, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// Arg: hover (0 at rest, 1 fully lifted). Both widgets render into images of their size without
// the window background.
void BM_ProviderButtonPaint(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  login_parts::ProviderButton button(*cloud::providers::GOOGLE());
  button.resize(button.sizeHint());
  login_parts::ProviderButtonTestAccess::set(button, {.hover = static_cast<double>(state.range(0))});
  ChipButton chip(QStringLiteral("Reading list"));
  chip.resize(chip.sizeHint());
  QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
  QImage chip_image(chip.size(), QImage::Format_ARGB32_Premultiplied);
  Timed pill, one_chip;
  for (auto _ : state) {
    const double ms = pill.run([&] {
      image.fill(Qt::transparent);
      button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    });
    state.SetIterationTime(ms / 1e3);
    one_chip.run([&] {
      chip_image.fill(Qt::transparent);
      chip.render(&chip_image, QPoint(), QRegion(), QWidget::DrawChildren);
    });
  }
  report(state, "chip", pill, one_chip);
}
BENCHMARK(BM_ProviderButtonPaint)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// Args: side, phase (0 loading, 1 mid-fold, 2 mid-burst, 3 settled), clock in seconds.
void BM_RingFrame(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const double clock = static_cast<double>(state.range(2));
  login_parts::RingLoader loader(side);
  loader.set_time(clock);
  if (const double elapsed = std::array{0.0, 0.72, 1.34, 3.0}[static_cast<std::size_t>(state.range(1))]; elapsed > 0) {
    loader.play_success();
    loader.set_time(clock + elapsed);
  }
  const QRectF rect(0, 0, side, side);
  const double k = side / 112.0;
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  QImage track(side, side, QImage::Format_ARGB32_Premultiplied);
  Timed frame, circle;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    track.fill(Qt::transparent);
    const double ms = frame.run([&] {
      QPainter p(&image);
      loader.paint_frame(p, rect);
    });
    state.SetIterationTime(ms / 1e3);
    circle.run([&] {
      QPainter p(&track);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(QColor(143, 184, 255, 30), 5.6 * k));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(rect.center(), 38.0 * k, 38.0 * k);
    });
    benchmark::DoNotOptimize(image.constBits());
    benchmark::DoNotOptimize(track.constBits());
  }
  report(state, "circle", frame, circle);
}
BENCHMARK(BM_RingFrame)
    ->ArgsProduct({{112, 224}, {0, 1, 2, 3}, {1}})
    ->Args({112, 0, 100000})
    ->Args({224, 0, 100000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The marks at the button's 20 px, a batch of paints per iteration: the Apple mark, which reads
// its path at every paint, beside filling the same path read once beforehand (goal: at most
// 3x); the G beside its four arcs and bar drawn with the same pens (goal: at most 1.2x).
constexpr int MARK_PAINTS = 200;

void BM_AppleMark(benchmark::State& state) {
  QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
  const QRectF rect(0, 0, 20, 20);
  const QPainterPath path = cloud::providers::_svg_path(QString::fromLatin1(cloud::providers::APPLE_PATH));
  const QTransform transform = cloud::providers::apple_mark_transform(rect);
  Timed mark, fill;
  for (auto _ : state) {
    const double ms = mark.run([&] {
      QPainter p(&image);
      for (int i = 0; i < MARK_PAINTS; ++i) cloud::providers::paint_apple_mark(p, rect);
    });
    state.SetIterationTime(ms / 1e3);
    fill.run([&] {
      QPainter p(&image);
      for (int i = 0; i < MARK_PAINTS; ++i) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setTransform(transform, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0));
        p.drawPath(path);
        p.restore();
      }
    });
    benchmark::DoNotOptimize(image.constBits());
  }
  report(state, "fill", mark, fill);
}
BENCHMARK(BM_AppleMark)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GoogleMark(benchmark::State& state) {
  QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
  const QRectF rect(0, 0, 20, 20);
  const cloud::providers::GoogleMark g = cloud::providers::google_mark(rect);
  std::vector<QPen> pens;
  for (const QString& colour : {cloud::providers::G_RED, cloud::providers::G_YELLOW, cloud::providers::G_GREEN,
                                cloud::providers::G_BLUE}) {
    QPen pen{QColor(colour)};
    pen.setWidthF(g.stroke);
    pen.setCapStyle(Qt::FlatCap);
    pens.push_back(pen);
  }
  const int arcs[4][2] = {{42, 108}, {150, 72}, {222, 90}, {312, 48}};
  Timed mark, floor;
  for (auto _ : state) {
    const double ms = mark.run([&] {
      QPainter p(&image);
      for (int i = 0; i < MARK_PAINTS; ++i) cloud::providers::paint_google_mark(p, rect);
    });
    state.SetIterationTime(ms / 1e3);
    floor.run([&] {
      QPainter p(&image);
      for (int i = 0; i < MARK_PAINTS; ++i) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        for (int a = 0; a < 4; ++a) {
          p.setPen(pens[a]);
          p.drawArc(g.arc, arcs[a][0] * 16, arcs[a][1] * 16);
        }
        p.fillRect(g.bar, QColor(cloud::providers::G_BLUE));
        p.restore();
      }
    });
    benchmark::DoNotOptimize(image.constBits());
  }
  report(state, "arcs", mark, floor);
}
BENCHMARK(BM_GoogleMark)->UseManualTime()->Unit(benchmark::kMillisecond);
// Renders `widget` and its children into `image`, cleared first.
void render(QWidget& widget, QImage& image) {
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

QLabel* body_label() {
  auto* label = new QLabel;
  QFont font = label->font();
  font.setPixelSize(15);
  label->setFont(font);
  label->setWordWrap(true);
  return label;
}

const QString OLD_TEXT = QStringLiteral("Checking your account…");
const QString NEW_TEXT = QStringLiteral("Almost there: your lists and plans are on their way.");

// A frame of a crossfade, both labels under their effects and the time moving within the
// overlap (116 to 151 ms), so no frame repeats the last; beside a twin at rest on the new text.
void BM_FadeTextFrame(benchmark::State& state) {
  login_parts::FadeText fading(body_label, 2), rest(body_label, 2);
  for (login_parts::FadeText* f : {&fading, &rest}) {
    f->setText(OLD_TEXT, {.fade = false});
    f->resize(320, f->heightForWidth(320));
    f->show();
  }
  rest.setText(NEW_TEXT, {.fade = false});
  fading.setText(NEW_TEXT, {.rise = 6});
  QVariantAnimation* change = fading.animation();
  change->pause();
  QImage image(fading.size(), QImage::Format_ARGB32_Premultiplied);
  Timed frame, at_rest;
  int ms = 116;
  for (auto _ : state) {
    change->setCurrentTime(ms);
    ms = ms == 151 ? 116 : ms + 1;
    const double wall = frame.run([&] { render(fading, image); });
    state.SetIterationTime(wall / 1e3);
    at_rest.run([&] { render(rest, image); });
    benchmark::DoNotOptimize(image.constBits());
  }
  report(state, "rest", frame, at_rest);
}
BENCHMARK(BM_FadeTextFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The sample card in a running reveal, its progress moving each frame, beside a twin at rest.
// Each is painted through a page that holds it, as the sign-in page does: the wrapper's own
// effect applies where a parent paints it.
void BM_RevealFrame(benchmark::State& state) {
  QWidget running_page, rest_page;
  auto* running = new login_parts::Reveal(new login_parts::SampleCard);
  auto* rest = new login_parts::Reveal(new login_parts::SampleCard);
  for (auto [page, reveal] : {std::pair{&running_page, running}, {&rest_page, rest}}) {
    reveal->setParent(page);
    reveal->resize(reveal->sizeHint());
    page->resize(reveal->size());
    page->show();
  }
  running->hide_now();
  QImage image(running_page.size(), QImage::Format_ARGB32_Premultiplied);
  Timed frame, at_rest;
  int step = 0;
  for (auto _ : state) {
    login_parts::RevealTestAccess::set_progress(*running, 0.3 + 0.01 * step);
    step = (step + 1) % 60;
    const double wall = frame.run([&] { render(running_page, image); });
    state.SetIterationTime(wall / 1e3);
    at_rest.run([&] { render(rest_page, image); });
    benchmark::DoNotOptimize(image.constBits());
  }
  report(state, "rest", frame, at_rest);
}
BENCHMARK(BM_RevealFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The wordmark's paint beside drawText of the word in the wordmark's font.
void BM_WordmarkPaint(benchmark::State& state) {
  login_parts::Wordmark mark;
  mark.resize(mark.size());
  QImage image(mark.size(), QImage::Format_ARGB32_Premultiplied);
  Timed painted, plain;
  for (auto _ : state) {
    const double wall = painted.run([&] { render(mark, image); });
    state.SetIterationTime(wall / 1e3);
    plain.run([&] {
      image.fill(Qt::transparent);
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setFont(mark._font());
      p.setPen(Qt::white);
      p.drawText(QRectF(image.rect()), Qt::AlignCenter, mark.text());
    });
    benchmark::DoNotOptimize(image.constBits());
  }
  report(state, "drawText", painted, plain);
}
BENCHMARK(BM_WordmarkPaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The logo's paint with the app's icon beside a drawPixmap of the icon into the same square.
void BM_LogoPaint(benchmark::State& state) {
  const QPixmap icon(QString::fromStdString(paths::resource_path("icon.png").string()));
  login_parts::LogoMark mark(icon);
  QImage image(mark.size(), QImage::Format_ARGB32_Premultiplied);
  const QRectF square(28, 28, login_parts::LogoMark::SIZE, login_parts::LogoMark::SIZE);
  Timed painted, plain;
  for (auto _ : state) {
    const double wall = painted.run([&] { render(mark, image); });
    state.SetIterationTime(wall / 1e3);
    plain.run([&] {
      image.fill(Qt::transparent);
      QPainter p(&image);
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      p.drawPixmap(square, icon, QRectF(icon.rect()));
    });
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["icon_loaded"] = icon.isNull() ? 0 : 1;
  report(state, "drawPixmap", painted, plain);
}
BENCHMARK(BM_LogoPaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The whole log-in page built and first shown at 1280 × 800 over a recording controller, beside
// a bare page of as many labels and buttons without sheets, built and shown the same way.
void BM_LoginViewShow(benchmark::State& state) {
  app_testing::RecordingCloud cloud;
  int labels = 0, buttons = 0;
  {
    LoginView probe(cloud);
    labels = static_cast<int>(probe.findChildren<QLabel*>().size());
    buttons = static_cast<int>(probe.findChildren<QAbstractButton*>().size());
  }
  Timed page, bare;
  for (auto _ : state) {
    const double wall = page.run([&] {
      LoginView view(cloud);
      view.resize(1280, 800);
      view.show();
      QApplication::processEvents();
    });
    state.SetIterationTime(wall / 1e3);
    bare.run([&] {
      QWidget plain;
      auto* column = new QVBoxLayout(&plain);
      for (int i = 0; i < labels; ++i) column->addWidget(new QLabel(QStringLiteral("Label")));
      for (int i = 0; i < buttons; ++i) column->addWidget(new QPushButton(QStringLiteral("Button")));
      plain.resize(1280, 800);
      plain.show();
      QApplication::processEvents();
    });
  }
  state.counters["labels"] = labels;
  state.counters["buttons"] = buttons;
  report(state, "bare", page, bare);
}
BENCHMARK(BM_LoginViewShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// A second apply_theme of a shown page, beside setting the same sheets again unconditionally.
void BM_LoginViewApplyTheme(benchmark::State& state) {
  app_testing::RecordingCloud cloud;
  LoginView view(cloud);
  view.resize(1280, 800);
  view.show();
  QApplication::processEvents();
  std::vector<std::pair<QWidget*, QString>> sheets;
  for (QWidget* w : view.findChildren<QWidget*>())
    if (!w->styleSheet().isEmpty()) sheets.emplace_back(w, w->styleSheet());
  Timed again, reset;
  for (auto _ : state) {
    const double wall = again.run([&] { view.apply_theme(); });
    state.SetIterationTime(wall / 1e3);
    reset.run([&] {
      for (const auto& [w, sheet] : sheets) {
        w->setStyleSheet(QString());
        w->setStyleSheet(sheet);
      }
    });
  }
  state.counters["sheets"] = static_cast<double>(sheets.size());
  report(state, "reset", again, reset);
}
// Fixed iterations: the measured call is so cheap that manual time alone would run the reset
// millions of times.
BENCHMARK(BM_LoginViewApplyTheme)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// A made-up pair for the sheet's check at the real cost: the build's own is not needed here.
const reviewer::Credential& bench_pair() {
  static const reviewer::Credential pair = *reviewer::decode_credential(
      "000102030405060708090a0b0c0d0e0f", "1e4b957607e108f7d9227b598970132daca6ed4fb16f4e0aae9041641ad27d43");
  return pair;
}

bool real_cost_check(const QString& user, const QString& password) {
  return reviewer::accepts(user, password, bench_pair(), reviewer::COST);
}

// One wrong try through the sheet's submit, the throttle's clock jumping ahead so it never
// blocks, beside a bare EVP_PBE_scrypt at N 32768, r 8, p 1 in the same iteration.
void BM_ReviewerCheckedTry(benchmark::State& state) {
  double clock = 0.0;
  reviewer::Throttle throttle([&clock] { return clock += 1000.0; });
  ReviewerDialog sheet(nullptr, {real_cost_check, &throttle});
  sheet.user->setText(QStringLiteral("reviewer"));
  const std::vector<unsigned char>& salt = bench_pair().salt;
  unsigned char key[32];
  Timed tried, bare;
  for (auto _ : state) {
    const double wall = tried.run([&] {
      sheet.password->setText(QStringLiteral("not the password"));
      sheet._submit();
    });
    state.SetIterationTime(wall / 1e3);
    bare.run([&] {
      const char secret[] = "reviewer\nnot the password";
      EVP_PBE_scrypt(secret, sizeof secret - 1, salt.data(), salt.size(), 32768, 8, 1, reviewer::MEMORY_CEILING, key,
                     sizeof key);
    });
    benchmark::DoNotOptimize(key);
  }
  report(state, "scrypt", tried, bare);
}
BENCHMARK(BM_ReviewerCheckedTry)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// A try while the throttle blocks (no derivation) beside a checked one, in the same iteration.
void BM_ReviewerBlockedTry(benchmark::State& state) {
  reviewer::Throttle blocked_throttle([] { return 0.0; });
  for (int i = 0; i < reviewer::MAX_FREE_TRIES; ++i) blocked_throttle.failed();
  ReviewerDialog blocked(nullptr, {real_cost_check, &blocked_throttle});
  double clock = 0.0;
  reviewer::Throttle open_throttle([&clock] { return clock += 1000.0; });
  ReviewerDialog checked(nullptr, {real_cost_check, &open_throttle});
  Timed waited, tried;
  for (auto _ : state) {
    const double wall = waited.run([&] {
      blocked.password->setText(QStringLiteral("not the password"));
      blocked._submit();
    });
    state.SetIterationTime(wall / 1e3);
    tried.run([&] {
      checked.password->setText(QStringLiteral("not the password"));
      checked._submit();
    });
  }
  report(state, "checked", waited, tried);
}
BENCHMARK(BM_ReviewerBlockedTry)->Iterations(10)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

namespace fs = std::filesystem;

// The hand-off's benchmarks run at the device pixel ratio of the screen: run them under
// QT_SCALE_FACTOR=2 for the pictures at 2560 × 1600 px; each prints the ratio it had.

// A 1280 × 800 window with a stack of the log-in page and an app page of a few widgets.
struct HandOffScene {
  app_testing::RecordingCloud cloud;
  QWidget window;
  QStackedWidget* stack = nullptr;
  LoginView* login = nullptr;
  QWidget* app = nullptr;

  HandOffScene() {
    window.resize(1280, 800);
    stack = new QStackedWidget(&window);
    stack->setGeometry(window.rect());
    login = new LoginView(cloud);
    stack->addWidget(login);
    app = new QWidget;
    auto* column = new QVBoxLayout(app);
    for (int i = 0; i < 12; ++i) column->addWidget(new QLabel(QStringLiteral("A row of the app %1").arg(i)));
    stack->addWidget(app);
    window.show();
    QApplication::processEvents();
    for (login_parts::Reveal* reveal : login->_reveals) reveal->finish_now();
  }
};

// One frame of the overlay at mid-fade beside its floor in the same iteration: the backdrop
// alone and two plain drawPixmaps of the same two pictures.
void BM_HandOffFrame(benchmark::State& state) {
  HandOffScene scene;
  auto* overlay = new HandOff(scene.stack, *scene.login, scene.app, false);
  overlay->_clock()->stop();
  overlay->_tick(0.5);
  const double ratio = overlay->devicePixelRatioF();
  QImage target(hand_off_size(overlay->size(), ratio), QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(ratio);
  const HandOffPicture picture = scene.login->hand_off_picture();
  const QPixmap& app = overlay->_app_picture();
  Timed frame, floor;
  for (auto _ : state) {
    const double ms = frame.run([&] {
      QPainter p(&target);
      overlay->_paint(p);
    });
    state.SetIterationTime(ms / 1e3);
    floor.run([&] {
      QPainter p(&target);
      login_brand::paint_scene(p, QRectF(overlay->rect()), 0.0, {}, QPointF(640, 200), login_brand::LIGHTS_UP + 1.0);
      p.drawPixmap(QPointF(0, 0), app);
      p.drawPixmap(QPointF(0, 0), picture.page);
    });
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["ratio"] = ratio;
  state.counters["pictures_mb"] = (picture.page.width() * picture.page.height() + app.width() * app.height()) * 4 / 1e6;
  overlay->finish_now();
  report(state, "floor", frame, floor);
}
BENCHMARK(BM_HandOffFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The overlay's start, both pictures taken, over the main window at 2,000 tasks, beside one
// grab() of that window.
void BM_HandOffStart(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("orvane-bench-handoff-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const store::DatabasePathFn previous = store::set_database_path([dir] { return dir / "velora.db"; });
  {
    store::Store store;
    prefs::set_reader([&](const std::string& key) { return store.get_meta(key); });
    library_fixture::fill(store, {20, 2000});
    app_testing::RecordingCloud cloud;
    main_window::MainWindow window(store, nullptr, {});
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    QStackedWidget* stack = window.stack();
    QWidget* app = stack->currentWidget();
    auto* login = new LoginView(cloud);
    stack->addWidget(login);
    Timed start, grab;
    for (auto _ : state) {
      stack->setCurrentWidget(login);
      QApplication::processEvents();
      for (login_parts::Reveal* reveal : login->_reveals) reveal->finish_now();
      HandOff* overlay = nullptr;
      const double ms = start.run([&] { overlay = new HandOff(stack, *login, app, false); });
      state.SetIterationTime(ms / 1e3);
      overlay->finish_now();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      grab.run([&] { benchmark::DoNotOptimize(window.grab()); });
    }
    state.counters["ratio"] = window.devicePixelRatioF();
    report(state, "grab", start, grab);
    prefs::set_reader(nullptr);
  }
  store::set_database_path(previous);
  fs::remove_all(dir);
}
BENCHMARK(BM_HandOffStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

// Runs the event loop for `seconds` and answers this thread's processor milliseconds meanwhile.
double thread_cpu_over(double seconds) {
  const double c = bench_floor::cpu_ms();
  QEventLoop loop;
  QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
  return bench_floor::cpu_ms() - c;
}

// The page idle on screen for 5 s once its intro is over, beside a bare 16 ms timer with an empty slot for as long;
// then the waiting panel's processor time per frame.
void BM_LoginIdleCpu(benchmark::State& state) {
  for (auto _ : state) {
    HandOffScene scene;
    thread_cpu_over(1.5);  // past the intro and its lights-up
    const double page = thread_cpu_over(5.0);
    const double page_t = scene.login->_t;
    scene.cloud.change([](app_testing::RecordingCloud& c) { c.signing_in_now = true; });
    const double t0 = scene.login->_t;
    const double waiting = thread_cpu_over(2.0);
    const double frames = std::max(1.0, (scene.login->_t - t0) / (login_view::FRAME_MS / 1000.0));
    scene.window.hide();
    QTimer bare;
    bare.setInterval(login_view::FRAME_MS);
    QObject::connect(&bare, &QTimer::timeout, [] {});
    bare.start();
    const double floor = thread_cpu_over(5.0);
    state.SetIterationTime(5.0);
    state.counters["page_cpu_ms"] = page;
    state.counters["page_clock_s"] = page_t;
    state.counters["timer_cpu_ms"] = floor;
    state.counters["x_timer"] = floor > 0 ? page / floor : 0;
    state.counters["waiting_cpu_ms_per_frame"] = waiting / frames;
  }
}
BENCHMARK(BM_LoginIdleCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
