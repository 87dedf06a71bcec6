// The crossfading text: its look at named moments of a change (with and without delay, rise and
// reduced motion), how a change meets a running one, hiding and ending at once, the heights it
// reports while both texts show and at rest, and that markup never reaches its labels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <memory>

#include "look/anim.h"
#include "tests/widgets/sign_in/login_parts_test_access.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/sign_in/fade_text.h"

namespace {

using Access = login_parts::FadeTextTestAccess;
using login_parts::FadeOptions;
using login_parts::FadeText;
using widget_test::hold;

// Drives a text widget that crossfades between two labels and checks what it shows at chosen
// times. The tests start a change with setText, freeze its animation with hold at a given
// millisecond, and then read opacity, position and text from the labels. Labels are known by their
// creation index, while the front index tells which of the two carries the current text and flips
// when a fade starts. The fixture clears the reduced-motion variable around each test, because it
// would otherwise change the rise.
constexpr int WIDTH = 240;

// The factory given to FadeText for its labels. Word wrap makes a label's height depend on its
// width, which the height checks need, and the pixel size fixes the text size whatever the
// application font's own size is.
QLabel* wrapping_label() {
  auto* label = new QLabel;
  QFont font = QApplication::font();
  font.setPixelSize(15);
  label->setFont(font);
  label->setWordWrap(true);
  return label;
}

// The label's opacity under its effect; -1 without one.
double opacity(const QLabel* label) {
  // The cast of a null effect is null too, so a label without an effect gives -1. No real opacity
  // has that value, so a check for 0.0 or 1.0 also fails when the effect is missing.
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
  return effect ? effect->opacity() : -1.0;
}

// Runs each test with the reduced-motion variable unset and puts the caller's environment back
// afterwards, so a developer's own setting neither changes the results nor gets lost.
class FadeTextTest : public widget_test::MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    // Whether the variable was set is kept apart from its value, since an empty value and an unset
    // variable both read as empty bytes. TearDown needs the difference to restore the right one.
    had_reduce_ = qEnvironmentVariableIsSet(anim::REDUCE_MOTION_ENV);
    saved_reduce_ = qgetenv(anim::REDUCE_MOTION_ENV);
    qunsetenv(anim::REDUCE_MOTION_ENV);
  }
  void TearDown() override {
    if (had_reduce_) qputenv(anim::REDUCE_MOTION_ENV, saved_reduce_);
    else qunsetenv(anim::REDUCE_MOTION_ENV);
    MotionTest::TearDown();
  }

  // Shown at WIDTH, at rest on "Old words".
  std::unique_ptr<FadeText> shown_text(int min_lines = 0) {
    // The first text goes in without a fade and before the widget is shown, so label 0 is the
    // front and the next text arrives in label 1. The height comes from heightForWidth, as a
    // layout would ask for it.
    auto f = std::make_unique<FadeText>(wrapping_label, min_lines);
    f->setText(QStringLiteral("Old words"), {.fade = false});
    f->resize(WIDTH, f->heightForWidth(WIDTH));
    f->show();
    return f;
  }

  // At rest: the front label alone shown, at the top, and no label under an effect.
  static void expect_rest(const FadeText& f) {
    // Call this only when a change has ended. The front index is 0 or 1, so 1 minus it names the
    // other label.
    EXPECT_FALSE(f.fading());
    EXPECT_DOUBLE_EQ(Access::progress(f), 1.0);
    const QLabel* front = f.labels()[Access::front(f)];
    const QLabel* back = f.labels()[1 - Access::front(f)];
    EXPECT_TRUE(front->isVisibleTo(&f));
    EXPECT_FALSE(back->isVisibleTo(&f));
    // A finished fade must take its opacity effects off both labels, not just leave them at full
    // opacity.
    for (const QLabel* label : f.labels()) EXPECT_EQ(label->graphicsEffect(), nullptr);
    EXPECT_EQ(front->y(), 0);
  }

 private:
  bool had_reduce_ = false;
  QByteArray saved_reduce_;
};

TEST_F(FadeTextTest, ACrossfadeWithARiseAtItsNamedMoments) {
  auto f = shown_text();
  const QList<QLabel*> labels = f->labels();
  // The arriving label starts 4 px below its place and has to reach y 0 by the end.
  f->setText(QStringLiteral("New words"), {.rise = 4});
  const QPointer<QVariantAnimation> change = f->animation();
  ASSERT_TRUE(change);
  EXPECT_TRUE(f->fading());
  EXPECT_EQ(change->duration(), FadeText::FADE_MS);
  QLabel* old_label = labels[0];
  QLabel* new_label = labels[1];
  EXPECT_EQ(new_label->text(), QStringLiteral("New words"));
  EXPECT_EQ(f->text(), QStringLiteral("New words"));

  // Held at 0 ms, both labels are shown already, though the new one is fully transparent and
  // offset by the rise.
  hold(change, 0);
  EXPECT_DOUBLE_EQ(opacity(old_label), 1.0);
  EXPECT_DOUBLE_EQ(opacity(new_label), 0.0);
  EXPECT_EQ(new_label->y(), 4);
  EXPECT_EQ(old_label->y(), 0);
  EXPECT_TRUE(old_label->isVisibleTo(f.get()));
  EXPECT_TRUE(new_label->isVisibleTo(f.get()));

  // The new text shows from 115.2 ms, the old is gone at 151.2 ms.
  hold(change, 115);
  EXPECT_DOUBLE_EQ(opacity(new_label), 0.0);
  // 115.2 ms is 32% of the 360 ms fade and 151.2 ms is 42%, so the whole milliseconds on either
  // side of each pin both turning points. For the 36 ms between them both texts are partly
  // visible.
  hold(change, 116);
  EXPECT_GT(opacity(new_label), 0.0);
  hold(change, 151);
  EXPECT_GT(opacity(old_label), 0.0);
  hold(change, 152);
  EXPECT_DOUBLE_EQ(opacity(old_label), 0.0);
  EXPECT_LT(opacity(new_label), 1.0);
  EXPECT_EQ(old_label->y(), 0);  // the old text never moves

  hold(change, 360);
  expect_rest(*f);
  EXPECT_EQ(Access::front(*f), 1);
  EXPECT_EQ(new_label->y(), 0);
  // The finished animation must not live on. The QPointer turns null once the object is deleted,
  // which would not happen if the widget still kept it.
  widget_test::drop_stopped_animations();
  EXPECT_TRUE(change.isNull());
}

TEST_F(FadeTextTest, ADelayHoldsTheOldTextWhileTextAnswersTheNewOne) {
  auto f = shown_text();
  f->setText(QStringLiteral("Later"), {.delay = 200, .rise = 3});
  const QPointer<QVariantAnimation> change = f->animation();
  ASSERT_TRUE(change);
  // The wait is part of the same animation: 200 ms of delay and 360 ms of fade give 560 ms. The
  // stored delay is therefore a share of the whole run, 200 / 560, and not a time.
  EXPECT_EQ(change->duration(), 560);
  EXPECT_DOUBLE_EQ(Access::delay(*f), 200.0 / 560.0);
  QLabel* old_label = f->labels()[0];
  QLabel* new_label = f->labels()[1];
  // At exactly 200 ms the fade is still at its start, so the old text is whole and the new one
  // waits at its full offset. text() gives the new words from the first moment, whatever is
  // visible.
  for (const int ms : {0, 100, 200}) {
    hold(change, ms);
    EXPECT_EQ(f->text(), QStringLiteral("Later"));
    EXPECT_DOUBLE_EQ(opacity(old_label), 1.0) << ms;
    EXPECT_DOUBLE_EQ(opacity(new_label), 0.0) << ms;
    EXPECT_EQ(new_label->y(), 3) << ms;
  }
  // The turning points of the plain fade, moved back by the delay: 316 ms and 352 ms.
  hold(change, 200 + 116);
  EXPECT_GT(opacity(new_label), 0.0);
  hold(change, 200 + 152);
  EXPECT_DOUBLE_EQ(opacity(old_label), 0.0);
  hold(change, 560);
  expect_rest(*f);
}

TEST_F(FadeTextTest, TheRiseIsCappedAndReducedMotionDropsOnlyTheRise) {
  // Each row holds the rise asked for, the variable's value (null for unset) and the rise that is
  // kept. A request of 10 is cut to 6 and -3 is lifted to 0. The value " On " shows that spaces
  // and capitals do not stop the setting from being recognised.
  struct Case {
    int rise;
    const char* reduce;
    int want;
  } cases[] = {{10, nullptr, 6}, {6, nullptr, 6}, {0, nullptr, 0}, {-3, nullptr, 0}, {10, " On ", 0}, {4, "1", 0}};
  for (const Case& c : cases) {
    if (c.reduce) qputenv(anim::REDUCE_MOTION_ENV, c.reduce);
    else qunsetenv(anim::REDUCE_MOTION_ENV);
    auto f = shown_text();
    f->setText(QStringLiteral("Next"), {.rise = c.rise});
    ASSERT_TRUE(f->animation());
    EXPECT_EQ(Access::rise(*f), c.want) << c.rise;
    // The duration is the same in every row: reduced motion takes away the movement and leaves the
    // crossfade.
    EXPECT_EQ(f->animation()->duration(), FadeText::FADE_MS) << c.rise;
    hold(f->animation(), 0);
    EXPECT_EQ(f->labels()[1]->y(), c.want) << c.rise;
  }
}

TEST_F(FadeTextTest, TheSameTextMidFadeLeavesTheFadeRunning) {
  auto f = shown_text();
  f->setText(QStringLiteral("New"));
  const QPointer<QVariantAnimation> change = f->animation();
  hold(change, 100);
  const double before = Access::progress(*f);
  // Asking again for the text that is already arriving is ignored, options included. The animation
  // keeps its paused state and its 100 ms, and the rise stays 0 instead of becoming 6.
  f->setText(QStringLiteral("New"), {.rise = 6});
  EXPECT_EQ(f->animation(), change);
  EXPECT_EQ(change->state(), QAbstractAnimation::Paused);
  EXPECT_EQ(change->currentTime(), 100);
  EXPECT_DOUBLE_EQ(Access::progress(*f), before);
  EXPECT_EQ(Access::rise(*f), 0);
}

TEST_F(FadeTextTest, AHiddenWidgetOrNoFadeChangesAtOnceAfterEndingARunningFade) {
  // Never shown: at once, no animation, the front stays.
  FadeText hidden(wrapping_label);
  // The default options ask for a fade, but a widget that is not shown writes straight into its
  // front label.
  hidden.setText(QStringLiteral("At once"));
  EXPECT_FALSE(hidden.animation());
  EXPECT_EQ(Access::front(hidden), 0);
  EXPECT_EQ(hidden.labels()[0]->text(), QStringLiteral("At once"));

  // Shown, a fade running, then fade false: the fade ends and its arriving label takes the text.
  auto f = shown_text();
  f->setText(QStringLiteral("Arriving"));
  const QPointer<QVariantAnimation> first = f->animation();
  hold(first, 50);
  f->setText(QStringLiteral("3 s"), {.fade = false});
  EXPECT_FALSE(f->animation());
  // The stopped animation can still be read here. It is deleted only later, which the drop at the
  // end of the test makes happen.
  EXPECT_EQ(first->state(), QAbstractAnimation::Stopped);
  expect_rest(*f);
  EXPECT_EQ(Access::front(*f), 1);
  EXPECT_EQ(f->labels()[1]->text(), QStringLiteral("3 s"));
  // With no fade running the text is replaced in place. The front stays at 1, so repeated updates
  // such as a countdown do not swap the labels.
  f->setText(QStringLiteral("2 s"), {.fade = false});
  EXPECT_EQ(Access::front(*f), 1);
  EXPECT_EQ(f->text(), QStringLiteral("2 s"));
  widget_test::drop_stopped_animations();
  EXPECT_TRUE(first.isNull());
}

TEST_F(FadeTextTest, ASecondTextMidFadeCutsTheFirstAndFadesFromIt) {
  auto f = shown_text();
  f->setText(QStringLiteral("Second"));
  const QPointer<QVariantAnimation> first = f->animation();
  hold(first, 100);
  f->setText(QStringLiteral("Third"));
  const QPointer<QVariantAnimation> second = f->animation();
  ASSERT_TRUE(second);
  // The first animation has not been deleted yet, so the comparison is between two live objects
  // and the new one cannot have reused the old address.
  EXPECT_NE(second, first);
  EXPECT_TRUE(f->fading());
  hold(second, 0);
  // The label that was arriving is the old text now, fully there; the one before took the new text.
  QLabel* second_label = f->labels()[1];
  QLabel* third_label = f->labels()[0];
  EXPECT_EQ(second_label->text(), QStringLiteral("Second"));
  EXPECT_EQ(third_label->text(), QStringLiteral("Third"));
  // At 100 ms "Second" had not begun to show, as arriving text appears only after 115.2 ms. The
  // cut brings it from opacity 0 to 1 at once, and the new fade starts from there.
  EXPECT_DOUBLE_EQ(opacity(second_label), 1.0);
  EXPECT_DOUBLE_EQ(opacity(third_label), 0.0);
  EXPECT_EQ(second_label->y(), 0);
  widget_test::drop_stopped_animations();
  EXPECT_TRUE(first.isNull());
  hold(second, FadeText::FADE_MS);
  expect_rest(*f);
  EXPECT_EQ(f->text(), QStringLiteral("Third"));
}

TEST_F(FadeTextTest, HidingEndsAFadeAndFinishNowAtRestChangesNothing) {
  auto f = shown_text();
  const QList<QLabel*> created = f->labels();
  f->setText(QStringLiteral("New"), {.rise = 5});
  hold(f->animation(), 200);
  // Hiding at 200 ms must finish the change and not pause it: the new text is in place and the
  // effects are gone before the widget is shown again.
  f->hide();
  expect_rest(*f);
  EXPECT_EQ(f->text(), QStringLiteral("New"));

  f->show();
  const QRect front_geometry = f->labels()[1]->geometry();
  const QImage before = widget_test::paint(*f);
  // With nothing running this must be a no-op, so neither the front label's geometry nor a single
  // painted pixel may change.
  f->finish_now();
  expect_rest(*f);
  EXPECT_EQ(f->labels()[1]->geometry(), front_geometry);
  EXPECT_EQ(look_test::worst_gap(widget_test::paint(*f), before), 0);

  // Two more swaps: the labels keep their creation order.
  f->setText(QStringLiteral("Again"));
  f->finish_now();
  f->setText(QStringLiteral("Once more"));
  EXPECT_EQ(f->labels(), created);
  f->finish_now();
  EXPECT_EQ(f->labels(), created);
  // The front went to 1 with "New", to 0 with "Again" and back to 1 with "Once more". Only this
  // index moves, while labels() keeps its order throughout.
  EXPECT_EQ(Access::front(*f), 1);
}

TEST_F(FadeTextTest, TheHeightFollowsTheTallerTextWhileBothShow) {
  auto f = shown_text();
  const QString tall = QStringLiteral("A status long enough to wrap onto a second and a third line in this narrow width");
  f->setText(tall, {.fade = false});
  f->setText(QStringLiteral("Short"));
  hold(f->animation(), 100);
  const int tall_h = f->labels()[0]->heightForWidth(WIDTH);
  const int short_h = f->labels()[1]->heightForWidth(WIDTH);
  // Makes sure the long text really wraps in the font in use. Without a clear difference in height
  // the next check could not tell which label the widget follows.
  ASSERT_GT(tall_h, 2 * short_h);
  EXPECT_EQ(f->heightForWidth(WIDTH), tall_h + FadeText::RISE_ROOM);
  f->finish_now();
  // Once the fade ends the hidden label no longer counts, so the height falls to that of the short
  // text. RISE_ROOM stays, since it is added at rest as well.
  EXPECT_EQ(f->heightForWidth(WIDTH), short_h + FadeText::RISE_ROOM);
  // The hint must agree with the height-for-width rule at its own width, or a layout would get two
  // different heights for the same text.
  EXPECT_EQ(f->sizeHint().height(), f->heightForWidth(f->sizeHint().width()));
  EXPECT_TRUE(f->hasHeightForWidth());
  EXPECT_TRUE(f->sizePolicy().hasHeightForWidth());
}

TEST_F(FadeTextTest, MinimumLinesUseTheFontTheFactorysSheetGives) {
  FadeText f(
      [] {
        auto* label = new QLabel;
        label->setStyleSheet(QStringLiteral("font-size: 20px;"));
        label->setWordWrap(true);
        return label;
      },
      2);
  f.setText(QStringLiteral("One line"));
  QFont twenty = QApplication::font();
  twenty.setPixelSize(20);
  // One line of text needs less than this, so the minimum of two lines decides the height. The
  // metrics come from the sheet's 20 px font, and a height measured with the application font
  // would miss the value.
  const int want = QFontMetrics(twenty).lineSpacing() * 2 + 2 + FadeText::RISE_ROOM;
  EXPECT_EQ(f.heightForWidth(WIDTH), want);
  EXPECT_EQ(f.labels()[0]->font().pixelSize(), 20);
  EXPECT_EQ(f.labels()[0]->styleSheet(), QStringLiteral("font-size: 20px;"));
}

TEST_F(FadeTextTest, MarkupShowsLiterallyAndMeasuresAsPlainText) {
  auto f = std::make_unique<FadeText>([] {
    auto* label = new QLabel;
    // The factory asks for rich text on purpose, to show that FadeText sets its labels to plain
    // text itself.
    label->setTextFormat(Qt::RichText);
    return label;
  });
  const QString hostile = QStringLiteral("<b>x</b><img src=x>");
  f->setText(hostile, {.fade = false});
  f->show();
  f->setText(QStringLiteral("<i>y</i>"));
  f->finish_now();
  // This third text goes back into label 0, so by now both labels have taken markup through
  // setText, and the check runs while a fade is under way.
  f->setText(hostile);
  for (const QLabel* label : f->labels()) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->alignment(), Qt::AlignHCenter | Qt::AlignTop);
  }
  const QLabel* front = f->labels()[0];
  EXPECT_EQ(front->text(), hostile);
  EXPECT_GE(front->sizeHint().width(), QFontMetrics(front->font()).horizontalAdvance(hostile));
  // Two reference labels with the same default font. Matching the plain one shows that the tags
  // are measured as characters, and differing from the rich one shows that the comparison can tell
  // the two apart.
  QLabel plain(hostile), rich(hostile);
  plain.setTextFormat(Qt::PlainText);
  rich.setTextFormat(Qt::RichText);
  EXPECT_EQ(front->sizeHint(), plain.sizeHint());
  EXPECT_NE(front->sizeHint(), rich.sizeHint());
}

}  // namespace
