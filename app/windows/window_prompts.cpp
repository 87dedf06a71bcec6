#include "windows/window_prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include "widgets/key_focus.h"
#include "widgets/sheet_messages.h"

namespace main_window {

namespace {

// What QFileDialog's own getters do, but with the sheet in hand: where the desktop offers no
// file sheet of its own, Qt draws one whose lists and tool buttons show no focus, and these
// wear the application's ring.
QString ask_for_file(QWidget* parent, const QString& title, const QString& path, const QString& filter, bool save) {
  QFileDialog dialog(parent, title, path, filter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Once shown: Qt builds its widgets only where it draws the sheet itself.
  QTimer::singleShot(0, &dialog, [&dialog] { key_focus::ring_bare_stops(&dialog); });
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

}  // namespace

QString Prompts::save_file(QWidget* parent, const QString& title, const QString& proposed, const QString& filter) {
  return ask_for_file(parent, title, proposed, filter, true);
}

QString Prompts::open_file(QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
  return ask_for_file(parent, title, folder, filter, false);
}

void Prompts::information(QWidget* parent, const QString& title, const QString& text) {
  sheet::information(parent, title, text);
}

void Prompts::warning(QWidget* parent, const QString& title, const QString& text) { sheet::warning(parent, title, text); }

bool Prompts::confirm(QWidget* parent, const QString& title, const QString& text) {
  return sheet::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

int Prompts::choose(QWidget* parent, const Question& question) {
  return sheet::choose(parent, QMessageBox::Question, question.title, question.text, question.informative,
                       question.buttons);
}

void Prompts::about(QWidget* parent, const QString& title, const QString& text) {
  sheet::about(parent, title, text);
}

QString documents_folder() {
  // Qt reads the desktop's user-dirs.dirs and falls back to ~/Documents, whether or not it is
  // there; a missing folder would leave a file sheet in the working directory, or with the
  // folder's name typed in as the file's.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

}  // namespace main_window
