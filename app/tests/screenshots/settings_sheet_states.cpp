// The Settings sheet over a window: General (its top and its end), Appearance and the top of Tasks
// & lists in both looks, also as a copy without a backend or a feed, Appearance with the keyboard
// on a switch, "Check for updates" and "Sync now" resting after a press, the pill caught
// mid-slide, and a due time typed into the Tasks & lists page.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include "dialogs/settings/settings_dialog.h"
#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/recording_cloud.h"
#include "tests/support/tab_focus.h"
#include "widgets/forms/round_combo.h"
#include "widgets/press_cooldown.h"
#include "widgets/switch.h"

namespace shots {

namespace {

using settings_dialog::SettingsDialog;

// `signed_in`: with a signed-in account, so the Account tab shows its sync button.
QWidget* sheet_scene(bool tahoe, std::function<void(SettingsDialog*)> then, bool signed_in = false) {
  return float_scene(tahoe, {760, 720}, [then = std::move(then), signed_in](QWidget* scene) -> QWidget* {
    settings_dialog::SettingsOptions options;
    options.theme_id = theme::active_theme().toStdString();
    options.dock_rings = true;
    if (signed_in) {
      auto* cloud = new app_testing::RecordingCloud;
      cloud->setParent(scene);
      cloud->signed_in_now = true;
      cloud->email_now = QStringLiteral("ada.lovelace@example.com");
      cloud->status_now = QStringLiteral("Synced just now");
      options.cloud = cloud;
    }
    auto* dialog = new SettingsDialog(scene, options);
    dialog->show();
    QApplication::processEvents();
    then(dialog);
    return dialog;
  });
}

void on_tab(SettingsDialog* dialog, const QString& key) {
  dialog->show_tab(key);
  // Let the fade finish; the slide is asked for in its own state.
  if (dialog->_pill_anim) dialog->_pill_anim->setCurrentTime(settings_dialog::PILL_SLIDE_MS);
  dialog->_pages->currentWidget()->setGraphicsEffect(nullptr);
}

void scrolled_to_end(SettingsDialog* dialog) {
  QScrollBar* bar = qobject_cast<QScrollArea*>(dialog->_pages->currentWidget())->verticalScrollBar();
  bar->setValue(bar->maximum());
}

// Both rest buttons as right after their press; the record is emptied again at once and the
// countdown held, so no later picture rests.
void resting(SettingsDialog* dialog) {
  press_cooldown::_press(QStringLiteral("updates"));
  press_cooldown::_press(QStringLiteral("sync"));
  dialog->_refresh_cooldowns();
  dialog->_cool_timer->stop();
  press_cooldown::_reset();
}

}  // namespace

void add_settings_sheet_states(Registry& states) {
  for (bool tahoe : {true, false}) {
    const QString look = tahoe ? QStringLiteral("glass") : QStringLiteral("minimal");
    states.push_back({"settings-general-" + look, false, [tahoe] { return sheet_scene(tahoe, [](SettingsDialog*) {}); }});
    states.push_back({"settings-general-end-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, [](SettingsDialog* d) { scrolled_to_end(d); });
                      }});
    // Scrolled to its foot, then Tab to What's new: the page brings it into view, ringed.
    states.push_back({"settings-general-key-whats-new-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, [](SettingsDialog* d) {
                          scrolled_to_end(d);
                          for (int i = 0; i < 60 && QApplication::focusWidget() != d->notes_button; ++i)
                            if (!press_tabs(d, 1).isEmpty()) break;
                        });
                      }});
    states.push_back({"settings-updates-resting-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, [](SettingsDialog* d) { resting(d); });
                      }});
    states.push_back({"settings-sync-resting-" + look, false, [tahoe] {
                        return sheet_scene(
                            tahoe,
                            [](SettingsDialog* d) {
                              resting(d);
                              on_tab(d, settings_dialog::ACCOUNT);
                            },
                            true);
                      }});
    // The pages with Synced tags, also as a copy without a backend or a feed, which shows none.
    for (const auto& [name, tab] :
         {std::pair{"appearance", settings_dialog::APPEARANCE}, std::pair{"tasks", settings_dialog::LISTS}}) {
      const auto page = [tahoe, tab = tab] { return sheet_scene(tahoe, [tab](SettingsDialog* d) { on_tab(d, tab); }); };
      states.push_back({QStringLiteral("settings-%1-").arg(QLatin1String(name)) + look, false, page});
      states.push_back({QStringLiteral("settings-%1-local-").arg(QLatin1String(name)) + look, false,
                        [page] { return as_copy(local_copy(), page); }});
    }
    // Tab to the Tahoe look switch: its ring round the track at the row's right edge.
    states.push_back({"settings-appearance-key-switch-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, [](SettingsDialog* d) {
                          on_tab(d, settings_dialog::APPEARANCE);
                          QApplication::setActiveWindow(d);
                          app_testing::focus_by_tab(d->tahoe_switch);
                          QCoreApplication::processEvents();
                        });
                      }});
    // A copy without a backend or a feed: no update check, no Synced tags.
    states.push_back({"settings-general-local-" + look, false, [tahoe] {
                        return as_copy(local_copy(), [tahoe] { return sheet_scene(tahoe, [](SettingsDialog*) {}); });
                      }});
    // The same with a download page, as a build that names one shows it.
    states.push_back({"settings-general-local-page-" + look, false, [tahoe] {
                        return as_copy(local_copy(), [tahoe] {
                          return sheet_scene(tahoe, [](SettingsDialog* d) {
                            d->no_updates_label->setText(
                                SettingsDialog::no_updates_text(QStringLiteral("https://orvane.app/download")));
                          });
                        });
                      }});
  }
  // Its switches, off and on, in every theme.
  states.push_back({"settings-appearance-themes", true, [] {
                      return sheet_scene(true, [](SettingsDialog* d) { on_tab(d, settings_dialog::APPEARANCE); });
                    }});
  states.push_back({"settings-pill-sliding", false, [] {
                      return sheet_scene(false, [](SettingsDialog* d) {
                        d->show_tab(settings_dialog::LISTS);
                        if (d->_pill_anim) {
                          d->_pill_anim->pause();
                          d->_pill_anim->setCurrentTime(settings_dialog::PILL_SLIDE_MS / 4);
                        }
                      });
                    }});
  states.push_back({"settings-due-typed", false, [] {
                      return sheet_scene(false, [](SettingsDialog* d) {
                        on_tab(d, settings_dialog::LISTS);
                        QLineEdit* edit = d->due_time_combo->lineEdit();
                        edit->setText(QStringLiteral("1530"));
                        emit edit->editingFinished();
                      });
                    }});
}

}  // namespace shots
