// The release notes sheet (its rows by core version, the opening row, the pane) and the What's
// new card (title, span, tiles, pane and how it closes).
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "dialogs/notes_dialog.h"
#include "look/theme.h"
#include "system/identity.h"
#include "tests/support/url_catcher.h"

namespace {

using release_notes::ReleaseNote;

// Two entries under New, none under Improved and three under Fixed; the card tests rely on these
// counts. The link is the one clicked in the pane test.
const ReleaseNote N176{"1.7.6", "# Orvane 1.7.6\n\n## New\n- A [link](https://example.org/notes)\n- B\n## Fixed\n- C\n- D\n- E\n"};
const ReleaseNote N175{"1.7.5", "# Orvane 1.7.5\n\n## Fixed\n- F\n"};
const ReleaseNote N163{"1.6.3", "# Orvane 1.6.3\n\n## Improved\n- G\n"};

// Finds a button by its exact text and gives null when there is none.
QPushButton* button(QDialog& d, const QString& text) {
  for (auto* b : d.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST(ReleaseNotesDialog, RowsGroupTheVersionsUnderTheirCore) {
  QWidget parent;
  ReleaseNotesDialog d(&parent, std::vector<ReleaseNote>{N176, N175, N163});
  // Each core version gets a heading, with its releases indented below it. Only the release equal
  // to the running version carries the extra words.
  const QStringList texts = {"Orvane 1.7", "   1.7.6  \u00B7  This version", "   1.7.5", "Orvane 1.6", "   1.6.3"};
  ASSERT_EQ(d.versions->count(), texts.size());
  // _rows runs parallel to the list widget: one entry per row, empty for a heading. A row number
  // can therefore index both.
  ASSERT_EQ(d._rows.size(), static_cast<std::size_t>(texts.size()));
  for (int i = 0; i < texts.size(); ++i) {
    QListWidgetItem* item = d.versions->item(i);
    EXPECT_EQ(item->text(), texts[i]);
    const bool heading = i == 0 || i == 3;
    EXPECT_EQ(d._rows[static_cast<std::size_t>(i)].has_value(), !heading);
    // Without flags a heading can be neither selected nor enabled, so the user cannot choose a row
    // that has no note.
    EXPECT_EQ(item->flags() == Qt::NoItemFlags, heading);
    EXPECT_EQ(item->font().bold(), heading);
  }
  EXPECT_EQ(*d._rows[2], N175);
  EXPECT_EQ(d.versions->item(2)->data(Qt::UserRole).toString(), "1.7.5");
  const QFont base = d.versions->item(1)->font();
  const QFont head = d.versions->item(0)->font();
  // pointSizeF() is not positive for a font sized in pixels, so the two-unit difference is then
  // measured in pixels.
  if (base.pointSizeF() > 0) {
    EXPECT_DOUBLE_EQ(head.pointSizeF(), base.pointSizeF() + 2);
  } else {
    EXPECT_EQ(head.pixelSize(), base.pixelSize() + 2);
  }
  EXPECT_EQ(d.windowTitle(), "What\u2019s new");
  EXPECT_TRUE(d.isModal());
}

TEST(ReleaseNotesDialog, OpensOnTheRunningVersionAndShowsTheChosenNote) {
  // The rows expected here rest on the running version being the newest note. Stopping at once
  // makes a changed version plain, instead of a string of odd failures below.
  ASSERT_EQ(identity::VERSION, "1.7.6");
  QWidget parent;
  ReleaseNotesDialog d(&parent, std::vector<ReleaseNote>{N176, N175, N163});
  // Row 0 is the heading of 1.7, so the running version sits at row 1.
  EXPECT_EQ(d.versions->currentRow(), 1);
  EXPECT_EQ(d.shown_version(), "1.7.6");
  EXPECT_TRUE(d.view->toMarkdown().startsWith("## Orvane 1.7.6 \u00B7 Desktop"));
  // The note's own title line is replaced by the sheet's heading and must not appear a second
  // time.
  EXPECT_FALSE(d.view->toPlainText().contains("# Orvane 1.7.6\n"));

  // Kept to show that a heading, a negative row and a row past the end all leave the pane as it
  // was.
  const QString before = d.view->toMarkdown();
  d._show_row(0);  // a heading
  d._show_row(-1);
  d._show_row(99);
  EXPECT_EQ(d.view->toMarkdown(), before);

  // The pane is scrolled to its end before each choice, so a new note has to bring it back to the
  // top. Row 4 and then row 2 are both real changes of row, and ending on 2 leaves 1.7.5 for the
  // checks below.
  for (int row : {4, 2}) {
    d.view->verticalScrollBar()->setValue(d.view->verticalScrollBar()->maximum());
    d.versions->setCurrentRow(row);
    EXPECT_EQ(d.view->verticalScrollBar()->value(), 0);
  }
  EXPECT_EQ(d.shown_version(), "1.7.5");
  EXPECT_TRUE(d.view->toPlainText().contains("F"));

  ReleaseNotesDialog older(&parent, std::vector<ReleaseNote>{N175, N163});
  EXPECT_EQ(older.versions->currentRow(), 1);  // the newest version row
  EXPECT_EQ(older.shown_version(), "1.7.5");
}

TEST(ReleaseNotesDialog, AnEmptyListSaysSo) {
  QWidget parent;
  ReleaseNotesDialog d(&parent, std::vector<ReleaseNote>{});
  EXPECT_EQ(d.versions->count(), 0);
  // With no row to open on there is no shown version, and the pane carries a sentence instead of a
  // note.
  EXPECT_EQ(d.shown_version(), "");
  EXPECT_EQ(d.view->toPlainText(), "Release notes aren\u2019t included in this copy of Orvane.");
}

// The pane is a stop of Tab's road only (a click on its text leaves the focus on the list) and
// scrolls by keys.
TEST(ReleaseNotesDialog, ThePaneScrollsByKeysAndHandsLinksOn) {
  QWidget parent;
  {
    // This sheet lives in its own block because its pane is filled with other text. The link is
    // tried on a fresh one.
    ReleaseNotesDialog d(&parent, std::vector<ReleaseNote>{N176});
    EXPECT_EQ(d.view->focusPolicy(), Qt::TabFocus);
    d.resize(640, 520);
    d.show();
    // Eighty paragraphs are more than the pane can show at this size, which gives the keys
    // something to scroll.
    notes_dialog::show_markdown(d.view, QStringLiteral("A line of the notes.\n\n").repeated(80));
    // Lets the layout settle, so that the scroll bar has its range before it is read.
    QCoreApplication::processEvents();
    QScrollBar* bar = d.view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QTest::keyClick(d.view, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->pageStep());
    QTest::keyClick(d.view, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(d.view, Qt::Key_Up);
    EXPECT_LT(bar->value(), bar->maximum());
    QTest::keyClick(d.view, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
  }
  ReleaseNotesDialog d(&parent, std::vector<ReleaseNote>{N176});
  EXPECT_EQ(d.view->objectName(), "releaseNotes");
  EXPECT_TRUE(d.view->openExternalLinks());
  // Has to exist before the click, as the opened address is read from its list.
  app_testing::UrlCatcher catcher;
  parent.resize(800, 700);
  d.show();
  QCoreApplication::processEvents();
  QTextCursor at = d.view->document()->find(QStringLiteral("link"));
  ASSERT_FALSE(at.isNull());
  // find() selects the word; one character further in, the cursor is inside the link and not at
  // its edge, so the click surely lands on it.
  at.setPosition(at.selectionStart() + 1);
  const QPoint point = d.view->cursorRect(at).center();
  // cursorRect() is in viewport coordinates, so the click goes to the viewport and not to the
  // pane.
  QTest::mouseClick(d.view->viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl("https://example.org/notes")});
  EXPECT_EQ(d.shown_version(), "1.7.6");  // the pane keeps its note
}

TEST(WhatsNewCard, OneNoteShowsItsCountsAndBody) {
  QWidget parent;
  WhatsNewCard card(&parent, N176, std::string("1.7.0"));
  // A single note needs no line about a span, even though an earlier version was given.
  EXPECT_EQ(card.since_label, nullptr);
  // The order is New, Improved, Fixed.
  EXPECT_EQ(card.counts.counts, (std::array<int, 3>{2, 0, 3}));
  const QString muted = theme::colors().TEXT_MUTED, text = theme::colors().TEXT;
  // A tile that counts zero is muted; the others keep the normal text colour.
  EXPECT_TRUE(card.tiles.at("Improved")->styleSheet().contains("color: " + muted));
  EXPECT_TRUE(card.tiles.at("New")->styleSheet().contains("color: " + text));
  EXPECT_TRUE(card.tiles.at("Fixed")->text().contains(">3<"));
  EXPECT_FALSE(card.view->toPlainText().contains("Orvane 1.7.6"));
  // A list of one note has to give the same card as the note itself, while an empty list is
  // refused by an exception because there is nothing to show.
  WhatsNewCard listed(&parent, std::vector<ReleaseNote>{N176});
  EXPECT_EQ(listed.notes, card.notes);
  EXPECT_EQ(listed.view->toMarkdown(), card.view->toMarkdown());
  EXPECT_THROW(WhatsNewCard(&parent, std::vector<ReleaseNote>{}), std::invalid_argument);
}

TEST(WhatsNewCard, SeveralNotesNameTheirSpanAndSumTheirCounts) {
  QWidget parent;
  // Newest first, which the body must keep. The counts add up over the notes: New 1 + 1 = 2,
  // Improved 0, Fixed 1.
  const std::vector<ReleaseNote> three = {{"1.7.0", "## New\n- a"}, {"1.6.4", "## New\n- b"}, {"1.6.3", "## Fixed\n- c"}};
  // The line names the version given. When that is missing or empty it falls back to the oldest
  // note, here 1.6.3.
  const std::pair<std::optional<std::string>, QString> spans[] = {
      {"1.6.2", "Everything since 1.6.2: 3 updates"}, {std::nullopt, "Everything since 1.6.3: 3 updates"}, {"", "Everything since 1.6.3: 3 updates"}};
  for (const auto& [since, line] : spans) {
    WhatsNewCard card(&parent, three, since);
    ASSERT_NE(card.since_label, nullptr);
    EXPECT_EQ(card.since_label->text(), line);
    EXPECT_EQ(card.counts.counts, (std::array<int, 3>{2, 0, 1}));
    EXPECT_TRUE(card.tiles.at("Improved")->text().contains(">0<"));
    const QString md = card.view->toMarkdown();
    EXPECT_LT(md.indexOf("# Orvane 1.7.0"), md.indexOf("# Orvane 1.6.4"));
    EXPECT_LT(md.indexOf("# Orvane 1.6.4"), md.indexOf("# Orvane 1.6.3"));
  }
}

TEST(WhatsNewCard, ClosingTellsWhetherEveryUpdateWasAskedFor) {
  QWidget parent;
  // "All updates" and "Done" both accept, so the result alone cannot tell them apart; show_all
  // does.
  struct Case {
    const char* how;
    int result;
    bool all;
  } cases[] = {{"All updates", QDialog::Accepted, true}, {"Done", QDialog::Accepted, false}, {"Escape", QDialog::Rejected, false}};
  for (const auto& c : cases) {
    WhatsNewCard card(&parent, N176);
    // open() returns at once, unlike exec(), so the test can press the button or key itself.
    card.open();
    if (QString(c.how) == "Escape") QTest::keyClick(&card, Qt::Key_Escape);
    else button(card, c.how)->click();
    EXPECT_EQ(card.result(), c.result) << c.how;
    EXPECT_EQ(card.show_all, c.all) << c.how;
  }
}

}  // namespace
