// The What's new page: its title, since line and tiles from the notes, the pane's text and
// link colour, the toggle to every release and back, and Continue.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTextBlock>
#include <QScrollBar>

#include <filesystem>
#include <fstream>

#include "system/identity.h"
#include "tests/support/app_test_support.h"
#include "views/sign_in/whats_new_page.h"

namespace {

namespace fs = std::filesystem;
using release_notes::ReleaseNote;

// Counts per note in the order New, Improved, Fixed: 2, 0, 1 here, then 0, 1, 1 and 1, 0, 0 for
// the next two. The link in the last note stands outside the list and is not counted.
const ReleaseNote N170{"1.7.0", "# Orvane 1.7.0\n\n## New\n- One [link](https://example.org/a)\n- Two\n## Fixed\n- Three\n"};
const ReleaseNote N164{"1.6.4", "# Orvane 1.6.4\n\n## Improved\n- Four\n## Fixed\n- Five\n"};
const ReleaseNote N163{"1.6.3", "# Orvane 1.6.3\n\n## New\n- Six\n\nSee [the site](https://example.org/b).\n"};

// The page is a member, so it is built before SetUp() names the notes folder; the full list
// therefore has to be read when it is asked for, not at construction. Declared after the folder,
// the page is also destroyed before it.
class WhatsNewPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These two releases are in none of the notes passed to set_notes(), so their words in the
    // pane show that the full list is on display.
    std::ofstream(notes.file("v1.7.6.md")) << "# Orvane 1.7.6\n\n## New\n- Latest\n";
    std::ofstream(notes.file("v1.7.5.md")) << "# Orvane 1.7.5\n\n## Fixed\n- Older [x](https://example.org/c)\n";
    release_notes::_override_notes_dir(std::optional<fs::path>(notes.path()));
  }
  // The override outlives the fixture, so it is lifted here before the temporary folder goes away.
  void TearDown() override { release_notes::_override_notes_dir(std::nullopt); }

  // Text of each count tile, and whether it is drawn muted.
  std::vector<std::pair<QString, bool>> tiles() {
    std::vector<std::pair<QString, bool>> out;
    // The result follows the order of KINDS, which the expected lists below rely on; at() throws
    // if a kind has no tile.
    for (const QString& kind : release_notes::KINDS) {
      QLabel* l = page.tiles.at(kind);
      out.emplace_back(l->text(), l->styleSheet().contains(login_brand::INK_MUTED));
    }
    return out;
  }
  // Colours of every anchor fragment in the pane.
  std::vector<QColor> link_colours() {
    std::vector<QColor> out;
    // Qt splits each block into fragments of uniform format, so a link with one format throughout
    // comes out as one entry.
    for (QTextBlock b = page.view->document()->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isAnchor()) out.push_back(it.fragment().charFormat().foreground().color());
    return out;
  }

  app_testing::TempDir notes;
  WhatsNewPage page;
};

TEST_F(WhatsNewPageTest, OneNoteShowsItsVersionCountsAndBody) {
  page.set_notes({N170}, "1.6.2");
  EXPECT_EQ(page.objectName(), "WhatsNewPage");
  EXPECT_EQ(page.card_width(), 560);
  EXPECT_EQ(page.caption->text(), "WHAT'S NEW");
  EXPECT_EQ(page.title->text(), "Orvane 1.7.0 is here");
  EXPECT_EQ(page.since_label->text(), "");
  // A single note gets no since line, even though an earlier version is given.
  EXPECT_TRUE(page.since_label->isHidden());
  EXPECT_EQ(tiles(), (std::vector<std::pair<QString, bool>>{{"2", false}, {"0", true}, {"1", false}}));
  EXPECT_EQ(page.counts.counts, (std::array<int, 3>{2, 0, 1}));
  EXPECT_FALSE(page.view->toPlainText().contains("Orvane 1.7.0"));  // no heading of its own
  EXPECT_TRUE(page.view->toPlainText().contains("Three"));
  EXPECT_EQ(page.title->textFormat(), Qt::PlainText);
}

TEST_F(WhatsNewPageTest, SeveralNotesSumTheirCountsUnderOneSpan) {
  page.set_notes({N170, N164, N163}, "1.6.2");
  EXPECT_EQ(page.since_label->text(), "Everything since 1.6.2: 3 updates");
  EXPECT_FALSE(page.since_label->isHidden());
  // The tiles add up the three notes: 2 + 0 + 1 New, 0 + 1 + 0 Improved and 1 + 1 + 0 Fixed.
  EXPECT_EQ(tiles(), (std::vector<std::pair<QString, bool>>{{"3", false}, {"1", false}, {"2", false}}));
  const QString text = page.view->toPlainText();
  EXPECT_LT(text.indexOf("Orvane 1.7.0"), text.indexOf("Orvane 1.6.4"));
  EXPECT_LT(text.indexOf("Orvane 1.6.4"), text.indexOf("Orvane 1.6.3"));
  // With no earlier version to name, the line falls back to the last note in the list, 1.6.3,
  // instead of 1.6.2.
  page.set_notes({N170, N164, N163}, std::nullopt);
  EXPECT_EQ(page.since_label->text(), "Everything since 1.6.3: 3 updates");
}

TEST_F(WhatsNewPageTest, AnEmptyListNamesTheRunningVersionWithMutedZeros) {
  // Filling the page first shows that the empty list clears the old title, counts and text.
  page.set_notes({N170, N164}, "1.6.2");
  page.set_notes({}, std::nullopt);
  EXPECT_EQ(page.title->text(), QStringLiteral("Orvane ") + QString::fromUtf8(identity::VERSION.data()) + " is here");
  EXPECT_TRUE(page.since_label->isHidden());
  EXPECT_EQ(tiles(), (std::vector<std::pair<QString, bool>>{{"0", true}, {"0", true}, {"0", true}}));
  EXPECT_TRUE(page.view->toPlainText().isEmpty());
}

TEST_F(WhatsNewPageTest, TheToggleShowsEveryReleaseAndComesBack) {
  page.set_notes({N170}, std::nullopt);
  const QString own = page.view->toPlainText();
  page.toggle_all();
  EXPECT_TRUE(page.showing_all);
  EXPECT_EQ(page.all_button->text(), "Just this update");
  EXPECT_TRUE(page.view->toPlainText().contains("Orvane 1.7.6"));
  EXPECT_TRUE(page.view->toPlainText().contains("Older"));
  EXPECT_EQ(page.title->text(), "Orvane 1.7.0 is here");  // the rest stays
  page.toggle_all();
  EXPECT_FALSE(page.showing_all);
  EXPECT_EQ(page.all_button->text(), "All updates");
  EXPECT_EQ(page.view->toPlainText(), own);

  page.all_button->click();
  // New notes arriving while the full list is open close it and put the button's text back.
  page.set_notes({N164}, std::nullopt);
  EXPECT_FALSE(page.showing_all);
  EXPECT_EQ(page.all_button->text(), "All updates");
  EXPECT_TRUE(page.view->toPlainText().contains("Four"));

  // With no notes folder to read, the full list becomes a plain sentence, and the button still
  // switches over.
  release_notes::_override_notes_dir(std::optional<fs::path>());
  page.toggle_all();
  EXPECT_EQ(page.view->toPlainText(), "No release notes in this copy.");
  EXPECT_EQ(page.all_button->text(), "Just this update");
}

TEST_F(WhatsNewPageTest, EveryLinkIsLightAndEachLoadStartsAtTheTop) {
  page.resize(900, 900);
  std::string many = "# Orvane 1.7.0\n\n## New\n";
  // Eighty items overflow the pane so that it can scroll, and the bold text beside each link gives
  // the fragments different formats.
  for (int i = 0; i < 80; ++i) many += "- Item [link " + std::to_string(i) + "](https://example.org/" + std::to_string(i) + ") **bold** tail\n";
  page.set_notes({{"1.7.0", QString::fromStdString(many)}, N163}, std::nullopt);
  page.show();
  // Without a scroll range the position would be 0 in any case and the checks below would prove
  // nothing.
  ASSERT_GT(page.view->verticalScrollBar()->maximum(), 0);
  for (int round = 0; round < 3; ++round) {
    const auto colours = link_colours();
    // Rounds 0 and 2 show the page's own notes, with 80 links and one more from the second note;
    // round 1 shows the full list.
    EXPECT_EQ(colours.size(), round == 1 ? 1u : 81u);  // every release's notes hold one link
    for (const QColor& c : colours) EXPECT_EQ(c, QColor("#9CCBFF"));
    EXPECT_EQ(page.view->verticalScrollBar()->value(), 0);
    // Scrolling to the end before the toggle means that a position of 0 in the next round must
    // come from the new load.
    page.view->verticalScrollBar()->setValue(page.view->verticalScrollBar()->maximum());
    page.toggle_all();
  }
  EXPECT_TRUE(page.view->openExternalLinks());
  EXPECT_EQ(page.view->focusPolicy(), Qt::ClickFocus);
  EXPECT_EQ(page.view->height(), WhatsNewPage::NOTES_HEIGHT);
}

TEST_F(WhatsNewPageTest, ContinueReportsEachPressAndKeepsTheKeyboard) {
  page.set_notes({N170}, std::nullopt);
  // The signal is declared in the base class, so the spy has to name it through that class.
  QSignalSpy continued(&page, &views::WhatsNewPageBase::continued);
  page.continue_button->click();
  page.continue_button->click();
  EXPECT_EQ(continued.count(), 2);
  EXPECT_EQ(page.primary_widget(), page.continue_button);
}

}  // namespace
