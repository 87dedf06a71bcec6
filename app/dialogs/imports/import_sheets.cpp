/*
 * Opens each sheet modally and turns what it holds into the page's own result types. All four
 * calls go through run(), which owns the dialog from creation to deletion and reads it only if it
 * was accepted. An empty optional, or false for the address sheet, therefore means the person
 * backed out.
 */
#include "dialogs/imports/import_sheets.h"

#include <QPointer>

#include <memory>

#include "dialogs/imports/add_calendar_dialog.h"
#include "dialogs/imports/link_dialog.h"
#include "dialogs/imports/rename_dialog.h"
#include "dialogs/imports/verify_dates_dialog.h"

namespace dialogs {

namespace {

// Runs `dialog` modally and answers whether it ended Accepted, the dialog still there to be
// read. Its parent may free it during its own loop, so it is held weakly and freed after.
template <class Dialog, class Read>
auto run(Dialog* dialog, Read read) -> std::optional<decltype(read(*dialog))> {
  QPointer<Dialog> held(dialog);
  const int result = held->exec();
  std::optional<decltype(read(*dialog))> out;
  // Both conditions matter: a parent destroyed during exec() leaves `held` null whatever the
  // result. The answer is taken before the delete below, which does nothing on a null pointer.
  if (held && result == QDialog::Accepted) out = read(*held);
  delete held.data();
  return out;
}

// Two layers carry three answers: no outer value keeps the due, an outer value with nothing inside
// clears it, and a full one sets it.
store_core::DueEdit due_edit(const std::optional<std::optional<timefmt::AwareDateTime>>& due) {
  if (!due) return store_core::DueEdit::keep();
  if (!*due) return store_core::DueEdit::clear();
  return store_core::DueEdit::set(**due);
}

}  // namespace

bool ImportSheets::add_calendar(QWidget* parent, imports::ImportsController& controller,
                                const std::optional<corebridge::Json>& feed) {
  // The reader has nothing to fetch; its `true` only makes the optional full when the sheet was
  // accepted.
  return run(new AddCalendarDialog(parent, controller, feed), [](AddCalendarDialog&) { return true; }).has_value();
}

std::optional<std::string> ImportSheets::rename(QWidget* parent, const std::string& name) {
  return run(new RenameDialog(parent, QString::fromStdString(name)),
             [](RenameDialog& d) { return d.value().toStdString(); });
}

std::optional<import_sheets::LinkOutcome> ImportSheets::link(QWidget* parent,
                                                             const import_sheets::LinkRequest& request) {
  LinkOptions options{.default_genre_id = request.default_genre_id,
                      .default_minutes = request.default_minutes,
                      .suggestions = request.suggestions,
                      .tasks = request.tasks};
  auto* dialog = new LinkDialog(parent, request.item, request.genres, std::move(options));
  return run(dialog, [](LinkDialog& d) {
    import_sheets::LinkOutcome outcome;
    // An accepted sheet that recorded no choice counts as a new task.
    const LinkChoice choice = d.choice.value_or(LinkChoice::new_task);
    outcome.choice = choice == LinkChoice::existing  ? import_sheets::LinkChoice::existing
                     : choice == LinkChoice::project ? import_sheets::LinkChoice::project
                                                     : import_sheets::LinkChoice::new_task;
    if (choice == LinkChoice::existing) {
      // Linking to an existing task fills only the id; the title, list, minutes and due keep their
      // defaults.
      outcome.task_id = d.task_id.value_or("");
    } else {
      // Read once, after the sheet closed.
      const LinkValues values = d.values();
      outcome.values = {.title = values.title, .genre_id = values.genre_id, .minutes = values.minutes,
                        .due = due_edit(values.due)};
    }
    return outcome;
  });
}

std::optional<import_sheets::Moves> ImportSheets::verify(QWidget* parent, const imports::VerifyReport& report) {
  // An accepted review gives a full optional even when nothing was selected, which tells it apart
  // from a dismissed one.
  return run(new VerifyDatesDialog(parent, report), [](VerifyDatesDialog& d) { return d.selected(); });
}

}  // namespace dialogs
