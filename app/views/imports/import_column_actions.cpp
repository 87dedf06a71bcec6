// What an import column does as a whole: the "Link to" box, Sync, the options menu, the Ignored
// fold and the sections' captions. Changes go through the page; actions handed to its `run`
// hold copies, never a reference into the column, which the run's draw may end.
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>

#include "imports/default_list.h"
#include "imports/imports_controller.h"
#include "look/theme.h"
#include "rules/imports_texts.h"
#include "views/imports/import_column.h"
#include "views/tasks/card_drag.h"
#include "views/view_bases.h"
#include "widgets/forms/round_combo.h"
#include "widgets/gear_button.h"
#include "widgets/imports/imports_parts.h"
#include "widgets/plain.h"

namespace import_column_menu {

std::optional<Entry> ColumnMenu::entry_of(const QAction* action) const {
  for (const auto& [a, entry] : entries)
    if (a == action) return entry;
  return std::nullopt;
}

QAction* ColumnMenu::action(Entry entry) const {
  for (const auto& [a, e] : entries)
    if (e == entry) return a;
  return nullptr;
}

ColumnMenu build(QWidget* parent, bool held, bool include_events) {
  ColumnMenu built;
  built.menu = new QMenu(parent);
  theme::dress_menu(built.menu);
  auto add = [&](const QString& text, Entry entry) {
    QAction* a = built.menu->addAction(text);
    built.entries.emplace_back(a, entry);
    return a;
  };
  add(QStringLiteral("Rename\u2026"), Entry::Rename);
  if (!held) {
    add(QStringLiteral("Change URL\u2026"), Entry::ChangeUrl);
    QAction* events = add(QStringLiteral("Show calendar events"), Entry::Events);
    events->setCheckable(true);
    events->setChecked(include_events);
  }
  built.menu->addSeparator();
  add(QStringLiteral("Remove\u2026"), Entry::Remove);
  return built;
}

}  // namespace import_column_menu

void ImportColumn::_fill_targets(const std::vector<models::Genre>& genres) {
  const std::optional<std::string> chosen = imports_view::default_list(genres, stored_target());
  const QSignalBlocker quiet(target);
  target->clear();
  for (const models::Genre& g : genres)
    target->addItem(QString::fromStdString(g.name), QString::fromStdString(g.id));
  const int at = chosen ? target->findData(QString::fromStdString(*chosen)) : -1;
  if (target->count() > 0) target->setCurrentIndex(at >= 0 ? at : 0);
}

void ImportColumn::_target_changed(int) {
  const QString picked = target->currentData().toString();
  if (picked.isEmpty()) return;
  std::string genre_id = picked.toStdString();
  if (stored_target() == genre_id) return;
  imports::ImportsController& controller = _view.controller();
  _view.run([&controller, id = feed_id, genre_id = std::move(genre_id)] { controller.set_target(id, genre_id); });
}

void ImportColumn::_sync() {
  const QString id = QString::fromStdString(feed_id);
  if (held() || imports_view::_cooldown_left(id) > 0 || _view.controller().busy(feed_id)) return;
  imports_view::_press_cooldown(id);
  // A decline (no address, held or gone meanwhile) shows only in the header.
  (void)_view.controller().sync(feed_id);
  refresh_header(true);
}

void ImportColumn::_open_menu() {
  using import_column_menu::Entry;
  const bool events_on = truthy_events();
  const import_column_menu::ColumnMenu built = import_column_menu::build(this, held(), events_on);
  std::optional<Entry> chosen;
  const QPointer<QMenu> menu(built.menu);
  // Matched when chosen: the menu's loop may take a download in, and the page's draw then may
  // end the column and its menu before the loop returns.
  QObject::connect(built.menu, &QMenu::triggered, built.menu, [&chosen, &built](QAction* action) {
    if (!chosen) chosen = built.entry_of(action);
  });
  const QPointer<ImportColumn> self(this);
  QAction* picked = card_drag::run_menu(*built.menu, menu_button->mapToGlobal(QPoint(0, menu_button->height())));
  if (!self) return;
  if (!chosen && picked && menu) chosen = built.entry_of(picked);
  if (menu) menu->deleteLater();
  if (!chosen) return;
  // Read now, at the choice: the record may have been replaced while the menu was open.
  views::ImportsViewBase& view = _view;
  switch (*chosen) {
    case Entry::Rename: view.rename(feed); break;
    case Entry::ChangeUrl: view.change_url(feed); break;
    case Entry::Events: {
      imports::ImportsController& controller = view.controller();
      view.run([&controller, id = feed_id, on = !events_on] { controller.set_include_events(id, on); });
      break;
    }
    case Entry::Remove: view.remove(feed); break;
  }
}

bool ImportColumn::truthy_events() const { return imports_view::truthy(imports_view::field(feed, "include_events")); }

void ImportColumn::_toggle_ignored() {
  ignored_open = !ignored_open;
  _view.render();
}

QLabel* ImportColumn::_caption(const QString& text, QWidget* parent) const {
  QLabel* label = plain::label(text, {.size = 12, .weight = 700, .color = theme::current_tokens().text_dim}, parent);
  label->setContentsMargins(2, 2, 0, 0);
  return label;
}
