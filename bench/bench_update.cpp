// The update feed's fetch of a 4 KB feed from the loopback TLS server beside libcurl alone
// fetching and parsing the same bytes with the same trust, alternating within one run; the
// update rings painted at 132 px (chasing, filling with the number, mid-success) beside the ring
// loader's own frame at the same size and clock, wall and processor time. The light round them:
// at 1440 × 900 a backdrop frame between compositions beside one bare copy of a same-size pixmap,
// and a composition beside a bare Source copy plus a smooth stretch of a 240 × 150 image; a
// 500 × 320 card glow at rest and 1.5 s into a success beside one translucent radial disc. The
// in-place update's download of 200 MiB over the same TLS beside libcurl alone writing and
// hashing the same bytes, with the resident memory it adds; the entry check of a 5,000-entry
// archive beside libzip opening it and reading each entry's stat. The update panel: a screen
// switch on a shown panel (offer, progress, failure; refitted and painted) beside the same texts
// and buttons on plain widgets without sheets; the panel's light over 300 frames of a download
// at 42 % with the edge light travelling at 1440 × 900 (flushed to the window as Qt paints it)
// beside a bare widget redrawing the same window picture under one translucent fill over the
// same regions on the same schedule plus the ring loader's frame at 132 px, and a whole-panel
// frame while the warmth moves beside the floor's whole one (run with QT_SCALE_FACTOR=2 for the
// doubled pixel ratio); the still window picture over a page of 1,500 labels beside grab() of
// the same page. The update controller's check() on the UI thread, a fetch answering at once,
// beside a bare QThread made, connected and started. A goal table follows the runs.
#include <benchmark/benchmark.h>

#include <backend/gateway.h>
#include <curl/curl.h>
#include <openssl/evp.h>
#include <zip.h>

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QImage>
#include <QLabel>
#include <QRadialGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <self_update/make_zip.h>
#include <string>

#include "alternating.h"
#include "cloud/http/http_trust.h"
#include "goal_table.h"
#include "look/theme.h"
#include "resident_memory.h"
#include "tests/widgets/update/update_rings_test_access.h"
#include "updates/update_archive.h"
#include "updates/update_download.h"
#include "updates/update_feed.h"
#include "wall_cpu.h"
#include "widgets/update/card_glow.h"
#include "widgets/sign_in/ring_loader.h"
#include "widgets/update/update_backdrop.h"
#include "tests/widgets/update/update_panel_test_access.h"
#include "widgets/update/update_panel.h"
#include "widgets/update/update_rings.h"
#include "seam/store.h"
#include "windows/update/update_controller.h"
#include "windows/update/update_threads.h"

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
constexpr std::uint64_t BIG = self_update::MAX_DOWNLOAD_BYTES;
std::string big_digest;  // of the gateway's generated bytes
QTemporaryDir* scratch = nullptr;

using resident_memory::rss_kib;

std::string hex(const unsigned char* md, unsigned int length) {
  std::string text;
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", md[i]);
    text += two;
  }
  return text;
}

struct FileAndDigest {
  FILE* file;
  EVP_MD_CTX* digest;
};

std::size_t write_and_hash(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<FileAndDigest*>(user);
  const std::size_t bytes = size * count;
  if (std::fwrite(data, 1, bytes, sink.file) != bytes) return 0;
  EVP_DigestUpdate(sink.digest, data, bytes);
  return bytes;
}

// libcurl alone: the same address and trust, the body written to a file and hashed.
std::string curl_to_file(const std::string& url, const std::filesystem::path& path) {
  CURL* curl = curl_easy_init();
  FileAndDigest sink{std::fopen(path.c_str(), "wb"), EVP_MD_CTX_new()};
  EVP_DigestInit_ex(sink.digest, EVP_sha256(), nullptr);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &write_and_hash);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  cloud::http::use_trust(curl);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  std::fclose(sink.file);
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(sink.digest, md, &length);
  EVP_MD_CTX_free(sink.digest);
  if (code != CURLE_OK) throw std::runtime_error(curl_easy_strerror(code));
  return hex(md, length);
}

// The whole download up to the entry check, which refuses the generated bytes: no zip.
void BM_Download200MiB(benchmark::State& state) {
  const std::string url = gateway->tls_url() + "/big.zip";
  const updates::UpdateInfo info("1.8.0", "", "", "", "", {}, url, big_digest);
  const std::filesystem::path work = std::filesystem::path(scratch->path().toStdString()) / "work";
  const std::filesystem::path alone = std::filesystem::path(scratch->path().toStdString()) / "alone.bin";
  long growth = 0;
  for (auto _ : state) {
    const long before = rss_kib();
    long peak = before;
    goal_table::timed("download", [&] {
      try {
        self_update::download(info, work, [&](std::uint64_t done, std::uint64_t) {
          if (done % (16 * self_update::PIECE_BYTES) == 0) peak = std::max(peak, rss_kib());
        });
      } catch (const self_update::UpdateError& e) {
        if (std::string(e.what()) != "The update couldn't be unpacked.") throw;
      }
    });
    growth = std::max(growth, peak - before);
    goal_table::timed("curl alone", [&] {
      if (curl_to_file(url, alone) != big_digest) throw std::runtime_error("the bytes changed");
    });
  }
  state.counters["rss_growth_kib"] = static_cast<double>(growth);
  goal_table::samples()["rss growth"].push_back(growth / 1024.0);
}
BENCHMARK(BM_Download200MiB)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The entry check of 5,000 entries beside libzip opening the archive and stating each entry.
void BM_ArchiveEntryCheck5000(benchmark::State& state) {
  const std::filesystem::path archive = std::filesystem::path(scratch->path().toStdString()) / "entries.zip";
  std::vector<self_update_testing::ZipEntry> entries;
  for (int i = 0; i < 5000; ++i)
    entries.push_back(self_update_testing::file_entry("Orvane.app/Contents/Resources/r" + std::to_string(i), "data"));
  self_update_testing::make_zip(archive, entries);
  for (auto _ : state) {
    goal_table::timed("entry check", [&] {
      if (self_update::archive_problem(archive)) throw std::runtime_error("refused");
    });
    goal_table::timed("libzip stat", [&] {
      int error = 0;
      zip_t* zip = zip_open(archive.c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &error);
      const zip_int64_t n = zip_get_num_entries(zip, 0);
      zip_stat_t st;
      for (zip_int64_t i = 0; i < n; ++i) zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
      benchmark::DoNotOptimize(st.size);
      zip_discard(zip);
    });
  }
}
BENCHMARK(BM_ArchiveEntryCheck5000)->Iterations(21)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// A window's dim: one translucent fill.
class DimmedWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(16, 16, 24, 205));
  }
};

// The panel's screens on plain widgets: the same texts, rings and buttons under one dim, no
// sheets and no light.
struct PlainCard {
  DimmedWindow window;
  QFrame* card;
  std::array<QLabel*, 5> text{};
  QHBoxLayout* row;
  PlainCard() {
    window.resize(900, 640);
    card = new QFrame(&window);
    auto* column = new QVBoxLayout(card);
    for (auto& label : text) {
      label = new QLabel;
      label->setWordWrap(true);
      label->setTextFormat(Qt::PlainText);
      column->addWidget(label);
    }
    column->insertWidget(4, new login_parts::RingLoader(132), 0, Qt::AlignHCenter);
    auto* box = new QWidget;
    row = new QHBoxLayout(box);
    column->addWidget(box);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
  }
  void show(const QStringList& lines, const update_panel::ButtonRow& buttons) {
    for (std::size_t i = 0; i < text.size(); ++i) text[i]->setText(lines.value(static_cast<qsizetype>(i)));
    while (QLayoutItem* item = row->takeAt(0)) {
      if (QWidget* w = item->widget()) {
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
      }
      delete item;
    }
    for (const auto& entry : buttons) {
      if (const auto* b = std::get_if<update_panel::ButtonEntry>(&entry)) row->addWidget(new QPushButton(b->label));
      else row->addStretch(1);
    }
    const int h = card->layout()->heightForWidth(500);
    card->setGeometry(200, (640 - h) / 2, 500, h);
  }
};

void BM_PanelScreenSwitch(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));  // the application's sheet, as in the window
  QWidget window;
  window.resize(900, 640);
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  auto* panel = new update_panel::UpdatePanel(&window);
  PlainCard plain;
  const updates::UpdateInfo info("1.8.0", "# Orvane 1.8.0", "https://example.com/Orvane.dmg");
  const QString failure = QStringLiteral("The download didn’t finish (timed out).");
  QImage image(window.size(), QImage::Format_ARGB32_Premultiplied), floor(window.size(), QImage::Format_ARGB32_Premultiplied);
  panel->show_offer(info, true);
  int n = 0;
  for (auto _ : state) {
    const int which = n++ % 3;
    const auto ours = [&] {
      if (which == 0) panel->show_offer(info, true);
      else if (which == 1) panel->show_progress(info, false);
      else panel->show_failure(info, failure, false);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      window.render(&image);
    };
    const auto theirs = [&] {
      using namespace update_panel;
      if (which == 0) plain.show({"Orvane 1.8.0", TITLE_AVAILABLE, OFFER_LINE, QString()}, offer_row(true));
      else if (which == 1) plain.show({"Orvane 1.8.0", TITLE_UPDATING, PROGRESS_LINE, CONNECTING}, progress_row(false));
      else plain.show({"Orvane 1.8.0", TITLE_FAILED, QString(), failure + INSTALLER_HINT}, failure_row(false));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      plain.window.render(&floor);
    };
    if (n % 2) {
      goal_table::timed("panel screen switch", ours);
      goal_table::timed("plain screen switch", theirs);
    } else {
      goal_table::timed("plain screen switch", theirs);
      goal_table::timed("panel screen switch", ours);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    benchmark::DoNotOptimize(image.constBits());
    benchmark::DoNotOptimize(floor.constBits());
  }
}
BENCHMARK(BM_PanelScreenSwitch)->Iterations(300)->Unit(benchmark::kMillisecond);

// Waits for the platform to show the window, so its repaints are really flushed.
void expose(QWidget& window) {
  window.show();
  for (int i = 0; i < 2000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

// The window under the panel: one picture of a sidebar and rows.
QPixmap window_picture(QSize size, double ratio) {
  QPixmap picture(size * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(QColor("#101018"));
  QPainter p(&picture);
  for (int i = 0; i < 16; ++i) p.fillRect(QRect(170, 60 + 48 * i, size.width() - 190, 38), QColor("#16161F"));
  return picture;
}

class PictureHost : public QWidget {
 public:
  QPixmap picture;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawPixmap(0, 0, picture);
  }
};

// The floor: the window picture under one translucent fill, over the region asked.
class FloorPanel : public QWidget {
 public:
  QPixmap picture;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawPixmap(0, 0, picture);
    p.fillRect(rect(), QColor(16, 16, 24, 205));
  }
};

using PanelAccess = update_panel::UpdatePanelTestAccess;

// Arg: 0 the download's frames with the edge light, 1 whole-panel frames while the warmth moves.
void BM_PanelLightFrames(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  const bool warming = state.range(0) == 1;
  const QSize size(1440, 900);
  auto now = std::make_shared<double>(10.0);
  PictureHost host;
  host.resize(size);
  expose(host);
  const double ratio = host.devicePixelRatioF();
  host.picture = window_picture(size, ratio);
  auto* panel = new update_panel::UpdatePanel(&host, {.clock = [now] { return *now; }});
  auto* rings = panel->progress();
  const auto step = [&] {
    *now += 0.016;
    if (rings->running()) {
      update_parts::UpdateRingsTestAccess::tick(*rings);
      PanelAccess::rings_frame(*panel);
    }
    PanelAccess::tick(*panel);
  };
  panel->show_progress(updates::UpdateInfo("1.8.0", "", "https://example.com/Orvane.dmg"), false);
  PanelAccess::finish_arrival(*panel);
  panel->set_progress(42);
  for (int i = 0; i < 200; ++i) step();
  // Into a lap of the edge light.
  *now += update_aura::SWEEP_EVERY - std::fmod(PanelAccess::now(*panel), update_aura::SWEEP_EVERY);
  flush();

  FloorPanel floor;
  floor.resize(size);
  floor.picture = host.picture;
  auto* loader = new login_parts::RingLoader(132);
  loader->setParent(&floor);
  loader->move(654, 384);
  expose(floor);
  const QRect card = panel->card()->geometry();
  const QRegion band = panel->glow()->edge_region().translated(card.topLeft());
  const QRegion outside = PanelAccess::outside_card(*panel);
  long long n = 0;
  double t = 0.0;
  const auto ours = [&] {
    if (warming) PanelAccess::set_warmth(*panel, 0.5);  // a warmth still moving: the whole panel
    step();
    flush();
  };
  const auto theirs = [&] {
    ++n;
    if (warming) {
      floor.update();
    } else {
      floor.update(band);
      if (n % 4 == 0) floor.update(outside);
      if (n % 8 == 2) floor.update(card);
    }
    loader->set_time(t += 0.016);
    loader->update();
    flush();
  };
  const std::string name = warming ? "warmth frame" : "light frame";
  for (auto _ : state) {
    for (int i = 0; i < 300; ++i) {
      if (i % 2) {
        goal_table::timed(name, ours);
        goal_table::timed(name + " floor", theirs);
      } else {
        goal_table::timed(name + " floor", theirs);
        goal_table::timed(name, ours);
      }
    }
  }
  state.counters["ratio"] = ratio;
}
BENCHMARK(BM_PanelLightFrames)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The still window picture over a page of 1,500 labels, beside grab() of the same page.
void BM_PanelWindowPicture(benchmark::State& state) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  QWidget host;
  host.resize(1440, 900);
  auto* page = new QWidget(&host);
  page->resize(1440, 900);
  for (int i = 0; i < 1500; ++i) {
    auto* label = new QLabel(QStringLiteral("Task %1 · due Friday").arg(i), page);
    label->move(20 + (i % 10) * 140, 10 + (i / 10) * 6);
  }
  expose(host);
  auto now = std::make_shared<double>(10.0);
  auto* panel = new update_panel::UpdatePanel(&host, {.clock = [now] { return *now; }});
  panel->show_offer(updates::UpdateInfo("1.8.0", "", "https://example.com/Orvane.dmg"), true);
  PanelAccess::finish_arrival(*panel);
  int n = 0;
  for (auto _ : state) {
    const auto ours = [&] { PanelAccess::take_under(*panel, *now += 1.5); };
    const auto theirs = [&] { benchmark::DoNotOptimize(page->grab()); };
    if (n++ % 2) {
      goal_table::timed("window picture", ours);
      goal_table::timed("grab", theirs);
    } else {
      goal_table::timed("grab", theirs);
      goal_table::timed("window picture", ours);
    }
  }
}
BENCHMARK(BM_PanelWindowPicture)->Iterations(21)->Unit(benchmark::kMillisecond);

// check() on the UI thread with a fetch that answers at once, beside a bare QThread made,
// connected and started; each run then waits for its thread outside the timing.
void BM_ControllerCheck(benchmark::State& state) {
  const auto folder = std::filesystem::path(scratch->path().toStdString()) / "check-library";
  std::filesystem::create_directories(folder);
  const auto previous = store::set_database_path([folder] { return folder / "velora.db"; });
  {
    store::Store library;
    QWidget window;
    double now = 0.0;
    update_dialog::ControllerOptions options;
    options.clock = [&now] { return now; };
    options.resolve_feed = [] { return std::string("file:///nonexistent/feed.json"); };
    options.fetch = [](const std::string&, std::stop_token) { return updates::FeedAnswer{}; };
    update_dialog::UpdateController controller(&window, library, options);
    int n = 0;
    for (auto _ : state) {
      const auto ours = [&] {
        now += 1.0;
        controller.check(true);
      };
      QThread* bare = nullptr;
      QObject* worker = nullptr;
      const auto theirs = [&] {
        bare = new QThread;
        worker = new QObject;
        worker->moveToThread(bare);
        QObject::connect(bare, &QThread::started, worker, [bare] { bare->quit(); });
        bare->start();
      };
      if (n++ % 2) {
        goal_table::timed("controller check", ours);
        goal_table::timed("bare thread start", theirs);
      } else {
        goal_table::timed("bare thread start", theirs);
        goal_table::timed("controller check", ours);
      }
      bare->wait();
      delete worker;
      delete bare;
      while (controller.busy() || !update_dialog::tracked_threads().empty()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
    }
  }
  store::set_database_path(previous);
}
BENCHMARK(BM_ControllerCheck)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The rings paint offscreen in the pinned font.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_CORE_LIBRARY_PATH);
  qputenv("ORVANE_UPDATE_FEED", "file:///nonexistent/orvane-bench-feed.json");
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
  gateway->answer("/big.zip", {.generated_bytes = BIG});
  {
    // The digest of what the gateway generates: 1 MiB pieces of 0, 1, … 250, 0, …
    std::string piece(1 << 20, '\0');
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i % 251);
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    EVP_DigestInit_ex(digest, EVP_sha256(), nullptr);
    for (std::uint64_t at = 0; at < BIG; at += piece.size()) EVP_DigestUpdate(digest, piece.data(), piece.size());
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(digest, md, &length);
    EVP_MD_CTX_free(digest);
    big_digest = hex(md, length);
  }
  QTemporaryDir dir;
  scratch = &dir;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  goal_table::header("In-place update");
  goal_table::goal("download of 200 MiB over loopback TLS", "download", "curl alone", "curl alone", "<= 1.15x");
  if (goal_table::have("rss growth")) {
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.2f MiB", goal_table::samples()["rss growth"].back());
    goal_table::row("resident memory added by the download", figure, "", "", "< 4 MiB");
  }
  goal_table::goal("entry check, 5,000 entries", "entry check", "libzip stat", "libzip stat", "<= 1.5x, < 50 ms");
  goal_table::header("Update panel");
  goal_table::goal("screen switch, refitted and painted", "panel screen switch", "plain widgets", "plain screen switch",
                   "<= 2x, < 8 ms");
  goal_table::goal("light frame at 42 %, edge light, 1440 x 900", "light frame", "picture + fill + rings",
                   "light frame floor", "<= 2.5x, < 4 ms");
  goal_table::goal("whole-panel frame, warmth moving", "warmth frame", "whole floor", "warmth frame floor", "printed");
  goal_table::goal("window picture, 1,500-label page", "window picture", "grab()", "grab", "<= 1.2x, < 30 ms");
  goal_table::header("Update controller");
  goal_table::goal("check() on the UI thread", "controller check", "bare QThread start", "bare thread start",
                   "<= 2x, < 1 ms");
  return 0;
}
