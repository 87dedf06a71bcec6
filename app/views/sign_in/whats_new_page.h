// The What's new page: the last gate page after an update, or over the app without a gate.
// The version, the New, Improved and Fixed counts since the release last acknowledged, their
// notes (or every release's, on All updates) and Continue, which only reports the press.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTextBrowser>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "updates/release_notes.h"
#include "views/sign_in/whats_new_page_base.h"
#include "widgets/sign_in/login_brand.h"

namespace whats_new_page {

inline const QString CAPTION = QStringLiteral("WHAT'S NEW");
inline const QString CONTINUE = QStringLiteral("Continue");
inline const QString ALL_UPDATES = QStringLiteral("All updates");
inline const QString JUST_THESE = QStringLiteral("Just this update");
inline const QString NO_NOTES = QStringLiteral("No release notes in this copy.");
inline const QString LINK_COLOR = QStringLiteral("#9CCBFF");

inline const QString TILE_STYLE = QStringLiteral(
    "QFrame#gateTile { background: rgba(255, 255, 255, 0.06); border: 1px solid rgba(255, 255, 255, 0.14); "
    "border-radius: 14px; }");
inline const QString LINK_CSS = QStringLiteral("a { color: #D6D6DC; text-decoration: underline; }");
inline const QString NOTES_STYLE =
    QStringLiteral(
        "QTextBrowser#gateNotes { background: rgba(255, 255, 255, 0.04); color: %1; border: 1px solid rgba(255, 255, "
        "255, 0.12); border-radius: 14px; padding: 8px 10px; font-size: 13px; }")
        .arg(login_brand::INK) +
    QStringLiteral(
        "QTextBrowser#gateNotes QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px; } "
        "QTextBrowser#gateNotes QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.28); border-radius: 3px; "
        "min-height: 24px; } QTextBrowser#gateNotes QScrollBar::add-line, QTextBrowser#gateNotes QScrollBar::sub-line { "
        "height: 0; } QTextBrowser#gateNotes QScrollBar::add-page, QTextBrowser#gateNotes QScrollBar::sub-page { "
        "background: none; }");

// The sheets of a tile's name and of its count (bright above zero, muted at zero).
QString name_style();
QString count_style(int count);
// The page's one sheet: the gate page's, then the tiles, their names and the notes pane by
// object name. A count keeps a sheet of its own, set as its number changes.
const QString& page_sheet();

// The pane's text: one note's body alone, else each note under its "# Orvane x.y.z" heading.
QString _markdown(const std::vector<release_notes::ReleaseNote>& notes);
// Loads Markdown into the pane, draws every link in LINK_COLOR and scrolls to the top.
void _set_markdown(QTextBrowser* view, const QString& text);

}  // namespace whats_new_page

class WhatsNewPage : public views::WhatsNewPageBase {
  Q_OBJECT
 public:
  static constexpr int CARD_WIDTH = 560;
  static constexpr int NOTES_HEIGHT = 250;

  explicit WhatsNewPage(QWidget* parent = nullptr);

  void set_notes(const std::vector<release_notes::ReleaseNote>& notes, const std::optional<std::string>& since) override;
  // Between this page's notes and every desktop release, read afresh.
  void toggle_all();
  QWidget* primary_widget() override { return continue_button; }

  std::vector<release_notes::ReleaseNote> notes;
  std::optional<std::string> since;
  release_notes::ChangeCounts counts;
  bool showing_all = false;

  QLabel* caption = nullptr;
  QLabel* title = nullptr;
  QLabel* since_label = nullptr;
  std::map<QString, QLabel*> tiles;
  std::map<QString, QLabel*> tile_names;
  QTextBrowser* view = nullptr;
  QPushButton* all_button = nullptr;
  QPushButton* continue_button = nullptr;
};
