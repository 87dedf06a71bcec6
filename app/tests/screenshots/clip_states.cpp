// The frames of the preview clips (test tooling): each clip's states at 960 x 600, and a frame
// halfway between each two, which scripts/make_clips.sh packs into the looping WebP files of
// app/resources. A window frame is the window at 1200 x 750 (it is never smaller than
// 1040 x 700), scaled down; the clip shows it at 480 x 300.
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>

#include "look/app_icon.h"
#include "look/theme.h"
#include "system/prefs.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/header/stat_ticker.h"
#include "views/tasks/task_card_text.h"

namespace shots {

namespace {

constexpr QSize FRAME(960, 600);

void settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The window over a fixture library with one preference set, in one look, as a frame; `then`
// runs on the window once it has settled, just before the picture.
QImage window_frame(const char* key, const char* value, bool tahoe,
                    const std::function<void(QWidget*)>& then = nullptr) {
  const bool saved = theme::tahoe();
  theme::set_tahoe(tahoe);
  theme::apply_theme(qApp);
  QWidget* window = window_over_library([key, value](store::Store& s) {
    if (key) s.set_meta(key, value);
  });
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->resize(1200, 750);
  window->show();
  settle(300);
  if (then) then(window);
  const QImage image = window->grab().toImage().scaled(FRAME, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  delete window;
  theme::set_tahoe(saved);
  theme::apply_theme(qApp);
  return image;
}

// The icon with rings at `today`, the week and the month following, on the theme's background.
QImage dock_frame(double today) {
  QImage frame(FRAME, QImage::Format_ARGB32_Premultiplied);
  frame.fill(QColor(theme::current_tokens().bg));
  QPainter p(&frame);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QImage icon = app_icon::paint_icon(440, {today, 0.3 + 0.3 * today, 0.45 + 0.2 * today}, true);
  p.drawImage(QPoint((FRAME.width() - icon.width()) / 2, (FRAME.height() - icon.height()) / 2), icon);
  return frame;
}

// The window with cards of that density, which the window takes as it starts.
QImage cards_frame(const char* density) {
  task_card::set_density(std::string(density));
  QImage image = window_frame(prefs::CARD_DENSITY_KEY.data(), density, false);
  task_card::set_density(std::nullopt);
  return image;
}

// The window with the compact header, its chip turned on by `turns` items, each slide at rest.
QImage compact_header_frame(int turns) {
  return window_frame(prefs::COMPACT_HEADER_KEY.data(), "1", false, [turns](QWidget* window) {
    auto* ticker = window->findChild<StatTicker*>();
    if (!ticker) return;
    for (int i = 0; i < turns; ++i) {
      ticker->advance();
      if (QVariantAnimation* slide = ticker->slide()) slide->setCurrentTime(slide->duration());
    }
  });
}

struct Clip {
  const char* name;
  std::vector<std::function<QImage()>> states;
};

const std::vector<Clip>& clips() {
  static const std::vector<Clip> all = {
      {"cards",
       {[] { return cards_frame("relaxed"); }, [] { return cards_frame("compact"); }}},
      {"dock",
       {[] { return dock_frame(0.0); }, [] { return dock_frame(0.25); }, [] { return dock_frame(0.5); },
        [] { return dock_frame(0.75); }, [] { return dock_frame(1.0); }}},
      {"board",
       {[] { return window_frame(prefs::BOARD_LAYOUT_KEY.data(), "board", false); },
        [] { return window_frame(prefs::BOARD_LAYOUT_KEY.data(), "adaptive", false); },
        [] { return window_frame(prefs::BOARD_LAYOUT_KEY.data(), "list", false); }}},
      {"tahoe", {[] { return window_frame(nullptr, nullptr, true); }, [] { return window_frame(nullptr, nullptr, false); }}},
      {"header",
       {[] { return window_frame(prefs::COMPACT_HEADER_KEY.data(), "0", false); }, [] { return compact_header_frame(0); },
        [] { return compact_header_frame(1); }, [] { return compact_header_frame(2); }}},
  };
  return all;
}

// Each state is drawn once per run, however many frames use it.
const QImage& state_image(const Clip& clip, std::size_t i) {
  static QMap<QString, QImage> drawn;
  const QString key = QStringLiteral("%1-%2").arg(clip.name).arg(i);
  if (!drawn.contains(key)) drawn.insert(key, clip.states[i]());
  return drawn[key];
}

QImage halfway(const QImage& a, const QImage& b) {
  QImage out = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&out);
  p.setOpacity(0.5);
  p.drawImage(0, 0, b);
  return out;
}

QWidget* frame_widget(const QImage& image) {
  auto* label = new QLabel;
  label->setPixmap(QPixmap::fromImage(image));
  label->setFixedSize(image.size());
  return label;
}

}  // namespace

// clip-NAME-K is state K; clip-NAME-K-half lies between state K and the next (the last one
// leads back to the first, so the loop has no jump).
void add_clip_states(Registry& states) {
  for (const Clip& clip : clips()) {
    const std::size_t n = clip.states.size();
    for (std::size_t i = 0; i < n; ++i) {
      const QString base = QStringLiteral("clip-%1-%2").arg(clip.name).arg(i);
      states.push_back({base, false, [&clip, i] { return frame_widget(state_image(clip, i)); }});
      states.push_back({base + "-half", false, [&clip, i, n] {
                          return frame_widget(halfway(state_image(clip, i), state_image(clip, (i + 1) % n)));
                        }});
    }
  }
}

}  // namespace shots
