// The update panel's light on a clock the test sets: when its clock runs and which timer steps
// it, the warmth, the repaints each frame asks for, the still window picture, the texts' intro,
// the frame record and the check mark's time. No test waits on a timer.
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QWindow>
#include <cmath>
#include <functional>
#include <vector>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/widgets/update/update_panel_test_support.h"
#include "tests/widgets/update/update_rings_test_access.h"
#include "widgets/controls.h"
#include "widgets/sign_in/fade_text.h"
#include "widgets/update/update_rings.h"

namespace {

using namespace update_panel;
using namespace update_panel_test;
using RingsAccess = update_parts::UpdateRingsTestAccess;

// The fixture plays the timers' part. `now_` is the clock the panel reads, and a frame first moves
// it and then calls the steps that the timers would call, so a result depends on the frames a test
// asks for and not on real time.
class UpdatePanelLight : public PanelTest {
 protected:
  // One 16 ms frame as the two timers deliver it: the rings' own while it runs (the rings
  // first), else the panel's clock.
  void frame(double dt = 0.016) { frame_on(*panel_, dt); }
  // The clock moves before either step, so both see the new time. The panel's own tick is called
  // even while the rings run; the panel has to ignore it then, or one frame would count as two
  // steps.
  void frame_on(UpdatePanel& panel, double dt = 0.016) {
    *now_ += dt;
    if (panel.progress()->running()) {
      RingsAccess::tick(*panel.progress());
      Access::rings_frame(panel);
    }
    Access::tick(panel);
  }
  // The 1e-9 absorbs rounding from adding 0.016 again and again, which could otherwise cost an
  // extra frame. Time passes in whole frames: `run(0.4)` is 25 of them, while `run(1.0)` takes 63
  // and ends at 1.008 s.
  void run(double seconds) {
    for (const double end = *now_ + seconds; *now_ < end - 1e-9;) frame();
  }
  // Panel time (seconds since it was built) moved to `t` modulo the edge light's period.
  void at_panel_time(double t) {
    // Adding a whole period keeps the clock moving forward even when `t` lies before the present
    // phase. If the period were 5 s, a base of 7 and a `t` of 3 would add 3 - 2 + 5 = 6, and 13
    // modulo 5 is 3.
    const double base = Access::now(*panel_);
    *now_ += t - std::fmod(base, update_aura::SWEEP_EVERY) + update_aura::SWEEP_EVERY;
  }
  void settle_arrival() { Access::finish_arrival(*panel_); }
};

// Tells whether an opacity effect is attached, whatever its value: a label at full opacity still
// counts as faded until the effect is removed.
bool faded(const QLabel* label) { return qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect()) != nullptr; }
double opacity(const QLabel* label) {
  // A label without an effect paints at full strength, so it reads as 1.
  const auto* e = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
  return e ? e->opacity() : 1.0;
}

// ---- The clock -------------------------------------------------------------------------------

TEST_F(UpdatePanelLight, ReducedMotionOrAHiddenPanelNeverStartsTheClock) {
  make(true);
  panel_->show_progress(info(), false);
  panel_->set_progress(40);
  EXPECT_FALSE(Access::wants_clock(*panel_));
  EXPECT_FALSE(Access::clock_active(*panel_));
  EXPECT_FALSE(Access::intro_at(*panel_));

  // Motion is allowed here but the panel is not shown, so the warmth has to jump to its target at
  // once: no clock would carry it there.
  make(false);
  Access::warm(*panel_, 0.0);
  EXPECT_DOUBLE_EQ(Access::warmth(*panel_), 0.0);
  EXPECT_FALSE(Access::clock_active(*panel_));
}

// Each part lets the other sources run out first, so that a running clock can have one cause.
// `wants_clock` answers from the present time and state, while `clock_active` changes when a step
// acts on that answer.
TEST_F(UpdatePanelLight, EachSourceAloneRunsTheClock) {
  // The intro, within 0.87 s.
  panel_->show_offer(info(), true);
  settle_arrival();
  const double start = *now_;
  EXPECT_TRUE(Access::clock_active(*panel_));
  *now_ = start + 0.86;
  EXPECT_TRUE(Access::wants_clock(*panel_));
  *now_ = start + 0.88;
  EXPECT_FALSE(Access::wants_clock(*panel_));
  // With none left, the step stops the clock, ends the intro and drops the picture.
  frame();
  EXPECT_FALSE(Access::clock_active(*panel_));
  EXPECT_FALSE(Access::intro_at(*panel_));
  EXPECT_FALSE(Access::under(*panel_));
  for (const QLabel* label : panel_->labels()) EXPECT_FALSE(faded(label));

  // A warmth gap over 0.002.
  Access::set_warmth(*panel_, 1.0 - 0.003);
  EXPECT_TRUE(Access::wants_clock(*panel_));
  Access::set_warmth(*panel_, 1.0 - 0.0015);
  EXPECT_FALSE(Access::wants_clock(*panel_));

  // The ambient light of a running update, long after its intro.
  panel_->show_progress(info(), false);
  // Two seconds outlast the intro, and the warmth was left within 0.002 of its target, so the
  // ambient light is what still asks for the clock.
  run(2.0);
  EXPECT_TRUE(Access::wants_clock(*panel_));
  EXPECT_TRUE(Access::clock_active(*panel_));
}

TEST_F(UpdatePanelLight, TheSuccessLightRunsItFor235Seconds) {
  panel_->show_progress(info(), false);
  settle_arrival();
  run(1.0);
  panel_->set_progress(100);
  // The success time is recorded by a step and not by `set_progress`, so a frame has to pass
  // before it can be read.
  frame();
  ASSERT_TRUE(Access::success_at(*panel_));
  const double lit = *Access::success_at(*panel_);
  run(2.0);
  EXPECT_DOUBLE_EQ(*Access::success_at(*panel_), lit);  // fixed once seen
  // Outside an update's screens the success time goes.
  Access::set_mode(*panel_, OFFER);
  // `set_mode` changes the mode alone; the next step notices it and clears the time.
  frame();
  EXPECT_FALSE(Access::success_at(*panel_));
}

TEST_F(UpdatePanelLight, TheFirstStepAfterIdlingCountsNoneOfIt) {
  panel_->show_offer(info(), true);
  settle_arrival();
  run(2.5);
  ASSERT_FALSE(Access::clock_active(*panel_));
  *now_ += 5.0;
  Access::warm(*panel_, 0.0);
  frame();
  // From 1 toward 0, one 16 ms step leaves exp(-0.048 / WARM_S). Had the 5 idle seconds counted,
  // even cut to the 0.1 s limit for a stall, the result would be exp(-0.3 / WARM_S), clearly
  // lower.
  EXPECT_NEAR(Access::warmth(*panel_), std::exp(-0.016 * 3.0 / UpdatePanel::WARM_S), 1e-9);
}

TEST_F(UpdatePanelLight, OneTimerStepsTheLightAtATime) {
  panel_->show_progress(info(), false);
  settle_arrival();
  ASSERT_TRUE(panel_->progress()->running());
  const long long before = Access::frame(*panel_);
  Access::tick(*panel_);
  EXPECT_EQ(Access::frame(*panel_), before);  // the rings' timer steps while it runs
  // Each of these frames calls both the rings' step and the panel's tick, so a count of exactly 10
  // shows that one of the two was ignored every time.
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(Access::frame(*panel_), before + 10);
  Access::stop_clock(*panel_);
  Access::rings_frame(*panel_);
  EXPECT_EQ(Access::frame(*panel_), before + 10);  // a stopped clock: the rings' frames step nothing

  // Without the rings' timer the panel's clock steps, once a frame.
  make(false);
  panel_->show_offer(info(), true);
  settle_arrival();
  run(3.0);  // the rings' fill-in is over
  ASSERT_FALSE(panel_->progress()->running());
  // The new target restarts the clock that stopped during the 3 s. Ten frames are 0.16 s, too
  // short for the warmth to arrive, so the clock stays on for all of them.
  Access::warm(*panel_, 0.0);
  const long long from = Access::frame(*panel_);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(Access::frame(*panel_), from + 10);
}

// ---- Warmth ----------------------------------------------------------------------------------

TEST_F(UpdatePanelLight, TheWarmthEasesTowardItsTargetWhateverTheFrameRate) {
  panel_->show_offer(info(), true);
  settle_arrival();
  run(1.0);
  Access::warm(*panel_, 0.0);
  run(0.4);
  // The gap shrinks by exp(-3 t / WARM_S), so about 5 % is left after WARM_S. The values 0.37
  // after 0.4 s and 0.05 after 1.2 s are e^-1 and e^-3, which puts WARM_S near 1.2.
  EXPECT_NEAR(Access::warmth(*panel_), 0.37, 0.01);
  EXPECT_DOUBLE_EQ(*panel_->look()->motes, Access::warmth(*panel_));  // cooling, no update running
  run(0.8);
  EXPECT_NEAR(Access::warmth(*panel_), 0.05, 0.005);
  while (Access::warmth(*panel_) > 0.002) frame();
  frame();
  // An exact comparison: an exponential alone would only approach 0, so the step has to snap the
  // last 0.002 to the target, and that lets the clock stop.
  EXPECT_EQ(Access::warmth(*panel_), 0.0);
  EXPECT_FALSE(Access::clock_active(*panel_));

  // A stall of 2 s counts as 0.1 s.
  Access::warm(*panel_, 1.0);
  // The clock is already running when the 2 s pass, so this is a late frame and not idle time.
  // Without the limit the warmth would be almost at its target after one step.
  frame(2.0);
  EXPECT_NEAR(Access::warmth(*panel_), 1.0 - std::exp(-0.1 * 3.0 / UpdatePanel::WARM_S), 1e-9);
}

// ---- Repaints --------------------------------------------------------------------------------

// The paint regions one widget received.
class PaintRecorder : public QObject {
 public:
  std::vector<QRegion> regions;
  bool eventFilter(QObject*, QEvent* e) override {
    // Returning false lets the event go on to the widget, so recording does not change what gets
    // painted.
    if (e->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(e)->region());
    return false;
  }
};

// The three lists run in parallel: index i holds the areas painted in one frame and the step
// number the panel had after it. An empty region means that the widget was not painted in that
// frame.
struct Frames {
  std::vector<QRegion> panel, glow;
  std::vector<long long> number;
};

class UpdatePanelRepaints : public UpdatePanelLight {
 protected:
  // Runs 16 frames, flushing the paints after each.
  Frames record() {
    // Paints still waiting from the setup are delivered before the filters go on, or they would be
    // counted in the first frame.
    flush();
    PaintRecorder on_panel, on_glow;
    panel_->installEventFilter(&on_panel);
    panel_->glow()->installEventFilter(&on_glow);
    Frames frames;
    // Sixteen steps in a row hold each remainder modulo 8 twice, so every turn of the repaint
    // cycle is seen whatever number the recording starts at.
    for (int i = 0; i < 16; ++i) {
      on_panel.regions.clear();
      on_glow.regions.clear();
      frame();
      flush();
      // A widget can receive several paint events in one frame, so their regions are joined before
      // they are judged.
      QRegion p, g;
      for (const QRegion& r : on_panel.regions) p += r;
      for (const QRegion& r : on_glow.regions) g += r;
      frames.panel.push_back(p);
      frames.glow.push_back(g);
      frames.number.push_back(Access::frame(*panel_));
    }
    panel_->removeEventFilter(&on_panel);
    panel_->glow()->removeEventFilter(&on_glow);
    return frames;
  }
  // Delivers the paints the frame asked for, now.
  void flush() {
    // Qt may post the update request to a widget or leave it to the platform window to deliver
    // later. Both routes are served here, so the paints arrive before `flush` returns. The host
    // needs a native window by then, because `windowHandle` is null without one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(host_->windowHandle(), &request);
  }
  bool whole_glow(const QRegion& r) const { return covers(r, QRegion(panel_->glow()->rect())); }
  // Painting more than `want` also passes, so this proves a lower bound. Tests that need a frame
  // to stay small compare the result with false.
  bool covers(const QRegion& r, const QRegion& want) const { return want.subtracted(r).isEmpty(); }
};

TEST_F(UpdatePanelRepaints, TheSlowLightRepaintsOutsideTheMiddleAndTheGlowInTurns) {
  panel_->show_progress(info(), false);
  settle_arrival();
  run(1.0);
  at_panel_time(3.0);  // between laps of the edge light
  const Frames f = record();
  const QRegion outside = Access::outside_card(*panel_);
  for (std::size_t i = 0; i < f.number.size(); ++i) {
    const long long n = f.number[i];
    SCOPED_TRACE(n);
    // Comparing for equality also checks the frames that must not repaint everything. The two
    // turns cannot meet, since a number that is 2 modulo 8 is 2 modulo 4: steps 8, 12 and 16 take
    // the panel's outside, 10 and 18 the glow.
    EXPECT_EQ(covers(f.panel[i], outside), n % 4 == 0);
    EXPECT_EQ(whole_glow(f.glow[i]), n % 8 == 2);
  }
}

TEST_F(UpdatePanelRepaints, TheTravellingEdgeLightRepaintsItsBandEveryFrame) {
  panel_->show_progress(info(), false);
  settle_arrival();
  run(1.0);
  // The 16 frames last 0.256 s, so the light is followed from 0.5 s to about 0.76 s of its period.
  at_panel_time(0.5);
  const Frames f = record();
  const QRegion band = panel_->glow()->edge_region();
  for (std::size_t i = 0; i < f.number.size(); ++i) {
    SCOPED_TRACE(f.number[i]);
    EXPECT_TRUE(covers(f.glow[i], band));
    EXPECT_EQ(whole_glow(f.glow[i]), f.number[i] % 8 == 2);
    EXPECT_EQ(covers(f.panel[i], Access::outside_card(*panel_)), f.number[i] % 4 == 0);
  }
}

TEST_F(UpdatePanelRepaints, TheSuccessLightRepaintsTheWholeGlowEveryFrame) {
  panel_->show_progress(info(), false);
  settle_arrival();
  run(1.0);
  at_panel_time(3.0);
  panel_->set_progress(100);
  // This frame lets a step see the success, so the whole recording falls within its light.
  frame();
  const Frames f = record();
  for (std::size_t i = 0; i < f.number.size(); ++i) EXPECT_TRUE(whole_glow(f.glow[i])) << f.number[i];
}

TEST_F(UpdatePanelRepaints, AMovingWarmthOrAnArrivalRepaintsTheWholePanel) {
  panel_->show_offer(info(), true);
  ASSERT_NE(Access::arrival(*panel_), nullptr);
  // Pausing holds the arrival unfinished during all 16 frames, however long the flushing takes.
  Access::arrival(*panel_)->pause();
  Frames f = record();
  for (const QRegion& r : f.panel) EXPECT_TRUE(covers(r, QRegion(panel_->rect())));

  settle_arrival();
  // Over 16 frames the warmth covers about half its way, so it is still moving in the last one.
  Access::warm(*panel_, 0.0);
  f = record();
  for (const QRegion& r : f.panel) EXPECT_TRUE(covers(r, QRegion(panel_->rect())));
}

// ---- The window picture ----------------------------------------------------------------------

// Fails the test on any warning a painter gives.
class PainterWarnings {
 public:
  // The handler stays in place for the object's lifetime and the destructor restores the earlier
  // one. Messages are not passed on meanwhile, and a failure is added without ending the test.
  PainterWarnings() { previous_ = qInstallMessageHandler(&PainterWarnings::handle); }
  ~PainterWarnings() { qInstallMessageHandler(previous_); }
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && text.contains(QLatin1String("QPainter"))) ADD_FAILURE() << text.toStdString();
  }

 private:
  QtMessageHandler previous_;
};

TEST_F(UpdatePanelLight, TheWindowPictureIsTakenAfterTheArrivalRenewedAndDropped) {
  PainterWarnings warnings;
  panel_->show_progress(info(), false);
  frame();
  EXPECT_FALSE(Access::under(*panel_));  // never during the arrival
  settle_arrival();
  frame();
  ASSERT_TRUE(Access::under(*panel_));
  // This attribute promises Qt that the panel fills all its pixels, so Qt skips what lies beneath.
  // That holds only while there is a picture to paint, which is why the two must come and go
  // together.
  EXPECT_TRUE(panel_->testAttribute(Qt::WA_OpaquePaintEvent));
  // A pixmap's cache key changes when its content is replaced, so an equal key means the same
  // picture. With whole frames the checks fall about 0.91 s and 1.12 s later, and the renewal has
  // to lie between them.
  const qint64 first = Access::under(*panel_)->cacheKey();
  run(0.9);
  EXPECT_EQ(Access::under(*panel_)->cacheKey(), first);
  run(0.2);
  EXPECT_NE(Access::under(*panel_)->cacheKey(), first);

  const std::pair<const char*, std::function<void()>> drops[] = {
      {"resize", [&] { host_->resize(700, 500); }},
      {"theme", [&] { theme::apply_theme(qApp, QStringLiteral("forest")); }},
      {"hide", [&] { panel_->close_panel(); }},
  };
  for (const auto& [name, drop] : drops) {
    panel_->show_progress(info(), false);
    settle_arrival();
    frame();
    ASSERT_TRUE(Access::under(*panel_)) << name;
    // No frame follows the drop: the picture has to go within the event itself, or a paint before
    // the next step could show an old page.
    drop();
    EXPECT_FALSE(Access::under(*panel_)) << name;
    EXPECT_FALSE(panel_->testAttribute(Qt::WA_OpaquePaintEvent)) << name;
  }
}

TEST_F(UpdatePanelLight, APageChangeDropsThePicture) {
  QStackedWidget stack;
  stack.addWidget(new QWidget);
  stack.addWidget(new QWidget);
  stack.resize(600, 400);
  stack.show();
  auto clock = now_;
  // The panel is a child of the stack but not one of its pages, so it stays in place while the
  // page beneath it changes. The stack owns it.
  auto* panel = new UpdatePanel(&stack, {.clock = [clock] { return *clock; }});
  panel->show_progress(info(), false);
  Access::finish_arrival(*panel);
  frame_on(*panel);
  ASSERT_TRUE(Access::under(*panel));
  stack.setCurrentIndex(1);
  EXPECT_FALSE(Access::under(*panel));
}

// A page's own painting, in a colour of its own.
class Block : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor("#C04020"));
  }
};

TEST_F(UpdatePanelLight, ThePictureShowsThePageBeneath) {
  PainterWarnings warnings;
  host_->setAutoFillBackground(true);
  QPalette palette = host_->palette();
  palette.setColor(QPalette::Window, QColor("#203040"));
  host_->setPalette(palette);
  auto* block = new Block(host_.get());
  block->setGeometry(40, 50, 120, 80);
  block->show();
  panel_->show_progress(info(), false);
  // Called directly, the capture needs neither a finished arrival nor a frame.
  Access::take_under(*panel_, 0.0);
  ASSERT_TRUE(Access::under(*panel_));
  const QImage got = Access::under(*panel_)->toImage().convertToFormat(QImage::Format_ARGB32);
  // The panel is hidden before the comparison image is grabbed, so that image holds the page
  // alone.
  panel_->hide();
  const QImage want = host_->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_LE(look_test::worst_gap(got, want), 2);
  // The point lies inside the block, which spans x 40 to 159 and y 50 to 129, so the picture
  // includes child widgets and not just the host's background.
  EXPECT_EQ(got.pixelColor(100, 90), QColor("#C04020"));

  panel_->show_progress(info(), false);
  panel_->close_panel();
  // With no area there is nothing to capture. The picture must stay unset, and a painter started
  // on an empty pixmap would warn, which `warnings` turns into a failure.
  panel_->setGeometry(0, 0, 0, 0);
  Access::take_under(*panel_, 0.0);
  EXPECT_FALSE(Access::under(*panel_));
}

// ---- The intro -------------------------------------------------------------------------------

TEST_F(UpdatePanelLight, TheTextsFadeAndRiseInOneAfterAnother) {
  panel_->show_offer(info(), true);
  const double start = *now_;
  *now_ = start + 0.1 - 0.016;
  // The clock was set one frame short, because `frame` adds the 0.016 itself and the step then
  // falls on 0.1 s.
  frame();
  for (const QLabel* label : panel_->labels()) {
    EXPECT_TRUE(faded(label));
    EXPECT_DOUBLE_EQ(opacity(label), 0.0);
  }
  // The rise is made with margins: the top starts at 6 and the bottom gives up as much of the
  // label's gap. The heading's gap of 8 leaves 2, the eyebrow's 6 leaves 0. Their sum stays the
  // same, so the layout does not shift during the intro.
  EXPECT_EQ(panel_->heading()->contentsMargins(), QMargins(0, 6, 0, 2));
  EXPECT_EQ(panel_->eyebrow()->contentsMargins(), QMargins(0, 6, 0, 0));
  EXPECT_EQ(panel_->sub()->contentsMargins(), QMargins(0, 6, 0, 0));

  *now_ = start + 0.6 - 0.016;
  frame();
  EXPECT_FALSE(faded(panel_->eyebrow()));
  EXPECT_EQ(panel_->eyebrow()->contentsMargins(), QMargins(0, 0, 0, 6));
  EXPECT_TRUE(faded(panel_->heading()));
  EXPECT_GT(opacity(panel_->heading()), 0.0);

  *now_ = start + 0.81 - 0.016;
  frame();
  EXPECT_TRUE(Access::intro_at(*panel_));
  // The step before fell on 0.81 s and this one on 0.826 s; the intro ends between them.
  frame();
  EXPECT_FALSE(Access::intro_at(*panel_));
  for (const QLabel* label : panel_->labels()) EXPECT_FALSE(faded(label));
  EXPECT_EQ(panel_->heading()->contentsMargins(), QMargins(0, 0, 0, 8));

  QLabel flat;
  flat.setProperty("gap", 0);
  // The rise is limited by the gap. With a gap of 0 the label fades in place, since a top margin
  // without room to take from would make it taller.
  Access::lift(&flat, 0.5);
  EXPECT_TRUE(faded(&flat));
  EXPECT_EQ(flat.contentsMargins(), QMargins(0, 0, 0, 0));
}

TEST_F(UpdatePanelLight, UnderReducedMotionThereIsNoIntro) {
  make(true);
  panel_->show_offer(info(), true);
  for (const QLabel* label : panel_->labels()) {
    EXPECT_FALSE(faded(label));
    EXPECT_EQ(label->contentsMargins(), QMargins(0, 0, 0, label->property("gap").toInt()));
  }
}

// ---- The frame record ------------------------------------------------------------------------

TEST_F(UpdatePanelLight, TheLookAt42Percent) {
  panel_->show_progress(info(), false);
  settle_arrival();
  panel_->set_progress(42);
  run(2.5);
  const std::optional<update_aura::Look> look = panel_->look();
  ASSERT_TRUE(look);
  const theme::ThemeTokens& t = theme::current_tokens();
  // The look counts from the panel's creation, when the test clock stood at 100.
  EXPECT_DOUBLE_EQ(look->t, *now_ - 100.0);
  EXPECT_FALSE(look->still);
  EXPECT_EQ(look->colours[0], controls::_color(t.accent));
  EXPECT_EQ(look->colours[1], controls::_color(t.week));
  EXPECT_EQ(look->colours[2], controls::_color(t.all_time));
  EXPECT_EQ(look->muted, update_aura::mix(controls::_color(t.text_muted), controls::_color(t.bg), 0.25));
  EXPECT_EQ(look->done, controls::_color(t.success));
  EXPECT_DOUBLE_EQ(look->warmth, 1.0);
  EXPECT_DOUBLE_EQ(look->progress, panel_->progress()->shown());
  EXPECT_NEAR(look->progress, 0.42, 0.01);
  EXPECT_DOUBLE_EQ(look->arrive, 1.0);
  EXPECT_FALSE(look->success);
  EXPECT_TRUE(look->ambient);
  EXPECT_DOUBLE_EQ(*look->motes, 1.0);

  Access::set_arrive(*panel_, 0.25);
  // An arrival of 0.25 enters the cubic ease-out as 0.35, which gives 1 - 0.65³ = 0.7254.
  EXPECT_NEAR(panel_->look()->arrive, 1.0 - std::pow(1.0 - 0.35, 3), 1e-9);
}

TEST_F(UpdatePanelLight, TheLooksSuccessTime) {
  panel_->show_progress(info(), false);
  settle_arrival();
  panel_->set_progress(100);
  // Until a step has recorded the success there is no start to count from, and the look reports a
  // fixed 10 s. Under reduced motion no step comes, so that value stays.
  EXPECT_DOUBLE_EQ(*panel_->look()->success, 10.0);  // before a step saw it
  frame();
  run(0.5);
  EXPECT_DOUBLE_EQ(*panel_->look()->success, Access::now(*panel_) - *Access::success_at(*panel_));
  EXPECT_GE(*panel_->look()->success, 0.49);
  Access::set_mode(*panel_, FAILED);
  frame();
  EXPECT_FALSE(panel_->look()->success);

  make(true);
  panel_->show_progress(info(), false);
  panel_->set_progress(100);
  EXPECT_TRUE(panel_->look()->still);
  EXPECT_DOUBLE_EQ(*panel_->look()->success, 10.0);
}

TEST_F(UpdatePanelLight, TheCheckMarksTimeAndWhatAnimates) {
  EXPECT_DOUBLE_EQ(panel_->check_seconds(), 1.72);
  EXPECT_FALSE(panel_->animating());
  panel_->show_offer(info(), true);
  EXPECT_TRUE(panel_->animating());  // the arrival, the clock, the rings' fill
  settle_arrival();
  run(2.0);
  EXPECT_FALSE(panel_->animating());
  panel_->show_failure(info(), QStringLiteral("It stopped."), false);
  run(3.0);
  EXPECT_FALSE(panel_->animating());
  panel_->set_status(QStringLiteral("A line"));
  EXPECT_TRUE(panel_->status_line()->fading());
  EXPECT_TRUE(panel_->animating());
  // Ending the line's fade by hand takes away the last thing that moved, so `animating` has to
  // turn false without another frame.
  panel_->status_line()->finish_now();
  EXPECT_FALSE(panel_->animating());

  make(true);
  EXPECT_DOUBLE_EQ(panel_->check_seconds(), 0.5);
}

// ---- Idle ------------------------------------------------------------------------------------

TEST_F(UpdatePanelLight, AnOfferAndACooledFailureSettleAndAProgressScreenKeepsOneStepper) {
  panel_->show_offer(info(), true);
  settle_arrival();
  run(2.0);
  EXPECT_FALSE(Access::clock_active(*panel_));
  EXPECT_FALSE(panel_->progress()->running());

  panel_->show_failure(info(), QStringLiteral("It stopped."), false);
  run(3.0);
  EXPECT_EQ(Access::warmth(*panel_), 0.0);
  EXPECT_FALSE(Access::clock_active(*panel_));
  EXPECT_FALSE(panel_->progress()->running());

  panel_->show_progress(info(), false);
  panel_->set_progress(30);
  // After 3 s the fill has long reached 30 %, yet the rings keep running for as long as the update
  // does, and their timer remains the one that steps the light.
  run(3.0);
  EXPECT_TRUE(panel_->progress()->running());
  const long long before = Access::frame(*panel_);
  Access::tick(*panel_);
  EXPECT_EQ(Access::frame(*panel_), before);
  frame();
  EXPECT_EQ(Access::frame(*panel_), before + 1);
}

}  // namespace
