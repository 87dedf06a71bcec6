// The hand-off overlay over a stack in a shown window, with a recording page and with the real
// log-in page: its lengths, what each frame draws, that it ends once whatever ends it, that
// clicks reach the app beneath, and that a failing page or a deleted stack cost nothing more.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <memory>
#include <stdexcept>

#include "tests/support/recording_cloud.h"
#include "tests/widgets/widget_test_support.h"
#include "views/sign_in/login_handoff.h"
#include "views/sign_in/login_view.h"

namespace {

// Each layer owns one colour channel: blue for the backdrop, green for the page, red for the app.
// A blended pixel therefore tells by its channels which layers reached it.
const QColor BACKDROP(0, 0, 0xFF);
const QColor CONTENT(0, 0xFF, 0);
const QColor APP(0xFF, 0, 0);

// A page that answers the overlay with solid colours and writes down what it was asked.
class RecordingPage : public QWidget, public HandOffPage {
 public:
  QRectF rings = QRectF(10, 10, 50, 50);
  // Null unless a test sets it, which stands for a page that does not say how far its rings paint.
  QRectF reach;
  bool throw_in_backdrop = false;
  int backdrops = 0;
  // One entry for each paint_rings call, oldest first, so back() belongs to the latest frame. The
  // second value is empty when the overlay passes no fill time.
  std::vector<std::pair<QRectF, std::optional<double>>> ring_calls;

  HandOffPicture hand_off_picture() override {
    QPixmap page(size());
    page.fill(Qt::transparent);
    QPainter p(&page);
    p.fillRect(QRect(QPoint(), size()), CONTENT);
    return {page, rings, reach};
  }
  void paint_backdrop(QPainter& painter, const QRectF& rect) override {
    // Counted before the throw, so a failed call counts too; the failing-hook test relies on that.
    ++backdrops;
    if (throw_in_backdrop) throw std::runtime_error("no backdrop");
    painter.fillRect(rect, BACKDROP);
  }
  void paint_rings(QPainter&, const QRectF& rect, std::optional<double> fill) override {
    ring_calls.emplace_back(rect, fill);
  }
  // The middle of the page, so a page shrinking toward it uncovers the backdrop at all four
  // corners alike.
  QPointF hand_off_card_centre() const override { return QPointF(width() / 2.0, height() / 2.0); }
};

// The app page: solid, whatever the theme's sheets say; it counts the times it paints.
class AppPage : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter(this).fillRect(rect(), APP);
  }
};

class HandOffTest : public widget_test::MotionTest {
 protected:
  // The log-in page is added first because a stacked widget makes its first page current, and the
  // overlay starts from there. The stack sits in the window without a layout, so a test can resize
  // it alone.
  void SetUp() override {
    MotionTest::SetUp();
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 300);
    stack_ = new QStackedWidget(window_.get());
    stack_->setGeometry(0, 0, 400, 300);
    page_ = new RecordingPage;
    stack_->addWidget(page_);
    app_ = new AppPage;
    auto* column = new QVBoxLayout(app_);
    button_ = new QPushButton(QStringLiteral("In the app"));
    column->addWidget(button_);
    stack_->addWidget(app_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  // The stack must be showing page_. Building the overlay switches the stack to app_, so a test
  // that starts a second one puts page_ back first.
  HandOff* start(bool fill = false) {
    overlay_ = new HandOff(stack_, *page_, app_, fill, [this](HandOff* h) { done_.push_back(h); });
    return overlay_;
  }

  // One frame of the overlay at clock value `value`.
  QImage frame(double value) {
    // Sets the clock value by hand, so a frame does not depend on real time. The image starts
    // transparent and the render flags leave out the window background, so a pixel nothing painted
    // stays transparent.
    overlay_->_tick(value);
    QImage image(overlay_->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    overlay_->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  }

  // Before the window: an overlay still running ends, and reports, as the window goes.
  std::vector<HandOff*> done_;
  std::unique_ptr<QWidget> window_;
  // Plain pointers, since Qt's parent chain owns these: the window owns the stack, the stack its
  // pages, the app page its button. Deleting the stack takes all the others along.
  QStackedWidget* stack_ = nullptr;
  RecordingPage* page_ = nullptr;
  AppPage* app_ = nullptr;
  QPushButton* button_ = nullptr;
  // Clears itself when the overlay is deleted, which is how the tests see that it has gone.
  QPointer<HandOff> overlay_;
};

TEST_F(HandOffTest, TheLengthsWithAndWithoutTheFill) {
  HandOff* plain = start(false);
  // The fill adds 540 - 220 = 320 ms in front of the fade, which is why the fade start below is
  // 0.32 s.
  EXPECT_EQ(plain->_clock()->duration(), 220);
  EXPECT_EQ(stack_->currentWidget(), app_) << "the app is current at once";
  EXPECT_EQ(plain->geometry(), stack_->rect());
  EXPECT_TRUE(plain->testAttribute(Qt::WA_TransparentForMouseEvents));
  plain->finish_now();
  stack_->setCurrentWidget(page_);
  HandOff* filled = start(true);
  EXPECT_EQ(filled->_clock()->duration(), 540);
  EXPECT_DOUBLE_EQ(filled->_fade_start(), 0.32);
}

TEST_F(HandOffTest, EachFrameDrawsBackdropAppAndPageInTheirPhases) {
  start(false);
  EXPECT_DOUBLE_EQ(overlay_->progress(), 0.0);
  QImage first = frame(0.0);
  EXPECT_TRUE(overlay_->_app_picture().isNull()) << "taken when the app's fade begins";
  // The page as it was on screen, over the backdrop, no app.
  EXPECT_EQ(first.pixelColor(200, 150), CONTENT);
  EXPECT_EQ(first.pixelColor(2, 2), CONTENT);
  ASSERT_FALSE(page_->ring_calls.empty());
  EXPECT_EQ(page_->ring_calls.back().first, page_->rings);
  EXPECT_FALSE(page_->ring_calls.back().second.has_value()) << "no fill";
  // Half way: both, the page shrinking toward the card's centre shows the backdrop at the rim.
  QImage half = frame(0.5);
  ASSERT_EQ(overlay_->_app_picture().size(), stack_->size());
  // Near the top but away from the rim: red and green together show the app already coming in
  // while the page has not yet gone.
  EXPECT_GT(half.pixelColor(200, 30).red(), 0);
  EXPECT_GT(half.pixelColor(200, 30).green(), 0);
  // The corner lies outside the shrunken page, so no green is left there and the backdrop's blue
  // dominates.
  EXPECT_GT(half.pixelColor(0, 0).blue(), 200);
  EXPECT_EQ(half.pixelColor(0, 0).green(), 0);
  // From 1/1.15 of the eased fade the page and its rings are gone.
  const std::size_t calls = page_->ring_calls.size();
  // 1/1.15 is about 0.87 of the eased fade. A frame beyond it must not call paint_rings at all,
  // hence the unchanged call count.
  QImage late = frame(0.95);
  EXPECT_EQ(late.pixelColor(200, 30).green(), 0);
  EXPECT_EQ(page_->ring_calls.size(), calls);
  // The end: the app at full opacity and its own size, corner to corner.
  QImage last = frame(1.0);
  EXPECT_EQ(last.pixelColor(200, 30), APP);
  EXPECT_EQ(last.pixelColor(0, 0), APP);
  EXPECT_EQ(last.pixelColor(399, 299), APP);
  EXPECT_DOUBLE_EQ(overlay_->progress(), 1.0);
}

TEST_F(HandOffTest, TheFillPhaseHandsTheElapsedSecondsToTheRings) {
  page_->rings = QRectF();
  start(true);
  frame(0.25);
  ASSERT_FALSE(page_->ring_calls.empty());
  EXPECT_TRUE(page_->ring_calls.back().first.isNull()) << "an empty rectangle unchanged";
  ASSERT_TRUE(page_->ring_calls.back().second.has_value());
  // A quarter of the 540 ms clock is 0.25 * 0.54 = 0.135 s; the page gets seconds, not the clock's
  // fraction.
  EXPECT_NEAR(*page_->ring_calls.back().second, 0.25 * 0.54, 1e-9);
  // Half the clock is 0.27 s, still short of the fade's start, so the page's colour is unmixed.
  EXPECT_EQ(frame(0.5).pixelColor(200, 150), CONTENT) << "no fade before 0.32 s";
}

// The paint regions one widget received.
class PaintRecorder : public QObject {
 public:
  QRegion painted;
  // Returning false lets the event go on to the widget, so recording does not stop the painting.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

TEST_F(HandOffTest, WhileTheRingsFillOnlyTheirReachIsPaintedAgainAndTheFadePaintsAll) {
  for (const bool told : {true, false}) {
    SCOPED_TRACE(told ? "the page says the rings' reach" : "the page does not say it");
    // The right edge is 0.5 + 69.5 = 70, so the fractional left edge must round outward to 0 for
    // the expected 70 by 70 region. Rounding inward would leave a strip of old ring pixels.
    page_->reach = told ? QRectF(0.5, 0, 69.5, 70) : QRectF();
    stack_->setCurrentWidget(page_);
    start(true);
    // With the clock paused only the _tick calls below ask for painting; a real tick would add
    // regions of its own.
    overlay_->_clock()->pause();
    // Delivers the waiting update requests, then sends one to the native window, so the repaint
    // happens here and not at some later pass of the event loop.
    const auto flush = [this] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
      QEvent request(QEvent::UpdateRequest);
      QCoreApplication::sendEvent(window_->windowHandle(), &request);
    };
    // Gets the overlay's first full paint out of the way before the recorder listens.
    flush();
    PaintRecorder recorder;
    overlay_->installEventFilter(&recorder);
    overlay_->_tick(0.2);  // 0.108 s in, before the fade at 0.32 s
    flush();
    EXPECT_EQ(recorder.painted, told ? QRegion(0, 0, 70, 70) : QRegion(overlay_->rect()));
    recorder.painted = {};
    // 0.7 * 0.54 = 0.378 s, past the start of the fade.
    overlay_->_tick(0.7);
    flush();
    EXPECT_EQ(recorder.painted, QRegion(overlay_->rect())) << "the fade moves everything";
    overlay_->removeEventFilter(&recorder);
    overlay_->finish_now();
  }
}

TEST_F(HandOffTest, ItEndsOnceWhateverEndsIt) {
  start();
  overlay_->finish_now();
  // The second call must change nothing: on_done has already been told.
  overlay_->finish_now();
  ASSERT_EQ(done_.size(), 1u);
  EXPECT_EQ(done_.front(), overlay_.data()) << "alive during on_done";
  EXPECT_TRUE(overlay_->done());
  EXPECT_FALSE(overlay_->isVisible());
  EXPECT_EQ(overlay_->_clock(), nullptr);
  // The deletion comes later than the end itself: the pointer was still set above and is null only
  // after this call.
  widget_test::drop_stopped_animations();
  EXPECT_TRUE(overlay_.isNull()) << "it deleted itself";

  // The clock's end and a resize together.
  done_.clear();
  stack_->setCurrentWidget(page_);
  start();
  QPointer<HandOff> second = overlay_;
  // 220 ms is the whole length without a fill, so this brings the clock to its end just before the
  // resize gives a second reason to finish.
  second->_clock()->setCurrentTime(220);
  stack_->resize(390, 290);
  QApplication::processEvents();
  EXPECT_EQ(done_.size(), 1u);
}

TEST_F(HandOffTest, AResizeOrAMinimisedWindowEndsItAndTheStackStillGetsTheResize) {
  widget_test::EventCounter resizes(QEvent::Resize);
  // Qt runs the filter installed last first. The counter goes in before the overlay exists, so it
  // sees the resize only if any filter of the overlay's lets it through.
  stack_->installEventFilter(&resizes);
  start();
  stack_->resize(500, 400);
  EXPECT_EQ(done_.size(), 1u);
  EXPECT_GE(resizes.count, 1);
  EXPECT_EQ(stack_->size(), QSize(500, 400));

  stack_->setCurrentWidget(page_);
  start();
  window_->showMinimized();
  QApplication::processEvents();
  EXPECT_EQ(done_.size(), 2u);
  window_->showNormal();
}

TEST_F(HandOffTest, AClickReachesTheAppBeneath) {
  start();
  QApplication::processEvents();
  QSignalSpy clicks(button_, &QPushButton::clicked);
  // The click goes to the window and not to the button, so that Qt itself picks the widget under
  // the point and the overlay gets its chance to be in the way.
  const QPoint at = button_->mapTo(window_.get(), button_->rect().center());
  // Without this the click could pass simply because the overlay does not cover the button.
  ASSERT_TRUE(overlay_->rect().contains(overlay_->mapFrom(window_.get(), at)));
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_FALSE(overlay_->done());
}

TEST_F(HandOffTest, AFadeFromTheStartPaintsThePageAloneAndTakesTheAppsPictureAFrameLater) {
  // A style sheet's polish at the first show would take the overlay's opacity away.
  window_->setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
  QApplication::processEvents();
  const int app_paints = app_->paints;
  start(false);
  // The attribute tells Qt that the overlay fills all its pixels, so the widgets beneath need no
  // painting. The paint count further down depends on it.
  EXPECT_TRUE(overlay_->testAttribute(Qt::WA_OpaquePaintEvent));
  // The clock waits until the app's picture is taken, so the time that takes is not cut from the
  // fade.
  EXPECT_EQ(overlay_->_clock()->state(), QAbstractAnimation::Stopped);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay_->_app_picture().isNull(); }, 1000));
  EXPECT_GT(page_->backdrops, 0) << "the page as it was, painted first";
  EXPECT_EQ(app_->paints, app_paints + 1) << "the app beneath the overlay painted only into its picture";
  EXPECT_EQ(overlay_->_clock()->state(), QAbstractAnimation::Running);
  EXPECT_EQ(overlay_->_app_picture().toImage().pixelColor(200, 30), APP);
}

TEST_F(HandOffTest, ProgressRunsFromNoneToAllWithTheRealClock) {
  start();
  EXPECT_DOUBLE_EQ(overlay_->progress(), 0.0);
  double last = 0.0;
  bool rising = true;
  QObject::connect(overlay_->_clock(), &QVariantAnimation::valueChanged, [&] {
    // One step backwards turns rising false for good, as each later update is combined with it.
    rising = rising && overlay_->progress() >= last;
    last = overlay_->progress();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !done_.empty(); }, 3000));
  EXPECT_TRUE(rising);
  EXPECT_DOUBLE_EQ(last, 1.0);
}

TEST_F(HandOffTest, AFailingHookIsLoggedAndTheOverlayFinishes) {
  page_->throw_in_backdrop = true;
  start();
  // repaint() paints before it returns, so the hook throws inside this call and the exception must
  // not come out of it.
  overlay_->repaint();
  EXPECT_EQ(page_->backdrops, 1);
  // The end is checked after events have run, which lets the overlay finish after the paint and
  // not inside it.
  QApplication::processEvents();
  EXPECT_EQ(done_.size(), 1u);
  EXPECT_EQ(stack_->currentWidget(), app_);
}

TEST_F(HandOffTest, AFailingPictureReachesTheCreatorBeforeTheSwitch) {
  class Failing : public RecordingPage {
   public:
    HandOffPicture hand_off_picture() override { throw std::runtime_error("no picture"); }
  };
  auto* failing = new Failing;
  stack_->addWidget(failing);
  stack_->setCurrentWidget(failing);
  // The constructor asks for the picture before it switches the stack, so the exception leaves the
  // old page current. C++ frees the half-built object itself.
  EXPECT_THROW(new HandOff(stack_, *failing, app_, false), std::runtime_error);
  EXPECT_EQ(stack_->currentWidget(), failing);
  QApplication::processEvents();
}

TEST_F(HandOffTest, TheStackDeletedMidChange) {
  start();
  frame(0.3);
  // The overlay goes with the stack at once, in the middle of its run, with no deferred deletion
  // to wait for.
  delete stack_;
  stack_ = nullptr;
  EXPECT_TRUE(overlay_.isNull());
  QApplication::processEvents();
  widget_test::drop_stopped_animations();
}

TEST_F(HandOffTest, TheRealPageIsPlayedAwayIntoTheApp) {
  app_testing::RecordingCloud cloud;
  auto* login = new LoginView(cloud);
  stack_->addWidget(login);
  stack_->setCurrentWidget(login);
  QApplication::processEvents();
  // Built directly because start() always hands over the recording page.
  overlay_ = new HandOff(stack_, *login, app_, false, [this](HandOff* h) { done_.push_back(h); });
  const QImage first = frame(0.0);
  EXPECT_EQ(qAlpha(first.pixel(2, 2)), 255) << "the backdrop";
  EXPECT_FALSE(login->_bare);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !done_.empty(); }, 3000));
  EXPECT_EQ(stack_->currentWidget(), app_);
}

}  // namespace
