// The sign-in look: the backdrop while its veil lifts (ages 0, 0.1, 0.3 and 0.6 s), and the
// Google and Apple buttons on the lit backdrop at rest, half and fully hovered, pressed, with the
// focus ring and disabled; the two marks large on a white pill's fill.
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "cloud/provider_marks.h"
#include "cloud/providers.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/widgets/provider_button_test_access.h"
#include "widgets/login_brand.h"
#include "widgets/provider_button.h"

namespace shots {

namespace {

using login_parts::ProviderButton;

// A page painting the backdrop at one intro age, its light a third of the way down, where the
// log-in page's logo stands.
class LoginBackdrop : public QWidget {
 public:
  explicit LoginBackdrop(double age) : age_(age) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    login_brand::paint_scene(p, QRectF(rect()), 0.0, cache_, QPointF(width() / 2.0, height() * 0.3), age_);
  }

 private:
  double age_;
  QVariantMap cache_;
};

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
      if (first) first->setFocus(Qt::TabFocusReason);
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
}

}  // namespace shots
