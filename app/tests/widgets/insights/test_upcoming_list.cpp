// The coming deadlines: the empty line, the height per row, the separators between rows only,
// and where a title and its due text end.
#include <QApplication>

#include "look/theme.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/charts.h"
#include "widgets/controls.h"
#include "widgets/insights/upcoming_list.h"

namespace {

using insights::UpcomingItem;
using look_test::near_color;

// The due text comes in ready made, and `overdue` is a flag of its own that the text does not set:
// the two have to be passed in step.
UpcomingItem item(std::string title, std::string when, bool overdue = false) {
  UpcomingItem i;
  i.task_id = "t";
  i.title = std::move(title);
  i.color = "#34C759";
  i.when = std::move(when);
  i.overdue = overdue;
  return i;
}

// Titles are measured at 13 px medium and due texts at 12 px demi-bold. Swapping the two would
// shift the room left for a title.
QFontMetrics metrics(int px, QFont::Weight w) { return QFontMetrics(charts::_font(QApplication::font(), px, w)); }

using widget_test::strongest_ink;

TEST(UpcomingList, EmptyStateAndHeights) {
  const auto& t = theme::current_tokens();
  UpcomingList list;
  EXPECT_EQ(list.minimumHeight(), 38);
  EXPECT_EQ(list.sizeHint(), QSize(280, 38));
  // The 22 px below the 38 px line give the last check of this paint a place where stray ink would
  // show.
  list.resize(280, 60);
  const QImage image = widget_test::paint(list);
  // Looks for the leftmost column with any ink. The break leaves only the inner loop, and `first <
  // 0` in the outer condition ends the search.
  int first = -1;
  for (int x = 0; x < 280 && first < 0; ++x)
    for (int y = 0; y < 38; ++y)
      if (qAlpha(image.pixel(x, y)) > 0) {
        first = x;
        break;
      }
  // Without this check a blank picture would leave -1 and still pass the upper bound.
  EXPECT_GE(first, 0);
  EXPECT_LE(first, 2);  // from x 0, no inset
  const QColor ink = strongest_ink(image, 0, 280, 0, 38);
  EXPECT_TRUE(near_color(ink.rgb(), controls::_color(t.text_muted).rgb(), 6));
  EXPECT_EQ(strongest_ink(image, 0, 280, 38, 60).alpha(), 0);

  list.set_items(std::vector<UpcomingItem>(6, item("Send report", "Tue")));
  EXPECT_EQ(list.minimumHeight(), 228);
  EXPECT_EQ(list.sizeHint(), QSize(280, 228));
  // Emptying the list has to bring the height back from 228 to that of the single empty line.
  list.set_items({});
  EXPECT_EQ(list.sizeHint(), QSize(280, 38));
}

TEST(UpcomingList, SeparatorsBetweenRowsOnly) {
  std::vector<std::optional<double>> seps;
  for (int i = 0; i < 6; ++i)
    seps.push_back(upcoming_list::row_layout(item("a", "b"), i, 280, metrics(13, QFont::Medium),
                                             metrics(12, QFont::DemiBold))
                       .separator_y);
  // Every row but the first has a line at its top edge, at 38 × i + 0.5. The half puts a one-pixel
  // line squarely on one pixel row instead of across two.
  EXPECT_EQ(seps, (std::vector<std::optional<double>>{std::nullopt, 38.5, 76.5, 114.5, 152.5, 190.5}));

  UpcomingList list;
  list.resize(280, 240);
  // An empty due text and a one-letter title leave the right end bare. The widget is 12 px taller
  // than its six rows, so a line under the last one, at y 228, would be caught.
  list.set_items(std::vector<UpcomingItem>(6, item("x", "")));
  const QImage image = widget_test::paint(list);
  // Far right, where no text reaches: ink only on the separator rows.
  for (int y = 0; y < 240; ++y) {
    const bool sep = y == 38 || y == 76 || y == 114 || y == 152 || y == 190;
    EXPECT_EQ(qAlpha(image.pixel(270, y)) > 0, sep) << y;
  }
}

TEST(UpcomingList, LongTitlesStopShortOfTheDueText) {
  const auto& t = theme::current_tokens();
  const auto title_fm = metrics(13, QFont::Medium), due_fm = metrics(12, QFont::DemiBold);
  const UpcomingItem late = item(std::string(200, 'W'), "2d overdue", true);
  const auto r = upcoming_list::row_layout(late, 1, 300, title_fm, due_fm);
  const int ww = due_fm.horizontalAdvance(QStringLiteral("2d overdue"));
  // The 36 px are the 20 before the title and the 16 kept clear ahead of the due text.
  EXPECT_EQ(r.room, 300 - ww - 36);
  EXPECT_TRUE(r.title.endsWith(QChar(0x2026)));
  EXPECT_LE(20 + title_fm.horizontalAdvance(r.title), r.due_box.left() - 16);
  EXPECT_EQ(r.due_box.right(), 300);
  // The 8 px dot has 15 px above and below it in the 38 px row, which centres it.
  EXPECT_EQ(r.dot, QRectF(2, 38 + 15, 8, 8));
  // The 36 px are given up even when there is no due text.
  EXPECT_EQ(upcoming_list::row_layout(item("x", ""), 0, 300, title_fm, due_fm).room, 300 - 36);
  // Of 40 px only 4 are left before the due text is taken off, so the room goes negative and code
  // that uses it has to expect that.
  EXPECT_LT(upcoming_list::row_layout(late, 0, 40, title_fm, due_fm).room, 0);  // left unclamped

  UpcomingList list;
  list.resize(300, 76);
  list.set_items({item("Soon", "Tue"), late});
  const QImage image = widget_test::paint(list);
  // The window starts at y 39 because row 38 holds the separator, whose ink is not the text's.
  EXPECT_TRUE(near_color(strongest_ink(image, 300 - ww, 300, 39, 76).rgb(), controls::_color(t.danger).rgb(), 6));
  EXPECT_TRUE(near_color(strongest_ink(image, 260, 300, 0, 37).rgb(), controls::_color(t.text_muted).rgb(), 6));
  EXPECT_TRUE(near_color(strongest_ink(image, 20, 100, 39, 76).rgb(), controls::_color(t.text).rgb(), 6));
  EXPECT_TRUE(near_color(QColor::fromRgba(image.pixel(6, 19)), QColor("#34C759"), 3));  // the dot
  // Nothing in the 16 px before the due text but anti-aliasing of nothing.
  EXPECT_EQ(strongest_ink(image, r.due_box.left() - 14, r.due_box.left() - 1, 39, 76).alpha(), 0);
}

}  // namespace
