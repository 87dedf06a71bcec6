// The log-in page's frame clock under a clock the test moves: how far a frame advances, when the
// clock runs (shown, minimised, hidden, the application's state, a stack switch), the intro once
// per showing, the page's own repaints while the veil lifts, the restoring texts, and the
// window filter that passes every event on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest/QTest>
#include <memory>

#include "look/anim.h"
#include "tests/support/recording_cloud.h"
#include "tests/widgets/widget_test_support.h"
#include "views/sign_in/login_view.h"

namespace {

using app_testing::RecordingCloud;
namespace lv = login_view;

// Counts the paints that cover the whole page: the page's own, not a child's beneath it.
class WholePaints : public QObject {
 public:
  explicit WholePaints(QWidget& page) : page_(page) { page.installEventFilter(this); }
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && static_cast<QPaintEvent*>(e)->rect() == page_.rect()) ++count;
    return false;
  }

 private:
  QWidget& page_;
};

class LoginClockTest : public widget_test::MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    qunsetenv(anim::REDUCE_MOTION_ENV);
  }

  // The page on a stack beside another page, in a window; shown unless told.
  LoginView& make(bool shown = true) {
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 760);
    stack_ = new QStackedWidget(window_.get());
    stack_->resize(window_->size());
    page_ = new LoginView(cloud_, nullptr,
                          {.clock = [this] { return now_; }, .app_state = [this] { return app_state_; }});
    stack_->addWidget(page_);
    other_ = new QWidget;
    stack_->addWidget(other_);
    if (shown) window_->show();
    return *page_;
  }

  // One frame `dt` seconds after the last.
  void frame(double dt) {
    now_ += dt;
    page_->_advance();
  }

  // Frames of at most 0.1 s until the page clock has moved by `seconds`.
  void run_for(double seconds) {
    const double end = page_->_t + seconds;
    while (page_->_t < end - 1e-9) frame(std::min(0.1, end - page_->_t));
  }

  void set_app_state(Qt::ApplicationState state) {
    app_state_ = state;
    emit qApp->applicationStateChanged(state);
  }

  RecordingCloud cloud_;
  double now_ = 100.0;
  Qt::ApplicationState app_state_ = Qt::ApplicationActive;
  std::unique_ptr<QWidget> window_;
  QStackedWidget* stack_ = nullptr;
  QWidget* other_ = nullptr;
  LoginView* page_ = nullptr;
};

TEST_F(LoginClockTest, AFrameAdvancesByItsGapAtMostAQuarterSecond) {
  LoginView& page = make();
  QSignalSpy ticks(&page, &LoginView::tick);
  frame(0.4);
  EXPECT_DOUBLE_EQ(page._t, 0.25);
  frame(0.016);
  EXPECT_NEAR(page._t, 0.266, 1e-9);
  ASSERT_EQ(ticks.count(), 2);
  EXPECT_DOUBLE_EQ(ticks.last().at(0).toDouble(), page._t);
  EXPECT_DOUBLE_EQ(page.loader->time(), page._t);
  // Stopped for a while: the first frame after the restart counts only the time since it.
  stack_->setCurrentWidget(other_);
  EXPECT_FALSE(page.animating());
  now_ += 30.0;
  stack_->setCurrentWidget(&page);
  EXPECT_TRUE(page.animating());
  frame(0.016);
  EXPECT_NEAR(page._t, 0.282, 1e-9);
}

TEST_F(LoginClockTest, TheClockRunsOnlyWhileThePageCanBeSeen) {
  LoginView& hidden = make(false);
  EXPECT_FALSE(hidden.animating()) << "after construction";
  window_->show();
  EXPECT_TRUE(page_->animating());
  // Another application in front keeps it; a hidden or suspended one stops it.
  set_app_state(Qt::ApplicationInactive);
  EXPECT_TRUE(page_->animating());
  set_app_state(Qt::ApplicationHidden);
  EXPECT_FALSE(page_->animating());
  set_app_state(Qt::ApplicationActive);
  EXPECT_TRUE(page_->animating());
  set_app_state(Qt::ApplicationSuspended);
  EXPECT_FALSE(page_->animating());
  set_app_state(Qt::ApplicationActive);
  ASSERT_TRUE(page_->animating());
  // Hiding stops it at once.
  page_->hide();
  EXPECT_FALSE(page_->animating());
  page_->show();
  EXPECT_TRUE(page_->animating());
}

TEST_F(LoginClockTest, MinimisingStopsTheClockAndRestoringIsANewShowing) {
  LoginView& page = make();
  QApplication::processEvents();
  ASSERT_TRUE(page.animating());
  run_for(2.0);
  cloud_.calls.clear();
  window_->showMinimized();
  QApplication::processEvents();
  EXPECT_TRUE(page.isVisible()) << "a minimised window's page still reports itself visible";
  EXPECT_FALSE(page.animating());
  window_->showNormal();
  QApplication::processEvents();
  EXPECT_TRUE(page.animating());
  EXPECT_DOUBLE_EQ(page._intro_start, page._t) << "the intro plays again";
  EXPECT_EQ(cloud_.calls.count(QStringLiteral("check_online")), 1) << "and one more probe goes out";
}

TEST_F(LoginClockTest, AStackSwitchStopsTheClockAndTheNextShowingPlaysTheIntroAgain) {
  LoginView& page = make();
  EXPECT_DOUBLE_EQ(page._intro_start, 0.0);
  EXPECT_TRUE(page._intro_played);
  run_for(1.0);
  // A second show without a hide between plays nothing.
  QShowEvent again;
  QApplication::sendEvent(&page, &again);
  EXPECT_DOUBLE_EQ(page._intro_start, 0.0);
  stack_->setCurrentWidget(other_);
  EXPECT_FALSE(page.animating());
  EXPECT_FALSE(page._intro_played);
  for (login_parts::Reveal* reveal : page._reveals) EXPECT_EQ(reveal->animation(), nullptr) << "settled at once";
  const double t = page._t;
  EXPECT_NEAR(t, 1.0, 1e-9);
  stack_->setCurrentWidget(&page);
  EXPECT_DOUBLE_EQ(page._t, t);
  EXPECT_DOUBLE_EQ(page._intro_start, t);
  EXPECT_TRUE(page._reveals.front()->animation());
}

TEST_F(LoginClockTest, FramesRepaintThePageOnlyWhileTheVeilLifts) {
  LoginView& page = make();
  QApplication::processEvents();
  widget_test::finish_animations(page);
  QApplication::processEvents();
  WholePaints paints(page);
  frame(0.1);
  QApplication::processEvents();
  EXPECT_EQ(paints.count, 1);
  run_for(0.55);  // to 0.65
  QApplication::processEvents();
  EXPECT_GE(paints.count, 2);
  run_for(0.06);  // past 0.7
  QApplication::processEvents();
  const int settled = paints.count;
  run_for(1.0);
  QApplication::processEvents();
  EXPECT_EQ(paints.count, settled);
  // Before any intro a frame repaints nothing of the page.
  page._intro_start = -99.0;
  page._t = 0.0;
  frame(0.1);
  QApplication::processEvents();
  EXPECT_EQ(paints.count, settled);
}

TEST_F(LoginClockTest, TheRestoringTextsStepAlongOnThePageClockAndStay) {
  cloud_.restored_now = false;
  LoginView& page = make();
  ASSERT_EQ(page.state(), lv::RESTORING);
  struct Step {
    double at;
    const char* body;
  };
  const Step steps[] = {{1.15, "Just a moment."},       {1.25, "Checking your sign-in"},
                        {2.45, "Checking your sign-in"}, {2.55, "Getting your lists ready"},
                        {3.75, "Getting your lists ready"}, {3.85, "Almost there"},
                        {30.0, "Almost there"}};
  // The count starts at the first frame.
  frame(0.0);
  const double start = page._t;
  for (const Step& s : steps) {
    run_for(start + s.at - page._t);
    EXPECT_EQ(page.busy_body->text(), QString::fromUtf8(s.body)) << s.at;
    if (s.at == 1.15) {
      // Hidden, no time counts.
      page.hide();
      now_ += 20.0;
      page.show();
      frame(0.0);
      EXPECT_EQ(page.busy_body->text(), QStringLiteral("Just a moment."));
    }
  }
  EXPECT_EQ(page._restore_step, 2);
}

TEST_F(LoginClockTest, NoOtherStateOrTitleStartsTheRestoringCount) {
  cloud_.signing_in_now = true;
  LoginView& page = make();
  ASSERT_EQ(page.state(), lv::WAITING);
  run_for(5.0);
  EXPECT_FALSE(page._restoring_since.has_value());
  const QString body = page.busy_body->text();
  page._show_panel(lv::RESTORING);
  page.busy_title->setText(QStringLiteral("Something else"), {.fade = false});
  run_for(5.0);
  EXPECT_FALSE(page._restoring_since.has_value());
  EXPECT_EQ(page.busy_body->text(), lv::RESTORE_BODY);
}

TEST_F(LoginClockTest, TheWindowFilterPassesEveryEventOn) {
  LoginView& page = make(false);
  widget_test::EventCounter states(QEvent::WindowStateChange);
  window_->installEventFilter(&states);
  window_->show();  // the page's filter goes in front
  for (QEvent::Type type : {QEvent::WindowStateChange, QEvent::Show, QEvent::Hide, QEvent::Resize}) {
    QEvent event(type);
    EXPECT_FALSE(page.eventFilter(window_.get(), &event));
  }
  QWindowStateChangeEvent change(Qt::WindowNoState);
  QApplication::sendEvent(window_.get(), &change);
  EXPECT_EQ(states.count, 1);
}

TEST_F(LoginClockTest, TheRealTimerTicksEverySixteenMilliseconds) {
  RecordingCloud cloud;
  QWidget window;
  window.resize(800, 600);
  auto* page = new LoginView(cloud, &window);
  page->resize(window.size());
  window.show();
  QSignalSpy ticks(page, &LoginView::tick);
  ASSERT_TRUE(page->animating());
  EXPECT_EQ(page->_timer->interval(), lv::FRAME_MS);
  QTest::qWait(300);
  EXPECT_GE(ticks.count(), 3);
  EXPECT_GT(page->_t, 0.05);
  EXPECT_LT(page->_t, 1.0);
}

}  // namespace
