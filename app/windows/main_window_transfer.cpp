// Files the library and this computer's settings travel in: the backup and the readable list
// written from the window, a backup read back (replacing or merging, one undo step), and the
// settings file written and applied at once. Every dialog and message goes through the prompts.
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>

#include "dialogs/settings_dialog_base.h"
#include "look/theme.h"
#include "shell/backup.h"
#include "shell/file_io.h"
#include "shell/settings_file.h"
#include "views/tasks/task_card_text.h"
#include "windows/main_window.h"

namespace main_window {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The count picks the word: 1 gives "1 setting", while 0 and 2 give "0 settings" and "2 settings".
// Both words are read as Latin-1, so they have to stay plain.
QString plural(std::size_t n, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

// Built on the first call and kept for the life of the process, so the reference stays valid for
// callers. The import reads the old value of each of these keys before it writes, which is what
// lets the window tell later which settings moved.
const std::vector<std::string>& device_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const auto& setting : settings_transfer::device_settings()) out.emplace_back(setting.key);
    return out;
  }();
  return keys;
}

}  // namespace

// The wording and file naming that set one export apart from another; _export does the rest the
// same way for each. The members are bare pointers that own nothing, so they must point at text
// that outlives the call, as the literals in the two static instances do.
struct MainWindow::ExportKind {
  const char* title;
  // Goes both to the proposed file name and to the writer, so the name offered and the format
  // written come from one value.
  const char* kind;
  const char* filter;
  // What a typed name must end in to be taken as it stands; the suffix is what is added otherwise.
  // They differ for a backup: "a.json" is kept, while "a" becomes "a.orvane.json".
  const char* ending;
  const char* suffix;
  const char* first_line;
  const char* closing;  // or nothing
};

// After the swap the parameter holds the previous prompts, so the caller receives them and can put
// them back later. The transfers call through prompts_ without a null check, so a null one must
// not be in place when they run.
std::unique_ptr<Prompts> MainWindow::set_prompts(std::unique_ptr<Prompts> prompts) {
  std::swap(prompts_, prompts);
  return prompts;
}

// Gives the path to write to, or nothing when the user declines to replace a file that exists
// under the completed name; callers then stop without writing or showing a message.
std::optional<QString> MainWindow::_complete_save_path(QWidget* owner, const QString& chosen, const QString& ending,
                                                       const QString& suffix) {
  if (chosen.endsWith(ending)) return chosen;
  const QString completed = chosen + suffix;
  // The save dialog asked about the name typed, not about this one: "backup" must not replace
  // "backup.orvane.json" unasked.
  if (QFileInfo::exists(completed) &&
      !prompts_->confirm(owner, QStringLiteral("Replace File?"),
                         QStringLiteral("\u201C%1\u201D already exists.\n\nDo you want to replace it?")
                             .arg(QFileInfo(completed).fileName())))
    return std::nullopt;
  return completed;
}

// ---- Backup and readable list ----

void MainWindow::_export(const ExportKind& kind, QWidget* parent) {
  // Dialogs sit over the sheet that asked, or over the window itself when no parent is given.
  QWidget* owner = parent ? parent : this;
  const QString proposed = QDir(documents_folder()).filePath(q(backup::default_export_name(kind.kind)));
  const QString chosen =
      prompts_->save_file(owner, QString::fromUtf8(kind.title), proposed, QString::fromUtf8(kind.filter));
  // An empty path means the save dialog was cancelled, which ends the export silently.
  if (chosen.isEmpty()) return;
  const auto path = _complete_save_path(owner, chosen, QString::fromLatin1(kind.ending), QString::fromLatin1(kind.suffix));
  if (!path) return;
  try {
    // Only file errors become a warning here; an exception of another type leaves this method. The
    // success message below is reached only after the write has returned.
    backup::write_export(store_, path->toStdString(), kind.kind);
  } catch (const file_io::FileError& e) {
    prompts_->warning(owner, QStringLiteral("Export failed"), QString::fromUtf8(e.what()));
    return;
  }
  QString text = QString::fromUtf8(kind.first_line) + QStringLiteral("\n\n") + *path;
  // Null for the readable list, whose message then ends with the path.
  if (kind.closing) text += QStringLiteral("\n\n") + QString::fromUtf8(kind.closing);
  prompts_->information(owner, QStringLiteral("Exported"), text);
}

void MainWindow::export_backup(QWidget* parent) {
  static const ExportKind kind{"Export Backup",
                               "json",
                               "Orvane backup (*.orvane.json);;JSON (*.json)",
                               ".json",
                               ".orvane.json",
                               "Full backup saved.",
                               "Use Settings \u2192 General \u2192 Import backup on another computer (or after "
                               "reinstalling) to restore everything."};
  _export(kind, parent);
}

void MainWindow::export_readable(QWidget* parent) {
  static const ExportKind kind{
      "Export Readable List", "markdown", "Markdown (*.md)", ".md", ".md", "Readable list saved.", nullptr};
  _export(kind, parent);
}

// ---- Backup import ----

bool MainWindow::import_backup_file(QWidget* parent) {
  // The result is true only once the import has been stored and the window shows it; cancelling at
  // any question, or a failure, gives false. The Settings sheet closes itself on true, since the
  // values it opened with may no longer hold.
  QWidget* owner = parent ? parent : this;
  const QString path = prompts_->open_file(owner, QStringLiteral("Import Backup"), documents_folder(),
                                           QStringLiteral("Orvane backup (*.orvane.json *.velora.json *.json);;JSON (*.json)"));
  if (path.isEmpty()) return false;

  backup::LoadedBackup loaded;
  // Returns false itself so that each handler below can warn and leave in one statement. At that
  // point the library has not been touched.
  auto read_failed = [&](const char* why) {
    prompts_->warning(owner, QStringLiteral("Import failed"),
                      QStringLiteral("Could not read backup.\n\n") + QString::fromUtf8(why));
    return false;
  };
  try {
    // Checked whole before anything is asked: its size (unread when too large), its text and
    // every value the import would refuse.
    loaded = backup::load_backup(path.toStdString(), static_cast<std::size_t>(MAX_BACKUP_BYTES));
  } catch (const file_io::FileError& e) {
    return read_failed(e.what());
  } catch (const orvane_core::ValueError& e) {
    return read_failed(e.what());
  } catch (const orvane_core::TypeError& e) {
    return read_failed(e.what());
  } catch (const orvane_core::AttributeError& e) {
    return read_failed(e.what());
  }
  const backup::Counts& counts = loaded.counts;

  const Question how{QStringLiteral("Import Backup"),
                     QStringLiteral("Import %1 lists \u00B7 %2 tasks?").arg(counts.lists).arg(counts.tasks),
                     QStringLiteral("Replace everything: wipe current data and restore this backup.\n"
                                    "Merge: keep what you have and add missing lists/tasks."),
                     {{QStringLiteral("Replace everything"), QMessageBox::DestructiveRole},
                      {QStringLiteral("Merge"), QMessageBox::AcceptRole},
                      {QStringLiteral("Cancel"), QMessageBox::RejectRole}}};
  // The answer is the position in the list of choices above: 0 replaces, 1 merges, and anything
  // else counts as cancelling. Reordering those buttons means changing the numbers here too.
  const int answer = prompts_->choose(owner, how);
  if (answer != 0 && answer != 1) return false;
  const std::string mode = answer == 0 ? "replace" : "merge";
  if (mode == "replace" &&
      !prompts_->confirm(owner, QStringLiteral("Replace everything?"),
                         QStringLiteral("This permanently replaces your current lists and tasks with the backup."
                                        "\n\nContinue?")))
    return false;

  // Everything up to here only reads and asks; this is the step that writes to the library.
  // Whatever it throws is shown as a warning, and the window's own state below is left as it was.
  backup::ImportResult result;
  try {
    result = backup::import_backup(store_, loaded, mode);
  } catch (const std::exception& e) {
    prompts_->warning(owner, QStringLiteral("Import failed"), QString::fromUtf8(e.what()));
    return false;
  }

  // The window keeps its own copies of these two values, so they are read again before anything is
  // drawn; a render first would use the old filter and list. An unset hide_completed compares
  // unequal to "1" and gives false.
  hide_completed_ = store_.get_meta("hide_completed") == std::optional<std::string>("1");
  const auto selected = store_.get_meta("selected_genre");
  // An empty stored id means no list is selected, the same as no value at all.
  selected_genre_id_ = selected && !selected->empty() ? selected : std::nullopt;
  if (mode == "replace") {
    // A replace stores the backup's theme; it shows at once (the refresh animates the rings).
    const auto stored = store_.get_meta("theme");
    apply_theme_id(stored && !stored->empty() ? *stored : std::string("moonlight"), false);
  } else {
    refresh(true);
  }

  // The mode comes back as a word for the message: "merge" turns into "Merge complete." The empty
  // check guards the access to the first character.
  QString mode_word = q(result.mode).toLower();
  if (!mode_word.isEmpty()) mode_word[0] = mode_word[0].toUpper();
  QString text = QStringLiteral("%1 complete.\n\n%2 lists \u00B7 %3 tasks \u00B7 %4 strikes.")
                     .arg(mode_word)
                     .arg(result.lists)
                     .arg(result.tasks)
                     .arg(result.strikes);
  if (result.skipped_tasks != 0)
    text += QStringLiteral("\nSkipped %1 tasks that already existed.").arg(result.skipped_tasks);
  prompts_->information(owner, QStringLiteral("Imported"), text);
  return true;
}

// ---- Settings file ----

void MainWindow::export_settings_file(QWidget* parent) {
  QWidget* owner = parent ? parent : this;
  const QString proposed = QDir(documents_folder()).filePath(q(std::string(settings_transfer::DEFAULT_FILE_NAME)));
  const QString chosen = prompts_->save_file(owner, QStringLiteral("Export Settings"), proposed,
                                             QStringLiteral("Orvane settings (*.json)"));
  if (chosen.isEmpty()) return;
  const auto path = _complete_save_path(owner, chosen, QStringLiteral(".json"), QStringLiteral(".json"));
  if (!path) return;
  // The settings are collected through a callback, so the transfer code reads stored values by key
  // without holding the store.
  const nlohmann::json record =
      settings_transfer::export_settings([this](const std::string& key) { return store_.get_meta(key); });
  try {
    file_io::write_replacing(path->toStdString(), settings_transfer::dumps(record));
  } catch (const file_io::FileError& e) {
    prompts_->warning(owner, QStringLiteral("Export failed"), QString::fromUtf8(e.what()));
    return;
  }
  prompts_->information(owner, QStringLiteral("Settings exported"),
                        plural(record.at("settings").size(), "setting", "settings") + QStringLiteral(" saved.\n\n") +
                            *path +
                            QStringLiteral("\n\nUse Settings \u2192 General \u2192 Import settings on another "
                                           "computer to use them there."));
}

std::vector<std::string> MainWindow::import_settings_file(settings_dialog::SettingsDialogBase* settings) {
  // The cast gives both arms of the conditional one type, as the sheet and the window are
  // different widget classes.
  QWidget* owner = settings ? static_cast<QWidget*>(settings) : this;
  const QString path = prompts_->open_file(owner, QStringLiteral("Import Settings"), documents_folder(),
                                           QStringLiteral("Orvane settings (*.json)"));
  if (path.isEmpty()) return {};
  // Values as they stood before the import, nullopt for a key that had none. They must be taken
  // before import_settings runs, because its callback writes straight over them in the store.
  std::map<std::string, std::optional<std::string>> before;
  settings_transfer::ImportResult result;
  try {
    // The size is checked before the file is read, and thrown so that it ends in the same warning
    // as a file that cannot be parsed.
    if (QFileInfo(path).size() > static_cast<qint64>(settings_transfer::MAX_FILE_BYTES))
      throw settings_transfer::SettingsFileError(settings_transfer::TOO_LARGE);
    const nlohmann::json data = settings_transfer::parse_settings_file(settings_transfer::read_limited(path.toStdString()));
    for (const std::string& key : device_keys()) before[key] = store_.get_meta(key);
    // The shortcuts already in use go in as well; settings that clash with one come back in
    // result.taken with the command that holds the keys.
    result = settings_transfer::import_settings(
        data, [this](const std::string& key, const std::string& value) { store_.set_meta(key, value); }, taken_keys());
  } catch (const std::exception& e) {
    const bool ours = dynamic_cast<const file_io::FileError*>(&e) || dynamic_cast<const settings_transfer::SettingsFileError*>(&e);
    // Rethrown with its original type: only file and settings-file errors are worded for this
    // dialog.
    if (!ours) throw;
    prompts_->warning(owner, QStringLiteral("Import failed"),
                      QStringLiteral("Nothing was changed.\n\n") + QString::fromUtf8(e.what()));
    return {};
  }
  // Must come before the sheet is updated: the look, board layout and header shown there are read
  // from what is in force, and this call is what puts the new values in force.
  _apply_device_settings(before);

  // Without an open sheet there is nothing to bring up to date. With one, its controls would
  // otherwise keep the values from when it opened.
  if (settings) {
    settings_dialog::DeviceSettingsShown shown;
    shown.tahoe_look = theme::tahoe();
    shown.dock_rings = prefs::dock_rings(store_.get_meta(std::string(prefs::DOCK_RINGS_KEY)));
    shown.desktop_notifications =
        prefs::desktop_notifications(store_.get_meta(std::string(prefs::DESKTOP_NOTIFICATIONS_KEY)));
    shown.board_layout = board_->layout_mode();
    shown.compact_header = overview_->compact();
    shown.card_density = prefs::card_density(store_.get_meta(std::string(prefs::CARD_DENSITY_KEY)));
    shown.home_view = prefs::home_view(store_.get_meta(std::string(prefs::HOME_VIEW_KEY)));
    shown.search_shortcut = prefs::search_shortcut(store_.get_meta(std::string(prefs::SEARCH_SHORTCUT_KEY)));
    settings->show_device_settings(shown);
  }

  QString text = plural(result.applied.size(), "setting", "settings") + QStringLiteral(" applied.");
  // Applied, skipped and taken are reported apart, so a file can be accepted in part: the good
  // settings hold while the others are named with the reason.
  if (!result.skipped.empty()) {
    QStringList labels;
    for (const std::string& key : result.skipped) labels << q(settings_transfer::label_of(key));
    text += QStringLiteral("\n\nSkipped (values Orvane couldn't read): ") + labels.join(QStringLiteral(", ")) +
            QLatin1Char('.');
  }
  // Both texts go in with one call, so a percent sign within the label is not mistaken for the
  // second marker.
  for (const auto& [key, command] : result.taken)
    text += QStringLiteral("\n\n%1: its keys are already used by %2.").arg(q(settings_transfer::label_of(key)), q(command));
  prompts_->information(owner, QStringLiteral("Settings imported"), text);
  return result.applied;
}

// Brings the window in line with settings already written to the store. Most steps compare the
// stored value with the one in before and run the window's setter only on a difference; the
// calendar mode and the Tahoe look are compared with what is live.
void MainWindow::_apply_device_settings(const std::map<std::string, std::optional<std::string>>& before) {
  auto stored = [this](std::string_view key) { return store_.get_meta(std::string(key)); };
  // Reads the store anew at each call, so it sees what an earlier step wrote. A key absent from
  // before counts as unset: unset then and "1" now is a change, unset both times is not.
  auto changed = [&](std::string_view key) {
    const auto found = before.find(std::string(key));
    return stored(key) != (found == before.end() ? std::nullopt : found->second);
  };

  if (changed(prefs::BOARD_LAYOUT_KEY)) set_board_layout(prefs::board_layout(stored(prefs::BOARD_LAYOUT_KEY)));
  // The setter runs only if the key changed, and its false result leads into the block.
  if (changed(prefs::SEARCH_SHORTCUT_KEY) &&
      !set_search_shortcut(stored(prefs::SEARCH_SHORTCUT_KEY).value_or(std::string()))) {
    // Refused: the stored key goes back to the one in force.
    const auto found = before.find(std::string(prefs::SEARCH_SHORTCUT_KEY));
    store_.set_meta(std::string(prefs::SEARCH_SHORTCUT_KEY), found == before.end() ? std::nullopt : found->second);
  }
  if (changed(prefs::HOME_VIEW_KEY)) set_home_view(prefs::home_view(stored(prefs::HOME_VIEW_KEY)));
  if (changed(prefs::COMPACT_HEADER_KEY)) set_compact_header(prefs::compact_header(stored(prefs::COMPACT_HEADER_KEY)));

  // Only "month" selects the month; unset or any other value falls back to the week.
  const std::string mode = stored("calendar_view") == std::optional<std::string>("month") ? "month" : "week";
  if (mode != calendar_view_->mode) {
    // A calendar on screen switches through set_mode. Off screen, the mode, its switch and the
    // tooltips are set one by one, and all three are needed for them to agree when the page is
    // next opened.
    if (calendar_active_) {
      calendar_view_->set_mode(mode);
    } else {
      calendar_view_->mode = mode;
      calendar_view_->set_switch_value(mode);
      calendar_view_->_update_tooltips();
    }
  }

  const bool tahoe = prefs::tahoe_look(stored(prefs::TAHOE_KEY));
  // The look and the card density share one pass, as both are followed by applying the theme
  // again. They are set first so that the theme is applied with the new values; its id stays the
  // active one.
  if (tahoe != theme::tahoe() || changed(prefs::CARD_DENSITY_KEY)) {
    theme::set_tahoe(tahoe);
    task_card::set_density(prefs::card_density(stored(prefs::CARD_DENSITY_KEY)));
    apply_theme_id(theme::active_theme().toStdString(), false);
  }
  // Runs even if no step above did, which also covers imported settings that have no step of their
  // own here.
  refresh(false);
}

}  // namespace main_window
