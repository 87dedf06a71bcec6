// The update feed's fetch of a 4 KB feed from the loopback TLS server beside libcurl alone
// fetching and parsing the same bytes with the same trust, alternating within one run; and the
// update rings painted at 132 px (chasing, filling with the number, mid-success) beside the ring
// loader's own frame at the same size and clock, wall and processor time. The light round them:
// at 1440 × 900 a backdrop frame between compositions beside one bare copy of a same-size pixmap,
// and a composition beside a bare Source copy plus a smooth stretch of a 240 × 150 image; a
// 500 × 320 card glow at rest and 1.5 s into a success beside one translucent radial disc.
#include <benchmark/benchmark.h>

#include <backend/gateway.h>
#include <curl/curl.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QRadialGradient>
#include <QPainter>
#include <cstdio>
#include <string>

#include "alternating.h"
#include "cloud/http_trust.h"
#include "tests/widgets/update_rings_test_access.h"
#include "updates/update_feed.h"
#include "wall_cpu.h"
#include "widgets/card_glow.h"
#include "widgets/ring_loader.h"
#include "widgets/update_backdrop.h"
#include "widgets/update_rings.h"

namespace {

test_backend::Gateway* gateway = nullptr;

// About 4 KB: a feed entry with release notes.
std::string feed() {
  std::string notes = "# Orvane 1.8.0\n";
  while (notes.size() < 3600) notes += "- Lists keep their colours when synced from another computer.\n";
  return nlohmann::ordered_json{{"mac_zip_url", "https://releases.example/Orvane-1.8.0.zip"},
                                {"mac_zip_sha256", std::string(64, 'a')},
                                {"version", "1.8.0"},
                                {"notes", notes},
                                {"dmg_url", "https://releases.example/Orvane-1.8.0.dmg"},
                                {"assets", {{"macos", "https://releases.example/Orvane-1.8.0.dmg"},
                                            {"windows", "https://releases.example/Orvane-1.8.0.exe"}}},
                                {"published_at", "2026-12-01T10:00:00Z"},
                                {"min_os", "13.0"},
                                {"name", "Orvane"}}
      .dump();
}

std::size_t keep(char* data, std::size_t size, std::size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

nlohmann::ordered_json curl_alone(const std::string& url) {
  CURL* curl = curl_easy_init();
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  cloud::http::use_trust(curl);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) throw std::runtime_error(curl_easy_strerror(code));
  return nlohmann::ordered_json::parse(body);
}

void BM_FetchUpdate4KB(benchmark::State& state) {
  const std::string url = gateway->tls_url() + "/latest.json";
  alternating::alternate(
      state, [&] { return updates::fetch_update(url); }, [&] { return curl_alone(url); });
}
BENCHMARK(BM_FetchUpdate4KB)->Repetitions(5)->MinTime(1.0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: 0 chasing, 1 filling at 42 % with the number, 2 mid-success (0.9 s in).
void BM_UpdateRingsPaint(benchmark::State& state) {
  using update_parts::UpdateRings;
  using Access = update_parts::UpdateRingsTestAccess;
  double now = 10.0;
  UpdateRings rings(UpdateRings::DEFAULT_SIZE, [&now] { return now; });
  auto run = [&](double seconds) {
    for (const double end = now + seconds; now < end - 1e-9;) {
      now += 0.016;
      Access::tick(rings);
    }
  };
  rings.spin();
  run(1.3);
  const double success_at = rings.time();
  if (state.range(0) == 1) {
    rings.setValue(42);
    run(2.0);
  } else if (state.range(0) == 2) {
    rings.setValue(100);
    run(0.9);
  }
  login_parts::RingLoader base(UpdateRings::DEFAULT_SIZE);
  if (state.range(0) == 2) {
    base.set_time(success_at);
    base.play_success();
  }
  base.set_time(rings.time());
  QImage image(rings.size(), QImage::Format_ARGB32_Premultiplied);
  QImage floor(rings.size(), QImage::Format_ARGB32_Premultiplied);
  bench_floor::Timed painted, frame;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    floor.fill(Qt::transparent);
    const double ms = painted.run([&] { rings.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); });
    state.SetIterationTime(ms / 1e3);
    frame.run([&] {
      QPainter p(&floor);
      base.paint_frame(p, QRectF(base.rect()));
    });
    benchmark::DoNotOptimize(image.constBits());
    benchmark::DoNotOptimize(floor.constBits());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = painted.cpu / n;
  state.counters["frame_ms"] = frame.wall / n;
  state.counters["frame_cpu_ms"] = frame.cpu / n;
  state.counters["x_frame"] = frame.wall > 0 ? painted.wall / frame.wall : 0;
  state.counters["x_frame_cpu"] = frame.cpu > 0 ? painted.cpu / frame.cpu : 0;
}
BENCHMARK(BM_UpdateRingsPaint)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

update_aura::Look light_look(double t, std::optional<double> success = std::nullopt) {
  return {.t = t,
          .colours = {QColor("#8FB8FF"), QColor("#C4A8FF"), QColor("#FFD89A")},
          .muted = QColor("#6B7280"),
          .done = QColor("#81C784"),
          .warmth = 1.0,
          .progress = 0.42,
          .arrive = 1.0,
          .success = success,
          .ambient = true};
}

void put_counters(benchmark::State& state, const bench_floor::Timed& ours, const bench_floor::Timed& floor) {
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = ours.cpu / n;
  state.counters["floor_ms"] = floor.wall / n;
  state.counters["floor_cpu_ms"] = floor.cpu / n;
  state.counters["x_floor"] = floor.wall > 0 ? ours.wall / floor.wall : 0;
  state.counters["x_floor_cpu"] = floor.cpu > 0 ? ours.cpu / floor.cpu : 0;
}

// Arg: 0 a frame between compositions, 1 a composition (a new fifth of a second every frame).
void BM_BackdropPaint(benchmark::State& state) {
  const QSize size(1440, 900);
  const QRectF rect(QPointF(0, 0), size), card(470, 190, 500, 520);
  const QPointF focus(720, 450);
  QPixmap window(size);
  window.fill(QColor("#1B1F2A"));
  QImage target(size, QImage::Format_ARGB32_Premultiplied), floor_target(size, QImage::Format_ARGB32_Premultiplied);
  QPixmap same(size), copy(size);
  same.fill(QColor(30, 40, 50, 200));
  copy.fill(Qt::transparent);  // with alpha, as the backdrop's own picture
  QImage small(240, 150, QImage::Format_ARGB32_Premultiplied);
  small.fill(QColor(40, 80, 160, 90));
  update_aura::Backdrop backdrop;
  double t = 20.0;
  {
    QPainter p(&target);
    backdrop.paint(p, rect, card, focus, light_look(t), &window, QColor(0, 0, 0, 120));
  }
  const bool compose = state.range(0) == 1;
  bench_floor::Timed painted, floor;
  for (auto _ : state) {
    if (compose) t += 1.0 / update_aura::Backdrop::FPS;
    const double ms = painted.run([&] {
      QPainter p(&target);
      backdrop.paint(p, rect, card, focus, light_look(t), &window, QColor(0, 0, 0, 120));
    });
    state.SetIterationTime(ms / 1e3);
    if (compose) {
      floor.run([&] {
        QPainter p(&copy);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawPixmap(0, 0, same);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect, small);
      });
    } else {
      floor.run([&] {
        QPainter p(&floor_target);
        p.drawPixmap(0, 0, same);
      });
    }
    benchmark::DoNotOptimize(target.constBits());
    benchmark::DoNotOptimize(floor_target.constBits());
  }
  put_counters(state, painted, floor);
}
BENCHMARK(BM_BackdropPaint)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The update card as the glow reads it.
struct GlowCard : update_aura::GlowHost {
  QWidget card;
  std::array<QLabel*, 4> text{};
  QWidget* ring_widget;
  QWidget* status_line;
  update_aura::CardGlow* glow;
  update_aura::Look frame;
  GlowCard() {
    card.resize(500, 320);
    const int margins[] = {6, 8, 6, 6};
    for (int i = 0; i < 4; ++i) {
      text[static_cast<std::size_t>(i)] = new QLabel(QStringLiteral("Line"), &card);
      text[static_cast<std::size_t>(i)]->setContentsMargins(0, 0, 0, margins[i]);
      text[static_cast<std::size_t>(i)]->setGeometry(20, 10 + 16 * i, 460, 16);
    }
    ring_widget = new QWidget(&card);
    ring_widget->setGeometry(184, 100, 132, 132);
    status_line = new QWidget(&card);
    status_line->setGeometry(20, 280, 460, 20);
    glow = new update_aura::CardGlow(&card, this);
    glow->setGeometry(card.rect());
  }
  std::optional<update_aura::Look> look() const override { return frame; }
  std::array<const QLabel*, 4> labels() const override { return {text[0], text[1], text[2], text[3]}; }
  const QWidget* status() const override { return status_line; }
  const QWidget* rings() const override { return ring_widget; }
};

// Arg: 0 at rest (no success, between laps of the edge light), 1 a success frame at 1.5 s.
void BM_CardGlowPaint(benchmark::State& state) {
  GlowCard c;
  c.frame = state.range(0) == 1 ? light_look(4.0, 1.5) : light_look(4.0);
  QImage image(500, 320, QImage::Format_ARGB32_Premultiplied), floor(500, 320, QImage::Format_ARGB32_Premultiplied);
  const QPointF centre(249, 165);
  bench_floor::Timed painted, disc;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    floor.fill(Qt::transparent);
    const double ms = painted.run([&] { c.glow->render(&image, QPoint(), QRegion(), QWidget::RenderFlags()); });
    state.SetIterationTime(ms / 1e3);
    disc.run([&] {
      QPainter p(&floor);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      QRadialGradient g(centre, 160);
      g.setColorAt(0.0, QColor(143, 184, 255, 60));
      g.setColorAt(1.0, QColor(143, 184, 255, 0));
      p.setBrush(g);
      p.drawEllipse(centre, 160, 160);
    });
    benchmark::DoNotOptimize(image.constBits());
    benchmark::DoNotOptimize(floor.constBits());
  }
  put_counters(state, painted, disc);
}
BENCHMARK(BM_CardGlowPaint)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // The rings paint offscreen in the pinned font.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  curl_global_init(CURL_GLOBAL_DEFAULT);
  auto owned = test_backend::Gateway::alone();
  gateway = owned.get();
  gateway->keep_log(false);
  const std::string body = feed();
  std::printf("feed: %zu bytes (goal: fetch_update <= 1.3x libcurl alone)\n", body.size());
  std::printf("goals: backdrop frame <= 1.5x a bare copy; composition <= 1.3x copy + stretch and <= 5 ms;\n"
              "       card glow at rest <= 2.5x one disc, success at 1.5 s <= 5x\n");
  gateway->answer("/latest.json", {.body = body});
  cloud::http::trust_extra(test_backend::Gateway::authority_pem());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
