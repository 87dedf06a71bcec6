// The log-in page over a recording controller: its frame and fixed styling, which state each
// controller state shows, putting a state on show, the problem wording, the buttons and keys,
// the focus, the success, and that outside texts stay plain.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <memory>
#include <optional>

#include "cloud/sign_in/providers.h"
#include "look/anim.h"
#include "look/theme.h"
#include "shell/terms.h"
#include "tests/support/app_test_support.h"
#include "tests/support/recording_cloud.h"
#include "tests/support/tab_focus.h"
#include "tests/support/url_catcher.h"
#include "tests/widgets/widget_test_support.h"
#include "views/sign_in/login_view.h"
#include "widgets/plain.h"
#include "widgets/sign_in/login_brand.h"

namespace {

using app_testing::RecordingCloud;
namespace lv = login_view;

// A parent that writes down the keys the page passes on.
class KeyParent : public QWidget {
 public:
  // Qt passes a key press on to the parent when a widget ignores it, so an entry here means the
  // page did not take the key.
  QList<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

class LoginViewTest : public widget_test::MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    // The fades and text changes below are expected to run, so the variable that asks for reduced
    // motion must not be set.
    qunsetenv(anim::REDUCE_MOTION_ENV);
  }

  // The page in a shown window of its own, or hidden.
  LoginView& make(bool shown = true) {
    parent_.reset();
    parent_ = std::make_unique<KeyParent>();
    parent_->resize(1000, 760);
    // The parent owns the page, so resetting parent_ deletes it. There is no layout, which is why
    // the page is given the parent's size by hand.
    page_ = new LoginView(*cloud_, parent_.get());
    page_->resize(parent_->size());
    if (shown) {
      parent_->show();
      QApplication::setActiveWindow(parent_.get());
    }
    return *page_;
  }

  // The fade on the panel on show; empty when none runs.
  QPropertyAnimation* fade() const {
    QWidget* panel = page_->panels->currentWidget();
    // Only running animations count; a stopped one may still be a child of the panel while it
    // waits to be deleted.
    for (auto* a : panel->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly))
      if (a->state() == QAbstractAnimation::Running) return a;
    return nullptr;
  }

  void press(int key) {
    // Goes straight to the page, whichever widget has the focus, so this tests the page's own key
    // handling. Keys on a focused button or link have a test of their own.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(page_, &event);
  }

  // A new controller for the next page; the page before goes first.
  void fresh() {
    // The page holds on to its controller, so it must be deleted before owned_ is replaced.
    parent_.reset();
    page_ = nullptr;
    owned_ = std::make_unique<RecordingCloud>();
    cloud_ = owned_.get();
  }

  // A build that names its site, so the privacy note carries its link.
  app_testing::ScopedSite site_{"orvane.test"};
  // Declared before parent_, so it is destroyed after it: the page never outlives its controller.
  // cloud_ takes its first value from here and must follow.
  std::unique_ptr<RecordingCloud> owned_ = std::make_unique<RecordingCloud>();
  RecordingCloud* cloud_ = owned_.get();
  std::unique_ptr<KeyParent> parent_;
  LoginView* page_ = nullptr;
};

const QUrl PRIVACY_PAGE(QStringLiteral("https://orvane.test/privacy.html"));

TEST_F(LoginViewTest, BuiltFrameHasItsSizesPanelsAndNoSignal) {
  // Before the controller has finished restoring, the page has nothing else to show than the
  // restoring state.
  cloud_->restored_now = false;
  LoginView& page = make();
  QSignalSpy changes(&page, &LoginView::state_changed);
  EXPECT_EQ(page.card->size(), QSize(404, 312));
  EXPECT_EQ(page.panels->size(), QSize(344, 268));
  EXPECT_EQ(page.panels->count(), 3);
  EXPECT_EQ(page._panel_index().value(lv::IDLE), 0);
  // Four states share the busy panel and differ only in its texts and cancel button, so six states
  // need just three panels.
  for (const QString& busy : {lv::WAITING, lv::RESTORING, lv::CHECKING, lv::SUCCESS})
    EXPECT_EQ(page._panel_index().value(busy), 1);
  EXPECT_EQ(page._panel_index().value(lv::ERROR), 2);
  EXPECT_EQ(page.state(), lv::RESTORING);
  EXPECT_EQ(page.busy_title->text(), lv::RESTORE_TITLE);
  EXPECT_EQ(page.busy_body->text(), lv::RESTORE_BODY);
  EXPECT_TRUE(page.cancel_button->isHidden());
  // Shown: the clock runs and the intro began at the page clock's start.
  EXPECT_TRUE(page._timer->isActive());
  EXPECT_EQ(page._intro_start, 0.0);
  EXPECT_EQ(page.version->text(), QStringLiteral("Version ") + QString::fromUtf8(ORVANE_APP_VERSION));
  EXPECT_FALSE(page.tagline->wordWrap());
  EXPECT_EQ(changes.count(), 0);
  // Guards the front() below as well: an empty list would otherwise be read.
  ASSERT_EQ(page.provider_buttons.size(), cloud::providers::all_providers().size());
  EXPECT_EQ(page.provider_buttons.front().first, QStringLiteral("google"));
  EXPECT_EQ(page._labels().size(), 10u);
}

TEST_F(LoginViewTest, TheClockOptionGivesTheLastStep) {
  LoginView page(*cloud_, nullptr, {.clock = [] { return 42.5; }});
  // The first clock reading becomes the last step while the page's own time stays at 0, so a clock
  // that starts at 42.5 does not make the animation jump ahead.
  EXPECT_EQ(page._last, 42.5);
  EXPECT_EQ(page._t, 0.0);
}

TEST_F(LoginViewTest, ConstructorShowsTheControllersStateWithoutSignal) {
  cloud_->error_now = QStringLiteral("Sign-in timed out");
  LoginView& page = make(false);
  // An error is already set when the page is built, so it opens on the problem panel without
  // passing through idle.
  EXPECT_EQ(page.state(), lv::ERROR);
  EXPECT_EQ(page.panels->currentIndex(), 2);
}

// One controller situation and the state it must give. An empty reachable means no answer yet,
// which differs from false. checks is the total of check_online calls after the change and two
// further refreshes.
struct RefreshCase {
  const char* name;
  bool restored = true, signed_in = false, signing_in = false, verifying = false;
  std::optional<QString> error;
  std::optional<bool> reachable;
  bool checking = false;
  bool shown = true;
  QString want;
  int checks = 0;
};

TEST_F(LoginViewTest, RefreshPicksTheStateTheControllerDescribes) {
  // The rows fix the precedence. Not restored beats an error; signing in beats both an error and
  // being signed in; an unreachable service beats a running check. Idle asks for a check only when
  // the page is shown, and asks even if the answer is already known.
  const RefreshCase cases[] = {
      {"not started", false, false, false, false, {}, {}, false, true, lv::RESTORING, 0},
      {"error before start", false, false, false, false, QStringLiteral("x"), {}, false, true, lv::RESTORING, 0},
      {"idle shown checks once", true, false, false, false, {}, {}, false, true, lv::IDLE, 1},
      {"idle hidden checks none", true, false, false, false, {}, {}, false, false, lv::IDLE, 0},
      {"empty error is none", true, false, false, false, QString(), {}, false, true, lv::IDLE, 1},
      {"error", true, false, false, false, QStringLiteral("Sign-in timed out"), {}, false, true, lv::ERROR, 0},
      {"unreachable", true, false, false, false, {}, false, false, true, lv::ERROR, 0},
      {"unreachable beats checking", true, false, false, false, {}, false, true, true, lv::ERROR, 0},
      {"checking", true, false, false, false, {}, {}, true, true, lv::CHECKING, 0},
      {"checking answered", true, false, false, false, {}, true, true, true, lv::IDLE, 1},
      {"signing in with error", true, false, true, false, QStringLiteral("x"), {}, false, true, lv::WAITING, 0},
      {"signed in and signing in", true, true, true, false, {}, {}, false, true, lv::WAITING, 0},
      {"signed in verifying", true, true, false, true, {}, {}, false, true, lv::RESTORING, 0},
  };
  for (const RefreshCase& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    cloud_->restored_now = false;  // the page starts restoring, then follows the case
    LoginView& page = make(c.shown);
    // Building the page may already have called the controller, and those calls must not count for
    // the case.
    cloud_->calls.clear();
    // Raised by hand here; in use the Retry button brings the page into checking.
    page._checking = c.checking;
    cloud_->change([&](RecordingCloud& r) {
      r.restored_now = c.restored;
      r.signed_in_now = c.signed_in;
      r.signing_in_now = c.signing_in;
      r.verifying_now = c.verifying;
      // No error and an empty error reach the controller as the same empty string, so both have to
      // read as no problem.
      r.error_now = c.error.value_or(QString());
      r.reachable_now = c.reachable;
    });
    EXPECT_EQ(page.state(), c.want);
    EXPECT_EQ(cloud_->calls.count(QStringLiteral("check_online")), c.checks);
    // Nothing has changed, so two more refreshes must not start another check, or every signal
    // from the controller would cause a new one.
    page.refresh();
    page.refresh();
    EXPECT_EQ(cloud_->calls.count(QStringLiteral("check_online")), c.checks) << "a refresh asks at most once";
    // Idle and error both end a check. A flag left up would send a later refresh back to the
    // checking state.
    if (c.want == lv::IDLE || c.want == lv::ERROR) {
      EXPECT_FALSE(page._checking);
    }
  }
}

TEST_F(LoginViewTest, SignedInWithoutVerifyingLeavesThePanel) {
  LoginView& page = make();
  ASSERT_EQ(page.state(), lv::IDLE);
  // Signed in with no verification running matches none of the page's states, so the one on show
  // stays. Going to success is left to play_success.
  cloud_->change([](RecordingCloud& r) { r.signed_in_now = true; });
  EXPECT_EQ(page.state(), lv::IDLE);
}

TEST_F(LoginViewTest, WaitingNamesTheProviderAndAnUnknownOneFallsBack) {
  for (const auto& [id, want] : {std::pair{"google", "Google"}, {"apple", "Apple"}, {"nope", "Google"}}) {
    SCOPED_TRACE(id);
    fresh();
    LoginView& page = make();
    // Both values change together, so the refresh that enters waiting already sees the provider it
    // has to name.
    cloud_->change([&](RecordingCloud& r) {
      r.provider_now = QString::fromLatin1(id);
      r.signing_in_now = true;
    });
    EXPECT_EQ(page.state(), lv::WAITING);
    EXPECT_EQ(page.busy_title->text(), QStringLiteral("Waiting for %1\u2026").arg(QLatin1String(want)));
    EXPECT_EQ(page.busy_body->text(),
              QStringLiteral("Finish signing in with %1 in your browser, then come back here.").arg(QLatin1String(want)));
    EXPECT_TRUE(page.cancel_button->isVisible());
  }
}

TEST_F(LoginViewTest, IdleToWaitingFadesWhenShownOnlyAndRepeatsEmitNothing) {
  LoginView& page = make();
  QSignalSpy changes(&page, &LoginView::state_changed);
  // Idle to waiting changes the panel, hence a fade. The same state again emits nothing, while
  // checking is a new state on the same panel and brings the count to 2.
  page._show_panel(lv::WAITING);
  QPropertyAnimation* f = fade();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->duration(), 220);
  EXPECT_EQ(changes.count(), 1);
  page._show_panel(lv::WAITING);
  page._show_panel(lv::CHECKING);
  EXPECT_EQ(changes.count(), 2);
  EXPECT_TRUE(page.cancel_button->isHidden());
  // Room is kept for the hidden button only when success follows waiting; here it has to be given
  // up.
  EXPECT_FALSE(page.cancel_button->sizePolicy().retainSizeWhenHidden());

  fresh();
  LoginView& hidden = make(false);
  hidden._show_panel(lv::WAITING);
  EXPECT_EQ(hidden.panels->currentIndex(), 1);
  // Nobody would see the fade, so the panel switches at once and is left without an opacity
  // effect.
  EXPECT_EQ(hidden.panels->currentWidget()->graphicsEffect(), nullptr);
}

TEST_F(LoginViewTest, RepeatedRestoringKeepsItsTexts) {
  cloud_->restored_now = false;
  LoginView& page = make();
  page.busy_title->setText(QStringLiteral("Still looking\u2026"), {.fade = false});
  // Stands for a page that has moved on to one of its later restoring texts.
  page._restore_step = 1;
  QSignalSpy changes(&page, &LoginView::state_changed);
  page._show_panel(lv::RESTORING);
  // The step text on show is not the restoring title, so the texts start afresh.
  EXPECT_EQ(page.busy_title->text(), lv::RESTORE_TITLE);
  EXPECT_EQ(page._restore_step, -1);
  // Now the restoring title is on show, so the repeat must leave the step alone. Resetting it
  // would start the sequence of texts again at each refresh.
  page._restore_step = 2;
  page._show_panel(lv::RESTORING);
  EXPECT_EQ(page._restore_step, 2);
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(LoginViewTest, SuccessEndsOnlyAfterSignOut) {
  LoginView& page = make();
  // Set without change(), so no refresh comes between this and play_success.
  cloud_->signed_in_now = true;
  page.play_success();
  // Signed in and verifying would normally lead to restoring, as the table above has it. Success
  // holds against it until the sign-out below.
  cloud_->change([](RecordingCloud& r) { r.verifying_now = true; });
  EXPECT_EQ(page.state(), lv::SUCCESS);
  cloud_->calls.clear();
  cloud_->change([](RecordingCloud& r) {
    r.signed_in_now = false;
    r.verifying_now = false;
  });
  EXPECT_EQ(page.state(), lv::IDLE);
  // Coming back to idle counts as a new arrival, so one check goes out, exactly one.
  EXPECT_EQ(cloud_->calls, QStringList{QStringLiteral("check_online")});
}

struct ProblemCase {
  const char* error;
  bool offline;
  std::optional<bool> reachable;
  lv::Problem want;
};

// Needs no page or window: the wording is worked out from the controller alone.
TEST(DescribeProblem, WordsEveryProblem) {
  const QString offline_body = QStringLiteral("Orvane needs a connection to sign you in. Check your network, then try again.");
  // The last member makes the button retry the connection and not the sign-in. Of the expected
  // problems only this one sets it.
  const lv::Problem offline{QStringLiteral("You're offline"), offline_body, QStringLiteral("Retry"), true};
  const lv::Problem cancelled{QStringLiteral("Sign-in was cancelled"),
                              QStringLiteral("Nothing was changed. You can try again whenever you're ready."),
                              QStringLiteral("Try again")};
  const lv::Problem expired{QStringLiteral("Your sign-in expired"),
                            QStringLiteral("Please sign in again. Your lists and tasks on this device are untouched."),
                            QStringLiteral("Sign in again")};
  const auto generic = [](const char* m) {
    return lv::Problem{QStringLiteral("Couldn't sign you in"), QString::fromUtf8(m), QStringLiteral("Try again")};
  };
  const QString other = QStringLiteral(
      "This library is already linked to a different account (a@b.c). Sign in with that account instead.");
  // The rows fix which rule wins. A text with both "different account" and "expired" is the
  // account problem. An unreachable service gives the offline wording only when there is no
  // message: with "Sign-in timed out" the message stays. Blank text counts as none, and a generic
  // message loses its outer spaces but keeps its capitals.
  const ProblemCase cases[] = {
      {"Offline.", true, {}, offline},
      {"", false, false, offline},
      {"", false, {}, generic("Something went wrong. Please try again.")},
      {"  ", false, true, generic("Something went wrong. Please try again.")},
      {"different account, and expired", false, {}, {QStringLiteral("That's a different account"),
                                                     QStringLiteral("different account, and expired"),
                                                     QStringLiteral("Try again")}},
      {"This library is already linked to a different account (a@b.c). Sign in with that account instead.", false, {},
       {QStringLiteral("That's a different account"), other, QStringLiteral("Try again")}},
      {"Your sign-in expired. Sign in again to keep syncing.", false, {}, expired},
      {"ACCESS_DENIED", false, {}, cancelled},
      {"Sign-in was cancelled", false, {}, cancelled},
      {"Sign-in timed out", false, false, generic("Sign-in timed out")},
      {"  Something went wrong: Boom Here \n", false, {}, generic("Something went wrong: Boom Here")},
      {"Unknown sign-in provider: nope", false, {}, generic("Unknown sign-in provider: nope")},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.error);
    RecordingCloud cloud;
    cloud.error_now = QString::fromUtf8(c.error);
    cloud.offline_now = c.offline;
    cloud.reachable_now = c.reachable;
    EXPECT_EQ(lv::describe_problem(cloud), c.want);
  }
}

TEST_F(LoginViewTest, RetryDismissesChecksAndShowsChecking) {
  // Two ways lead to the same Retry button: the controller's own offline error, and no error at
  // all but a service known to be unreachable.
  for (const bool with_error : {true, false}) {
    SCOPED_TRACE(with_error);
    fresh();
    cloud_->offline_now = with_error;
    cloud_->error_now = with_error ? QStringLiteral("Offline.") : QString();
    cloud_->reachable_now = with_error ? std::nullopt : std::optional<bool>(false);
    LoginView& page = make();
    ASSERT_EQ(page.state(), lv::ERROR);
    ASSERT_TRUE(page._retry_connection);
    EXPECT_EQ(page.problem_button->text(), QStringLiteral("Retry"));
    cloud_->calls.clear();
    page.problem_button->click();
    // The order matters: the old problem is dismissed before the check goes out, so the answer
    // does not meet a stale error.
    EXPECT_EQ(cloud_->calls, (QStringList{QStringLiteral("dismiss_error"), QStringLiteral("check_online")}));
    EXPECT_EQ(page.state(), lv::CHECKING);
    EXPECT_EQ(page.busy_title->text(), QStringLiteral("Checking your connection\u2026"));
    EXPECT_EQ(page.busy_body->text(), QStringLiteral("One moment."));
    // The answer arrives as an ordinary controller change, and the refresh it causes ends the
    // checking.
    cloud_->change([](RecordingCloud& r) { r.reachable_now = true; });
    EXPECT_EQ(page.state(), lv::IDLE);
    EXPECT_FALSE(page._checking);
    // Idle does not ask again on arrival, since the retry has just made the check.
    EXPECT_EQ(cloud_->calls.count(QStringLiteral("check_online")), 1);
  }
}

TEST_F(LoginViewTest, TryAgainSignsInWithTheSavedMethodEvenAnUnknownOne) {
  // The id goes to sign_in as it is saved, even "nope"; only the waiting text falls back to a
  // known name.
  for (const char* id : {"apple", "nope"}) {
    SCOPED_TRACE(id);
    fresh();
    cloud_->error_now = QStringLiteral("Sign-in timed out");
    // Known to be reachable at first, so the empty value expected at the end shows that trying
    // again forgets the old answer.
    cloud_->reachable_now = true;
    cloud_->provider_now = QString::fromLatin1(id);
    LoginView& page = make();
    ASSERT_EQ(page.state(), lv::ERROR);
    QSignalSpy emitted(cloud_, &app::CloudApi::state_changed);
    cloud_->calls.clear();
    // The recorder emits at dismiss_error; sign_in only records.
    page.problem_button->click();
    // The dismissal's refresh may make the idle page's own check on the way.
    ASSERT_GE(cloud_->calls.size(), 2);
    // Dismissing comes first and signing in last. A check_online may stand between them, so the
    // list is not compared as a whole.
    EXPECT_EQ(cloud_->calls.front(), QStringLiteral("dismiss_error"));
    EXPECT_EQ(cloud_->calls.last(), QStringLiteral("sign_in ") + id);
    EXPECT_EQ(cloud_->calls.count(QStringLiteral("sign_in ") + id), 1);
    EXPECT_EQ(cloud_->reachable_now, std::nullopt);
    EXPECT_EQ(emitted.count(), 1);
  }
}

TEST_F(LoginViewTest, ProviderButtonsSignInWithTheirOwnMethod) {
  LoginView& page = make();
  cloud_->calls.clear();
  ASSERT_GE(page.provider_buttons.size(), 2u);
  // Clicked in reverse order, so buttons that shared one method, or a fixed order of calls, would
  // be caught.
  page.provider_buttons[1].second->click();
  page.provider_buttons[0].second->click();
  EXPECT_EQ(cloud_->calls, (QStringList{QStringLiteral("sign_in apple"), QStringLiteral("sign_in google")}));
  // The button is hidden while the page is idle, but click() works on a hidden button as long as
  // it is enabled.
  page.cancel_button->click();
  EXPECT_EQ(cloud_->calls.last(), QStringLiteral("cancel_sign_in"));
}

struct KeyCase {
  QString state;
  int key;
  QString call;  // what reaches the controller; empty: the parent sees the key
};

TEST_F(LoginViewTest, KeysActByState) {
  const KeyCase cases[] = {
      {lv::IDLE, Qt::Key_Return, QStringLiteral("sign_in google")},
      {lv::IDLE, Qt::Key_Enter, QStringLiteral("sign_in google")},
      {lv::ERROR, Qt::Key_Return, QStringLiteral("dismiss_error")},
      {lv::WAITING, Qt::Key_Return, {}},
      {lv::CHECKING, Qt::Key_Enter, {}},
      {lv::RESTORING, Qt::Key_Return, {}},
      {lv::SUCCESS, Qt::Key_Return, {}},
      {lv::WAITING, Qt::Key_Escape, QStringLiteral("cancel_sign_in")},
      {lv::IDLE, Qt::Key_Escape, {}},
      {lv::ERROR, Qt::Key_Escape, {}},
      {lv::IDLE, Qt::Key_A, {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE((c.state + QStringLiteral(" ") + QString::number(c.key)).toStdString());
    fresh();
    // Idle and error follow from the controller, so the error has to be set before the page is
    // built. The other states are put on show by hand just below.
    cloud_->error_now = c.state == lv::ERROR ? QStringLiteral("Sign-in timed out") : QString();
    LoginView& page = make();
    if (c.state == lv::SUCCESS) page.play_success();
    else if (c.state != lv::IDLE && c.state != lv::ERROR) page._show_panel(c.state);
    ASSERT_EQ(page.state(), c.state);
    // An idle page on show makes its own check when built, which must not be taken for an answer
    // to the key.
    cloud_->calls.clear();
    press(c.key);
    if (c.call.isEmpty()) {
      EXPECT_TRUE(cloud_->calls.isEmpty()) << cloud_->calls.join(',').toStdString();
      // The key must reach the parent exactly once: neither swallowed by the page nor sent twice.
      EXPECT_EQ(parent_->keys, QList<int>{c.key});
    } else {
      ASSERT_FALSE(cloud_->calls.isEmpty());
      // Other calls may follow the first, as Return on a problem dismisses it and then signs in.
      // So only the first call and its count are checked.
      EXPECT_EQ(cloud_->calls.front(), c.call);
      EXPECT_EQ(cloud_->calls.count(c.call), 1);
      EXPECT_TRUE(parent_->keys.isEmpty());
    }
  }
}

// Return while the keyboard is on a button or the privacy note's link, pressed there as a
// person does: the button or the link answers, never the first sign-in method.
TEST_F(LoginViewTest, AFocusedButtonOrLinkTakesReturnItself) {
  app_testing::UrlCatcher catcher;
  LoginView& page = make();
  // Qt gives the keyboard focus only within the active window, so the Tab steps below need this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(parent_.get()));
  QStringList modals;
  QTimer closer;
  // A modal dialog can run an event loop of its own inside the key press and hold up the test. The
  // timer still fires there, notes the dialog's class and closes it.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      modals << QString::fromLatin1(modal->metaObject()->className());
      modal->close();
    }
  });
  closer.start(20);
  app_testing::focus_by_tab(page.reviewer_button);
  ASSERT_TRUE(page.reviewer_button->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !modals.isEmpty(); }, 5000));
  EXPECT_EQ(modals, QStringList{QStringLiteral("ReviewerDialog")});
  EXPECT_FALSE(cloud_->calls.contains(QStringLiteral("sign_in google")));

  // Another method's button signs in with that method.
  QApplication::setActiveWindow(parent_.get());
  // The closed dialog may have taken the activation with it, so the window has to be active again
  // before the next Tab.
  ASSERT_TRUE(QTest::qWaitForWindowActive(parent_.get()));
  ASSERT_GE(page.provider_buttons.size(), 2u);
  const auto& [second_id, second] = page.provider_buttons[1];
  app_testing::focus_by_tab(second);
  ASSERT_EQ(QApplication::focusWidget(), second);
  cloud_->calls.clear();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // value(0) gives an empty string when nothing was recorded, so a missing call fails the
  // comparison and does not read past the list.
  EXPECT_EQ(cloud_->calls.value(0), QStringLiteral("sign_in ") + second_id);
  EXPECT_EQ(cloud_->calls.count(QStringLiteral("sign_in google")), 0);

  // The privacy note's link, reached with Tab as the keyboard reaches it: the link itself.
  ASSERT_EQ(page.state(), lv::IDLE);
  app_testing::focus_by_tab(page.privacy_note);
  ASSERT_EQ(QApplication::focusWidget(), page.privacy_note);
  // A label selects the link that Tab has reached, so the selected text shows that the link, not
  // merely the label, will get Return.
  ASSERT_EQ(page.privacy_note->selectedText(), QStringLiteral("Privacy policy"));
  cloud_->calls.clear();
  QTest::keyClick(page.privacy_note, Qt::Key_Return);
  EXPECT_TRUE(cloud_->calls.isEmpty()) << cloud_->calls.join(',').toStdString();
  EXPECT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened.value(0), PRIVACY_PAGE);
  EXPECT_TRUE(parent_->keys.isEmpty());
}

TEST_F(LoginViewTest, FocusGoesToEachStatesMainControl) {
  cloud_->error_now = QStringLiteral("Sign-in timed out");
  LoginView& page = make();
  EXPECT_TRUE(page.problem_button->hasFocus());
  // Clearing the error takes the page back to idle, and the focus moves from the problem's button
  // to the first provider's.
  cloud_->change([](RecordingCloud& r) { r.error_now.clear(); });
  EXPECT_TRUE(page.provider_buttons.front().second->hasFocus());
  // These states have no main button, so the page itself takes the focus. Otherwise Escape, which
  // cancels a waiting sign-in, could go to a hidden control.
  for (const QString& state : {lv::WAITING, lv::CHECKING, lv::RESTORING}) {
    page._show_panel(state);
    EXPECT_TRUE(page.hasFocus()) << state.toStdString();
  }
  page.play_success();
  page._focus_primary();
  EXPECT_TRUE(page.hasFocus()) << "success";
  // Idle without any method to offer: the page keeps the keys itself.
  cloud_->change([](RecordingCloud& r) { r.signed_in_now = false; });
  ASSERT_EQ(page.state(), lv::IDLE);
  EXPECT_TRUE(page.provider_buttons.front().second->hasFocus());
  // Leaves idle with no button to choose, so the focus must fall back to the page and not stay
  // where it was.
  page.provider_buttons.clear();
  page._focus_primary();
  EXPECT_TRUE(page.hasFocus()) << "idle without providers";
}

TEST_F(LoginViewTest, SuccessFromWaitingKeepsTheRoomAndTimesItsWords) {
  cloud_->signing_in_now = true;
  // Markup in the address, to show that text from outside is displayed as it is and not
  // interpreted.
  cloud_->email_now = QStringLiteral("<b>x</b><img src=x>");
  LoginView& page = make();
  ASSERT_EQ(page.state(), lv::WAITING);
  ASSERT_TRUE(page.cancel_button->isVisible());
  // Ends whatever the page started when it was shown, so that the check for no fade below cannot
  // find a leftover.
  widget_test::finish_animations(page);
  widget_test::drop_stopped_animations();
  QSignalSpy changes(&page, &LoginView::state_changed);
  page.play_success();
  // Waiting and success share the busy panel, so only the texts change and the panel itself must
  // not fade.
  EXPECT_EQ(fade(), nullptr);
  EXPECT_TRUE(page.cancel_button->isHidden());
  // The button disappears but keeps its space, so the title and body do not shift while their
  // words change.
  EXPECT_TRUE(page.cancel_button->sizePolicy().retainSizeWhenHidden());
  ASSERT_NE(page.busy_title->animation(), nullptr);
  ASSERT_NE(page.busy_body->animation(), nullptr);
  // The delay is the share of the change before the old text starts to go.
  EXPECT_EQ(page.busy_title->animation()->duration(), 740 + login_parts::FadeText::FADE_MS);
  // The body starts to change 810 - 740 = 70 ms after the title, so the two lines follow each
  // other.
  EXPECT_EQ(page.busy_body->animation()->duration(), 810 + login_parts::FadeText::FADE_MS);
  // text() gives the new words at once, although the change on screen has only begun.
  EXPECT_EQ(page.busy_title->text(), QStringLiteral("You're signed in"));
  EXPECT_EQ(page.busy_body->text(), QStringLiteral("Signed in as <b>x</b><img src=x>"));
  // The body fades by means of several labels, and the plain format must hold for each, as either
  // may carry the address.
  for (QLabel* label : page.busy_body->labels()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_FALSE(page.loader->settled()) << "the clock plays it";
  page.play_success();
  EXPECT_EQ(changes.count(), 1);
  // The second call starts from success and not from waiting, so the reason to keep the room has
  // gone.
  EXPECT_FALSE(page.cancel_button->sizePolicy().retainSizeWhenHidden());
}

TEST_F(LoginViewTest, SuccessFromIdleFadesAndGivesUpTheRoom) {
  LoginView& page = make();
  ASSERT_EQ(page.state(), lv::IDLE);
  page.play_success();
  QPropertyAnimation* f = fade();
  ASSERT_NE(f, nullptr);
  // The change into success takes 240 ms, against 220 for an ordinary change of panel.
  EXPECT_EQ(f->duration(), 240);
  // Idle showed no cancel button, so there is no space to hold open for the texts.
  EXPECT_FALSE(page.cancel_button->sizePolicy().retainSizeWhenHidden());
  // Without an address there is nothing to name, and the greeting stands in its place.
  EXPECT_EQ(page.busy_body->text(), QStringLiteral("Welcome back."));
}

TEST_F(LoginViewTest, SuccessWhileHiddenIsAllAtOnce) {
  LoginView& page = make(false);
  QSignalSpy changes(&page, &LoginView::state_changed);
  page.play_success();
  EXPECT_EQ(page.state(), lv::SUCCESS);
  EXPECT_EQ(page.busy_title->animation(), nullptr);
  EXPECT_EQ(page.busy_body->animation(), nullptr);
  EXPECT_EQ(page.busy_body->text(), QStringLiteral("Welcome back."));
  // With the page hidden the loader goes straight to its end and does not wait for the clock to
  // play it.
  EXPECT_TRUE(page.loader->settled());
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(LoginViewTest, RolesKeepTheirLookAcrossThemesWithoutRestyling) {
  LoginView& page = make();
  // Takes the resolved pixel size and text colour of each label, so a change is noticed whichever
  // way it came about.
  const auto look = [&] {
    QList<std::pair<double, QColor>> out;
    for (const auto& [label, role] : page._labels())
      out.push_back({QFontInfo(label->font()).pixelSize() + 0.0, label->palette().color(QPalette::WindowText)});
    return out;
  };
  const auto before = look();
  // Points * dpi / 72 gives pixels: at 96 dpi, 8.625 pt is 11.5 px. The point size is used because
  // a font's pixel size is a whole number and would lose the half.
  EXPECT_NEAR(page.privacy_note->font().pointSizeF() * page.privacy_note->logicalDpiY() / 72.0, 11.5, 0.01);
  EXPECT_NEAR(page.reviewer_button->font().pointSizeF() * page.reviewer_button->logicalDpiY() / 72.0, 11.5, 0.01);
  EXPECT_EQ(QFontInfo(page.tagline->font()).pixelSize(), 16);
  EXPECT_EQ(page.tagline->palette().color(QPalette::WindowText), QColor(login_brand::INK_MUTED));
  widget_test::EventCounter styles(QEvent::StyleChange);
  for (QWidget* w : page.findChildren<QWidget*>()) w->installEventFilter(&styles);
  // Two different themes, so at least one of them is a real change from whatever was set before.
  for (const char* theme : {"ember", "stone"}) {
    theme::apply_theme(qApp, QString::fromLatin1(theme));
    page.apply_theme();
  }
  EXPECT_EQ(look(), before);
  EXPECT_NEAR(page.privacy_note->font().pointSizeF() * page.privacy_note->logicalDpiY() / 72.0, 11.5, 0.01);
  // The application's own restyle reaches the page's widgets; apply_theme adds none.
  const int after_app = styles.count;
  page.apply_theme();
  // Unchanged means the page's apply_theme restyles no widget of its own. Doing so would repeat
  // work the application has just done for each of them.
  EXPECT_EQ(styles.count, after_app);
}

TEST_F(LoginViewTest, PrivacyPolicyOpensThePolicyInTheBrowser) {
  app_testing::UrlCatcher catcher;
  LoginView& page = make();
  const QString url = PRIVACY_PAGE.toString();
  // The address sits inside an HTML attribute, so it is compared in its escaped form.
  EXPECT_TRUE(lv::PRIVACY().contains(QStringLiteral("href=\"") + url.toHtmlEscaped() + QStringLiteral("\"")));
  // With this on, the label would open the link itself and not emit linkActivated, and the page
  // would never get to handle it.
  EXPECT_FALSE(page.privacy_note->openExternalLinks());
  // The label hands over its link's own href.
  emit page.privacy_note->linkActivated(url);
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened.front(), QUrl(url));

  // A build that names no site: the sentence alone, plain, and no stop for the keyboard.
  const app_testing::ScopedSite none("");
  // make() deletes the page before it, so the reference page is not used from here on. The site
  // has to be changed first, because the new page builds its note from it.
  LoginView& bare = make();
  EXPECT_EQ(bare.privacy_note->text(), QStringLiteral("Your tasks stay on this device and sync to your account. Orvane "
                                                      "uses your email address only to identify you."));
  EXPECT_EQ(bare.privacy_note->textFormat(), Qt::PlainText);
  // Without a link there is nothing to activate, so Tab must pass the note by.
  EXPECT_EQ(bare.privacy_note->focusPolicy(), Qt::NoFocus);
}

TEST_F(LoginViewTest, OutsideTextsStayPlainAndALongOneKeepsTheButtonInTheCard) {
  const QString markup = QStringLiteral("<b>x</b><img src=x>");
  cloud_->error_now = markup;
  LoginView& page = make();
  EXPECT_EQ(page.problem_body->text(), markup);
  EXPECT_EQ(page.problem_body->textFormat(), Qt::PlainText);

  QString words;
  while (words.size() < 2000) words += QStringLiteral("failure ");
  // "failure " has 8 characters, so 250 of them make exactly 2000: far more than the card can
  // hold, but with a place to break after each word.
  words = words.left(2000);
  cloud_->change([&](RecordingCloud& r) { r.error_now = words; });
  QApplication::processEvents();
  // Layouts are normally worked out later; this makes the geometry read below the current one.
  page.panels->currentWidget()->layout()->activate();
  // geometry() is relative to the button's own parent, so the parent's offset within the card is
  // added before the two are compared.
  const QRect button = page.problem_button->geometry().translated(page.problem_button->parentWidget()->mapTo(page.card, QPoint()));
  EXPECT_TRUE(page.card->rect().contains(button)) << button.y() << "+" << button.height();
  EXPECT_TRUE(page.problem_body->text().endsWith(QChar(0x2026)));
  EXPECT_LT(page.problem_body->text().size(), words.size());
  // The cut text still has to be readable somewhere, and the tooltip is that place.
  EXPECT_FALSE(page.problem_body->toolTip().isEmpty());
}

// An address or an encoded id without spaces, longer than a line: cut with "…" on the line it
// starts, the whole message in the tooltip.
TEST_F(LoginViewTest, AProblemWithALongRunIsCutWithAnEllipsis) {
  // The run has no spaces to break at and is wider than the card, so wrapping alone cannot make it
  // fit.
  const QString run = QStringLiteral("someone.with.a.very.long.address.at.a.company.example@") + QString(60, QLatin1Char('x'));
  const QString message = QStringLiteral("Signed in as ") + run + QStringLiteral(" elsewhere.");
  cloud_->error_now = message;
  LoginView& page = make();
  const QString shown = page.problem_body->text();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  // The run begins right after the first words and is cut there, and is not dropped as a whole
  // because it does not fit.
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Signed in as someone")));
  EXPECT_EQ(page.problem_body->toolTip(), plain::plain_tooltip(message));
  const QFontMetrics metrics(page.problem_body->font());
  // Every line it wraps into fits the card.
  QTextLayout layout(shown, page.problem_body->font());
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(lv::PANELS_WIDTH);
    // Word wrapping leaves an unbreakable run on one line even when it is too wide, so the
    // measured text would show an overflow. The space left at a line's end is trimmed, as it takes
    // no visible room.
    EXPECT_LE(metrics.horizontalAdvance(shown.mid(line.textStart(), line.textLength()).trimmed()), lv::PANELS_WIDTH);
  }
  layout.endLayout();
}

}  // namespace
