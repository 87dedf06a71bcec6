// The update feed's fetch of a 4 KB feed from the loopback TLS server beside libcurl alone
// fetching and parsing the same bytes with the same trust, alternating within one run; and the
// update rings painted at 132 px (chasing, filling with the number, mid-success) beside the ring
// loader's own frame at the same size and clock, wall and processor time.
#include <benchmark/benchmark.h>

#include <backend/gateway.h>
#include <curl/curl.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>

#include "alternating.h"
#include "cloud/http_trust.h"
#include "tests/widgets/update_rings_test_access.h"
#include "updates/update_feed.h"
#include "wall_cpu.h"
#include "widgets/ring_loader.h"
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
  gateway->answer("/latest.json", {.body = body});
  cloud::http::trust_extra(test_backend::Gateway::authority_pem());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
