/*
 * Plays rows of key presses against the main window and checks what they did and where the
 * keyboard ended. run_roads turns a row into a list of steps for OverWindow::run; the small
 * builders (key, in_sheet, in_popup and the like) say what an act does and what it waits for, and
 * the lookups find cards, sheets and buttons in the live widget tree. Rows share the fixture's
 * state: remember_card must note the task, the opener and the count of live tasks before the keys
 * act, because back_on_opener and deleted compare against them afterwards.
 */
#include "tests/stacking/key_roads.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

#include "dialogs/task_dialog.h"
#include "tests/stacking/library_file.h"
#include "tests/stacking/screen_input.h"
#include "views/calendar/calendar_view.h"
#include "views/tasks/genre_column.h"
#include "views/tasks/task_board.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_composer.h"
#include "views/tasks/trash_button.h"
#include "widgets/check.h"
#include "widgets/key_focus.h"
#include "widgets/key_hand_back.h"
#include "windows/genre_window.h"

namespace stacking {

using step_script::Step;

namespace {

// A ring in the first picture that the second lacks: a line of pixels that stand apart (the
// accent's ring, or on an accent fill the ink's). Round the smallest control, a chip or a day's
// pill, it is still more than this.
constexpr int RING_LEAST = 100;
// Counts the pixels whose red, green and blue differences add up to more than 60, so faint shifts
// in shading don't count. A pixel going from (0, 100, 200) to (30, 130, 210) differs by 70 and
// counts; one differing by 20 in each channel makes exactly 60 and does not.
bool ring_between(const QImage& ringed, const QImage& bare) {
  if (ringed.size() != bare.size()) return false;
  int n = 0;
  for (int y = 0; y < ringed.height(); ++y)
    for (int x = 0; x < ringed.width(); ++x) {
      const QColor a = ringed.pixelColor(x, y), b = bare.pixelColor(x, y);
      n += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60;
    }
  return n > RING_LEAST;
}

// The keyboard is on the screen where `focus` is: its window has the X focus, or it stands in
// the pop-up open, which takes the keys while the window under it keeps the X focus.
bool keyboard_on(QWidget* focus) {
  // A window holding the X focus settles it; the pop-up is looked at when that fails, and it must
  // be mapped and contain `focus`.
  if (has_keyboard(focus)) return true;
  QWidget* popup = QApplication::activePopupWidget();
  return popup && mapped(popup) && popup->isAncestorOf(focus);
}

}  // namespace

// Looks at `w` itself first, then outwards, stopping short of the window. A null `w` gives nullptr
// too. run_roads compares two results, so two widgets on the pages match as nullptr and nullptr.
QWidget* region_of(QWidget* w) {
  for (QWidget* at = w; at && !at->isWindow(); at = at->parentWidget())
    if (at->property(key_hand_back::REGION).toBool()) return at;
  return nullptr;
}

// With no `run` set, run_roads presses the key; with no `when`, it waits just for the keyboard to
// settle.
KeyRoad::Act key(const char* name) { return {QString::fromLatin1(name)}; }
// The empty key makes run_roads label the step "a step"; the filled `run` is what it calls in
// place of a key press.
KeyRoad::Act run_(std::function<void(OverWindow&)> f) { return {QString(), std::move(f)}; }

// Having the window's keyboard is not enough: the focused widget must also belong to that sheet,
// so that a key pressed next has a control there to go to.
bool sheet_has_keyboard() {
  QWidget* top = top_sheet();
  QWidget* focus = QApplication::focusWidget();
  return top && mapped(top) && has_keyboard(top) && focus && focus->window() == top;
}

// The check is handed over as a function, not called here: rows are built before their sheet
// exists, and it is asked when the step comes round.
KeyRoad::Act in_sheet(std::function<void(OverWindow&)> f) { return {QString(), std::move(f), {}, sheet_has_keyboard}; }
KeyRoad::Act key_in_sheet(const char* name) { return {QString::fromLatin1(name), {}, {}, sheet_has_keyboard}; }

// Answers for a QMenu; a pop-up of another kind gives nullptr, as does a menu that is open while
// the focus is still outside it.
QMenu* keyed_popup() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  QWidget* focus = QApplication::focusWidget();
  return menu && mapped(menu) && focus && menu->isAncestorOf(focus) ? menu : nullptr;
}

KeyRoad::Act key_in_popup(const char* name) {
  return {QString::fromLatin1(name), {}, {}, [] { return keyed_popup() != nullptr; }};
}
KeyRoad::Act in_popup(std::function<void(OverWindow&)> f) {
  return {QString(), std::move(f), {}, [] { return keyed_popup() != nullptr; }};
}

// `mark` names a dynamic property that must be true on the button. Until the top sheet is mapped
// and has the keyboard the answer is nullptr, so callers must check it.
QPushButton* footer_button(const char* mark) {
  QWidget* top = top_sheet();
  if (!top || !mapped(top) || !has_keyboard(top)) return nullptr;
  for (auto* button : top->findChildren<QPushButton*>())
    if (button->property(mark).toBool() && button->isVisible()) return button;
  return nullptr;
}

QWidget* card_of(QWidget* w) {
  for (QWidget* at = w; at; at = at->parentWidget())
    if (qobject_cast<TaskCard*>(at)) return at;
  return w;
}

// Heights are compared in the coordinates of `root`, since cards in different columns have
// different parents. On a tie the card found first stays: at heights 120, 80 and 80 the second is
// returned. With no card to click, nullptr.
TaskCard* first_card(QWidget* root) {
  TaskCard* top = nullptr;
  for (TaskCard* card : root->findChildren<TaskCard*>())
    if (clickable(card) && clickable(card->check()) &&
        (!top || card->mapTo(root, QPoint(0, 0)).y() < top->mapTo(root, QPoint(0, 0)).y()))
      top = card;
  return top;
}

// With cards at 0, 60 and 120 in one list, the card at 0 gives the one at 60, and the last gives
// nullptr. A null `card` leaves the loop an empty list, so it gives nullptr as well.
TaskCard* card_below(TaskCard* card) {
  QWidget* list = card ? card->parentWidget() : nullptr;
  TaskCard* below = nullptr;
  for (TaskCard* other : list ? list->findChildren<TaskCard*>() : QList<TaskCard*>{})
    if (clickable(other) && clickable(other->check()) && other->y() > card->y() && (!below || other->y() < below->y()))
      below = other;
  return below;
}

QDateTime due_read(const std::string& text) {
  return text == "<none>" ? QDateTime() : QDateTime::fromString(QString::fromStdString(text), Qt::ISODate).toLocalTime();
}

void KeyRoads::SetUp() {
  OverWindow::SetUp();
  // A failed ASSERT in the base SetUp returns from that function alone. Without this check the
  // lines below would use a store and a window that were not made.
  if (HasFatalFailure()) return;
  // The program's sheets, as the application installs them.
  sheets_.emplace([this] { return store->genres(); });
  // The same file name in the same folder as OverWindow::SetUp gives the store, so the direct
  // reads see what the window has stored.
  path = QDir(folder.path()).filePath(QStringLiteral("library.db")).toStdString();
  shots_ = qEnvironmentVariable("ORVANE_STACKING_SHOTS");
  // An unset variable, or one that is not a number, reads as 0 and so falls to the default size
  // below.
  const int width = qEnvironmentVariableIntValue("ORVANE_STACKING_WIDTH");
  const int height = qEnvironmentVariableIntValue("ORVANE_STACKING_HEIGHT");
  window->resize(width > 0 ? width : 1126, height > 0 ? height : 760);
  if (const QString theme = qEnvironmentVariable("ORVANE_STACKING_THEME"); !theme.isEmpty())
    window->apply_theme_id(theme.toStdString(), false);
  on_card = [this](OverWindow& t) -> QWidget* {
    TaskCard* card = first_card(t.window.get());
    return card ? remember_card(card->check()) : nullptr;
  };
  // Answers nullptr while a sheet is still up or the main window lacks the keyboard, so the step
  // that asks goes on waiting until the sheet has gone and the focus is back.
  back_on_opener = [this](OverWindow& t) -> QWidget* {
    if (top_sheet() || !has_keyboard(t.window.get())) return nullptr;
    QWidget* focus = QApplication::focusWidget();
    // The card may be built anew: the same task's card is the opener still.
    auto* card = qobject_cast<TaskCard*>(card_of(focus));
    if (card && card->task_id().toStdString() == task_id) return focus;
    return focus == opener ? focus : nullptr;
  };
  // Exactly one fewer: with 12 live tasks before, 11 passes, while 12 or 10 does not.
  deleted = [this](OverWindow&) { return live_tasks(path) == tasks_before - 1; };
  // The main window is the context object, so the connection ends with it.
  QObject::connect(window.get(), &main_window::MainWindow::open_genre_window, window.get(),
                   [this](const QString& genre_id) { open_list_window(genre_id.toStdString()); });
}

// The list window goes first because it was built on the store, which the base TearDown destroys.
// It deletes itself when closed, hence the test of the QPointer.
void KeyRoads::TearDown() {
  if (list_window) delete list_window.data();
  sheets_.reset();
  OverWindow::TearDown();
}

// Blocks until the `import` program has taken the whole screen, so the picture shows the moment of
// the call. Names are cut to 40 characters; rows whose names agree that far write to one file.
void KeyRoads::shoot(const QString& name) const {
  if (shots_.isEmpty()) return;
  QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                               QDir(shots_).filePath(name.left(40) + QStringLiteral(".png"))});
}

// Call it before the row acts: the count and the title are read from the file as they stand now.
// If `check` is in no card, the opener and the count are still noted, but task_id and original
// keep their former values.
QWidget* KeyRoads::remember_card(QWidget* check) {
  if (auto* card = qobject_cast<TaskCard*>(card_of(check))) {
    task_id = card->task_id().toStdString();
    original = title_in_file(path, task_id);
  }
  tasks_before = live_tasks(path);
  opener = check;
  return check;
}

// The lambda keeps the pointer and not a copy, so `text` must live until the step runs, as a
// string literal does. With another kind of sheet on top nothing is filled.
KeyRoad::Act KeyRoads::fill_title(const char* text) {
  return in_sheet([text](OverWindow&) {
    if (auto* sheet = qobject_cast<dialogs::TaskDialog*>(top_sheet())) sheet->title_edit->setText(QString::fromLatin1(text));
  });
}

KeyRoad::Act KeyRoads::focus_footer(const char* mark) {
  // As Tab brings it: a Tab was pressed at the row's start.
  return in_sheet([mark](OverWindow&) {
    if (QPushButton* button = footer_button(mark)) button->setFocus(Qt::TabFocusReason);
  });
}

CalendarView* KeyRoads::calendar(OverWindow& t) { return dynamic_cast<CalendarView*>(t.window->calendar_view()); }

// nullptr when the board is of another type, has no columns, or its first column has no
// TaskComposer, so callers must test the result.
TaskComposer* KeyRoads::composer_of_first_column(OverWindow& t) {
  auto* board = dynamic_cast<board::TaskBoard*>(t.window->board());
  if (!board || board->order().empty()) return nullptr;
  board::GenreColumn* column = board->column(board->order().front());
  return column ? dynamic_cast<TaskComposer*>(column->composer()) : nullptr;
}

void KeyRoads::open_list_window(const std::string& asked) {
  // An empty `asked` takes the first list, which needs the store to hold at least one.
  const std::string genre_id = asked.empty() ? store->genres().front().id : asked;
  // A window closed and not yet gone is gone.
  if (list_window && !list_window->isVisible()) delete list_window.data();
  // Deleting the window above has cleared the QPointer, so this matches a window that is still
  // showing. One showing another list is replaced further down.
  if (list_window && list_window->genre_id() == genre_id) {
    list_window->raise();
    list_window->activateWindow();
    return;
  }
  if (list_window) delete list_window.data();
  list_window = new genre_window::GenreWindow(*store, genre_id);
  list_window->setAttribute(Qt::WA_DeleteOnClose);
  list_window->resize(520, 700);
  window->lend_commands(list_window);
  list_window->show();
}

bool KeyRoads::list_window_has_keyboard() const {
  return list_window && mapped(list_window) && has_keyboard(list_window);
}

// Needs two cards: with no card below, nullptr comes back and the row's start step goes on
// waiting. That also covers an empty list, as card_below passes a null card through, so `card` is
// set when it is used.
QWidget* KeyRoads::deletes_first(QWidget* root) {
  TaskCard* card = first_card(root);
  TaskCard* below = card_below(card);
  if (!below) return nullptr;
  next_id = below->task_id();
  return remember_card(card->check());
}

// Starts from a card's tick. The second act presses nothing: it checks that Tab reached that
// card's trash before Delete goes there. Return waits for the question to have the keyboard, or it
// could land on the card.
std::vector<KeyRoad::Act> KeyRoads::delete_by_trash() {
  return {key("Tab"),
          run_([](OverWindow&) {
            auto* card = qobject_cast<TaskCard*>(card_of(QApplication::focusWidget()));
            EXPECT_TRUE(card && QApplication::focusWidget() == static_cast<QWidget*>(card->delete_button()))
                << "the trash after the tick";
          }),
          key("Delete"), key_in_sheet("Return")};
}

// Cards are matched by task id, because the list may be built anew after the deletion and old
// pointers would not hold. `root` is asked on each call for the same reason, and may answer
// nullptr.
std::function<QWidget*(OverWindow&)> KeyRoads::on_next_card(std::function<QWidget*()> root) {
  return [this, root = std::move(root)](OverWindow&) -> QWidget* {
    QWidget* focus = QApplication::focusWidget();
    auto* card = focus ? qobject_cast<TaskCard*>(card_of(focus)) : nullptr;
    QWidget* in = root();
    return in && card && in->isAncestorOf(card) && card->task_id() == next_id && focus == card->check() ? focus
                                                                                                        : nullptr;
  };
}

void KeyRoads::run_roads(const std::vector<KeyRoad>& roads) {
  for (const KeyRoad& road : roads) {
    SCOPED_TRACE(road.name);
    // These locals are captured by reference in the steps, which holds because run(steps) finishes
    // within this pass of the loop.
    QPointer<QWidget> started, landed, started_in;
    QElapsedTimer since;
    QPointer<QWidget> settled_on;
    // The keyboard has stayed on one widget a moment, in a window that has it.
    const auto settled = [&] {
      QWidget* focus = QApplication::focusWidget();
      // A change of widget or a lost keyboard restarts the clock. If the focus moves at 0 ms, a
      // look at 100 ms says no and one at 300 ms says yes. The clock is shared by the row's steps,
      // so an act that leaves the focus where it was does not restart it.
      if (!focus || !keyboard_on(focus) || focus != settled_on) {
        settled_on = focus;
        since.start();
        return false;
      }
      return since.elapsed() > 250;
    };
    std::vector<Step> steps{
        window_shown([&] {
          if (QWidget* focus = window->focusWidget()) focus->clearFocus();
          window->activateWindow();
          if (road.open) road.open(*this);
        }),
        {QStringLiteral("the start"), [&] { return (started = road.start(*this)) != nullptr; },
         [] { press(QStringLiteral("Tab")); }},
        // Once the Tab is taken, the keyboard to the start as Tab brings it.
        {QStringLiteral("the Tab taken"), settled, [&] {
           if (started) started->setFocus(Qt::TabFocusReason);
           // Noted before the first act, since the acts may move the keyboard or destroy the
           // starting widget.
           started_in = started ? region_of(started) : nullptr;
         }},
    };
    for (const KeyRoad::Act& act : road.acts) {
      // The keyboard settled, and what the act waits for there.
      const auto may_act = [&] {
        // settled() is called before `when` is looked at, so its clock runs while a sheet or
        // pop-up is still awaited.
        const bool calm = settled();
        return calm && (!act.when || act.when());
      };
      if (act.until) {
        // The number of presses isn't known when the steps are built, so twelve are laid out. If
        // `until` holds after three presses, the other nine pass without pressing. The first waits
        // for the keyboard to settle even if `until` already holds. `may_act` is copied because it
        // ends with this pass, whereas `act` refers to the row's own entry.
        for (int i = 0; i < 12; ++i)
          steps.push_back({QStringLiteral("the keyboard settled"), [&, i, may_act] { return i > 0 && act.until(*this) ? true : may_act(); },
                           [&] {
                             if (!act.until(*this)) press(act.key);
                           }});
        continue;
      }
      steps.push_back({QStringLiteral("the keyboard settled before ") + (act.key.isEmpty() ? QStringLiteral("a step") : act.key),
                       may_act, [&] {
                         if (act.run) act.run(*this);
                         else press(act.key);
                       }});
    }
    // Asked as a condition to wait for, not checked once, so a result that arrives a little after
    // the keys still counts.
    steps.push_back({QStringLiteral("what the keys do"), [&] { return road.acted(*this); }});
    steps.push_back({QStringLiteral("the keyboard where it belongs"),
                     [&] { return settled() && (landed = road.lands(*this)) != nullptr; },
                     [&] {
                       QWidget* holder = road.ring(landed);
                       EXPECT_TRUE(key_focus::ring_shown(holder)) << "the keyboard's ring";
                       // Whatever the row did, the keyboard stays on the side of the window it
                       // started on: never handed to the sidebar from a page.
                       EXPECT_EQ(region_of(landed), started_in.data()) << "the keyboard left the page for the sidebar";
                       // Nor out of sight, scrolled away: a ring off the screen is lost.
                       EXPECT_FALSE(landed->visibleRegion().isEmpty()) << "the keyboard's control in view";
                       // Taken while the ring is up; clearing the focus then takes it away, and
                       // the second picture is compared 300 ms later, once the window has had time
                       // to repaint.
                       const QImage ringed = seen_on_screen(holder);
                       shoot(QString::fromLatin1(road.name));
                       landed->clearFocus();
                       // `holder` and `ringed` are copied into the timer's lambda because the
                       // step's own variables are gone when it fires. With the widget as context,
                       // its destruction cancels the comparison.
                       QTimer::singleShot(300, holder, [&, holder = QPointer<QWidget>(holder), ringed] {
                         if (holder) {
                           EXPECT_TRUE(ring_between(ringed, seen_on_screen(holder))) << "the ring on the screen";
                         }
                       });
                     }});
    // Keeps the row going for 500 ms, past the 300 ms timer, so the comparison is made before the
    // sheets are closed. The clock lives in the lambda and starts at the first look.
    steps.push_back({QStringLiteral("the ring looked at"), [&, at = QElapsedTimer()]() mutable {
                       if (!at.isValid()) at.start();
                       return at.elapsed() > 500;
                     }});
    // Rejects one sheet at each look, the topmost first, so stacked sheets close one after another
    // until none is left.
    steps.push_back({QStringLiteral("every sheet closed"), [] {
                       if (QWidget* top = top_sheet()) qobject_cast<QDialog*>(top)->reject();
                       return top_sheet() == nullptr;
                     }});
    run(steps);
    // The rows share one main window, so what a row may have opened is put back here. A failed row
    // gets this far too, as run reports with EXPECT and doesn't stop the test.
    if (list_window) list_window->close();
    if (window->spotlight()) window->spotlight()->hide();
    if (TaskComposer* composer = composer_of_first_column(*this)) composer->collapse();
    window->_on_rail_genre(std::nullopt);
  }
}

}  // namespace stacking
