// The onboarding sheet over a window in both looks: each of its eight pages at rest, the
// welcome's help box open, both also as a copy without a backend, the done page summing up stored
// choices, a step change caught early (the old step's picture fading left) and half way (the
// new step's parts rising), and the look, welcome, week and length steps with the keyboard Tab
// brought from Continue.
#include <QApplication>
#include <QVariantAnimation>

#include "tests/screenshots/screenshot_states.h"
#include "look/theme.h"
#include "views/onboarding/onboarding_sheet.h"
#include "widgets/onboarding/onboarding_common.h"

namespace shots {

namespace {

namespace ob = widgets::onboarding;

// Nothing stored: every step shows its default.
views::MetaReader nothing_stored() {
  return [](const std::string&) { return std::optional<std::string>(); };
}

// Choices another device made: every synced step but the theme off its default.
views::MetaReader choices_stored() {
  return [](const std::string& key) -> std::optional<std::string> {
    if (key == "week_start") return "mon@08";
    if (key == "due_time") return "17:00";
    if (key == "default_minutes") return "90";
    if (key == "push_days") return "3";
    if (key == "card_density") return "compact";
    return std::nullopt;
  };
}

// The sheet over its window on step `index`, at rest or caught `part` of the way (0 to 1) into
// the step change to the next one.
QWidget* sheet_scene(bool tahoe, int index, double part = 0.0, bool help = false,
                     views::MetaReader read = nothing_stored(), QString theme_id = QString(), int tabs = 0) {
  return float_scene(tahoe, {760, 640}, [index, part, help, read, theme_id, tabs](QWidget* scene) -> QWidget* {
    // The theme the app wears, as a pick on the theme step leaves it.
    if (!theme_id.isEmpty()) theme::apply_theme(qApp, theme_id);
    auto* sheet = new views::OnboardingSheet(scene, read);
    // The entrance is pictured apart; here every page stands still.
    sheet->_introduced = true;
    sheet->show();
    QApplication::processEvents();
    sheet->_show_step(index, false);
    // The done page's finale starts on the next turn: it is pictured finished.
    QApplication::processEvents();
    if (help) sheet->defaults_help_button->click();
    sheet->_finish_animations();
    sheet->setWindowOpacity(1.0);
    // The keyboard where Tab brings it from Continue.
    if (tabs > 0) press_tabs(sheet, tabs);
    if (part > 0.0) {
      sheet->go_to(index + 1);
      if (QVariantAnimation* driving = sheet->_transition_animation()) {
        driving->pause();
        driving->setCurrentTime(static_cast<int>(driving->duration() * part));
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
      states.push_back({"onboarding-sheet-" + step + "-" + look, false, [tahoe, i] { return sheet_scene(tahoe, i); }});
    }
    states.push_back({"onboarding-sheet-welcome-help-" + look, false, [tahoe] { return sheet_scene(tahoe, 0, 0.0, true); }});
    for (const auto& [stop, tabs] : {std::pair{"first", 1}, std::pair{"second", 2}, std::pair{"third", 3},
                                     std::pair{"fourth", 4}, std::pair{"fifth", 5}})
      states.push_back(
          {"onboarding-sheet-look-key-" + QString::fromLatin1(stop) + "-" + look, false,
           [tahoe, tabs = tabs] { return sheet_scene(tahoe, 1, 0.0, false, nothing_stored(), QString(), tabs); }});
    // The keyboard Tab brought from Continue onto the welcome's buttons, the week's chosen day,
    // the length step's first stop and the push step's one-stop choice.
    for (const auto& [index, tabs] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{0, 3}, std::pair{3, 1},
                                      std::pair{3, 2}, std::pair{5, 1}, std::pair{6, 1}, std::pair{6, 2}})
      states.push_back({"onboarding-sheet-" + QString::fromUtf8(ob::STEPS[static_cast<std::size_t>(index)].data()) +
                            "-key-" + QString::number(tabs) + "-" + look,
                        false, [tahoe, index = index, tabs = tabs] {
                          return sheet_scene(tahoe, index, 0.0, false, nothing_stored(), QString(), tabs);
                        }});
    // A copy without a backend: no Synced tags, no promise of sync.
    states.push_back({"onboarding-sheet-welcome-help-local-" + look, false,
                      [tahoe] { return as_copy(local_copy(), [tahoe] { return sheet_scene(tahoe, 0, 0.0, true); }); }});
    for (int i : {2, 3})
      states.push_back(
          {"onboarding-sheet-" + QString::fromUtf8(ob::STEPS[static_cast<std::size_t>(i)].data()) + "-local-" + look,
           false, [tahoe, i] { return as_copy(local_copy(), [tahoe, i] { return sheet_scene(tahoe, i); }); }});
    for (int i : {3, 4, 5, 6, 7}) {
      const QString step = QString::fromUtf8(ob::STEPS[static_cast<std::size_t>(i)].data());
      states.push_back({"onboarding-sheet-" + step + "-stored-" + look, false,
                        [tahoe, i] { return sheet_scene(tahoe, i, 0.0, false, choices_stored()); }});
    }
    for (const theme::ThemeTokens& t : theme::THEMES())
      states.push_back({"onboarding-sheet-theme-" + t.id + "-" + look, false,
                        [tahoe, id = t.id] { return sheet_scene(tahoe, 2, 0.0, false, nothing_stored(), id); }});
    states.push_back({"onboarding-sheet-step-change-" + look, false, [tahoe] { return sheet_scene(tahoe, 2, 0.5); }});
    // Early on, while the old step still fades and drifts left under the first rising part.
    states.push_back({"onboarding-sheet-step-leaving-" + look, false, [tahoe] { return sheet_scene(tahoe, 2, 0.22); }});
  }
}

}  // namespace shots
