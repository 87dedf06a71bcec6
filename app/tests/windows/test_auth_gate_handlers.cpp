// The sign-in gate's answers once signed in, over a recording controller, the real log-in and
// step pages in a shown window, a real library and recorded single shots: the name check, the
// pages' buttons, newer terms at a quiet moment and signing out from a page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <memory>

#include "cloud/sign_in/profile.h"
#include "look/anim.h"
#include "seam/aware_time.h"
#include "shell/terms.h"
#include "system/identity.h"
#include "tests/program/recording_scheduler.h"
#include "tests/support/recording_cloud.h"
#include "tests/support/test_store_support.h"
#include "updates/whats_new.h"
#include "views/sign_in/login_handoff.h"
#include "views/sign_in/login_view.h"
#include "views/sign_in/name_page.h"
#include "views/sign_in/terms_page.h"
#include "widgets/update/update_panel_host.h"
#include "windows/auth_gate.h"

namespace {

using app_testing::RecordingCloud;
namespace g = gate;

// Both overrides are empty, so the gate can fill and focus this page freely while a test drives it
// through the continued() signal alone.
class RecordingWhatsNew : public views::WhatsNewPageBase {
 public:
  void set_notes(const std::vector<release_notes::ReleaseNote>&, const std::optional<std::string>&) override {}
  void focus_primary() override {}
};

// A window that answers the update panel's two questions as the test sets them.
class PanelWindow : public QWidget, public UpdatePanelHost {
 public:
  // The flags are read afresh at each call, so a test can flip them between two retries without
  // telling the gate.
  bool panel = false, critical = false;
  bool is_update_panel_visible() const override { return panel; }
  bool is_critical_update_active() const override { return critical; }
};

// The window owns the widgets put in its stack, the gate only borrows them. The three pages are
// held by QPointer, which turns null if a page is deleted, and they have to outlive a gate, since
// several tests build one gate after another over the same pages.
class GateHandlersTest : public store_testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    qputenv(anim::REDUCE_MOTION_ENV, "");
    store_ = std::make_unique<store::Store>();
    window_ = std::make_unique<PanelWindow>();
    window_->resize(1000, 760);
    auto* layout = new QVBoxLayout(window_.get());
    stack_ = new QStackedWidget;
    layout->addWidget(stack_);
    app_page_ = new QWidget;
    login_ = new LoginView(cloud_);
    stack_->addWidget(login_);
    stack_->addWidget(app_page_);
    terms_page_ = new TermsPage;
    name_page_ = new NamePage;
    whats_new_ = new RecordingWhatsNew;
    window_->show();
  }
  // The gate goes first because it holds pointers to the store and to widgets inside the window.
  // The clock is put back here rather than in the test that changes it, so a failed ASSERT, which
  // returns early, can't leave it changed for the next test.
  void TearDown() override {
    gate_.reset();
    window_.reset();
    store_.reset();
    timefmt::set_clock(previous_clock_);
    qunsetenv(anim::REDUCE_MOTION_ENV);
    StoreFixture::TearDown();
  }

  // fade_ms 0 keeps page switches plain unless a test asks for the hand-off.
  g::AuthGate& make(int fade_ms = 0) {
    // The new gate is built before the assignment frees the former one. A test that needs several
    // therefore calls gate_.reset() in between, or two gates would be alive at once over the same
    // cloud and pages. The returned reference is good until that reset.
    g::AuthGate::Options options;
    options.store = store_.get();
    options.terms_page = terms_page_;
    options.name_page = name_page_;
    options.whats_new_page = whats_new_;
    options.scheduler = &scheduler_;
    // The lambda reads due_ at the time of the call, so a test sets due_ before make() for the
    // gate to find notes on its way in.
    options.due_notes = [this](store::Store&) { return due_; };
    options.timing.fade_ms = fade_ms;
    gate_ = std::make_unique<g::AuthGate>(cloud_, stack_, app_page_, login_, nullptr, options);
    // The spy is attached once the constructor is done, so signals sent during construction aren't
    // counted. A gate that starts in the app therefore shows an empty list here, and a later
    // {false} is the first change after it.
    usable_ = std::make_unique<QSignalSpy>(gate_.get(), &g::AuthGate::usable_changed);
    return *gate_;
  }
  void accept_terms() { terms::mark_accepted(*store_, "2026-12-01T09:00:00+00:00"); }
  // Overwrites an earlier acceptance in the library without telling a running gate. Tests that
  // want it to notice emit terms_required() themselves.
  void terms_due() { store_->set_meta(std::string(terms::ACCEPTED_KEY), ""); }
  // Going through change() is what a running gate reacts to. Setting signed_in_now directly before
  // make() gives the other case, a gate that finds itself signed in from the start.
  void sign_in() { cloud_.change([](RecordingCloud& c) { c.signed_in_now = true; }); }
  void sign_out() { cloud_.change([](RecordingCloud& c) { c.signed_in_now = false; }); }
  std::vector<bool> usable_values() const {
    std::vector<bool> out;
    for (const auto& args : *usable_) out.push_back(args.front().toBool());
    return out;
  }
  // Signed in, terms accepted, a name kept: the gate in the app.
  g::AuthGate& in_app() {
    // Terms and name have to be in the library before make(), because the gate picks its step
    // while it is built; without them it would stop at TERMS or NAME. EXPECT is used since ASSERT
    // can't return from a function that has a result.
    accept_terms();
    profile::set_pending(*store_, "Ada");
    cloud_.signed_in_now = true;
    g::AuthGate& gate = make();
    EXPECT_EQ(gate.state(), g::APP);
    return gate;
  }

  RecordingCloud cloud_;
  app_testing::RecordingScheduler scheduler_;
  std::unique_ptr<store::Store> store_;
  std::unique_ptr<PanelWindow> window_;
  QStackedWidget* stack_ = nullptr;
  QWidget* app_page_ = nullptr;
  LoginView* login_ = nullptr;
  QPointer<TermsPage> terms_page_;
  QPointer<NamePage> name_page_;
  QPointer<RecordingWhatsNew> whats_new_;
  std::optional<release_notes::DueNotes> due_;
  std::unique_ptr<g::AuthGate> gate_;
  std::unique_ptr<QSignalSpy> usable_;
  timefmt::ClockFn previous_clock_;
};

// ---- The name check ---------------------------------------------------------------------------

TEST_F(GateHandlersTest, AFreshSignInAsksForTheNameBeforeTheSuccess) {
  accept_terms();
  g::AuthGate& gate = make();
  std::string asked_in;
  cloud_.fetch_answer = true;
  // Records the state at the moment of the fetch, which proves the order: the gate asks while
  // still on LOGIN and moves to SUCCESS afterwards.
  cloud_.on_fetch = [&] { asked_in = gate.state(); };
  sign_in();
  EXPECT_EQ(asked_in, g::LOGIN);
  EXPECT_EQ(cloud_.fetch_limits, std::vector<double>{3.0});  // the controller's own limit
  EXPECT_EQ(gate.state(), g::SUCCESS);
  EXPECT_EQ(scheduler_.armed("gate name check", 3500), 1);
  // The answer changes no page while the success is showing, but the gate keeps it. When the
  // success shot fires it can go straight to NAME; with no answer by then it would go to CHECKING
  // first.
  emit cloud_.profile_checked(false);  // the answer during the success: no wait later
  EXPECT_EQ(scheduler_.armed("gate name check", 3500), 0) << "answered: the limit is stopped";
  scheduler_.fire_once("gate success");
  EXPECT_EQ(gate.state(), g::NAME);
  EXPECT_EQ(stack_->currentWidget(), name_page_);
  EXPECT_EQ(cloud_.fetches, 1);
}

TEST_F(GateHandlersTest, ARestoredSignInWaitsOnTheRestoringPanelUntilTheAnswerOrTheShot) {
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "answered" : "timed out");
    accept_terms();
    std::string asked_in;
    cloud_.fetch_answer = true;
    cloud_.signed_in_now = true;
    // The fetch happens inside the gate's constructor, when gate_ is still null, so the lambda
    // falls back to RESTORING. The expectation below thus shows that the question was asked during
    // construction; a later fetch would have recorded another state.
    cloud_.on_fetch = [&] { asked_in = gate_ ? gate_->state() : std::string(g::RESTORING); };
    g::AuthGate& gate = make();
    EXPECT_EQ(asked_in, g::RESTORING);
    EXPECT_EQ(gate.state(), g::CHECKING);
    EXPECT_EQ(stack_->currentWidget(), login_);
    if (answered) emit cloud_.profile_checked(false);
    // The number fired is left unchecked because the two passes differ: an answer has already
    // stopped the shot, while in the other pass this shot is what ends the wait.
    scheduler_.fire_once("gate name check");
    EXPECT_EQ(gate.state(), g::NAME);
    EXPECT_EQ(stack_->currentWidget(), name_page_);
    EXPECT_EQ(usable_->count(), 0);
    gate_.reset();
    // Shots recorded for the destroyed gate would otherwise be counted or fired in the next pass.
    scheduler_.shots.clear();
  }
}

TEST_F(GateHandlersTest, ASignOutStopsTheNameLimitAndTheNextSignInStartsItAgain) {
  accept_terms();
  cloud_.fetch_answer = true;
  cloud_.signed_in_now = true;
  g::AuthGate& gate = make();
  ASSERT_EQ(gate.state(), g::CHECKING);
  EXPECT_EQ(scheduler_.armed("gate name check", 3500), 1);
  sign_out();
  // A limit left running from the first sign-in could fire during the second one and end its wait
  // too early.
  EXPECT_EQ(scheduler_.armed("gate name check", 3500), 0);
  sign_in();
  EXPECT_EQ(cloud_.fetches, 2);
  ASSERT_EQ(scheduler_.armed("gate name check", 3500), 1);
  // The success ends with the second check still unanswered, so the gate waits in CHECKING. The
  // limit then fires and lets the user type a name instead of waiting on.
  scheduler_.fire_once("gate success");
  EXPECT_EQ(gate.state(), g::CHECKING);
  EXPECT_EQ(scheduler_.fire_once("gate name check"), 1);
  EXPECT_EQ(gate.state(), g::NAME);
  EXPECT_EQ(scheduler_.armed("gate name check", 3500), 0);
}

TEST_F(GateHandlersTest, ACheckThatDoesNotStartShowsTheNamePageAtOnce) {
  // A fetch that returns false and one that throws must end alike: the check counts as done and no
  // limit is armed, since no answer will come to wait for.
  for (const bool raises : {false, true}) {
    SCOPED_TRACE(raises ? "raises" : "false");
    accept_terms();
    cloud_.fetch_answer = false;
    cloud_.fetch_raises = raises;
    cloud_.signed_in_now = true;
    g::AuthGate& gate = make();
    EXPECT_EQ(gate._name_check, "done");
    EXPECT_EQ(gate.state(), g::NAME);
    EXPECT_EQ(stack_->currentWidget(), name_page_);
    EXPECT_EQ(scheduler_.armed("gate name check", 3500), 0);
    gate_.reset();
  }
}

TEST_F(GateHandlersTest, ANameArrivingMovesOnFromTheNameAndTheWaitButNotTheTerms) {
  // Terms outrank the name, so in the first row a name arriving changes nothing. In the second it
  // replaces the name page, and in the third it ends the wait and the check with it.
  const struct {
    bool terms_accepted, checking;
    std::string_view before, after;
  } cases[] = {
      {false, false, g::TERMS, g::TERMS},
      {true, false, g::NAME, g::APP},
      {true, true, g::CHECKING, g::APP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before));
    // The library outlives each gate, so the name applied in one pass would let the next one skip
    // the very step it wants to start from.
    profile::clear(*store_);
    c.terms_accepted ? accept_terms() : terms_due();
    cloud_.fetch_answer = c.checking;
    cloud_.signed_in_now = true;
    g::AuthGate& gate = make();
    ASSERT_EQ(gate.state(), c.before);
    // The name is stored before the signal goes out, so it is already in the library when the gate
    // reacts.
    profile::apply_server_name(*store_, "Ada");
    emit cloud_.profile_changed("Ada");
    EXPECT_EQ(gate.state(), c.after);
    if (c.checking) {
      EXPECT_EQ(gate._name_check, "done");
    }
    gate_.reset();
  }
}

// ---- The pages' buttons -----------------------------------------------------------------------

TEST_F(GateHandlersTest, ContinueOnTheNamePage) {
  // The answer has three values: true for a name kept, false for one refused, and none when the
  // controller takes no names. A refusal still advances if the library has a name from the server
  // by then.
  const struct {
    const char* name;
    std::optional<bool> answer;
    bool server_has_name, advances;
    std::string pending;
  } cases[] = {
      {"kept", true, false, true, "Ada"},
      {"refused while still due", false, false, false, ""},
      {"refused, the server has one", false, true, true, ""},
      {"no names taken, blank", std::nullopt, false, false, ""},
      {"no names taken, Ada", std::nullopt, false, true, "Ada"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    profile::clear(*store_);
    accept_terms();
    cloud_.signed_in_now = true;
    cloud_.submit_answer = c.answer;
    // As the controller: a kept name is pending on the library, a server's name wins.
    cloud_.on_submit = [&](const QString& name) {
      if (c.answer == std::optional<bool>(true)) profile::set_pending(*store_, name.toStdString());
      if (c.server_has_name) profile::apply_server_name(*store_, "Bea");
    };
    g::AuthGate& gate = make();
    ASSERT_EQ(gate.state(), g::NAME);
    // Just one row types blanks, the one with no answer and nothing pending. The refused rows also
    // expect nothing pending, but they have an answer and so type "Ada".
    const QString typed = c.pending.empty() && !c.answer ? QStringLiteral("   ") : QStringLiteral("Ada");
    emit name_page_->submitted(typed);
    EXPECT_EQ(cloud_.names.back(), typed);  // as the page sent it
    EXPECT_EQ(gate.state(), c.advances ? g::APP : g::NAME);
    EXPECT_EQ(profile::pending(*store_), c.pending);
    if (c.advances) {
      emit name_page_->submitted(typed);  // after moving on: ignored
      EXPECT_EQ(cloud_.names.size(), 1);
      EXPECT_EQ(usable_values(), std::vector<bool>{true});
    }
    gate_.reset();
    // The recorded names outlive the gate, and the size check above expects this pass's name
    // alone.
    cloud_.names.clear();
  }
}

TEST_F(GateHandlersTest, ANameTheControllerAnnouncesFirstAdvancesOnce) {
  accept_terms();
  cloud_.signed_in_now = true;
  cloud_.submit_answer = true;
  cloud_.on_submit = [&](const QString& name) {
    profile::set_pending(*store_, name.toStdString());
    // The signal arrives while the gate is still inside its call to submit the name, so the gate
    // reaches APP before that call returns true. The return must not advance it again, which the
    // single usable value shows.
    emit cloud_.profile_changed(name);
  };
  g::AuthGate& gate = make();
  ASSERT_EQ(gate.state(), g::NAME);
  emit name_page_->submitted("Ada");
  EXPECT_EQ(gate.state(), g::APP);
  EXPECT_EQ(usable_values(), std::vector<bool>{true});
}

TEST_F(GateHandlersTest, AcceptRecordsTheClickAndMovesOn) {
  // The clock stands still so that the time stored at the click equals a second reading of
  // now_local() further down. With a running clock the two could differ.
  previous_clock_ = timefmt::set_clock([] { return timefmt::SysMicros{std::chrono::seconds{1796119200}}; });
  for (const bool raises : {false, true}) {
    SCOPED_TRACE(raises ? "record raises" : "recorded");
    terms_due();
    profile::set_pending(*store_, "Ada");
    cloud_.signed_in_now = true;
    // A failure to record with the controller must not hold the user back: both passes expect the
    // acceptance in the library and the app on screen.
    cloud_.record_raises = raises;
    cloud_.terms_records = 0;
    g::AuthGate& gate = make();
    ASSERT_EQ(gate.state(), g::TERMS);
    // The signal alone isn't enough, the gate looks at the box too. The first pass leaves the box
    // ticked, so in the second this holds only if the gate has cleared it in between.
    emit terms_page_->accepted();  // the box unticked: nothing
    EXPECT_EQ(gate.state(), g::TERMS);
    EXPECT_EQ(cloud_.terms_records, 0);
    terms_page_->agree->setChecked(true);
    emit terms_page_->accepted();
    EXPECT_EQ(store_->get_meta(std::string(terms::ACCEPTED_KEY)), "2026-11-30");
    EXPECT_EQ(store_->get_meta(std::string(terms::PENDING_KEY)), timefmt::to_iso(timefmt::now_local()));
    EXPECT_EQ(cloud_.terms_records, 1);
    EXPECT_EQ(gate.state(), g::APP);
    emit terms_page_->accepted();  // after moving on: ignored
    EXPECT_EQ(cloud_.terms_records, 1);
    gate_.reset();
  }
}

TEST_F(GateHandlersTest, WhatsNewContinueMarksTheVersionSeen) {
  // One note for "2.0" is due. Continuing stores the running program's own version as seen, not
  // the version of the note.
  due_ = release_notes::DueNotes{{{"2.0", {"New"}}}, std::string("1.0")};
  accept_terms();
  profile::set_pending(*store_, "Ada");
  cloud_.signed_in_now = true;
  g::AuthGate& again = make();
  ASSERT_EQ(again.state(), g::WHATS_NEW);
  emit whats_new_->continued();
  EXPECT_EQ(store_->get_meta(std::string(release_notes::SEEN_KEY)), std::string(identity::VERSION));
  EXPECT_EQ(again.state(), g::APP);
}

TEST_F(GateHandlersTest, SignOutOnAPageReachesTheController) {
  terms_due();
  cloud_.signed_in_now = true;
  make();
  emit terms_page_->sign_out_requested();
  // The terms page is the one due, yet the name page's request is passed on as well: signing out
  // doesn't depend on which step the gate is at.
  emit name_page_->sign_out_requested();
  EXPECT_EQ(cloud_.calls.count(QStringLiteral("sign_out")), 2);
}

// ---- Newer terms at a quiet moment -----------------------------------------------------------

TEST_F(GateHandlersTest, NewerTermsWaitForTheModalDialogToClose) {
  g::AuthGate& gate = in_app();
  // The dialog is a child of the window but lives on the stack. It is destroyed at the end of the
  // test, before TearDown deletes the window, so it isn't deleted twice.
  QDialog dialog(window_.get());
  dialog.setModal(true);
  dialog.show();
  ASSERT_TRUE(QApplication::activeModalWidget());
  terms_due();
  emit cloud_.terms_required();
  EXPECT_EQ(gate.state(), g::APP);
  EXPECT_EQ(scheduler_.fire_once("gate terms retry"), 1);
  EXPECT_EQ(scheduler_.armed("gate terms retry", 1000), 1);  // still open: again
  terms_page_->agree->setChecked(true);                      // left from an earlier showing
  // Closing the dialog doesn't bring the terms by itself. The gate finds out at its next retry,
  // which then clears the old tick before showing the page.
  dialog.hide();
  EXPECT_EQ(scheduler_.fire_once("gate terms retry"), 1);
  EXPECT_EQ(gate.state(), g::TERMS);
  EXPECT_EQ(stack_->currentWidget(), terms_page_);
  EXPECT_FALSE(terms_page_->agreed());
  EXPECT_EQ(usable_values(), std::vector<bool>{false});
  EXPECT_EQ(scheduler_.armed("gate terms retry", 1000), 0);
}

TEST_F(GateHandlersTest, NewerTermsWaitForTheUpdatePanelAndACriticalUpdate) {
  for (const bool critical : {true, false}) {
    SCOPED_TRACE(critical ? "critical" : "panel");
    // in_app() also accepts the terms again, which the second pass needs because the first one
    // left them due.
    g::AuthGate& gate = in_app();
    (critical ? window_->critical : window_->panel) = true;
    terms_due();
    emit cloud_.terms_required();
    // Each round must fire exactly one shot: the retry arms itself again while it is blocked, and
    // the shots don't pile up.
    for (int round = 0; round < 3; ++round) EXPECT_EQ(scheduler_.fire_once("gate terms retry"), 1);
    EXPECT_EQ(gate.state(), g::APP);
    window_->critical = window_->panel = false;
    EXPECT_EQ(scheduler_.fire_once("gate terms retry"), 1);
    EXPECT_EQ(gate.state(), g::TERMS);
    gate_.reset();
  }
}

TEST_F(GateHandlersTest, NewerTermsWaitForTheHandOff) {
  terms_due();
  profile::set_pending(*store_, "Ada");
  cloud_.signed_in_now = true;
  // A fade above zero makes the switch to the app an animated hand-off. The state is already APP
  // while it runs, so the state alone can't tell the gate that the moment is quiet.
  g::AuthGate& gate = make(420);
  ASSERT_EQ(gate.state(), g::TERMS);
  terms_page_->agree->setChecked(true);
  emit terms_page_->accepted();
  ASSERT_EQ(gate.state(), g::APP);
  ASSERT_TRUE(gate.handing_off());
  terms_due();
  emit cloud_.terms_required();
  EXPECT_EQ(scheduler_.armed("gate terms retry", 1000), 1);
  // Ends the hand-off at once, without waiting for the animation, so that the next retry finds
  // nothing in its way.
  gate.handoff->finish_now();
  scheduler_.fire_once("gate terms retry");
  EXPECT_EQ(gate.state(), g::TERMS);
}

TEST_F(GateHandlersTest, NewerTermsAreDroppedOffTheAppAndWhenNoLongerDue) {
  {  // on a gate page the steps show them first by themselves
    accept_terms();
    cloud_.signed_in_now = true;
    g::AuthGate& gate = make();
    ASSERT_EQ(gate.state(), g::NAME);
    terms_due();
    // Off the app the request is dropped, not kept for later. No retry is armed, and the gate
    // stays on the page it was showing.
    emit cloud_.terms_required();
    EXPECT_EQ(gate.state(), g::NAME);
    EXPECT_FALSE(gate._terms_wanted);
    EXPECT_EQ(scheduler_.armed("gate terms retry", 1000), 0);
    gate_.reset();
  }
  {  // accepted elsewhere before the dialog closed
    g::AuthGate& gate = in_app();
    QDialog dialog(window_.get());
    dialog.setModal(true);
    dialog.show();
    terms_due();
    emit cloud_.terms_required();
    // The request is already waiting when the terms get accepted. The retry has to check again
    // whether they are due, or it would take the user out of the app for terms already agreed to.
    accept_terms();
    dialog.hide();
    EXPECT_EQ(scheduler_.fire_once("gate terms retry"), 1);
    EXPECT_EQ(gate.state(), g::APP);
    EXPECT_FALSE(gate._terms_wanted);
    EXPECT_EQ(scheduler_.armed("gate terms retry", 1000), 0);
    emit cloud_.terms_required();  // not due: ignored
    EXPECT_FALSE(gate._terms_wanted);
    EXPECT_EQ(usable_->count(), 0);
    gate_.reset();
  }
}

}  // namespace
