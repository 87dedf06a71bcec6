/*
 * Shows release notes as Markdown in two modal sheets that share one kind of pane, made by
 * notes_view() and filled by show_markdown(). ReleaseNotesDialog lists versions on the left, and a
 * change of the current row loads that row's note through _show_row(). WhatsNewCard sums the
 * changes of the releases it is given into tiles and shows their notes together in one pane. Both
 * end through accept(); the card also sets a flag that tells its two ways of accepting apart.
 */
#include "dialogs/notes_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <stdexcept>

#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "system/identity.h"
#include "widgets/key_focus.h"
#include "widgets/markdown_view.h"
#include "widgets/sheet.h"

namespace {

// Built from pointer and length, so the version needs no terminating zero.
QString app_version() { return QString::fromUtf8(identity::VERSION.data(), static_cast<qsizetype>(identity::VERSION.size())); }

QString q(const std::string& s) { return QString::fromStdString(s); }

// The format is fixed to plain text because QLabel would otherwise guess, and could render text
// that looks like markup.
QLabel* plain(const QString& text, const QString& sheet, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(sheet);
  return label;
}

// As the default button it also answers Enter. It accepts the dialog, so a caller sees the same
// result code as for any other accept().
QPushButton* done_button(QDialog* dialog) {
  auto* done = new QPushButton(QStringLiteral("Done"), dialog);
  done->setObjectName(QStringLiteral("primary"));
  done->setMinimumSize(104, 40);
  done->setDefault(true);
  QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
  return done;
}

QString title_sheet() { return QStringLiteral("color: ") + theme::colors().TEXT + QStringLiteral("; font-size: 22px; font-weight: 700;"); }

}  // namespace

namespace notes_dialog {

QTextBrowser* notes_view(const QString& markdown, QWidget* parent) {
  auto* view = new QTextBrowser(parent);
  view->setObjectName(QStringLiteral("releaseNotes"));
  view->setOpenExternalLinks(true);
  // A stop that scrolls by keys (arrows, Page Up and Down, Home, End, Space), ringed round its
  // panel; a click on its text leaves the focus where it was.
  view->setFocusPolicy(Qt::TabFocus);
  key_focus::ring_over(view, {.radius = 14.0, .outset = 3});
  const theme::ThemeTokens& t = theme::current_tokens();
  view->setStyleSheet(QStringLiteral("QTextBrowser#releaseNotes { background: ") + t.panel + QStringLiteral("; color: ") + t.text +
                      QStringLiteral("; border: 1px solid ") + t.line +
                      QStringLiteral("; border-radius: 14px; padding: 10px 12px; font-size: 13px; }"));
  show_markdown(view, markdown);
  return view;
}

// The accent is read at each call, so a note loaded after a theme change gets the new link colour.
void show_markdown(QTextBrowser* view, const QString& markdown) {
  markdown_view::set_markdown(view, markdown, QColor(theme::current_tokens().accent));
}

}  // namespace notes_dialog

ReleaseNotesDialog::ReleaseNotesDialog(QWidget* parent, std::optional<std::vector<release_notes::ReleaseNote>> given)
    : QDialog(parent) {
  sheet::as_sheet(this);
  setWindowTitle(QStringLiteral("What\u2019s new"));
  setModal(true);
  setMinimumSize(640, 520);
  // An engaged but empty list counts as given: it leads to the message for no notes and does not
  // fall back to the desktop notes.
  notes = given ? std::move(*given) : release_notes::desktop_notes();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 18);
  layout->setSpacing(12);
  layout->addWidget(plain(QStringLiteral("What\u2019s new"), title_sheet(), this));
  auto* subtitle = plain(QStringLiteral("You\u2019re on Orvane ") + app_version() + QStringLiteral(". Pick a version to read its notes."),
                         QStringLiteral("color: ") + theme::colors().TEXT_MUTED + QStringLiteral("; font-size: 12px;"), this);
  subtitle->setWordWrap(true);
  layout->addWidget(subtitle);

  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  versions = new QListWidget(this);
  versions->setFixedWidth(190);
  versions->setStyleSheet(QStringLiteral("QListWidget { color: ") + theme::colors().TEXT +
                          QStringLiteral("; font-size: 13px; font-weight: 600; }QListWidget::item { padding: 8px 10px; }"));
  // Starts without a value, which compares unequal to any core, so the first note gets a heading
  // too. Notes of one core must stand next to each other, or their heading would appear again.
  std::optional<std::string> core;
  for (const auto& note : notes) {
    if (note.core() != core) {
      core = note.core();
      auto* heading = new QListWidgetItem(QStringLiteral("Orvane ") + q(*core), versions);
      // Without flags the heading can be neither selected nor reached by the arrow keys.
      heading->setFlags(Qt::NoItemFlags);
      QFont font = heading->font();
      font.setBold(true);
      // Two more in the unit the font is sized in.
      if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() + 2);
      else font.setPixelSize(font.pixelSize() + 2);
      heading->setFont(font);
      heading->setForeground(QColor(theme::colors().TEXT));
      // Each list item needs exactly one entry here, added in the same order, because _show_row()
      // uses the list's row number as the index.
      _rows.emplace_back(std::nullopt);
    }
    QString text = QStringLiteral("   ") + q(note.number());
    // The full version is compared, while the row shows only number().
    if (note.version == identity::VERSION) text += QStringLiteral("  \u00B7  This version");
    auto* item = new QListWidgetItem(text, versions);
    item->setData(Qt::UserRole, q(note.version));
    _rows.emplace_back(note);
  }
  // Its rows show which is chosen, the ring that the keyboard is on the list.
  key_focus::ring_over(versions, {.radius = 12.0, .outset = 3});
  row->addWidget(versions);
  view = notes_dialog::notes_view();
  row->addWidget(view, 1);
  layout->addLayout(row, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(done_button(this));
  layout->addLayout(buttons);

  // Connected after the rows are filled and before one is chosen below, so that the first choice
  // loads its note.
  guarded::guarded_connect(versions, &QListWidget::currentRowChanged, this, [this](int r) { _show_row(r); });
  if (notes.empty()) {
    notes_dialog::show_markdown(view, notes_dialog::NO_NOTES);
    return;
  }
  // The first loop looks for the running version; only if it finds none does the second take the
  // first row with a note. Row 0 is a heading, so that fallback is row 1.
  int opening = -1;
  for (std::size_t i = 0; i < _rows.size() && opening < 0; ++i)
    if (_rows[i] && _rows[i]->version == identity::VERSION) opening = static_cast<int>(i);
  for (std::size_t i = 0; i < _rows.size() && opening < 0; ++i)
    if (_rows[i]) opening = static_cast<int>(i);
  versions->setCurrentRow(opening);
}

// An item without stored data, such as a heading, gives an empty string as well.
QString ReleaseNotesDialog::shown_version() const {
  const QListWidgetItem* item = versions->currentItem();
  return item ? item->data(Qt::UserRole).toString() : QString();
}

// Does nothing for a row out of range, for the -1 Qt sends when no row is current, or for a
// heading; the pane then keeps what it showed.
void ReleaseNotesDialog::_show_row(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= _rows.size() || !_rows[static_cast<std::size_t>(row)]) return;
  const auto& note = *_rows[static_cast<std::size_t>(row)];
  notes_dialog::show_markdown(view, QStringLiteral("## Orvane ") + q(note.number()) + QStringLiteral(" \u00B7 ") +
                                         note.platform_label() + QStringLiteral("\n\n") + note.body());
}

WhatsNewCard::WhatsNewCard(QWidget* parent, const release_notes::ReleaseNote& one, const std::optional<std::string>& since)
    : WhatsNewCard(parent, std::vector<release_notes::ReleaseNote>{one}, since) {}

WhatsNewCard::WhatsNewCard(QWidget* parent, const std::vector<release_notes::ReleaseNote>& given,
                           const std::optional<std::string>& since)
    : QDialog(parent), notes(given) {
  // Must come before notes.front() below, which is undefined on an empty vector.
  if (notes.empty()) throw std::invalid_argument("a What's new card needs at least one release");
  sheet::as_sheet(this);
  setWindowTitle(QStringLiteral("What\u2019s new"));
  setModal(true);
  setMinimumSize(520, 460);
  note = notes.front();
  counts = release_notes::summed_counts(notes);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(22, 20, 22, 18);
  layout->setSpacing(14);
  layout->addWidget(plain(release_notes::arrival_title(notes), title_sheet(), this));
  // With a single release since_label stays null, so test it before use.
  if (notes.size() > 1) {
    since_label = plain(release_notes::since_line(notes, since),
                        QStringLiteral("color: ") + theme::colors().TEXT_MUTED + QStringLiteral("; font-size: 13px;"), this);
    layout->addWidget(since_label);
  }

  const theme::ThemeTokens& t = theme::current_tokens();
  auto* tile_row = new QHBoxLayout;
  tile_row->setSpacing(10);
  // counts.counts is read with the index of KINDS, so the two must keep the same order and length.
  for (std::size_t i = 0; i < release_notes::KINDS.size(); ++i) {
    const QString& kind = release_notes::KINDS[i];
    const int n = counts.counts[i];
    // Rich text holding only a number and a fixed word.
    auto* tile = new QLabel(QStringLiteral("<div style='font-size:28px;font-weight:800'>") + QString::number(n) +
                                QStringLiteral("</div><div style='font-size:12px'>") + kind + QStringLiteral("</div>"),
                            this);
    tile->setTextFormat(Qt::RichText);
    tile->setAlignment(Qt::AlignCenter);
    tile->setMinimumHeight(74);
    tile->setStyleSheet(QStringLiteral("QLabel { background: ") + t.panel + QStringLiteral("; color: ") +
                        (n > 0 ? theme::colors().TEXT : theme::colors().TEXT_MUTED) + QStringLiteral("; border: 1px solid ") +
                        t.line + QStringLiteral("; border-radius: 14px; padding: 8px; }"));
    // Keyed by the kind's text, so two equal kinds would leave only the later tile in the map.
    tiles[kind] = tile;
    tile_row->addWidget(tile, 1);
  }
  layout->addLayout(tile_row);

  view = notes_dialog::notes_view(release_notes::notes_markdown(notes));
  layout->addWidget(view, 1);

  auto* buttons = new QHBoxLayout;
  auto* all = new QPushButton(QStringLiteral("All updates"), this);
  all->setMinimumHeight(40);
  guarded::guarded_connect(all, &QPushButton::clicked, this, [this] { _all(); });
  buttons->addWidget(all);
  buttons->addStretch(1);
  buttons->addWidget(done_button(this));
  layout->addLayout(buttons);
}

void WhatsNewCard::_all() {
  // Set before accept(), which emits its signals at once: a slot on accepted or finished already
  // sees it. After "Done" it is still false.
  show_all = true;
  accept();
}
