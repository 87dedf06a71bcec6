// The log-in page over a recording controller, at 1000 × 760: idle, restoring, waiting,
// checking, the success, and each problem (offline, another account, an expired sign-in, a
// cancelled one, a plain failure, markup in an error, a 2,000-character error), under two
// themes, since the page keeps its own look whatever the theme. Then the intro posed at ages
// 0, 0.1 and 0.3 s and settled on each panel, and the hand-off into an app page at eased fade
// 0, 0.5 and 0.87.
#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <QEasingCurve>
#include <QLabel>
#include <algorithm>
#include <QPointer>
#include <QStackedWidget>
#include <cmath>
#include <functional>
#include <memory>

#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/recording_cloud.h"
#include "tests/widgets/sign_in/login_parts_test_access.h"
#include "views/sign_in/login_handoff.h"
#include "views/sign_in/login_view.h"
#include "widgets/sign_in/login_brand.h"

namespace shots {

namespace {

using app_testing::RecordingCloud;

// Holds the page; the page paints its own backdrop.
class PageHost : public QWidget {
 public:
  LoginView* page = nullptr;
};

struct PageShot {
  const char* name;
  std::function<void(RecordingCloud&)> setup;
  std::function<void(LoginView&)> then = {};
};

QWidget* login_page(const PageShot& shot, const QString& theme_id) {
  theme::apply_theme(qApp, theme_id);
  auto* host = new PageHost;
  host->resize(1000, 760);
  auto* cloud = new RecordingCloud;
  cloud->setParent(host);
  shot.setup(*cloud);
  // A still clock: the pictures do not depend on when they were taken.
  auto* page = new LoginView(*cloud, nullptr, {.clock = [] { return 0.0; }});
  host->page = page;
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page);
  if (shot.then) shot.then(*page);
  return host;
}

QString long_error() {
  QString words;
  while (words.size() < 2000) words += QStringLiteral("The server said no again. ");
  return words.left(2000);
}

// The page as its intro stands `age` seconds in (none: settled), on a still clock: each reveal
// at its own eased progress and the veil at that age.
void pose_intro(LoginView& page, std::optional<double> age) {
  if (!age) {
    // Texts and rings at rest too: the success drawn, a crossfade done.
    page.loader->finish_now();
    page.busy_title->finish_now();
    page.busy_body->finish_now();
  }
  for (login_parts::Reveal* reveal : page._reveals) {
    if (!age) {
      reveal->finish_now();
      continue;
    }
    using Access = login_parts::RevealTestAccess;
    const double x = std::clamp((*age * 1000 - Access::delay(*reveal)) / Access::duration(*reveal), 0.0, 1.0);
    reveal->hide_now();
    Access::set_progress(*reveal, QEasingCurve(QEasingCurve::OutQuint).valueForProgress(x));
  }
  page._intro_start = page._t - age.value_or(10.0);
  page.update();
}

// A state of the page host `build` makes, its intro posed `age` seconds in (none: settled) just
// before the grab.
State posed_page(const QString& name, std::function<QWidget*()> build, std::optional<double> age) {
  auto held = std::make_shared<QPointer<PageHost>>();
  State state{name, false, [build = std::move(build), held] {
                auto* host = static_cast<PageHost*>(build());
                *held = host;
                return host;
              }};
  state.check = [held, age] {
    if (!*held) return QStringLiteral("the page is gone");
    pose_intro(*(*held)->page, age);
    return QString();
  };
  return state;
}

// The clock value at which the eased fade reaches `t` (the cubic ease in and out, inverted).
double clock_at(double t) {
  return t < 0.5 ? std::cbrt(t / 4.0) : 1.0 - std::cbrt(2.0 * (1.0 - t)) / 2.0;
}

// A stand-in for the app: a light page of rows, solid whatever the theme's sheets say.
class AppStandIn : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xF4, 0xF2, 0xEE)); }
};

QWidget* app_page() {
  auto* app = new AppStandIn;
  auto* column = new QVBoxLayout(app);
  column->setContentsMargins(40, 40, 40, 40);
  for (int i = 1; i <= 8; ++i) {
    auto* row = new QLabel(QStringLiteral("Task %1 of the app").arg(i));
    row->setStyleSheet(QStringLiteral("color: #222226; font-size: 15px;"));
    column->addWidget(row);
  }
  column->addStretch(1);
  return app;
}

}  // namespace

void add_login_page_states(Registry& states) {
  const PageShot shots[] = {
      {"idle", [](RecordingCloud&) {}},
      {"restoring", [](RecordingCloud& c) { c.restored_now = false; }},
      {"waiting", [](RecordingCloud& c) { c.signing_in_now = true; }},
      {"waiting-apple",
       [](RecordingCloud& c) {
         c.signing_in_now = true;
         c.provider_now = QStringLiteral("apple");
       }},
      {"checking", [](RecordingCloud& c) { c.offline_now = true; c.error_now = QStringLiteral("Offline."); },
       [](LoginView& v) { v.problem_button->click(); }},
      {"success",
       [](RecordingCloud& c) {
         c.signed_in_now = true;
         c.email_now = QStringLiteral("ada@example.com");
       },
       [](LoginView& v) { v.play_success(); }},
      {"offline", [](RecordingCloud& c) { c.offline_now = true; c.error_now = QStringLiteral("Offline."); }},
      {"different-account",
       [](RecordingCloud& c) {
         c.error_now = QStringLiteral(
             "This library is already linked to a different account (ada@example.com). Sign in with that account "
             "instead.");
       }},
      {"expired",
       [](RecordingCloud& c) { c.error_now = QStringLiteral("Your sign-in expired. Sign in again to keep syncing."); }},
      {"cancelled", [](RecordingCloud& c) { c.error_now = QStringLiteral("access_denied"); }},
      {"failed", [](RecordingCloud& c) { c.error_now = QStringLiteral("Sign-in timed out"); }},
      {"markup", [](RecordingCloud& c) { c.error_now = QStringLiteral("<b>x</b><img src=x>"); }},
      {"long-error", [](RecordingCloud& c) { c.error_now = long_error(); }},
  };
  // The entrance played out, the lights up.
  for (const PageShot& shot : shots)
    for (const QString& theme_id : {QStringLiteral("moonlight"), QStringLiteral("honey")})
      states.push_back(posed_page(
          QStringLiteral("login-page-%1-%2").arg(QLatin1String(shot.name), theme_id),
          [shot, theme_id] { return login_page(shot, theme_id); }, std::nullopt));

  // A build without the reviewer's credential: no reviewer link under the sign-in buttons.
  states.push_back(posed_page(
      QStringLiteral("login-page-idle-no-reviewer-moonlight"),
      [] {
        cloud::config::Answers copy = cloud::config::answers();
        copy.reviewer_door = false;
        return as_copy(copy, [] { return login_page({"idle", [](RecordingCloud&) {}}, QStringLiteral("moonlight")); });
      },
      std::nullopt));

  // A build that names its site: the privacy note's link; then where Tab brings the keyboard from
  // the first sign-in button.
  for (const auto& [stop, tabs] :
       {std::pair{"google", 0}, std::pair{"apple", 1}, std::pair{"privacy", 2}, std::pair{"reviewer", 3}}) {
    auto held = std::make_shared<QPointer<PageHost>>();
    State state{QStringLiteral("login-page-site-key-%1").arg(QLatin1String(stop)), false, [held] {
                  auto* host = static_cast<PageHost*>(with_site([] {
                    return login_page({"idle", [](RecordingCloud&) {}}, QStringLiteral("moonlight"));
                  }));
                  *held = host;
                  return host;
                }};
    state.check = [held, tabs = tabs] {
      if (!*held) return QStringLiteral("the page is gone");
      pose_intro(*(*held)->page, std::nullopt);
      return press_tabs(*held, tabs);
    };
    states.push_back(state);
  }

  // The intro on each panel, posed just before the grab.
  const PageShot panels[] = {
      {"idle", [](RecordingCloud&) {}},
      {"waiting", [](RecordingCloud& c) { c.signing_in_now = true; }},
      {"problem", [](RecordingCloud& c) { c.error_now = QStringLiteral("Sign-in timed out"); }},
  };
  const std::pair<const char*, std::optional<double>> ages[] = {
      {"0", 0.0}, {"0.1", 0.1}, {"0.3", 0.3}, {"settled", std::nullopt}};
  for (const PageShot& panel : panels)
    for (const auto& [age_name, age] : ages)
      states.push_back(posed_page(
          QStringLiteral("login-intro-%1-%2").arg(QLatin1String(panel.name), QLatin1String(age_name)),
          [panel] { return login_page(panel, QStringLiteral("moonlight")); }, age));

  // The hand-off from the waiting page into the app, at three points of the fade.
  for (const double t : {0.0, 0.5, 0.87}) {
    auto held = std::make_shared<QPointer<QStackedWidget>>();
    auto page = std::make_shared<QPointer<LoginView>>();
    State state{QStringLiteral("login-handoff-%1").arg(t), false, [held, page] {
                  theme::apply_theme(qApp, QStringLiteral("moonlight"));
                  auto* stack = new QStackedWidget;
                  stack->resize(1000, 760);
                  auto* cloud = new RecordingCloud;
                  cloud->setParent(stack);
                  cloud->signing_in_now = true;
                  auto* login = new LoginView(*cloud);
                  stack->addWidget(login);
                  stack->addWidget(app_page());
                  *held = stack;
                  *page = login;
                  return stack;
                }};
    state.check = [held, page, t] {
      if (!*held || !*page) return QStringLiteral("the page is gone");
      pose_intro(**page, std::nullopt);
      auto* overlay = new HandOff(*held, **page, (*held)->widget(1), false);
      overlay->_clock()->stop();
      overlay->_tick(clock_at(t));
      return QString();
    };
    states.push_back(state);
  }
}

}  // namespace shots
