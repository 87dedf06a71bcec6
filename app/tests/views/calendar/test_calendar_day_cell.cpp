// A calendar day: its header and buttons, its signals, the pulse, what it paints, and the drops
// it takes or refuses; and the grid panel that holds the days with hairlines between them.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QGridLayout>
#include <QMimeData>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "rules/timefmt.h"
#include "tests/look/look_test_support.h"
#include "tests/views/calendar/calendar_test_support.h"
#include "views/calendar/calendar_chip.h"
#include "views/calendar/calendar_day_cell.h"
#include "views/calendar/calendar_grid.h"
#include "library_core.hpp"
#include "views/tasks/task_card_text.h"
#include "tests/support/tab_focus.h"
#include "widgets/controls.h"
#include "widgets/key_focus.h"

namespace {

using calendar_test::on_ground;
using calendar_test::over;

using calendar_test::Json;
using calendar_view::CalendarDay;
using look_test::near_color;

// Builds day cells and grids from small in-memory records and checks them from outside: by the
// texts and sizes they report, by mouse, enter and drag events sent to them, and by pixels read
// back from what they paint. Dates come from tuesday(), mostly through day(), so a signal's day
// can be compared with a known value. The usual order is to construct a cell, add its cards or its
// "more" button, call finish(), size and show it, and let events run before geometry or pixels are
// read. Colour checks paint over a known ground and compare with a blend worked out from the
// theme's tokens.
views::Day tuesday() { return views::Day{date::year(2025), date::month(3), date::day(4)}; }

// The defaults give an ordinary planned day: 90 minutes, none done, not today. Neither in_month
// nor items is set here, so a test that needs a day outside the month changes the returned record
// itself.
CalendarDay day(std::int64_t minutes = 90, std::int64_t done = 0, bool today = false) {
  CalendarDay d;
  d.day = tuesday();
  d.label = "Tue";
  d.is_today = today;
  d.minutes = minutes;
  d.done_minutes = done;
  return d;
}



// Counts the cell's paint events.
struct Paints : QObject {
  int count = 0;
  // Returning false passes the event on to the cell, so counting a paint never stops it from
  // happening.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
};

// The caller owns the result. Drag and drop events only borrow the pointer, so the tests keep it
// in a unique_ptr that outlives each event. An empty id still makes data that names the task
// format, with no bytes under it.
QMimeData* task_data(const QByteArray& id) {
  auto* data = new QMimeData;
  data->setData(task_card::TASK_MIME, id);
  return data;
}

// Adds nothing of its own; it gives these tests a suite name over the set-up they share with the
// other look tests.
class DayCellTest : public look_test::LookTest {};

TEST_F(DayCellTest, ReadsADayRecordAndRefusesABadOne) {
  // A good record that each case below copies and spoils in one field, so a refusal can be laid to
  // that field alone. It leaves out in_month on purpose: that field is optional.
  const Json record{{"day", "2025-03-04"}, {"is_today", true}, {"label", "Tue"}, {"minutes", 90},
                    {"done_minutes", 30}, {"items", Json::array({calendar_test::item_json()})}};
  const CalendarDay d = calendar_view::read_day(record);
  EXPECT_EQ(d.day, tuesday());
  EXPECT_TRUE(d.is_today);
  EXPECT_TRUE(d.in_month) << "absent means inside";
  EXPECT_EQ(d.minutes, 90);
  ASSERT_EQ(d.items.size(), 1u);
  // The first date has the right form but names no real day, the second is a real day in the wrong
  // form. Minutes given as text are refused, not converted.
  for (const auto& [field, value] : std::vector<std::pair<const char*, Json>>{
           {"day", "2026-02-30"}, {"day", "04/03/2026"}, {"label", 5}, {"minutes", "90"}}) {
    Json bad = record;
    bad[field] = value;
    EXPECT_THROW(calendar_view::read_day(bad), orvane_core::CoreException) << field;
  }
  // The exact wording matters here, so the exception is caught and read. An absent list is
  // reported as not being a list, while the other absent fields are reported as missing.
  for (const char* field : {"is_today", "minutes", "done_minutes", "items"}) {
    Json missing = record;
    missing.erase(field);
    try {
      calendar_view::read_day(missing);
      // Reached only when read_day returned normally; without it a reader that accepted the record
      // would pass this loop unnoticed.
      ADD_FAILURE() << field << " accepted";
    } catch (const orvane_core::CoreException& e) {
      EXPECT_EQ(e.what(), std::string("calendar day '") + field + "' " +
                              (std::string(field) == "items" ? "must be a list" : "is missing"));
    }
  }
}

TEST_F(DayCellTest, WeekHeaderDropsItsHoursWhenNarrow) {
  QWidget host;
  auto* cell = new DayCell(day(90), calendar_view::WEEK, 300, &host);
  cell->finish();
  host.show();
  EXPECT_EQ(cell->name_text(), "TUE");
  EXPECT_EQ(cell->load_text(), "1h 30m");
  const int need = cell->header_need();
  // Measures text as the header should, starting from the cell's own font so the family matches.
  // The 2000 px box is large enough that neither text is wrapped or cut.
  auto width_of = [&](const QString& text, int px, QFont::Weight weight) {
    QFont f = cell->font();
    f.setPixelSize(px);
    f.setWeight(weight);
    return QFontMetrics(f).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignVCenter, text).width();
  };
  // The need is 86 px of fixed room plus the two texts, the name in bold and the hours in normal
  // weight. The measured widths depend on the fonts present, so they are computed here and not
  // written as numbers.
  EXPECT_EQ(need, 86 + width_of("TUE", 11, QFont::Bold) + width_of("1h 30m", 11, QFont::Normal));
  // The limit is inclusive: at exactly the need the hours show, one pixel less hides them. The
  // last, wider step proves that hiding is undone when the cell grows again.
  for (int width : {need, need - 1, need + 40}) {
    cell->resize(width, 200);
    EXPECT_EQ(cell->load_shown(), width >= need) << width;
  }
  // Given plenty of width, so the missing hours can only come from the day having 0 minutes.
  auto* empty = new DayCell(day(0), calendar_view::WEEK, 300, &host);
  empty->resize(400, 200);
  EXPECT_EQ(empty->load_text(), "");
  EXPECT_FALSE(empty->load_shown());
}

TEST_F(DayCellTest, MonthDateAndMoreOpenTheWeek) {
  CalendarDay outside = day();
  outside.in_month = false;
  QWidget host;
  auto* cell = new DayCell(outside, calendar_view::MONTH, 0, &host);
  // The cell was given a busiest load of 0 and reports 1. The week's load bar is a share of this
  // number, so the floor keeps its divisor from being zero.
  EXPECT_EQ(cell->busiest(), 1);
  cell->add_more(2);
  cell->finish();
  host.show();
  EXPECT_EQ(cell->name_text(), "");
  // An assertion and not an expectation, because the lines after it go through the pointer.
  ASSERT_TRUE(cell->number_button());
  EXPECT_EQ(cell->number_button()->accessibleName(), "Show this week");
  EXPECT_TRUE(cell->number_button()->property("outside").toBool());
  EXPECT_EQ(cell->number_button()->size(), QSize(24, 24));
  ASSERT_TRUE(cell->more_button());
  EXPECT_EQ(cell->more_button()->text(), "+2 more");
  EXPECT_EQ(cell->more_button()->objectName(), "cellMore");
  QSignalSpy weeks(cell, &DayCell::open_week);
  // Watches the other signal during the same two clicks, so a button that both opened the week and
  // added a task would be noticed.
  QSignalSpy adds(cell, &DayCell::add_requested);
  QTest::mouseClick(cell->number_button(), Qt::LeftButton);
  QTest::mouseClick(cell->more_button(), Qt::LeftButton);
  ASSERT_EQ(weeks.count(), 2);
  EXPECT_EQ(weeks.at(0).at(0).value<views::Day>(), tuesday());
  EXPECT_EQ(adds.count(), 0);
}

// A month day's "+N more": the keyboard's ring round it keeps a clear gap to the text on both
// sides, where a glyph's edge would meet its line.
TEST_F(DayCellTest, PlusNMoreKeepsItsRingClearOfItsTextOnBothSides) {
  // Draws only the widget and its children, without the window background, onto a transparent
  // image. Any pixel with alpha above 0 is therefore something the widget painted itself.
  const auto painted = [](QWidget* w) {
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
  };
  QWidget host;
  host.resize(200, 160);
  auto* cell = new DayCell(day(), calendar_view::MONTH, 0, &host);
  cell->resize(180, 150);
  cell->add_more(12);
  cell->finish();
  QWidget* more = cell->more_button();
  host.show();
  // Keyboard focus belongs to the active window, so the host has to be active before Tab can bring
  // the ring up.
  QApplication::setActiveWindow(&host);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
  // The text's columns, painted without the ring.
  const QImage bare = painted(more);
  // The bounds start crossed, left at the image's width and right at -1. If no pixel is painted
  // they stay crossed, which the assertion after the loop catches.
  int text_left = bare.width(), text_right = -1;
  for (int y = 0; y < bare.height(); ++y)
    for (int x = 0; x < bare.width(); ++x)
      if (bare.pixelColor(x, y).alpha() > 0) {
        text_left = std::min(text_left, x);
        text_right = std::max(text_right, x);
      }
  ASSERT_LE(text_left, text_right) << "no text painted";
  // Focus arrives by Tab because the ring belongs to the keyboard.
  app_testing::focus_by_tab(more);
  ASSERT_TRUE(key_focus::ring_shown(more));
  // The ring's upright lines along the middle row, innermost columns; the wash alone is faint.
  const QImage ringed = painted(more);
  const int y = ringed.height() / 2;
  // Both scans run towards the text and keep overwriting their result, so each ends on the ring
  // column nearest to it. The starting values lie outside the image and mean that no line was
  // found.
  int ring_left = -1, ring_right = ringed.width();
  for (int x = 0; x < text_left; ++x)
    if (ringed.pixelColor(x, y).alpha() >= 100) ring_left = x;
  for (int x = ringed.width() - 1; x > text_right; --x)
    if (ringed.pixelColor(x, y).alpha() >= 100) ring_right = x;
  ASSERT_GE(ring_left, 0) << "no ring left of the text";
  ASSERT_LT(ring_right, ringed.width()) << "no ring right of the text";
  // The -1 counts only the columns strictly between. With the ring at column 4 and the text
  // starting at column 8, columns 5, 6 and 7 are clear: 8 - 4 - 1 = 3.
  EXPECT_GE(text_left - ring_left - 1, 3) << "px clear left of the text";
  EXPECT_GE(ring_right - text_right - 1, 3) << "px clear right of the text";
}

// Today's date stands on the accent's disc, where an accent ring would not show: the keyboard's
// ring there is a line of the date's ink inside the disc.
TEST_F(DayCellTest, TodaysDateWearsItsRingInsideItsDisc) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QWidget host;
  host.resize(200, 160);
  auto* cell = new DayCell(day(0, 0, true), calendar_view::MONTH, 0, &host);
  cell->resize(180, 150);
  cell->finish();
  host.show();
  QApplication::setActiveWindow(&host);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
  QWidget* number = cell->number_button();
  // 2 px below the top of the 24 px date, inside the disc, on the ring's line.
  const QPoint on_line = number->mapTo(&host, QPoint(number->width() / 2, 2));
  // Lets waiting repaints happen first, then grabs the host and not the button, so the pixel is
  // what the stacked widgets show together. The point was mapped to the host for the same reason.
  const auto seen = [&] {
    QApplication::processEvents();
    return host.grab().toImage().pixelColor(on_line);
  };
  // A window shown after keys earlier in the run wears the ring on its first stop: none there yet.
  if (QWidget* first = QApplication::focusWidget()) first->clearFocus();
  EXPECT_TRUE(near_color(seen(), controls::_color(t.accent), 40)) << "the disc";
  app_testing::focus_by_tab(number);
  ASSERT_TRUE(key_focus::ring_shown(number));
  EXPECT_TRUE(near_color(seen(), controls::_color(t.bg), 60)) << "the ring in the date's ink";
}

TEST_F(DayCellTest, PlusShowsUnderThePointerAndDoubleClicksAdd) {
  QWidget host;
  host.resize(300, 300);
  auto* cell = new DayCell(day(), calendar_view::WEEK, 300, &host);
  auto* chip = new TaskChip(calendar_test::item(), "#4A9FFF");
  cell->add_card(chip);
  cell->finish();
  cell->resize(240, 240);
  host.show();
  QWidget* plus = cell->add_button();
  EXPECT_EQ(plus->accessibleName(), "Add a task on Tuesday, March 4");
  // Always a stop for the keyboard; painted only under the pointer or the keyboard.
  EXPECT_TRUE(plus->isVisible());
  EXPECT_EQ(plus->focusPolicy(), Qt::TabFocus);
  // Taken before the pointer enters, to be compared once the plus is painted.
  const QRect number_before = cell->number_rect();
  // The enter event is made by hand, so the test does not depend on where the real pointer stands.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(cell->mapToGlobal(QPoint(5, 5))));
  QApplication::sendEvent(cell, &enter);
  QApplication::processEvents();
  EXPECT_TRUE(plus->isVisible());
  EXPECT_EQ(cell->number_rect(), number_before) << "the date does not move";
  QSignalSpy adds(cell, &DayCell::add_requested);
  QTest::mouseClick(plus, Qt::LeftButton);
  ASSERT_EQ(adds.count(), 1);
  EXPECT_EQ(adds.at(0).at(0).value<views::Day>(), tuesday());
  // Empty space and a week's date add; a chip only edits.
  QTest::mouseDClick(cell, Qt::LeftButton, {}, QPoint(100, 220));
  QTest::mouseDClick(cell, Qt::LeftButton, {}, cell->number_rect().center());
  EXPECT_EQ(adds.count(), 3);
  QSignalSpy edits(chip, &TaskChip::edit_requested);
  // The chip must keep this double click to itself; if it went on to the cell, the count of adds
  // would rise to 4.
  QTest::mouseDClick(chip, Qt::LeftButton, {}, QPoint(100, 10));
  EXPECT_EQ(edits.count(), 1);
  EXPECT_EQ(adds.count(), 3);
  // Visibility is the widget's state, not whether it is painted. The plus must stay visible after
  // the pointer has gone, or Tab could no longer reach it.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(cell, &leave);
  EXPECT_TRUE(plus->isVisible());
}

TEST_F(DayCellTest, AWeekCardGrowsWhenItsNotesOpen) {
  QWidget host;
  auto* cell = new DayCell(day(), calendar_view::WEEK, 300, &host);
  auto* chip = new TaskChip(calendar_test::item(), "#4A9FFF", {.notes = QStringLiteral("Some notes that wrap in a day")});
  cell->add_card(chip);
  cell->finish();
  cell->resize(160, 400);
  host.show();
  QApplication::processEvents();
  // Read after events have run, so it is the height the layout gave the card, not a size from
  // before it was laid out.
  const int folded = chip->height();
  chip->toggle_notes();
  QApplication::processEvents();
  EXPECT_GT(chip->height(), folded);
  // The card gets exactly the height it asks for at its width: less would cut the notes, more
  // would leave a gap.
  EXPECT_EQ(chip->height(), chip->heightForWidth(chip->width()));
}

// A week day's cards far from the band on screen hold their place without chips: each chip made
// as the band comes near sits where a day of chips alone puts it, and the day is as tall.
TEST_F(DayCellTest, AWeekDayMakesChipsNearItsBandWhereChipsAlonePutThem) {
  // The remainders mix the things that change a card's height. Card 0 has the long title, a
  // session day, no time and open notes; card 7 has folded notes; card 14 has open ones. The ids
  // t0 to t159 are unique, which the lookup further down relies on.
  std::vector<DayCell::WeekCard> cards;
  for (int i = 0; i < 160; ++i) {
    Json j = calendar_test::item_json("t" + std::to_string(i), i % 3 ? "Call Anna" : "A title long enough to wrap twice here");
    if (i % 5 == 0) {
      j["is_session"] = true;
      j["session_day"] = Json::array({1, 3});
    }
    if (i % 4 == 0) j["time"] = nullptr;
    const TaskChipOptions options{.notes = i % 7 ? QString() : QStringLiteral("Notes of a few words"), .expanded = i % 14 == 0};
    const auto item = calendar_view::read_item(j);
    // The size is worked out from the same item, options and meta line that the chip would show,
    // so the room held for a card can match the chip that later fills it.
    cards.push_back({item, QStringLiteral("#4A9FFF"), options, nullptr,
                     std::make_shared<WeekCardSize>(item, options, calendar_view::week_meta(item))});
  }
  QWidget host;
  // The reference: a cell that holds a chip for each card, against which the windowed one is
  // measured.
  auto* all = new DayCell(day(), calendar_view::WEEK, 300, &host);
  for (const DayCell::WeekCard& c : cards) all->add_card(new TaskChip(c.item, c.color, c.options));
  all->finish();
  auto* windowed = new DayCell(day(), calendar_view::WEEK, 300, &host);
  int made = 0;
  // The band comes before the cards, so the cell already knows what is on screen when it is handed
  // 160 of them.
  windowed->set_band(0, 600);
  // The cell calls this whenever it wants a chip, so the count includes a chip made a second time
  // for the same card.
  windowed->set_week_cards(cards, [&](const DayCell::WeekCard& c) {
    ++made;
    return new TaskChip(c.item, c.color, c.options);
  });
  const int width = 170;
  const int height = all->heightForWidth(width);
  // Compared before either cell is placed, since a different height would shift the cards and make
  // the later comparisons useless.
  EXPECT_EQ(windowed->heightForWidth(width), height);
  host.resize(2 * width, height);
  // Both cells get the same size, side by side. A chip's geometry is relative to its own cell, so
  // the rectangles can be compared directly although the cells stand at different x.
  all->setGeometry(0, 0, width, height);
  windowed->setGeometry(width, 0, width, height);
  host.show();
  QApplication::processEvents();
  auto chip_of = [&](const QString& id) -> TaskChip* {
    for (TaskChip* chip : all->cards())
      if (chip->task_id() == id) return chip;
    return nullptr;
  };
  // Visits the start, the middle and the last full band, then jumps back to the start, so chips
  // must also be right after a long way back.
  for (const int top : {0, height / 2, height - 600, 0}) {
    SCOPED_TRACE(top);
    windowed->set_band(top, top + 600);
    QApplication::processEvents();
    ASSERT_FALSE(windowed->cards().empty());
    // Checked at each stop, so chips left behind by an earlier band cannot pile up past the limit.
    EXPECT_LT(windowed->cards().size(), 60u);
    for (TaskChip* chip : windowed->cards()) {
      TaskChip* alone = chip_of(chip->task_id());
      ASSERT_TRUE(alone);
      EXPECT_EQ(chip->geometry(), alone->geometry()) << chip->task_id().toStdString();
      // Within twice a reach (half the band, 300) of it.
      EXPECT_LE(chip->geometry().top(), top + 600 + 600);
      EXPECT_GE(chip->geometry().bottom(), top - 600);
    }
  }
  // Over all four stops fewer chips were made than there are cards, repeats included.
  EXPECT_LT(made, 160);
  EXPECT_EQ(windowed->heightForWidth(width), height);
}

TEST_F(DayCellTest, PulseRisesAndSettles) {
  // The wave takes a share of the pulse from 0 to 1. It peaks a quarter of the way through and is
  // back at nothing at the end.
  EXPECT_DOUBLE_EQ(DayCell::wave(0.25), 1.0);
  EXPECT_DOUBLE_EQ(DayCell::wave(1.0), 0.0);
  QEasingCurve ease(QEasingCurve::OutCubic);
  // Time is eased before it reaches the wave. At 100 ms the progress is 0.154, OutCubic turns that
  // into 0.394, and with a straight fall from the peak 1 - (0.394 - 0.25) / 0.75 gives 0.81.
  auto at = [&](int ms) { return DayCell::wave(ease.valueForProgress(ms / 650.0)); };
  EXPECT_NEAR(at(59), 1.0, 0.01);
  EXPECT_NEAR(at(100), 0.81, 0.01);
  EXPECT_NEAR(at(200), 0.44, 0.01);
  EXPECT_DOUBLE_EQ(at(650), 0.0);
  DayCell cell(day(), calendar_view::WEEK, 300);
  cell.pulse();
  // A QPointer turns null if the object is deleted. The second pulse may delete or merely stop the
  // first animation, and the check below takes either.
  QPointer<QVariantAnimation> first = cell.glow_animation();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->duration(), 650);
  cell.pulse();
  EXPECT_NE(cell.glow_animation(), first);
  EXPECT_TRUE(!first || first->state() == QAbstractAnimation::Stopped);
  // Jumps to the end of the animation without waiting for the clock.
  cell.glow_animation()->setCurrentTime(650);
  EXPECT_DOUBLE_EQ(cell.glow(), 0.0);
}

TEST_F(DayCellTest, PaintsGlowWashDiscAndLoadBar) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor ground(10, 10, 16);
  const QColor accent = controls::_color(t.accent);
  // The same expectations hold under both settings. The loop ends on false, which is what the
  // month and idle cells after it are painted with.
  for (bool tahoe : {true, false}) {
    theme::set_tahoe(tahoe);
    // The worked example: 160 wide, busiest 300, 150 planned, 90 done.
    DayCell cell(day(150, 90, true), calendar_view::WEEK, 300);
    cell.finish();
    cell.resize(160, 200);
    cell.show();
    QApplication::processEvents();
    const QRect number = cell.number_rect();
    EXPECT_EQ(number.size(), QSize(28, 28));
    QImage image = on_ground(cell, ground);
    // The bar's first row; sampling one row further down avoids its edge. The track runs from x 10
    // to 150, 140 px. Planned is 150 / 300 of that, 70 px, ending at x 80; done is 90 / 300, 42
    // px, ending at x 52. The x values below fall in the done part, the planned part, the bare
    // track and the margin beyond it.
    const int top = number.bottom() + 6;
    const int y = top + 1;
    const QColor track_ground = over(ground, accent, 0.07);
    EXPECT_TRUE(near_color(image.pixelColor(30, y), controls::_color(t.success), 30)) << "done up to 10 + 42";
    EXPECT_TRUE(near_color(image.pixelColor(60, y), controls::_color(t.week), 30)) << "planned up to 10 + 70";
    EXPECT_TRUE(near_color(image.pixelColor(120, y), over(track_ground, controls::_color(t.text), 0.07), 8));
    EXPECT_TRUE(near_color(image.pixelColor(155, y), track_ground, 4)) << "the track ends at 150";
    EXPECT_TRUE(near_color(image.pixelColor(80, 150), track_ground, 3)) << "today's wash";
    // Today's disc: 26 across inside the 28 px date.
    EXPECT_TRUE(near_color(image.pixelColor(number.left() + 2, number.center().y()), accent, 60));
    // The corner of the date's square lies outside the round disc, so only today's wash shows
    // there.
    EXPECT_TRUE(near_color(image.pixelColor(number.left(), number.top()), track_ground, 8));

    cell._set_hot(true);
    image = on_ground(cell, ground);
    // Blended over the bare ground and not over today's wash: the hot wash takes its place, and
    // the two do not add up.
    EXPECT_TRUE(near_color(image.pixelColor(80, 150), over(ground, accent, 0.16), 3)) << "hot over today";
    cell._set_hot(false);
  }
  // The same load that drew a bar in the week, so only the month mode can account for its absence.
  CalendarDay month = day(150, 90, true);
  DayCell in_month(month, calendar_view::MONTH, 300);
  in_month.finish();
  in_month.resize(160, 120);
  in_month.show();
  QApplication::processEvents();
  EXPECT_EQ(in_month.number_rect().size(), QSize(24, 24));
  QImage image = on_ground(in_month, ground);
  // The row where a week's bar would be sampled. It must match a row 30 px lower, which no bar
  // would reach.
  const int y = in_month.number_rect().bottom() + 7;
  EXPECT_EQ(image.pixelColor(60, y), image.pixelColor(60, y + 30)) << "no bar in a month";
  DayCell idle(day(0), calendar_view::WEEK, 300);
  idle.finish();
  idle.resize(160, 120);
  idle.show();
  QApplication::processEvents();
  image = on_ground(idle, ground);
  const int bar_y = idle.number_rect().bottom() + 7;
  EXPECT_EQ(image.pixelColor(60, bar_y), image.pixelColor(60, bar_y + 30)) << "no bar at 0 minutes";
}

TEST_F(DayCellTest, GlowShowsWhileThePulseIsUp) {
  const QColor ground(10, 10, 16);
  DayCell cell(day(0), calendar_view::MONTH, 300);
  cell.finish();
  cell.resize(160, 120);
  cell.pulse();
  QVariantAnimation* a = cell.glow_animation().data();
  // Paused so that the glow stays put between reading its value and painting it; a running
  // animation could move on in between.
  a->pause();
  a->setCurrentTime(59);
  EXPECT_NEAR(cell.glow(), 1.0, 0.01);
  const QColor accent = controls::_color(theme::current_tokens().accent);
  // The wash is 0.22 of the accent at full glow and fades with it. The cell's actual glow is used,
  // since at 59 ms it is only close to 1.
  EXPECT_TRUE(near_color(on_ground(cell, ground).pixelColor(80, 100), over(ground, accent, 0.22 * cell.glow()), 3));
  a->setCurrentTime(650);
  EXPECT_DOUBLE_EQ(cell.glow(), 0.0);
  // An exact match: with the pulse over, a day that is neither today nor hot paints nothing at
  // this point.
  EXPECT_EQ(on_ground(cell, ground).pixelColor(80, 100), ground);
}

TEST_F(DayCellTest, TakesTaskDropsAndRefusesTheRest) {
  QWidget host;
  auto* cell = new DayCell(day(), calendar_view::WEEK, 300, &host);
  cell->finish();
  cell->resize(160, 200);
  host.show();
  Paints paints;
  cell->installEventFilter(&paints);
  QSignalSpy drops(cell, &DayCell::dropped);

  // The bytes are UTF-8 for a two-letter id with an accent, so the signal's text shows that the id
  // is decoded as UTF-8 and not byte by byte.
  std::unique_ptr<QMimeData> task(task_data("t\xc3\xa9"));
  QDragEnterEvent enter(QPoint(50, 50), Qt::MoveAction, task.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(cell, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(cell->hot());
  // Two rounds, so that a repaint asked for during the first is also counted before the number is
  // taken as the base.
  QApplication::processEvents();
  QApplication::processEvents();
  const int after_enter = paints.count;
  EXPECT_GE(after_enter, 1);
  cell->_set_hot(true);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(paints.count, after_enter) << "the same state repaints nothing";
  QDropEvent drop(QPointF(50, 50), Qt::MoveAction, task.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(cell, &drop);
  EXPECT_TRUE(drop.isAccepted());
  ASSERT_EQ(drops.count(), 1);
  EXPECT_EQ(drops.at(0).at(0).toString(), QStringLiteral("t\u00e9"));
  EXPECT_EQ(drops.at(0).at(1).value<views::Day>(), tuesday());
  // Qt sends no drag-leave after a drop, so the drop itself has to clear the highlight.
  EXPECT_FALSE(cell->hot());

  // Three ways to be refused: text without the task format, the task format with no id in it, and
  // an id whose bytes are not valid UTF-8.
  std::unique_ptr<QMimeData> plain(new QMimeData);
  plain->setText("t1");
  std::unique_ptr<QMimeData> empty(task_data(QByteArray()));
  std::unique_ptr<QMimeData> broken(task_data(QByteArray("t\xff\xfe", 3)));
  for (QMimeData* data : {plain.get(), empty.get(), broken.get()}) {
    QDragEnterEvent refused(QPoint(50, 50), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(cell->hot());
    // The drop is sent although the enter was refused, which shows that the drop checks its data
    // again and does not lean on the enter.
    QDropEvent dropped(QPointF(50, 50), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell, &dropped);
    EXPECT_FALSE(dropped.isAccepted());
  }
  EXPECT_EQ(drops.count(), 1);
}

TEST_F(DayCellTest, GridPlacesDaysAndDrawsOnlyInnerHairlines) {
  const QStringList names{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  // The row count decides the header: one row is a week, which has no labels here because each day
  // names itself; several rows are a month, with the names in capitals.
  CalendarGrid week(names, 1);
  EXPECT_TRUE(week.header_labels().isEmpty());
  CalendarGrid month(names, 5);
  EXPECT_EQ(month.header_labels(), QStringList({"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"}));
  for (CalendarGrid* g : {&week, &month})
    for (int i = 0; i < g->rows() * 7; ++i) {
      auto* cell = new DayCell(day(0), g->rows() == 1 ? calendar_view::WEEK : calendar_view::MONTH, 1);
      cell->finish();
      g->add(cell, i);
    }
  int row = -1, column = -1, span = 0;
  // Index 13 is the second week's last day: 13 / 7 = 1 and 13 % 7 = 6. The row reads 2 because the
  // header labels take row 0. The spans are not checked, so one variable receives both.
  month.grid()->getItemPosition(month.grid()->indexOf(month.cells().at(13)), &row, &column, &span, &span);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 6);

  const QColor ground(0, 0, 0);
  for (CalendarGrid* g : {&week, &month}) {
    g->resize(7 * 120 + 16, g->rows() == 1 ? 300 : 600);
    g->show();
    QApplication::processEvents();
  }
  const QColor line = controls::_color(theme::current_tokens().line);
  // A hairline pixel stands out from both neighbours three pixels away.
  auto is_line = [&](const QImage& image, int x, int y) {
    const int c = image.pixelColor(x, y).lightness();
    return line.alpha() > 0 && c - image.pixelColor(x - 3, y).lightness() >= 3 &&
           c - image.pixelColor(x + 3, y).lightness() >= 3;
  };
  // The same test turned on its side, for lines between rows.
  auto is_row_line = [&](const QImage& image, int x, int y) {
    const int c = image.pixelColor(x, y).lightness();
    return c - image.pixelColor(x, y - 3).lightness() >= 3 && c - image.pixelColor(x, y + 3).lightness() >= 3;
  };
  QImage image = on_ground(month, ground);
  const int mid_y = month.cells().at(7)->geometry().center().y();
  int verticals = 0;
  // Starts and stops 3 px in, because the test reads that far to each side. It counts pixel
  // columns, so 6 means six lines between seven days, each one pixel wide, and none at the outer
  // edges.
  for (int x = 3; x < image.width() - 3; ++x)
    if (is_line(image, x, mid_y)) ++verticals;
  EXPECT_EQ(verticals, 6);
  const int mid_x = month.cells().at(1)->geometry().center().x();
  int horizontals = 0;
  // Starting at the first day's top keeps the header out of the count; five rows then have four
  // lines between them.
  const int first_top = month.cells().front()->geometry().top();
  for (int y = first_top + 3; y < image.height() - 3; ++y)
    if (is_row_line(image, mid_x, y)) ++horizontals;
  EXPECT_EQ(horizontals, 4);

  const QRect first = week.cells().front()->geometry();
  EXPECT_EQ(first.top(), 6);
  image = on_ground(week, ground);
  // The line between the first two days runs along the second one's left edge. With the cells' top
  // at 6, the samples below fall at y 10, above the line's start, and y 13, just inside it.
  const int x = week.cells().at(1)->geometry().left();
  // From y 12 (the pen's square cap reaches half a pixel above).
  EXPECT_FALSE(is_line(image, x, first.top() + 4)) << "a week's lines start at y 12";
  EXPECT_TRUE(is_line(image, x, first.top() + 7));
}

}  // namespace
