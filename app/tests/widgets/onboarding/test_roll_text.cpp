// The rolling text change: when it rolls at all, where both texts stand in a frame (pixel rows
// against the label's own painting), the pill's rim, one roll per widget, and rolls that end
// early, late or with their widget.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <memory>

#include "look/theme.h"
#include "tests/support/app_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/onboarding/roll_text.h"

namespace {

namespace ob = widgets::onboarding;
using look_test::near_color;
using widget_test::paint;

class RollText : public widget_test::MotionTest {};

// A white 14 px label whose text area is 120 × 20, shown unless it has a hidden parent.
std::unique_ptr<QLabel> label(const QString& text, QWidget* parent = nullptr) {
  auto l = std::make_unique<QLabel>(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QFont f = l->font();
  f.setPixelSize(14);
  l->setFont(f);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  l->setPalette(pal);
  l->resize(120, 20);
  l->show();
  return l;
}

// The roll running on `target`, paused at `ms` so no timer moves it further.
ob::Roll* roll_at(QWidget* target, int ms) {
  ob::Roll* r = ob::Roll::of(target);
  if (r) widget_test::hold(r->animation(), ms);
  return r;
}

// `img` moved down by `dy` rows (up when negative), the rows it leaves clear.
QImage shifted(const QImage& img, int dy) {
  QImage out(img.size(), img.format());
  out.fill(Qt::transparent);
  for (int y = 0; y < img.height(); ++y)
    if (y - dy >= 0 && y - dy < img.height())
      for (int x = 0; x < img.width(); ++x) out.setPixel(x, y, img.pixel(x, y - dy));
  return out;
}

int rolls_on(const QWidget& w) { return static_cast<int>(w.findChildren<ob::Roll*>(Qt::FindDirectChildrenOnly).size()); }

TEST_F(RollText, PlainChangesBuildNoRoll) {
  struct Case {
    const char* why;
    bool animate;
    const char* text;
    bool reduced;
    bool hidden;
    bool hidden_parent;
  };
  for (const Case& c : {Case{"not animated", false, "New", false, false, false},
                        Case{"same text", true, "Old", false, false, false},
                        Case{"reduced motion", true, "New", true, false, false},
                        Case{"hidden", true, "New", false, true, false},
                        Case{"hidden ancestor", true, "New", false, false, true}}) {
    SCOPED_TRACE(c.why);
    app_testing::ScopedEnv reduce("ORVANE_REDUCE_MOTION", c.reduced ? std::optional<std::string>(" On ") : std::nullopt);
    QWidget parent;
    auto l = label(QStringLiteral("Old"), c.hidden_parent ? &parent : nullptr);
    if (c.hidden) l->hide();
    ob::roll_text(l.get(), QString::fromUtf8(c.text), {.animate = c.animate});
    EXPECT_EQ(l->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(ob::Roll::of(l.get()), nullptr);
    EXPECT_EQ(rolls_on(*l), 0);
  }
}

TEST_F(RollText, HalfWayTheNewTextIsAnEighthOfItsTravelShort) {
  for (bool up : {true, false}) {
    SCOPED_TRACE(up ? "up" : "down");
    auto plain = label(QStringLiteral("New text"));
    auto l = label(QStringLiteral("Old words"));
    ob::roll_text(l.get(), QStringLiteral("New text"), {.up = up});
    EXPECT_EQ(l->text(), QStringLiteral("New text")) << "held from the first moment";
    ob::Roll* r = roll_at(l.get(), 150);
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->progress(), 0.5);
    // 20 px of text area travel 16; an eighth of it is left: 2 rows below its place when the
    // text comes up from below, 2 above when it comes down.
    const QImage own = paint(*plain), frame = paint(*l);
    EXPECT_EQ(look_test::worst_gap(frame, shifted(own, up ? 2 : -2)), 0) << "only the new text, opaque, 2 rows off";
    EXPECT_GT(look_test::worst_gap(frame, own), 100) << "not yet in place";
    EXPECT_EQ(widget_test::strongest_ink(frame, 0, 120, 0, 20), widget_test::strongest_ink(own, 0, 120, 0, 20))
        << "in the label's own ink";
  }
}

TEST_F(RollText, FrameTimeline) {
  auto l = label(QStringLiteral("Old"));
  ob::roll_text(l.get(), QStringLiteral("New"));
  ob::Roll* r = ob::Roll::of(l.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->animation()->duration(), 300);
  EXPECT_EQ(r->animation()->easingCurve().type(), QEasingCurve::Linear);
  struct Case {
    int ms;
    bool old_drawn;
    bool new_opaque;
  };
  for (const Case& c : {Case{0, true, false}, Case{113, true, false}, Case{114, false, false}, Case{134, false, false},
                        Case{135, false, true}, Case{299, false, true}}) {
    roll_at(l.get(), c.ms);
    const ob::RollFrame f = ob::roll_frame(r->progress(), true, 20);
    EXPECT_EQ(f.old_text.drawn(), c.old_drawn) << c.ms;
    EXPECT_EQ(f.new_text.opacity == 1.0, c.new_opaque) << c.ms;
  }
  // Up: the old text leaves upwards, the new one rises from one travel below; down mirrors it.
  const ob::RollFrame start = ob::roll_frame(0.0, true, 20), down = ob::roll_frame(0.0, false, 20);
  EXPECT_EQ(start.old_text.offset, 0.0);
  EXPECT_EQ(start.new_text.offset, 16.0);
  EXPECT_EQ(down.new_text.offset, -16.0);
  EXPECT_DOUBLE_EQ(ob::roll_frame(0.5, true, 20).old_text.offset, -14.0);
  EXPECT_DOUBLE_EQ(ob::roll_frame(0.5, false, 20).old_text.offset, 14.0);
  struct Travel {
    double height, want;
  };
  for (const Travel& t : {Travel{20, 16}, Travel{6, 8}, Travel{10, 8}, Travel{40, 32}})
    EXPECT_DOUBLE_EQ(ob::roll_travel(t.height), t.want) << t.height;
}

TEST_F(RollText, PillRimInTheAccent) {
  theme::apply_theme(qApp, QStringLiteral("ember"));
  const QColor today(theme::colors().TODAY);
  QPushButton push(QStringLiteral("Push"));
  push.resize(80, 24);
  push.show();
  ob::roll_text(&push, QStringLiteral("Pushed"), {.pill = true});
  ASSERT_NE(roll_at(&push, 150), nullptr);
  const QImage img = paint(push);
  EXPECT_TRUE(near_color(img.pixelColor(40, 0), QColor(today.red(), today.green(), today.blue(), 110), 1));
  EXPECT_TRUE(near_color(img.pixelColor(0, 12), QColor(today.red(), today.green(), today.blue(), 110), 1));
  EXPECT_TRUE(near_color(img.pixelColor(79, 12), QColor(today.red(), today.green(), today.blue(), 110), 1));
  // Corners of radius 8: the arc crosses (3, 2) and (2, 3) and meets the straight edges 8 px in;
  // the corner itself and the inside stay clear.
  EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(img.pixelColor(1, 1).alpha(), 0);
  EXPECT_GT(img.pixelColor(3, 2).alpha(), 80);
  EXPECT_GT(img.pixelColor(2, 3).alpha(), 80);
  EXPECT_EQ(img.pixelColor(4, 4).alpha(), 0);
  EXPECT_LT(img.pixelColor(0, 5).alpha(), 80) << "still curving 5 px down";
  EXPECT_TRUE(near_color(widget_test::strongest_ink(img, 10, 70, 4, 20), today, 1)) << "the text in the accent";
}

TEST_F(RollText, OneRollPerWidget) {
  auto l = label(QStringLiteral("A"));
  ob::roll_text(l.get(), QStringLiteral("B"));
  QPointer<ob::Roll> first = roll_at(l.get(), 100);
  ASSERT_TRUE(first);
  ob::roll_text(l.get(), QStringLiteral("C"));
  EXPECT_TRUE(first->ended()) << "the second ends the first at once";
  QPointer<ob::Roll> second = ob::Roll::of(l.get());
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->old_text(), QStringLiteral("B")) << "from the held text, not what was on screen";
  EXPECT_EQ(second->new_text(), QStringLiteral("C"));
  // The older roll's end again never clears the newer one.
  first->end();
  EXPECT_EQ(ob::Roll::of(l.get()), second);
  EXPECT_FALSE(second->ended());
  // The same text ends the roll and starts none.
  ob::roll_text(l.get(), QStringLiteral("C"));
  EXPECT_EQ(ob::Roll::of(l.get()), nullptr);
  EXPECT_TRUE(second->ended());
  widget_test::drop_stopped_animations();
  EXPECT_EQ(rolls_on(*l), 0) << "ended rolls delete themselves";
}

TEST_F(RollText, OtherEventsPass) {
  auto l = label(QStringLiteral("A"));
  QLabel other(QStringLiteral("other"));
  ob::roll_text(l.get(), QStringLiteral("B"));
  ob::Roll* r = ob::Roll::of(l.get());
  ASSERT_NE(r, nullptr);
  QResizeEvent resize(QSize(100, 20), QSize(120, 20));
  QPaintEvent paint_other(other.rect());
  EXPECT_FALSE(r->eventFilter(l.get(), &resize));
  EXPECT_FALSE(r->eventFilter(&other, &paint_other));
  l->resize(140, 20);
  EXPECT_EQ(l->width(), 140);
}

TEST_F(RollText, EndedRollsLeaveTheWidgetPaintingItself) {
  struct Case {
    const char* why;
    bool hide_first;
  };
  for (const Case& c : {Case{"ran out", false}, Case{"ran out while hidden", true}}) {
    SCOPED_TRACE(c.why);
    auto plain = label(QStringLiteral("New"));
    auto l = label(QStringLiteral("Old"));
    ob::roll_text(l.get(), QStringLiteral("New"));
    if (c.hide_first) l->hide();
    ob::Roll* r = roll_at(l.get(), 200);
    ASSERT_NE(r, nullptr);
    r->animation()->setCurrentTime(300);
    EXPECT_EQ(ob::Roll::of(l.get()), nullptr);
    l->show();
    EXPECT_EQ(look_test::worst_gap(paint(*l), paint(*plain)), 0);
  }
}

// As the sheet does on hide: every running animation below the window jumped to its end.
TEST_F(RollText, AnimationsJumpedToTheirEnd) {
  QWidget window;
  auto plain = label(QStringLiteral("New"));
  auto l = label(QStringLiteral("Old"), &window);
  window.show();
  ob::roll_text(l.get(), QStringLiteral("New"));
  ASSERT_NE(ob::Roll::of(l.get()), nullptr);
  ob::Roll::of(l.get())->animation()->setCurrentTime(80);
  widget_test::finish_animations(window);
  EXPECT_EQ(ob::Roll::of(l.get()), nullptr);
  EXPECT_EQ(look_test::worst_gap(paint(*l), paint(*plain)), 0);
}

TEST_F(RollText, WidgetsDeletedMidRoll) {
  for (bool pill : {false, true}) {
    SCOPED_TRACE(pill ? "pill" : "label");
    QWidget* target = nullptr;
    if (pill) {
      auto* push = new QPushButton(QStringLiteral("Push"));
      push->show();
      ob::roll_text(push, QStringLiteral("Pushed"), {.pill = true});
      target = push;
    } else {
      target = label(QStringLiteral("Old")).release();
      ob::roll_text(static_cast<QLabel*>(target), QStringLiteral("New"));
    }
    ob::Roll* r = ob::Roll::of(target);
    ASSERT_NE(r, nullptr);
    r->animation()->setCurrentTime(120);  // running, not paused
    QPointer<ob::Roll> guard(r);
    delete target;
    EXPECT_TRUE(guard.isNull()) << "the roll goes with its widget";
    widget_test::drop_stopped_animations();
  }
}

}  // namespace
