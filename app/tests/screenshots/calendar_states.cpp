// The Calendar page's pieces, in each look: the Week | Month switch both ways, the project mark
// and ticks enlarged, titles cut to one line, peeks (dated, undated, overdue, project work), a
// gallery of chips in both shapes (done, overdue, session, the menu's ring), week card titles
// wrapping in three day widths, and a week and a month of days (today, a drop target, a glowing
// day, load bars, "+N more"); the window's month with the keyboard on a day's "+N more".
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QPainter>
#include <QVBoxLayout>

#include <iterator>

#include "look/theme.h"
#include "seam/sqlite_conn.h"
#include "seam/store.h"
#include "rules/timefmt.h"
#include "tests/support/tab_focus.h"
#include "seam/corebridge.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/calendar/calendar_chip.h"
#include "views/calendar/calendar_day_cell.h"
#include "views/calendar/calendar_grid.h"
#include "views/calendar/calendar_parts.h"
#include "views/calendar/calendar_view.h"
#include "views/calendar/task_peek.h"
#include "views/tasks/card_drag.h"
#include "windows/main_window.h"

namespace shots {

namespace {

using calendar_view::CalendarItem;
using corebridge::Json;

constexpr char BLUE[] = "#4A9FFF";
constexpr char GREEN[] = "#81C784";
constexpr char PINK[] = "#F06292";

// Holds a still picture of a widget, so that the widget itself can be deleted or changed after it
// was grabbed.
QLabel* picture(const QPixmap& pixmap) {
  auto* label = new QLabel;
  // Keeps the label from filling its own background, so the backdrop shows wherever the pixmap is
  // transparent.
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setPixmap(pixmap);
  return label;
}

// Starts from an open 45-minute task at 09:30 on 5 March 2026 and lets the caller replace single
// fields. The result goes through read_item, so the pictures use items read from JSON and not
// structs filled by hand.
CalendarItem item(const char* id, const char* title, std::initializer_list<std::pair<const char*, Json>> fields = {}) {
  Json j{{"id", id},          {"title", title},    {"due_at", "2026-03-05T09:30:00+00:00"},
         {"time", "09:30"},   {"minutes", 45},     {"completed", false},
         {"overdue", false},  {"genre_id", "g1"},  {"is_session", false}};
  // Assigning by key replaces a default or adds a new field: {"due_at", nullptr} makes the item
  // undated, while session_day has no default and is added.
  for (const auto& [k, v] : fields) j[k] = v;
  return calendar_view::read_item(j);
}

CalendarItem session_item(const char* id) {
  return item(id, "Launch plan", {{"time", nullptr}, {"due_at", "2026-03-05"}, {"minutes", 75}, {"is_session", true},
                                  {"session_day", Json::array({2, 5})}});
}

QWidget* parts(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(10);
  column->addWidget(caption(QStringLiteral("Week | Month: week chosen, month chosen, an unknown value")));
  auto* switches = new QHBoxLayout;
  switches->setSpacing(16);
  // "day" is not among the two choices, which gives the third switch its unknown value.
  for (const char* value : {"week", "month", "day"}) {
    auto* s = new calendar_view::Segmented({{"week", QStringLiteral("Week")}, {"month", QStringLiteral("Month")}});
    s->set_value(QString::fromLatin1(value));
    switches->addWidget(s);
  }
  switches->addStretch();
  column->addLayout(switches);

  column->addWidget(caption(QStringLiteral("Project mark and ticks (open, hovered look, done), four times as large")));
  auto* pieces = new QHBoxLayout;
  pieces->setSpacing(20);
  // Grabs the piece at its real size and then enlarges the pixmap. Fast scaling repeats pixels
  // instead of blending them, so one pixel becomes a block of 4 by 4 and the edges can be judged.
  auto enlarged = [](QWidget* piece) {
    const QPixmap small = piece->grab();
    // The piece was never given a parent or a layout, so it has to be deleted here; the pixmap
    // does not depend on it.
    delete piece;
    return picture(small.scaled(small.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  };
  pieces->addWidget(enlarged(new ProjectMark(QString::fromLatin1(BLUE))));
  pieces->addWidget(enlarged(new MiniCheck(false)));
  pieces->addWidget(enlarged(new MiniCheck(true)));
  pieces->addStretch();
  column->addLayout(pieces);

  column->addWidget(caption(QStringLiteral("Titles cut to 220, 120 and 60 px")));
  for (int width : {220, 120, 60}) {
    auto* title = new ChipTitle(QStringLiteral("Quarterly planning review with the whole team"));
    title->setFixedWidth(width);
    // The title stands alone here, outside a chip, so it is given its colour and font directly,
    // the colour from the theme in use.
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 500;").arg(theme::current_tokens().text));
    column->addWidget(title);
  }
  column->addStretch();
  w->resize(520, 360);
  return w;
}

QWidget* peeks(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  auto* grid = new QHBoxLayout(w);
  grid->setContentsMargins(24, 20, 24, 20);
  grid->setSpacing(16);
  struct Shown {
    CalendarItem item;
    const char* notes;
  };
  // The cases are a dated task with notes of two lines, an undated one with empty notes, one that
  // is both overdue and done with markup characters in its title and notes of spaces alone, and a
  // session.
  const Shown shown[] = {
      {item("p1", "Write the quarterly report"), "Collect the figures first.\nThen draft the summary."},
      {item("p2", "Buy a birthday present", {{"due_at", nullptr}, {"time", nullptr}, {"minutes", 60}}), ""},
      {item("p3", "Renew the passport <b>now</b>", {{"overdue", true}, {"completed", true}}), "   "},
      {session_item("p4"), "Day two: the venue and the guest list."},
  };
  for (const Shown& s : shown) {
    // The chip is there for the peek to be built from and is never shown. It lives on the stack
    // until the end of this round, so the peek made from it must be deleted before that.
    TaskChip chip(s.item, QString::fromLatin1(BLUE), {.compact = true});
    auto* peek = new TaskPeek(&chip, QString::fromUtf8(s.notes));
    // The peek is never shown or laid out by a parent, so it needs to take its own preferred size
    // before it is grabbed.
    peek->adjustSize();
    auto* holder = new QVBoxLayout;
    holder->addWidget(picture(peek->grab()));
    holder->addStretch();
    grid->addLayout(holder);
    delete peek;
  }
  // The margins, four peeks of 280 and the three gaps between them: 48 + 1120 + 48 = 1216 pixels.
  w->resize(24 * 2 + 4 * 280 + 3 * 16, 260);
  return w;
}

QWidget* chips(bool tahoe) {
  const auto in_process = corebridge::force(std::string(corebridge::kTwinMode));
  auto* w = new LookBackdrop(tahoe);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(24, 20, 24, 20);
  row->setSpacing(24);
  auto* compact = new QVBoxLayout;
  compact->setSpacing(4);
  auto* cards = new QVBoxLayout;
  cards->setSpacing(6);
  compact->addWidget(caption(QStringLiteral("One-line chips: open, done, overdue, session, narrow, menu")));
  cards->addWidget(caption(QStringLiteral("Week cards: open, done, overdue, session, notes open")));
  // Returns the chip because the last one is needed again below, for the picture with its menu
  // open.
  auto add_compact = [&](const CalendarItem& it, const char* color, int width = 200) {
    auto* chip = new TaskChip(it, QString::fromLatin1(color), {.compact = true});
    chip->setFixedWidth(width);
    compact->addWidget(chip);
    return chip;
  };
  add_compact(item("c1", "Write the quarterly report"), BLUE);
  add_compact(item("c2", "Call the dentist", {{"completed", true}, {"time", "17:00"}}), GREEN);
  add_compact(item("c3", "Renew the passport", {{"overdue", true}}), PINK);
  add_compact(session_item("c4"), BLUE);
  add_compact(item("c5", "A title too long for a narrow day"), GREEN, 100);
  TaskChip* ringed = add_compact(item("c6", "Chip with its menu open"), PINK);
  compact->addStretch();

  auto add_card = [&](const CalendarItem& it, const char* color, const QString& notes = {}, bool open = false) {
    // Without the compact flag the chip takes the week card's shape. The two cards passed as open
    // differ in their notes: one has text with spaces around it, the other none.
    auto* chip = new TaskChip(it, QString::fromLatin1(color), {.notes = notes, .expanded = open});
    chip->setFixedWidth(150);
    cards->addWidget(chip);
  };
  add_card(item("w1", "Chargeback dispute for March"), BLUE);
  add_card(item("w2", "Call the dentist", {{"completed", true}}), GREEN);
  add_card(item("w3", "Renew the passport", {{"overdue", true}}), PINK);
  add_card(session_item("w4"), BLUE);
  add_card(item("w5", "Plan the offsite"), GREEN, QStringLiteral("  Book the rooms and ask about food.  "), true);
  add_card(item("w6", "No notes here"), PINK, QString(), true);
  cards->addStretch();
  row->addLayout(compact);
  row->addLayout(cards);
  w->resize(500, 560);
  // Showing the window lays out the columns; the chip's position and size, read below for the
  // event and for the overlay, are not settled before that.
  w->show();
  // The ring shows while the menu runs: the stand-in takes the picture then.
  QPixmap ring;
  // The runner is called from inside sendEvent below, so the grab happens while the chip still
  // counts its menu as open. Returning null stands for a menu closed without a choice.
  const auto previous = card_drag::set_menu_runner([&](QMenu&, const QPoint&) -> QAction* {
    ring = ringed->grab();
    return nullptr;
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), ringed->mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(ringed, &event);
  // The runner refers to local variables of this function, so it must not stay installed after the
  // return.
  card_drag::set_menu_runner(previous);
  // The ring is gone once the menu has ended, so its picture is laid exactly over the live chip.
  // It belongs to no layout, hence the geometry set by hand, and a child added to a visible window
  // stays hidden until it is shown.
  auto* ring_shot = picture(ring);
  ring_shot->setParent(w);
  ring_shot->setGeometry(QRect(ringed->mapTo(w, QPoint(0, 0)), ringed->size()));
  ring_shot->show();
  return w;
}

// Week cards in three day widths: titles wrap between words, and a word breaks only where it
// alone is wider than the card.
QWidget* titles(bool tahoe) {
  const auto in_process = corebridge::force(std::string(corebridge::kTwinMode));
  auto* w = new LookBackdrop(tahoe);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(24, 20, 24, 20);
  row->setSpacing(24);
  const char* titles[] = {"Sarah's birthday", "Deep cleaning of the kitchen", "Chargeback", "Electroencephalography"};
  for (int width : {110, 130, 170}) {
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(caption(QStringLiteral("%1 px").arg(width)));
    // Walked with the same index as the titles, so both arrays need an entry for each of the four
    // rounds.
    const char* colors[] = {BLUE, GREEN, PINK, BLUE};
    for (int i = 0; i < 4; ++i) {
      const std::string id = "t" + std::to_string(i);
      auto* chip = new TaskChip(item(id.c_str(), titles[i]), QString::fromLatin1(colors[i]));
      chip->setFixedWidth(width);
      column->addWidget(chip);
    }
    column->addStretch();
    row->addLayout(column);
  }
  w->resize(560, 420);
  return w;
}

// Makes the day at an index of the week or of the five-week month. The values are worked out from
// the index alone, so the pictures are the same on any date.
calendar_view::CalendarDay day_of(int index, bool month) {
  calendar_view::CalendarDay d;
  // Both branches start on Monday, 2 March 2026: the month takes 23 March less 21 days. The day
  // names below depend on a Monday start.
  const date::sys_days first = date::sys_days(date::year(2026) / date::month(3) / date::day(month ? 23 : 2)) -
                               date::days(month ? 21 : 0);
  d.day = date::year_month_day(first + date::days(index));
  static const char* names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  d.label = names[index % 7];
  // Index 3 is Thursday, 5 March, the date that item() gives its tasks.
  d.is_today = index == 3;
  // In the month, indexes 0 to 29 are 2 to 31 March, and 30 to 34 are 1 to 5 April and so lie
  // outside it. Days of the week view always count as inside.
  d.in_month = !month || d.day.month() == date::month(3);
  // Spreads the load over the days, from 0 to 199 minutes: index 5 gives 185 and index 6 gives 222
  // % 200 = 22. A third counts as done, rounded down, so 185 gives 61.
  d.minutes = (index * 37) % 200;
  d.done_minutes = d.minutes / 3;
  return d;
}

// Builds the grid from loose cells without the window or a library, so the number and state of the
// chips are fixed here.
QWidget* days(bool tahoe, bool month) {
  const auto in_process = corebridge::force(std::string(corebridge::kTwinMode));
  auto* w = new LookBackdrop(tahoe);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(20, 16, 20, 16);
  const int rows = month ? 5 : 1;
  auto* grid = new CalendarGrid({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}, rows);
  const char* colors[] = {BLUE, GREEN, PINK};
  for (int i = 0; i < rows * 7; ++i) {
    calendar_view::CalendarDay d = day_of(i, month);
    auto* cell = new DayCell(d, month ? calendar_view::MONTH : calendar_view::WEEK, 200);
    // The month's counts run 0, 5, 4, 3, 2, 1 and repeat. The week's are 0, 1, 2, 5, 0, 1, 2, with
    // the two extra on today, so both views have empty and crowded days.
    const int count = month ? (i * 5) % 6 : (i % 4) + (i == 3 ? 2 : 0);
    // The month shows at most MONTH_CHIPS and leaves the rest to the "+N more" line; the week
    // shows them all, so its count never exceeds what is shown.
    const int shown = month ? std::min(count, calendar_view::MONTH_CHIPS) : count;
    for (int k = 0; k < shown; ++k) {
      const std::string id = "d" + std::to_string(i) + "-" + std::to_string(k);
      const char* titles[] = {"Standup", "Chargeback review", "Write the report", "Gym", "Invoice the client"};
      // The second chip on days 0, 3, 6 and so on is a session, if the day has that many. The
      // other titles rotate with the day and the place, so neighbours differ.
      CalendarItem it = k == 1 && i % 3 == 0 ? session_item(id.c_str()) : item(id.c_str(), titles[(i + k) % 5]);
      // The looks can meet: the second chip of day 3 is a session and, as 3 + 1 is divisible by 4,
      // also done.
      if ((i + k) % 4 == 0) it.completed = true;
      if (i == 1 && k == 0) it.overdue = true;
      cell->add_card(new TaskChip(it, QString::fromLatin1(colors[(i + k) % 3]), {.compact = month}));
    }
    // The cell is completed in this order: chips, then the line for the hidden rest, then
    // finish(), and it joins the grid after that.
    if (count > shown) cell->add_more(count - shown);
    cell->finish();
    grid->add(cell, i);
    if (i == 5) cell->_set_hot(true);
  }
  column->addWidget(grid);
  w->resize(month ? 1100 : 1100, month ? 720 : 420);
  w->show();
  // A day glowing at the height of its pulse.
  DayCell* glowing = grid->cells().at(month ? 16 : 6);
  glowing->pulse();
  if (auto a = glowing->glow_animation()) {
    // Pausing holds the glow at the chosen time, however long it takes until the picture. The
    // animation exists once the pulse has been started, and a null one is passed over.
    a->pause();
    a->setCurrentTime(59);
  }
  return w;
}

// The window on its Calendar page over the fixture library, in a mode and a look; a month chip
// clicked open into its peek, or a week card unfolded, and one day lit as a drop target.
QWidget* page(bool tahoe, const std::string& mode) {
  auto* w = window_over_library({});
  restore_look_when_gone(w);
  // The cast is not checked at run time and relies on window_over_library returning a MainWindow,
  // as it does in the functions below.
  auto* window = static_cast<main_window::MainWindow*>(w);
  window->set_tahoe_look(tahoe);
  window->show_calendar_in(mode);
  // The clicks wait until the event loop has run for a moment, so that the page has had time to be
  // laid out. With the window as context, the timer does not fire once the window is deleted.
  QTimer::singleShot(60, w, [w, window, mode] {
    auto* view = dynamic_cast<CalendarView*>(window->calendar_view());
    if (!view || view->cells().empty()) return;
    view->cells().at(4)->_set_hot(true);
    // Looks for the first day that has a card, clicks its first chip and stops there.
    for (DayCell* cell : view->cells()) {
      if (cell->cards().empty()) continue;
      TaskChip* chip = cell->cards().front();
      // Press and release at the same point make a click and not a drag. They are sent straight to
      // the chip, so the real pointer plays no part, and the release reports no button as still
      // held.
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 8), chip->mapToGlobal(QPointF(60, 8)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, QPointF(60, 8), chip->mapToGlobal(QPointF(60, 8)),
                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(chip, &press);
      QApplication::sendEvent(chip, &release);
      // Delivers the layout requests the click has posted, to all receivers, so the opened piece
      // has its final geometry before it is placed or pictured.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      // The peek is laid over the window in the month view; a week card unfolds in place and needs
      // nothing more.
      if (mode == calendar_view::MONTH && view->peek()) lay_over(w, view->peek());
      break;
    }
  });
  return w;
}

// The window's week at `width` over tasks named as people name them: titles wrap between
// words, and the time and length keep to one line where they fit.
QWidget* titled_week(int width) {
  auto* w = window_over_library([](store::Store& library) {
    const char* titles[] = {"Buy groceries for the week", "Review the budget",      "Read chapter 4 of the novel",
                            "Email the landlord",         "Finish the history essay", "Call grandma",
                            "Prepare slides for Monday",  "Pay the electricity bill", "Study for the chemistry exam",
                            "Water the plants",           "Renew the passport",      "Chargeback dispute"};
    // The titles are written directly through the connection and not by the store's own calls,
    // which is why the set_meta below has to come after them.
    auto conn = library._conn();
    int i = 0;
    // The index wraps around the twelve titles, so a thirteenth task would be called "Buy
    // groceries for the week" again.
    for (const auto& task : library.tasks())
      conn->execute("UPDATE tasks SET title = ? WHERE id = ?",
                    {std::string(titles[i++ % std::size(titles)]), task.id});
    library.set_meta("fixture_titles", "named");  // hands the committed rows to the core
  });
  auto* window = static_cast<main_window::MainWindow*>(w);
  window->resize(width, 760);
  window->show_calendar_in(calendar_view::WEEK);
  return w;
}

// The window's month at `width` in a theme, a crowded day two days on, and the keyboard on its
// "+N more": the ring keeps off the text on both sides.
QWidget* month_more(int width, const char* theme_id) {
  auto* w = window_over_library([](store::Store& library) {
    timefmt::AwareDateTime due = timefmt::now_local();
    // Cuts the time to midnight first, so the result does not depend on the hour of the run: at
    // 14:20 on the 5th the tasks fall due at 09:00 on the 7th. Without the cut they would land at
    // 23:20, or a day later in the evening.
    due.wall = date::floor<date::days>(due.wall) + date::days(2) + std::chrono::hours(9);
    // The new tasks go into the first list, so the library must hold at least one.
    const std::string list = library.genres().front().id;
    for (int i = 0; i < 6; ++i)
      library.add_task({.genre_id = list, .title = "Reading " + std::to_string(i + 1), .due_at = due});
  });
  auto* window = static_cast<main_window::MainWindow*>(w);
  window->apply_theme_id(theme_id, false);
  window->resize(width, 760);
  window->show_calendar_in(calendar_view::MONTH);
  QTimer::singleShot(300, w, [window] {
    auto* view = dynamic_cast<CalendarView*>(window->calendar_view());
    // Without a calendar view the loop runs over an empty vector and the picture is taken without
    // the focus.
    for (DayCell* cell : view ? view->cells() : std::vector<DayCell*>{})
      if (cell->more_button() && cell->more_button()->isVisible()) {
        // Qt gives keyboard focus to widgets of the active window, so the window is made active
        // before the focus is moved to the button.
        QApplication::setActiveWindow(window);
        app_testing::focus_by_tab(cell->more_button());
        break;
      }
  });
  return w;
}

}  // namespace

// Stores functions and builds nothing yet. The captured theme ids and modes are plain pointers,
// which stay good because they point to constants that last as long as the program.
void add_calendar_states(Registry& states) {
  for (const int width : {1126, 1600})
    for (const char* theme_id : {"moonlight", "graphite"})
      states.push_back({QStringLiteral("window-calendar-month-more-%1-%2").arg(width).arg(QLatin1String(theme_id)),
                        false, [width, theme_id] { return month_more(width, theme_id); }, false, 700});
  for (const int width : {1126, 1600})
    states.push_back({QStringLiteral("window-calendar-week-%1").arg(width), false, [width] { return titled_week(width); },
                      false, 300});
  // These pictures show the page inside the window over the library, while calendar-week and
  // calendar-month below are grids filled by days().
  for (bool tahoe : {true, false})
    for (const char* mode : {calendar_view::WEEK, calendar_view::MONTH})
      states.push_back({QStringLiteral("calendar-page-%1-%2").arg(mode, tahoe ? "glass" : "minimal"), false,
                        [tahoe, mode] { return page(tahoe, mode); }});
  // Six pictures in each of the two looks; the last two share days() and differ in its month flag.
  for (bool tahoe : {true, false}) {
    const QString look = tahoe ? QStringLiteral("glass") : QStringLiteral("minimal");
    states.push_back({"calendar-parts-" + look, false, [tahoe] { return parts(tahoe); }});
    states.push_back({"calendar-peeks-" + look, false, [tahoe] { return peeks(tahoe); }});
    states.push_back({"calendar-chips-" + look, false, [tahoe] { return chips(tahoe); }});
    states.push_back({"calendar-chip-titles-" + look, false, [tahoe] { return titles(tahoe); }});
    states.push_back({"calendar-week-" + look, false, [tahoe] { return days(tahoe, false); }});
    states.push_back({"calendar-month-" + look, false, [tahoe] { return days(tahoe, true); }});
  }
}

}  // namespace shots
