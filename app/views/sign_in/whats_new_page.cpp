/*
 * Lays out the card of release counts and notes, then fills it in a separate step. The constructor
 * leaves the title, the since line and the notes pane empty until set_notes stores a list of
 * releases and writes all of them from it. toggle_all then swaps only the pane between that stored
 * list and all desktop releases. showing_all, the button's text and the pane's content have to
 * change together, and set_notes puts all three back to the page's own notes.
 */
#include "views/sign_in/whats_new_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

#include "shell/guarded_connect.h"
#include "widgets/markdown_view.h"
#include "widgets/style_sheet.h"

namespace whats_new_page {

// Declarations without a selector: page_sheet wraps them in the braces of the tile name's rule.
QString name_style() {
  return QStringLiteral("color: ") + gate_page::SOFT +
         QStringLiteral("; font-size: 12px; background: transparent; border: none;");
}

QString count_style(int count) {
  // A count of 3 gets the bright ink, 0 the muted one; size and weight stay the same, so the tiles
  // keep their look as numbers change.
  return QStringLiteral("color: ") + (count > 0 ? login_brand::INK : login_brand::INK_MUTED) +
         QStringLiteral("; font-size: 26px; font-weight: 800; background: transparent; border: none;");
}

const QString& page_sheet() {
  static const QString sheet = gate_page::page_sheet() + TILE_STYLE + QStringLiteral("#gateTileName, #gateTileName * { ") +
                               name_style() + QStringLiteral(" }") + NOTES_STYLE;
  return sheet;
}

QString _markdown(const std::vector<release_notes::ReleaseNote>& notes) { return release_notes::notes_markdown(notes); }

void _set_markdown(QTextBrowser* view, const QString& text) {
  markdown_view::set_markdown(view, text, QColor(LINK_COLOR));
}

}  // namespace whats_new_page

using namespace whats_new_page;

WhatsNewPage::WhatsNewPage(QWidget* parent) : WhatsNewPageBase(parent, CARD_WIDTH, whats_new_page::page_sheet()) {
  setObjectName(QStringLiteral("WhatsNewPage"));
  setAccessibleName(QStringLiteral("What's new in Orvane"));

  caption = _label(CAPTION, QStringLiteral("caption"), Qt::AlignLeft, true, card);
  card_layout->addWidget(caption);
  card_layout->addSpacing(6);
  title = _label({}, QStringLiteral("card-title"), Qt::AlignLeft, true, card);
  card_layout->addWidget(title);
  card_layout->addSpacing(4);
  since_label = _label({}, QStringLiteral("body"), Qt::AlignLeft, true, card);
  card_layout->addWidget(since_label);
  card_layout->addSpacing(12);

  auto* tile_row = new QHBoxLayout;
  tile_row->setSpacing(10);
  // One tile per kind, in the order of KINDS. The labels are stored under the kind's name, and
  // set_notes finds them again by it.
  for (const QString& kind : release_notes::KINDS) {
    auto* tile = new QFrame;
    tile->setObjectName(QStringLiteral("gateTile"));
    tile->setMinimumHeight(68);
    auto* inside = new QVBoxLayout(tile);
    inside->setContentsMargins(8, 8, 8, 8);
    inside->setSpacing(0);
    auto* count = new QLabel(QStringLiteral("0"), tile);
    auto* name = new QLabel(kind, tile);
    for (QLabel* label : {count, name}) {
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignCenter);
      inside->addWidget(label);
    }
    // The page's sheet styles the name through this object name. The count gets none, as set_notes
    // gives it a sheet of its own.
    name->setObjectName(QStringLiteral("gateTileName"));
    tiles[kind] = count;
    tile_names[kind] = name;
    tile_row->addWidget(tile, 1);
  }
  card_layout->addLayout(tile_row);
  card_layout->addSpacing(12);

  view = new QTextBrowser;
  view->setObjectName(QStringLiteral("gateNotes"));
  view->setOpenExternalLinks(true);
  // A document applies its default sheet to HTML loaded later, not to what it already holds, so
  // this comes before any notes.
  view->document()->setDefaultStyleSheet(LINK_CSS);
  QPalette palette = view->palette();
  palette.setColor(QPalette::Link, QColor(LINK_COLOR));
  view->setPalette(palette);
  // Long notes scroll inside the pane instead of stretching the card.
  view->setFixedHeight(NOTES_HEIGHT);
  // Tab skips the pane and stays with the buttons; a click still gives it the keyboard, for
  // scrolling or copying.
  view->setFocusPolicy(Qt::ClickFocus);
  card_layout->addWidget(view);
  card_layout->addSpacing(16);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  all_button = _button(ALL_UPDATES, QStringLiteral("ghost"));
  continue_button = _button(CONTINUE, QStringLiteral("primary"));
  buttons->addWidget(all_button);
  buttons->addStretch(1);
  buttons->addWidget(continue_button);
  card_layout->addLayout(buttons);

  guarded::guarded_connect(all_button, &QPushButton::clicked, this, [this] { toggle_all(); });
  connect(continue_button, &QPushButton::clicked, this, &WhatsNewPage::continued);
}

void WhatsNewPage::set_notes(const std::vector<release_notes::ReleaseNote>& given, const std::optional<std::string>& seen) {
  notes = given;
  since = seen;
  // A page left on All updates starts again with its own notes, so flag and button text go back
  // together.
  showing_all = false;
  all_button->setText(ALL_UPDATES);

  title->setText(release_notes::arrival_title(notes));
  since_label->setText(release_notes::since_line(notes, since));
  // One release, or none, hides the line; two or more show it.
  since_label->setVisible(notes.size() > 1);

  counts = release_notes::summed_counts(notes);
  for (std::size_t i = 0; i < release_notes::KINDS.size(); ++i) {
    // counts.counts and KINDS run in step: index i means the same kind in both. at() finds each
    // label because the constructor filled the map from the same KINDS.
    QLabel* label = tiles.at(release_notes::KINDS[i]);
    label->setText(QString::number(counts.counts[i]));
    widgets::set_style_sheet(label, count_style(counts.counts[i]));
  }

  _set_markdown(view, _markdown(notes));
  // The since line may just have appeared or gone, which changes the height a visible card needs.
  if (isVisible()) fit_card();
}

void WhatsNewPage::toggle_all() {
  showing_all = !showing_all;
  if (showing_all) {
    // Only the pane changes: title, since line and tiles still describe the stored notes. With no
    // releases to list, NO_NOTES keeps the pane from being blank.
    QString text = release_notes::notes_markdown(release_notes::desktop_notes(), true);
    if (text.isEmpty()) text = NO_NOTES;
    _set_markdown(view, text);
    all_button->setText(JUST_THESE);
  } else {
    _set_markdown(view, _markdown(notes));
    all_button->setText(ALL_UPDATES);
  }
}
