/*
 * Supplies the update panel with plain data: button rows chosen by at most one flag, screens found
 * in the header's fixed Store table, and notes cut to their body. It also picks the widget the
 * panel covers. No call here keeps state, so they can come in any order.
 */
#include "widgets/update/update_panel_texts.h"

#include <QMainWindow>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

#include "rules/text_lines.h"

namespace update_panel {

ButtonRow offer_row(bool can_install) {
  return {ButtonEntry{SKIP, SKIP_LABEL}, Stretch{}, ButtonEntry{LATER, LATER_LABEL},
          can_install ? ButtonEntry{INSTALL, INSTALL_LABEL, true} : ButtonEntry{DOWNLOAD, DOWNLOAD_LABEL, true}};
}

ButtonRow progress_row(bool critical) {
  if (critical) return {};
  return {Stretch{}, ButtonEntry{CANCEL, CANCEL_LABEL}};
}

ButtonRow failure_row(bool critical) {
  // A critical failure has no LATER entry: the choices are to quit, fetch the installer or retry,
  // with RETRY as the primary.
  if (critical)
    return {ButtonEntry{QUIT, QUIT_LABEL}, Stretch{}, ButtonEntry{INSTALLER, INSTALLER_LABEL},
            ButtonEntry{RETRY, RETRY_LABEL, true}};
  return {Stretch{}, ButtonEntry{LATER, NOT_NOW_LABEL}, ButtonEntry{INSTALLER, INSTALLER_LABEL, true}};
}

ButtonRow blocked_row() {
  return {ButtonEntry{QUIT, QUIT_LABEL}, Stretch{}, ButtonEntry{INSTALLER, INSTALLER_LABEL, true}};
}

// The reference points into the static table, so it outlives the call.
const StoreScreen& store_entry(const QString& key) {
  for (const auto& [name, screen] : STORE_SCREENS)
    if (name == key) return screen;
  throw std::out_of_range("no Store screen named " + key.toStdString());
}

bool is_store_critical(const QString& key) {
  return std::find(STORE_CRITICAL.begin(), STORE_CRITICAL.end(), key) != STORE_CRITICAL.end();
}

QString notes_body(const QString& notes) {
  QStringList lines = text_lines::split_lines(notes.trimmed());
  // Only a leading "# " counts: "# 1.2" is dropped, "## Fixes" stays.
  if (!lines.isEmpty() && lines.front().startsWith(QStringLiteral("# "))) lines.removeFirst();
  const QString body = lines.join(QLatin1Char('\n')).trimmed();
  return body.isEmpty() ? NOTES_FALLBACK : body;
}

QWidget* host_for(QWidget* widget) {
  if (!widget) return nullptr;
  if (auto* main = qobject_cast<QMainWindow*>(widget->window()))
    if (QWidget* central = main->centralWidget()) return central;
  return widget;
}

}  // namespace update_panel
