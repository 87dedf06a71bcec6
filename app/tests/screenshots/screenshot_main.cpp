// Renders the registered states into PNG files: orvane_screenshots OUT_DIR [STATE...]; or lists
// the states shot as the whole screen: orvane_screenshots --screen-states.
// Run under Xvfb with the pinned font (scripts/screenshots.sh), so pictures are repeatable.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "cloud/config.h"
#include "look/theme.h"
#include "platform/text_locale.h"
#include "tests/screenshots/screenshot_states.h"
#include "windows/update/update_threads.h"

namespace {

void settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool shoot(const shots::State& state, const QString& path) {
  std::unique_ptr<QWidget> widget(state.build());
  widget->show();
  // A window manager frames and places a new window a moment after it maps.
  settle(std::max(state.screen ? 1200 : 60, state.settle_ms));
  const QString wrong = state.check ? state.check() : QString();
  const QPixmap picture = state.screen ? QGuiApplication::primaryScreen()->grabWindow(0) : widget->grab();
  const bool ok = picture.save(path, "PNG") && wrong.isEmpty();
  std::printf("%s %s%s\n", ok ? "wrote" : "FAILED", qPrintable(path), wrong.isEmpty() ? "" : qPrintable(": " + wrong));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // The window's launch check must not reach the real update feed.
  qputenv("ORVANE_UPDATE_FEED", "file:///nonexistent/orvane-screenshot-feed.json");
  // Pictured as a copy with an account service, its Synced tags on; the local copy's own
  // states say so (shots::as_copy).
  cloud::config::set_answers({.account_service = true});
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY"))
    qputenv("ORVANE_CORE_LIBRARY", ORVANE_SCREENSHOT_CORE_LIBRARY);
  QApplication app(argc, argv);
  text_locale::use_utf8_characters();
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    std::fprintf(stderr, "usage: orvane_screenshots OUT_DIR [STATE...]\n");
    return 2;
  }
  // The states shot as the whole screen, one name a line: each needs a window manager.
  if (args.front() == QLatin1String("--screen-states")) {
    for (const shots::State& state : shots::all_states())
      if (state.screen) std::printf("%s\n", qPrintable(state.name));
    return 0;
  }
  const QString out = args.front();
  // A mistyped flag would otherwise become a folder of pictures in the working directory.
  if (out.startsWith(QLatin1Char('-'))) {
    std::fprintf(stderr, "unknown option %s; usage: orvane_screenshots OUT_DIR [STATE...]\n", qPrintable(out));
    return 2;
  }
  const QStringList wanted = args.mid(1);
  QDir().mkpath(out);

  // The pinned font: every picture is drawn in DejaVu Sans, whatever the machine prefers.
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  if (QFontInfo(QApplication::font()).family() != QStringLiteral("DejaVu Sans")) {
    std::fprintf(stderr, "DejaVu Sans is missing (fonts-dejavu-core)\n");
    return 1;
  }

  int failures = 0;
  int shot = 0;
  for (const shots::State& state : shots::all_states()) {
    if (wanted.isEmpty() ? state.screen : !wanted.contains(state.name)) continue;
    if (!state.per_theme) {
      theme::apply_theme(&app, QStringLiteral("moonlight"));
      failures += !shoot(state, out + "/" + state.name + ".png");
      ++shot;
      continue;
    }
    for (const theme::ThemeTokens& t : theme::THEMES()) {
      theme::apply_theme(&app, t.id);
      failures += !shoot(state, out + "/" + state.name + "-" + t.id + ".png");
      ++shot;
    }
  }
  if (shot == 0) {
    std::fprintf(stderr, "no state matches\n");
    return 2;
  }
  // The windows' launch checks may still run; none may outlive the process's statics.
  update_dialog::wait_for_threads_at_exit(3000);
  return failures ? 1 : 0;
}
