// The list actions and the selection: choosing a list or All tasks, hide completed, reordering,
// opening a list in its own window, and creating, editing and deleting lists.
#include <QPointer>

#include "look/anim.h"
#include "look/anim_overlays.h"
#include "rules/list_order.h"
#include "rules/project_dialogs.h"
#include "widgets/key_hand_back.h"
#include "widgets/sheet_messages.h"
#include "windows/main_window.h"

namespace main_window {

namespace {

constexpr int SELECTION_FADE_MS = 220;
// Shared by the row and the columns of a deleted list, so that they fade over the same time.
constexpr int LEAVE_MS = 260;

}  // namespace

// Changes the flags only; the page stays on screen until the caller refreshes.
void MainWindow::_clear_pages() {
  insights_active_ = false;
  projects_active_ = false;
  imports_active_ = false;
  calendar_active_ = false;
}

// No id means All tasks. The page flags are left alone, so a caller coming from another page
// clears them first.
void MainWindow::_store_selection(const std::optional<std::string>& genre_id) {
  // One list's page becomes another's (or the board's flat list) in the same view.
  if (genre_id != selected_genre_id_) key_hand_back::page_changes(tasks_);
  selected_genre_id_ = genre_id;
  // The list is shown either way: only the next start's choice was not kept.
  _save_setting("selected_genre", genre_id);
}

void MainWindow::_fade_selection() {
  // Reads the selection, so it has to run after _store_selection.
  QWidget* target = selected_genre_id_ ? static_cast<QWidget*>(tasks_) : static_cast<QWidget*>(board_);
  anim::fade_in(target, SELECTION_FADE_MS);
}

void MainWindow::_on_rail_genre(const std::optional<std::string>& genre_id) {
  // From another page even the list already selected must be shown again, and _select_genre would
  // return early for it.
  if (insights_active_ || projects_active_ || imports_active_ || calendar_active_) {
    _clear_pages();
    _store_selection(genre_id);
    refresh(true);
    _fade_selection();
    return;
  }
  _select_genre(genre_id);
}

void MainWindow::_select_genre(const std::optional<std::string>& genre_id) {
  if (genre_id == selected_genre_id_) return;
  _store_selection(genre_id);
  refresh(true);
  _fade_selection();
}

void MainWindow::_reorder_genres(const std::vector<std::string>& ids) {
  std::vector<std::string> current;
  for (const auto& g : store_.genres()) current.push_back(g.id);
  // The given ids are merged with the store's order, not saved as they came, and an order that
  // comes out unchanged is not written.
  const std::vector<std::string> order = list_order::merged(current, ids);
  if (order != current) _save(QStringLiteral("Couldn't reorder the lists"), [&] { store_.reorder_genres(order); });
}

void MainWindow::_on_hide_completed(bool checked) {
  // The flag follows the setting only if it was saved. The refresh runs either way, after a
  // failure with the old value.
  if (_save_setting("hide_completed", checked ? "1" : "0")) hide_completed_ = checked;
  refresh(false);
}

void MainWindow::_open_current() {
  // The menu item is disabled only while its menu is open, so its key can arrive here with no list
  // selected.
  if (selected_genre_id_ && !selected_genre_id_->empty())
    emit open_genre_window(QString::fromStdString(*selected_genre_id_));
}

void MainWindow::add_genre() {
  auto dialog = project_dialogs::factory().genre_dialog(this, {});
  if (!dialog || dialog->exec() == project_dialogs::GenreDialog::CANCELLED) return;
  const project_dialogs::GenreValues values = dialog->values();
  dialog.reset();
  std::optional<models::Genre> added;
  // A failed save leaves `added` empty; returning here is what makes reading it below valid.
  if (!_save(QStringLiteral("Couldn't add the list"), [&] { added = store_.add_genre(values.name, values.color); }))
    return;
  const models::Genre& made = *added;
  _clear_pages();
  _store_selection(made.id);
  // The refresh comes after the new selection is stored and before the arrival is animated, since
  // the animation needs the new list's row.
  refresh(true);
  rail_->animate_arrival(made.id);
}

void MainWindow::edit_genre(const std::string& genre_id) {
  const std::optional<models::Genre> genre = store_.genre(genre_id);
  if (!genre) return;
  project_dialogs::GenreDialogOptions options;
  options.genre = genre;
  // Both sets hold the exceptions, so a list found in neither is on the board and counted in the
  // week.
  options.on_board = !_hidden_board_lists().count(genre_id);
  options.in_week = !_week_excluded_lists().count(genre_id);
  auto dialog = project_dialogs::factory().genre_dialog(this, options);
  if (!dialog) return;
  const int answer = dialog->exec();
  // Opening the window or deleting leaves before the values are read, so edits typed in the dialog
  // are dropped.
  if (answer == project_dialogs::GenreDialog::OPEN_WINDOW) {
    emit open_genre_window(QString::fromStdString(genre_id));
    return;
  }
  if (answer == project_dialogs::GenreDialog::DELETE) {
    // Released first, as delete_genre opens a dialog of its own.
    dialog.reset();
    delete_genre(genre_id);
    return;
  }
  if (answer == project_dialogs::GenreDialog::CANCELLED) return;
  const project_dialogs::GenreValues values = dialog->values();
  const auto showing = dialog->showing();
  dialog.reset();
  store::GenreEdit edit;
  edit.name = values.name;
  edit.color = values.color;
  // If the name and color cannot be saved, the board and week choices are not tried either.
  if (!_save(QStringLiteral("Couldn't change the list"), [&] { store_.update_genre(genre_id, edit); })) return;
  if (!showing) return;
  const auto [on_board, in_week] = *showing;
  // Compared with the sets as they are now, so only a changed choice is written: a list still on
  // the board gives true against true and is skipped.
  if (on_board != !_hidden_board_lists().count(genre_id)) _set_board_visibility(genre_id, on_board);
  if (in_week != !_week_excluded_lists().count(genre_id)) _set_week_count(genre_id, in_week);
}

void MainWindow::delete_genre(const std::string& genre_id) {
  const std::optional<models::Genre> genre = store_.genre(genre_id);
  if (!genre) return;
  std::vector<models::Genre> others;
  for (const auto& g : store_.genres())
    if (g.id != genre_id) others.push_back(g);
  // Checked before the dialog, which is handed the other lists and would have none to offer.
  if (others.empty()) {
    sheet::information(this, QStringLiteral("Orvane"), QStringLiteral("Keep at least one list."));
    return;
  }
  auto dialog = project_dialogs::factory().delete_genre_dialog(this, *genre, others);
  if (!dialog || !dialog->exec()) return;
  store::GenreDelete options;
  options.move_to = dialog->move_to();
  dialog.reset();

  // The store's refresh rebuilds the row and the columns: their pictures are taken first.
  const std::optional<anim::Shot> row = rail_->row_shot(genre_id);
  // The list can have more than one column; those not visible are passed over, as nobody would see
  // them leave.
  std::vector<anim::Shot> columns;
  for (auto* column : board_->findChildren<views::GenreColumnBase*>())
    if (column->isVisible() && column->genre().id == genre_id) columns.push_back(anim::snapshot(column));
  // False under All tasks, because an empty selection equals no id.
  const bool was_selected = selected_genre_id_ == genre_id;

  // The library's refusal of the choice is said in a sheet; any other failure in the toast.
  std::optional<std::string> refused;
  if (!_save(QStringLiteral("Couldn't delete the list"), [&] {
        try {
          store_.delete_genre(genre_id, options);
        } catch (const orvane_core::ValueError& e) {
          refused = e.what();
        }
      }))
    return;
  // The refusal was caught inside the save, so _save reported success; without this check the list
  // would seem to leave while it is still there.
  if (refused) {
    sheet::warning(this, QStringLiteral("Orvane"), QString::fromStdString(*refused));
    return;
  }
  QWidget* host = centralWidget();
  // Reached only after the deletion went through. The pictures are played over the central widget,
  // since the row and columns they show may already be gone.
  if (row) anim::ghost_away(host, row, anim::LeaveOptions{true, false, LEAVE_MS});
  for (const auto& shot : columns) anim::ghost_away(host, shot, anim::LeaveOptions{false, false, LEAVE_MS});
  // The open list no longer exists, so the selection falls back to All tasks.
  if (was_selected) _store_selection(std::nullopt);
}

}  // namespace main_window
