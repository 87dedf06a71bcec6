// A list's settings row and its two chips: the pill, glyph and ink by state, hover lighting only
// the fill, the ink on every palette colour, an unreadable colour taking the accent, sizes, the
// tooltips a click swaps, the accessible names, a new colour, and the name's length in code points.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "seam/models.h"
#include "tests/support/tab_focus.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/painted_text.h"
#include "widgets/settings/color_dot.h"
#include "widgets/settings/list_row.h"
#include "widgets/settings/theme_tile.h"

using list_row::ListChip;
using list_row::ListRow;
using look_test::near_color;
using widget_test::paint;

namespace {

// Paints list rows and single chips and checks their look by reading pixels, next to their sizes,
// texts and order. SetUp applies one theme, and the expected token colours are read from whichever
// theme is current. record() and chip() build what the tests need; a fixed pixel tells the fill,
// outline and ring, while closest() searches a box for ink, because where a letter's strokes fall
// depends on the font. A row keeps the very record it was given, so a test can change that record
// and then tell the row to catch up.
class ListRowTest : public look_test::LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    theme::apply_theme(qApp, QStringLiteral("forest"));
  }
};

// Handed out as a shared pointer because the row holds on to the same object; a test keeps its own
// copy of the pointer to change or compare the record later.
std::shared_ptr<models::Genre> record(const char* name, const char* colour) {
  auto g = std::make_shared<models::Genre>();
  g->id = "g-1";
  g->name = name;
  g->color = colour;
  return g;
}

// The chip has no parent, so the caller has to own it, by a unique_ptr or by giving it a parent.
ListChip* chip(const QString& colour, bool on) {
  auto* c = new ListChip(QStringLiteral("All Tasks"), colour, {.on_tip = "on", .off_tip = "off"});
  c->setChecked(on);
  return c;
}

// How far the closest pixel of a box is from `want` (largest channel gap, alpha included).
int closest(const QImage& image, QRect box, const QColor& want) {
  // Each pixel counts by its worst channel, and the best pixel wins: 0 is an exact match. Against
  // (20, 22, 28) opaque, a pixel of (30, 22, 28) with alpha 250 has gaps of 10, 0, 0 and 5 and
  // counts as 10. An empty box gives 255 and so fails any limit used here.
  int best = 255;
  // QRect's bottom and right are the last row and column inside the box, hence <= in both loops.
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor got = image.pixelColor(x, y);
      best = std::min(best, std::max({std::abs(got.red() - want.red()), std::abs(got.green() - want.green()),
                                      std::abs(got.blue() - want.blue()), std::abs(got.alpha() - want.alpha())}));
    }
  return best;
}

// The label's area: x from 22, right of the glyph, to the chip's width less 3, and y from 6 to 17.
// It leaves out the outline and the glyph, so only letters can match the ink.
QRect label_box(const QWidget& c) { return QRect(22, 6, c.width() - 24, 12); }

// Probes: (4, 12) inside the pill, clear of glyph and label; (w/2, 1) on the outline; (w/2, 0) on
// the focus ring only; (14, 8) on the off ring's top; (14, 12) the ring's empty centre; (12, 14)
// on the check mark's corner.
TEST_F(ListRowTest, PillGlyphAndInkByState) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor fill("#F06292");
  // The ink expected on the pink fill. It is held apart from the fill because hovering lightens
  // the fill and must leave the ink alone.
  const QColor dark("#14161C");
  struct Case {
    const char* what;
    bool on, hover;
  };
  for (const Case& c : {Case{"off", false, false}, Case{"off, hovered", false, true}, Case{"on", true, false},
                        Case{"on, hovered", true, true}}) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ListChip> button(chip(fill.name(), c.on));
    // Sets the hover before painting, as the real pointer could be anywhere during a test.
    ASSERT_TRUE(widget_test::pose(*button, c.hover, false));
    const QImage img = paint(*button);
    const int mid = button->width() / 2;
    EXPECT_EQ(img.pixelColor(mid, 0).alpha(), 0) << "no focus ring";
    if (c.on) {
      // 108 means 8 percent brighter. The pink's strongest channel is 240, which would pass 255,
      // so Qt caps the brightness and takes the surplus from the saturation.
      const QColor shown = c.hover ? fill.lighter(108) : fill;
      EXPECT_TRUE(near_color(img.pixelColor(4, 12), shown, 2)) << "filled";
      // The point where an off chip has its ring; on a filled chip it must show plain fill.
      EXPECT_TRUE(near_color(img.pixelColor(14, 8), shown, 2)) << "no ring";
      // Three by three pixels around the check mark's corner at (12, 14), with a wide limit
      // because the stroke's edges blend into the fill.
      EXPECT_LE(closest(img, QRect(11, 13, 3, 3), dark), 40) << "the check mark in the unlightened ink";
      EXPECT_LE(closest(img, label_box(*button), dark), 24) << "the label in the unlightened ink";
    } else {
      const QColor ink(c.hover ? t.text : t.text_muted);
      EXPECT_EQ(img.pixelColor(4, 12).alpha(), 0) << "not filled";
      EXPECT_TRUE(near_color(img.pixelColor(mid, 1), QColor(c.hover ? t.text_muted : t.line_strong), 12));
      const QColor ring = img.pixelColor(14, 8);
      EXPECT_GT(ring.alpha(), 150) << "the ring";
      // The ring is antialiased and may be partly transparent. The alpha is checked on its own
      // above, and rgb() drops it here so that only the colour is compared.
      EXPECT_TRUE(near_color(QColor(ring.rgb()), ink, 12)) << "the ring";
      EXPECT_EQ(img.pixelColor(14, 12).alpha(), 0) << "an open ring";
      EXPECT_LE(closest(img, label_box(*button), ink), 24);
    }
  }
}

TEST_F(ListRowTest, TheKeyboardsFocusRingsTheWholeChipInTheAccent) {
  QWidget window;
  auto* button = chip(QStringLiteral("#81C784"), true);
  // Done before the window is shown, so the chip appears with it; from here on the window owns the
  // chip.
  button->setParent(&window);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  app_testing::focus_by_tab(button);
  ASSERT_TRUE(button->hasFocus());
  // The pointer may happen to rest over the window; a hovered chip would have a lighter fill and
  // miss the plain colour expected below.
  button->setAttribute(Qt::WA_UnderMouse, false);
  const QImage img = paint(*button);
  // Row 0 lies outside the pill's outline, so only the focus ring can put colour there.
  EXPECT_TRUE(near_color(img.pixelColor(button->width() / 2, 0), QColor(theme::current_tokens().accent), 12));
  EXPECT_TRUE(near_color(img.pixelColor(4, 12), QColor("#81C784"), 2)) << "the pill unchanged inside";
}

TEST_F(ListRowTest, EveryPaletteColourInksNearBlackAndAnUnreadableOneTakesTheAccent) {
  for (const std::string_view entry : models::GENRE_PALETTE) {
    // A string_view carries no promise of a closing null, so its length is passed along.
    const QString colour = QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size()));
    SCOPED_TRACE(colour.toStdString());
    EXPECT_EQ(theme_tile::_ink_on(colour), QColor("#14161C"));
    std::unique_ptr<ListChip> button(chip(colour, true));
    const QImage img = paint(*button);
    EXPECT_TRUE(near_color(img.pixelColor(4, 12), QColor(colour), 2));
    EXPECT_LE(closest(img, label_box(*button), QColor("#14161C")), 24);
  }
  // Written by another client: no colour, so the accent, on the chips and the dot alike.
  const QColor accent(theme::current_tokens().accent);
  // Three ways to be no colour: an empty text, an unknown name, and a hash with five digits, a
  // length QColor does not take.
  for (const char* unreadable : {"", "nope", "#12345"}) {
    SCOPED_TRACE(unreadable);
    std::unique_ptr<ListChip> button(chip(QString::fromLatin1(unreadable), true));
    const QImage img = paint(*button);
    EXPECT_TRUE(near_color(img.pixelColor(4, 12), accent, 2));
    // The ink is chosen for the accent that is really painted, not for the text that could not be
    // read.
    EXPECT_LE(closest(img, label_box(*button), theme_tile::_ink_on(accent.name())), 24);
    ColorDot dot(QString::fromLatin1(unreadable));
    EXPECT_TRUE(near_color(paint(dot).pixelColor(11, 11), accent, 2));
  }
}

TEST_F(ListRowTest, ChipsAreTheirLabelsAdvancePlus34By24) {
  auto row = std::make_unique<ListRow>(record("Home", "#4A9FFF"), true, true);
  for (ListChip* c : {row->board_chip, row->week_chip}) {
    // The expected font is built from the row's and not taken from the chip, so a chip that set a
    // wrong font cannot confirm its own width. A label 60 px wide makes a chip of 94 by 24.
    const QFont f = sized_font(row->font(), 12, QFont::DemiBold);
    EXPECT_EQ(c->font().pixelSize(), 12);
    EXPECT_EQ(c->font().weight(), QFont::DemiBold);
    EXPECT_EQ(c->size(), QSize(QFontMetrics(f).horizontalAdvance(c->text()) + 34, 24)) << c->text().toStdString();
    // Equal limits fix the size, so a layout can neither stretch a chip nor cut its label.
    EXPECT_EQ(c->minimumSize(), c->maximumSize());
    EXPECT_EQ(c->focusPolicy(), Qt::StrongFocus);
  }
  // The two labels differ in length; equal widths would mean that a chip was not measured by its
  // own text.
  EXPECT_NE(row->board_chip->width(), row->week_chip->width());
}

TEST_F(ListRowTest, BuiltOnAndOffThenAClickTurnsWeekOn) {
  QWidget window;
  auto genre = record("Home", "#FFB74D");
  auto* row = new ListRow(genre, true, false);
  auto* layout = new QHBoxLayout(&window);
  layout->addWidget(row);
  window.resize(520, 60);
  window.show();
  // The geometry checks below need the layout to have run, which happens on showing the window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  EXPECT_EQ(row->objectName(), "listRow");
  EXPECT_EQ(row->height(), ListRow::HEIGHT);
  EXPECT_EQ(row->genre, genre) << "the record is shared, not copied";
  EXPECT_EQ(row->name->text(), "Home");
  EXPECT_EQ(row->name->objectName(), "bare");
  EXPECT_EQ(row->dot->size(), QSize(22, 22));
  EXPECT_TRUE(row->board_chip->isChecked());
  EXPECT_EQ(row->board_chip->toolTip(), "Shown on All Tasks \u00B7 click to hide");
  EXPECT_FALSE(row->week_chip->isChecked());
  EXPECT_EQ(row->week_chip->toolTip(), "Left out of week time \u00B7 click to count");
  // Left to right, the chips at the right end.
  EXPECT_LT(row->dot->geometry().right(), row->name->geometry().left());
  EXPECT_LT(row->name->geometry().right(), row->board_chip->geometry().left());
  EXPECT_LT(row->board_chip->geometry().right(), row->week_chip->geometry().left());
  // Child geometry counts from the row's own left edge, so width() - 1 is the last column: the row
  // keeps no margin at its right end.
  EXPECT_EQ(row->week_chip->geometry().right(), row->width() - 1);
  // Repeated per list: none of its widgets carries a sheet of its own.
  for (const QWidget* w : std::initializer_list<const QWidget*>{row, row->dot, row->name, row->board_chip, row->week_chip})
    EXPECT_TRUE(w->styleSheet().isEmpty()) << w->metaObject()->className();

  QSignalSpy toggled(row->week_chip, &QAbstractButton::toggled);
  QTest::mouseClick(row->week_chip, Qt::LeftButton);
  // Exactly one signal for a click, and it carries the new state; the tooltip has to have changed
  // by the time the click returns.
  ASSERT_EQ(toggled.count(), 1);
  EXPECT_TRUE(toggled.at(0).at(0).toBool());
  EXPECT_EQ(row->week_chip->toolTip(), "Counts in week time \u00B7 click to leave out");
  EXPECT_TRUE(row->week_chip->hasFocus()) << "a click focuses a chip";
  EXPECT_TRUE(near_color(paint(*row->week_chip).pixelColor(4, 12), QColor("#FFB74D"), 2));
}

TEST_F(ListRowTest, RetitleAndSetColourLeaveTheFieldAndTheRecordToTheCaller) {
  auto genre = record("Home", "#4A9FFF");
  ListRow row(genre, true, true);
  EXPECT_EQ(row.dot->accessibleName(), "Colour of Home");
  EXPECT_EQ(row.name->accessibleName(), "Name of Home");
  EXPECT_EQ(row.board_chip->accessibleName(), "Show Home on All Tasks");
  EXPECT_EQ(row.week_chip->accessibleName(), "Count Home in week time");

  // The row shares this record, so changing the name here is all retitle() needs; until it is
  // called the old names stand.
  genre->name = "Work";
  row.retitle();
  EXPECT_EQ(row.dot->accessibleName(), "Colour of Work");
  EXPECT_EQ(row.name->accessibleName(), "Name of Work");
  EXPECT_EQ(row.board_chip->accessibleName(), "Show Work on All Tasks");
  EXPECT_EQ(row.week_chip->accessibleName(), "Count Work in week time");
  // Only the accessible names follow. The field keeps its text, so a call during typing does not
  // overwrite what is being written.
  EXPECT_EQ(row.name->text(), "Home");

  row.set_colour(QStringLiteral("#BA68C8"));
  // The row recolours its widgets but leaves the record as it was; whoever calls set_colour has to
  // store the colour.
  EXPECT_EQ(genre->color, "#4A9FFF");
  EXPECT_EQ(row.dot->colour, "#BA68C8");
  EXPECT_TRUE(near_color(paint(*row.dot).pixelColor(11, 11), QColor("#BA68C8"), 2));
  // The dot and the chips each hold their own copy of the colour, so a widget missed by set_colour
  // would go on painting the old one.
  for (ListChip* c : {row.board_chip, row.week_chip}) {
    EXPECT_EQ(c->colour, "#BA68C8");
    const QImage img = paint(*c);
    EXPECT_TRUE(near_color(img.pixelColor(4, 12), QColor("#BA68C8"), 2));
    EXPECT_LE(closest(img, label_box(*c), QColor("#14161C")), 24) << "just above the ink's threshold";
  }
}

TEST_F(ListRowTest, TheNameTakes200CodePoints) {
  ListRow row(record("Home", "#4A9FFF"), true, true);
  // One code point outside the 16-bit range, stored as a surrogate pair: 200 of them are 400
  // QChars, which a limit counted in QChars would cut at 100.
  const QString emoji = QString::fromUcs4(U"\U0001F600");
  row.name->clear();
  for (int i = 0; i < 200; ++i) row.name->insert(emoji);
  EXPECT_EQ(row.name->text(), emoji.repeated(200)) << "two UTF-16 units each, yet all fit";
  // At the limit the whole emoji is turned away; half a pair left at the end would be broken text.
  row.name->insert(emoji);
  EXPECT_EQ(row.name->text(), emoji.repeated(200)) << "the 201st does not";
  row.name->clear();
  // A single insertion that is too long is cut to the first 200 characters and not refused as a
  // whole.
  row.name->insert(QString(201, QLatin1Char('a')));
  EXPECT_EQ(row.name->text().size(), 200);
}

}  // namespace
