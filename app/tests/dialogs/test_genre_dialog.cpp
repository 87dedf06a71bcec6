// The list sheet: the colour it proposes for a new list, the ringed swatch, the name checks,
// the switches and the ends other than Save.
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/genre_dialog.h"
#include "tests/dialogs/dialog_test_support.h"
#include "widgets/settings/color_dot.h"
#include "widgets/switch.h"

namespace {

using dialog_testing::genre;

class GenreSheet : public dialog_testing::SheetTest {};

// The reader keeps its own copy of the colours, since it is called after this function has
// returned. The lists share one id and name because only their colours matter here.
dialogs::GenresReader lists_of(std::vector<const char*> colors) {
  return [colors] {
    std::vector<models::Genre> out;
    for (const char* c : colors) out.push_back(genre("g", "List", c));
    return out;
  };
}

// Joins the colours of all ringed swatches. No ring gives an empty string, and two rings give a
// text longer than one colour, so comparing with a single colour also proves that just one swatch
// is ringed.
QString ringed(const dialogs::GenreDialog& d) {
  QString found;
  for (const ColorDot* s : d._swatches)
    if (s->ringed) found += s->colour;
  return found;
}

TEST_F(GenreSheet, ANewListIsProposedTheFirstFreeColour) {
  // The return type has to be written out: a lambda that only throws would be deduced as void and
  // would not convert to the reader's type.
  const dialogs::GenresReader failing = []() -> std::vector<models::Genre> { throw std::runtime_error("locked"); };
  const std::vector<const char*> palette = {"#4A9FFF", "#F06292", "#FFB74D", "#81C784", "#BA68C8",
                                            "#4DD0E1", "#FF8A65", "#A1887F", "#7986CB", "#AED581"};
  // The ten palette colours and one off the palette, so that the number of used colours goes past
  // the size of the palette.
  std::vector<const char*> eleven = palette;
  eleven.push_back("#123456");
  struct Case {
    const char* what;
    dialogs::GenresReader reader;
    const char* want;
  };
  // The proposal is the first palette colour that no list uses: with #FFB74D and #4A9FFF taken,
  // that is #F06292 at index 1. A lower-case #4a9fff still counts as taken, and an empty colour
  // takes nothing. When none is free the choice wraps round, in step with 10 % 10 = 0 for ten
  // colours and 11 % 10 = 1 for eleven. A reader that is unset or throws counts as no lists.
  const std::vector<Case> cases = {
      {"no lists", lists_of({}), "#4A9FFF"},
      {"no reader", {}, "#4A9FFF"},
      {"a failing reader", failing, "#4A9FFF"},
      {"Personal and School", lists_of({"#FFB74D", "#4A9FFF"}), "#F06292"},
      {"letter case aside", lists_of({"#4a9fff", "#F06292"}), "#FFB74D"},
      {"empty colours", lists_of({"", "#4A9FFF"}), "#F06292"},
      {"all ten", lists_of(palette), "#4A9FFF"},
      {"eleven colours", lists_of(eleven), "#F06292"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs::GenreDialog d(&window, {}, c.reader);
    // The value to be saved and the ring on screen are checked apart, as they must agree.
    EXPECT_EQ(d.values().color, c.want);
    EXPECT_EQ(ringed(d), QString::fromUtf8(c.want));
  }
  // Given colours are used as they are, without asking the reader.
  EXPECT_EQ(dialogs::_first_free_color(failing, std::set<std::string>{"#4A9FFF"}), "#F06292");
  dialogs::GenreDialog d(&window, {}, lists_of({"#FFB74D", "#4A9FFF"}));
  EXPECT_EQ(d._swatches.size(), 10);
  EXPECT_EQ(d._swatches[1]->colour, QStringLiteral("#F06292"));
  // The swatches follow the palette's order, so index 3 is #81C784. The click has to take the ring
  // off #F06292 as well as put it on the new swatch.
  d._swatches[3]->click();
  EXPECT_EQ(d.values().color, "#81C784");
  EXPECT_EQ(ringed(d), QStringLiteral("#81C784"));
}

TEST_F(GenreSheet, AColourOffThePaletteRingsNoneAndComesBackUnchanged) {
  // The second colour differs from a palette entry in letter case only. The ring needs an exact
  // match, unlike the search for a free colour, and the value must not be rewritten in the
  // palette's spelling.
  for (const char* color : {"#123456", "#4a9fff"}) {
    SCOPED_TRACE(color);
    dialogs::GenreDialog d(&window, {.genre = genre("g1", "Home", color)});
    EXPECT_TRUE(ringed(d).isEmpty());
    EXPECT_EQ(d.values().color, color);
  }
}

TEST_F(GenreSheet, NameChecks) {
  // Clearing first makes the field's text come from this insert alone. Without it the last check
  // of this test could pass on the 400 emoji left by the one before.
  auto paste = [](dialogs::GenreDialog& d, const QString& text) {
    d.name->clear();
    d.name->insert(text);
  };
  // U+1F331 takes two QChars, so 401 of them make 802 units and left(800) is exactly 400 whole
  // emoji.
  QString emoji;
  for (int i = 0; i < 401; ++i) emoji += QString::fromUcs4(U"\U0001F331", 1);
  struct Case {
    const char* what;
    QString name;
    QString warning;  // empty: accepted
    std::string saved;
  };
  // The 200 characters are counted after the blanks at the ends are dropped: 203 typed characters
  // pass in the last case, while 201 letters do not. The field itself lets more in, so the limit
  // is enforced on saving.
  const std::vector<Case> cases = {
      {"blank", QStringLiteral("   "), QStringLiteral("A list name is required."), ""},
      {"201", QString(201, QChar('a')), QStringLiteral("A list name can be up to 200 characters."), ""},
      {"200 with blanks around", QStringLiteral("  ") + QString(200, QChar('b')) + QStringLiteral(" "), QString(),
       std::string(200, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs::GenreDialog d(&window, {});
    paste(d, c.name);
    // The sheet has to be on screen before _accept(), otherwise the later check that a refusal
    // leaves it visible would mean nothing.
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const auto shown = dialog_testing::warnings_of([&] { d._accept(); });
    // An accepted name must raise no warning at all, end the sheet and come back trimmed. A
    // refused one must raise exactly one warning and keep the sheet open for correction.
    if (c.warning.isEmpty()) {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_EQ(d.values().name, c.saved);
    } else {
      EXPECT_EQ(shown, std::vector<QString>{c.warning});
      EXPECT_TRUE(d.isVisible());
    }
  }
  dialogs::GenreDialog d(&window, {});
  paste(d, emoji.left(800));
  EXPECT_EQ(d.name->text(), emoji.left(800));  // 400 emoji go in
  paste(d, emoji);
  EXPECT_EQ(d.name->text(), emoji.left(800));  // the 401st does not
}

TEST_F(GenreSheet, SwitchesOnlyWithBothStatesAndActionsOnlyForAList) {
  // No genre is given, so this is a new list: there is nothing to delete and showing() has no
  // value.
  dialogs::GenreDialog fresh(&window, {});
  EXPECT_EQ(fresh.windowTitle(), QStringLiteral("New List"));
  EXPECT_EQ(fresh.delete_button, nullptr);
  EXPECT_FALSE(fresh.showing());
  EXPECT_FALSE(dialog_testing::label_texts(&fresh).back() == QStringLiteral("SHOWING"));

  // Only one of the two states is given, so neither switch is offered and showing() stays empty,
  // even though on_board is true. The delete button depends on the genre alone.
  dialogs::GenreDialog half(&window, {.genre = genre("g1", "Home"), .on_board = true});
  EXPECT_EQ(half.board_switch, nullptr);
  EXPECT_FALSE(half.showing());
  ASSERT_NE(half.delete_button, nullptr);
  EXPECT_EQ(half.delete_button->objectName(), QStringLiteral("danger"));

  // A state given as false still counts as given; what matters is that both are set. showing()
  // answers as board, then week.
  dialogs::GenreDialog both(&window, {.genre = genre("g1", "Home"), .on_board = false, .in_week = true});
  EXPECT_EQ(both.windowTitle(), QStringLiteral("List Settings"));
  ASSERT_NE(both.board_switch, nullptr);
  EXPECT_EQ(both.showing(), std::make_pair(false, true));
  // Both switches are flipped to opposite values, so a pair returned in the wrong order would be
  // noticed.
  both.board_switch->setChecked(true);
  both.week_switch->setChecked(false);
  EXPECT_EQ(both.showing(), std::make_pair(true, false));
  const auto labels = dialog_testing::label_texts(&both);
  EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("SHOWING")), labels.end());
  EXPECT_EQ(labels.front(), QStringLiteral("List settings"));
}

TEST_F(GenreSheet, OpenInWindowAndDeleteEndAtOnceWithTheirCodes) {
  for (const int code : {dialogs::GenreDialog::OPEN_WINDOW, dialogs::GenreDialog::DELETE}) {
    SCOPED_TRACE(code);
    dialogs::GenreDialog d(&window, {.genre = genre("g1", "Home")});
    d.name->setText(QStringLiteral("   "));  // no check runs on these ends
    // The click is arranged before exec() blocks. exec() then returns the code of the button used,
    // which lets the caller tell these two ends from Save and Cancel.
    dialog_testing::when_modal(
        [&](QWidget*) { (code == dialogs::GenreDialog::OPEN_WINDOW ? d.open_button : d.delete_button)->click(); });
    EXPECT_EQ(d.exec(), code);
  }
}

}  // namespace
