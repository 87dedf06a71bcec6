// Presses, drags, clicks and double-clicks on a card, its context menu by kind, its keys (Delete,
// Shift+F10), and what still goes out when a refresh deletes the card inside the menu's, the
// drag's or the sheet's loop.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "tests/views/tasks/card_test_support.h"
#include "views/tasks/card_drag.h"
#include "views/tasks/task_card_menu.h"
#include "views/tasks/trash_button.h"
#include "widgets/check.h"

namespace {

using namespace card_test;

// Sends the event straight to `w`, with no search for the child under `pos`. A press "on the tick"
// therefore reaches the card itself, which has to see from the position that it is not its own.
void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  // As in Qt's real events, a release no longer counts its button as held, and a move names no
  // button of its own but still reports the one held down.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
                    held, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

void open_menu(QWidget* w) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), w->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(w, &event);
}

// What a refresh does to the card while a nested loop runs: a deferred delete that runs there.
void refresh_away(QWidget* card) {
  // deleteLater() only posts an event, which would wait for an event loop to take it up. Sending
  // the deferred deletes by hand makes it happen now, so the card is gone when this returns and
  // the caller must not touch it.
  card->deleteLater();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Finds an entry by its exact text. A missing one is recorded as a failure with its name, and the
// result is null.
QAction* action_named(QMenu& menu, const QString& text) {
  for (QAction* a : menu.actions())
    if (a->text() == text) return a;
  ADD_FAILURE() << "no entry " << text.toStdString();
  return nullptr;
}

// Puts a recorder in place of the drag runner, so that no real drag loop starts. What a drag
// offered stays in the members for the test to read after the mouse events.
class TaskCardGestures : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    // The lambda holds `this`, so TearDown() has to put the previous runner back before the
    // fixture is gone.
    previous_drag_ = TaskCard::set_drag_runner([this](QDrag& drag, Qt::DropActions actions) {
      ++drags;
      offered = actions;
      // Copied out here because the mime data belongs to the QDrag and goes with it.
      formats = drag.mimeData()->formats();
      payload = drag.mimeData()->data(task_card::TASK_MIME);
      text = drag.mimeData()->text();
      // The hook is emptied before it runs, so it acts on one drag only and a later one does not
      // repeat it.
      if (during_drag) std::exchange(during_drag, nullptr)();
    });
  }
  void TearDown() override {
    TaskCard::set_drag_runner(previous_drag_);
    CardTest::TearDown();
  }

  int drags = 0;
  // What the last drag carried; `drags` alone tells whether there was one.
  Qt::DropActions offered;
  QStringList formats;
  QByteArray payload;
  QString text;
  // Run once inside the next drag, to play what may happen while its loop is running.
  std::function<void()> during_drag;

 private:
  TaskCard::DragRunner previous_drag_;
};

TEST_F(TaskCardGestures, DragStartsAtTheStartDistanceAndNotFromAButton) {
  // The distance is the sum of both directions. With a start distance of 10, the first row moves
  // by (5, 5), which makes 10 and starts a drag, though the straight line is only about 7; (9, 0)
  // makes 9 and does not.
  const int d = QApplication::startDragDistance();
  // An overdue project, with the options given below, has a tick, a trash, a chevron and a pill on
  // one card, so each row can press where it needs to.
  models::Task task = overdue_task();
  task.is_project = true;
  struct Case {
    const char* what;
    // A function and not a point, since the buttons' places are known only once the card is built
    // and shown.
    std::function<QPoint(TaskCard&)> press;
    QPoint move;
    Qt::MouseButton button;
    int drags;
  } cases[] = {
      {"exactly the distance", [](TaskCard&) { return QPoint(120, 20); }, QPoint(d - d / 2, d / 2), Qt::LeftButton, 1},
      {"one less", [](TaskCard&) { return QPoint(120, 20); }, QPoint(d - 1, 0), Qt::LeftButton, 0},
      {"right button", [](TaskCard&) { return QPoint(120, 20); }, QPoint(3 * d, 0), Qt::RightButton, 0},
      {"from the tick", [](TaskCard& c) { return c.check()->geometry().center(); }, QPoint(3 * d, 3 * d),
       Qt::LeftButton, 0},
      {"from the trash", [](TaskCard& c) { return c.delete_button()->geometry().center(); }, QPoint(-3 * d, 0),
       Qt::LeftButton, 0},
      {"from the chevron", [](TaskCard& c) { return c.chevron()->geometry().center(); }, QPoint(-3 * d, 0),
       Qt::LeftButton, 0},
      {"from the pill", [](TaskCard& c) { return c.push_button()->mapTo(&c, c.push_button()->rect().center()); },
       QPoint(3 * d, 0), Qt::LeftButton, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto card = this->card(task, {.project_percent = 50, .session_count = 2, .deletable = true});
    card->show();
    QSignalSpy clicks(card.get(), &TaskCard::clicked);
    drags = 0;
    const QPoint from = c.press(*card);
    mouse(card.get(), QEvent::MouseButtonPress, from, c.button);
    // The button rows move at least three times the start distance, so only the place of the press
    // or the button used can hold the drag back.
    mouse(card.get(), QEvent::MouseMove, from + c.move, c.button);
    EXPECT_EQ(drags, c.drags);
    mouse(card.get(), QEvent::MouseButtonRelease, from + c.move, c.button);
    // The release after a drag is no click.
    if (c.drags) {
      EXPECT_EQ(clicks.count(), 0);
    }
  }
}

TEST_F(TaskCardGestures, DragCarriesTheIdAndStoredTitleWithAPictureAtMost280Wide) {
  // The accented letter shows the encoding: it has to arrive in the payload as the two UTF-8 bytes
  // C3 A9.
  models::Task session = plain_task("s-\u00E9-1");
  session.title = "Project Worktime: Thesis";
  session.parent_id = "p1";
  // The heading differs from the stored title, so the check of the plain text below shows which of
  // the two is carried.
  auto card = this->card(session, {.heading = QStringLiteral("#1 Thesis")});
  card->show();
  mouse(card.get(), QEvent::MouseButtonPress, QPoint(150, 20));
  mouse(card.get(), QEvent::MouseMove, QPoint(190, 20));
  ASSERT_EQ(drags, 1);
  EXPECT_EQ(offered, Qt::MoveAction);
  EXPECT_EQ(formats, QStringList({task_card::TASK_MIME, "text/plain"}));
  EXPECT_EQ(payload, QByteArray("s-\xC3\xA9-1"));
  EXPECT_EQ(text, "Project Worktime: Thesis");

  // Wider than the limit, exactly at it, and narrower: 360 is scaled down to 280, while 280 and
  // 200 stay as they are.
  for (int width : {360, 280, 200}) {
    card->resize(width, card->height());
    // Makes the drag without running it. The unique_ptr deletes it at the end of each step, before
    // the card.
    std::unique_ptr<QDrag> drag(card_drag::make_drag(card.get(), session));
    const QPixmap image = drag->pixmap();
    const int want = std::min(width, card_drag::MAX_IMAGE_WIDTH);
    EXPECT_EQ(image.width(), want) << width;
    // The height shrinks by the same factor as the width: at 360 px a card 72 px tall gives 72 *
    // 280 / 360 = 56. The 1 px of slack is for rounding.
    EXPECT_NEAR(image.height(), card->height() * want / double(width), 1.0) << width;
    EXPECT_EQ(drag->hotSpot(), QPoint(image.width() / 2, image.height() / 2)) << width;
  }
}

TEST_F(TaskCardGestures, ClickOpensTheNotesOnlyWhenThereIsMore) {
  models::Task long_notes = plain_task();
  // Longer than its preview, so a click has something to open; the short text below is already
  // shown whole.
  long_notes.description = "Buy milk. Then eggs. And bread, and a long list of other things.";
  models::Task short_notes = plain_task();
  short_notes.description = "Buy milk.";
  for (const models::Task& task : {long_notes, short_notes}) {
    auto card = this->card(task);
    card->show();
    QSignalSpy clicks(card.get(), &TaskCard::clicked);
    const QString preview = card->face().notes.text();
    const bool more = task.description == long_notes.description;

    mouse(card.get(), QEvent::MouseButtonPress, QPoint(100, 20));
    mouse(card.get(), QEvent::MouseButtonRelease, QPoint(100, 20));
    // The signal goes out for both tasks; only opening the notes depends on there being more to
    // show.
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(card->expanded(), more);
    EXPECT_EQ(card->face().notes.text(), more ? task_card::soft_wrap(QString::fromStdString(task.description)) : preview);

    // A second click folds the notes again, and the line has to be the very preview it was before.
    mouse(card.get(), QEvent::MouseButtonPress, QPoint(100, 20));
    mouse(card.get(), QEvent::MouseButtonRelease, QPoint(100, 20));
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(card->face().notes.text(), preview);

    // A release over the tick, or of another button, is no click.
    const QPoint tick = card->check()->geometry().center();
    // The count stays at 2 through both pairs. The tick's events go to the card directly, so the
    // card's own check of the position is what is tested.
    mouse(card.get(), QEvent::MouseButtonPress, tick);
    mouse(card.get(), QEvent::MouseButtonRelease, tick);
    mouse(card.get(), QEvent::MouseButtonPress, QPoint(100, 20), Qt::RightButton);
    mouse(card.get(), QEvent::MouseButtonRelease, QPoint(100, 20), Qt::RightButton);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_FALSE(card->expanded());
  }
}

TEST_F(TaskCardGestures, DoubleClickAsksForTheEditorOnce) {
  auto card = this->card(plain_task());
  QSignalSpy edits(card.get(), &TaskCard::edit_requested);
  // Sent alone, without the press and release that come first in a real double-click, so the one
  // request can only come from this event.
  mouse(card.get(), QEvent::MouseButtonDblClick, QPoint(100, 20));
  ASSERT_EQ(edits.count(), 1);
  EXPECT_EQ(edits.at(0).at(0).toString(), "t1");
}

// The entries of a built menu, a separator as "--".
QStringList entries(const task_card_menu::CardMenu& built) {
  QStringList texts;
  for (QAction* a : built.menu->actions()) texts << (a->isSeparator() ? QStringLiteral("--") : a->text());
  return texts;
}

// Opens the menu for each kind of task, compares the entries in order and triggers the planning
// entry. For a session that request has to name its project, "p1", and not the session's own id
// "s1".
TEST_F(TaskCardGestures, MenuByKind) {
  models::Task project = plain_task("p1");
  project.is_project = true;
  models::Task late_project = project;
  late_project.due_at = overdue_task().due_at;
  models::Task session = plain_task("s1");
  session.parent_id = "p1";
  models::Task late_session = session;
  late_session.due_at = overdue_task().due_at;
  models::Task done_late = overdue_task();
  done_late.completed = true;
  models::Task today = plain_task();  // date-only, due today: not overdue yet
  today.due_at = at("2026-03-04T09:00:00+00:00");
  const QString make = QStringLiteral("Make project\u2026"), resplit = QStringLiteral("Resplit project\u2026");
  struct Case {
    const char* what;
    models::Task task;
    // The number of days as text, as the setting holds it. The label turns "7" into "1 week", "1"
    // into "1 day" and "3" into "3 days".
    const char* days;
    QStringList want;
    const char* plans;
  } cases[] = {
      {"plain", plain_task(), "7", {"Edit", make, "--", "Delete"}, "t1"},
      {"overdue", overdue_task(), "7", {"Edit", make, "Push 1 week", "--", "Delete"}, "t1"},
      {"overdue, one day", overdue_task(), "1", {"Edit", make, "Push 1 day", "--", "Delete"}, "t1"},
      {"project", project, "7", {"Edit", resplit, "Convert to regular task", "--", "Delete"}, "p1"},
      {"late project",
       late_project,
       "7",
       {"Edit", resplit, "Convert to regular task", "Push 1 week", "--", "Delete"},
       "p1"},
      {"session", session, "7", {"Edit", resplit, "--", "Delete"}, "p1"},
      {"late session", late_session, "3", {"Edit", resplit, "Push 3 days", "--", "Delete"}, "p1"},
      {"completed late", done_late, "7", {"Edit", make, "--", "Delete"}, "t1"},
      {"date-only today", today, "7", {"Edit", make, "--", "Delete"}, "t1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    push_days = c.days;
    auto card = this->card(c.task);
    card->show();
    QStringList seen;
    QSignalSpy plans(card.get(), &TaskCard::plan_project_requested);
    // Stands in for showing the menu and returns what was chosen. It runs inside open_menu(), so
    // `seen` and the spy are filled when that returns.
    const auto previous = TaskCard::set_menu_runner([&](QMenu& menu, const QPoint&) {
      for (QAction* a : menu.actions()) seen << (a->isSeparator() ? QStringLiteral("--") : a->text());
      QAction* plan = action_named(menu, c.task.is_regular() ? make : resplit);
      plan->trigger();
      return plan;
    });
    open_menu(card.get());
    // Put back at once, and before the checks, because the lambda refers to locals of this loop
    // step and the ASSERT below may leave the test early.
    TaskCard::set_menu_runner(previous);
    EXPECT_EQ(seen, c.want);
    ASSERT_EQ(plans.count(), 1);
    EXPECT_EQ(plans.at(0).at(0).toString(), c.plans);
  }
  // The builder alone, without a card.
  QWidget host;
  const auto built = task_card_menu::build(&host, overdue_task(), true, 5);
  EXPECT_EQ(entries(built), QStringList({"Edit", make, "Push 5 days", "--", "Delete"}));
  // entry_of() leads from an action back to its entry, so a caller can tell the choice without
  // comparing texts.
  EXPECT_EQ(built.entry_of(built.menu->actions().back()), task_card_menu::Entry::Delete);
}

// Keys on the card's tick: Delete asks to delete through the trash where the card shows one (not
// when it is disabled), and without one (the board's cards) as the menu's Delete; Shift+F10 opens
// the menu at the tick, as the Menu key does; other keys with F10 do neither.
TEST_F(TaskCardGestures, DeleteAndShiftF10OnTheFocusedCard) {
  struct Case {
    const char* what;
    bool deletable;
    // Matters only where the card has a trash; the rows without one leave it true.
    bool trash_enabled;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int deletes;
    int menus;
  } cases[] = {
      {"Delete through the trash", true, true, Qt::Key_Delete, Qt::NoModifier, 1, 0},
      {"Delete with the trash disabled", true, false, Qt::Key_Delete, Qt::NoModifier, 0, 0},
      {"Delete on a card without a trash", false, true, Qt::Key_Delete, Qt::NoModifier, 1, 0},
      {"Delete on the keypad", false, true, Qt::Key_Delete, Qt::KeypadModifier, 1, 0},
      {"Shift+Delete", false, true, Qt::Key_Delete, Qt::ShiftModifier, 0, 0},
      {"Shift+F10", false, true, Qt::Key_F10, Qt::ShiftModifier, 0, 1},
      {"Shift+F10 beside a trash", true, true, Qt::Key_F10, Qt::ShiftModifier, 0, 1},
      {"F10 alone", false, true, Qt::Key_F10, Qt::NoModifier, 0, 0},
      {"Ctrl+Shift+F10", false, true, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto card = this->card(plain_task(), {.deletable = c.deletable});
    card->show();
    // A disabled trash has to swallow the key: the card must not fall back on the menu's Delete,
    // which is the way for cards without a trash.
    if (card->delete_button()) card->delete_button()->setEnabled(c.trash_enabled);
    QSignalSpy deletes(card.get(), &TaskCard::delete_requested);
    int menus = 0;
    QPoint shown_at;
    // Counts the call, notes the position and returns null, as for a menu closed without a choice.
    const auto previous = TaskCard::set_menu_runner([&](QMenu&, const QPoint& at) -> QAction* {
      ++menus;
      shown_at = at;
      return nullptr;
    });
    QTest::keyClick(card->check(), c.key, c.modifiers);
    // Lets anything the key press posted run while the test's runner is still in place; a menu
    // opened later would not be counted.
    QCoreApplication::processEvents();
    TaskCard::set_menu_runner(previous);
    EXPECT_EQ(deletes.count(), c.deletes);
    if (c.deletes) EXPECT_EQ(deletes.at(0).at(0).toString(), "t1");
    EXPECT_EQ(menus, c.menus);
    // Where the Menu key opens it: at the focused part of the card.
    if (c.menus) EXPECT_TRUE(QRect(card->mapToGlobal(QPoint(0, 0)), card->size()).contains(shown_at));
  }
}

TEST_F(TaskCardGestures, EachEntrySendsItsRequestAndADismissalNothing) {
  // Overdue and a project at once, so the menu offers both the push entry and "Convert to regular
  // task".
  models::Task project = overdue_task("p1");
  project.is_project = true;
  struct Case {
    const char* entry;
    const char* signal;
  } cases[] = {
      {"Edit", SIGNAL(edit_requested(QString))},
      {"Convert to regular task", SIGNAL(unproject_requested(QString))},
      {"Delete", SIGNAL(delete_requested(QString))},
      {"Push 1 week", SIGNAL(reschedule_requested(QString))},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry ? c.entry : "dismissed");
    auto card = this->card(project);
    card->show();
    // Listens to all the requests in the list below, not just the expected one, so that a wrong or
    // an additional signal shows up in the total.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const char* s :
         {SIGNAL(edit_requested(QString)), SIGNAL(unproject_requested(QString)), SIGNAL(delete_requested(QString)),
          SIGNAL(reschedule_requested(QString)), SIGNAL(plan_project_requested(QString))})
      spies.push_back(std::make_unique<QSignalSpy>(card.get(), s));
    const auto previous = TaskCard::set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
      if (!c.entry) return nullptr;
      QAction* a = action_named(menu, QString::fromUtf8(c.entry));
      a->trigger();
      return a;
    });
    open_menu(card.get());
    TaskCard::set_menu_runner(previous);
    // The flag has to be cleared when the menu closes, whether or not something was chosen.
    EXPECT_FALSE(card->menu_open());
    int fired = 0;
    for (auto& spy : spies) {
      // SIGNAL() puts a one-character code in front of the signature, while QSignalSpy::signal()
      // gives the bare signature. Skipping that character makes the two comparable.
      if (spy->signal() == QByteArray(c.signal ? c.signal + 1 : "")) {
        ASSERT_EQ(spy->count(), 1);
        EXPECT_EQ(spy->at(0).at(0).toString(), "p1");
      }
      fired += spy->count();
    }
    // One signal in total for an entry and none for a dismissal: together with the check above, no
    // other request went out.
    EXPECT_EQ(fired, c.entry ? 1 : 0);
  }
}

// A refresh deletes the card inside each nested loop: nothing of it is touched afterwards, and
// a decided request still goes out, from the relay of the view that made the card.
TEST_F(TaskCardGestures, ARefreshInsideANestedLoopLosesNoRequest) {
  // The spies listen to the relay because the card, and with it its own signals, is gone before
  // the request goes out. The relay is declared first and outlives the cards.
  CardRelay relay;
  QSignalSpy pushes(&relay, &CardRelay::reschedule_requested);
  QSignalSpy deletes(&relay, &CardRelay::delete_requested);
  // The card has no parent and no owner here; refresh_away() is what deletes it. The QPointer
  // turns null at that moment, which the checks use to see that the card is really gone.
  auto make = [&] {
    auto* card = new TaskCard(overdue_task(), work());
    card->set_relay(&relay);
    card->resize(360, 80);
    card->show();
    return QPointer<TaskCard>(card);
  };

  // The push sheet.
  QPointer<TaskCard> card = make();
  // Runs while the push sheet is open, so the answer of the sheet arrives when the card no longer
  // exists.
  sheets.while_open = [&] { refresh_away(card); };
  card->push_button()->click();
  EXPECT_FALSE(card);
  EXPECT_EQ(pushes.count(), 1);

  // The menu, then its push sheet.
  for (const char* entry : {"Push 1 week", "Delete"}) {
    card = make();
    const auto previous = TaskCard::set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
      // The order matters: the entry is triggered first, so the request is decided, and only then
      // does the card go. The runner returns null all the same, so the choice has to be known from
      // the trigger and not from the result.
      action_named(menu, QString::fromUtf8(entry))->trigger();
      refresh_away(card);
      return nullptr;
    });
    open_menu(card);
    TaskCard::set_menu_runner(previous);
    EXPECT_FALSE(card);
  }
  // One push from the sheet opened by the pill and one from the menu make 2; "Delete" adds its
  // single request.
  EXPECT_EQ(pushes.count(), 2);
  EXPECT_EQ(deletes.count(), 1);
  EXPECT_EQ(pushes.at(1).at(0).toString(), "t1");

  // The drag.
  card = make();
  during_drag = [&] { refresh_away(card); };
  mouse(card, QEvent::MouseButtonPress, QPoint(150, 20));
  // The card is deleted while it handles this move. mouse() does not use the widget after sending,
  // and no release follows.
  mouse(card, QEvent::MouseMove, QPoint(190, 20));
  EXPECT_EQ(drags, 1);
  EXPECT_FALSE(card);

  // Without a relay the request has nowhere to go, and nothing breaks.
  card = make();
  card->set_relay(nullptr);
  sheets.while_open = [&] { refresh_away(card); };
  // The card goes away in the sheet's loop here too, but with no relay the call reports false and
  // the count of pushes stays at 2.
  EXPECT_FALSE(card->request_push());
  EXPECT_EQ(pushes.count(), 2);
}

}  // namespace
