// The weekday bar: its pills' geometry and hit test, which presses toggle a weekday through the
// field, and the pixels of lit, blacked-out, hovered and out-of-range pills.
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "tests/widgets/forms/plan_days_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/forms/days_field.h"
#include "widgets/forms/weekday_bar.h"

namespace {

using controls::_color;
using plan_days_testing::day;

class WeekdayBarTest : public plan_days_testing::PlanDaysTest {
 protected:
  void SetUp() override {
    PlanDaysTest::SetUp();
    theme::set_tahoe(false);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    field.set_range(day("2026-03-02"), day("2026-03-15"));
  }
  DaysField field;
};

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

void mouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent e(type, at, w.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

bool close(const QColor& a, const QColor& b, int tolerance = 6) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Inside pill i, clear of its label and outline.
QColor fill_of(const QImage& image, const WeekdayBar& bar, int i) {
  const QRectF r = bar._cell(i);
  return image.pixelColor(static_cast<int>(r.left() + 2.5), static_cast<int>(r.center().y()));
}

// The most opaque pixel of the label's band in pill i.
int text_alpha(const QImage& image, const WeekdayBar& bar, int i) {
  const QRectF r = bar._cell(i);
  int most = 0;
  for (int y = static_cast<int>(r.center().y()) - 5; y < static_cast<int>(r.center().y()); ++y)
    for (int x = static_cast<int>(r.left() + 9); x < static_cast<int>(r.right() - 9); ++x)
      most = std::max(most, qAlpha(image.pixel(x, y)));
  return most;
}

TEST_F(WeekdayBarTest, PillsAndHits) {
  WeekdayBar bar(&field);
  EXPECT_EQ(bar.size(), QSize(288, 40));
  EXPECT_NEAR(bar._cell(0).width(), 264.0 / 7.0, 1e-9);
  EXPECT_NEAR(bar._cell(6).right(), 288.0, 1e-9);
  EXPECT_EQ(bar._index_at({0, 20}), 0);
  EXPECT_EQ(bar._index_at(bar._cell(3).center()), 3);
  EXPECT_EQ(bar._index_at({bar._cell(0).right() + 2, 20}), -1);  // the gap
  EXPECT_EQ(bar._index_at({290, 20}), -1);

  QSignalSpy changed(&field, &DaysField::changed);
  mouse(bar, QEvent::MouseButtonPress, {bar._cell(0).right() + 2, 20});
  mouse(bar, QEvent::MouseButtonPress, bar._cell(5).center(), Qt::RightButton);
  mouse(bar, QEvent::MouseButtonPress, bar._cell(5).center(), Qt::MiddleButton);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(field.off_weekdays.empty());
  mouse(bar, QEvent::MouseButtonPress, bar._cell(5).center());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(field.off_weekdays, std::set<int>{5});
  mouse(bar, QEvent::MouseButtonPress, bar._cell(5).center());
  EXPECT_TRUE(field.off_weekdays.empty());
}

TEST_F(WeekdayBarTest, PillsPaintTheirState) {
  const theme::ThemeTokens& t = theme::current_tokens();
  field.toggle_weekday(5);  // Saturday blacked out
  WeekdayBar bar(&field);
  const QImage image = widget_test::paint(bar);
  EXPECT_TRUE(close(fill_of(image, bar, 0), _color(t.chip_active)));
  EXPECT_EQ(fill_of(image, bar, 5).alpha(), 0);
  // The strike is as wide as the label: ink 1 px below the centre at both text ends, none past.
  QFont f = bar.font();
  f.setPixelSize(12);
  f.setWeight(QFont::DemiBold);
  const double half = QFontMetricsF(f).horizontalAdvance(QStringLiteral("Sat")) / 2.0;
  const QPointF c = bar._cell(5).center();
  const int y = static_cast<int>(c.y() + 1);
  EXPECT_GT(qAlpha(image.pixel(static_cast<int>(c.x() - half + 1), y)), 40);
  EXPECT_GT(qAlpha(image.pixel(static_cast<int>(c.x() + half - 1), y)), 40);
  EXPECT_EQ(qAlpha(image.pixel(static_cast<int>(c.x() - half - 3), y)), 0);

  // Hover: a lit pill shows nothing new, a blacked-out one the glass_hover fill.
  mouse(bar, QEvent::MouseMove, bar._cell(0).center());
  EXPECT_EQ(widget_test::paint(bar), image);
  mouse(bar, QEvent::MouseMove, bar._cell(5).center());
  EXPECT_TRUE(close(fill_of(widget_test::paint(bar), bar, 5), _color(t.glass_hover)));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&bar, &leave);
  EXPECT_EQ(bar.hover(), -1);
  EXPECT_EQ(widget_test::paint(bar), image);
}

TEST_F(WeekdayBarTest, WeekdaysOutsideTheRangeDrawTheirTextAtSixtyPercent) {
  // Blacked-out pills have no fill, so the label's own alpha shows.
  field.off_weekdays = {1, 4};
  field.set_range(day("2026-03-02"), day("2026-03-04"));  // Monday to Wednesday
  WeekdayBar bar(&field);
  const QImage image = widget_test::paint(bar);
  EXPECT_NEAR(text_alpha(image, bar, 4), 0.6 * text_alpha(image, bar, 1), 3);
  // A lit pill outside the range keeps its fill.
  EXPECT_TRUE(close(fill_of(image, bar, 5), fill_of(image, bar, 0), 0));
  EXPECT_LT(text_alpha(image, bar, 5), text_alpha(image, bar, 0));
}

TEST_F(WeekdayBarTest, ARefusedToggleDoesNotRepaint) {
  field.set_range(day("2026-03-03"), day("2026-03-03"));  // a Tuesday alone
  WeekdayBar bar(&field);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  PaintCounter counter;
  bar.installEventFilter(&counter);
  QApplication::processEvents();
  counter.paints = 0;
  mouse(bar, QEvent::MouseButtonPress, bar._cell(1).center());
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 0);
  EXPECT_TRUE(field.off_weekdays.empty());
  mouse(bar, QEvent::MouseButtonPress, bar._cell(4).center());  // Friday: not in the range, allowed
  QApplication::processEvents();
  EXPECT_GE(counter.paints, 1);
  EXPECT_EQ(field.off_weekdays, std::set<int>{4});
}

}  // namespace
