// The page's sheets: adding a calendar or giving an import a new address (the sheet downloads
// while open; the page draws once it closed), renaming, removing after a question, and linking
// an item to a new task, a project with its planner, or a task the person has. Each takes its
// records by value and keeps nothing of a column across the sheet's loop.
#include <QDialog>
#include <QPushButton>
#include <QPointer>

#include "core/binding/library_core.hpp"
#include "imports/default_list.h"
#include "rules/imports_texts.h"
#include "rules/project_dialogs.h"
#include "system/prefs.h"
#include "views/imports/add_calendar_column.h"
#include "views/imports/imports_view.h"
#include "widgets/imports/add_calendar_button.h"
#include "widgets/key_focus.h"

namespace {

using corebridge::Json;

std::string text_of(const Json& record, const char* key) { return imports_view::text(record, key).toStdString(); }

std::optional<std::string> target_of(const Json& feed) {
  const std::string target = text_of(feed, "target_genre_id");
  if (target.empty()) return std::nullopt;
  return target;
}

}  // namespace

void ImportsView::add_calendar() {
  if (!controller_.can_add()) {
    imports_view::_notice(window(),
                          QStringLiteral("You can add up to %1 calendars.").arg(controller_.max_imports()), false);
    return;
  }
  _address_sheet(std::nullopt);
}

void ImportsView::change_url(Json feed) { _address_sheet(std::move(feed)); }

void ImportsView::_address_sheet(std::optional<Json> feed) {
  const key_focus::Opener opener;
  import_sheets::factory().add_calendar(window(), controller_, std::move(feed));
  render();
  // The page is drawn anew: the keyboard goes back to an Add a calendar button where the one
  // that opened the sheet is gone.
  opener.give_back_later(this, [page = QPointer<ImportsView>(this)]() -> QWidget* {
    if (!page) return nullptr;
    if (page->placeholder && page->placeholder->isVisible() && page->placeholder->add_button()->isEnabled())
      return page->placeholder->add_button();
    for (AddCalendarButton* button : page->findChildren<AddCalendarButton*>())
      if (button->isVisible() && button->isEnabled()) return button;
    return nullptr;
  });
}

void ImportsView::_on_url_finished(const QString&, const std::optional<QString>& error) {
  if (!error || error->isEmpty()) return;
  // An open address sheet shows the failure itself.
  for (const QDialog* dialog : window()->findChildren<QDialog*>())
    if (dialog->property("addCalendarSheet").toBool() && dialog->isVisible()) return;
  imports_view::_notice(window(), *error);
}

void ImportsView::rename(Json feed) {
  const std::optional<std::string> name = import_sheets::factory().rename(window(), text_of(feed, "name"));
  if (!name) return;
  const std::string id = text_of(feed, "id");
  run([this, id, value = *name] { controller_.rename(id, value); });
}

void ImportsView::remove(Json feed) {
  QString shown = imports_view::text(feed, "name");
  if (shown.isEmpty()) shown = imports_view::text(feed, "host");
  if (shown.isEmpty()) shown = QStringLiteral("this calendar");
  const project_dialogs::ConfirmSpec spec{
      .title = "Remove calendar",
      .message = (QStringLiteral("Remove \u201C") + imports_view::breakable(shown) + QStringLiteral("\u201D?")).toStdString(),
      .detail = "Its tasks stay in your lists. Adding the same calendar again brings its links back.",
      .confirm_label = "Remove"};
  if (!project_dialogs::factory().confirm(window(), spec)) return;
  const std::string id = text_of(feed, "id");
  run([this, id] { controller_.remove(id); });
}

void ImportsView::link(Json feed, Json item) {
  store::Store& store = controller_.store;
  const std::string id = text_of(feed, "id");
  const std::string key = text_of(item, "key");
  import_sheets::LinkRequest request;
  request.genres = store.genres();
  request.default_genre_id = imports_view::default_list(request.genres, target_of(feed));
  request.default_minutes = prefs::default_minutes(store.get_meta("default_minutes"));
  request.suggestions = controller_.suggest(id, key);
  request.tasks = [&store] {
    std::vector<models::Task> open;
    for (models::Task& task : store.tasks())
      if (!task.completed && !task.is_work_session()) open.push_back(std::move(task));
    return open;
  };
  request.item = std::move(item);
  const std::optional<import_sheets::LinkOutcome> outcome = import_sheets::factory().link(window(), request);
  if (!outcome) return;
  if (outcome->choice == import_sheets::LinkChoice::existing) {
    if (outcome->task_id.empty()) return;
    run([this, id, key, task = outcome->task_id] { controller_.link_existing(id, key, task); });
    return;
  }
  std::optional<Json> made;
  const imports::NewLink values = outcome->values;
  run([&made, this, id, key, values] { made = controller_.link_new(id, key, values); });
  if (outcome->choice == import_sheets::LinkChoice::project && made) _plan(*made);
}

void ImportsView::_plan(const Json& made) {
  const QString task_id = imports_view::text(imports_view::field(made, "task"), "id");
  if (task_id.isEmpty()) return;
  emit plan_project_requested(task_id);
}
