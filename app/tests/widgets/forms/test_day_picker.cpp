// The day picker: its grid and size, which cells take a tap, the refusals that keep one working
// day, the presets, the keys, and the pixels of its cells and weekday names.
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "look/theme.h"
#include "tests/widgets/forms/plan_days_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/forms/day_picker.h"

namespace {

using controls::_color;
using plan_days_testing::day;

class DayPickerTest : public plan_days_testing::PlanDaysTest {
 protected:
  void SetUp() override {
    PlanDaysTest::SetUp();
    theme::set_tahoe(false);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
  }
  std::set<int> off;
  projects::DaySet flipped;
};

// The cell's colour just inside its pill's left edge, at mid height (no text there).
QColor pill_fill(const QImage& image, const DayPicker& picker, int row, int column) {
  const QRectF cell = picker.cell_rect(row, column);
  return image.pixelColor(static_cast<int>(cell.left()) + 7, static_cast<int>(cell.center().y()) - 6);
}

bool close(const QColor& a, const QColor& b, int tolerance = 6) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

void press(QWidget& w, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent e(QEvent::MouseButtonPress, at, w.mapToGlobal(at), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

void move(QWidget& w, QPointF at) {
  QMouseEvent e(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

TEST_F(DayPickerTest, GridAndSize) {
  DayPicker week(day("2026-03-03"), day("2026-03-06"), off, flipped);
  EXPECT_EQ(week.size(), QSize(308, 64));
  DayPicker two(day("2026-03-02"), day("2026-03-15"), off, flipped);
  EXPECT_EQ(two.weeks(), 2);
  EXPECT_TRUE(two._hit({1, 31}).has_value());  // no out-of-range cell: the first Monday takes a tap
  DayPicker backwards(day("2026-03-05"), day("2026-03-01"), off, flipped);
  EXPECT_EQ(backwards.total(), 1);
  EXPECT_EQ(backwards.last(), day("2026-03-05"));

  // Starting on a Sunday: Monday to Saturday before it take no tap.
  DayPicker sunday(day("2026-03-08"), day("2026-03-20"), off, flipped);
  EXPECT_EQ(sunday.weeks(), 3);
  for (int column = 0; column < 6; ++column) {
    EXPECT_FALSE(sunday._hit(sunday.cell_rect(0, column).center())) << column;
  }
  EXPECT_EQ(sunday.cell_date(0, 6), day("2026-03-08"));
  EXPECT_EQ(sunday._hit(sunday.cell_rect(0, 6).center()), (DayPicker::Hit{false, 0, 6}));
  EXPECT_EQ(sunday._hit({50, 10}), (DayPicker::Hit{true, 0, 1}));
  EXPECT_FALSE(sunday._hit({-1, 40}));
  EXPECT_FALSE(sunday._hit({308, 40}));
  QSignalSpy changed(&sunday, &DayPicker::changed);
  press(sunday, sunday.cell_rect(0, 2).center());
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(flipped.empty());
}

TEST_F(DayPickerTest, TapsKeepOneWorkingDay) {
  DayPicker picker(day("2026-03-02"), day("2026-03-04"), off, flipped);  // Mon..Wed
  QSignalSpy changed(&picker, &DayPicker::changed);
  picker._toggle_day(day("2026-03-02"));
  picker._toggle_day(day("2026-03-03"));
  EXPECT_EQ(changed.count(), 2);
  picker._toggle_day(day("2026-03-04"));  // the only working day left
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(picker.on_count(), 1);
  // A weekday name whose weekday holds the only working day refuses too.
  picker._toggle_weekday(2);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_TRUE(off.empty());
  // A right press does nothing; a left press on the header skips Monday by rule.
  press(picker, {10, 10}, Qt::RightButton);
  EXPECT_EQ(changed.count(), 2);
  press(picker, {10, 10});
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(off, std::set<int>{0});
  EXPECT_FALSE(flipped.count(day("2026-03-02")));  // no exception of Monday left in the range

  // Every day off after the owner's range moved: a skipped day can still come back.
  std::set<int> all_off{0, 1, 2, 3, 4, 5, 6};
  projects::DaySet none;
  DayPicker dark(day("2026-03-02"), day("2026-03-03"), all_off, none);
  QSignalSpy back(&dark, &DayPicker::changed);
  dark._toggle_day(day("2026-03-03"));
  EXPECT_EQ(back.count(), 1);
  EXPECT_EQ(dark.on_count(), 1);
}

// The keys move a cell over the range's dates (never past them) and up onto the weekday names,
// and Space or Return taps it as a click does. 3 to 16 March 2026: Tuesday to the Monday after
// next, three weeks of the grid.
TEST_F(DayPickerTest, KeysMoveTheCellInTheRangeAndTapIt) {
  struct Case {
    const char* name;
    std::vector<Qt::Key> keys;
    DayPicker::Hit cell;          // where the keys leave it
    projects::DaySet skipped;     // the dates off after
    std::set<int> off_weekdays;   // the weekdays off after
  };
  const std::vector<Case> cases = {
      {"it starts on the first date", {}, {false, 0, 1}, {}, {}},
      {"nothing before the first date", {Qt::Key_Left}, {false, 0, 1}, {}, {}},
      {"a day on, then Space", {Qt::Key_Right, Qt::Key_Space}, {false, 0, 2}, {day("2026-03-04")}, {}},
      {"a week on, then Return", {Qt::Key_Down, Qt::Key_Return}, {false, 1, 1}, {day("2026-03-10")}, {}},
      {"nothing past the last date", {Qt::Key_Down, Qt::Key_Left, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right},
       {false, 2, 0}, {}, {}},
      {"up onto the names, along, Space skips that weekday", {Qt::Key_Up, Qt::Key_Right, Qt::Key_Space},
       {true, 0, 2}, {}, {2}},
      {"down from a name to its first date in the range", {Qt::Key_Left, Qt::Key_Up, Qt::Key_Left, Qt::Key_Down},
       {false, 1, 0}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<int> off_weekdays;
    projects::DaySet skipped;
    DayPicker picker(day("2026-03-03"), day("2026-03-16"), off_weekdays, skipped);
    EXPECT_EQ(picker.focusPolicy(), Qt::StrongFocus);
    for (const Qt::Key key : c.keys) QTest::keyClick(&picker, key);
    EXPECT_EQ(picker.key_cell(), c.cell);
    EXPECT_EQ(skipped, c.skipped);
    EXPECT_EQ(off_weekdays, c.off_weekdays);
  }
}

TEST_F(DayPickerTest, PresetsReplaceTheRuleAndDropEveryException) {
  flipped = {day("2026-03-03"), day("2027-01-01")};
  off = {1};
  DayPicker picker(day("2026-03-02"), day("2026-03-08"), off, flipped);
  QSignalSpy changed(&picker, &DayPicker::changed);
  picker.set_preset({5, 6});
  EXPECT_EQ(off, (std::set<int>{5, 6}));
  EXPECT_TRUE(flipped.empty());
  EXPECT_EQ(picker.on_count(), 5);
  picker.set_preset({5, 6});  // emits even when nothing changed
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(DayPickerTest, CellsPaintTheirState) {
  const theme::ThemeTokens& t = theme::current_tokens();
  off = {6};
  DayPicker picker(day("2026-03-02"), day("2026-03-08"), off, flipped);  // today is Monday the 2nd
  picker._toggle_day(day("2026-03-04"));                                 // Wednesday skipped
  QImage image = widget_test::paint(picker);
  QImage floor(image.size(), QImage::Format_ARGB32);
  floor.fill(Qt::transparent);
  // A working day: the chip_active fill, painted over nothing.
  const QColor active = _color(t.chip_active);
  EXPECT_TRUE(close(pill_fill(image, picker, 0, 1), active))
      << pill_fill(image, picker, 0, 1).name(QColor::HexArgb).toStdString();
  // A skipped day: no fill, and a strike through its centre below the number.
  EXPECT_EQ(pill_fill(image, picker, 0, 2).alpha(), 0);
  const QPointF c = picker.cell_rect(0, 2).center();
  const QColor strike = image.pixelColor(static_cast<int>(c.x() - 6), static_cast<int>(c.y() + 1));
  EXPECT_GT(strike.alpha(), 60);
  // Today carries the accent outline on its pill's edge; another day's edge shows the fill only.
  const QRectF today = picker.cell_rect(0, 0).adjusted(3, 2, -3, -2);
  const QColor edge = image.pixelColor(static_cast<int>(today.center().x()), static_cast<int>(today.top()));
  EXPECT_GT(edge.alpha(), active.alpha() + 40);
  const QRectF other = picker.cell_rect(0, 1).adjusted(3, 2, -3, -2);
  EXPECT_LE(image.pixelColor(static_cast<int>(other.center().x()), static_cast<int>(other.top())).alpha(),
            active.alpha() + 10);

  // Hovering a skipped day fills it with glass_hover; hovering a working day changes nothing.
  move(picker, picker.cell_rect(0, 1).center());
  EXPECT_EQ(widget_test::paint(picker), image);
  move(picker, picker.cell_rect(0, 2).center());
  const QImage hovered = widget_test::paint(picker);
  EXPECT_TRUE(close(pill_fill(hovered, picker, 0, 2), _color(t.glass_hover)));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&picker, &leave);
  EXPECT_FALSE(picker.hover());
}

TEST_F(DayPickerTest, EverySkippedDayIsStruck) {
  off = {5, 6};
  DayPicker picker(day("2026-03-02"), day("2026-04-05"), off, flipped);
  const QImage image = widget_test::paint(picker);
  // At both ends of the strike's line, past a single digit's ink; a working day shows its fill there.
  const QColor active = _color(theme::current_tokens().chip_active);
  for (int row = 0; row < picker.weeks(); ++row) {
    for (int column = 0; column < 7; ++column) {
      const QPointF c = picker.cell_rect(row, column).center();
      for (const double dx : {-6.5, 6.0}) {
        const QColor at = image.pixelColor(static_cast<int>(c.x() + dx), static_cast<int>(c.y() + 1));
        if (column >= 5) {
          EXPECT_GT(at.alpha(), 60) << row << "," << column;
        } else if (static_cast<unsigned>(picker.cell_date(row, column).day()) < 10) {
          EXPECT_TRUE(close(at, active)) << row << "," << column;
        }
      }
    }
  }
}

TEST_F(DayPickerTest, MonthNamesSitUnderTheFirstDateAndEachFirstOfAMonth) {
  DayPicker picker(day("2026-03-30"), day("2026-04-05"), off, flipped);  // Mon 30 March to Sun 5 April
  const QImage image = widget_test::paint(picker);
  // The strip under the number: ink for the range's first date and for 1 April, none elsewhere.
  auto ink_below = [&](int column) {
    const QRectF cell = picker.cell_rect(0, column);
    int n = 0;
    for (int y = static_cast<int>(cell.bottom()) - 9; y < static_cast<int>(cell.bottom()) - 4; ++y)
      for (int x = static_cast<int>(cell.left()) + 10; x < static_cast<int>(cell.right()) - 10; ++x)
        if (qAlpha(image.pixel(x, y)) > 0 && image.pixelColor(x, y) != pill_fill(image, picker, 0, column)) ++n;
    return n;
  };
  EXPECT_GT(ink_below(0), 4);  // 30 March, the first date: "MAR"
  EXPECT_EQ(ink_below(1), 0);  // 31 March
  EXPECT_GT(ink_below(2), 4);  // 1 April: "APR"
  EXPECT_EQ(ink_below(3), 0);
}

}  // namespace
