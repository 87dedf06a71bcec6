// The onboarding sheet over a window in both looks: each of its eight pages at rest, and a step
// change caught half way, the old step's picture fading left while the new step's parts rise.
#include <QApplication>
#include <QVariantAnimation>

#include "tests/screenshots/screenshot_states.h"
#include "views/onboarding_sheet.h"
#include "widgets/onboarding_common.h"

namespace shots {

namespace {

namespace ob = widgets::onboarding;

// Nothing stored: every step shows its default.
views::MetaReader nothing_stored() {
  return [](const std::string&) { return std::optional<std::string>(); };
}

// The sheet over its window on step `index`, or caught half way from `index` to the next step.
QWidget* sheet_scene(bool tahoe, int index, bool half_way) {
  return float_scene(tahoe, {760, 640}, [index, half_way](QWidget* scene) -> QWidget* {
    auto* sheet = new views::OnboardingSheet(scene, nothing_stored());
    // The entrance is pictured apart; here every page stands still.
    sheet->_introduced = true;
    sheet->show();
    QApplication::processEvents();
    sheet->_show_step(index, false);
    sheet->_finish_animations();
    sheet->setWindowOpacity(1.0);
    if (half_way) {
      sheet->go_to(index + 1);
      if (QVariantAnimation* driving = sheet->_transition_animation()) {
        driving->pause();
        driving->setCurrentTime(driving->duration() / 2);
      }
    }
    return sheet;
  });
}

}  // namespace

void add_onboarding_sheet_states(Registry& states) {
  for (bool tahoe : {true, false}) {
    const QString look = tahoe ? QStringLiteral("glass") : QStringLiteral("minimal");
    for (int i = 0; i < static_cast<int>(ob::STEPS.size()); ++i) {
      const QString step = QString::fromUtf8(ob::STEPS[static_cast<std::size_t>(i)].data());
      states.push_back({"onboarding-sheet-" + step + "-" + look, false, [tahoe, i] { return sheet_scene(tahoe, i, false); }});
    }
    states.push_back({"onboarding-sheet-step-change-" + look, false, [tahoe] { return sheet_scene(tahoe, 2, true); }});
  }
}

}  // namespace shots
