// The sheet in the current theme and look. Its colours and sizes are rules of the application's
// sheet, which a theme change has already set; the sheet only tells its panels their look, and
// re-polishes a panel only when its look changed, so a theme pick restyles nothing twice.
#include <QFrame>
#include <QStyle>

#include "look/theme.h"
#include "look/theme_qss.h"
#include "views/onboarding/onboarding_sheet.h"
#include "views/tasks/task_card.h"
#include "widgets/onboarding/welcome_mark.h"
#include "widgets/sync_tag.h"

namespace views {

namespace ob = widgets::onboarding;

namespace {

bool is_panel(const QObject* widget) {
  const QString& name = widget->objectName();
  return name == QLatin1String("obPreview") || name == QLatin1String("obSummary") || name == QLatin1String("obHelpBox");
}

}  // namespace

void OnboardingSheet::restyle() {
  const QString look = theme::settings_group_look(theme::tahoe());
  for (QFrame* panel : findChildren<QFrame*>()) {
    if (!is_panel(panel) || panel->property("look").toString() == look) continue;
    panel->setProperty("look", look);
    panel->style()->unpolish(panel);
    panel->style()->polish(panel);
    panel->update();
  }
  for (SyncTag* tag : findChildren<SyncTag*>()) tag->restyle();
  const theme::ThemeTokens& t = theme::current_tokens();
  if (defaults_help_button) defaults_help_button->setIcon(ob::phone_icon(QColor(t.text_muted), QColor(t.accent)));
  // The cards paint in the look they were built in: new ones take the new look and theme.
  if (length_card) _show_length_card(false, true);
  if (push_card) _show_push_card(false, true);
  // One repaint of the sheet covers every widget inside it.
  update();
}

}  // namespace views
