// The Settings sheet's Tasks & lists page with six lists, scrolled to their rows, in both looks,
// and the colour popover open under a row's dot.
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include "dialogs/settings/settings_dialog.h"
#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/tab_focus.h"
#include "widgets/settings/color_dot.h"
#include "widgets/settings/color_popover.h"
#include "widgets/settings/list_row.h"

namespace shots {

namespace {

using settings_dialog::SettingsDialog;

settings_dialog::SettingsOptions six_lists() {
  settings_dialog::SettingsOptions options;
  options.theme_id = theme::active_theme().toStdString();
  options.genres = {list("l1", "Inbox", "#4A9FFF"),    list("l2", "School", "#F06292"),
                    list("l3", "Home", "#FFB74D"),     list("l4", "Reading list", "#81C784"),
                    list("l5", "Side project", "#BA68C8"), list("l6", "Errands", "#4DD0E1")};
  options.hidden_board_lists = std::set<std::string>{"l4"};
  options.week_excluded_lists = std::set<std::string>{"l4", "l6"};
  return options;
}

// The sheet on its Tasks & lists page, scrolled to the bottom, where the list rows are.
SettingsDialog* lists_sheet(QWidget* scene) {
  auto* dialog = new SettingsDialog(scene, six_lists());
  dialog->show();
  QApplication::processEvents();
  dialog->show_tab(settings_dialog::LISTS);
  dialog->_pages->currentWidget()->setGraphicsEffect(nullptr);
  QApplication::processEvents();
  if (auto* scroll = qobject_cast<QScrollArea*>(dialog->_pages->currentWidget())) {
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  }
  return dialog;
}

QWidget* lists_scene(bool tahoe, bool popover, bool name_keyed = false) {
  return float_scene(tahoe, {760, 720}, [popover, name_keyed](QWidget* scene) -> QWidget* {
    SettingsDialog* dialog = lists_sheet(scene);
    // A list's name reached by Tab, which selects it whole: its bare field wears the ring.
    if (name_keyed) {
      dialog->activateWindow();
      QApplication::setActiveWindow(dialog);
      app_testing::focus_by_tab(dialog->_list_rows[1]->name);
      QApplication::processEvents();
    }
    if (!popover) return dialog;
    color_popover::ColorPopover* card = dialog->open_color_popover(dialog->_list_rows[2]);
    QEventLoop wait;
    QTimer::singleShot(30, &wait, &QEventLoop::quit);
    wait.exec();
    // Both are windows of their own: the card's picture goes over the sheet's.
    const QPixmap card_shot = card->grab();
    const QRect card_at(scene->mapFromGlobal(card->pos()), card->size());
    card->close();
    lay_over(scene, dialog, 0);
    auto* shot = new QLabel(scene);
    shot->setAttribute(Qt::WA_TranslucentBackground);
    shot->setPixmap(card_shot);
    shot->setGeometry(card_at);
    shot->show();
    shot->raise();
    return nullptr;
  });
}

}  // namespace

void add_settings_lists_states(Registry& states) {
  for (bool tahoe : {true, false}) {
    const QString look = tahoe ? QStringLiteral("glass") : QStringLiteral("minimal");
    states.push_back({"settings-lists-" + look, false, [tahoe] { return lists_scene(tahoe, false); }});
    states.push_back({"settings-lists-popover-" + look, false, [tahoe] { return lists_scene(tahoe, true); }});
    states.push_back(
        {"settings-lists-key-name-" + look, false, [tahoe] { return lists_scene(tahoe, false, true); }});
    // In every theme: the ring beside the selection in the accent, near white in Graphite.
    if (!tahoe)
      states.push_back({"settings-lists-key-name", true, [] { return lists_scene(false, false, true); }});
    states.push_back({"settings-lists-local-" + look, false,
                      [tahoe] { return as_copy(local_copy(), [tahoe] { return lists_scene(tahoe, false); }); }});
  }
}

}  // namespace shots
