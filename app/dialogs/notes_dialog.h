// The release notes in the app: a read-only Markdown pane in the theme's colours, the "What's
// new" sheet that lists the desktop releases by core version, and a one-sheet summary card of
// an update.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QString>
#include <QTextBrowser>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "updates/release_notes.h"

namespace notes_dialog {

inline const QString NO_NOTES = QStringLiteral("Release notes aren\u2019t included in this copy of Orvane.");

// A new pane showing `markdown`; links open in the system browser; it never takes the keyboard.
QTextBrowser* notes_view(const QString& markdown = {}, QWidget* parent = nullptr);
// Loads notes into such a view, its links in the theme's accent.
void show_markdown(QTextBrowser* view, const QString& markdown);

}  // namespace notes_dialog

class ReleaseNotesDialog : public QDialog {
  Q_OBJECT
 public:
  // `notes` newest first; nothing reads the desktop notes of this copy.
  explicit ReleaseNotesDialog(QWidget* parent, std::optional<std::vector<release_notes::ReleaseNote>> notes = std::nullopt);

  // The full version of the note shown; "" when no row is current.
  QString shown_version() const;
  void _show_row(int row);

  std::vector<release_notes::ReleaseNote> notes;
  QListWidget* versions = nullptr;
  // One entry per row: nothing for a core's heading, else the row's note.
  std::vector<std::optional<release_notes::ReleaseNote>> _rows;
  QTextBrowser* view = nullptr;
};

class WhatsNewCard : public QDialog {
  Q_OBJECT
 public:
  // `notes` newest first, at least one (std::invalid_argument otherwise); `since` the version
  // last seen.
  WhatsNewCard(QWidget* parent, const std::vector<release_notes::ReleaseNote>& notes,
               const std::optional<std::string>& since = std::nullopt);
  WhatsNewCard(QWidget* parent, const release_notes::ReleaseNote& note, const std::optional<std::string>& since = std::nullopt);

  // "All updates": closes the card, asking for every update.
  void _all();

  std::vector<release_notes::ReleaseNote> notes;
  release_notes::ReleaseNote note;
  release_notes::ChangeCounts counts;
  bool show_all = false;
  QLabel* since_label = nullptr;
  std::map<QString, QLabel*> tiles;
  QTextBrowser* view = nullptr;
};
