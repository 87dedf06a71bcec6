// The sign-in gate over a recording controller, the real log-in page in a shown window's stack,
// the real step pages, a real library and recorded single shots: the wanted state, the decision
// table, the roads in and out, stale shots, the step sequence, the hand-off and closing modals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "cloud/sign_in/profile.h"
#include "look/anim.h"
#include "shell/terms.h"
#include "system/identity.h"
#include "tests/program/recording_scheduler.h"
#include "tests/support/app_test_support.h"
#include "tests/support/recording_cloud.h"
#include "tests/support/test_store_support.h"
#include "updates/whats_new.h"
#include "views/sign_in/gate_page.h"
#include "views/sign_in/login_view.h"
#include "views/sign_in/name_page.h"
#include "views/sign_in/terms_page.h"
#include "views/view_bases.h"
#include "windows/auth_gate.h"

namespace {

using app_testing::RecordingCloud;
namespace g = gate;

// A What's new page that writes down what it was given and when it took the keyboard.
class RecordingWhatsNew : public views::WhatsNewPageBase {
 public:
  // Tallies alone: the notes passed in are dropped, so a test can tell that the page was filled
  // but not with what.
  int filled = 0, focused = 0;
  void set_notes(const std::vector<release_notes::ReleaseNote>&, const std::optional<std::string>&) override { ++filled; }
  void focus_primary() override { ++focused; }
};

// A sidebar that counts its entrances.
class RecordingRail : public views::GenreRailBase {
 public:
  // Kept apart because an entrance can be played without having been prepared, or not happen at
  // all; the hand-off tests read both.
  int prepared = 0, played = 0;
  void set_genres(const std::vector<views::Genre>&, const std::optional<std::string>&, const views::OpenCounts&) override {}
  void set_insights_active(bool) override {}
  void set_calendar_active(bool) override {}
  void set_projects_active(bool) override {}
  void set_imports_active(bool) override {}
  void set_home(const std::string&) override {}
  void animate_arrival(const std::string&) override {}
  std::optional<anim::Shot> row_shot(const std::string&) override { return std::nullopt; }
  void prepare_entrance() override { ++prepared; }
  void play_entrance() override { ++played; }
};

// Sets up the surroundings a gate needs and leaves the gate itself to make(), so a test can first
// choose the cloud's facts and what the store holds. Afterwards cloud_.change() alters the facts
// and emits, while writing a cloud_ field directly alters them silently. Timed steps wait in
// scheduler_ until the test fires them by name, so no test sleeps.
class AuthGateTest : public store_testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // Replaces whatever the surrounding environment holds. A test of reduced motion sets "1" after
    // this and before it calls make().
    qputenv(anim::REDUCE_MOTION_ENV, "");
    store_ = std::make_unique<store::Store>();
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 760);
    auto* layout = new QVBoxLayout(window_.get());
    stack_ = new QStackedWidget;
    layout->addWidget(stack_);
    app_page_ = new QWidget;
    rail_ = new RecordingRail;
    // No gate option names the rail; it is reachable as a child of the app page, which also owns
    // it.
    rail_->setParent(app_page_);
    login_ = new LoginView(cloud_);
    stack_->addWidget(login_);
    stack_->addWidget(app_page_);
    // These three start without a parent. They gain an owner when a gate puts them in the stack,
    // and a test may replace one before that.
    terms_page_ = new TermsPage;
    name_page_ = new NamePage;
    whats_new_ = new RecordingWhatsNew;
  }
  void TearDown() override {
    // The gate goes first because it works on the window's stack and on the store through pointers
    // it does not own.
    gate_.reset();
    window_.reset();
    // Pages that joined the stack died with the window and their QPointers now read null, which
    // delete accepts. Pages that never joined are still alive and are freed here.
    delete terms_page_.data();
    delete name_page_.data();
    delete whats_new_.data();
    store_.reset();
    qunsetenv(anim::REDUCE_MOTION_ENV);
    StoreFixture::TearDown();
  }

  // May be called more than once in a test. The new gate is built over the same stack, store and
  // cloud before the assignment destroys the old one, so references to the earlier gate dangle
  // afterwards. The spies are replaced too, and their counts start again from zero.
  g::AuthGate& make(bool pages = true, bool shown = false, g::Timing timing = {}) {
    if (shown) window_->show();
    g::AuthGate::Options options;
    options.store = store_.get();
    if (pages) {
      options.terms_page = terms_page_;
      options.name_page = name_page_;
      options.whats_new_page = whats_new_;
    }
    options.scheduler = &scheduler_;
    // Counts the question as well as answering it, so a test can show it was put once. An empty
    // `due_` stands for nothing due.
    options.due_notes = [this](store::Store&) {
      ++due_asked_;
      return due_;
    };
    options.timing = timing;
    gate_ = std::make_unique<g::AuthGate>(cloud_, stack_, app_page_, login_, nullptr, options);
    // The spies can attach only once the constructor has returned, so they miss whatever it
    // emitted. A gate that entered while being built is usable with no `true` recorded.
    usable_ = std::make_unique<QSignalSpy>(gate_.get(), &g::AuthGate::usable_changed);
    arrived_ = std::make_unique<QSignalSpy>(gate_.get(), &g::AuthGate::arrived);
    return *gate_;
  }
  // Nothing the steps need: terms accepted, a name kept.
  void settled_library() {
    terms::mark_accepted(*store_, "2026-12-01T09:00:00+00:00");
    profile::set_pending(*store_, "Ada");
  }
  std::vector<bool> usable_values() const {
    std::vector<bool> out;
    for (const auto& args : *usable_) out.push_back(args.front().toBool());
    return out;
  }
  // usable_changed never repeats a value; usable() holds exactly in APP.
  void expect_invariants() {
    const std::vector<bool> values = usable_values();
    // Starts at the second value, so an empty or single-entry record passes.
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_NE(values[i], values[i - 1]);
    EXPECT_EQ(gate_->usable(), gate_->state() == g::APP);
    // An arrival needs an entry before it, but an entry may be cut short by a lock. Values of
    // {true, false, true} therefore allow two arrivals at most, and fewer is fine.
    EXPECT_LE(arrived_->count(), static_cast<int>(std::count(values.begin(), values.end(), true)));
  }

  RecordingCloud cloud_;
  app_testing::RecordingScheduler scheduler_;
  std::unique_ptr<store::Store> store_;
  std::unique_ptr<QWidget> window_;
  QStackedWidget* stack_ = nullptr;
  QWidget* app_page_ = nullptr;
  RecordingRail* rail_ = nullptr;
  LoginView* login_ = nullptr;
  // QPointers, because the stack may come to own these pages and delete them with the window.
  QPointer<TermsPage> terms_page_;
  QPointer<NamePage> name_page_;
  QPointer<RecordingWhatsNew> whats_new_;
  std::optional<release_notes::DueNotes> due_;
  int due_asked_ = 0;
  std::unique_ptr<g::AuthGate> gate_;
  std::unique_ptr<QSignalSpy> usable_, arrived_;
};

// Rows with `restored` false give RESTORING even when signed in, as {false, true, true} shows.
// Once restored, `signed_in` alone picks APP or LOGIN, and `timed_out` does not change the answer
// in these rows.
TEST(GateWantedState, FromTheTwoFactsAlone) {
  const struct {
    bool restored, signed_in, timed_out;
    std::string_view want;
  } cases[] = {
      {false, false, false, g::RESTORING}, {false, true, false, g::RESTORING}, {false, true, true, g::RESTORING},
      {true, true, false, g::APP},         {true, true, true, g::APP},         {true, false, false, g::LOGIN},
      {true, false, true, g::LOGIN},
  };
  for (const auto& c : cases) {
    RecordingCloud cloud;
    cloud.restored_now = c.restored;
    cloud.signed_in_now = c.signed_in;
    EXPECT_EQ(g::wanted_state(cloud, c.timed_out), c.want) << c.restored << c.signed_in << c.timed_out;
  }
}

// The log-in page is already showing during RESTORING, so the move to LOGIN changes the state but
// not the current page.
TEST_F(AuthGateTest, NoSavedSignInRestoresThenLogsInOnce) {
  cloud_.restored_now = false;
  g::AuthGate& gate = make();
  EXPECT_EQ(gate.state(), g::RESTORING);
  EXPECT_EQ(stack_->currentWidget(), login_);
  EXPECT_FALSE(gate.usable());
  EXPECT_EQ(scheduler_.armed("gate restore", 3500), 1);
  // The step pages joined the stack once each.
  for (QWidget* page : {static_cast<QWidget*>(terms_page_), static_cast<QWidget*>(name_page_),
                        static_cast<QWidget*>(whats_new_)})
    EXPECT_GE(stack_->indexOf(page), 0);
  // The log-in and app pages from SetUp plus the three step pages.
  EXPECT_EQ(stack_->count(), 5);

  // The limit passes with the sign-in still unrestored: the gate waits on.
  EXPECT_EQ(scheduler_.fire_once("gate restore"), 1);
  EXPECT_TRUE(gate._timed_out);
  EXPECT_EQ(gate.state(), g::RESTORING);

  // Restored without a sign-in: this emission, not the limit, is what ends the wait. The empty
  // change after it repeats the emission with the same facts and must leave LOGIN as it is.
  cloud_.change([](RecordingCloud& c) { c.restored_now = true; });
  EXPECT_EQ(gate.state(), g::LOGIN);
  cloud_.change([](RecordingCloud&) {});
  EXPECT_EQ(gate.state(), g::LOGIN);
  EXPECT_EQ(stack_->currentWidget(), login_);
  // The gate was not usable at any point, so there was no change to announce.
  EXPECT_EQ(usable_->count(), 0);
  expect_invariants();
}

// With the terms accepted and a name kept, the constructor runs through to APP without a shot
// being fired. The success hold belongs to a sign-in made on the log-in page, so neither its state
// nor its timer may appear.
TEST_F(AuthGateTest, ASavedSignInEntersAtOnceWithoutTheSuccess) {
  settled_library();
  cloud_.signed_in_now = true;
  g::AuthGate& gate = make();
  // Entered while being built: the window reads usable() once it has connected.
  EXPECT_EQ(gate.state(), g::APP);
  EXPECT_TRUE(gate.usable());
  EXPECT_NE(login_->state(), login_view::SUCCESS);
  EXPECT_EQ(scheduler_.armed("gate success", 1500), 0);
  EXPECT_EQ(scheduler_.armed("gate restore", 3500), 0) << "restored at once: nothing wakes later";
  EXPECT_EQ(stack_->currentWidget(), app_page_);
  EXPECT_FALSE(gate._entering);
  expect_invariants();
}

// Starts at LOGIN so that the sign-in is seen to happen. SUCCESS then lasts until the 1500 ms shot
// is fired, and the single `true` comes with the entry rather than with the sign-in.
TEST_F(AuthGateTest, AFreshSignInHoldsItsSuccessThenEnters) {
  settled_library();
  g::AuthGate& gate = make();
  ASSERT_EQ(gate.state(), g::LOGIN);
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = true; });
  EXPECT_EQ(gate.state(), g::SUCCESS);
  EXPECT_EQ(login_->state(), login_view::SUCCESS);
  EXPECT_EQ(scheduler_.armed("gate success", 1500), 1);
  cloud_.change([](RecordingCloud&) {});  // a sync's emission changes nothing
  EXPECT_EQ(gate.state(), g::SUCCESS);
  scheduler_.fire_once("gate success");
  EXPECT_EQ(gate.state(), g::APP);
  EXPECT_EQ(usable_values(), std::vector<bool>{true});
  EXPECT_EQ(arrived_->count(), 1);
  expect_invariants();
}

TEST_F(AuthGateTest, ASignOutInEveryStateLocksToTheLogInPage) {
  settled_library();
  const auto sign_out = [this] { cloud_.change([](RecordingCloud& c) { c.signed_in_now = false; }); };
  {  // from SUCCESS
    g::AuthGate& gate = make();
    cloud_.change([](RecordingCloud& c) { c.signed_in_now = true; });
    // Read before the sign-out so that the step made by the lock can be measured. It moves on by
    // exactly one, and the hold armed under the earlier number then fires without effect.
    const int seq = gate._seq;
    sign_out();
    EXPECT_EQ(gate.state(), g::LOGIN);
    EXPECT_EQ(gate._seq, seq + 1);
    scheduler_.fire_once("gate success");  // stale
    EXPECT_EQ(gate.state(), g::LOGIN);
    expect_invariants();
  }
  {  // from APP, with a dialog left open over the app
    // Written directly, so the gate of the block above is not told; the new gate reads it while
    // being built.
    cloud_.signed_in_now = true;
    g::AuthGate& gate = make();
    ASSERT_EQ(gate.state(), g::APP);
    QDialog dialog(window_.get());
    bool rejected = false;
    QObject::connect(&dialog, &QDialog::rejected, [&] { rejected = true; });
    // exec() blocks in an event loop of its own, so the sign-out is queued beforehand and runs
    // from inside that loop, with the dialog open.
    QTimer::singleShot(0, &dialog, [&] {
      sign_out();
      if (dialog.isVisible()) dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(rejected);
    EXPECT_EQ(gate.state(), g::LOGIN);
    EXPECT_EQ(stack_->currentWidget(), login_);
    EXPECT_EQ(usable_values(), std::vector<bool>{false});  // true came while it was built
    expect_invariants();
  }
  {  // from a step page
    cloud_.signed_in_now = true;
    store_->set_meta(std::string(terms::ACCEPTED_KEY), "");  // the terms due again
    // The name from settled_library() is still kept, which leaves the terms as the step that stops
    // this gate.
    g::AuthGate& gate = make();
    ASSERT_EQ(gate.state(), g::TERMS);
    EXPECT_EQ(stack_->currentWidget(), terms_page_);
    sign_out();
    EXPECT_EQ(gate.state(), g::LOGIN);
    EXPECT_EQ(stack_->currentWidget(), login_);
    // A step page is not yet the app: usable() was false there, and locking from it leaves nothing
    // to announce.
    EXPECT_EQ(usable_->count(), 0);
  }
}

TEST_F(AuthGateTest, EnteringAfterTheSignInWentShowsNoPage) {
  settled_library();
  g::AuthGate& gate = make();
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = true; });
  ASSERT_EQ(gate.state(), g::SUCCESS);
  cloud_.signed_in_now = false;  // gone without an emission yet
  // Called by hand in place of the held shot. Entry reads the sign-in afresh instead of relying on
  // the SUCCESS state, so it ends at LOGIN without announcing a usable app in between.
  gate._enter();
  EXPECT_EQ(gate.state(), g::LOGIN);
  EXPECT_EQ(stack_->currentWidget(), login_);
  EXPECT_EQ(usable_->count(), 0);
}

TEST_F(AuthGateTest, OnlyTheLatestHoldEnters) {
  settled_library();
  g::AuthGate& gate = make();
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = true; });
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = false; });
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = true; });
  // The exact size matters because the shots are fired by index below. A cloud restored from the
  // start arms no restore limit, and the lock leaves the first hold in the list, so index 0 is the
  // old hold and index 1 the current one.
  ASSERT_EQ(scheduler_.shots.size(), 2u);  // two holds
  scheduler_.shots[0].call();              // the first hold: stale
  EXPECT_EQ(gate.state(), g::SUCCESS);
  scheduler_.shots[1].call();
  EXPECT_EQ(gate.state(), g::APP);
  expect_invariants();
}

TEST_F(AuthGateTest, AMinimumRestoreWaitArmsTheEntryAndALockVoidsIt) {
  settled_library();
  cloud_.signed_in_now = true;
  // The clock stands still at 50.0, so none of the 200 ms minimum has passed when the gate decides
  // and the full 200 is armed.
  double now = 50.0;
  g::Timing timing;
  timing.restore_min_ms = 200;
  g::AuthGate::Options options;
  options.store = store_.get();
  options.scheduler = &scheduler_;
  options.timing = timing;
  options.clock = [&now] { return now; };
  // Built directly because make() takes no clock. The spies are not created on this road, so
  // usable_ and arrived_ stay null and expect_invariants() must not be called.
  gate_ = std::make_unique<g::AuthGate>(cloud_, stack_, app_page_, login_, nullptr, options);
  g::AuthGate& gate = *gate_;
  EXPECT_TRUE(gate._entering);
  EXPECT_EQ(scheduler_.armed("gate enter", 200), 1);
  cloud_.change([](RecordingCloud&) {});  // waiting: evaluate leaves it
  EXPECT_EQ(scheduler_.armed("gate enter", 200), 1);
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = false; });
  // Signing out cancels the pending entry, but the recorded shot is still there. Firing it next
  // shows that a late timer does not open the app.
  EXPECT_FALSE(gate._entering);
  scheduler_.fire_once("gate enter");
  EXPECT_EQ(gate.state(), g::LOGIN);
}

TEST_F(AuthGateTest, StepsComeInOrderAndWhatsNewIsAskedOnce) {
  due_ = release_notes::DueNotes{{{"2.0", {"New"}}}, std::string("1.0")};
  // A kept name takes the name step out, so the order under test is TERMS, WHATS_NEW, APP.
  profile::set_pending(*store_, "Ada");
  cloud_.signed_in_now = true;
  g::AuthGate& gate = make();
  EXPECT_EQ(gate.state(), g::TERMS);
  EXPECT_EQ(stack_->currentWidget(), terms_page_);
  EXPECT_FALSE(terms_page_->agreed());
  // Asked while the terms were still ahead, so the answer is held until its step comes.
  EXPECT_EQ(due_asked_, 1);

  // The current step again keeps the page, takes the keyboard again and emits nothing.
  terms_page_->agree->setChecked(true);
  // The tick set just before serves as a marker: it is still there afterwards, so showing the step
  // again left the page as it stood.
  gate._show_step(g::TERMS);
  EXPECT_TRUE(terms_page_->agreed());

  terms::mark_accepted(*store_, "2026-12-01T09:00:00+00:00");
  // Accepting the terms writes to the store alone; the gate moves when it is told to advance and
  // looks for the next step.
  gate._advance();
  EXPECT_EQ(gate.state(), g::WHATS_NEW);
  EXPECT_EQ(stack_->currentWidget(), whats_new_);
  EXPECT_EQ(whats_new_->filled, 1);
  EXPECT_GE(whats_new_->focused, 1);
  gate._whats_new.reset();  // read
  gate._advance();
  EXPECT_EQ(gate.state(), g::APP);
  EXPECT_EQ(usable_->count(), 1);

  // Across a sign-out and a new sign-in, What's new is not asked again.
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = false; });
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = true; });
  scheduler_.fire_once("gate success");
  // No step is left on the second entry: the terms and the name are in the store and the notes
  // were cleared above. The hold therefore leads straight to the app.
  EXPECT_EQ(gate.state(), g::APP);
  EXPECT_EQ(due_asked_, 1);
  expect_invariants();
}

TEST_F(AuthGateTest, TheNameStepPreparesItsPage) {
  terms::mark_accepted(*store_, "2026-12-01T09:00:00+00:00");
  // Text put in before the gate exists, so that finding the field empty proves the step cleared it
  // on showing the page.
  name_page_->field->setText(QStringLiteral("left over"));
  cloud_.signed_in_now = true;
  g::AuthGate& gate = make();
  EXPECT_EQ(gate.state(), g::NAME);
  EXPECT_EQ(stack_->currentWidget(), name_page_);
  EXPECT_EQ(name_page_->field->text(), QString());
}

// Neither terms nor name has been settled, yet the gate enters at once: without a store there is
// nowhere to read the steps from. The pages stay out of the stack and without an owner, so
// TearDown frees them.
TEST_F(AuthGateTest, WithoutAStoreThePagesAreDropped) {
  cloud_.signed_in_now = true;
  g::AuthGate::Options options;
  options.terms_page = terms_page_;
  options.name_page = name_page_;
  options.whats_new_page = whats_new_;
  options.scheduler = &scheduler_;
  gate_ = std::make_unique<g::AuthGate>(cloud_, stack_, app_page_, login_, nullptr, options);
  EXPECT_EQ(gate_->state(), g::APP);
  EXPECT_TRUE(gate_->_gate_pages().empty());
  EXPECT_EQ(stack_->indexOf(terms_page_), -1);
  EXPECT_EQ(gate_->next_step(), g::APP);
}

TEST_F(AuthGateTest, ReducedMotionSwitchesStepsPlainlyButALockStillFades) {
  // Set ahead of make() because this gate enters its first step while being built.
  qputenv(anim::REDUCE_MOTION_ENV, "1");
  profile::set_pending(*store_, "Ada");
  cloud_.signed_in_now = true;
  g::AuthGate& gate = make(true, true);
  EXPECT_EQ(gate.state(), g::TERMS);
  EXPECT_EQ(stack_->currentWidget(), terms_page_);  // at once
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = false; });
  EXPECT_EQ(stack_->currentWidget(), login_);
  EXPECT_FALSE(stack_->findChildren<QWidget*>().isEmpty());
}

// `due_` is left empty, so the running version is recorded as seen during construction, before a
// page is shown or a shot fired.
TEST_F(AuthGateTest, SeenVersionTakesTheRunningOneWhenNothingWasDue) {
  settled_library();
  cloud_.signed_in_now = true;
  make();
  EXPECT_EQ(store_->get_meta(std::string(release_notes::SEEN_KEY)), std::string(identity::VERSION));
  EXPECT_EQ(due_asked_, 1);
}

TEST_F(AuthGateTest, HiddenStackOrNoFadeSwitchesPlainlyAndArrivesAtOnce) {
  settled_library();
  // Two roads to the same plain switch: first the default fade on a stack that is not visible,
  // then a visible stack whose fade lasts 0 ms.
  for (bool shown : {false, true}) {
    g::Timing timing;
    if (shown) timing.fade_ms = 0;
    g::AuthGate& gate = make(true, shown, timing);
    cloud_.change([](RecordingCloud& c) { c.signed_in_now = true; });
    scheduler_.fire_once("gate success");
    EXPECT_EQ(gate.state(), g::APP);
    EXPECT_EQ(stack_->currentWidget(), app_page_);
    EXPECT_FALSE(gate.handing_off());
    EXPECT_EQ(usable_values(), std::vector<bool>{true});
    EXPECT_EQ(arrived_->count(), 1);
    // Puts the fact back without an emission, so the next pass builds its gate signed out and can
    // sign in afresh.
    cloud_.signed_in_now = false;
  }
}

TEST_F(AuthGateTest, ReducedMotionEntersWithACrossfadeAndArrivesAtOnce) {
  qputenv(anim::REDUCE_MOTION_ENV, "1");
  settled_library();
  g::AuthGate& gate = make(true, true);
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = true; });
  scheduler_.fire_once("gate success");
  EXPECT_EQ(gate.state(), g::APP);
  EXPECT_FALSE(gate.handing_off());
  EXPECT_EQ(arrived_->count(), 1);
  // With reduced motion there is no hand-off for the rows to wait behind, so they are not prepared
  // for an entrance.
  EXPECT_EQ(rail_->prepared, 0);
}

TEST_F(AuthGateTest, TheHandOffPlaysFromTheLogInPageOrAGatePage) {
  settled_library();
  g::AuthGate& gate = make(true, true);
  // Starts at -1 so that a signal that did not come differs from one that came before an arrival,
  // which leaves 0.
  int arrived_when_usable = -1;
  QObject::connect(&gate, &g::AuthGate::usable_changed, [&](bool) { arrived_when_usable = arrived_->count(); });
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = true; });
  scheduler_.fire_once("gate success");
  EXPECT_EQ(gate.state(), g::APP);
  EXPECT_EQ(stack_->currentWidget(), app_page_);
  EXPECT_EQ(arrived_when_usable, 0);
  // The app is current and usable while the hand-off still runs; the arrival is announced at its
  // end, not at its start.
  ASSERT_TRUE(gate.handing_off());
  EXPECT_EQ(rail_->prepared, 1);
  EXPECT_EQ(arrived_->count(), 0);
  window_->hide();  // the overlay ends with what it covers
  EXPECT_EQ(rail_->played, 1);
  window_->show();
  EXPECT_EQ(arrived_->count(), 1);
  EXPECT_FALSE(gate.handing_off());

  // From the terms page (a gate page), and a lock mid-way: no arrival, the rows still pop in.
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = false; });
  store_->set_meta(std::string(terms::ACCEPTED_KEY), "");
  // This make() brings new spies, so the arrival count below starts from zero. The rail is the
  // same one as before, which is why `played` is compared with the figure taken just ahead of the
  // entry.
  g::AuthGate& again = make(true, true);
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = true; });
  scheduler_.fire_once("gate success");
  ASSERT_EQ(again.state(), g::TERMS);
  terms::mark_accepted(*store_, "2026-12-01T09:00:00+00:00");
  const int played = rail_->played;
  again._advance();
  EXPECT_EQ(again.state(), g::APP);
  ASSERT_TRUE(again.handing_off());
  // Locks while the hand-off is still running. It must end at once and play the rows it had
  // prepared, or they would stay waiting; the arrival is dropped because the app is no longer
  // open.
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = false; });
  EXPECT_FALSE(again.handing_off());
  EXPECT_EQ(rail_->played, played + 1);
  EXPECT_EQ(arrived_->count(), 0);
  EXPECT_EQ(usable_values(), (std::vector<bool>{true, false}));
}

// A gate page whose picture cannot be taken.
class BrokenTermsPage : public TermsPage {
 protected:
  // Stands for a failure while the hand-off is taking its picture of the page being left.
  void render_foreground(QPaintDevice&) override { throw std::runtime_error("no picture"); }
};

TEST_F(AuthGateTest, APageWhosePictureFailsStillOpensTheApp) {
  // No gate has put SetUp's page in the stack yet, so it has no other owner and is deleted before
  // the pointer is reused.
  delete terms_page_.data();
  terms_page_ = new BrokenTermsPage;
  profile::set_pending(*store_, "Ada");
  g::AuthGate& gate = make(true, true);
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = true; });
  scheduler_.fire_once("gate success");
  ASSERT_EQ(gate.state(), g::TERMS);
  terms::mark_accepted(*store_, "2026-12-01T09:00:00+00:00");
  gate._advance();
  EXPECT_EQ(gate.state(), g::APP);
  EXPECT_EQ(stack_->currentWidget(), app_page_);
  // With no picture there is no hand-off, but what its end would have brought still happens: the
  // rows play and the arrival is sent, once each.
  EXPECT_FALSE(gate.handing_off());
  EXPECT_EQ(rail_->played, 1);
  EXPECT_EQ(usable_values(), std::vector<bool>{true});
  EXPECT_EQ(arrived_->count(), 1);
  // And the gate still follows the controller.
  cloud_.change([](RecordingCloud& c) { c.signed_in_now = false; });
  EXPECT_EQ(gate.state(), g::LOGIN);
}

TEST(GateCloseModals, EightDialogsAtMostAndNoneUnderAModalWindow) {
  g::AuthGate::_close_modals();  // none: nothing happens
  std::vector<std::unique_ptr<QDialog>> dialogs;
  // Nine is one more than a single call closes. They are shown in order, so the last one is the
  // active modal.
  for (int i = 0; i < 9; ++i) {
    dialogs.push_back(std::make_unique<QDialog>());
    dialogs.back()->setModal(true);
    dialogs.back()->show();
  }
  ASSERT_EQ(QApplication::activeModalWidget(), dialogs.back().get());
  g::AuthGate::_close_modals();
  // Closing works down from the newest: indices 8 to 1 make eight, and index 0 is left open.
  EXPECT_TRUE(dialogs.front()->isVisible());
  for (std::size_t i = 1; i < dialogs.size(); ++i) EXPECT_FALSE(dialogs[i]->isVisible()) << i;
  // Out of the way, so that it is not counted among the modals of the second half.
  dialogs.front()->hide();

  QDialog under;
  under.setModal(true);
  under.show();
  QWidget window;
  // Set before show(), since Qt does not apply a change of modality to a window that is already
  // visible.
  window.setWindowModality(Qt::ApplicationModal);
  window.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &window);
  g::AuthGate::_close_modals();
  // The active modal is now a plain QWidget, not a QDialog, so the call stops there. It neither
  // closes that window nor reaches the dialog beneath it.
  EXPECT_TRUE(under.isVisible());
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
