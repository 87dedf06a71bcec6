// The sign-in look: the backdrop while its veil lifts (ages 0, 0.1, 0.3 and 0.6 s), and the
// Google and Apple buttons on the lit backdrop at rest, half and fully hovered, pressed, with the
// focus ring and disabled; the two marks large on a white pill's fill; the ring loader's frames on
// the lit backdrop: loading, reduced motion, the success step by step, the hand-off's fill, at
// 112 and 224 px, and at 132 px in another theme's ring colours. On the lit backdrop too: the
// wordmark; the logo with the app's icon, with none, and at the gate pages' 56; a crossfading
// text at rest and held 60, 130 and 250 ms into a change; a card in a reveal at 0.41 and at rest.
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>

#include "cloud/sign_in/provider_marks.h"
#include "cloud/sign_in/providers.h"
#include "look/anim.h"
#include "look/theme.h"
#include "system/paths.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/tab_focus.h"
#include "tests/widgets/sign_in/login_parts_test_access.h"
#include "tests/widgets/sign_in/login_sample_card.h"
#include "tests/widgets/sign_in/provider_button_test_access.h"
#include "widgets/sign_in/fade_text.h"
#include "widgets/sign_in/login_brand.h"
#include "widgets/sign_in/login_marks.h"
#include "widgets/sign_in/provider_button.h"
#include "widgets/sign_in/reveal.h"
#include "widgets/sign_in/ring_loader.h"

namespace shots {

namespace {

using login_parts::ProviderButton;

// A page painting the backdrop at one intro age, its light a third of the way down, where the
// log-in page's logo stands, or on the centre of `light_on` as the pages centre it on their logo.
class LoginBackdrop : public QWidget {
 public:
  explicit LoginBackdrop(double age) : age_(age) {}
  QPointer<QWidget> light_on;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPointF centre = light_on ? QPointF(light_on->mapTo(this, QPointF(light_on->rect().center())))
                                    : QPointF(width() / 2.0, height() * 0.3);
    login_brand::paint_scene(p, QRectF(rect()), 0.0, cache_, centre, age_);
  }

 private:
  double age_;
  QVariantMap cache_;
};

// `child` centred on the lit backdrop, the light on it.
QWidget* on_backdrop(QWidget* child, QSize size) {
  auto* page = new LoginBackdrop(login_brand::LIGHTS_UP + 1.0);
  page->resize(size);
  auto* column = new QVBoxLayout(page);
  column->addStretch();
  column->addWidget(child, 0, Qt::AlignHCenter);
  column->addStretch();
  page->light_on = child;
  return page;
}

class SmallLogo : public login_parts::LogoMark {
 public:
  explicit SmallLogo(const QPixmap& pixmap) : LogoMark(pixmap, 56) {}
};

QPixmap app_icon() { return QPixmap(QString::fromStdString(paths::resource_path("icon.png").string())); }

// The page's body text: 15 px in the ink, wrapping.
QLabel* body_label() {
  auto* label = new QLabel;
  QFont font = label->font();
  font.setPixelSize(15);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(login_brand::INK));
  label->setPalette(palette);
  label->setWordWrap(true);
  return label;
}

// A two-line-minimum fading text on the backdrop; once shown, it changes to a two-line text
// rising 6 px and is held `held_ms` into the change (none: at rest).
QWidget* fading(std::optional<int> held_ms) {
  auto* text = new login_parts::FadeText(body_label, 2);
  text->setText(QStringLiteral("Checking your account…"), {.fade = false});
  text->setFixedWidth(320);
  QWidget* page = on_backdrop(text, {480, 200});
  if (held_ms)
    QTimer::singleShot(0, text, [text, ms = *held_ms] {
      text->setText(QStringLiteral("Almost there: your lists and plans are on their way."), {.rise = 6});
      if (QVariantAnimation* change = text->animation()) {
        change->pause();
        change->setCurrentTime(ms);
      }
    });
  return page;
}

// The card in a reveal, at `progress` (none: never played, at rest).
QWidget* revealed(std::optional<double> progress) {
  auto* reveal = new login_parts::Reveal(new login_parts::SampleCard);
  if (progress) {
    reveal->hide_now();
    login_parts::RevealTestAccess::set_progress(*reveal, *progress);
  }
  return on_backdrop(reveal, {560, 440});
}

QWidget* backdrop(double age) {
  auto* page = new LoginBackdrop(age);
  page->resize(800, 500);
  return page;
}

// Every registered method's button, one under another on the lit backdrop, each put in its
// state by `pose`; `focus_first` gives the first one Tab focus once the window is up.
QWidget* buttons(const std::function<void(ProviderButton&)>& pose, bool focus_first = false) {
  auto* page = new LoginBackdrop(login_brand::LIGHTS_UP + 1.0);
  page->resize(480, 260);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(80, 60, 80, 60);
  column->setSpacing(12);
  column->addStretch();
  QPointer<ProviderButton> first;
  for (const cloud::providers::ProviderPtr& provider : cloud::providers::all_providers()) {
    auto* button = new ProviderButton(*provider);
    column->addWidget(button);
    pose(*button);
    if (!first) first = button;
  }
  column->addStretch();
  if (focus_first)
    QTimer::singleShot(0, page, [page, first] {
      page->activateWindow();
      if (first) app_testing::focus_by_tab(first);
    });
  return page;
}

// The marks at 16 px, the button's 20 px, then at 48 and 96 px, Google's above Apple's.
class Marks : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    int y = 12;
    for (const auto& mark : {cloud::providers::paint_google_mark, cloud::providers::paint_apple_mark}) {
      int x = 12;
      for (const int side : {16, 20, 48, 96}) {
        mark(p, QRectF(x, y + (96 - side) / 2.0, side, side));
        x += side + 24;
      }
      y += 96 + 12;
    }
  }
};

void state(ProviderButton& button, ProviderButton::State s) { login_parts::ProviderButtonTestAccess::set(button, s); }

using login_parts::RingLoader;

// One frame of a ring loader that is never shown, painted over the lit backdrop with room around
// it for the glow, which reaches past the loader's own square.
class RingFrame : public QWidget {
 public:
  RingFrame(std::unique_ptr<RingLoader> loader, int side, std::optional<double> fill)
      : loader_(std::move(loader)), side_(side), fill_(fill) {
    resize(side * 3 / 2, side * 3 / 2);
  }
  RingLoader& loader() { return *loader_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPointF centre(width() / 2.0, height() / 2.0);
    login_brand::paint_scene(p, QRectF(rect()), 0.0, cache_, centre, login_brand::LIGHTS_UP + 1.0);
    loader_->paint_frame(p, QRectF(centre.x() - side_ / 2.0, centre.y() - side_ / 2.0, side_, side_), fill_);
  }

 private:
  std::unique_ptr<RingLoader> loader_;
  int side_;
  std::optional<double> fill_;
  QVariantMap cache_;
};

// A loader built with reduced motion on or off, whatever the environment says.
std::unique_ptr<RingLoader> ring_loader(int side, bool reduce) {
  const QByteArray old = qgetenv(anim::REDUCE_MOTION_ENV);
  const bool had = qEnvironmentVariableIsSet(anim::REDUCE_MOTION_ENV);
  qputenv(anim::REDUCE_MOTION_ENV, reduce ? "1" : "0");
  auto loader = std::make_unique<RingLoader>(side);
  if (had) qputenv(anim::REDUCE_MOTION_ENV, old);
  else qunsetenv(anim::REDUCE_MOTION_ENV);
  return loader;
}

struct RingShot {
  int side = RingLoader::DEFAULT_SIZE;
  double clock = 1.3;                  // the loading clock, also when the success starts
  std::optional<double> success;       // seconds into the success
  std::optional<double> fill;          // seconds into the hand-off's fill
  bool reduce = false;
  QString theme;                       // another theme's ring colours
};

QWidget* rings(const RingShot& shot) {
  auto* page = new RingFrame(ring_loader(shot.side, shot.reduce), shot.side, shot.fill);
  RingLoader& loader = page->loader();
  if (!shot.theme.isEmpty()) {
    const theme::ThemeTokens& t = theme::theme_or_default(shot.theme);
    loader.colours = {QColor(t.accent), QColor(t.week), QColor(t.all_time)};
  }
  loader.set_time(shot.clock);
  if (shot.success) {
    loader.play_success();
    loader.set_time(shot.clock + *shot.success);
  }
  return page;
}

}  // namespace

void add_login_states(Registry& states) {
  for (const auto& [name, age] : {std::pair{"0", 0.0}, {"0.1", 0.1}, {"0.3", 0.3}, {"0.6", 0.6}})
    states.push_back({QStringLiteral("login-backdrop-%1").arg(QLatin1String(name)), false, [age] { return backdrop(age); }});
  states.push_back({QStringLiteral("login-marks"), false, [] {
                      auto* marks = new Marks;
                      marks->resize(12 + 16 + 24 + 20 + 24 + 48 + 24 + 96 + 12, 12 + 2 * (96 + 12));
                      return marks;
                    }});
  states.push_back({QStringLiteral("login-buttons-rest"), false, [] { return buttons([](ProviderButton&) {}); }});
  states.push_back({QStringLiteral("login-buttons-half-hover"), false,
                    [] { return buttons([](ProviderButton& b) { state(b, {.hover = 0.5}); }); }});
  states.push_back({QStringLiteral("login-buttons-full-hover"), false,
                    [] { return buttons([](ProviderButton& b) { state(b, {.hover = 1.0}); }); }});
  states.push_back({QStringLiteral("login-buttons-pressed"), false,
                    [] { return buttons([](ProviderButton& b) { state(b, {.hover = 1.0, .press = 1.0}); }); }});
  states.push_back({QStringLiteral("login-buttons-focus-ring"), false,
                    [] { return buttons([](ProviderButton&) {}, true); }});
  states.push_back({QStringLiteral("login-buttons-disabled"), false,
                    [] { return buttons([](ProviderButton& b) { b.setEnabled(false); }); }});

  const std::pair<const char*, RingShot> ring_shots[] = {
      {"loading-0", {.clock = 0.0}},
      {"loading-1.3", {.clock = 1.3}},
      {"reduced", {.clock = 1.3, .reduce = true}},
      {"success-0.3", {.success = 0.3}},
      {"success-0.6", {.success = 0.6}},
      {"success-0.75", {.success = 0.75}},
      {"success-0.95", {.success = 0.95}},
      {"success-1.2", {.success = 1.2}},
      {"settled", {.success = 3.0}},
      {"fill-0.13", {.fill = 0.13}},
      {"fill-0.38", {.fill = 0.38}},
      {"224-loading", {.side = 224}},
      {"224-success-1.2", {.side = 224, .success = 1.2}},
      {"132-ember", {.side = 132, .theme = QStringLiteral("ember")}},
      {"132-ember-settled", {.side = 132, .success = 3.0, .theme = QStringLiteral("ember")}},
  };
  for (const auto& [name, shot] : ring_shots)
    states.push_back({QStringLiteral("login-rings-%1").arg(QLatin1String(name)), false, [shot] { return rings(shot); }});
  states.push_back({QStringLiteral("login-wordmark"), false,
                    [] { return on_backdrop(new login_parts::Wordmark, {480, 200}); }});
  states.push_back({QStringLiteral("login-logo"), false,
                    [] { return on_backdrop(new login_parts::LogoMark(app_icon()), {360, 300}); }});
  states.push_back({QStringLiteral("login-logo-null"), false,
                    [] { return on_backdrop(new login_parts::LogoMark(QPixmap()), {360, 300}); }});
  states.push_back({QStringLiteral("login-logo-small"), false,
                    [] { return on_backdrop(new SmallLogo(app_icon()), {300, 220}); }});
  states.push_back({QStringLiteral("login-fade-rest"), false, [] { return fading(std::nullopt); }});
  for (const int ms : {60, 130, 250})
    states.push_back({QStringLiteral("login-fade-%1ms").arg(ms), false, [ms] { return fading(ms); }});
  states.push_back({QStringLiteral("login-reveal-0.41"), false, [] { return revealed(0.41); }});
  states.push_back({QStringLiteral("login-reveal-rest"), false, [] { return revealed(std::nullopt); }});
}

}  // namespace shots
