/*
 * Checks the spotlight's small widgets by their state, their size and the pixels they paint. A
 * test sets a widget up through its setters, then moves its animations by hand, with a tick or a
 * chosen current time, so that no result hangs on real timing. It then reads the accessors, or
 * paints the widget into an image and compares single pixels with colours of the current theme.
 * The shared fixture fixes the theme and the motion setting first, because expected colours and
 * durations depend on both.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "look/anim.h"
#include "look/glass_paint.h"
#include "rules/code_points.h"
#include "tests/look/look_test_support.h"
#include "tests/support/app_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/spotlight/spotlight_parts.h"

namespace {

using namespace spotlight;

class SpotlightParts : public look_test::LookTest {
 protected:
  // The base set-up runs first, so that the theme chosen here is the one left in force when the
  // test body starts.
  void SetUp() override {
    LookTest::SetUp();
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
  }
  // As a member it is in place before SetUp and outlasts the test body, so full durations such as
  // 200 and 260 hold whatever the machine's own environment says. Tests of reduced motion nest a
  // second ScopedEnv inside it.
  app_testing::ScopedEnv motion_{anim::REDUCE_MOTION_ENV, std::nullopt};
};

// The given alpha replaces the colour's own; the two are not multiplied.
QColor with_alpha(const QString& color, double a) {
  QColor c(color);
  c.setAlphaF(a);
  return c;
}

// ---- ValuePill ------------------------------------------------------------------------------

int pill_width(const ValuePill& pill, const QString& caption_and_text, bool dot) {
  // The expected width is the text's advance plus 28, plus 16 with a dot, and at least 64. An
  // empty text would come to 28 and so gives 64.
  return std::max(64, QFontMetrics(pill._font()).horizontalAdvance(caption_and_text) + 28 + (dot ? 16 : 0));
}

TEST_F(SpotlightParts, APillShowsItsFirstValueAtOnceAndRollsTheNext) {
  ValuePill pill;
  EXPECT_EQ(pill.height(), 30);
  EXPECT_EQ(pill.cursor().shape(), Qt::PointingHandCursor);
  pill.set_value(QStringLiteral("45m"));
  EXPECT_EQ(pill.t(), 1.0);
  EXPECT_FALSE(pill.roll_animation());
  EXPECT_EQ(pill.width(), pill_width(pill, "45m", false));
  // The text is what decides whether to roll: with the same text, a new label or direction starts
  // nothing. Nor does the label widen the pill here.
  pill.set_value(QStringLiteral("45m"), {.label = "Other", .direction = {1, 0}});  // label, direction alone
  EXPECT_EQ(pill.width(), pill_width(pill, "45m", false));
  EXPECT_FALSE(pill.roll_animation());
  pill.set_value(QStringLiteral("1h"));
  ASSERT_TRUE(pill.roll_animation());
  EXPECT_EQ(pill.roll_animation()->duration(), 200);
  EXPECT_EQ(pill.old_text(), QStringLiteral("45m"));
  EXPECT_EQ(pill.t(), 0.0);
  // The roll to 1h still stands at 0 here; a value set without animation overrides it and goes
  // straight to 1.
  pill.set_value(QStringLiteral("Home"), {.color = QStringLiteral("#F06292"), .animate = false});
  EXPECT_EQ(pill.t(), 1.0);
  EXPECT_EQ(pill.width(), pill_width(pill, "Home", true));
  // With on false the label is drawn too, joined to the value by two spaces, so both count towards
  // the width.
  pill.set_value(QStringLiteral("Hidden"), {.label = "Completed", .on = false, .animate = false});
  EXPECT_EQ(pill.width(), pill_width(pill, "Completed  Hidden", false));
  pill.set_value(QString(), {.animate = false});
  EXPECT_EQ(pill.width(), 64);
}

TEST_F(SpotlightParts, APillsWidthGlidesOnlyWhenShownAndNearby) {
  QWidget window;
  auto* pill = new ValuePill(&window);
  // Set before the window is shown, so this width applies at once and gives the glide a settled
  // start.
  pill->set_value(QStringLiteral("15m"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const int from = pill->width();
  // Turning animate off skips the roll of the text but not the glide of the width; the two
  // animations are separate.
  pill->set_value(QStringLiteral("Reading list for the weekend"), {.animate = false});
  ASSERT_TRUE(pill->width_animation());
  EXPECT_EQ(pill->width_animation()->duration(), 200);
  // Starting the glide leaves the width alone; it changes as the animation advances, here by hand
  // to its end at 200 ms.
  EXPECT_EQ(pill->width(), from);
  pill->width_animation()->setCurrentTime(200);
  EXPECT_EQ(pill->width(), pill_width(*pill, "Reading list for the weekend", false));
  pill->set_value(QString(500, QChar('w')), {.animate = false});  // more than 400 px: at once
  EXPECT_FALSE(pill->width_animation());
  EXPECT_EQ(pill->width(), pill_width(*pill, QString(500, QChar('w')), false));
  {
    // The length is picked when the roll starts, so the variable must be set before set_value.
    // Leaving the block restores full motion for the steps below.
    app_testing::ScopedEnv reduced(anim::REDUCE_MOTION_ENV, std::string("1"));
    pill->set_value(QStringLiteral("2h"));
    ASSERT_TRUE(pill->roll_animation());
    EXPECT_EQ(pill->roll_animation()->duration(), 90);
  }
  // A hidden pill has nobody to watch it glide, so its width is set directly.
  pill->hide();
  pill->set_value(QStringLiteral("3h"), {.animate = false});
  EXPECT_FALSE(pill->width_animation());
}

TEST_F(SpotlightParts, AMidRollValueIsLowAndHalfFaded) {
  const theme::ThemeTokens& t = theme::current_tokens();
  // Beside a pill that shows the incoming value at rest, the same pill mid-roll is the rest
  // picture moved 0.8 × 0.5 × 29 = 11.6 px down at half strength.
  ValuePill rolling, still;
  // The first value shows without a roll, so both pills start at rest on the same text and differ
  // just in how they take the second.
  for (ValuePill* p : {&rolling, &still}) p->set_value(QStringLiteral("IIII"));
  rolling.set_value(QStringLiteral("MMMM"));
  still.set_value(QStringLiteral("MMMM"), {.animate = false});
  // Ticked by hand, so the picture is that of exactly half a roll.
  rolling._tick(0.5);
  const QImage mid = widget_test::paint(rolling), rest = widget_test::paint(still);
  // Finds the first and last rows holding nearly opaque text-coloured pixels, looking just at
  // columns 16 to 39. It gives -1 for both when there is no ink, which the assertion below
  // catches.
  auto ink_rows = [&](const QImage& img) {
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 16; x < 40; ++x)
        if (look_test::near_color(img.pixelColor(x, y), QColor(t.text), 90) && img.pixelColor(x, y).alpha() > 200) {
          if (top < 0) top = y;
          bottom = y;
        }
    return std::pair(top, bottom);
  };
  const auto [rest_top, rest_bottom] = ink_rows(rest);
  ASSERT_GE(rest_top, 0);
  // Incoming ink sits 11 or 12 px lower; nothing is drawn outside r inset by 1.
  bool found_low = false;
  // An offset of 11.6 px falls between two whole rows, so either 11 or 12 will do. A pixel counts
  // when it differs from the resting picture, which shows that moved text reached it.
  for (int y = rest_top + 11; y <= rest_top + 12 && !found_low; ++y)
    for (int x = 16; x < 60; ++x)
      if (mid.pixelColor(x, y).alpha() > 0 && !look_test::near_color(mid.pixelColor(x, y), rest.pixelColor(x, y), 3))
        found_low = true;
  EXPECT_TRUE(found_low);
  // The top and bottom rows must match the resting pill, so text on its way in or out is clipped
  // before it reaches the edge.
  for (int x = 0; x < mid.width(); ++x)
    for (int y : {0, mid.height() - 1}) EXPECT_TRUE(look_test::near_color(mid.pixelColor(x, y), rest.pixelColor(x, y), 2));
  (void)rest_bottom;
}

TEST_F(SpotlightParts, APillsBodyFollowsItsState) {
  const theme::ThemeTokens& t = theme::current_tokens();
  struct Case {
    bool on;
    QColor fill, edge;
  };
  const Case cases[] = {{true, with_alpha(t.accent, 0.18), with_alpha(t.accent, 0.55)},
                        {false, with_alpha(t.surface_2, 0.7), QColor(t.line)}};
  for (const Case& c : cases) {
    ValuePill pill;
    pill.set_value(QString(), {.on = c.on});
    // Both values are blank, so even while one rolls to the other no glyph can cover the body at
    // the sampled points.
    pill.set_value(QStringLiteral(" "), {.on = c.on});
    const QImage image = widget_test::paint(pill);
    const int mid = pill.width() / 2;
    // Row 15 is the middle of the 30 px height, well clear of the edge line.
    EXPECT_TRUE(look_test::near_color(image.pixelColor(mid, 15), c.fill, 2)) << c.on;
    // The 1 px edge along y 0.5 fills the top row, over the fill's own edge.
    EXPECT_TRUE(look_test::near_color(image.pixelColor(mid, 0), c.edge, 12)) << c.on;
  }
}

TEST_F(SpotlightParts, APillClicksOnAReleaseInsideWithAnyButton) {
  ValuePill pill;
  pill.set_value(QStringLiteral("Work"));
  QSignalSpy clicked(&pill, &ValuePill::clicked);
  QTest::mousePress(&pill, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseRelease(&pill, Qt::LeftButton, {}, QPoint(pill.width() + 20, 10));
  EXPECT_EQ(clicked.count(), 0);
  // No right-button press came before this, so the click depends on where the release lands and
  // not on a matching press.
  QTest::mouseRelease(&pill, Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(clicked.count(), 1);
}

// ---- ModeChip -------------------------------------------------------------------------------

TEST_F(SpotlightParts, TheChipPopsAtEveryShowAndReadsEmptyWhenHidden) {
  QWidget window;
  auto* chip = new ModeChip(&window);
  window.show();
  // isHidden reports the chip's own flag, not its parent's: the shown window does not bring the
  // chip up with it, and it waits for show_text.
  EXPECT_TRUE(chip->isHidden());
  EXPECT_EQ(chip->text(), QString());
  EXPECT_EQ(chip->height(), 28);
  chip->show_text(QStringLiteral("Search"));
  EXPECT_EQ(chip->width(), QFontMetrics(chip->_font()).horizontalAdvance("Search") + 22);
  EXPECT_EQ(chip->text(), QStringLiteral("Search"));
  ASSERT_TRUE(chip->pop_animation());
  EXPECT_EQ(chip->pop_animation()->duration(), 260);
  EXPECT_EQ(chip->pop_animation()->easingCurve().type(), QEasingCurve::OutBack);
  chip->pop_animation()->setCurrentTime(260);
  // OutBack runs past its end value on the way, yet must settle on exactly 1.
  EXPECT_DOUBLE_EQ(chip->pop(), 1.0);
  // The same text again still restarts the pop from 0; unlike the pill, the chip does not skip an
  // unchanged text.
  chip->show_text(QStringLiteral("Search"));
  EXPECT_EQ(chip->pop(), 0.0);
  chip->hide();
  EXPECT_EQ(chip->text(), QString());
}

TEST_F(SpotlightParts, AHalfPoppedChipIsScaledAndFaded) {
  const QColor accent(theme::current_tokens().accent);
  for (const bool reduced : {false, true}) {
    app_testing::ScopedEnv env(anim::REDUCE_MOTION_ENV, reduced ? std::optional<std::string>("1") : std::nullopt);
    ModeChip chip;
    // No text, so the sampled points show the bare body. The width is fixed afterwards because
    // show_text sizes the chip to its text and would undo it.
    chip.show_text(QString());
    chip.setFixedWidth(100);
    chip._tick(0.5);
    const QImage image = widget_test::paint(chip);
    // The body spans 0.8 of the chip about its centre (when it scales), at opacity 0.7.
    const QPoint centre(50, 14), edge(50 + 45 - 1, 14);  // 0.9 of the half-width
    EXPECT_TRUE(look_test::near_color(image.pixelColor(centre), with_alpha(accent.name(), 0.7), 3)) << reduced;
    // At scale 0.8 the 100 px body reaches from x 10 to 90, so x 94 is clear. Under reduced motion
    // the body keeps its full width and covers x 94, while the fade at the centre stays the same.
    EXPECT_EQ(image.pixelColor(edge).alpha() == 0, !reduced) << reduced;
  }
}

// ---- RowList ------------------------------------------------------------------------------

std::vector<Row> numbered(int n) {
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i) rows.push_back({"Row " + std::to_string(i)});
  return rows;
}

// Jumps an animation to its end, which applies its last value and stops it. A null handle is let
// through, since a step may have started no animation.
void settle(const QPointer<QVariantAnimation>& a) {
  if (a) a->setCurrentTime(a->duration());
}

TEST_F(SpotlightParts, TheRowListScrollsItsWindowAndGlidesItsHighlight) {
  RowList list;
  list.resize(560, 400);
  list.set_rows({});
  EXPECT_EQ(list.wanted_height(), 0);
  EXPECT_TRUE(list.isHidden());
  EXPECT_EQ(list.height(), 0);
  EXPECT_FALSE(list.fade_animation());
  list.set_rows(numbered(3));
  // Height is 46 per row plus 8: 3 × 46 + 8 = 146. Ten rows stop at 330 = 7 × 46 + 8, so the
  // window shows seven rows at most.
  EXPECT_EQ(list.wanted_height(), 146);
  list.set_rows(numbered(10));
  EXPECT_EQ(list.wanted_height(), 330);
  EXPECT_EQ(list.height(), 330);
  settle(list.fade_animation());

  // current and top are row indexes, while the glide values are slots within the window, that is,
  // current minus top.
  struct Case {
    int from;  // selected first, settled
    std::function<void(RowList&)> act;
    int current, top;
    double glide_from, glide_to;
  };
  // Moving from row 6 to 7 scrolls the window to 1..7, so the highlight stays in slot 6. Moving
  // past either end wraps round, as from 9 to 0, while select clamps: -5 becomes 0 and 99 becomes
  // 9, whose window 3..9 puts it in slot 6.
  const Case cases[] = {
      {6, [](RowList& l) { l.move(1); }, 7, 1, 6, 6},
      {9, [](RowList& l) { l.move(1); }, 0, 0, 6, 0},
      {0, [](RowList& l) { l.move(-1); }, 9, 3, 0, 6},
      {4, [](RowList& l) { l.select(-5); }, 0, 0, 4, 0},
      {4, [](RowList& l) { l.select(99); }, 9, 3, 4, 6},
  };
  for (const Case& c : cases) {
    // Setting the rows again puts the selection back on row 0, so a case does not inherit the
    // scroll position of the one before.
    list.set_rows(numbered(10));
    list.select(c.from);
    settle(list.glide_animation());
    c.act(list);
    EXPECT_EQ(list.current, c.current) << c.from;
    EXPECT_EQ(list.top(), c.top) << c.from;
    ASSERT_TRUE(list.glide_animation()) << c.from;
    EXPECT_DOUBLE_EQ(list.glide_animation()->startValue().toDouble(), c.glide_from) << c.from;
    EXPECT_DOUBLE_EQ(list.glide_animation()->endValue().toDouble(), c.glide_to) << c.from;
  }
  // select at rest on the current row does nothing.
  settle(list.glide_animation());
  // A new glide would replace this handle, so finding the same one afterwards shows that none was
  // started.
  const QPointer<QVariantAnimation> rested = list.glide_animation();
  list.select(list.current);
  EXPECT_EQ(list.glide_animation(), rested);
}

TEST_F(SpotlightParts, TheShiftedRowsShowAtOnceThoughTheHighlightKeepsItsSlot) {
  RowList list;
  list.resize(560, 330);
  list.set_rows(numbered(10));
  settle(list.fade_animation());
  // Row 6 is the last that fits without scrolling, so the next move down has to shift the window.
  list.select(6);
  settle(list.glide_animation());
  const QImage before = widget_test::paint(list);
  list.move(1);  // the window scrolls one row; the glide runs between equal values
  QCoreApplication::processEvents();
  // The highlight is in slot 6 in both pictures, so a large difference must come from the rows
  // themselves. With equal glide values, a repaint driven just by changes in the highlight would
  // miss the scroll.
  EXPECT_GT(look_test::worst_gap(widget_test::paint(list), before), 50);
  EXPECT_FALSE(list.updatesEnabled() == false);
}

TEST_F(SpotlightParts, ThePointerAndTheWheelMoveThroughTheRows) {
  RowList list;
  list.resize(560, 330);
  list.set_rows(numbered(10));
  list.select(9);  // window 3..9
  settle(list.glide_animation());
  ASSERT_EQ(list.top(), 3);
  QSignalSpy activated(&list, &RowList::activated);
  // Rows start at y 4, so y 2 falls one slot above the window: top 3 minus 1 is row 2. The far-off
  // x shows that the horizontal position is not looked at.
  QTest::mouseRelease(&list, Qt::LeftButton, {}, QPoint(9999, 2));  // the top margin: the row above
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated[0][0].toInt(), 2);
  // Hovering takes the same route as the release: the margin selects row 2, and the window scrolls
  // up to keep it in view. Moving the pointer along the top edge can therefore walk back through
  // the list.
  QMouseEvent move(QEvent::MouseMove, QPointF(40, 2), QPointF(40, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&list, &move);
  EXPECT_EQ(list.current, 2);
  EXPECT_EQ(list.top(), 2);

  auto wheel = [](RowList& l, QPoint delta) {
    QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    // Events are created accepted, so the flag is cleared before sending and the result tells
    // whether the list took the event.
    e.ignore();
    QCoreApplication::sendEvent(&l, &e);
    return e.isAccepted();
  };
  // A vertical delta of 0 counts as down, taking the selection from 2 to 3.
  EXPECT_TRUE(wheel(list, {120, 0}));  // horizontal only: down one
  EXPECT_EQ(list.current, 3);
  // Seven rows fit the window exactly, so there is nothing to scroll. The list still takes the
  // wheel event, but the selection stays where set_rows left it.
  list.set_rows(numbered(7));
  EXPECT_TRUE(wheel(list, {0, -120}));  // consumed, moves nothing
  EXPECT_EQ(list.current, 0);

  // Equal titles and subs: no fade, the highlight back on the first row.
  std::vector<Row> recoloured = numbered(7);
  recoloured[2].color = "#FF0000";
  recoloured[3].done = true;
  // Moved off the first row on purpose, so that the return to 0 below can be seen.
  list.select(4);
  settle(list.fade_animation());
  const QPointer<QVariantAnimation> faded = list.fade_animation();
  list.set_rows(recoloured);
  // The same handle means no new fade began: a change of colour or done state alone is not a new
  // set of results.
  EXPECT_EQ(list.fade_animation(), faded);
  EXPECT_EQ(list.shown(), 1.0);
  EXPECT_EQ(list.current, 0);
  // The highlight is already at 0 with no time having passed, so it is placed there and does not
  // glide from slot 4.
  EXPECT_EQ(list.highlight(), 0.0);
}

TEST_F(SpotlightParts, RowsPaintTheirMarkAndTitleWhereTheySay) {
  const theme::ThemeTokens& t = theme::current_tokens();
  RowList list;
  list.resize(560, 330);
  list.set_rows({
      {"Glyph and colour", "sub", std::string("#FF0000"), false, "+"},
      {"Open", "", std::string("#00FF00"), false, ""},
      {"Done with sub", "Work", std::string("#00FF00"), true, ""},
      {"Done alone", "", std::string("#00FF00"), true, ""},
      {"a\tb\nc"},
  });
  // Rows are painted at the strength of the fade, so it has to be complete before colours can be
  // compared.
  list._fade_to(1.0);
  // Five rows fill slots 0 to 4, so slot 6 lies below the last of them and its tint cannot mix
  // into the sampled pixels.
  list._glide(6.0);  // the highlight out of the way
  // Row n starts at y 4 + 46 × n, so the mark of row 1 is sampled at 4 + 46 + 22 = 72 and that of
  // row 3 at 164.
  const QImage image = widget_test::paint(list);
  // Row 0: the tile and no red dot.
  EXPECT_FALSE(look_test::near_color(image.pixelColor(21, 4 + 22), QColor("#FF0000"), 60));
  EXPECT_TRUE(look_test::near_color(image.pixelColor(29, 4 + 12), with_alpha(t.accent, 0.22), 4));
  // Row 1: a filled dot; row 3: a hollow ring.
  EXPECT_TRUE(look_test::near_color(image.pixelColor(21, 4 + 46 + 22), QColor("#00FF00"), 4));
  EXPECT_EQ(image.pixelColor(21, 4 + 46 * 3 + 22).alpha(), 0);
  // The strike: only on the done row with a sub line, across the drawn title.
  const QFont title_font = [&] {
    // This must match the font the title is drawn in, as the end of the strike is worked out from
    // its measured width.
    QFont f = list.font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    return f;
  }();
  const int advance = QFontMetrics(title_font).horizontalAdvance("Done with sub");
  const int strike_y = 4 + 46 * 2 + 15;
  // The strike may land on either of two pixel rows, so one hit is enough. Without a tile the
  // title starts at x 38, which puts the two samples just inside and just past its end.
  int muted = 0;
  for (int y = strike_y; y <= strike_y + 1; ++y)
    if (look_test::near_color(image.pixelColor(38 + advance - 2, y), QColor(t.text_muted), 40)) ++muted;
  EXPECT_GT(muted, 0);
  EXPECT_EQ(image.pixelColor(38 + advance + 4, strike_y).alpha(), 0);
  // The title's text starts at 54 after a tile, and is one line of single spaces.
  int first_ink = -1;
  // Scans column by column from left to right, so the first hit is the left edge of the text. The
  // range to 56 leaves room for the blank space before the first letter.
  for (int x = 40; x < 80 && first_ink < 0; ++x)
    for (int y = 4 + 5; y < 4 + 25; ++y)
      if (look_test::near_color(image.pixelColor(x, y), QColor(t.text), 80) && image.pixelColor(x, y).alpha() > 120) {
        first_ink = x;
        break;
      }
  EXPECT_GE(first_ink, 54);
  EXPECT_LE(first_ink, 56);
  EXPECT_EQ(QString::fromStdString(list.rows()[4].title).simplified(), QStringLiteral("a b c"));
}

// ---- SearchLine and Lens ------------------------------------------------------------------

struct ProbedLine : SearchLine {
  using QLineEdit::cursorRect;
};

TEST_F(SpotlightParts, TheGhostFollowsTheCursorAtTheEndOnly) {
  const theme::ThemeTokens& t = theme::current_tokens();
  ProbedLine line;
  line.resize(400, 36);
  EXPECT_EQ(line.styleSheet(), SearchLine::SHEET);
  EXPECT_EQ(line.font().pixelSize(), 20);
  EXPECT_FALSE(line.hasFrame());
  line.setText(QStringLiteral("Se"));
  line.ghost = QStringLiteral("arch");
  // Holds a value just when the ghost may be drawn, so the assertion has to come before at is
  // dereferenced.
  const auto at = line.ghost_rect();
  ASSERT_TRUE(at);
  // The ghost starts 1 px right of the cursor's middle, so it reads on from the typed text without
  // covering the cursor.
  EXPECT_EQ(at->left(), line.cursorRect().center().x() + 1);
  const QImage image = widget_test::paint(line);
  bool ghost_ink = false;
  for (int x = at->left(); x < at->left() + 40; ++x)
    for (int y = 0; y < 36; ++y)
      if (look_test::near_color(image.pixelColor(x, y), with_alpha(t.text_muted, 0.7), 30) &&
          image.pixelColor(x, y).alpha() > 120)
        ghost_ink = true;
  EXPECT_TRUE(ghost_ink);
  QTest::keyClick(&line, Qt::Key_Left);
  EXPECT_FALSE(line.ghost_rect());
  // Goes back to the end without selecting, and the ghost returns: it depends on where the cursor
  // is now, not on past keys.
  line.end(false);
  EXPECT_TRUE(line.ghost_rect());
  // Selecting everything leaves the cursor at the end, so here it is the selection that hides the
  // ghost.
  line.selectAll();
  EXPECT_FALSE(line.ghost_rect());
}

TEST_F(SpotlightParts, APasteKeepsAThousandCodePoints) {
  SearchLine line;
  // Each of these characters takes two UTF-16 units, so the pasted text is 1001 code points but
  // 2002 units long. A limit counted in units would keep too few of them.
  QApplication::clipboard()->setText(QStringLiteral("\U0001F600").repeated(1001));
  line.paste();
  EXPECT_EQ(code_points::count(line.text()), 1000);
  // A high surrogate in last place would mean that the cut had split a pair.
  EXPECT_FALSE(line.text().back().isHighSurrogate());
}

TEST_F(SpotlightParts, TheLensStaysInsideItsSquare) {
  for (const double r : {4.6, 6.0, 10.0}) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before any alpha is read back.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    paint_lens(p, QPointF(50, 50), r);
    p.end();
    // For r 10 this is 13.5 px from the centre. The checks below measure from pixel centres and
    // allow another 0.5 for pixels the smoothed edge covers in part.
    const double reach = 1.25 * r + 1.0;  // plus half the pen
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (qAlpha(image.pixel(x, y)) > 0) {
          EXPECT_LE(std::abs(x + 0.5 - 50), reach + 0.5) << r;
          EXPECT_LE(std::abs(y + 0.5 - 50), reach + 0.5) << r;
        }
  }
  Lens lens;
  EXPECT_EQ(lens.size(), QSize(24, 24));
  const QImage image = widget_test::paint(lens);
  const QColor muted(theme::current_tokens().text_muted);
  EXPECT_TRUE(look_test::near_color(image.pixelColor(10, 4), muted, 40));     // the ring's top, (10.5, 4.5)
  EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);                            // its empty middle
  EXPECT_TRUE(look_test::near_color(image.pixelColor(17, 17), muted, 10));    // on the handle
  EXPECT_EQ(image.pixelColor(22, 22).alpha(), 0);                            // past its end
}

// ---- GlassPanel and KeysHint -----------------------------------------------------------------

TEST_F(SpotlightParts, ThePanelIsRoundedWithAHairlineInsideEverySide) {
  const theme::ThemeTokens& t = theme::current_tokens();
  for (const bool glass : {false, true}) {
    // The glass look is a switch for the whole theme, not a property of one panel, so it is set
    // before the panel is made and painted.
    theme::set_tahoe(glass);
    GlassPanel panel;
    panel.resize(300, 200);
    const QImage image = widget_test::paint(panel);
    // The rounding must leave the corner pixels fully clear in both looks.
    for (const QPoint corner : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 199), QPoint(299, 199)})
      EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << glass;
    for (const QPoint edge : {QPoint(150, 0), QPoint(150, 199), QPoint(0, 100), QPoint(299, 100)})
      EXPECT_TRUE(look_test::near_color(image.pixelColor(edge), QColor(t.line_strong), 90)) << glass;
    if (!glass) {
      // Keeps the low 24 bits of the theme colour and puts 247 in the alpha byte, so the plain
      // panel is nearly opaque, about 0.97.
      EXPECT_TRUE(look_test::near_color(image.pixelColor(150, 100), QColor::fromRgba((QColor(t.bg_elevated).rgb() & 0xFFFFFFu) | (247u << 24)), 1));
    } else {
      // The glass layers over a 0.9 fill.
      QImage expected(300, 200, QImage::Format_ARGB32_Premultiplied);
      // The glass colour is the result of several layers, so the expected pixel is made by
      // painting the same fill and glass here and not written as a constant.
      expected.fill(Qt::transparent);
      QPainter p(&expected);
      p.setRenderHint(QPainter::Antialiasing);
      // The half-pixel inset centres a 1 px outline on the outermost pixels, which is why the
      // hairline shows at row 0 and row 199.
      const QRectF r = QRectF(0, 0, 300, 200).adjusted(0.5, 0.5, -0.5, -0.5);
      QPainterPath shape;
      shape.addRoundedRect(r, 18, 18);
      p.fillPath(shape, with_alpha(t.bg_elevated, 0.9));
      glass_paint::PanelOptions o;
      o.radius = 18;
      glass_paint::paint_glass_panel(p, r, o);
      p.end();
      EXPECT_TRUE(look_test::near_color(image.pixelColor(150, 100),
                                        expected.convertToFormat(QImage::Format_ARGB32).pixelColor(150, 100), 1));
    }
  }
}

TEST_F(SpotlightParts, TheKeysHintFitsItsPairs) {
  KeysHint hint;
  EXPECT_EQ(hint.height(), 24);
  hint.set_keys({});
  // With no pairs just the fixed 4 px remain.
  EXPECT_EQ(hint.width(), 4);
  const KeysHint::Keys adding{{"\u2191\u2193", "time"}, {"\u2190\u2192", "list"}, {"\u21A9", "add"}};
  const KeysHint::Keys searching{{"\u2190\u2192", "completed"}, {"\u21A9", "open"}};
  // The same hint is given three pairs and then two, so the width has to shrink as well as grow.
  for (const auto& keys : {adding, searching}) {
    hint.set_keys(keys);
    const QFontMetrics bold(hint._font(true)), plain(hint._font(false));
    int want = 4;
    // A pair takes its key in bold, a space and its word in plain, then a 14 px gap, which the
    // last pair has too. That gap and 2 of the fixed 4 px make up the 16 px left clear at the
    // right.
    for (const auto& [key, word] : keys) want += bold.horizontalAdvance(key) + plain.horizontalAdvance(" " + word) + 14;
    EXPECT_EQ(hint.width(), want);
    // The last word ends 16 px before the edge: nothing painted there.
    const QImage image = widget_test::paint(hint);
    for (int x = hint.width() - 15; x < hint.width(); ++x)
      for (int y = 0; y < 24; ++y) EXPECT_EQ(image.pixelColor(x, y).alpha(), 0);
    bool ink = false;
    // The columns just before the clear strip must hold ink; otherwise a blank picture would pass
    // the check above.
    for (int x = hint.width() - 24; x < hint.width() - 16; ++x)
      for (int y = 0; y < 24; ++y) ink |= image.pixelColor(x, y).alpha() > 0;
    EXPECT_TRUE(ink);
  }
}

}  // namespace
