// What the sheet shows: the stored preferences read into its value fields (never over a step
// the person changed here), every control and preview set from those fields without a word to
// anyone, and the values handed out.
#include <QComboBox>

#include "look/theme.h"
#include "views/onboarding/onboarding_sheet.h"
#include "widgets/forms/default_combos.h"
#include "widgets/onboarding/day_strip.h"
#include "widgets/onboarding/due_preview.h"
#include "widgets/onboarding/look_option.h"
#include "widgets/onboarding/onboarding_segmented.h"
#include "widgets/settings/theme_tile.h"

namespace views {

namespace ob = widgets::onboarding;

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string_view key_of(std::string_view step) {
  for (const auto& [name, key] : ob::STEP_KEYS)
    if (name == step) return key;
  return {};
}

}  // namespace

void OnboardingSheet::load(const QStringList& keys) {
  const bool all = keys.isEmpty();
  auto wanted = [&](std::string_view key) { return all || keys.contains(q(key)); };
  auto fresh = [&](std::string_view step) { return !touched.contains(std::string(step)) && wanted(key_of(step)); };
  auto read = [this](std::string_view key) { return _read(std::string(key)); };

  // Every read answers before any field changes: a read that fails leaves the sheet as it was.
  std::optional<bool> tahoe;
  std::optional<std::string> density;
  std::optional<QString> theme_id;
  std::optional<std::string> week_start;
  std::optional<prefs::TimeOfDay> due;
  std::optional<int> minutes;
  std::optional<int> push;
  // The look is the one the app is drawn in; its stored text is not read.
  if (fresh(ob::LOOK)) tahoe = theme::tahoe();
  if (!touched.contains("cards") && wanted(prefs::CARD_DENSITY_KEY))
    density = prefs::card_density(read(prefs::CARD_DENSITY_KEY));
  if (fresh(ob::THEME)) {
    const std::optional<std::string> stored = read(key_of(ob::THEME));
    QString id = stored && !stored->empty() ? QString::fromStdString(*stored) : theme::active_theme();
    if (id.isEmpty()) id = QStringLiteral("moonlight");
    // A synced id only counts when it names a theme here.
    if (!theme::find_theme(id)) id = QStringLiteral("moonlight");
    theme_id = id;
  }
  if (fresh(ob::WEEK)) week_start = prefs::week_start(read(key_of(ob::WEEK)));
  if (fresh(ob::DUE)) due = prefs::due_time(read(key_of(ob::DUE)));
  if (fresh(ob::LENGTH)) minutes = prefs::default_minutes(read(key_of(ob::LENGTH)));
  if (fresh(ob::PUSH)) push = prefs::push_days(read(key_of(ob::PUSH)));

  if (tahoe) _tahoe = *tahoe;
  if (density) _density = *density;
  if (theme_id) _theme_id = *theme_id;
  if (week_start) _week_start = *week_start;
  if (due) _due = *due;
  if (minutes) _minutes = *minutes;
  if (push) _push = *push;
  // Values a sync brought move there; a full read shows them at once.
  _show_values(!all);
}

void OnboardingSheet::refresh_from_store(const QStringList& keys) {
  if (_closing) return;
  load(keys);
  restyle();
}

OnboardingValues OnboardingSheet::values() const {
  return {_tahoe, _density, _theme_id, _week_start, _due, _minutes, _push};
}

void OnboardingSheet::_show_values(bool animate) {
  tahoe_option->setChecked(_tahoe);
  minimal_option->setChecked(!_tahoe);
  density_choice->set_value(q(_density), animate);
  for (const auto& [id, tile] : theme_tiles) tile->setChecked(id == _theme_id);

  const QString day = q(std::string_view(_week_start).substr(0, _week_start.find('@')));
  week_choice->set_value(day, animate);
  week_strip->set_first(day, {.animate = animate});
  _show_week_note(day);

  default_combos::select_value(due_combo, QVariant::fromValue(default_combos::HourMinute{_due.first, _due.second}),
                               default_combos::time_label_of);
  due_preview->set_time(_due, animate);

  default_combos::select_value(length_combo, _minutes, default_combos::length_label_of);
  _show_length_card(animate);

  push_choice->set_value(_push, animate);
  _show_push_card(animate);

  _show_summary();
}

}  // namespace views
