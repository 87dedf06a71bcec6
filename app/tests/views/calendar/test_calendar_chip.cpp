// The calendar's task chip: what each shape shows, its paint in both looks, its gestures, menu
// and drag, and what still goes out when a refresh deletes it inside the menu's or drag's loop.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "tests/look/look_test_support.h"
#include "tests/views/calendar/calendar_test_support.h"
#include "views/calendar/calendar_chip.h"
#include "views/tasks/card_drag.h"
#include "views/tasks/task_card_text.h"
#include "widgets/check.h"
#include "widgets/controls.h"
#include "widgets/plain.h"

namespace {

using calendar_test::on_ground;
using calendar_test::over;

using calendar_test::Json;
using calendar_view::CalendarItem;
using look_test::near_color;

// Drives TaskChip widgets through building, painting, mouse gestures, menu and drag, and checks
// what they show and which signals they emit. Small helpers change fields of the shared item and
// send events straight to a widget. The CalendarChip fixture swaps the menu and drag runners of
// card_drag for its own, which record what they are handed and can run a hook while the chip is
// still in the middle of its handler. A test therefore sets pick_text or a hook first, sends the
// event, and reads the recorded fields afterwards.
constexpr char BLUE[] = "#4A9FFF";

CalendarItem from(Json j) { return calendar_view::read_item(j); }

// Starts from the shared 09:30 item and overwrites only the named fields, so the id stays t1 and
// the length 45 minutes unless a row says otherwise. A null value leaves the key in place with
// null in it.
Json with(std::initializer_list<std::pair<const char*, Json>> fields) {
  Json j = calendar_test::item_json();
  for (const auto& [k, v] : fields) j[k] = v;
  return j;
}

// Builds the event as Qt reports it: a move names no button of its own but lists the one held, and
// a release lists none as held. The event is sent, not posted, so the handlers have run when this
// returns.
void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
                    held, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

// As a window system delivers one: press, release, double-click, release.
void double_click(QWidget* w, Qt::MouseButton button) {
  // Half the height of a compact chip, which is 22, and to the right of the tick, so that the chip
  // itself takes the press.
  const QPoint at(60, 11);
  mouse(w, QEvent::MouseButtonPress, at, button);
  mouse(w, QEvent::MouseButtonRelease, at, button);
  mouse(w, QEvent::MouseButtonDblClick, at, button);
  mouse(w, QEvent::MouseButtonRelease, at, button);
}

// Returns only after the chip's handler is through, so the menu has been opened, answered and
// closed by the time a test looks at the results.
void open_menu(QWidget* w) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), w->mapToGlobal(QPoint(40, 10)));
  QApplication::sendEvent(w, &event);
}

// A missing entry is recorded as a failure without ending the test, and the fixture's runner then
// goes on as if nothing had been picked.
QAction* entry(QMenu& menu, const QString& text) {
  for (QAction* a : menu.actions())
    if (a->text() == text) return a;
  ADD_FAILURE() << "no entry " << text.toStdString();
  return nullptr;
}

// Separators become "-", so one comparison covers the texts, their order and the grouping.
QStringList entries(QMenu& menu) {
  QStringList out;
  for (QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return out;
}



class CalendarChip : public look_test::LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    // Takes the place of the menu's own loop. It records the entries first, then runs the hook,
    // and picks last, so the hook sees the chip as it is while its menu is open.
    previous_menu_ = card_drag::set_menu_runner([this](QMenu& menu, const QPoint&) -> QAction* {
      ++menus;
      shown = entries(menu);
      // The cast holds only because the chip is the parent of its menu. A menu without a parent
      // counts as no ring.
      ring_while_open = menu.parentWidget() && static_cast<TaskChip*>(menu.parentWidget())->menu_open();
      // The hook is emptied before it is called, so it runs once and a later menu in the same test
      // doesn't repeat it.
      if (during_menu) std::exchange(during_menu, nullptr)();
      QAction* pick = pick_text.isEmpty() ? nullptr : entry(menu, pick_text);
      // Triggering and also returning the action matches QMenu::exec, so the chip may act on
      // either. With an empty pick_text the menu closes without a choice and null goes back.
      if (pick) pick->trigger();
      return pick;
    });
    // Copies everything out of the drag during the call, because tests read it when the drag is
    // over. The hook comes last, since it may delete the chip.
    previous_drag_ = card_drag::set_drag_runner([this](QDrag& drag, Qt::DropActions actions) {
      ++drags;
      offered = actions;
      payload = drag.mimeData()->data(task_card::TASK_MIME);
      text = drag.mimeData()->text();
      hot = drag.hotSpot();
      image = drag.pixmap().size();
      if (during_drag) std::exchange(during_drag, nullptr)();
    });
  }
  void TearDown() override {
    // The runners above capture this fixture, so leaving them installed would let a later menu or
    // drag call into a destroyed object. This also removes a runner that a test has set for
    // itself.
    card_drag::set_menu_runner(previous_menu_);
    card_drag::set_drag_runner(previous_drag_);
    LookTest::TearDown();
  }

  int menus = 0;
  QStringList shown;
  bool ring_while_open = false;
  QString pick_text;
  std::function<void()> during_menu;
  int drags = 0;
  Qt::DropActions offered;
  QByteArray payload;
  QString text;
  QPoint hot;
  QSize image;
  std::function<void()> during_drag;

 private:
  card_drag::MenuRunner previous_menu_;
  card_drag::DragRunner previous_drag_;
};

// Rows differ from the base item only in the fields they name. They pin the wording: 75 minutes
// reads "1h 15m" and 60 reads "1h", while a compact time drops the minutes of a full hour, so
// 17:00 is "5pm" but 09:30 is "9:30am".
TEST_F(CalendarChip, WhatEachShapeShows) {
  struct Case {
    const char* what;
    Json item;
    bool compact;
    const char* time;    // compact chip
    const char* meta;    // week card
    const char* tip;     // tooltip after the title
    bool mark;
  } cases[] = {
      {"09:30, 45 min", with({}), true, "9:30am", "9:30 AM · 45m", "9:30 AM · 45m", false},
      {"17:00", with({{"time", "17:00"}}), true, "5pm", "5:00 PM · 45m", "5:00 PM · 45m", false},
      {"date only", with({{"time", nullptr}, {"due_at", "2026-03-05"}}), true, "", "All day · 45m", "All day · 45m",
       false},
      {"undated", with({{"time", nullptr}, {"due_at", nullptr}}), true, "", "All day · 45m", "No date · 45m", false},
      {"session day 2 of 5",
       with({{"time", nullptr}, {"due_at", "2026-03-05"}, {"minutes", 75}, {"is_session", true},
             {"session_day", Json::array({2, 5})}}),
       false, "", "Day 2/5 · 1h 15m", "All day · 1h 15m\nProject work · Day 2 of 5", true},
      {"session with a time",
       with({{"minutes", 75}, {"is_session", true}, {"session_day", Json::array({2, 5})}}), false, "",
       "Day 2/5 · 9:30 AM · 1h 15m", "9:30 AM · 1h 15m\nProject work · Day 2 of 5", true},
      {"session without its day",
       with({{"time", nullptr}, {"due_at", "2026-03-05"}, {"minutes", 60}, {"is_session", true}}), false, "",
       "All day · 1h", "All day · 1h\nProject work", true},
  };
  for (const Case& c : cases) {
    TaskChip chip(from(c.item), BLUE, {.compact = c.compact});
    EXPECT_EQ(chip.task_id(), "t1") << c.what;
    EXPECT_EQ(chip.objectName(), "calendarChip") << c.what;
    EXPECT_EQ(chip.has_project_mark(), c.mark) << c.what;
    // Only the text belonging to the row's shape is compared, so the meta column of the compact
    // rows and the time column of the week rows have no effect.
    if (c.compact) {
      EXPECT_EQ(chip.time_text(), QString::fromUtf8(c.time)) << c.what;
    } else {
      EXPECT_EQ(chip.meta_text(), QString::fromUtf8(c.meta)) << c.what;
    }
    EXPECT_EQ(chip.toolTip(), plain::plain_tooltip(QStringLiteral("Write report\n") + QString::fromUtf8(c.tip)))
        << c.what;
    // The description leaves out the title and holds the bare text, whereas the tooltip has both
    // and goes through plain_tooltip.
    EXPECT_EQ(chip.accessibleDescription(), QString::fromUtf8(c.tip)) << c.what;
  }
}

TEST_F(CalendarChip, CompactTimeShowsFromNarrowUp) {
  QWidget host;
  auto* chip = new TaskChip(calendar_test::item(), BLUE, {.compact = true}, &host);
  host.show();
  EXPECT_EQ(chip->height(), 22);
  // Crosses the limit in both directions: the time must go at 109 and come back at 110, so the
  // layout has to be worked out anew on each resize and not just once.
  for (int width : {110, 109, 110, 300}) {
    chip->resize(width, 22);
    EXPECT_EQ(chip->time_shown(), width >= 110) << width;
    EXPECT_EQ(chip->parts().time.isEmpty(), width < 110) << width;
  }
  // Without a time there is nothing to show, however wide the chip is.
  auto* untimed = new TaskChip(from(with({{"time", nullptr}})), BLUE, {.compact = true}, &host);
  untimed->resize(300, 22);
  EXPECT_FALSE(untimed->time_shown());
}

TEST_F(CalendarChip, TitlesAndNotesArePlainAndCut) {
  const std::string markup = "<b>x</b><img src=x> and a rather long title for one line";
  QWidget host;
  auto* compact = new TaskChip(calendar_test::item("t1", markup), BLUE, {.compact = true}, &host);
  // Too narrow for the long title, which has to end in an ellipsis. The markup must appear letter
  // by letter in the title but escaped in the tooltip, because tooltips can render rich text.
  compact->resize(200, 22);
  host.show();
  EXPECT_TRUE(compact->shown_title().startsWith(QStringLiteral("<b>x</b>")));
  EXPECT_TRUE(compact->shown_title().endsWith(QChar(0x2026)));
  EXPECT_FALSE(compact->toolTip().contains(QStringLiteral("<b>x</b>"))) << "escaped in the tooltip";
  EXPECT_TRUE(compact->toolTip().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
  EXPECT_FALSE(compact->has_notes_label());
  // A compact chip has no notes to open, so the call reports false and changes nothing that shows.
  EXPECT_FALSE(compact->toggle_notes());

  TaskChip notes(calendar_test::item(), BLUE, {.notes = QStringLiteral("  a \n")});
  EXPECT_EQ(notes.notes_shown(), "a");
  EXPECT_EQ(notes.notes_name(), "chipNotes");
  EXPECT_FALSE(notes.notes_open());
  // The return value is the new state: the first call opens the notes and gives true, the second
  // closes them and gives false.
  EXPECT_TRUE(notes.toggle_notes());
  EXPECT_FALSE(notes.toggle_notes());
  // These notes are empty once trimmed, so the placeholder stands in for them under a different
  // object name. Being expanded from the start, the card must become lower when the notes are
  // closed.
  TaskChip blank(calendar_test::item(), BLUE, {.notes = QStringLiteral(" \n "), .expanded = true});
  EXPECT_EQ(blank.notes_shown(), "No notes");
  EXPECT_EQ(blank.notes_name(), "chipNoNotes");
  EXPECT_TRUE(blank.notes_open());
  const int open = blank.heightForWidth(200);
  blank.toggle_notes();
  EXPECT_LT(blank.heightForWidth(200), open);
}

// A week card's title breaks between words; inside a word only where that word alone is wider
// than the title's room, at every width a day can give it.
TEST_F(CalendarChip, WeekTitlesBreakInsideAWordOnlyWhenItCannotFitALine) {
  for (const char* title : {"Sarah's birthday", "Deep cleaning of the kitchen", "Chargeback", "Buy groceries"}) {
    for (int width = 50; width <= 240; width += 2) {
      SCOPED_TRACE(std::string(title) + " at " + std::to_string(width));
      TaskChip chip(calendar_test::item("t1", title), BLUE);
      // The height has to follow the width before parts() is read, so that the title's room is
      // that of a card at its natural size.
      chip.resize(width, chip.heightForWidth(width));
      const int room = chip.parts().title.width();
      const QStringList lines = chip.title_text().lines(room);
      ASSERT_FALSE(lines.isEmpty());
      // The lines joined again must equal the title, which means that they keep the spaces at
      // their ends. The positions counted below rely on that.
      const QString text = lines.join(QString());
      EXPECT_EQ(text, QString::fromUtf8(title));
      const QFontMetrics metrics(chip.title_text().font());
      // No line runs past the room, unless it is a single character.
      for (const QString& line : lines) {
        if (line.trimmed().size() > 1) {
          EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), room) << line.toStdString();
        }
      }
      qsizetype at = 0;
      for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // Now the position in the title just after line i. For "Buy " it is 4 and the character
        // before it is a space, so the break lies between words and needs no further check.
        at += lines[i].size();
        if (text[at - 1].isSpace()) continue;
        // The whole word the break falls in.
        const qsizetype from = text.lastIndexOf(QLatin1Char(' '), at - 1) + 1;
        const qsizetype to = text.indexOf(QLatin1Char(' '), at);
        // With no space after the break the word runs to the end of the title, which a length of
        // -1 means to mid().
        const QString word = text.mid(from, to < 0 ? -1 : to - from);
        EXPECT_GT(metrics.horizontalAdvance(word), room) << "broke " << word.toStdString();
      }
    }
  }
}

// A week card's when and how long: on one line as week_meta words it where that fits, else on
// one line in the compact time, else its parts one under the other; a line never ends inside a
// part ("12:54 AM", "1h 45m", "Day 2/5").
TEST_F(CalendarChip, WeekTimesKeepToOneLineOrBreakBetweenTheirParts) {
  const struct {
    const char* what;
    Json item;
  } items[] = {
      {"12:54 AM, 45 min", with({{"time", "00:54"}})},
      {"11:59 PM, 1h 45m", with({{"time", "23:59"}, {"minutes", 105}})},
      {"all day, 1h 30m", with({{"time", nullptr}, {"due_at", "2026-03-05"}, {"minutes", 90}})},
      {"session day 2 of 5 at 9:30",
       with({{"minutes", 75}, {"is_session", true}, {"session_day", Json::array({2, 5})}})},
  };
  for (const auto& row : items) {
    const CalendarItem item = from(row.item);
    const QString full = calendar_view::week_meta(item);
    const QString narrow = calendar_view::narrow_week_meta(item);
    // Split at the dots between the parts, which gives the list of lines expected when neither
    // wording fits on one line.
    const QStringList parts = narrow.split(QStringLiteral(" \u00B7 "));
    for (int width = 100; width <= 240; width += 3) {
      SCOPED_TRACE(std::string(row.what) + " at " + std::to_string(width));
      TaskChip chip(item, BLUE);
      chip.resize(width, chip.heightForWidth(width));
      const int room = chip.parts().meta.width();
      const QFontMetrics metrics(chip.shown_meta().font());
      const QStringList lines = chip.shown_meta().lines(room);
      // A wording counts as fitting only with three pixels to spare: one that is 120 wide needs a
      // room of 123, and at 122 the next shorter form is expected.
      if (metrics.horizontalAdvance(full) + 3 <= room) {
        EXPECT_EQ(lines, QStringList{full});
      } else if (metrics.horizontalAdvance(narrow) + 3 <= room) {
        EXPECT_EQ(lines, QStringList{narrow});
      } else {
        QStringList trimmed;
        // No-break spaces inside a line are turned into plain ones and the ends trimmed, so only
        // the words and the places of the breaks are compared with the parts.
        for (const QString& line : lines) trimmed << line.trimmed().replace(QChar(0x00A0), QLatin1Char(' '));
        EXPECT_EQ(trimmed, parts);
      }
      // The card is as tall as what it shows, measured with or without it.
      EXPECT_EQ(chip.heightForWidth(width), WeekCardSize(item, {}, full).height_for_width(width));
    }
  }
}

TEST_F(CalendarChip, BuildingEmitsNothingAndTicksEmitTheirState) {
  for (bool compact : {true, false}) {
    for (bool done : {false, true}) {
      QWidget host;
      auto* chip = new TaskChip(from(with({{"completed", done}})), BLUE, {.compact = compact}, &host);
      QSignalSpy spy(chip, &TaskChip::toggled);
      EXPECT_EQ(chip->check()->isChecked(), done);
      if (!compact) {
        EXPECT_EQ(chip->check()->property("done").toBool(), done);
      }
      EXPECT_EQ(spy.count(), 0);
      host.show();
      // Two clicks take the tick to the other state and back. Each signal must carry the state
      // after its click, so an item that starts open gives true and then false.
      QTest::mouseClick(chip->check(), Qt::LeftButton, {}, QPoint(8, 8));
      QTest::mouseClick(chip->check(), Qt::LeftButton, {}, QPoint(8, 8));
      ASSERT_EQ(spy.count(), 2);
      EXPECT_EQ(spy.at(0).at(0).toString(), "t1");
      EXPECT_EQ(spy.at(0).at(1).toBool(), !done);
      EXPECT_EQ(spy.at(1).at(1).toBool(), done);
    }
  }
}

TEST_F(CalendarChip, WashBarAndRingInBothLooks) {
  const QColor ground(16, 16, 24);
  const QColor blue(BLUE);
  for (bool tahoe : {true, false}) {
    theme::set_tahoe(tahoe);
    for (bool done : {false, true}) {
      for (bool compact : {true, false}) {
        // An empty title keeps letters away from the pixels sampled below.
        TaskChip chip(from(with({{"completed", done}, {"title", ""}})), BLUE, {.compact = compact});
        chip.resize(200, compact ? 22 : 60);
        const QImage image = on_ground(chip, ground);
        // Strength of the fill. At 0.17 the blue over this ground comes to about (26, 40, 63), and
        // a finished task at 0.07 stays closer to the ground with about (20, 26, 40).
        const double wash = done ? 0.07 : 0.17;
        // Clear of the tick, the bar and the texts.
        const QPoint clear(compact ? 190 : 190, chip.height() / 2);
        EXPECT_TRUE(near_color(image.pixelColor(clear), over(ground, blue, wash), 2)) << tahoe << done << compact;
        const int inset = compact ? 4 : 7;
        // The bar lies on top of the wash, so its colour is mixed in two steps. An open task shows
        // the full blue, a finished one about (42, 79, 126).
        const QColor bar = over(over(ground, blue, wash), blue, done ? 0.4 : 1.0);
        EXPECT_TRUE(near_color(image.pixelColor(5, chip.height() / 2), bar, 3)) << tahoe << done << compact;
        // The bar runs from 3.5 to 6.5 across and stops its inset from the edges.
        EXPECT_TRUE(near_color(image.pixelColor(2, chip.height() / 2), over(ground, blue, wash), 3));
        EXPECT_TRUE(near_color(image.pixelColor(8, chip.height() / 2), over(ground, blue, wash), 3));
        // The row just above the bar must still be wash and the row checked next must be bar: rows
        // 3 and 6 on a compact chip, 6 and 9 on a week card.
        EXPECT_TRUE(near_color(image.pixelColor(5, inset - 1), over(ground, blue, wash), 3)) << compact;
        EXPECT_TRUE(near_color(image.pixelColor(5, inset + 2), bar, 6)) << compact;
      }
    }
  }
}

TEST_F(CalendarChip, HoverStrengthensTheWashAndTheMenuRingsIt) {
  QWidget host;
  auto* chip = new TaskChip(from(with({{"title", ""}})), BLUE, {.compact = true}, &host);
  chip->resize(200, 22);
  host.resize(220, 40);
  host.show();
  QTest::mouseMove(chip, QPoint(150, 11));
  QEnterEvent enter(QPointF(150, 11), QPointF(150, 11), QPointF(chip->mapToGlobal(QPoint(150, 11))));
  QApplication::sendEvent(chip, &enter);
  const QColor ground(16, 16, 24);
  // Sending the enter event alone doesn't make Qt count the widget as under the mouse, so the
  // hover colour is checked only where the pointer move above took effect.
  if (chip->underMouse()) {
    EXPECT_TRUE(near_color(on_ground(*chip, ground).pixelColor(190, 11), over(ground, QColor(BLUE), 0.25), 2));
  }
  QColor during;
  // Sampled from inside the menu's run, in the top row of the chip where the ring passes. The same
  // pixel is read again after the menu has closed.
  during_menu = [&] { during = on_ground(*chip, ground).pixelColor(100, 1); };
  open_menu(chip);
  EXPECT_TRUE(ring_while_open);
  EXPECT_FALSE(chip->menu_open());
  const QColor after = on_ground(*chip, ground).pixelColor(100, 1);
  const QColor accent = controls::_color(theme::current_tokens().accent);
  // Compares how near the two samples are to the accent instead of expecting an exact colour, so
  // the check holds in whichever look is current.
  auto distance = [&](const QColor& c) { return std::abs(c.red() - accent.red()) + std::abs(c.blue() - accent.blue()); };
  EXPECT_LT(distance(during), distance(after)) << "the ring shows only while the menu does";
}

TEST_F(CalendarChip, GesturesTable) {
  // Distances are built from Qt's own setting, so the cases keep lying on either side of the limit
  // whatever its value is.
  const int d = QApplication::startDragDistance();
  struct Case {
    const char* what;
    std::function<void(TaskChip*)> act;
    int clicks;
    int drags;
    int edits;
  } cases[] = {
      {"a click", [](TaskChip* c) { QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(60, 11)); }, 1, 0, 0},
      {"one short of the distance",
       [d](TaskChip* c) {
         mouse(c, QEvent::MouseButtonPress, QPoint(60, 11));
         mouse(c, QEvent::MouseMove, QPoint(60 + d - 1, 11));
         mouse(c, QEvent::MouseButtonRelease, QPoint(60 + d - 1, 11));
       },
       1, 0, 0},
      {"exactly the distance",
       [d](TaskChip* c) {
         mouse(c, QEvent::MouseButtonPress, QPoint(60, 11));
         mouse(c, QEvent::MouseMove, QPoint(60 + d, 11));
         // The drag has used up the press, so this release must not count as a click as well.
         mouse(c, QEvent::MouseButtonRelease, QPoint(60 + d, 11));
       },
       0, 1, 0},
      {"diagonally",
       [d](TaskChip* c) {
         mouse(c, QEvent::MouseButtonPress, QPoint(60, 4));
         // The two offsets add up to exactly d. With d = 10 they are 5 and 5, only about 7 in a
         // straight line, so the drag starts only if the distance is the sum of both directions.
         mouse(c, QEvent::MouseMove, QPoint(60 + d - d / 2, 4 + d / 2));
         mouse(c, QEvent::MouseButtonRelease, QPoint(60 + d - d / 2, 4 + d / 2));
       },
       0, 1, 0},
      {"right press",
       [d](TaskChip* c) {
         mouse(c, QEvent::MouseButtonPress, QPoint(60, 11), Qt::RightButton);
         // The move reports the left button as held, the helper's default, so the absence of a
         // drag shows that a right press never arms one.
         mouse(c, QEvent::MouseMove, QPoint(60 + 3 * d, 11));
         mouse(c, QEvent::MouseButtonRelease, QPoint(60 + 3 * d, 11), Qt::RightButton);
       },
       0, 0, 0},
      {"a press on the tick",
       [d](TaskChip* c) {
         // The events go to the chip and not to its check box, so the chip itself has to notice
         // that the press began on the tick and leave it alone.
         const QPoint tick = c->check()->geometry().center();
         mouse(c, QEvent::MouseButtonPress, tick);
         mouse(c, QEvent::MouseMove, tick + QPoint(3 * d, 0));
         mouse(c, QEvent::MouseButtonRelease, tick + QPoint(3 * d, 0));
       },
       0, 0, 0},
      {"another button's release disarms",
       [](TaskChip* c) {
         mouse(c, QEvent::MouseButtonPress, QPoint(60, 11));
         // After this release the press no longer counts, and the left release that follows finds
         // nothing to turn into a click.
         mouse(c, QEvent::MouseButtonRelease, QPoint(60, 11), Qt::MiddleButton);
         mouse(c, QEvent::MouseButtonRelease, QPoint(60, 11));
       },
       0, 0, 0},
      {"a double-click", [](TaskChip* c) { double_click(c, Qt::LeftButton); }, 1, 0, 1},
      {"a right double-click", [](TaskChip* c) { double_click(c, Qt::RightButton); }, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // The fixture's counter runs on through the whole test, so each case starts it again at zero.
    drags = 0;
    QWidget host;
    auto* chip = new TaskChip(calendar_test::item(), BLUE, {.compact = true}, &host);
    chip->resize(200, 22);
    host.show();
    QSignalSpy clicks(chip, &TaskChip::clicked);
    QSignalSpy edits(chip, &TaskChip::edit_requested);
    // Two separate spies can't tell which signal came first, so both write into one list. A left
    // double-click clicks on its first release and then asks for the edit, and its second release
    // must add no further click.
    QStringList order;
    QObject::connect(chip, &TaskChip::clicked, [&] { order << "clicked"; });
    QObject::connect(chip, &TaskChip::edit_requested, [&] { order << "edit"; });
    c.act(chip);
    EXPECT_EQ(clicks.count(), c.clicks) << c.what;
    EXPECT_EQ(drags, c.drags) << c.what;
    EXPECT_EQ(edits.count(), c.edits) << c.what;
    if (c.clicks && c.edits) {
      EXPECT_EQ(order, QStringList({"clicked", "edit"})) << c.what;
    }
  }
}

TEST_F(CalendarChip, MenuEntriesAndTheirSignals) {
  struct Case {
    bool done;
    const char* pick;
    const char* signal;
    bool state;
  } cases[] = {
      {true, "Edit\u2026", "edit", false},   {true, "Mark not done", "toggled", false},
      {false, "Mark done", "toggled", true}, {false, "Delete", "delete", false},
      {false, "", "", false},
  };
  for (const Case& c : cases) {
    QWidget host;
    auto* chip = new TaskChip(from(with({{"completed", c.done}})), BLUE, {.compact = true}, &host);
    host.show();
    // All three signals write into one list, so a signal that goes out in addition to the expected
    // one fails the comparison too.
    QStringList got;
    QObject::connect(chip, &TaskChip::edit_requested, [&](const QString& id) { got << "edit " + id; });
    QObject::connect(chip, &TaskChip::toggled, [&](const QString& id, bool on) {
      got << QStringLiteral("toggled %1 %2").arg(id).arg(on);
    });
    QObject::connect(chip, &TaskChip::delete_requested, [&](const QString& id) { got << "delete " + id; });
    pick_text = QString::fromUtf8(c.pick);
    open_menu(chip);
    EXPECT_EQ(shown, QStringList({QStringLiteral("Edit\u2026"), c.done ? "Mark not done" : "Mark done", "-", "Delete"}));
    const QString signal = QString::fromUtf8(c.signal);
    QStringList want;
    // The signal carries the state the task should get, so "Mark done" on an open item sends true.
    // When nothing is picked the list stays empty.
    if (signal == "toggled") want << QStringLiteral("toggled t1 %1").arg(c.state);
    else if (!signal.isEmpty()) want << signal + " t1";
    EXPECT_EQ(got, want) << c.pick;
    EXPECT_FALSE(chip->menu_open());
  }
}

TEST_F(CalendarChip, DragCarriesTheIdTitleAndItsOwnPicture) {
  // Half the height, and half the width up to 24: a width of 40 gives 20, while 200 stops at 24
  // instead of 100.
  EXPECT_EQ(TaskChip::hot_spot(QSize(40, 22)), QPoint(20, 11));
  EXPECT_EQ(TaskChip::hot_spot(QSize(200, 60)), QPoint(24, 30));
  QWidget host;
  // The accented letter shows that the id travels as UTF-8, and the tags show that the title is
  // handed over as plain text.
  auto* chip = new TaskChip(calendar_test::item("t\u00e9-1", "Plan <b>it</b>"), BLUE, {.compact = true}, &host);
  chip->resize(150, 22);
  host.show();
  chip->start_drag();
  ASSERT_EQ(drags, 1);
  EXPECT_EQ(QString::fromUtf8(payload), QStringLiteral("t\u00e9-1"));
  EXPECT_EQ(text, "Plan <b>it</b>");
  EXPECT_EQ(offered, Qt::MoveAction);
  // The picture is measured in device pixels, so at a ratio of 2 a chip of 150 by 22 gives 300 by
  // 44.
  EXPECT_EQ(image, QSize(150, 22) * chip->devicePixelRatioF());
  EXPECT_EQ(hot, TaskChip::hot_spot(image));
}

TEST_F(CalendarChip, ARefreshInsideTheMenuSendsThroughTheRelay) {
  for (bool with_relay : {true, false}) {
    CardRelay relay;
    // The chip has no parent, so only the hook below deletes it, and the QPointer turns null when
    // that has happened.
    QPointer<TaskChip> chip = new TaskChip(calendar_test::item(), BLUE, {.compact = true});
    if (with_relay) chip->set_relay(&relay);
    QSignalSpy toggled(&relay, &CardRelay::toggled);
    QSignalSpy deletes(&relay, &CardRelay::delete_requested);
    pick_text = QStringLiteral("Mark done");
    during_menu = [&] {
      chip->deleteLater();
      // deleteLater alone would wait for an event loop. Delivering the deferred deletes here
      // destroys the chip at once, while its menu handler is still running.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // A choice made after the chip went: the runner below triggers nothing once the menu died.
    card_drag::set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
      QPointer<QMenu> held(&menu);
      QAction* pick = entry(menu, pick_text);
      pick->trigger();
      std::exchange(during_menu, nullptr)();
      EXPECT_FALSE(held);
      return nullptr;
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    QApplication::sendEvent(chip, &event);
    EXPECT_FALSE(chip);
    // With the chip gone, only the relay can still send the choice. Without one the choice is
    // dropped, and the handler must nevertheless return without touching the deleted chip.
    EXPECT_EQ(toggled.count(), with_relay ? 1 : 0);
    if (with_relay) {
      EXPECT_EQ(toggled.at(0).at(0).toString(), "t1");
      EXPECT_TRUE(toggled.at(0).at(1).toBool());
    }
    EXPECT_EQ(deletes.count(), 0);
  }
}

TEST_F(CalendarChip, ARefreshInsideTheDragTouchesNothingAfter) {
  QPointer<TaskChip> chip = new TaskChip(calendar_test::item(), BLUE, {.compact = true});
  chip->resize(150, 22);
  chip->show();
  // Deletes the chip inside the drag runner, so everything the move handler does afterwards
  // happens without it.
  during_drag = [&] {
    chip->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  const int d = QApplication::startDragDistance();
  mouse(chip, QEvent::MouseButtonPress, QPoint(60, 11));
  // The drag starts and the chip dies within this call. No release follows, because there is no
  // widget left to receive it.
  mouse(chip, QEvent::MouseMove, QPoint(60 + d, 11));
  EXPECT_EQ(drags, 1);
  EXPECT_FALSE(chip);
}

}  // namespace
