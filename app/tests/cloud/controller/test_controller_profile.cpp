// The account's name, the short profile check, terms acceptance and the profile load, against the
// test backend's profile objects with a real library and the manual timer source: what each
// call keeps in the library, what it sends, which signals follow and how many.
#include <gtest/gtest.h>

#include <backend/auth_service.h>
#include <backend/backend_test.h>

#include <QSignalSpy>

#include <map>
#include <string>
#include <vector>

#include "cloud/sign_in/profile.h"
#include "cloud/sign_in/profile_calls.h"
#include "shell/terms.h"
#include "tests/cloud/controller/controller_test_support.h"

namespace {

using namespace controller_testing;
namespace ctl = cloud::controller;
using cloud::auth::Session;
using Row = std::map<std::string, std::string>;

// SetUp prepares a session but does not hand it to the controller; a test does that with sign_in()
// or Access::hold, and may first fill the library or the server. `parts` is declared before the
// controller and the controller before its spies, so they are destroyed in the reverse order and
// nothing outlives what it depends on.
class ControllerProfile : public test_backend::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    user = test_backend::add_user(gateway(), {.email = "ada@example.com"});
    session = std::make_shared<const Session>(
        cloud::auth::_session_from(test_backend::issue_session(gateway(), user)));
    c = parts.make();
    names = std::make_unique<QSignalSpy>(c.get(), &CloudController::profile_changed);
    checks = std::make_unique<QSignalSpy>(c.get(), &CloudController::profile_checked);
    required = std::make_unique<QSignalSpy>(c.get(), &CloudController::terms_required);
    // Starts the request log afresh, so a test counts only what is sent after SetUp.
    gateway().reset();
  }
  // Puts the session straight into the controller with no saved record beside it, so no sign-in
  // flow runs.
  void sign_in() { Access::hold(*c, session, nullptr); }
  // The limit is looked up by name and dereferenced unchecked, so the timer has to exist even
  // before a check has started, as in the signed-out case below.
  bool limit_running() { return parts.scheduler.find("_profile_check")->is_active(); }
  store::Store& store() { return *parts.store; }
  void meta(std::string_view key, const std::string& value) { store().set_meta(std::string(key), value); }
  // A missing key reads as "", the same as an empty value. To remove a key the tests call set_meta
  // with nullopt instead.
  std::string meta(std::string_view key) { return store().get_meta(std::string(key)).value_or(""); }
  std::vector<test_backend::Request> asked(const std::string& path) {
    std::vector<test_backend::Request> out;
    for (const auto& r : gateway().requests())
      if (r.path() == path) out.push_back(r);
    return out;
  }
  // Asks the server with the account's token, past the controller and its library, so it shows
  // what was really stored there. A missing row and a row without the column both give "".
  std::string server_name() {
    const auto row = cloud::profile::fetch_profile(session->access_token);
    return row && row->count("display_name") ? row->at("display_name") : "";
  }
  void server_terms(const char* version) {
    database().query("INSERT INTO public.terms_versions (version, required) VALUES ($1, true)", {version});
  }
  // Lets held answers go until `done` holds (a request that has arrived may not be held yet).
  template <typename F>
  void release_until(F done) {
    // Releasing on each turn of the wait covers a request that arrives after an earlier release.
    // On a timeout ASSERT_TRUE leaves this helper, while the calling test goes on.
    ASSERT_TRUE(settle_until([&] {
      gateway().release();
      return done();
    })) << gateway().printed_log();
  }
  bool loading() { return Access::profile_loading(*c); }
  // Waits for the name worker, the terms worker and the profile load to have answered.
  void idle() {
    // The three flags must be down at the same moment, because one answer can start another
    // worker: a profile load sends a waiting name or a pending acceptance.
    ASSERT_TRUE(settle_until([&] {
      return !Access::name_sending(*c) && !Access::terms_sending(*c) && !Access::profile_loading(*c);
    }));
    settle();
  }
  // The first argument of each emission in the order they came, so a comparison checks both the
  // number of signals and their order.
  static QStringList texts(const QSignalSpy& spy) {
    QStringList out;
    for (const auto& args : spy) out << args.at(0).toString();
    return out;
  }
  std::vector<bool> checked() const {
    std::vector<bool> out;
    for (const auto& args : *checks) out.push_back(args.at(0).toBool());
    return out;
  }

  ControllerParts parts;
  std::string user;
  SessionPtr session;
  std::unique_ptr<CloudController> c;
  std::unique_ptr<QSignalSpy> names, checks, required;
};

// ---- The short profile check ----------------------------------------------------------------------

TEST_F(ControllerProfile, ACheckStartsOnlyWhenNoNameIsHeldForThisAccount) {
  // `started` is expected of three things at once: the return value, the running limit and the
  // load. `changed` lists the names signalled during the call itself.
  struct Case {
    const char* name;
    bool signed_in;
    std::string owner, shown, pending;
    bool started;
    QStringList changed;
  };
  // With another account's name, both stored names belong to someone else: they are dropped, the
  // views are told with an empty name, and a check starts. With no name at all a check starts too,
  // but nothing was shown, so nothing is signalled.
  const std::vector<Case> cases = {
      {"signed out", false, "", "", "", false, {}},
      {"a shown name", true, user, "Sam", "", false, {}},
      {"a pending name", true, user, "", "Sam", false, {}},
      {"another account's name", true, "someone-else", "Sam", "Sam", true, {""}},
      {"no name at all", true, "", "", "", true, {}},
  };
  for (const Case& want : cases) {
    SCOPED_TRACE(want.name);
    // One library serves all cases, so the owner and both names are removed first; otherwise a
    // case would inherit the account written by the one before.
    for (std::string_view key : {profile::NAME_KEY, profile::PENDING_KEY, profile::OWNER_KEY})
      store().set_meta(std::string(key), std::nullopt);
    names->clear();
    checks->clear();
    if (!want.owner.empty()) meta(profile::OWNER_KEY, want.owner);
    if (!want.shown.empty()) meta(profile::NAME_KEY, want.shown);
    if (!want.pending.empty()) meta(profile::PENDING_KEY, want.pending);
    Access::hold(*c, want.signed_in ? session : nullptr, nullptr);
    EXPECT_EQ(c->fetch_profile_now(), want.started);
    EXPECT_EQ(limit_running(), want.started);
    EXPECT_EQ(Access::profile_loading(*c), want.started);
    EXPECT_EQ(texts(*names), want.changed);
    if (want.signed_in) {
      EXPECT_EQ(profile::owner(store()), user);
    }
    idle();
    // The load has already ended the check, with false because the server has no name. Running the
    // clock through the full limit shows that the timer adds no second answer.
    parts.scheduler.advance(3000);
    EXPECT_EQ(checked(), want.started ? std::vector<bool>{false} : std::vector<bool>{});
  }
}

TEST_F(ControllerProfile, TwoCallsShareOneTimerOneLoadAndOneAnswer) {
  sign_in();
  // A held request goes on to its normal route once released, so the check and its load both stay
  // open across the two calls.
  gateway().answer("/rest/v1/profiles", {.method = "GET", .hold = true, .then_route = true});
  EXPECT_TRUE(c->fetch_profile_now());
  // The second call joins the waiting check and still returns true, but its own limit is not
  // taken: the interval stays at 3000.
  EXPECT_TRUE(c->fetch_profile_now(10.0));
  EXPECT_TRUE(limit_running());
  EXPECT_EQ(parts.scheduler.find("_profile_check")->interval(), 3000) << "the waiting check's limit";
  release_until([&] { return !loading(); });
  idle();
  EXPECT_EQ(asked("/rest/v1/profiles").size(), 1u) << gateway().printed_log();
  EXPECT_EQ(checked(), std::vector<bool>{false}) << "the load ended it";
  EXPECT_FALSE(limit_running()) << "an ended check wakes nobody later";
  parts.scheduler.advance(3000);
  EXPECT_EQ(checks->size(), 1) << "the timer of an ended check does nothing";
}

TEST_F(ControllerProfile, ALimitOfNothingEndsTheCheckAtTheNextTurn) {
  sign_in();
  gateway().answer("/rest/v1/profiles", {.method = "GET", .hold = true, .then_route = true});
  // Zero and a negative limit behave alike: the check is not answered inside the call but by a
  // timer that is due at once, which advance(0) fires.
  for (const double limit : {0.0, -1.0}) {
    SCOPED_TRACE(limit);
    checks->clear();
    EXPECT_TRUE(c->fetch_profile_now(limit));
    parts.scheduler.advance(0);
    EXPECT_EQ(checked(), std::vector<bool>{false});
    // The limit ends only the wait for an answer. The request goes on, and its loading flag stays
    // up until the reply arrives.
    EXPECT_TRUE(Access::profile_loading(*c)) << "the load still runs";
    // The load has to finish before the next pass, so that the second limit also begins with no
    // load running.
    release_until([&] { return !loading(); });
    idle();
    EXPECT_EQ(checks->size(), 1) << "a load after the end owes nothing";
  }
}

TEST_F(ControllerProfile, TheServersNameArrivesBeforeTheTimer) {
  // The name goes straight to the server, so the library holds none and the check has a reason to
  // start.
  cloud::profile::set_display_name(session->access_token, "Ada");
  sign_in();
  // Both signals write into one list because their order relative to each other is tested, which
  // two separate spies could not show. A listener told that the name is known can already read it.
  QStringList order;
  QObject::connect(c.get(), &CloudController::profile_changed, [&](const QString& n) { order << "name " + n; });
  QObject::connect(c.get(), &CloudController::profile_checked, [&](bool known) {
    order << (known ? "checked true" : "checked false");
  });
  EXPECT_TRUE(c->fetch_profile_now());
  idle();
  parts.scheduler.advance(3000);
  EXPECT_EQ(order, (QStringList{"name Ada", "checked true"}));
  EXPECT_EQ(c->display_name(), "Ada");
  EXPECT_TRUE(Access::profile_at(*c).has_value());
}

TEST_F(ControllerProfile, ASignOutEndsTheCheckSilentlyAndItsTimerSparesTheNextOne) {
  sign_in();
  gateway().answer("/rest/v1/profiles", {.method = "GET", .hold = true, .then_route = true});
  EXPECT_TRUE(c->fetch_profile_now());  // its timer falls due at 3000
  // The request must have reached the backend before the sign-out, so that the load is truly under
  // way when its account goes.
  ASSERT_TRUE(settle_until([&] { return asked("/rest/v1/profiles").size() >= 1; }));
  c->sign_out();
  EXPECT_FALSE(Access::profile_waiting(*c));
  EXPECT_FALSE(limit_running());
  // This answer belongs to the signed-out account. It clears the loading flag, without which the
  // next check could not start a load, and leaves no load time and no signal.
  release_until([&] { return !loading(); });
  idle();
  EXPECT_FALSE(Access::profile_at(*c).has_value()) << "a stale load only frees its flag";
  EXPECT_TRUE(checks->empty());

  parts.scheduler.advance(1000);
  sign_in();
  EXPECT_TRUE(c->fetch_profile_now());  // due at 4000
  release_until([&] { return !loading(); });
  idle();
  EXPECT_EQ(checked(), std::vector<bool>{false}) << "the new check's load";
  checks->clear();
  EXPECT_TRUE(c->fetch_profile_now());  // a third check, due at 4000 too
  // The hold still applies to this third request, so the load cannot end the check and only its
  // timer can.
  ASSERT_TRUE(settle_until([&] { return asked("/rest/v1/profiles").size() >= 3; }));
  // The clock moves from 1000 to 3500, past the 3000 at which the first check's timer was due. The
  // next 500 reach 4000, where the third check's own timer answers.
  parts.scheduler.advance(2500);
  EXPECT_TRUE(checks->empty()) << "the first check's timer";
  parts.scheduler.advance(500);
  EXPECT_EQ(checked(), std::vector<bool>{false}) << "one answer, from the third check's timer";
  parts.scheduler.advance(3000);
  // The third load is answered after its check has ended, so the count stays at one.
  release_until([&] { return !loading(); });
  idle();
  EXPECT_EQ(checks->size(), 1);
}

// ---- A typed name ----------------------------------------------------------------------------------

TEST_F(ControllerProfile, ATypedNameIsRefusedUnlessItIsClean) {
  sign_in();
  const QString sixty_one = QString(61, QChar(u'a'));
  // Four kinds of refusal: nothing but spaces, 61 characters where 60 is the limit, a control
  // character, and U+202E, which reverses the direction of the text after it. The literal is split
  // after \x01 because the hex escape would otherwise take the following a as another digit.
  for (const QString& bad : {QStringLiteral("   "), sixty_one, QStringLiteral("Ad\x01" "a"), QStringLiteral("Ada\u202E")}) {
    SCOPED_TRACE(bad.toStdString());
    EXPECT_EQ(c->submit_name(bad), std::optional<bool>(false));
  }
  EXPECT_TRUE(names->empty());
  // A refusal leaves no trace: the library still needs a name, no signal went out and no worker
  // was started.
  EXPECT_TRUE(profile::needs_name(store()));
  EXPECT_FALSE(Access::name_sending(*c));
}

TEST_F(ControllerProfile, SixtyCodePointsAreKeptShownAndSent) {
  sign_in();
  QString sixty;
  // The result has 60 code points but 120 UTF-16 units and 240 UTF-8 bytes, so a limit counted in
  // either of those would refuse it.
  for (int i = 0; i < 60; ++i) sixty += QString::fromUcs4(U"\U0001F600", 1);  // two UTF-16 units each
  QString seen_while_submitting;
  QObject::connect(c.get(), &CloudController::profile_changed, [&](const QString&) {
    // Reads the name from inside the signal, which holds only if the library is written before the
    // signal is sent.
    seen_while_submitting = c->display_name();
  });
  EXPECT_EQ(c->submit_name(sixty), std::optional<bool>(true));
  EXPECT_EQ(texts(*names), QStringList{sixty}) << "before it returns";
  EXPECT_EQ(seen_while_submitting, sixty);
  EXPECT_EQ(profile::pending(store()), sixty.toStdString());
  idle();
  EXPECT_EQ(server_name(), sixty.toStdString());
  // The server's answer clears the waiting copy. Since it equals the name already shown, no second
  // signal follows.
  EXPECT_EQ(profile::pending(store()), "");
  EXPECT_EQ(names->size(), 1) << "the same name came back";
  EXPECT_EQ(c->submit_name("Bob"), std::optional<bool>(false)) << "the server's name stays";
}

TEST_F(ControllerProfile, ASecondNameWhileTheFirstIsSentGivesWayToTheServersFirst) {
  sign_in();
  gateway().answer("/rest/v1/rpc/set_display_name", {.method = "POST", .hold = true, .then_route = true});
  EXPECT_EQ(c->submit_name("Ada"), std::optional<bool>(true));
  // "Ada" must be on its way before the second name is typed; otherwise the worker could still
  // pick up the newer one.
  ASSERT_TRUE(gateway().wait_for_requests(1, std::chrono::seconds(10)));
  // Outer spaces are cut and inner runs shrink to one, so this is kept as "Sam Lee".
  EXPECT_EQ(c->submit_name("  Sam   Lee "), std::optional<bool>(true));
  EXPECT_EQ(c->display_name(), "Sam Lee");
  release_until([&] { return !Access::name_sending(*c); });
  idle();
  EXPECT_EQ(asked("/rest/v1/rpc/set_display_name").size(), 1u) << "no second worker";
  // Two typed names, then the server's answer to the first. That answer replaces the newer name
  // and empties the waiting one, so "Sam Lee" is not sent.
  EXPECT_EQ(texts(*names), (QStringList{"Ada", "Sam Lee", "Ada"}));
  EXPECT_EQ(c->display_name(), "Ada");
  EXPECT_EQ(profile::pending(store()), "");
}

TEST_F(ControllerProfile, ANameGivenOnAnotherDeviceReplacesTheTypedOne) {
  EXPECT_EQ(cloud::profile::set_display_name(session->access_token, "Ada"), "Ada");
  EXPECT_EQ(cloud::profile::set_display_name(session->access_token, "Bob"), "Ada") << "the server keeps its first";
  sign_in();
  // The typed name is accepted and shown at once, since the controller does not yet know the
  // server's. The reply to the send carries "Ada", which then takes its place.
  EXPECT_EQ(c->submit_name("Sam"), std::optional<bool>(true));
  idle();
  EXPECT_EQ(texts(*names), (QStringList{"Sam", "Ada"}));
  EXPECT_EQ(c->display_name(), "Ada");
  EXPECT_EQ(profile::pending(store()), "");
}

TEST_F(ControllerProfile, ANameTheServerCannotTakeWaitsForTheNextLoad) {
  sign_in();
  // Without its profile objects the backend cannot store the name. The failed send keeps it both
  // shown and waiting, and the later load sends it again.
  gateway().set_profile_objects(false);
  EXPECT_EQ(c->submit_name("Sam"), std::optional<bool>(true));
  idle();
  EXPECT_EQ(profile::pending(store()), "Sam");
  EXPECT_EQ(c->display_name(), "Sam");
  gateway().set_profile_objects(true);
  c->load_profile();
  idle();
  EXPECT_EQ(server_name(), "Sam");
  EXPECT_EQ(profile::pending(store()), "");
  EXPECT_EQ(texts(*names), QStringList{"Sam"});
}

// ---- The profile load's answer ----------------------------------------------------------------------

TEST_F(ControllerProfile, TheLoadedNameIsAppliedOrTheShownOneSent) {
  struct Case {
    const char* name;
    // Two kinds of nothing differ here: an empty Row says the account has no row, so the shown
    // name is sent, while nullopt says the server could not tell, so nothing is sent. A row with
    // an empty name counts as existing and also sends nothing.
    std::optional<Row> row;
    std::string shown_after, pending_after;
    QStringList changed;
    std::size_t sends;
  };
  const std::vector<Case> cases = {
      {"Ada on the server", Row{{"display_name", "Ada"}, {"set_by", "user"}}, "Ada", "", {"Ada"}, 0},
      {"no row yet", Row{}, "Sam", "", {}, 1},
      {"an empty name", Row{{"display_name", ""}, {"set_by", "user"}}, "Sam", "", {}, 0},
      {"the server could not say", std::nullopt, "Sam", "", {}, 0},
  };
  sign_in();
  for (const Case& want : cases) {
    SCOPED_TRACE(want.name);
    // The "no row yet" case sends "Sam" and so creates a row, which must not remain for the cases
    // after it.
    database().query("DELETE FROM public.profiles");
    meta(profile::OWNER_KEY, user);
    meta(profile::NAME_KEY, "Sam");
    // With no waiting name, a send can only come from the shown one.
    store().set_meta(std::string(profile::PENDING_KEY), std::nullopt);
    names->clear();
    gateway().reset();
    // The answer is handed in directly, so the backend is not asked for a profile. The current
    // generation keeps it from being dropped as stale, and the empty second part names no required
    // terms.
    c->_on_profile_loaded({want.row, ""}, Access::generation(*c));
    idle();
    EXPECT_EQ(c->display_name().toStdString(), want.shown_after);
    EXPECT_EQ(profile::pending(store()), want.pending_after);
    EXPECT_EQ(texts(*names), want.changed);
    EXPECT_EQ(asked("/rest/v1/rpc/set_display_name").size(), want.sends);
    if (want.sends) {
      EXPECT_EQ(server_name(), "Sam");
    }
  }
}

TEST_F(ControllerProfile, RequiredTermsAskForAnAcceptanceOnlyWhenNewerAndShowable) {
  struct Case {
    const char* required;
    const char* accepted;
    bool asks;
    const char* version_after;
  };
  sign_in();
  // The cases share one controller and depend on their order: the last one names no version, so
  // the "2026-12-15" learned just before it stays. That version is newer than the accepted one yet
  // asks for nothing, because the app carries the 2026-11-30 terms and cannot show later ones; it
  // is still remembered.
  for (const Case& want : {Case{"2026-11-30", "2025-06-01", true, "2026-11-30"},
                           Case{"2026-11-30", "", true, "2026-11-30"},
                           Case{"2026-11-30", "2026-11-30", false, "2026-11-30"},
                           Case{"2026-12-15", "2025-06-01", false, "2026-12-15"},
                           Case{"", "2025-06-01", false, "2026-12-15"}}) {
    SCOPED_TRACE(std::string(want.required) + " over " + want.accepted);
    if (*want.accepted) meta(terms::ACCEPTED_KEY, want.accepted);
    else store().set_meta(std::string(terms::ACCEPTED_KEY), std::nullopt);
    required->clear();
    c->_on_profile_loaded({std::nullopt, want.required}, Access::generation(*c));
    EXPECT_EQ(required->size(), want.asks ? 1 : 0);
    EXPECT_EQ(c->server_terms_version().toStdString(), want.version_after);
  }
}

TEST_F(ControllerProfile, AStaleLoadOnlyFreesItsFlag) {
  sign_in();
  EXPECT_TRUE(c->fetch_profile_now());
  idle();
  checks->clear();
  Access::profile_at(*c).reset();
  // Sets the state of a newer check that is waiting with its own load, so the old answer below has
  // something it could wrongly end.
  Access::profile_waiting(*c) = true;
  Access::profile_loading(*c) = true;
  // One generation back stands for an answer from before a sign-out. It carries both a name and
  // required terms, so each of them could show up if it were applied.
  c->_on_profile_loaded({Row{{"display_name", "Ada"}, {"set_by", "user"}}, "2026-11-30"}, Access::generation(*c) - 1);
  EXPECT_FALSE(Access::profile_loading(*c));
  EXPECT_FALSE(Access::profile_at(*c).has_value());
  EXPECT_TRUE(Access::profile_waiting(*c));
  EXPECT_TRUE(checks->empty());
  EXPECT_TRUE(names->empty());
  EXPECT_TRUE(required->empty());
  EXPECT_EQ(c->display_name(), "");
}

TEST_F(ControllerProfile, WithoutATokenTheLoadSaysNothingYetEndsTheCheck) {
  Session expired = *session;
  // An end time of 0 forces a refresh before the load can ask anything, and the backend does not
  // know this refresh token. No access token results, so no profile request leaves.
  expired.expires_at = 0.0;
  expired.refresh_token = "refused";
  Access::hold(*c, std::make_shared<const Session>(expired), nullptr);
  EXPECT_TRUE(c->fetch_profile_now());
  idle();
  EXPECT_EQ(checked(), std::vector<bool>{false});
  // The load still counts as made, unlike a stale one, which leaves this unset.
  EXPECT_TRUE(Access::profile_at(*c).has_value());
  EXPECT_TRUE(asked("/rest/v1/profiles").empty());
}

// ---- Terms acceptance -------------------------------------------------------------------------------

TEST_F(ControllerProfile, NothingIsSentWithoutAnAcceptanceOrASignIn) {
  // `accepted` is the version agreed to and `clicked` the time still to be sent. A send needs
  // both, and a session; each case takes away one of the three.
  struct Case {
    const char* name;
    bool signed_in;
    const char* accepted;
    const char* clicked;
  };
  for (const Case& want : {Case{"nothing pending", true, "2026-11-30", ""},
                           Case{"nothing accepted", true, "", "2026-12-01T10:00:00+01:00"},
                           Case{"signed out", false, "2026-11-30", "2026-12-01T10:00:00+01:00"}}) {
    SCOPED_TRACE(want.name);
    Access::hold(*c, want.signed_in ? session : nullptr, nullptr);
    store().set_meta(std::string(terms::ACCEPTED_KEY), *want.accepted ? std::optional<std::string>(want.accepted) : std::nullopt);
    store().set_meta(std::string(terms::PENDING_KEY), *want.clicked ? std::optional<std::string>(want.clicked) : std::nullopt);
    c->record_terms();
    EXPECT_FALSE(Access::terms_sending(*c));
  }
  // Gives a worker started by mistake the time to reach the backend before the requests of all
  // three cases are counted.
  settle();
  EXPECT_EQ(gateway().request_count(), 0u);
}

TEST_F(ControllerProfile, AnAcceptanceIsSentWithItsClickTimeAndThenForgotten) {
  server_terms("2026-11-30");
  sign_in();
  // The unusual offset shows that the time is sent as it was written, not converted to UTC or to
  // local time.
  const std::string clicked = "2026-12-01T10:00:00+13:45";
  terms::mark_accepted(store(), clicked);
  c->record_terms();
  idle();
  const auto sent = asked("/rest/v1/rpc/accept_terms");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body, R"({"p_version":"2026-11-30","p_app_version":"1.7.6","p_platform":"linux","p_clicked_at":")" +
                              clicked + R"("})");
  // Only the waiting click time is removed. The accepted version stays in the library, so the same
  // terms are not asked for again.
  EXPECT_EQ(terms::pending_at(store()), "");
  EXPECT_EQ(terms::accepted_version(store()), "2026-11-30");
}

TEST_F(ControllerProfile, ANewerClickDuringTheSendGoesRightAfterIt) {
  server_terms("2026-11-30");
  sign_in();
  gateway().answer("/rest/v1/rpc/accept_terms", {.method = "POST", .hold = true, .then_route = true});
  terms::mark_accepted(store(), "2026-12-01T10:00:00+01:00");
  c->record_terms();
  // Once the request has arrived, its body already carries the first click time, so the newer one
  // can only go in a second request.
  ASSERT_TRUE(gateway().wait_for_requests(1, std::chrono::seconds(10)));
  terms::mark_accepted(store(), "2026-12-02T09:30:00+01:00");
  c->record_terms();  // one send at a time
  // The sending flag alone could be seen down between the two sends, so the wait also asks for the
  // second request.
  release_until([&] { return asked("/rest/v1/rpc/accept_terms").size() >= 2 && !Access::terms_sending(*c); });
  idle();
  const auto sent = asked("/rest/v1/rpc/accept_terms");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[1].body.find("2026-12-02T09:30:00+01:00"), std::string::npos);
  EXPECT_EQ(terms::pending_at(store()), "");
}

TEST_F(ControllerProfile, ARefusedAcceptanceStaysPending) {
  sign_in();
  terms::mark_accepted(store(), "2026-12-01T10:00:00+01:00");
  gateway().set_profile_objects(false);  // 404: quiet
  c->record_terms();
  idle();
  EXPECT_EQ(terms::pending_at(store()), "2026-12-01T10:00:00+01:00");
  gateway().set_profile_objects(true);
  gateway().answer("/rest/v1/rpc/accept_terms", {.method = "POST", .status = 500, .body = R"({"message":"down"})"});
  c->record_terms();
  idle();
  EXPECT_EQ(terms::pending_at(store()), "2026-12-01T10:00:00+01:00");
  // One request for each record_terms call: a failed send is not repeated by itself, but the click
  // time stays for a later call.
  EXPECT_EQ(asked("/rest/v1/rpc/accept_terms").size(), 2u);
}

TEST_F(ControllerProfile, TheLoadSendsAStillPendingAcceptance) {
  server_terms("2026-11-30");
  Access::hold(*c, nullptr, nullptr);
  terms::mark_accepted(store(), "2026-12-01T10:00:00+01:00");
  // Signed out, this call sends nothing and leaves the click time in place, which is what the load
  // after the sign-in finds.
  c->record_terms();
  EXPECT_FALSE(Access::terms_sending(*c)) << "signed out";
  sign_in();
  c->load_profile();
  idle();
  EXPECT_EQ(asked("/rest/v1/rpc/accept_terms").size(), 1u);
  EXPECT_EQ(terms::pending_at(store()), "");
  EXPECT_TRUE(required->empty()) << "the carried terms are accepted";
  EXPECT_EQ(c->server_terms_version(), "2026-11-30");
}

}  // namespace
