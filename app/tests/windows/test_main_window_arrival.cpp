// Arrival over the window: when the set-up sheet opens (after the gate's arrival, never over a
// busy or hidden window), what its choices and its closing do, What's new laid over the app and
// the release notes sheet. Timers are recorded single shots fired by the tests.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/settings/settings_dialog.h"
#include "shell/onboarding.h"
#include "updates/whats_new.h"
#include "system/identity.h"
#include "tests/program/recording_scheduler.h"
#include "tests/support/recording_cloud.h"
#include "tests/windows/window_test_support.h"
#include "tests/support/stand_in_sheets.h"

namespace {

using main_window::MainWindow;

// Nothing here emits on its own: changing state_ or handoff is silent, so a test that wants the
// window to react must emit usable_changed or arrived itself afterwards.
class FakeGate : public views::SignInGateBase {
 public:
  using SignInGateBase::SignInGateBase;
  std::string state() const override { return state_; }
  bool handing_off() const override { return handoff; }
  std::string state_ = std::string(views::GATE_APP);
  bool handoff = false;
};

// Counts the entrance and lets a test hold it running.
class EnteringRail : public stand_ins::Rail {
 public:
  void prepare_entrance() override { calls.push_back("prepare"); }
  void play_entrance() override { calls.push_back("play"); }
  // Playing the entrance does not set this. Only a test's held flag makes the rail look busy, so a
  // test that leaves it alone sees the entrance as over at once.
  bool entering() const override { return held; }
  // Kept in call order, since prepare has to come before play and the closing test compares the
  // whole list.
  std::vector<std::string> calls;
  bool held = false;
};

class CountingPage : public stand_ins::WhatsNewPage {
 public:
  using stand_ins::WhatsNewPage::WhatsNewPage;
  // Counts the calls that can reach the keyboard: the frame refuses any under the panel.
  void focus_primary() override {
    // The panel is checked before the base call, and the base call is made either way. The count
    // therefore holds only the calls that found no update panel showing.
    if (!gate_page::update_panel_showing(this)) ++focused;
    WhatsNewPage::focus_primary();
  }
  int focused = 0;
};

// Runs no loop: records the parent it was made over and that it ran.
class RecordingNotes : public QDialog {
 public:
  // The list and the counter belong to the parts object, so they outlive this dialog and can still
  // be read once it has been deleted.
  RecordingNotes(QWidget* parent, std::vector<QWidget*>* parents, int* runs)
      : QDialog(parent), parents_(parents), runs_(runs) {
    parents_->push_back(parent);
  }
  // Returning at once keeps the caller's modal run from blocking the test.
  int exec() override {
    ++*runs_;
    return Accepted;
  }

 private:
  std::vector<QWidget*>* parents_;
  int* runs_;
};

// The factory the window is built with. It hands out the recording parts above and counts how
// often the window asks for a sheet or a page, which is how the tests tell reuse from a second
// creation.
class ArrivalParts : public window_testing::ForwardingParts {
 public:
  views::GenreRailBase* rail() override { return new EnteringRail; }
  views::SignInGateBase* sign_in_gate(app::CloudApi&, QStackedWidget*, QWidget*, LoginView*, QObject* parent,
                                      gate::GateOptions) override {
    gate = new FakeGate(parent);
    // The state is set before the gate is handed back, so the window already meets it during its
    // own construction. Setting it after opening would miss that first reading.
    gate->state_ = first_state;
    return gate;
  }
  views::OnboardingSheetBase* onboarding_sheet(QWidget* parent, views::MetaReader read, app::Scheduler*) override {
    ++sheets;
    return StandInParts::onboarding_sheet(parent, std::move(read));
  }
  views::WhatsNewPageBase* whats_new_page(QWidget* parent) override {
    ++pages;
    return new CountingPage(parent);
  }
  QDialog* release_notes_dialog(QWidget* parent) override {
    notes_dialog = new RecordingNotes(parent, &notes_parents, &notes_runs);
    return notes_dialog;
  }
  // The gate belongs to the parent it was given, not to this object. Each window with a gate
  // replaces the pointer, and one built without a gate leaves it as it was.
  FakeGate* gate = nullptr;
  std::string first_state = std::string(views::GATE_APP);
  int sheets = 0, pages = 0, notes_runs = 0;
  std::vector<QWidget*> notes_parents;
  // A QPointer turns null when the dialog is deleted, which lets a test see that the window did
  // not keep it.
  QPointer<QDialog> notes_dialog;
};

class Arrival : public window_testing::LookRestoringFixture {
 public:
  // A window with a cloud and a gate by default; the set-up sheet due.
  MainWindow& open_arrival(bool with_cloud = true, bool require_login = true) {
    // Written before the window exists, on every call. A test that needs another state has to
    // store it after opening, or this line overwrites it.
    store->set_meta(std::string(onboarding::KEY), std::string(onboarding::DUE));
    // The window is given the recording scheduler, so no try fires by itself; time passes only
    // when a test calls fire_once.
    window = std::make_unique<MainWindow>(
        *store, with_cloud ? &cloud : nullptr,
        main_window::MainWindowOptions{.require_login = require_login, .scheduler = &shots, .parts = &parts});
    return *window;
  }
  MainWindow& open_shown() {
    MainWindow& w = open_arrival();
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    return w;
  }
  EnteringRail& entering_rail() { return *dynamic_cast<EnteringRail*>(window->rail()); }
  // These casts answer null while there is no sheet or page, so tests assert on the result before
  // they use it.
  stand_ins::OnboardingSheet* sheet() { return dynamic_cast<stand_ins::OnboardingSheet*>(window->onboarding()); }
  CountingPage* page() { return dynamic_cast<CountingPage*>(window->whats_new_page()); }
  // Counts only the tries with exactly this delay. A try armed with another delay goes unnoticed
  // here, which is why some tests compare the full list from tries() instead.
  long tries_armed(int ms) const { return shots.armed("_maybe_onboard", ms); }
  // The delays of the tries armed and not yet fired.
  std::vector<int> tries() const {
    std::vector<int> out;
    for (const auto& shot : shots.shots)
      if (shot.what == "_maybe_onboard") out.push_back(shot.ms);
    return out;
  }
  std::optional<std::string> meta(const std::string& key) { return store->get_meta(key); }

  app_testing::RecordingCloud cloud;
  app_testing::RecordingScheduler shots;
  ArrivalParts parts;
};

// ---- The gate decides what is usable ----

TEST_F(Arrival, AClosedGateKeepsTheMenusOffAlsoWhenACriticalUpdateEnds) {
  parts.first_state = "login";
  MainWindow& w = open_arrival();
  auto enabled = [&w] {
    int on = 0;
    // Adding the bools counts the enabled actions, so zero means that not one lockable action is
    // on.
    for (QAction* a : w._lockable_actions()) on += a->isEnabled();
    return on;
  };
  EXPECT_FALSE(w.usable());
  EXPECT_EQ(enabled(), 0);  // the gate's usability applied at construction
  // The end of a critical update is the risky moment: turning the menus back on without asking the
  // gate would enable them behind the log-in screen.
  updates().set_critical(true);
  updates().set_critical(false);
  EXPECT_EQ(enabled(), 0);
  // The state changes before the signal goes out, so a handler that asks the gate again gets the
  // same answer as the signal carries.
  parts.gate->state_ = std::string(views::GATE_APP);
  QSignalSpy usable(&w, &MainWindow::usable_changed);
  emit parts.gate->usable_changed(true);
  EXPECT_TRUE(w.usable());
  EXPECT_EQ(usable.count(), 1);
  EXPECT_EQ(enabled(), static_cast<int>(w._lockable_actions().size()) - 2);  // Undo and Redo have nothing
}

// ---- When the set-up sheet opens ----

TEST_F(Arrival, EachBusyReasonHoldsTheSheetBackUntilItEnds) {
  struct Row {
    const char* what;
    // Each row starts its reason when called and returns the function that ends it, so the loop
    // can check the window both during and after the reason.
    std::function<std::function<void()>(Arrival&)> make_busy;  // answers how the reason ends
  };
  const Row rows[] = {
      {"hand-off", [](Arrival& f) {
         f.parts.gate->handoff = true;
         return std::function<void()>([&f] { f.parts.gate->handoff = false; });
       }},
      {"entrance", [](Arrival& f) {
         f.entering_rail().held = true;
         return std::function<void()>([&f] { f.entering_rail().held = false; });
       }},
      {"modal sheet", [](Arrival&) {
         // The returned function holds the shared pointer, so the dialog lives past this lambda
         // and is destroyed when the row's end_busy goes out of scope.
         auto dialog = std::make_shared<QDialog>();
         dialog->setModal(true);
         dialog->show();
         return std::function<void()>([dialog] { dialog->hide(); });
       }},
      {"critical update", [](Arrival& f) {
         f.updates().critical = true;
         return std::function<void()>([&f] { f.updates().critical = false; });
       }},
      {"update panel", [](Arrival& f) {
         f.updates().panel = true;
         return std::function<void()>([&f] { f.updates().panel = false; });
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The recorder and the parts outlive each row's window. Without clearing them, tries and
    // sheets of the previous row would be counted in this one.
    shots.shots.clear();
    parts.sheets = 0;
    open_shown();
    // The sheet is already due and the window is on screen, yet only the gate's arrival may start
    // the chain.
    EXPECT_EQ(tries_armed(MainWindow::ONBOARD_DELAY_MS), 0);  // nothing before the arrival
    emit parts.gate->arrived();
    EXPECT_EQ(tries_armed(MainWindow::ONBOARD_DELAY_MS), 1);
    const auto end_busy = row.make_busy(*this);
    // The first try finds the window busy and arms its successor. That new shot is not fired in
    // the same pass, so exactly one retry is left to look at.
    EXPECT_EQ(shots.fire_once("_maybe_onboard"), 1);
    EXPECT_EQ(window->onboarding(), nullptr);
    EXPECT_EQ(window->onboard_tries(), 1);
    EXPECT_EQ(tries(), std::vector<int>{MainWindow::ONBOARD_RETRY_MS});
    end_busy();
    shots.fire_once("_maybe_onboard");
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(parts.sheets, 1);
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_EQ(sheet()->windowModality(), Qt::WindowModal);  // opened without blocking
    // A try that opened the sheet must end the chain. A shot left over at either delay would mean
    // the window goes on trying behind an open sheet.
    EXPECT_EQ(tries_armed(MainWindow::ONBOARD_RETRY_MS), 0);
    EXPECT_EQ(tries_armed(MainWindow::ONBOARD_SLOW_MS), 0);
    sheet()->leave(views::OUTCOME_SKIPPED);
    window.reset();
  }
}

// The rail stays held, so each of the 60 tries fails and shows only which delay it chose for the
// next one.
TEST_F(Arrival, FiftyQuickTriesThenOneEveryTwoSecondsWithoutEnd) {
  open_shown();
  entering_rail().held = true;
  window->_on_arrived();
  std::vector<int> waits;
  for (int i = 0; i < 60; ++i) {
    // One pending try before and after each firing proves that the chain neither stops nor splits
    // in two.
    ASSERT_EQ(tries().size(), 1u);
    shots.fire_once("_maybe_onboard");
    ASSERT_EQ(tries().size(), 1u);
    // Entry i is the delay chosen by try i + 1. Try 50 still arms a quick retry, and try 51 is the
    // first to arm a slow one.
    waits.push_back(tries().front());
  }
  std::vector<int> expected(50, MainWindow::ONBOARD_RETRY_MS);
  // Growing the list fills only the new places, so it holds 50 quick delays followed by 10 slow
  // ones.
  expected.resize(60, MainWindow::ONBOARD_SLOW_MS);
  EXPECT_EQ(waits, expected);
  EXPECT_EQ(window->onboard_tries(), 60);
  // A new arrival starts counting again; its chain and the old one both run into test one.
  window->_on_arrived();
  EXPECT_EQ(window->onboard_tries(), 0);
  entering_rail().held = false;
  // Fires both pending tries. The first opens the sheet and the second has to find it there, or a
  // second sheet would be made and the count below would be 2.
  shots.fire_once("_maybe_onboard");
  EXPECT_NE(window->onboarding(), nullptr);
  EXPECT_EQ(parts.sheets, 1);
  EXPECT_TRUE(tries().empty());
}

TEST_F(Arrival, AWindowThatCannotTakeTheSheetEndsTheChainSilently) {
  struct Row {
    const char* what;
    bool cloud, login;
    // Runs after the window is open, because opening stores the due state again and would undo a
    // "done" written earlier.
    std::function<void(Arrival&)> prepare;
  };
  const Row rows[] = {
      {"done already", true, true,
       [](Arrival& f) { f.store->set_meta(std::string(onboarding::KEY), std::string(onboarding::DONE)); }},
      {"gate not open", true, true, [](Arrival& f) { f.parts.gate->state_ = "login"; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    shots.shots.clear();
    parts.gate = nullptr;
    open_arrival(row.cloud, row.login);
    window->show();
    if (row.prepare) row.prepare(*this);
    window->_on_arrived();
    shots.fire_once("_maybe_onboard");
    // Called directly as well, since an arrival may have armed nothing to fire. The try itself has
    // to refuse, whoever starts it.
    window->_maybe_onboard();
    EXPECT_EQ(window->onboarding(), nullptr);
    // Not waiting means that a later show will not start the chain again, unlike for a window that
    // was merely hidden.
    EXPECT_FALSE(window->onboard_waiting());
    EXPECT_TRUE(tries().empty());
    window.reset();
  }
  // Without a cloud (local mode) or a gate the window still takes the sheet once it arrives.
  for (const auto& [what, cloud, login] : {std::tuple{"no cloud", false, true}, std::tuple{"no gate", true, false}}) {
    SCOPED_TRACE(what);
    shots.shots.clear();
    // Cleared because the old gate went with its window, and the row without a log-in builds no
    // new one to replace the pointer.
    parts.gate = nullptr;
    open_arrival(cloud, login);
    window->show();
    window->_on_arrived();
    EXPECT_EQ(shots.fire_once("_maybe_onboard"), 1);
    EXPECT_NE(window->onboarding(), nullptr);
    window.reset();
  }
  // The arrival of a library that is done arms nothing at all.
  open_arrival();
  // Stored after the window was built, so the arrival has to read the library at that moment
  // rather than rely on what was there at construction.
  store->set_meta(std::string(onboarding::KEY), std::string(onboarding::DONE));
  emit parts.gate->arrived();
  EXPECT_TRUE(tries().empty());
  // Asked for directly (Settings' set up again), the sheet opens on any window.
  window.reset();
  // This window was neither shown nor reached by an arrival, and the sheet is due again. Opening
  // directly must not depend on the conditions the timed tries check.
  open_arrival(false);
  EXPECT_NE(window->open_onboarding(), nullptr);
}

TEST_F(Arrival, AHiddenWindowWaitsForItsShowThenTriesAfter400Ms) {
  open_arrival();
  emit parts.gate->arrived();
  shots.fire_once("_maybe_onboard");
  // A hidden window notes that it waits instead of polling, so no timer runs until it is shown.
  EXPECT_TRUE(window->onboard_waiting());
  EXPECT_TRUE(tries().empty());
  window->show();
  EXPECT_FALSE(window->onboard_waiting());
  EXPECT_EQ(tries(), std::vector<int>{400});
  window->hide();
  window->show();  // a show with nothing waiting arms nothing
  // Still a single entry: the first show cleared the waiting flag, so the second one adds no shot
  // beside the one already pending.
  EXPECT_EQ(tries(), std::vector<int>{400});
  EXPECT_EQ(window->onboarding(), nullptr);
  shots.fire_once("_maybe_onboard");
  EXPECT_NE(window->onboarding(), nullptr);
}

TEST_F(Arrival, OpeningTwiceRaisesTheOneSheetConnectedOnce) {
  open_shown();
  store->set_meta("theme", "aurora");
  auto* first = window->open_onboarding();
  EXPECT_EQ(window->open_onboarding(), first);
  EXPECT_EQ(parts.sheets, 1);
  ASSERT_NE(sheet(), nullptr);
  EXPECT_EQ(sheet()->parentWidget(), window.get());
  EXPECT_EQ(sheet()->read("theme"), "aurora");  // it reads the window's library
  emit store->preferences_changed({"theme"});
  // Exactly one refresh arrived. Had the second open connected the sheet again, the same change
  // would be listed twice.
  EXPECT_EQ(sheet()->refreshes, (std::vector<QStringList>{{"theme"}}));
  // Every choice reaches the library through the window's setter, once.
  using S = views::OnboardingSheetBase;
  struct Row {
    const char* what;
    std::function<void(S&)> act;
    std::string key, stored;
  };
  // The stored column is the text form the library keeps: true becomes "1", the time {17, 30}
  // becomes "17:30" and the number 45 becomes "45".
  const Row rows[] = {
      {"look", [](S& s) { emit s.tahoe_changed(true); }, "tahoe_look", "1"},
      {"theme", [](S& s) { emit s.theme_changed("sunrise"); }, "theme", "sunrise"},
      {"week start", [](S& s) { emit s.week_start_changed("sun@09"); }, "week_start", "sun@09"},
      {"due", [](S& s) { emit s.due_time_changed({17, 30}); }, "due_time", "17:30"},
      {"minutes", [](S& s) { emit s.default_minutes_changed(45); }, "default_minutes", "45"},
      {"push", [](S& s) { emit s.push_days_changed(3); }, "push_days", "3"},
      {"density", [](S& s) { emit s.card_density_changed("compact"); }, "card_density", "compact"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.act(*sheet());
    EXPECT_EQ(meta(row.key), row.stored);
  }
  EXPECT_TRUE(sheet()->isVisible());  // no choice closes it
}

TEST_F(Arrival, ClosingRecordsTheOutcomeAndReplaysTheEntranceAfterDoneOrDefaults) {
  struct Row {
    // An empty outcome stands for a sheet closed through done() without leave(). The library then
    // holds "0", so the set-up is still due, and no entrance is played.
    std::optional<std::string> outcome;  // nothing: closed without leaving
    const char* stored;
    std::vector<std::string> entrance;
  };
  const Row rows[] = {
      {views::OUTCOME_SKIPPED, "1", {}},
      {views::OUTCOME_DONE, "1", {"prepare", "play"}},
      {views::OUTCOME_DEFAULTS, "1", {"prepare", "play"}},
      {std::nullopt, "0", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.outcome.value_or("none"));
    open_shown();
    // A QPointer, because the sheet has to outlive the close for the checks below and then be seen
    // to disappear.
    QPointer<stand_ins::OnboardingSheet> closing = dynamic_cast<stand_ins::OnboardingSheet*>(window->open_onboarding());
    ASSERT_TRUE(closing);
    if (row.outcome) closing->leave(*row.outcome);
    else closing->done(QDialog::Rejected);
    EXPECT_EQ(window->onboarding(), nullptr);
    EXPECT_EQ(meta(std::string(onboarding::KEY)), row.stored);
    EXPECT_EQ(entering_rail().calls, row.entrance);
    // A sync after the close no longer reaches it, even before it is gone.
    ASSERT_TRUE(closing);
    emit store->preferences_changed({"theme"});
    EXPECT_TRUE(closing->refreshes.empty());
    // No event loop runs here, so the deferred deletion has to be delivered by hand before the
    // pointer can turn null.
    QCoreApplication::sendPostedEvents(closing, QEvent::DeferredDelete);
    EXPECT_FALSE(closing);
    window.reset();
  }
}

TEST_F(Arrival, AnOlderSheetClosingLeavesTheOpenOneInPlace) {
  open_shown();
  auto* open = window->open_onboarding();
  stand_ins::OnboardingSheet older(window.get(), {});
  // The handler is called with a sheet that is not the current one. It has to compare the two
  // before it forgets the open sheet, or a late close would drop the wrong one.
  window->_onboarding_closed(&older);
  EXPECT_EQ(window->onboarding(), open);
}

// ---- What's new over the app ----

const std::vector<release_notes::ReleaseNote> NOTES = {{"1.7.6", "## New\n- Faster board\n"}, {"1.7.5", "## Fixed\n- Fixed reminders\n"}};

TEST_F(Arrival, WhatsNewAddsOnePageAndReusesIt) {
  MainWindow& w = open_arrival(false);
  QStackedWidget* stack = w.stack();
  // The one page at the start is the app itself; What's new is added only when first asked for.
  ASSERT_EQ(stack->count(), 1);
  auto* shown = w.show_whats_new(NOTES, "1.7.4");
  EXPECT_EQ(stack->count(), 2);
  EXPECT_EQ(stack->currentWidget(), shown);  // a hidden stack switches at once
  ASSERT_EQ(page(), shown);
  EXPECT_EQ(page()->notes.size(), 2u);
  EXPECT_EQ(page()->since, "1.7.4");
  emit page()->continued();
  EXPECT_EQ(w.show_whats_new({NOTES.front()}, std::nullopt), shown);
  EXPECT_EQ(stack->count(), 2);
  EXPECT_EQ(parts.pages, 1);
  // Each call replaces both the notes and the version. The "1.7.4" of the first call must not
  // linger when the second one names none.
  EXPECT_EQ(page()->since, std::nullopt);
  EXPECT_EQ(page()->notes.size(), 1u);
}

TEST_F(Arrival, ContinueMarksTheNotesSeenOnceAndGoesBackOnlyWhenStillCurrent) {
  struct Row {
    const char* what;
    bool moved_on;
    bool with_on_done;
  };
  const Row rows[] = {{"plain", false, true}, {"moved on", true, true}, {"no on_done", false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MainWindow& w = open_arrival(false);
    int done = 0;
    auto* shown = w.show_whats_new(NOTES, "1.7.4", row.with_on_done ? std::function<void()>([&done] { ++done; })
                                                                     : std::function<void()>());
    // A second page to move to, owned by the stack once added. Being added does not make it
    // current, so only the row that moved on switches to it.
    auto* other = new QWidget;
    w.stack()->addWidget(other);
    if (row.moved_on) w.stack()->setCurrentWidget(other);
    EXPECT_EQ(meta(std::string(release_notes::SEEN_KEY)), std::nullopt);  // not before Continue
    emit shown->continued();
    EXPECT_EQ(meta(std::string(release_notes::SEEN_KEY)), std::string(identity::VERSION));
    // Someone who has already gone to another page stays there; only a What's new page still in
    // front gives way to the app.
    EXPECT_EQ(w.stack()->currentWidget(), row.moved_on ? other : w.app_root());
    EXPECT_EQ(done, row.with_on_done ? 1 : 0);
    // Its handler is gone: a second Continue neither writes nor runs on_done.
    store->set_meta(std::string(release_notes::SEEN_KEY), "1.0.0");
    emit shown->continued();
    EXPECT_EQ(meta(std::string(release_notes::SEEN_KEY)), "1.0.0");
    EXPECT_EQ(done, row.with_on_done ? 1 : 0);
    window.reset();
    // The library outlives the window, so the key is removed for the next row, which again expects
    // nothing stored before Continue.
    store->set_meta(std::string(release_notes::SEEN_KEY), std::nullopt);
  }
}

TEST_F(Arrival, OnAShownWindowBothWaysCrossfadeIn300MsAndFocusWaitsForThePanel) {
  MainWindow& w = open_shown();
  // The fades of the snapshots laid over the stack.
  auto fades = [&w] {
    std::vector<int> out;
    // Only labels directly on the stack are taken as covers; labels inside the pages are left out.
    // Each animation below a cover gives its duration in milliseconds.
    for (auto* cover : w.stack()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      for (auto* a : cover->findChildren<QPropertyAnimation*>()) out.push_back(a->duration());
    return out;
  };
  updates().panel = true;
  auto* shown = w.show_whats_new(NOTES);
  EXPECT_EQ(w.stack()->currentWidget(), shown);
  EXPECT_EQ(fades(), std::vector<int>{300});
  EXPECT_EQ(page()->focused, 0);
  emit shown->continued();
  EXPECT_EQ(w.stack()->currentWidget(), w.app_root());
  // The events have not been run in between, so the first cover is still there and both fades are
  // listed.
  EXPECT_EQ(fades(), (std::vector<int>{300, 300}));
  updates().panel = false;
  w.show_whats_new(NOTES);
  // At least one, not exactly one: the page may be asked for focus more than once on its way in.
  EXPECT_GE(page()->focused, 1);
}

// Continue pressed by keys: the keyboard goes on to the app's first stop on its page, not back to
// the sidebar row that had it before the page came.
TEST_F(Arrival, AfterWhatsNewTheKeyboardStartsOnTheAppsPageNotTheSidebar) {
  MainWindow& w = open_shown();
  QApplication::setActiveWindow(&w);
  // Keyboard focus is only given in an active window, so without this wait the focus checks would
  // say nothing about the page change.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  auto* row = new QPushButton(QStringLiteral("All tasks"), w.rail());
  auto* first = new QPushButton(QStringLiteral("First card"), w.board());
  row->show();
  first->show();
  // The sidebar row gets the focus first, so simply restoring the earlier focus would land on it
  // and fail the test.
  row->setFocus(Qt::TabFocusReason);
  auto* shown = w.show_whats_new(NOTES);
  auto* go_on = new QPushButton(QStringLiteral("Continue"), shown);
  go_on->show();
  // As a person's keys come: each step once the last has been drawn.
  QTest::qWait(50);
  go_on->setFocus(Qt::TabFocusReason);
  QTest::qWait(50);
  ASSERT_EQ(QApplication::focusWidget(), go_on);
  emit shown->continued();
  // The focus may move only after the page change has been worked off, so this waits up to two
  // seconds. On failure it prints the button that has the focus instead.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == first; }, 2000))
      << (qobject_cast<QPushButton*>(QApplication::focusWidget())
              ? qobject_cast<QPushButton*>(QApplication::focusWidget())->text().toStdString()
              : std::string("not on a button"));
}

// ---- The release notes ----

TEST_F(Arrival, TheReleaseNotesRunOverTheWindowOrTheSettingsSheet) {
  MainWindow& w = open_arrival(false);
  // Compared again after the run: reading the notes from here must not mark them seen, unlike
  // Continue on the What's new page.
  const auto seen = meta(std::string(release_notes::SEEN_KEY));
  w.show_release_notes();
  EXPECT_EQ(parts.notes_runs, 1);
  EXPECT_EQ(parts.notes_parents, std::vector<QWidget*>{&w});
  EXPECT_FALSE(parts.notes_dialog);  // gone once it has run
  EXPECT_EQ(meta(std::string(release_notes::SEEN_KEY)), seen);
  // The Settings sheet's "What's new" runs it over the sheet.
  settings_dialog::SettingsDialog settings(&w, {});
  settings.show_release_notes();
  EXPECT_EQ(parts.notes_runs, 2);
  EXPECT_EQ(parts.notes_parents.back(), &settings);
  // A sheet of no window runs nothing.
  QWidget stray;
  main_window::run_release_notes(&stray);
  main_window::run_release_notes(nullptr);
  // Neither a widget outside any main window nor a null pointer may run the dialog or crash, so
  // the count stays at 2.
  EXPECT_EQ(parts.notes_runs, 2);
}

TEST(StandInSheets, LeaveOnceAndListTheNotes) {
  stand_ins::OnboardingSheet sheet(nullptr, {});
  QSignalSpy finished(&sheet, &QDialog::finished);
  sheet.open();
  sheet.leave(views::OUTCOME_DONE);
  // The second leave has to be ignored: the first outcome stays and finished is not sent again.
  sheet.leave(views::OUTCOME_SKIPPED);
  EXPECT_EQ(sheet.outcome(), views::OUTCOME_DONE);
  EXPECT_EQ(finished.count(), 1);
  stand_ins::OnboardingSheet escaped(nullptr, {});
  escaped.open();
  escaped.reject();
  EXPECT_EQ(escaped.outcome(), views::OUTCOME_SKIPPED);
  // Escape counts as skipping, so the result is Accepted although reject() was called.
  EXPECT_EQ(escaped.result(), QDialog::Accepted);

  stand_ins::WhatsNewPage page;
  QSignalSpy continued(&page, &views::WhatsNewPageBase::continued);
  page.set_notes(NOTES, "1.7.4");
  page.continue_button->click();
  EXPECT_EQ(continued.count(), 1);
}

}  // namespace
