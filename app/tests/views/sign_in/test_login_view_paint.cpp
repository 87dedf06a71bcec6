// What the log-in page paints itself, probed in pixels: the card, the problem notice, the
// backdrop and its veil; and its answers to the hand-off overlay: the picture without backdrop
// or rings, the ring rectangle, the rings painted on request and the card's centre.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <memory>

#include "look/theme.h"
#include "tests/support/recording_cloud.h"
#include "tests/widgets/widget_test_support.h"
#include "views/sign_in/login_view.h"
#include "widgets/sign_in/hand_off_page.h"
#include "widgets/sign_in/login_brand.h"
#include "widgets/sign_in/login_card.h"

namespace {

using app_testing::RecordingCloud;
namespace lv = login_view;

QImage painted(QWidget& widget, QWidget::RenderFlags flags = QWidget::DrawChildren) {
  QImage image(widget.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), flags);
  return image;
}

int brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }

void expect_colour(QRgb got, const QColor& want, int alpha, const char* where) {
  EXPECT_NEAR(qAlpha(got), alpha, 2) << where;
  EXPECT_NEAR(qRed(got), want.red(), 3) << where;
  EXPECT_NEAR(qGreen(got), want.green(), 3) << where;
  EXPECT_NEAR(qBlue(got), want.blue(), 3) << where;
}

TEST(LoginCardPaint, TheNoticeIsARingedExclamationMarkInTheDangerColour) {
  login_card::Notice notice;
  ASSERT_EQ(notice.size(), QSize(60, 60));
  const QImage image = painted(notice);
  const QColor danger(login_brand::DANGER);
  EXPECT_EQ(qAlpha(image.pixel(2, 30)), 0) << "outside the circle";
  expect_colour(image.pixel(5, 30), danger, 255, "the ring at the left");
  expect_colour(image.pixel(54, 30), danger, 255, "the ring at the right");
  expect_colour(image.pixel(30, 5), danger, 255, "the ring at the top");
  expect_colour(image.pixel(14, 30), danger, 32, "the fill");
  expect_colour(image.pixel(29, 20), danger, 255, "the stroke's top");
  expect_colour(image.pixel(30, 33), danger, 255, "the stroke's foot");
  expect_colour(image.pixel(30, 38), danger, 32, "between stroke and dot");
  expect_colour(image.pixel(29, 43), danger, 255, "the dot");
  expect_colour(image.pixel(30, 16), danger, 32, "above the stroke");
  expect_colour(image.pixel(36, 25), danger, 32, "beside the stroke");
}

TEST(LoginCardPaint, TheCardIsAFrostedRoundedRectangleWithAHairlineAndAHighlight) {
  login_card::Card card;
  card.resize(404, 312);
  const QImage image = painted(card);
  for (const QPoint outside : {QPoint(2, 150), QPoint(401, 150), QPoint(200, 2), QPoint(200, 309), QPoint(5, 5)})
    EXPECT_EQ(qAlpha(image.pixel(outside)), 0) << outside.x() << "," << outside.y();
  // Inside the corner's arc, and the body: the fill at its top.
  for (const QPoint inside : {QPoint(12, 12), QPoint(200, 40)})
    expect_colour(image.pixel(inside), QColor(0x1C, 0x1C, 0x20), 235, "fill");
  EXPECT_GT(qAlpha(image.pixel(3, 150)), 235) << "the edge from x 3";
  EXPECT_GT(qAlpha(image.pixel(400, 150)), 235) << "to x 401";
  // The hairline brightens the edge; the highlight brightens the top edge further, only along
  // its straight part.
  EXPECT_GT(brightness(image.pixel(3, 150)), brightness(image.pixel(10, 150)) + 20);
  EXPECT_GT(brightness(image.pixel(200, 3)), brightness(image.pixel(200, 308)) + 30);
  EXPECT_NEAR(brightness(image.pixel(26, 3)), brightness(image.pixel(200, 3)), 6);
  EXPECT_NEAR(brightness(image.pixel(377, 3)), brightness(image.pixel(200, 3)), 6);
}

class LoginPaintTest : public widget_test::MotionTest {
 protected:
  LoginView& make(bool shown = true) {
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 760);
    page_ = new LoginView(cloud_, window_.get());
    page_->resize(window_->size());
    if (shown) window_->show();
    for (login_parts::Reveal* reveal : page_->_reveals) reveal->finish_now();
    return *page_;
  }
  // The page's own backdrop only, at intro age `age` (none: before any intro).
  // Near the bottom, where the gradient is lighter than the veil's colour.
  QRgb backdrop_at(std::optional<double> age, QPoint where = QPoint(8, 740)) {
    page_->_t = 10.0;
    page_->_intro_start = age ? 10.0 - *age : -99.0;
    return painted(*page_, QWidget::DrawWindowBackground).pixel(where);
  }

  RecordingCloud cloud_;
  std::unique_ptr<QWidget> window_;
  LoginView* page_ = nullptr;
};

TEST_F(LoginPaintTest, TheVeilIsDarkestAtTheIntroAndGoneFromLightsUp) {
  make();
  const QRgb at0 = backdrop_at(0.0), at3 = backdrop_at(0.3), at6 = backdrop_at(0.6), never = backdrop_at({});
  EXPECT_LT(brightness(at0), brightness(at3));
  EXPECT_LT(brightness(at3), brightness(at6));
  EXPECT_EQ(at6, never);
  EXPECT_EQ(backdrop_at(5.0), never);
  EXPECT_EQ(qAlpha(at0), 255);
  // Near the logo the light shows: brighter than a corner.
  const QPoint logo = page_->logo->mapTo(page_, page_->logo->rect().center());
  EXPECT_GT(brightness(backdrop_at({}, logo)), brightness(never));
  // The hand-off's backdrop is never veiled, also while the page's veil lifts.
  backdrop_at(0.0);
  QImage image(page_->size(), QImage::Format_ARGB32);
  QPainter p(&image);
  page_->paint_backdrop(p, QRectF(image.rect()));
  EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing)) << "the painter's state is put back";
  p.end();
  EXPECT_EQ(image.pixel(8, 740), never);
}

TEST_F(LoginPaintTest, ThePaintingIsTheSameUnderEveryTheme) {
  // As at start-up: a theme is in place before the page is built.
  theme::apply_theme(qApp, QStringLiteral("honey"));
  cloud_.error_now = QStringLiteral("Sign-in timed out");
  make();
  widget_test::finish_animations(*page_);
  const auto shot = [&] {
    QApplication::processEvents();
    page_->_t = 10.0;
    page_->_intro_start = 9.9;
    return painted(*page_, QWidget::DrawWindowBackground | QWidget::DrawChildren);
  };
  const QImage before = shot();
  // Three other themes, the last in the other look.
  for (const char* theme_id : {"ember", "stone", "moonlight"}) {
    if (QLatin1String(theme_id) == QLatin1String("moonlight")) theme::set_tahoe(false);
    theme::apply_theme(qApp, QString::fromLatin1(theme_id));
    page_->apply_theme();
    const QImage now = shot();
    QRect differs;
    for (int y = 0; y < now.height(); ++y)
      for (int x = 0; x < now.width(); ++x)
        if (now.pixel(x, y) != before.pixel(x, y)) differs |= QRect(x, y, 1, 1);
    EXPECT_TRUE(differs.isNull()) << theme_id << " " << differs.x() << "," << differs.y() << " " << differs.width() << "x" << differs.height();
  }
}

TEST_F(LoginPaintTest, ThePictureHoldsTheContentAloneAndTheRingRectangle) {
  cloud_.restored_now = false;  // the rings on show
  LoginView& page = make();
  widget_test::finish_animations(page);
  const QRectF loader(QPointF(page.loader->mapTo(&page, QPoint())), QSizeF(112, 112));
  const HandOffPicture picture = page.hand_off_picture();
  EXPECT_EQ(picture.page.size(), hand_off_size(page.size(), page.devicePixelRatioF()));
  EXPECT_EQ(picture.page.devicePixelRatio(), page.devicePixelRatioF());
  EXPECT_EQ(picture.rings, loader);
  const QImage image = picture.page.toImage();
  EXPECT_EQ(qAlpha(image.pixel(4, 4)), 0) << "no backdrop";
  EXPECT_GT(qAlpha(image.pixel(page.card->mapTo(&page, QPoint(200, 20)))), 200) << "the card";
  // No ring colour in the rings' square: only the card's greys.
  const QRect square = loader.toRect();
  int saturated = 0;
  for (int y = square.top(); y <= square.bottom(); ++y)
    for (int x = square.left(); x <= square.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 24) ++saturated;
    }
  EXPECT_EQ(saturated, 0);
  // Both paint again afterwards.
  EXPECT_FALSE(page._bare);
  EXPECT_FALSE(page.loader->blank());
  EXPECT_EQ(qAlpha(painted(page, QWidget::DrawWindowBackground).pixel(4, 4)), 255);
  // The rings on request are the loader's own.
  QImage own(112, 112, QImage::Format_ARGB32), asked(112, 112, QImage::Format_ARGB32);
  own.fill(Qt::transparent);
  asked.fill(Qt::transparent);
  page.loader->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
  {
    QPainter p(&asked);
    page.paint_rings(p, QRectF(0, 0, 112, 112), std::nullopt);
  }
  EXPECT_EQ(own, asked);
  // The card's centre is its integer rectangle's.
  const QPoint corner = page.card->mapTo(&page, QPoint());
  EXPECT_EQ(page.hand_off_card_centre(), QPointF(corner.x() + 201, corner.y() + 155));
}

TEST_F(LoginPaintTest, TheRingRectangleIsReportedOnEveryPanel) {
  for (const bool problem : {false, true}) {
    cloud_.error_now = problem ? QStringLiteral("Sign-in timed out") : QString();
    LoginView& page = make();
    ASSERT_EQ(page.state(), problem ? lv::ERROR : lv::IDLE);
    const HandOffPicture picture = page.hand_off_picture();
    EXPECT_EQ(picture.rings, QRectF(QPointF(page.loader->mapTo(&page, QPoint())), QSizeF(112, 112)));
    EXPECT_FALSE(picture.rings.isEmpty());
  }
}

TEST(HandOffSize, RoundsHalvesToEven) {
  EXPECT_EQ(hand_off_size({800, 600}, 2.0), QSize(1600, 1200));
  EXPECT_EQ(hand_off_size({267, 200}, 1.5), QSize(400, 300));
  EXPECT_EQ(hand_off_size({801, 803}, 0.5), QSize(400, 402));
  EXPECT_EQ(hand_off_size({0, 0}, 1.5), QSize(0, 0));
}

// Under a scale factor of 1.5 in a process of its own: the picture has the rounded size where
// Qt's own grab has one more column.
TEST(HandOffScaled, APictureAtOneAndAHalfIsTheRoundedSize) {
  if (qEnvironmentVariable("QT_SCALE_FACTOR") != QStringLiteral("1.5")) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HandOffScaled.APictureAtOneAndAHalfIsTheRoundedSize")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    return;
  }
  RecordingCloud cloud;
  QWidget window;
  window.resize(267, 200);
  auto* page = new LoginView(cloud, &window);
  page->setMinimumSize(0, 0);
  page->setGeometry(0, 0, 267, 200);
  window.show();
  ASSERT_EQ(page->size(), QSize(267, 200));
  ASSERT_DOUBLE_EQ(page->devicePixelRatioF(), 1.5);
  const HandOffPicture picture = page->hand_off_picture();
  EXPECT_EQ(picture.page.size(), QSize(400, 300));
  EXPECT_DOUBLE_EQ(picture.page.devicePixelRatio(), 1.5);
  EXPECT_EQ(page->grab().size(), QSize(401, 300)) << "Qt's own grab, for comparison";
}

}  // namespace
