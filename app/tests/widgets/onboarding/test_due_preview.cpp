// The due-time step's preview: its parts and texts, when the due line rolls and the page flips,
// plain changes, a restarted flip, the coming Friday, and the page's frames by pixel probes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>

#include "look/anim.h"
#include "look/theme.h"
#include "look/theme_qss.h"
#include "seam/aware_time.h"
#include "tests/support/app_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/onboarding/due_preview.h"
#include "widgets/onboarding/onboarding_common.h"
#include "widgets/onboarding/roll_text.h"

namespace {

using widgets::onboarding::CalendarPage;
using widgets::onboarding::DuePreview;
namespace ob = widgets::onboarding;

class Due : public widget_test::MotionTest {};

// The clock at local noon of `day` ("2026-06-19") while it lives.
class NoonClock {
 public:
  // The day's noon is first read as UTC and then shifted by the local offset. At two hours ahead
  // of UTC, 12:00 UTC becomes 10:00 UTC, which local clocks show as 12:00. Noon keeps the date far
  // from either midnight.
  explicit NoonClock(const char* day) {
    const auto utc_noon = timefmt::parse_iso(std::string_view(std::string(day) + "T12:00:00+00:00"))->instant();
    const auto local_noon = utc_noon - std::chrono::seconds(timefmt::local_offset_at(utc_noon));
    // The instant is captured by value, because the function goes on being called after this
    // constructor has returned. set_clock hands back the clock it replaces.
    previous_ = timefmt::set_clock([local_noon] { return local_noon; });
  }
  // Puts the earlier clock back, so that a fixed day does not leak into the next test. Nested
  // clocks must end in reverse order.
  ~NoonClock() { timefmt::set_clock(std::move(previous_)); }

 private:
  timefmt::ClockFn previous_;
};

TEST_F(Due, PartsAndTexts) {
  NoonClock clock("2026-06-17");  // a Wednesday
  DuePreview preview;
  EXPECT_EQ(preview.width(), ob::CONTENT_W);
  EXPECT_EQ(preview.objectName(), QStringLiteral("obPreview"));
  EXPECT_EQ(preview.property("look").toString(), theme::settings_group_look(theme::tahoe()));
  EXPECT_EQ(preview.title()->objectName(), QStringLiteral("obCardTitle"));
  EXPECT_EQ(preview.time()->objectName(), QStringLiteral("obBigTime"));
  EXPECT_EQ(preview.sentence()->objectName(), QStringLiteral("obNote"));
  for (QLabel* l : {preview.title(), preview.time(), preview.sentence()}) EXPECT_EQ(l->textFormat(), Qt::PlainText);
  EXPECT_TRUE(preview.sentence()->wordWrap());
  EXPECT_EQ(preview.title()->text(), QStringLiteral("Read chapter 4"));
  // No time is shown until set_time is called.
  EXPECT_TRUE(preview.time()->text().isEmpty());
  EXPECT_EQ(preview.friday(), QDate(2026, 6, 19));
  EXPECT_EQ(preview.page()->day(), QDate(2026, 6, 19));
  EXPECT_EQ(preview.page()->size(), QSize(76, 86));
  struct Case {
    timefmt::TimeOfDay hm;
    const char* text;
  };
  // Midnight and half past noon are the two edges of the 12-hour clock, where both hours read 12
  // and only AM or PM tells them apart.
  for (const Case& c : {Case{{17, 0}, "5:00 PM"}, Case{{0, 0}, "12:00 AM"}, Case{{12, 30}, "12:30 PM"}}) {
    preview.set_time(c.hm);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(preview.time()->text(), "Due Friday, " + text);
    EXPECT_EQ(preview.sentence()->text(), "A task due Friday gets " + text + ".");
    EXPECT_EQ(preview.page()->time_text(), text);
    EXPECT_FALSE(preview.page()->flipping());  // hidden: plain
    EXPECT_EQ(preview.page()->flip, 1.0);
  }
}

TEST_F(Due, BuiltOnAFridayTalksOfTheNextOne) {
  NoonClock clock("2026-06-19");
  DuePreview preview;
  // The 19th is itself a Friday. The preview takes the first Friday after today, so it moves on a
  // full week.
  EXPECT_EQ(preview.friday(), QDate(2026, 6, 26));
}

TEST_F(Due, ALaterTimeRollsUpAnEarlierOneDownBothFlip) {
  auto preview = widget_test::shown<DuePreview>();
  CalendarPage* page = preview->page();
  preview->set_time({9, 0});
  // The page's first time never flips.
  EXPECT_FALSE(page->flipping());
  EXPECT_EQ(page->flip, 1.0);
  widget_test::finish_animations(*preview);
  // Anything the first time set going is finished and cleared here, so that the roll found in the
  // loop comes from the loop's own change.
  widget_test::drop_stopped_animations();
  // The second step relies on the first: it goes back from 17:00 to 9:00, which is what makes it
  // the earlier time and makes 5:00 PM the old text.
  for (const auto& [to, up] : {std::pair{timefmt::TimeOfDay{17, 0}, true}, std::pair{timefmt::TimeOfDay{9, 0}, false}}) {
    SCOPED_TRACE(up ? "up" : "down");
    preview->set_time(to);
    ob::Roll* roll = ob::Roll::of(preview->time());
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->up(), up);
    // Only the due line rolls. The sentence changes its text in place.
    EXPECT_EQ(ob::Roll::of(preview->sentence()), nullptr);
    ASSERT_TRUE(page->flipping());
    EXPECT_EQ(page->flip, 0.0);
    EXPECT_EQ(page->old_text(), up ? QStringLiteral("9:00 AM") : QStringLiteral("5:00 PM"));
    EXPECT_EQ(page->_anim()->duration(), ob::FLIP_MS);
    EXPECT_EQ(page->_anim()->easingCurve().type(), QEasingCurve::InOutCubic);
    // With the page as its parent, the animation cannot outlive the page whose `flip` it drives.
    EXPECT_EQ(page->_anim()->parent(), page);
    widget_test::finish_animations(*preview);
    EXPECT_EQ(page->flip, 1.0);
    EXPECT_FALSE(page->flipping());
    widget_test::drop_stopped_animations();
  }
  // The same time again: no roll, no flip, no repaint.
  QApplication::processEvents();
  // Counting starts after the events above are handled, so paints left over from the last flip are
  // not counted.
  widget_test::EventCounter paints(QEvent::Paint);
  page->installEventFilter(&paints);
  preview->time()->installEventFilter(&paints);
  preview->set_time({9, 0});
  // Qt delivers requested repaints through the event loop, so the count means something only once
  // it has run.
  QApplication::processEvents();
  EXPECT_EQ(ob::Roll::of(preview->time()), nullptr);
  EXPECT_FALSE(page->flipping());
  EXPECT_EQ(paints.count, 0);
}

TEST_F(Due, PlainChangesStopARunningFlip) {
  auto preview = widget_test::shown<DuePreview>();
  CalendarPage* page = preview->page();
  preview->set_time({9, 0});
  // Brings the page to a flip held part-way, makes the given change and expects the plain page at
  // 6:00 PM, so each `change` has to set 18:00. A failed ASSERT leaves only this lambda, and the
  // calls after it still run.
  const auto flip_then = [&](auto change) {
    // The call before left 18:00 behind. Setting 9:00 without motion gives every call the same
    // start.
    preview->set_time({9, 0}, false);
    preview->set_time({17, 0});
    ASSERT_TRUE(page->flipping());
    widget_test::hold(page->_anim(), 200);
    // Taken before the change, and guarded, because the flip may be deleted as soon as it is
    // stopped.
    const QPointer<QVariantAnimation> running = page->_anim();
    change();
    EXPECT_TRUE(!running || running->state() == QAbstractAnimation::Stopped);
    EXPECT_FALSE(page->flipping());
    EXPECT_EQ(page->flip, 1.0);
    EXPECT_EQ(page->time_text(), QStringLiteral("6:00 PM"));
  };
  flip_then([&] { preview->set_time({18, 0}, false); });
  flip_then([&] {
    // The variable is set only inside this lambda, after the flip has begun, so it covers the
    // change and not the flip it must stop.
    app_testing::ScopedEnv calm(anim::REDUCE_MOTION_ENV, "1");
    preview->set_time({18, 0});
  });
  flip_then([&] {
    // Hidden while the time changes and shown again afterwards, so the jump is due to the page
    // being out of sight.
    preview->hide();
    preview->set_time({18, 0});
    preview->show();
  });
}

TEST_F(Due, ATimeMidFlipRestartsFromAFullPage) {
  auto preview = widget_test::shown<DuePreview>();
  CalendarPage* page = preview->page();
  preview->set_time({9, 0});
  preview->set_time({17, 0});
  widget_test::hold(page->_anim(), 230);
  const QPointer<QVariantAnimation> first = page->_anim();
  // Makes sure the flip is well under way. From a page barely turned, a restart at 0 would prove
  // little.
  EXPECT_GT(page->flip, 0.3);
  preview->set_time({12, 30});
  EXPECT_TRUE(!first || first->state() == QAbstractAnimation::Stopped);
  ASSERT_TRUE(page->flipping());
  EXPECT_NE(page->_anim(), first);
  EXPECT_EQ(page->flip, 0.0);
  // The old text is the time the broken-off flip was heading for, not the 9:00 AM it came from.
  EXPECT_EQ(page->old_text(), QStringLiteral("5:00 PM"));
  EXPECT_EQ(page->time_text(), QStringLiteral("12:30 PM"));
  EXPECT_EQ(page->_anim()->currentTime(), 0);
}

TEST_F(Due, DeletedMidFlip) {
  auto preview = widget_test::shown<DuePreview>();
  preview->set_time({9, 0});
  preview->set_time({17, 0});
  widget_test::hold(preview->page()->_anim(), 100);
  // Deletes the preview, its page and a flip in progress together. Handling the events afterwards
  // would bring out anything still pointing at them.
  preview.reset();
  QApplication::processEvents();
}

TEST_F(Due, PageFrames) {
  const theme::ThemeTokens& t = theme::current_tokens();
  CalendarPage flat(QDate(2026, 6, 19));
  // A first time on a page that is not shown does not flip, so this gives the page at rest to
  // measure against.
  flat.set_time_text(QStringLiteral("5:00 PM"));
  const QImage f = widget_test::paint(flat);
  // The flat page: the accent band with "FRI" in bg, the day in text, the time in accent.
  EXPECT_EQ(f.pixelColor(6, 12), QColor(t.accent));
  EXPECT_EQ(f.pixelColor(6, 40), QColor(t.surface_2));
  // Where a glyph falls depends on the font, so an area is searched and one pixel near the ink
  // colour is enough.
  bool weekday_ink = false;
  for (int y = 4; y < 20; ++y)
    for (int x = 20; x < 56; ++x) weekday_ink |= look_test::near_color(f.pixelColor(x, y), QColor(t.bg), 40);
  EXPECT_TRUE(weekday_ink);
  EXPECT_TRUE(look_test::near_color(f.pixelColor(38, 1), QColor(t.line), 90));
  // The day number is looked for in the middle of the page and the time at its foot, so neither
  // can pass for the other.
  bool day_ink = false, time_ink = false;
  for (int y = 26; y < 56; ++y)
    for (int x = 20; x < 56; ++x) day_ink |= look_test::near_color(f.pixelColor(x, y), QColor(t.text), 30);
  for (int y = 64; y < 80; ++y)
    for (int x = 10; x < 66; ++x) time_ink |= look_test::near_color(f.pixelColor(x, y), QColor(t.accent), 40);
  EXPECT_TRUE(day_ink);
  EXPECT_TRUE(time_ink);

  CalendarPage page(QDate(2026, 6, 19));
  page.set_time_text(QStringLiteral("9:00 AM"));
  // A flip needs a visible page that already has a time, so the page is shown between the two
  // texts.
  page.show();
  page.set_time_text(QStringLiteral("5:00 PM"));
  ASSERT_TRUE(page.flipping());
  // Held at its start, the animation counts as flipping but no longer writes `flip`, which leaves
  // the frames below free to set it by hand.
  widget_test::hold(page._anim(), 0);
  const auto at = [&](double flip) {
    page.flip = flip;
    return widget_test::paint(page);
  };
  // Flip 0: the flat page with the old time, the page beneath covered.
  CalendarPage old_flat(QDate(2026, 6, 19));
  old_flat.set_time_text(QStringLiteral("9:00 AM"));
  const QImage zero = at(0.0), old = widget_test::paint(old_flat);
  // The largest difference in any colour channel over the whole page. Zero means that no opaque
  // pixel differs from the flat page with the old time.
  int worst = 0;
  for (int y = 0; y < old.height(); ++y)
    for (int x = 0; x < old.width(); ++x) {
      if (old.pixelColor(x, y).alpha() < 255) continue;  // the anti-aliased rim shows the page beneath
      const QRgb a = zero.pixel(x, y), b = old.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    }
  EXPECT_EQ(worst, 0);
  // A quarter and three quarters: the page squashed to cos(π/4) of its height, shaded at alpha
  // int(110 × (1 − s)) = 32, the page beneath uncovered below it; the old time, then the new.
  const QColor beneath = ob::_alpha(t.surface_2, 150);
  // The expected colour is made by painting the same shade over the page colour in one pixel, so
  // QPainter's own blending sets the value instead of a sum worked out by hand.
  const QColor shaded = [&] {
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(QColor(t.surface_2));
    QPainter p(&one);
    p.fillRect(0, 0, 1, 1, QColor(0, 0, 0, 32));
    p.end();
    return one.pixelColor(0, 0);
  }();
  // The squashed page is about 0.707 × 86 = 61 px high, so y 30 is still on it and y 75 is on the
  // page beneath. The band is tested more loosely because the shade darkens it as well.
  const QImage quarter = at(0.25), three = at(0.75);
  for (const QImage* img : {&quarter, &three}) {
    EXPECT_TRUE(look_test::near_color(img->pixelColor(6, 30), shaded, 2));
    EXPECT_TRUE(widget_test::near_ink(img->pixelColor(38, 75), beneath));
    EXPECT_TRUE(look_test::near_color(img->pixelColor(6, 8), QColor(t.accent), 40));
  }
  // Both frames have the same height and shade, the cosine being 0.707 in size at either point, so
  // the time text is what sets them apart.
  EXPECT_NE(quarter, three);  // the time at the foot changed page
  // Edge-on: only the page beneath shows.
  const QImage half = at(0.5);
  EXPECT_TRUE(widget_test::near_ink(half.pixelColor(38, 40), beneath));
  EXPECT_TRUE(widget_test::near_ink(half.pixelColor(6, 20), beneath));
}

}  // namespace
