// The update screen's progress rings on the theme's background, on a clock the picture sets:
// chasing, filling at 42 %, the success at 0.6 and 1.0 s and settled, resting full and stalled at
// 40 %; each in moonlight and in forest, coloured from the theme as the update panel colours them.
// And the light round them: the backdrop over a sample window at rest, at 42 % and cooled, and
// the card's glow at 1.25, 1.5 and 2.0 s of a success and under reduced motion; in the glass and
// the flat look, in moonlight and in forest. And the update panel over the sample window: every
// screen of the feed and four of the Store's, in both looks, and its light: the offer 0.3 s into
// its intro, a download at 42 % with the edge light travelling, a failure cooling and the success
// pulse at 1.5 s. And the box that says a new version waits in the window, over the offer.
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <tuple>

#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/widgets/update/update_panel_test_access.h"
#include "tests/widgets/update/update_rings_test_access.h"
#include "updates/update_info.h"
#include "widgets/update/card_glow.h"
#include "widgets/controls.h"
#include "widgets/sheet_messages.h"
#include "widgets/sheet_paint.h"
#include "widgets/update/update_backdrop.h"
#include "widgets/sign_in/fade_text.h"
#include "widgets/update/update_panel.h"
#include "widgets/update/update_rings.h"

namespace shots {

namespace {

using update_parts::UpdateRings;
using Access = update_parts::UpdateRingsTestAccess;

class RingsPage : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), controls::_color(theme::current_tokens().bg_elevated));
  }
};

enum class Pose { Chasing, Filling, Success06, Success10, Settled, Resting, Stalled };

QWidget* rings(Pose pose, const QString& theme_id) {
  theme::apply_theme(qApp, theme_id);
  const theme::ThemeTokens& t = theme::current_tokens();
  auto now = std::make_shared<double>(50.0);
  auto* page = new RingsPage;
  page->resize(220, 220);
  auto* row = new QHBoxLayout(page);
  auto* r = new UpdateRings(UpdateRings::DEFAULT_SIZE, [now] { return *now; });
  row->addWidget(r, 0, Qt::AlignCenter);
  r->colours = {QColor(t.accent), QColor(t.week), QColor(t.all_time)};
  r->done_colour = QColor(t.success);
  // Frames of 16 ms on the frozen clock.
  auto run = [&](double seconds) {
    for (const double end = *now + seconds; *now < end - 1e-9;) {
      *now += 0.016;
      Access::tick(*r);
    }
  };
  if (pose == Pose::Resting) {
    r->rest();
    run(2.0);
    return page;
  }
  r->spin();
  run(1.3);
  switch (pose) {
    case Pose::Filling:
      r->setValue(42);
      run(2.0);
      break;
    case Pose::Success06:
    case Pose::Success10:
    case Pose::Settled:
      r->setValue(100);
      run(pose == Pose::Success06 ? 0.6 : pose == Pose::Success10 ? 1.0 : 2.5);
      break;
    case Pose::Stalled:
      r->setValue(40);
      run(2.0);
      r->stall();
      break;
    default:
      break;
  }
  return page;
}

// A stand-in for the window under the update screen: a sidebar, a header and a few rows.
QPixmap sample_window(QSize size) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPixmap window(size);
  window.fill(controls::_color(t.bg));
  QPainter p(&window);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRect(0, 0, 150, size.height()), controls::_color(t.bg_elevated));
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 6; ++i) {
    p.setBrush(controls::_color(t.text_muted));
    p.drawRoundedRect(QRectF(18, 60 + 34 * i, 96 - 9 * (i % 3), 10), 5, 5);
  }
  for (int i = 0; i < 8; ++i) {
    p.setBrush(controls::_color(t.bg_elevated));
    p.drawRoundedRect(QRectF(170, 60 + 48 * i, size.width() - 190, 38), 10, 10);
    p.setBrush(controls::_color(i % 3 == 0 ? t.accent : i % 3 == 1 ? t.week : t.all_time));
    p.drawEllipse(QRectF(184, 72 + 48 * i, 14, 14));
  }
  return window;
}

class Card : public QFrame {
 protected:
  void paintEvent(QPaintEvent*) override { sheet::paint_sheet(this); }
};

enum class Light { Rest, Filling, Cooled, Success125, Success15, Success20, Reduced };

// The update screen as the panel lays it out, the light painted from one look.
class LightPage : public QWidget, public update_aura::GlowHost {
 public:
  Light light;
  update_aura::Look frame;
  QPixmap base;
  update_aura::Backdrop backdrop;
  QFrame* card;
  std::array<QLabel*, 4> text{};
  UpdateRings* ring_widget;
  QLabel* status_line;
  update_aura::CardGlow* glow;

  explicit LightPage(Light l) : light(l) {
    resize(720, 520);
    base = sample_window(size());
    card = new Card;
    card->setParent(this);
    card->setProperty("sheet", true);
    card->setGeometry(160, 40, 400, 440);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(28, 24, 28, 24);
    col->setSpacing(0);
    const bool success = l == Light::Success125 || l == Light::Success15 || l == Light::Success20 || l == Light::Reduced;
    const QString lines[] = {QStringLiteral("UPDATE"),
                             success ? QStringLiteral("Orvane is up to date") : QStringLiteral("Updating Orvane"),
                             QStringLiteral("Version 1.7.6"),
                             l == Light::Cooled ? QStringLiteral("The download stopped. Try again in a moment.")
                                                : QStringLiteral("Your tasks stay where they are.")};
    const int margins[] = {6, 8, 6, 6};
    for (int i = 0; i < 4; ++i) {
      auto* label = new QLabel(lines[i]);
      label->setAlignment(Qt::AlignCenter);
      label->setWordWrap(true);
      label->setContentsMargins(0, 0, 0, margins[i]);
      if (i == 1) {
        QFont f = label->font();
        f.setPointSizeF(f.pointSizeF() * 1.4);
        f.setBold(true);
        label->setFont(f);
      }
      text[static_cast<std::size_t>(i)] = label;
      col->addWidget(label);
    }
    col->addStretch(1);
    ring_widget = new UpdateRings(UpdateRings::DEFAULT_SIZE, [] { return 0.0; });
    col->addWidget(ring_widget, 0, Qt::AlignHCenter);
    col->addStretch(1);
    status_line = new QLabel(success ? QStringLiteral("Restarting…") : l == Light::Cooled ? QStringLiteral("Stalled at 40 %")
                                                                                          : QStringLiteral("Downloading…"));
    status_line->setAlignment(Qt::AlignCenter);
    col->addWidget(status_line);
    glow = new update_aura::CardGlow(card, this);
  }

  std::optional<update_aura::Look> look() const override { return frame; }
  std::array<const QLabel*, 4> labels() const override { return {text[0], text[1], text[2], text[3]}; }
  const QWidget* status() const override { return status_line; }
  const QWidget* rings() const override { return ring_widget; }

 protected:
  void resizeEvent(QResizeEvent*) override { glow->setGeometry(card->rect()); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPointF focus(ring_widget->mapTo(this, QPointF(ring_widget->rect().center())));
    backdrop.paint(p, QRectF(rect()), QRectF(card->geometry()), focus, frame, &base, QColor(0, 0, 0, 120));
  }
};

QWidget* light(Light pose, const QString& theme_id, bool tahoe) {
  const bool saved = theme::tahoe();
  theme::set_tahoe(tahoe);
  theme::apply_theme(qApp, theme_id);
  const theme::ThemeTokens& t = theme::current_tokens();
  auto now = std::make_shared<double>(50.0);
  auto page = std::make_unique<LightPage>(pose);
  // The rings on a clock the picture sets, as the update rings' own states run them.
  auto* old = page->ring_widget;
  auto* r = new UpdateRings(UpdateRings::DEFAULT_SIZE, [now] { return *now; });
  page->card->layout()->replaceWidget(old, r);
  delete old;
  page->ring_widget = r;
  r->colours = {QColor(t.accent), QColor(t.week), QColor(t.all_time)};
  r->done_colour = QColor(t.success);
  auto run = [&](double seconds) {
    for (const double end = *now + seconds; *now < end - 1e-9;) {
      *now += 0.016;
      Access::tick(*r);
    }
  };
  update_aura::Look& f = page->frame;
  f = {.t = 1.2,
       .colours = {QColor(t.accent), QColor(t.week), QColor(t.all_time)},
       .muted = update_aura::mix(QColor(t.text_muted), QColor(t.bg), 0.25),
       .done = QColor(t.success),
       .warmth = 1.0,
       .progress = 0.0,
       .arrive = 1.0,
       .ambient = true};
  r->spin();
  run(1.3);
  switch (pose) {
    case Light::Rest:
      f.t = 4.0;
      f.ambient = false;
      r->rest(false);
      run(1.0);
      break;
    case Light::Filling:
      r->setValue(42);
      run(2.0);
      f.progress = r->shown();
      break;
    case Light::Cooled:
      r->setValue(40);
      run(2.0);
      r->stall();
      f.t = 4.0;
      f.warmth = 0.0;
      f.progress = r->shown();
      f.ambient = false;
      break;
    default: {
      const double at = pose == Light::Success125 ? 1.25 : pose == Light::Success20 ? 2.0 : 1.5;
      r->setValue(100);
      run(at);
      f.progress = 1.0;
      f.success = at;
      f.t = 4.0;  // between laps of the edge light
      f.still = pose == Light::Reduced;
      break;
    }
  }
  f.motes.reset();
  page->setAttribute(Qt::WA_DontShowOnScreen);
  page->show();
  page->glow->setGeometry(page->card->rect());
  page->glow->lower();
  const QPixmap picture = page->grab();
  page.reset();
  theme::set_tahoe(saved);
  auto* shown = new QLabel;
  shown->setPixmap(picture);
  shown->resize(picture.size() / picture.devicePixelRatio());
  return shown;
}

// The window under the panel: the sample window, painted at its size.
class SampleWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawPixmap(0, 0, sample_window(size()));
  }
};

enum class Screen { Offer, OfferDownload, Progress, ProgressCritical, Failure, FailureCritical, Blocked, Store };

// What the picture shows of the panel's light, on the panel's clock.
enum class Moment {
  Rest,       // everything settled
  Intro,      // 0.3 s after the panel came up
  EdgeLight,  // the light travelling along the card's edge
  Cooling,    // a failure's light half-way cooled
  Pulse,      // 1.5 s into the success
};

QWidget* panel_screen(Screen screen, const QString& store_key, bool tahoe, Moment moment = Moment::Rest) {
  using Panel = update_panel::UpdatePanelTestAccess;
  const bool saved = theme::tahoe();
  theme::set_tahoe(tahoe);
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  auto window = std::make_unique<SampleWindow>();
  window->resize(900, 640);
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->show();
  auto now = std::make_shared<double>(40.0);
  auto* panel = new update_panel::UpdatePanel(window.get(), {.clock = [now] { return *now; }});
  // Frames of 16 ms as the two timers deliver them: the rings' own while it runs, else the panel's.
  auto run = [&](double seconds) {
    for (const double end = *now + seconds; *now < end - 1e-9;) {
      *now += 0.016;
      if (panel->progress()->running()) {
        Access::tick(*panel->progress());
        Panel::rings_frame(*panel);
      }
      Panel::tick(*panel);
    }
  };
  const updates::UpdateInfo info("1.8.0", "# Orvane 1.8.0", "https://example.com/Orvane.dmg");
  const QString failure = QStringLiteral("The download didn’t match what was published, so it wasn’t installed.");
  if (moment == Moment::Cooling) {
    panel->show_offer(info, true);
    Panel::finish_arrival(*panel);
    run(2.0);
  }
  switch (screen) {
    case Screen::Offer: panel->show_offer(info, true); break;
    case Screen::OfferDownload: panel->show_offer(info, false); break;
    case Screen::Progress:
      panel->show_progress(info, false);
      panel->set_progress(42);
      break;
    case Screen::ProgressCritical: panel->show_progress(info, true); break;
    case Screen::Failure: panel->show_failure(info, failure, false); break;
    case Screen::FailureCritical: panel->show_failure(info, failure, true); break;
    case Screen::Blocked: panel->show_blocked(info); break;
    case Screen::Store: panel->show_store(store_key, QStringLiteral("1.8.0.0")); break;
  }
  switch (moment) {
    case Moment::Intro:
      Panel::finish_arrival(*panel);
      run(0.3);
      break;
    case Moment::Cooling:
      run(0.5);
      break;
    case Moment::EdgeLight: {
      Panel::finish_arrival(*panel);
      run(2.0);
      // Into the next lap of the edge light.
      const double t = Panel::now(*panel);
      run(update_aura::SWEEP_EVERY - std::fmod(t, update_aura::SWEEP_EVERY) + 1.2);
      break;
    }
    case Moment::Pulse:
      Panel::finish_arrival(*panel);
      run(2.0);
      panel->set_progress(100);
      run(1.5);
      break;
    case Moment::Rest:
      Panel::finish_arrival(*panel);
      run(2.0);
      break;
  }
  panel->status_line()->finish_now();
  const QPixmap picture = window->grab();
  window.reset();
  theme::set_tahoe(saved);
  auto* shown = new QLabel;
  shown->setPixmap(picture);
  shown->resize(picture.size() / picture.devicePixelRatio());
  return shown;
}

// The box a manual check opens over an open sheet or the window, here over the window with the
// offer waiting beneath it: the panel's picture, the box laid over it once shown.
class AvailableBox : public QLabel {
 public:
  explicit AvailableBox(bool tahoe) : tahoe_(tahoe) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QLabel::showEvent(event);
    QTimer::singleShot(0, this, [this] {
      const bool saved = theme::tahoe();
      theme::set_tahoe(tahoe_);
      QMessageBox* box = sheet::message_box(
          this, QMessageBox::Information, QStringLiteral("Updates"),
          QStringLiteral("Orvane 1.8.0 is available.\n\nClose this sheet to see it in the Orvane window."));
      box->show();
      lay_over(this, box);
      box->deleteLater();
      theme::set_tahoe(saved);
    });
  }

 private:
  bool tahoe_;
};

QWidget* available_box(bool tahoe) {
  std::unique_ptr<QWidget> under(panel_screen(Screen::Offer, QString(), tahoe));
  auto* shown = new AvailableBox(tahoe);
  shown->setPixmap(static_cast<QLabel*>(under.get())->pixmap());
  shown->resize(under->size());
  return shown;
}

}  // namespace

void add_update_states(Registry& states) {
  const std::pair<const char*, Pose> poses[] = {
      {"chasing", Pose::Chasing},       {"filling-42", Pose::Filling}, {"success-0.6", Pose::Success06},
      {"success-1.0", Pose::Success10}, {"settled", Pose::Settled},    {"resting", Pose::Resting},
      {"stalled-40", Pose::Stalled},
  };
  for (const char* theme_id : {"moonlight", "forest"})
    for (const auto& [name, pose] : poses)
      states.push_back({QStringLiteral("update-rings-%1-%2").arg(QLatin1String(name), QLatin1String(theme_id)), false,
                        [pose, theme_id] { return rings(pose, QLatin1String(theme_id)); }});
  const std::pair<const char*, Light> lights[] = {
      {"rest", Light::Rest},           {"filling-42", Light::Filling}, {"cooled", Light::Cooled},
      {"success-1.25", Light::Success125}, {"success-1.5", Light::Success15}, {"success-2.0", Light::Success20},
      {"reduced", Light::Reduced},
  };
  for (const char* theme_id : {"moonlight", "forest"})
    for (const bool tahoe : {true, false})
      for (const auto& [name, pose] : lights)
        states.push_back({QStringLiteral("update-light-%1-%2-%3")
                              .arg(QLatin1String(name), QLatin1String(tahoe ? "glass" : "flat"), QLatin1String(theme_id)),
                          false, [pose, theme_id, tahoe] { return light(pose, QLatin1String(theme_id), tahoe); }});
  const std::pair<const char*, Screen> screens[] = {
      {"offer", Screen::Offer},
      {"offer-download", Screen::OfferDownload},
      {"progress", Screen::Progress},
      {"progress-critical", Screen::ProgressCritical},
      {"failed", Screen::Failure},
      {"failed-critical", Screen::FailureCritical},
      {"blocked", Screen::Blocked},
  };
  for (const bool tahoe : {true, false}) {
    const QLatin1String look(tahoe ? "glass" : "flat");
    for (const auto& [name, screen] : screens)
      states.push_back({QStringLiteral("update-panel-%1-%2").arg(QLatin1String(name), look), false,
                        [screen, tahoe] { return panel_screen(screen, QString(), tahoe); }});
    for (const char* key : {"optional", "required", "critical_failed", "installed"})
      states.push_back({QStringLiteral("update-panel-store-%1-%2").arg(QLatin1String(key), look), false,
                        [key, tahoe] { return panel_screen(Screen::Store, QLatin1String(key), tahoe); }});
    const std::tuple<const char*, Screen, Moment> moments[] = {
        {"intro-0.3", Screen::Offer, Moment::Intro},
        {"edge-light-42", Screen::Progress, Moment::EdgeLight},
        {"cooling", Screen::Failure, Moment::Cooling},
        {"pulse-1.5", Screen::Progress, Moment::Pulse},
    };
    for (const auto& [name, screen, moment] : moments)
      states.push_back({QStringLiteral("update-panel-light-%1-%2").arg(QLatin1String(name), look), false,
                        [screen, moment, tahoe] { return panel_screen(screen, QString(), tahoe, moment); }});
    states.push_back({QStringLiteral("update-available-box-%1").arg(look), false,
                      [tahoe] { return available_box(tahoe); }});
  }
}

}  // namespace shots
