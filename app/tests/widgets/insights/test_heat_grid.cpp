// The heat grid: its fixed size, the letters that follow the week start, each count's shade and
// the one today outline.
#include <QApplication>

#include "look/theme.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/insights/heat_grid.h"

namespace {

using Cells = std::vector<std::optional<std::int64_t>>;
using look_test::near_color;
using timefmt_testing::ScopedPrefs;

// A colour without its alpha, to read an outline's partly covered pixel.
QColor rgb(QRgb c) { return QColor(qRed(c), qGreen(c), qBlue(c)); }
QColor rgb(const QColor& c) { return QColor(c.red(), c.green(), c.blue()); }

// The count of cells never changes the size, so a host layout can rely on 204 by 162 before and
// after data arrives.
TEST(HeatGrid, FixedSizeWhateverTheCells) {
  HeatGrid grid;
  EXPECT_EQ(grid.size(), QSize(204, 162));
  // Fifty values are more than the 35 squares that fit, which shows that surplus cells do not add
  // a row.
  grid.set_cells(Cells(50, 3));
  EXPECT_EQ(grid.sizeHint(), QSize(204, 162));
  EXPECT_EQ(grid.size(), QSize(204, 162));
  EXPECT_EQ(HeatGrid::cell_rect(0), QRectF(0, 18, 24, 24));
  // Squares repeat every 30 px. Index 34 is 4 × 7 + 6, so x is 6 × 30 = 180 and y is 18 + 4 × 30 =
  // 138. Its far corner is (204, 162), the corner of the widget itself.
  EXPECT_EQ(HeatGrid::cell_rect(34), QRectF(180, 138, 24, 24));
}

TEST(HeatGrid, LettersFollowTheWeekStart) {
  // Capitals, outer spaces and the part from the @ on make no difference to the letters. A missing
  // value and an unknown day both give the Sunday order.
  for (auto [stored, letters] : std::vector<std::pair<std::optional<std::string>, const char*>>{
           {"mon@09", "MTWTFSS"}, {" MON@06 ", "MTWTFSS"}, {"sun@09", "SMTWTFS"}, {std::nullopt, "SMTWTFS"},
           {"tuesday", "SMTWTFS"}}) {
    if (stored) {
      // letters() takes no argument, so the preference has to be in place while it is called.
      ScopedPrefs prefs{{"week_start", *stored}};
      EXPECT_EQ(HeatGrid::letters(), QString::fromLatin1(letters)) << *stored;
    } else {
      // An empty set tests the absent key, which is a different case from a key with an unusable
      // value.
      ScopedPrefs prefs{};
      EXPECT_EQ(HeatGrid::letters(), QString::fromLatin1(letters));
    }
  }
}

TEST(HeatGrid, ShadesAndTheTodayOutline) {
  // The expected shades rise by 0.2 per count from 0.38 and stop at full strength: a count of 5
  // would come to 1.18 and gives 1.0.
  EXPECT_DOUBLE_EQ(HeatGrid::shade(1), 0.38);
  EXPECT_DOUBLE_EQ(HeatGrid::shade(2), 0.58);
  EXPECT_DOUBLE_EQ(HeatGrid::shade(4), 0.98);
  EXPECT_DOUBLE_EQ(HeatGrid::shade(5), 1.0);
  EXPECT_DOUBLE_EQ(HeatGrid::shade(9), 1.0);
  EXPECT_EQ(HeatGrid::today_index({}), -1);
  EXPECT_EQ(HeatGrid::today_index(Cells(35)), -1);
  // Today is the last cell that holds a value. The trailing absent cell is passed over, so the
  // answer is index 3 and not 4.
  EXPECT_EQ(HeatGrid::today_index({1, 0, std::nullopt, 2, std::nullopt}), 3);

  using controls::_color;
  const auto& t = theme::current_tokens();
  const QColor empty = _color(t.surface_2), accent = _color(t.accent);
  // 0, −2, absent, 1..5 and 9; the last present cell (9) is today.
  const Cells cells{0, -2, std::nullopt, 1, 2, 3, 4, 5, 9};
  HeatGrid grid;
  grid.set_cells(cells);
  const QImage image = widget_test::paint(grid);
  // fromRgba keeps the alpha that the plain QColor(QRgb) constructor would drop, so a half-covered
  // square cannot pass for a solid one.
  const auto centre = [&](std::size_t i) {
    const QPointF c = HeatGrid::cell_rect(i).center();
    return QColor::fromRgba(image.pixel(static_cast<int>(c.x()), static_cast<int>(c.y())));
  };
  // The probe lies one pixel outside the square, where a filled square without an outline leaves
  // nothing. For index 8 the square starts at y 48 and the row above ends at 42, so y 47 cannot
  // pick up a neighbour's fill.
  const auto edge = [&](std::size_t i) {  // just above the middle of a square's top edge
    const QRectF r = HeatGrid::cell_rect(i);
    return image.pixel(static_cast<int>(r.center().x()), static_cast<int>(r.top()) - 1);
  };
  EXPECT_TRUE(near_color(centre(0), empty, 2));
  EXPECT_TRUE(near_color(centre(1), empty, 2));
  EXPECT_EQ(qAlpha(image.pixel(HeatGrid::cell_rect(2).center().toPoint())), 0);  // outline only
  EXPECT_TRUE(near_color(rgb(edge(2)), rgb(_color(t.line)), 2));
  // One blend factor for each of the cells 3 to 8, whose counts are 1, 2, 3, 4, 5 and 9, hence the
  // i - 3 below.
  const std::vector<double> k{0.38, 0.58, 0.78, 0.98, 1.0, 1.0};
  for (std::size_t i = 3; i < cells.size(); ++i)
    EXPECT_TRUE(near_color(centre(i), controls::_lerp(empty, accent, k[i - 3]), 2)) << i;
  // Only the last present square has the outline in the text colour.
  EXPECT_GT(qAlpha(edge(8)), 60);
  EXPECT_TRUE(near_color(rgb(edge(8)), rgb(_color(t.text)), 2));
  // Index 2 is left out because an absent cell has an outline of its own, in the line colour.
  for (std::size_t i = 0; i < 8; ++i)
    if (i != 2) {
      EXPECT_EQ(qAlpha(edge(i)), 0) << i;
    }
  // Nothing after the last given cell.
  EXPECT_EQ(qAlpha(image.pixel(HeatGrid::cell_rect(9).center().toPoint())), 0);
  EXPECT_EQ(qAlpha(edge(9)), 0);
}

TEST(HeatGrid, AbsentCellsAreOutlinesWithoutToday) {
  using controls::_color;
  HeatGrid grid;
  grid.set_cells(Cells(35));
  const QImage image = widget_test::paint(grid);
  const QColor line = _color(theme::current_tokens().line);
  // The first, a middle and the last square. With no value in the grid there is no today, so even
  // the last one keeps the line colour.
  for (std::size_t i : {0u, 17u, 34u}) {
    const QRectF r = HeatGrid::cell_rect(i);
    EXPECT_EQ(qAlpha(image.pixel(r.center().toPoint())), 0) << i;
    const QRgb top = image.pixel(static_cast<int>(r.center().x()), static_cast<int>(r.top()) - 1);
    EXPECT_GT(qAlpha(top), 0) << i;
    EXPECT_TRUE(near_color(rgb(top), rgb(line), 2)) << i;
  }

  // 20 cells: two full rows and six squares of the third.
  grid.set_cells(Cells(20, 1));
  // The same widget is painted again, so squares left over from the 35 absent cells would show
  // here. Index 19 is the sixth square of the third row, 20 the empty place beside it and 28 the
  // start of the fifth row.
  const QImage twenty = widget_test::paint(grid);
  EXPECT_GT(qAlpha(twenty.pixel(HeatGrid::cell_rect(19).center().toPoint())), 0);
  EXPECT_EQ(qAlpha(twenty.pixel(HeatGrid::cell_rect(20).center().toPoint())), 0);
  EXPECT_EQ(qAlpha(twenty.pixel(HeatGrid::cell_rect(28).center().toPoint())), 0);
}

}  // namespace
