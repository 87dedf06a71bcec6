// The update screen's progress rings on the theme's background, on a clock the picture sets:
// chasing, filling at 42 %, the success at 0.6 and 1.0 s and settled, resting full and stalled at
// 40 %; each in moonlight and in forest, coloured from the theme as the update panel colours them.
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <memory>

#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/widgets/update_rings_test_access.h"
#include "widgets/controls.h"
#include "widgets/update_rings.h"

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
}

}  // namespace shots
