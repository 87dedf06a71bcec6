// The log-in page over a recording controller on the lit backdrop, at 1000 × 760: idle,
// restoring, waiting, checking, the success, and each problem (offline, another account, an
// expired sign-in, a cancelled one, a plain failure, markup in an error, a 2,000-character
// error), under two themes, since the page keeps its own look whatever the theme.
#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <functional>

#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/recording_cloud.h"
#include "views/login_view.h"
#include "widgets/login_brand.h"

namespace shots {

namespace {

using app_testing::RecordingCloud;

// The backdrop the page will paint itself, lit, its light on the logo.
class PageHost : public QWidget {
 public:
  LoginView* page = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPointF centre = page ? QPointF(page->logo->mapTo(this, page->logo->rect().center())) : QPointF();
    login_brand::paint_scene(p, QRectF(rect()), 0.0, cache_, centre, login_brand::LIGHTS_UP + 1.0);
  }

 private:
  QVariantMap cache_;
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
  auto* page = new LoginView(*cloud);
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
         c.signing_in_now = true;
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
  for (const PageShot& shot : shots)
    for (const QString& theme_id : {QStringLiteral("moonlight"), QStringLiteral("honey")})
      states.push_back({QStringLiteral("login-page-%1-%2").arg(QLatin1String(shot.name), theme_id), false,
                        [shot, theme_id] { return login_page(shot, theme_id); }});
}

}  // namespace shots
