// The list progress rows: each row's percent, colour and line, where the fill and the overdue
// note land, the widget's height, and which changes ease the bars in again.
#include <QApplication>

#include "look/theme.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/insights/list_progress.h"

namespace {

using insights::ListRow;
using look_test::near_color;

// The name and colour are fixed so that the expected texts depend on the numbers alone. The id
// matters only where rows must be told apart, as in the tests on order and easing.
ListRow row(std::int64_t done, std::int64_t todo, std::int64_t open = 0, std::int64_t overdue = 0,
            std::string id = "g1") {
  ListRow r;
  r.genre_id = std::move(id);
  r.name = "Work";
  r.color = "#3478F6";
  r.done_minutes = done;
  r.todo_minutes = todo;
  r.open_count = open;
  r.overdue_count = overdue;
  return r;
}

// The tests hand these metrics to row_layout and also measure the overdue note with them, so the
// font here has to match the one the widget draws that line in, or the box would miss the painted
// glyphs.
QFontMetrics line_metrics() { return QFontMetrics(charts::_font(QApplication::font(), 12, QFont::Medium)); }

TEST(ListProgress, PercentColourAndLinePerRow) {
  const auto& t = theme::current_tokens();
  struct Case {
    ListRow row;
    const char* percent;
    bool dim;  // "-" in text_dim, else the list's colour
    const char* line;
  };
  for (const Case& c : std::vector<Case>{
           {row(0, 0, 0), "-", true, "Nothing planned this week  ·  0 open"},
           {row(0, 90, 3), "0%", false, "0m done  ·  1h 30m to go  ·  3 open"},
           {row(120, 0, 0), "100%", false, "2h done  ·  all clear  ·  0 open"},
           {row(45, 90, 3), "33%", false, "45m done  ·  1h 30m to go  ·  3 open"},
           {row(1, 7, 1), "12%", false, "1m done  ·  7m to go  ·  1 open"},
           {row(1, 299, 0), "0%", false, "1m done  ·  4h 59m to go  ·  0 open"},
       }) {
    SCOPED_TRACE(c.line);
    const auto r = list_progress::row_layout(c.row, 0, 320, 1.0, line_metrics());
    EXPECT_EQ(r.percent_text, QString::fromUtf8(c.percent));
    EXPECT_EQ(r.line, QString::fromUtf8(c.line));
    // The fill follows the rounded percent and not the minutes: the row with 1 minute done of 300
    // reads 0% and so has no fill, although its done count is not zero.
    EXPECT_EQ(r.fill.has_value(), c.row.percent().value_or(0) != 0);

    ListProgress widget;
    widget.resize(320, 64);
    // The false turns the ease off, so the picture shows the final state straight away.
    widget.set_rows({c.row}, false);
    const QImage image = widget_test::paint(widget);
    // The window covers only the top right corner of the row, which keeps the name and the lower
    // line out of the search.
    const QColor ink = widget_test::strongest_ink(image, 262, 320, 2, 26);  // the percent's glyphs
    const QColor want = c.dim ? controls::_color(t.text_dim) : QColor("#3478F6");
    EXPECT_TRUE(near_color(QColor(ink.red(), ink.green(), ink.blue()), QColor(want.red(), want.green(), want.blue()), 6));
  }
}

TEST(ListProgress, FillTrackAndOverdueNote) {
  ListProgress widget;
  widget.resize(320, 128);
  // Two rows of 64 px fill the 128 px height, so the second row's positions show whether the index
  // is taken into account.
  widget.set_rows({row(2, 198, 1), row(30, 30, 4, 2, "g2")}, false);
  const auto r = list_progress::row_layout(widget.rows()[0], 0, 320, 1.0, line_metrics());
  EXPECT_EQ(r.percent_text, QStringLiteral("1%"));
  ASSERT_TRUE(r.fill);
  // 1% of the 316 px track is 3.16 px, which is raised to 7, the height of the track, so that even
  // the smallest fill keeps its rounded ends.
  EXPECT_EQ(r.fill->width(), 7.0);  // 3.16 computed
  EXPECT_EQ(r.track, QRectF(2, 31, 316, 7));
  const QImage image = widget_test::paint(widget);
  const QColor c("#3478F6");
  // The fill spans x 2 to 9 and the track y 31 to 38, so x 5 is on the fill and x 20 is well past
  // it, both at the track's middle height.
  EXPECT_TRUE(near_color(QColor::fromRgba(image.pixel(5, 34)), c, 3));        // inside the 7 px pill
  EXPECT_EQ(qAlpha(image.pixel(20, 34)), 36);                                 // the bare track
  // rgb() drops the alpha: the track is the list's own colour, only fainter. The tolerance allows
  // for rounding at so low an alpha.
  EXPECT_TRUE(near_color(QColor::fromRgba(image.pixel(20, 34)).rgb(), c.rgb(), 6));

  const auto late = list_progress::row_layout(widget.rows()[1], 1, 320, 1.0, line_metrics());
  EXPECT_EQ(late.overdue, QStringLiteral("2 overdue"));
  EXPECT_EQ(late.overdue_box.right(), 318);
  // Row 1 begins at 64, and the note sits 41 px below the top of its row.
  EXPECT_EQ(late.overdue_box.top(), 64 + 41);
  EXPECT_EQ(late.overdue_box.width(), line_metrics().horizontalAdvance(QStringLiteral("2 overdue")));
  EXPECT_TRUE(r.overdue.isEmpty());
  // The note's glyphs are in the danger colour.
  const QColor danger = controls::_color(theme::current_tokens().danger);
  const QColor ink = widget_test::strongest_ink(image, static_cast<int>(late.overdue_box.left()), 318, 105, 123);
  EXPECT_TRUE(near_color(QColor(ink.red(), ink.green(), ink.blue()), danger.rgb(), 6));
  // Half-way through the ease a fill is as wide as its eased share, never below 7.
  EXPECT_NEAR(list_progress::row_layout(row(50, 50), 0, 320, 0.5, line_metrics()).fill->width(), 79, 1e-9);
  EXPECT_EQ(list_progress::row_layout(row(50, 50), 0, 320, 0.0, line_metrics()).fill->width(), 7.0);
}

TEST(ListProgress, HeightAndWhenTheBarsGrowAgain) {
  ListProgress widget;
  // Without rows the widget keeps the height of one row, so it does not collapse before data
  // comes.
  EXPECT_EQ(widget.minimumHeight(), 64);
  EXPECT_EQ(widget.sizeHint(), QSize(320, 64));
  widget.set_rows({row(1, 1)});
  EXPECT_EQ(widget.minimumHeight(), 64);
  const std::vector<ListRow> three{row(10, 20, 1, 0, "a"), row(5, 5, 0, 0, "b"), row(0, 30, 2, 1, "c")};
  widget.set_rows(three, false);
  EXPECT_EQ(widget.minimumHeight(), 192);
  EXPECT_EQ(widget.sizeHint(), QSize(320, 192));

  // What counts as a change is the ids, their order and the four numbers of each row, compared
  // with the rows already held.
  widget.set_rows(three);  // unchanged keys: no ease
  EXPECT_EQ(widget.progress(), 1.0);
  auto renamed = three;
  renamed[0].name = "Other";
  renamed[1].color = "#FF0000";
  // A new name or colour does not restart the ease, yet the rows themselves must still be
  // replaced, as the name read back below shows.
  widget.set_rows(renamed);
  EXPECT_EQ(widget.progress(), 1.0);
  EXPECT_EQ(widget.rows()[0].name, "Other");

  auto reordered = three;
  // The rows are the same three with the same numbers. Their order alone is enough to start the
  // ease.
  std::swap(reordered[0], reordered[2]);
  widget.set_rows(reordered);
  EXPECT_EQ(widget.progress(), 0.0);
  // The guarded pointer reads null once the animation is deleted, and setting its time by hand
  // moves the ease without waiting on the real clock.
  QPointer<QVariantAnimation> easing = widget.animation();
  easing->setCurrentTime(200);
  const double midway = widget.progress();
  widget.set_rows(reordered);  // the running ease goes on
  EXPECT_EQ(widget.progress(), midway);
  for (auto change : std::vector<std::function<void(ListRow&)>>{[](ListRow& r) { r.done_minutes += 1; },
                                                                [](ListRow& r) { r.todo_minutes += 1; },
                                                                [](ListRow& r) { r.open_count += 1; },
                                                                [](ListRow& r) { r.overdue_count += 1; },
                                                                [](ListRow& r) { r.genre_id += "x"; }}) {
    // Going back with the ease off puts progress at 1.0, so the 0.0 checked below can only come
    // from the one field just changed.
    widget.set_rows(reordered, false);
    auto changed = reordered;
    // The middle row is changed, so a comparison that stopped at the first row would fail.
    change(changed[1]);
    widget.set_rows(changed);
    EXPECT_EQ(widget.progress(), 0.0);
  }
  // The loop above started new eases, so the pointer has to be taken again to follow the one now
  // running.
  easing = widget.animation();
  widget.set_rows(three, false);  // at once, stopping the ease
  EXPECT_EQ(widget.progress(), 1.0);
  // A stopped ease must also be deleted and not merely kept idle. The pointer turns null only when
  // the object is gone.
  widget_test::drop_stopped_animations();
  EXPECT_TRUE(easing.isNull());
}

}  // namespace
