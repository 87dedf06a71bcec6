// The composer's build, geometry and morph: the closed capsule, the height rule and its
// rounding, every stage of the morph, opening and closing from any state, the keys and the
// painted capsule.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <cmath>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/views/tasks/composer_test_support.h"
#include "views/tasks/close_hint.h"
#include "widgets/controls.h"

namespace {

using composer_testing::ComposerTest;
using controls::_color;

using Composer = ComposerTest;

// Activates the layout first, so that margins or hidden chips changed a moment earlier are counted
// instead of a cached size. The result includes the layout's own margins.
int natural_at(TaskComposer& c, int width) {
  QLayout* layout = c.sheet()->layout();
  layout->activate();
  return layout->totalHeightForWidth(width);
}

// Makes the sheet's natural height exactly `h` at the composer's width, through its bottom margin.
void set_sheet_height(TaskComposer& c, int width, int h) {
  QLayout* layout = c.sheet()->layout();
  QMargins m = layout->contentsMargins();
  // The bottom margin adds to the total one for one, so it can absorb the difference: with a
  // natural height of 130, a target of 150 and a margin of 12, it becomes 12 + 150 - 130 = 32.
  m.setBottom(m.bottom() + h - natural_at(c, width));
  layout->setContentsMargins(m);
  // ASSERT_EQ returns from this helper only: a miss is recorded, but the calling test runs on.
  ASSERT_EQ(natural_at(c, width), h);
}

// The composer alone, without its children, over an opaque backdrop.
QImage paint_surface(TaskComposer& c) {
  QImage image(c.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(20, 20, 30));
  // DrawWindowBackground without DrawChildren leaves the form out, so the capsule's pixels can be
  // read even when the sheet lies over them. The opaque fill keeps the result opaque, and colours
  // compare as plain RGB.
  c.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Lays one translucent colour on an opaque ground, channel by channel, rounded to nearest: 200 at
// alpha 0.22 over 100 gives 44 + 78 = 122.
QColor over(const QColor& top, double alpha, const QColor& under) {
  auto mix = [&](int a, int b) { return static_cast<int>(std::lround(alpha * a + (1.0 - alpha) * b)); };
  return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()), mix(top.blue(), under.blue()));
}

TEST_F(Composer, NewIsAClosedCapsule) {
  TaskComposer c;
  EXPECT_EQ(c.height(), 48);
  EXPECT_EQ(c.sizeHint(), QSize(240, 48));
  EXPECT_TRUE(c.sheet()->isHidden());
  EXPECT_FALSE(c.sheet_fx()->isEnabled());
  EXPECT_EQ(c.sheet_fx()->opacity(), 0.0);
  EXPECT_FALSE(c.is_expanded());
  EXPECT_EQ(c.objectName(), "Composer");
  EXPECT_EQ(c.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(c.minutes_btn()->text(), "30m");
}

// A board holds a closed composer per column: the form's widgets come only when it is used,
// and then with the chips saying what was set while it was closed.
TEST_F(Composer, AClosedComposerBuildsItsFormOnlyWhenUsed) {
  TaskComposer c;
  c.resize(300, 48);
  c.set_context({composer_testing::genre("g1", "Home"), composer_testing::genre("g2", "Work")}, std::string("g2"));
  c.set_day(date::year_month_day{date::year{2031}, date::month{3}, date::day{14}});
  c.apply_theme();
  c._apply_progress(0.0);
  EXPECT_FALSE(c.sheet_built());
  // The search is recursive, so not even a nested helper widget may exist yet. It has to come
  // before expand(), which builds the form.
  EXPECT_TRUE(c.findChildren<QWidget*>().isEmpty());
  c.expand();
  ASSERT_TRUE(c.sheet_built());
  EXPECT_EQ(c.list_btn()->text(), "Work");
  EXPECT_EQ(c.date_chip()->text(), "Mar 14");
  // The width was set before the sheet existed and no resize follows, so the late build has to
  // take it over.
  EXPECT_EQ(c.sheet()->width(), 300);
  // Sets a morph stage by hand instead of waiting for the animation that expand() started.
  c._apply_progress(0.5);
  EXPECT_FALSE(c.sheet()->isHidden());
}

TEST_F(Composer, MeasuresTheSheetAtLeast220WideAndAtLeast116High) {
  composer_->resize(180, 48);
  // 180 is below the width floor, so the sheet is measured as if the composer were 220 wide; the
  // expected value applies the height floor on top.
  EXPECT_EQ(composer_->_sheet_height(), std::max(116, natural_at(*composer_, 220)));
  // A form needing less than 116 px still opens to 116.
  auto* box = composer_->sheet()->layout();
  box->setContentsMargins(0, 0, 0, 0);
  for (ChipButton* chip : composer_->sheet()->findChildren<ChipButton*>()) chip->hide();
  // Guards the set-up: unless the stripped form needs less than 116, the height checked below
  // would say nothing about the floor.
  ASSERT_LT(natural_at(*composer_, 220), 116);
  composer_->_apply_progress(1.0);
  EXPECT_EQ(composer_->height(), 116);
}

// At progress 0.5 the height is 48 + (sheet - 48) / 2. A sheet of 150 gives exactly 99; 149 gives
// 98.5, which goes down to 98; 151 gives 99.5, which goes up to 100. Rounding halves up would turn
// 149 into 99.
TEST_F(Composer, AWidthChangeRefitsAnOpenComposerRoundingHalvesToEven) {
  struct Case {
    int sheet;
    int height;
  } cases[] = {{150, 99}, {149, 98}, {151, 100}};
  for (const auto& c : cases) {
    composer_->resize(400, 48);
    composer_->_apply_progress(0.5);
    // Padded for width 380 while the composer is still 400 wide, so the coming resize is what has
    // to pick up the new height.
    set_sheet_height(*composer_, 380, c.sheet);
    composer_->resize(380, composer_->height());
    EXPECT_EQ(composer_->height(), c.height) << c.sheet;
    // Replaces the padded bottom margin, so the next case does not start from this one's layout.
    composer_->sheet()->layout()->setContentsMargins(14, 12, 14, 12);
  }
}

// The bound is strict: at exactly 0.001 the composer counts as closed and keeps its 48 px, while
// at 0.0011 a width change applies the height formula again.
TEST_F(Composer, OnlyProgressAbove0001RefitsOnAWidthChange) {
  for (double p : {0.001, 0.0011}) {
    composer_->resize(400, 48);
    composer_->_apply_progress(p);
    // With the unpadded sheet both values still round to 48, so a 49 further down can only come
    // from the refit.
    ASSERT_EQ(composer_->height(), 48);
    set_sheet_height(*composer_, 380, 600);  // 48 + 552 × p rounds to 49 at both
    composer_->resize(380, composer_->height());
    EXPECT_EQ(composer_->height(), p > 0.001 ? 49 : 48) << p;
    composer_->sheet()->layout()->setContentsMargins(14, 12, 14, 12);
  }
}

TEST_F(Composer, SheetAndCloseHintFollowTheWidth) {
  for (int w : {300, 520}) {
    composer_->resize(w, 48);
    EXPECT_EQ(composer_->height(), 48);
    // The sheet has its full height even while the composer is 48 high; the composer's own edge
    // cuts it off.
    EXPECT_EQ(composer_->sheet()->geometry(), QRect(0, 0, w, composer_->_sheet_height()));
    const QRect hint = composer_->close_hint()->geometry();
    // QRect::right() is left + width - 1, hence the + 1: at a width of 300 the hint ends at 288.
    EXPECT_EQ(hint.right() + 1, w - 12);
    EXPECT_EQ(hint.top(), 12);
  }
}

// The sheet's opacity is (p - 0.12) / 0.55, so it starts at 0.12 and would reach 1 at 0.67. At
// 0.4125 it is about 0.53. At 0.66945 it is 0.999, and there the effect is already off and the
// cursor has changed to the arrow.
TEST_F(Composer, MorphTable) {
  composer_->resize(400, 48);
  const int H = composer_->_sheet_height();
  struct Case {
    double p;
    bool sheet;
    bool effect;
    double opacity;
    bool label;
    Qt::CursorShape cursor;
  } cases[] = {
      {0.0, false, false, 0.0, true, Qt::PointingHandCursor},
      {0.001, false, false, 0.0, true, Qt::PointingHandCursor},
      {0.12, true, true, 0.0, true, Qt::PointingHandCursor},
      {0.4125, true, true, (0.4125 - 0.12) / 0.55, false, Qt::PointingHandCursor},
      {0.66945, true, false, 0.0, false, Qt::ArrowCursor},
      {1.0, true, false, 0.0, false, Qt::ArrowCursor},
  };
  for (const auto& c : cases) {
    composer_->_apply_progress(c.p);
    // nearbyint rounds halves to even in the default floating-point mode, the same rule as in the
    // refit test above.
    EXPECT_EQ(composer_->height(), static_cast<int>(std::nearbyint(48 + (H - 48) * c.p))) << c.p;
    EXPECT_EQ(!composer_->sheet()->isHidden(), c.sheet) << c.p;
    EXPECT_EQ(composer_->sheet_fx()->isEnabled(), c.effect) << c.p;
    // The opacity is compared only while the effect is on; the 0.0 in the other rows is a filler.
    if (c.effect) {
      EXPECT_NEAR(composer_->sheet_fx()->opacity(), c.opacity, 1e-9) << c.p;
    }
    EXPECT_EQ(composer_->cursor().shape(), c.cursor) << c.p;
    // The "+" at the disc's centre against the bare panel further right on the same line.
    const QImage image = paint_surface(*composer_);
    // The disc's tint alone would also make these pixels differ, so a false means that neither the
    // disc nor the "+" is left there.
    const bool drawn = image.pixelColor(26, 24) != image.pixelColor(composer_->width() - 20, 24);
    EXPECT_EQ(drawn, c.label) << c.p;
  }
  // Progress beyond the range is clamped to 1, so the height cannot overshoot the sheet.
  composer_->_apply_progress(7.0);
  EXPECT_EQ(composer_->progress(), 1.0);
  EXPECT_EQ(composer_->height(), H);
}

TEST_F(Composer, ExpandSignalsBeforeAnyHeightChangeAndGlidesOpen) {
  std::vector<int> heights;
  // The slot runs inside the emit, so it records the height of that very moment. The single entry
  // also shows that the signal came once.
  QObject::connect(composer_, &TaskComposer::expanded, [&] { heights.push_back(composer_->height()); });
  composer_->expand();
  EXPECT_EQ(heights, std::vector<int>{48});
  EXPECT_TRUE(composer_->is_expanded());
  EXPECT_EQ(composer_->height(), 48);
  EXPECT_TRUE(composer_->sheet()->isHidden());
  ASSERT_TRUE(composer_->progress_animation());
  EXPECT_EQ(composer_->progress_animation()->duration(), TaskComposer::OPEN_MS);
  // An exact comparison works here because an animation finishes on its end value itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return composer_->progress() == 1.0; }, 3000));
  EXPECT_EQ(composer_->height(), composer_->_sheet_height());
  EXPECT_FALSE(composer_->sheet_fx()->isEnabled());
}

TEST_F(Composer, ExpandWhileOpenOnlyFocusesTheTitle) {
  show();
  QSignalSpy opened(composer_, &TaskComposer::expanded);
  composer_->expand();
  const auto glide = composer_->progress_animation();
  // A marker: opening with an empty title takes the default effort again, so 90 survives only if
  // the second expand() skips that step.
  composer_->_set_minutes(90);
  composer_->title()->clearFocus();
  composer_->expand();
  EXPECT_EQ(opened.count(), 1);
  // The same animation object means that the running glide was not started anew.
  EXPECT_EQ(composer_->progress_animation(), glide);
  EXPECT_EQ(composer_->minutes(), 90);
  EXPECT_TRUE(composer_->title()->hasFocus());
}

TEST_F(Composer, ExpandDuringACloseRestartsFromWhereItStands) {
  open_now();
  composer_->title()->setText("typed");
  composer_->_set_minutes(90);
  composer_->collapse();
  EXPECT_FALSE(composer_->is_expanded());
  EXPECT_EQ(composer_->title()->text(), "");
  composer_->_apply_progress(0.6);  // the close half way
  // Differs from the 30 that collapse() has just put back, so a 45 can only come from expand()
  // reading the preference again.
  default_minutes_ = 45;
  QSignalSpy opened(composer_, &TaskComposer::expanded);
  composer_->expand();
  EXPECT_EQ(opened.count(), 1);
  EXPECT_EQ(composer_->minutes(), 45);
  EXPECT_EQ(composer_->progress(), 0.6);
  ASSERT_TRUE(composer_->progress_animation());
  EXPECT_EQ(composer_->progress_animation()->startValue().toDouble(), 0.6);
  EXPECT_EQ(composer_->progress_animation()->endValue().toDouble(), 1.0);
  // The full opening time is used although only 0.4 of the way is left.
  EXPECT_EQ(composer_->progress_animation()->duration(), TaskComposer::OPEN_MS);
}

// The counterpart of the restart above: with text in the title the form counts as begun, and the
// changed default is not applied.
TEST_F(Composer, ExpandWithTextKeepsTheEffort) {
  composer_->title()->setText("kept");
  composer_->_set_minutes(90);
  default_minutes_ = 45;
  composer_->expand();
  EXPECT_EQ(composer_->minutes(), 90);
}

TEST_F(Composer, CollapseClearsTheFormButNotTheList) {
  // "b" is the second list, so a fall back to the first one would show after the collapse.
  composer_->set_context({composer_testing::genre("a", "A"), composer_testing::genre("b", "B")}, "b", false);
  open_now();
  composer_->title()->setText("t");
  composer_->details()->setText("d");
  composer_->set_day(composer_testing::ymd(2026, 3, 9));
  composer_->_set_minutes(90);
  composer_->project_btn()->click();
  ASSERT_TRUE(composer_->as_project());
  composer_->collapse();
  EXPECT_EQ(composer_->title()->text(), "");
  EXPECT_EQ(composer_->details()->text(), "");
  EXPECT_EQ(composer_->due(), std::nullopt);
  EXPECT_EQ(composer_->minutes(), 30);
  EXPECT_FALSE(composer_->as_project());
  EXPECT_FALSE(composer_->project_btn()->isChecked());
  EXPECT_EQ(composer_->genre_id(), "b");
  ASSERT_TRUE(composer_->progress_animation());
  EXPECT_EQ(composer_->progress_animation()->duration(), TaskComposer::CLOSE_MS);
  EXPECT_EQ(composer_->progress_animation()->easingCurve().type(), QEasingCurve::InOutCubic);
}

// A closed composer can hold values set from code; collapse() returns early there and must not
// wipe them or start an animation.
TEST_F(Composer, CollapseWhileClosedClearsNothing) {
  composer_->title()->setText("keep");
  composer_->set_day(composer_testing::ymd(2026, 3, 9));
  composer_->_set_minutes(90);
  composer_->collapse();
  EXPECT_EQ(composer_->title()->text(), "keep");
  EXPECT_TRUE(composer_->due().has_value());
  EXPECT_EQ(composer_->minutes(), 90);
  EXPECT_FALSE(composer_->progress_animation());
}

// Records the keys that reach it.
class KeyParent : public QWidget {
 public:
  std::vector<int> keys;

 protected:
  // Does not call ignore(), so the event stays accepted and travels no further up.
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

TEST_F(Composer, EscapeClosesAnOpenComposerAndPassesOnWhileClosed) {
  KeyParent parent;
  auto* c = new TaskComposer(&parent);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The closed composer ignores Escape, and Qt then offers the key to the parent widget.
  QApplication::sendEvent(c, &escape);
  EXPECT_EQ(parent.keys, std::vector<int>{Qt::Key_Escape});
  c->expand();
  QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(c->title(), &again);  // typing in the form: the box leaves Escape unhandled
  EXPECT_FALSE(c->is_expanded());
  // Still the one key from before: the open composer used up the second Escape.
  EXPECT_EQ(parent.keys.size(), 1u);
}

// The left press comes last, because once the composer is open the other buttons could no longer
// prove anything.
TEST_F(Composer, OnlyALeftPressOpensTheCapsule) {
  show();
  for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
    QTest::mousePress(composer_, b, Qt::NoModifier, QPoint(100, 24));
    EXPECT_FALSE(composer_->is_expanded());
  }
  QTest::mousePress(composer_, Qt::LeftButton, Qt::NoModifier, QPoint(100, 24));
  EXPECT_TRUE(composer_->is_expanded());
}

TEST_F(Composer, TheCloseHintCloses) {
  open_now();
  composer_->close_hint()->click();
  EXPECT_FALSE(composer_->is_expanded());
}

// ---- The painted capsule ----------------------------------------------------------------------

TEST_F(Composer, TheDiscIsAccentAt022AtRestAnd040Hovered) {
  const QColor accent = _color(theme::current_tokens().accent);
  for (auto [hover, alpha] : {std::pair{0.0, 0.22}, std::pair{1.0, 0.40}}) {
    composer_->_set_hover(hover);
    const QImage image = paint_surface(*composer_);
    // Read on the same line as the disc pixel below, so a background that changes from top to
    // bottom cannot disturb the comparison.
    const QColor panel = image.pixelColor(composer_->width() - 20, 16);
    // Inside the disc (centre 26, 24; radius 10) and clear of the "+" strokes.
    EXPECT_TRUE(look_test::near_color(image.pixelColor(26, 16), over(accent, alpha, panel), 2)) << hover;
    // Below the disc: the bare panel of that line.
    EXPECT_EQ(image.pixelColor(26, 36), image.pixelColor(composer_->width() - 20, 36)) << hover;
  }
}

TEST_F(Composer, TheFlashIsDrawnInTheSuccessColour) {
  const QImage before = paint_surface(*composer_);
  composer_->_flash();
  EXPECT_EQ(composer_->flash_level(), 1.0);
  // No event loop runs between _flash() and this, so the flash is painted at full strength.
  const QImage image = paint_surface(*composer_);
  const QColor success = _color(theme::current_tokens().success);
  const int mid = composer_->width() / 2;
  EXPECT_TRUE(look_test::near_color(image.pixelColor(mid, 0), success, 40));
  // The fill leans toward the success colour at 14 %.
  EXPECT_TRUE(look_test::near_color(image.pixelColor(mid, 24), over(success, 0.14, before.pixelColor(mid, 24)), 2));
  // A second flash starts again at full strength.
  ASSERT_TRUE(QTest::qWaitFor([&] { return composer_->flash_level() < 0.9; }, 2000));
  composer_->_flash();
  EXPECT_EQ(composer_->flash_level(), 1.0);
}

}  // namespace
