// The Settings sheet over a window: General (at its top and its foot) and Appearance in both looks, the pill caught
// mid-slide, and a due time typed into the Tasks & lists page.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include "dialogs/settings_dialog.h"
#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "widgets/round_combo.h"

namespace shots {

namespace {

using settings_dialog::SettingsDialog;

QWidget* sheet_scene(bool tahoe, std::function<void(SettingsDialog*)> then) {
  return float_scene(tahoe, {760, 720}, [then = std::move(then)](QWidget* scene) -> QWidget* {
    settings_dialog::SettingsOptions options;
    options.theme_id = theme::active_theme().toStdString();
    options.dock_rings = true;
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

}  // namespace

void add_settings_sheet_states(Registry& states) {
  for (bool tahoe : {true, false}) {
    const QString look = tahoe ? QStringLiteral("glass") : QStringLiteral("minimal");
    states.push_back({"settings-general-" + look, false, [tahoe] { return sheet_scene(tahoe, [](SettingsDialog*) {}); }});
    // Scrolled to its foot: the data and settings buttons.
    states.push_back({"settings-general-data-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, [](SettingsDialog* d) {
                          if (auto* area = d->export_button->parentWidget(); area)
                            for (QWidget* up = area; up; up = up->parentWidget())
                              if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                                break;
                              }
                        });
                      }});
    states.push_back({"settings-appearance-" + look, false, [tahoe] {
                        return sheet_scene(tahoe, [](SettingsDialog* d) { on_tab(d, settings_dialog::APPEARANCE); });
                      }});
  }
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
