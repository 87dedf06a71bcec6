// The browser sign-in through the controller on a loopback port, with the test backend and the
// browser stand-in: the refusals to start, a whole sign-in accepted and synced, cancel and the
// browser's and the exchange's failures, whose library this is, a library that cannot be
// written, and deleting the account. The listener takes a port of the test's own through the
// controller's setting, and the fixed return port is held meanwhile, as another copy waiting for
// its browser holds it.
#include <gtest/gtest.h>

#include <backend/auth_service.h>
#include <backend/backend_test.h>

#include <QtTest/QTest>

#include <filesystem>
#include <future>
#include <thread>

#include "cloud/sign_in/profile.h"
#include "cloud/sign_in/providers.h"
#include "shell/terms.h"
#include "tests/cloud/controller/controller_sync_support.h"
#include "tests/cloud/controller/controller_test_support.h"
#include "tests/cloud/sign_in/sign_in_test_support.h"
#include "tests/support/url_catcher.h"

namespace {

using namespace controller_testing;
namespace ctl = cloud::controller;
using cloud::auth::Session;
using Ownership = CloudController::Ownership;

// The limit in milliseconds handed to settle_until throughout these tests, so 20 seconds. It is
// generous because several waits span a browser process, the listener and requests to the gateway.
constexpr int WAIT_MS = 20000;

std::string meta_of(store::Store& s, const std::string& key) { return s.get_meta(key).value_or("<none>"); }

// Every test gets its own user ada, port, ControllerParts and FakeRemote. A test can run a sign-in
// from sign_in() through the opener and back to the port, or put the controller straight into a
// state with Access and call the step it is about.
class ControllerSignIn : public test_backend::BackendTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because add_user needs the gateway. What add_user returns is
    // kept, since the tests compare it with the account ids in sessions and in the library.
    BackendTest::SetUp();
    ada = test_backend::add_user(gateway(), {.email = "ada@example.com"});
  }
  Session issued(const std::string& user_id) {
    // Gives a session straight from the gateway, without browser or listener. Several tests call
    // gateway().reset() after it, so that their request counts start with what the controller
    // itself sends.
    return cloud::auth::_session_from(test_backend::issue_session(gateway(), user_id));
  }
  // The browser stand-in at the address, as the desktop's opener would run it; the page it was
  // shown goes to `page_file` when one is named.
  std::function<void(const QString&)> stub_browser(std::string page_file = {}) {
    return [this, page_file](const QString& url) {
      opened.push_back(url);
      std::thread([address = url.toStdString(), page_file] {
        sign_in_testing::run(ORVANE_BROWSER_STUB, address, page_file);
      }).detach();
    };
  }
  // The page the browser stand-in wrote to `page_file`, once it has.
  std::string shown_page(const std::filesystem::path& page_file) {
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. If no page
    // appears the test is marked failed and the caller goes on with an empty string.
    EXPECT_TRUE(settle_until([&] { return std::filesystem::exists(page_file); }, WAIT_MS)) << "no page shown";
    return std::filesystem::exists(page_file) ? app_testing::read_file(page_file) : std::string();
  }
  std::unique_ptr<CloudController> make(ControllerOptions options = {}) {
    // Only what the test left unset is filled in. A port equal to LOOPBACK_PORT, the default,
    // counts as unset, so a controller made here does not listen on the fixed return port even
    // when that port is asked for by number.
    if (!options.open_browser) options.open_browser = stub_browser();
    if (!options.transport_factory) options.transport_factory = fake_transports(remote);
    if (options.sign_in_port == cloud::config::LOOPBACK_PORT) options.sign_in_port = port;
    return parts.make(std::move(options));
  }
  // Counts requests by path alone, whatever their method. ControllerSignInMethods has a version
  // that takes the method too, and that one hides this one.
  std::size_t asked(const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : gateway().requests())
      if (r.path() == path) ++n;
    return n;
  }
  std::string meta(const std::string& key) { return meta_of(*parts.store, key); }

  // Taken unless something else holds it already: either way no sign-in here needs it.
  sign_in_testing::PortHolder fixed_{cloud::config::LOOPBACK_PORT};
  // Members are initialised in the order they are declared, so this port is picked after fixed_
  // has tried to take the fixed one. Keep the two in this order.
  const int port = sign_in_testing::free_port();
  std::string ada;
  ControllerParts parts;
  // The addresses given to the stub_browser opener, in order. An opener a test writes for itself
  // adds nothing here unless it passes the address on to that one.
  std::vector<QString> opened;
  std::shared_ptr<FakeRemote> remote = std::make_shared<FakeRemote>();
};

// ---- Starting -----------------------------------------------------------------------------------

TEST_F(ControllerSignIn, StartsThatAreRefusedLeaveNoListenerThreadOrBrowser) {
  cloud::providers::RegistryScope registry;
  // This provider is registered but has uses_pkce_loopback off, so the "no loopback flow" row gets
  // past the refusal of unknown names and reaches the one that follows it.
  cloud::providers::register_provider(std::make_shared<const cloud::providers::AuthProvider>(cloud::providers::AuthProvider{
      .id = "mastodon", .name = "Mastodon", .button_label = "Mastodon", .button_bg = "#000000", .button_fg = "#ffffff",
      .paint_mark = {}, .uses_pkce_loopback = false}));
  struct Row {
    const char* name;
    QString provider;
    bool waiting;
    bool signed_in;
    bool port_taken;
    QString error;  // empty: no signal at all
  };
  // There are two kinds of refusal. A start while waiting or signed in is dropped with no signal
  // and no text, while an unknown provider, an unsupported one or a busy port sets an error and
  // signals once.
  const std::vector<Row> rows = {
      {"while waiting", "google", true, false, false, ""},
      {"while signed in", "google", false, true, false, ""},
      {"never registered", "github", false, false, false, "Unknown sign-in provider: 'github'"},
      {"no loopback flow", "mastodon", false, false, false, "Mastodon sign-in isn't supported in this version."},
      {"port taken", "google", false, false, true,
       "Port %1 is busy, so sign-in can't listen for Google's reply. "
       "Close whatever is using it and try again."},
  };
  EXPECT_EQ(ControllerOptions{}.sign_in_port, 53682) << "the program's fixed return port";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    opened.clear();
    // Built only for the "port taken" row and kept to the end of that pass. The controller is
    // given the held port in place of the fixture's, so its listener finds it in use.
    std::optional<sign_in_testing::PortHolder> other;
    if (row.port_taken) other.emplace();
    const auto c = make({.sign_in_port = other ? other->port() : port});
    // The waiting state is set by hand with no listener behind it, which is why the check at the
    // end of the row can expect a closed port here as well.
    Access::signing_in(*c) = row.waiting;
    if (row.signed_in) Access::hold(*c, session_ending_in(3600), nullptr);
    // Counting starts after the row's state has been arranged, so only what sign_in() emits is
    // counted.
    StateCount states(*c);
    c->sign_in(row.provider);
    EXPECT_EQ(states.count, row.error.isEmpty() ? 0 : 1);
    // The busy port's number is known only at run time. With 40001 held, %1 becomes 40001 and the
    // text has to begin "Port 40001 is busy".
    EXPECT_EQ(c->error(), row.port_taken ? row.error.arg(other->port()) : row.error);
    EXPECT_EQ(c->signing_in(), row.waiting);
    EXPECT_TRUE(opened.empty());
    // Nothing listens: the port is free for the next row.
    EXPECT_EQ(sign_in_testing::connect_to(port), -1);
  }
}

// ---- A whole sign-in -------------------------------------------------------------------------

TEST_F(ControllerSignIn, ABrowserSignInIsAcceptedClaimedSavedAndSynced) {
  gateway().set_browser_account(ada);
  const std::filesystem::path page = parts.dir.file("page.html");
  auto browser = stub_browser(page.string());
  // The opener has to be in the options before the controller exists, so it reaches the controller
  // and the counter through variables filled in afterwards. Both must be set before sign_in(),
  // which is what calls the opener.
  CloudController* watched = nullptr;
  // These three start with values the expectations below reject, so the test also fails if the
  // opener is never called.
  int states_when_opened = -1;
  bool waiting_when_opened = false;
  bool error_when_opened = true;
  std::unique_ptr<StateCount> states;
  const auto d = make({.open_browser = [&](const QString& url) {
    states_when_opened = states->count;
    waiting_when_opened = watched->signing_in();
    error_when_opened = watched->has_error();
    browser(url);
  }});
  watched = d.get();
  // With the marker set, no owner and no adoption callback, the sign-in is accepted without a
  // question. The marker is there so that its removal can be seen afterwards.
  parts.store->set_meta(std::string(ctl::ADOPT_MARKER), std::string("1"));
  states = std::make_unique<StateCount>(*d);
  // An empty name is not refused: the sign-in falls back to a method, and the address opened
  // further down shows provider=google.
  d->sign_in("");
  EXPECT_EQ(states_when_opened, 1) << "one state, before the browser opens";
  EXPECT_TRUE(waiting_when_opened);
  EXPECT_FALSE(error_when_opened);
  // Still one after sign_in() has returned, so the start gives a single signal and nothing is
  // emitted once the browser has been opened.
  EXPECT_EQ(states->count, 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].contains("provider=google")) << opened[0].toStdString();
  EXPECT_TRUE(d->signing_in());
  EXPECT_FALSE(d->has_error());
  EXPECT_EQ(d->status_text(), QStringLiteral("Waiting for your browser…"));
  ASSERT_TRUE(settle_until([&] { return d->signed_in(); }, WAIT_MS)) << d->error().toStdString() << gateway().printed_log();
  EXPECT_FALSE(d->signing_in());
  EXPECT_FALSE(d->has_error());
  EXPECT_EQ(d->email(), "ada@example.com");
  EXPECT_EQ(meta("sync_user_email"), "ada@example.com");
  EXPECT_EQ(meta("sync_signed_in_user_id"), ada) << "claimed";
  EXPECT_EQ(meta(std::string(ctl::ADOPT_MARKER)), "<none>") << "the marker is gone";
  const auto saved = parts.sessions->load();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->value("provider", ""), "google");
  EXPECT_EQ(saved->value("user_id", ""), ada);
  EXPECT_NE(shown_page(page).find("<h2>You're signed in</h2>"), std::string::npos);
  // The sync may already have ended by the time this line runs, so either a running sync or the
  // time of a finished one proves that it started.
  EXPECT_TRUE(d->syncing() || d->last_sync().has_value()) << "a sync started";
  ASSERT_TRUE(settle_until([&] { return !d->syncing(); }, WAIT_MS));
  // Read only after the sync has ended, so that the one use of the remote belongs to the complete
  // run.
  EXPECT_EQ(remote->made.load(), 1);
}

TEST_F(ControllerSignIn, TheDefaultOpenerHandsTheAddressToTheDesktopsBrowser) {
  app_testing::UrlCatcher desktop({QStringLiteral("http"), QStringLiteral("https")});
  gateway().set_browser_account(ada);
  parts.store = std::make_unique<store::Store>(parts.library());
  CloudController c(*parts.store, {.session_store = parts.sessions,
                                   .transport_factory = fake_transports(remote),
                                   .sign_in_port = port,
                                   .listener_factory = ctl::ListenerFactory{},
                                   .scheduler = &parts.scheduler});
  c.sign_in("google");
  // The catcher has to hold the address as soon as sign_in() returns, since the next step reads
  // the first entry. An ASSERT stops the test before it would index an empty list.
  ASSERT_EQ(desktop.opened.size(), 1);
  // The browser stand-in at what the desktop was given.
  EXPECT_EQ(sign_in_testing::run(ORVANE_BROWSER_STUB, desktop.opened[0].toString().toStdString()), 0);
  ASSERT_TRUE(settle_until([&] { return c.signed_in(); }, WAIT_MS)) << c.error().toStdString();
  EXPECT_EQ(c.email(), "ada@example.com");
  ASSERT_TRUE(settle_until([&] { return !c.syncing(); }, WAIT_MS));
}

TEST_F(ControllerSignIn, CancelTheBrowsersRefusalAndARefusedExchangeEndAsTheyShould) {
  struct Row {
    const char* name;
    bool cancel;
    std::optional<std::string> account;
    std::string refusal;
    bool exchange_refused;
    QString error;
  };
  const std::vector<Row> rows = {
      {"cancelled", true, std::nullopt, "", false, ""},
      {"the provider's error", false, std::nullopt, "The person said no", false, "The person said no"},
      {"the exchange refused", false, "ada", "", true, "Invalid flow state"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The reset goes before the set-up, so that the browser account and the canned answer below
    // belong to this row alone.
    gateway().reset();
    // The row's account is only a yes or no. The real id exists only at run time, so "ada" in the
    // table is swapped for the fixture's id, and a row without an account passes none.
    gateway().set_browser_account(row.account ? std::optional<std::string>(ada) : std::nullopt, row.refusal);
    if (row.exchange_refused)
      gateway().answer("/auth/v1/token", {.method = "POST", .status = 400, .body = R"({"msg":"Invalid flow state"})"});
    const std::filesystem::path page = parts.dir.file(std::string(row.name) + ".html");
    // The cancel row gets an opener that does nothing. No browser ever comes back to the port, so
    // only cancel_sign_in() can end the wait.
    const auto c = make({.open_browser = row.cancel ? std::function<void(const QString&)>([](const QString&) {})
                                                    : stub_browser(page.string())});
    c->sign_in("google");
    ASSERT_TRUE(c->signing_in());
    // Created after sign_in(), so the signal for the start is left out and the one expected below
    // is the end of the sign-in.
    StateCount states(*c);
    if (row.cancel) c->cancel_sign_in();
    ASSERT_TRUE(settle_until([&] { return !c->signing_in(); }, WAIT_MS));
    EXPECT_EQ(states.count, 1);
    EXPECT_FALSE(c->signed_in());
    EXPECT_EQ(c->error(), row.error);
    // A cancel, a refusal by the provider and an HTTP 400 from the exchange are none of them a
    // lost connection, so the offline flag stays off in all three rows.
    EXPECT_FALSE(c->offline());
    EXPECT_EQ(c->provider_id(), "google") << "Try again restarts the same method";
    EXPECT_FALSE(parts.sessions->load().has_value());
    if (!row.cancel) {
      // The browser is told how it ended, and never "signed in" for a code the service refused.
      const std::string shown = shown_page(page);
      EXPECT_NE(shown.find("<h2>Sign-in didn't finish</h2>"), std::string::npos) << shown;
      EXPECT_EQ(shown.find("signed in"), std::string::npos) << shown;
    }
  }
}

// ---- Whose library this is -------------------------------------------------------------------

TEST_F(ControllerSignIn, TheOwnershipRowsFollowOwnerMarkerAndCallbacks) {
  struct Row {
    std::optional<std::string> owner;
    bool marker;
    bool has_switch;
    std::optional<bool> adopt;  // none: no adoption callback
    Ownership expected;
    bool asked;
  };
  // The owner decides first. A different owner gives Switch or Refuse, depending on whether a
  // switch callback exists, and the same owner is accepted. Only a library with no owner looks at
  // the marker: with it and an answer of false the result is DeclineAdoption, while without it the
  // same callback is not even asked and the result is Accept.
  const std::vector<Row> rows = {
      {"bea", false, true, true, Ownership::Switch, false},
      {"bea", true, false, false, Ownership::Refuse, false},
      {std::nullopt, true, true, false, Ownership::DeclineAdoption, true},
      {std::nullopt, true, true, true, Ownership::Accept, true},
      {std::nullopt, true, false, std::nullopt, Ownership::Accept, false},
      {std::nullopt, false, true, false, Ownership::Accept, false},
      {"ada", true, true, false, Ownership::Accept, false},
  };
  for (const Row& row : rows) {
    bool asked = false;
    std::function<bool()> adopt;
    // For a row without an answer the function stays empty, which is how "no callback" is passed.
    // Otherwise it notes that it ran, so a needless question fails the row even when the outcome
    // is right.
    if (row.adopt) adopt = [&] {
      asked = true;
      return *row.adopt;
    };
    EXPECT_EQ(CloudController::_ownership(row.owner, "ada", row.marker, row.has_switch, adopt), row.expected);
    EXPECT_EQ(asked, row.asked);
  }
}

TEST_F(ControllerSignIn, EachOwnershipOutcomeKeepsLogsOutAndSavesWhatItShould) {
  const std::string bea = test_backend::add_user(gateway(), {.email = "bea@example.com"});
  struct Row {
    const char* name;
    bool owned_by_bea;
    std::string linked_email;
    bool marker;
    int switch_answer;  // -1 none given, 0 false, 1 true, 2 raises
    int adopt_answer;   // -1 none given, 0 false, 1 true
    bool signed_in;
    bool saved;
    bool logout;
    QString error;
  };
  // Three endings are told apart. Accepted means signed in, saved and synced. Switched means not
  // signed in here, yet the record is kept and no logout is sent. Turned down means nothing is
  // saved and one logout is sent, with an error text unless the person answered no.
  const std::vector<Row> rows = {
      {"switch agreed", true, "bea@example.com", false, 1, -1, false, true, false, ""},
      {"switch declined", true, "bea@example.com", false, 0, -1, false, false, true, ""},
      {"switch failed", true, "bea@example.com", false, 2, -1, false, false, true,
       "Couldn't open a library for ada@example.com: no room"},
      {"refused", true, "bea@example.com", false, -1, -1, false, false, true,
       "This library is already linked to a different account (bea@example.com). Sign in with that account instead."},
      {"refused, no email", true, "", false, -1, -1, false, false, true,
       "This library is already linked to a different account (another Google account). Sign in with that account "
       "instead."},
      {"adoption declined", false, "", true, -1, 0, false, false, true, ""},
      {"adoption agreed", false, "", true, -1, 1, true, true, false, ""},
      {"no question", false, "", true, -1, -1, true, true, false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row has a store and session store of its own, so an owner, marker or saved record
    // cannot carry over. It is declared before the controller and the callbacks that use it, and
    // so is destroyed after them.
    ControllerParts own;
    std::vector<std::string> calls;
    ControllerOptions options{.transport_factory = fake_transports(remote), .sign_in_port = port};
    // A negative answer leaves the callback out, and that is a case in itself: without a switch
    // callback bea's library is refused, and without an adoption callback a marked library is
    // accepted unasked.
    if (row.switch_answer >= 0)
      options.switch_library = [&](const Session& s, const std::string& linked) {
        // The note says what the session store holds at the moment of the question. Looking
        // afterwards would not show it, because a declined or failed switch has removed the record
        // again.
        calls.push_back("switch " + s.email + " " + linked + " saved=" + (own.sessions->load() ? "yes" : "no"));
        if (row.switch_answer == 2) throw std::runtime_error("no room");
        return row.switch_answer == 1;
      };
    if (row.adopt_answer >= 0)
      options.confirm_adopt = [&](const std::string& email) {
        calls.push_back("adopt " + email);
        return row.adopt_answer == 1;
      };
    auto c = own.make(std::move(options));
    if (row.owned_by_bea) {
      own.store->set_meta("sync_user_id", bea);
      // This e-mail reaches both the callback's second argument and the refusal text. When it is
      // empty the text says "another Google account" in its place.
      own.store->set_meta("sync_user_email", row.linked_email);
    }
    if (row.marker) own.store->set_meta(std::string(ctl::ADOPT_MARKER), std::string("1"));
    // Any method other than the google default would do. Finding apple in the saved record shows
    // that the method in use was written down.
    Access::set_provider_id(*c, "apple");
    const auto s = std::make_shared<const Session>(issued(ada));
    // After issued() and before the result is handed over, so the wait and the logout count below
    // see only what the controller sends in response.
    gateway().reset();
    // _on_sign_in_finished is called directly, without a browser or listener, so the flag a real
    // start would have set is put up by hand to see it cleared.
    Access::signing_in(*c) = true;
    StateCount states(*c);
    c->_on_sign_in_finished(s, nullptr);
    EXPECT_FALSE(c->signing_in());
    EXPECT_EQ(c->signed_in(), row.signed_in);
    EXPECT_EQ(c->error(), row.error);
    const auto saved = own.sessions->load();
    EXPECT_EQ(saved.has_value(), row.saved);
    if (saved) {
      EXPECT_EQ(saved->value("provider", ""), "apple") << "the method used";
    }
    if (row.switch_answer >= 0) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0], "switch ada@example.com " + row.linked_email + " saved=yes") << "saved before the question";
    }
    if (row.adopt_answer >= 0) {
      EXPECT_EQ(calls, std::vector<std::string>{"adopt ada@example.com"});
    }
    EXPECT_EQ(meta_of(*own.store, std::string(ctl::ADOPT_MARKER)), row.marker && !row.signed_in ? "1" : "<none>");
    if (row.logout) {
      ASSERT_TRUE(gateway().wait_for_requests(1, std::chrono::seconds(10)));
    } else {
      // Silence can only be shown by waiting a while, here 200 ms. An accepted row stays silent
      // too although it syncs, because its sync goes through the fake transports and not the
      // gateway.
      EXPECT_FALSE(gateway().wait_for_requests(1, std::chrono::milliseconds(200)));
    }
    EXPECT_EQ(asked("/auth/v1/logout"), row.logout ? 1u : 0u);
    if (row.signed_in) {
      EXPECT_EQ(meta_of(*own.store, "sync_signed_in_user_id"), ada);
      EXPECT_TRUE(c->syncing());
      // The sync is allowed to end before this row's controller and store are destroyed.
      ASSERT_TRUE(settle_until([&] { return !c->syncing(); }, WAIT_MS));
    }
  }
}

TEST_F(ControllerSignIn, ALibraryThatCannotBeClaimedKeepsNothingOfTheSignInAndShowsWhy) {
  const auto c = make();
  auto conn = parts.store->_conn();
  // The trigger stops only the insert of the claim's own key. Other writes to meta still work, so
  // the sign-in fails at the claim itself, and the RAISE text is the reason the person has to see.
  conn->execute(
      "CREATE TRIGGER no_claim BEFORE INSERT ON meta WHEN NEW.key = 'sync_signed_in_user_id' "
      "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
  // Committed so that the trigger is in force for any connection the claim may use, and no
  // transaction is left open in its way.
  conn->commit();
  const auto s = std::make_shared<const Session>(issued(ada));
  gateway().reset();
  Access::signing_in(*c) = true;
  StateCount states(*c);
  c->_on_sign_in_finished(s, nullptr);
  EXPECT_FALSE(c->signing_in());
  EXPECT_FALSE(c->signed_in());
  EXPECT_FALSE(parts.sessions->load().has_value());
  EXPECT_TRUE(c->has_error());
  // A search and not a comparison, since the database's reason may stand inside a longer sentence.
  EXPECT_NE(c->error().indexOf("the disk is full"), -1) << c->error().toStdString();
  EXPECT_EQ(states.count, 1);
  // The session was already valid at the service, so giving it up also has to end it there and not
  // just drop it here.
  ASSERT_TRUE(gateway().wait_for_requests(1, std::chrono::seconds(10)));
  EXPECT_EQ(asked("/auth/v1/logout"), 1u);
}

// ---- A session file that is a link ------------------------------------------------------------

TEST_F(ControllerSignIn, ASessionFileLinkedOutOfTheDataFolderIsNeverReadOrWrittenThrough) {
  namespace fs = std::filesystem;
  // Another account's record outside the data folder, readable by others, where the link leads.
  const std::string bob = test_backend::add_user(gateway(), {.email = "bob@example.com"});
  const fs::path outside = parts.dir.file("elsewhere") / "my notes";
  fs::create_directories(outside.parent_path());
  app_testing::write_file(outside, cloud::auth::session_record(issued(bob)));
  // The open permissions are part of the check. Writing through the link could also change the
  // target's mode, which a comparison of contents alone would miss.
  fs::permissions(outside, fs::perms(0644), fs::perm_options::replace);
  const std::string before = app_testing::read_file(outside);
  // Puts the link in place of whatever is at the session path. The folder may not exist before the
  // first save, and create_symlink fails on a name that is taken, so an earlier file is removed
  // first.
  const auto link = [&] {
    fs::create_directories(parts.session_file().parent_path());
    fs::remove(parts.session_file());
    fs::create_symlink(outside, parts.session_file());
  };
  // Used after each save. The target must have the same bytes and mode as before, and the session
  // path must now be a file of its own and no longer a link.
  const auto outside_unchanged = [&] {
    EXPECT_EQ(app_testing::read_file(outside), before);
    EXPECT_EQ(fs::status(outside).permissions(), fs::perms(0644));
    EXPECT_FALSE(fs::is_symlink(parts.session_file())) << "the name was replaced, not written through";
  };
  parts.keychain->fail_set = true;  // no keyring: the file is where a sign-in is kept
  link();

  gateway().set_browser_account(ada);
  const auto c = make();
  // The link leads to a real session of bob's, so if start() followed it there would be a sign-in
  // to find.
  c->start();
  EXPECT_FALSE(c->signed_in()) << "no sign-in from the file the link names";
  EXPECT_EQ(app_testing::read_file(outside), before);

  c->sign_in("google");
  ASSERT_TRUE(settle_until([&] { return c->signed_in() && !c->syncing(); }, WAIT_MS)) << c->error().toStdString();
  outside_unchanged();
  EXPECT_EQ(parts.sessions->load()->value("user_id", ""), ada);

  // The same trap again for the other way a session gets saved: a token refresh while signed in.
  link();
  // The held session is const, so a copy is changed and put in its place. An expiry of 0.0 lies
  // far in the past, which forces the token request to refresh instead of returning the token it
  // has.
  auto expiring = std::make_shared<Session>(*Access::session(*c));
  expiring->expires_at = 0.0;
  Access::hold(*c, expiring, nullptr);
  // The token is asked for on a thread other than the test's. The wait that follows lasts until
  // the controller's own session carries the token that thread received.
  const std::string token = std::async(std::launch::async, [&] { return c->_live_access_token(); }).get();
  ASSERT_TRUE(settle_until([&] { return Access::session(*c)->access_token == token; }, WAIT_MS));
  settle();
  outside_unchanged();
  // The refreshed session is the one that must be on file, so the saved refresh token is compared
  // with the one now held.
  EXPECT_EQ(parts.sessions->load()->value("refresh_token", ""), Access::session(*c)->refresh_token);
}

// ---- Deleting the account --------------------------------------------------------------------

TEST_F(ControllerSignIn, ADeletionSignsOutLeavesTheListsAndMarksTheLibraryForTheNextAccount) {
  const auto c = make();
  const auto s = std::make_shared<const Session>(issued(ada));
  Access::hold(*c, s, nullptr);
  parts.store->claim_library(ada);
  // The terms entries and the connected method are filled in only so that the checks after the
  // deletion can see them cleared.
  parts.store->set_meta(std::string(terms::ACCEPTED_KEY), std::string("2026-01"));
  parts.store->set_meta(std::string(terms::PENDING_KEY), std::string("2026-01-01T00:00:00+00:00"));
  Access::connected(*c) = {"google"};
  parts.store->add_task({.genre_id = parts.store->genres().at(0).id, .title = "mine"});
  // Checks the starting point, as the missing owner after the deletion would prove nothing if the
  // claim had never been made.
  ASSERT_EQ(parts.store->library_owner(), std::optional<std::string>(ada));
  const std::size_t lists = parts.store->genres().size();
  // Both signals go into one list, which keeps their order. The end of a deletion has to show as a
  // profile change with an empty name followed by a state change.
  std::vector<std::string> emitted;
  QObject::connect(c.get(), &CloudController::state_changed, [&] { emitted.push_back("state"); });
  QObject::connect(c.get(), &CloudController::profile_changed,
                   [&](const QString& name) { emitted.push_back("profile " + name.toStdString()); });
  gateway().reset();
  c->delete_account();
  c->delete_account();  // one worker
  EXPECT_TRUE(c->deleting());
  ASSERT_TRUE(settle_until([&] { return !c->deleting(); }, WAIT_MS));
  EXPECT_EQ(asked("/rest/v1/rpc/delete_my_account"), 1u);
  EXPECT_FALSE(c->signed_in());
  EXPECT_FALSE(c->has_error());
  EXPECT_EQ(parts.store->genres().size(), lists);
  // The lists stay on the device without an owner but with the marker, which is the combination
  // that makes the next sign-in ask before it adopts them.
  EXPECT_EQ(meta(std::string(ctl::ADOPT_MARKER)), "1");
  EXPECT_EQ(meta(std::string(terms::ACCEPTED_KEY)), "<none>");
  EXPECT_EQ(meta(std::string(terms::PENDING_KEY)), "<none>");
  EXPECT_EQ(parts.store->library_owner(), std::nullopt);
  EXPECT_TRUE(c->connected().isEmpty());
  EXPECT_TRUE(c->primary_provider().isEmpty());
  EXPECT_TRUE(c->server_terms_version().isEmpty());
  // Must stop the test on failure, because the index size() - 2 below would wrap round on a
  // shorter list.
  ASSERT_GE(emitted.size(), 2u);
  EXPECT_EQ(emitted[emitted.size() - 2], "profile ");
  EXPECT_EQ(emitted.back(), "state");
}

TEST_F(ControllerSignIn, ADeletionThatCannotReachTheServerChangesNothingButTheError) {
  const auto c = make();
  Access::hold(*c, std::make_shared<const Session>(issued(ada)), nullptr);
  parts.store->claim_library(ada);
  // The connection is dropped with no HTTP reply, which counts as not reaching the server: the
  // offline flag goes up and the account, the session and the claim stay.
  gateway().answer("/rest/v1/rpc/delete_my_account", {.close_without_answer = true});
  c->delete_account();
  ASSERT_TRUE(settle_until([&] { return !c->deleting(); }, WAIT_MS));
  EXPECT_TRUE(c->signed_in());
  EXPECT_TRUE(c->offline());
  EXPECT_EQ(c->error(), "Offline.");
  EXPECT_EQ(meta("sync_signed_in_user_id"), ada);
}

TEST_F(ControllerSignIn, ADeletionAnsweredAfterAnotherAccountSignedInLeavesThatAccountAlone) {
  const std::string bea = test_backend::add_user(gateway(), {.email = "bea@example.com"});
  const auto c = make();
  Access::hold(*c, std::make_shared<const Session>(issued(ada)), nullptr);
  // The answer is held at the gateway, which leaves time to sign ada out and bea in while the
  // deletion is still on its way.
  gateway().answer("/rest/v1/rpc/delete_my_account", {.hold = true, .then_route = true});
  c->delete_account();
  // Waits until the deletion has arrived, so that the sign-out happens during the request and not
  // before it.
  ASSERT_TRUE(gateway().wait_for_requests(1, std::chrono::seconds(10)));
  c->sign_out();
  const auto second = std::make_shared<const Session>(issued(bea));
  Access::hold(*c, second, nullptr);
  parts.store->claim_library(bea);
  // Counting starts after the sign-out and the second sign-in, so the single signal expected is
  // the end of the deletion.
  StateCount states(*c);
  gateway().release();
  ASSERT_TRUE(settle_until([&] { return !c->deleting(); }, WAIT_MS));
  EXPECT_EQ(states.count, 1);
  // Compares pointers: bea's session must be the very object put there, not one that was replaced
  // with equal contents.
  EXPECT_EQ(Access::session(*c), second);
  EXPECT_EQ(meta("sync_signed_in_user_id"), bea) << "its claim stays";
  EXPECT_EQ(meta(std::string(ctl::ADOPT_MARKER)), "<none>");
}

// ---- The account's sign-in methods ------------------------------------------------------------

class ControllerSignInMethods : public ControllerSignIn {
 protected:
  void SetUp() override {
    ControllerSignIn::SetUp();
    // Two methods are needed because the only one left cannot be unlinked. Which of them is
    // primary is not assumed, so the tests ask the controller.
    cleo = test_backend::add_user(gateway(), {.email = "cleo@example.com", .providers = {"google", "apple"}});
    c = make();
  }
  // Signed in as cleo with the method given, the methods loaded.
  SessionPtr sign_in_as_cleo(const std::string& provider = "google") {
    Session s = issued(cleo);
    s.provider = provider;
    auto held = std::make_shared<const Session>(s);
    Access::hold(*c, held, nullptr);
    c->load_connections();
    // Waits for both methods, since the tests read the primary and the identities straight
    // afterwards. The reset that follows clears the requests made by loading, so canned answers
    // and the link account have to be set after this call.
    EXPECT_TRUE(settle_until([&] { return c->connected().size() == 2; }, WAIT_MS)) << gateway().printed_log();
    gateway().reset();
    return held;
  }
  // The method matters here because loading reads /auth/v1/user with GET while changing the
  // primary writes to it with PUT.
  std::size_t asked(const std::string& method, const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : gateway().requests())
      if (r.method == method && r.path() == path) ++n;
    return n;
  }
  std::string cleo;
  std::unique_ptr<CloudController> c;
};

TEST_F(ControllerSignInMethods, ALoadListsTheMethodsAndTheirPrimary) {
  c->load_connections();  // signed out: nothing
  settle();
  EXPECT_EQ(gateway().request_count(), 0u);
  sign_in_as_cleo();
  EXPECT_EQ(c->connected(), (QSet<QString>{"google", "apple"}));
  EXPECT_FALSE(c->primary_provider().isEmpty());
  ASSERT_TRUE(c->sign_ins().has_value());
}

TEST_F(ControllerSignInMethods, ChangesThatAreRefusedStartNothingAndSayNothing) {
  sign_in_as_cleo();
  const QString primary = c->primary_provider();
  // A change that would be allowed by itself, so in the calls below only the deleting or
  // signing-in flag can be the reason it is refused.
  const QString other = primary == "google" ? "apple" : "google";
  StateCount states(*c);
  c->unlink_provider(primary);
  c->unlink_provider("github");
  c->make_primary("github");
  Access::deleting(*c) = true;
  c->make_primary(other);
  Access::deleting(*c) = false;
  Access::signing_in(*c) = true;
  c->make_primary(other);
  Access::signing_in(*c) = false;
  // Leaves a single connected method, to cover unlinking the last one.
  Access::connected(*c) = {primary};
  c->unlink_provider(primary);
  EXPECT_EQ(states.count, 0);
  EXPECT_FALSE(c->changing_sign_ins());
  // Gives a wrongly started request time to arrive, so that the count of zero means something.
  settle();
  EXPECT_EQ(gateway().request_count(), 0u);
}

TEST_F(ControllerSignInMethods, MakingThePrimaryPrimaryStillCallsAndASecondChangeMeanwhileIsIgnored) {
  sign_in_as_cleo();
  const QString primary = c->primary_provider();
  gateway().answer("/auth/v1/user", {.method = "PUT", .hold = true, .then_route = true});
  c->make_primary(primary);
  EXPECT_TRUE(c->changing_sign_ins());
  // The first change is still held at the gateway, so this one has to be dropped. The single PUT
  // counted below proves it.
  c->make_primary(primary);
  ASSERT_TRUE(gateway().wait_for_requests(1, std::chrono::seconds(10)));
  // A request that has arrived may not be held yet: release until the answer is in.
  ASSERT_TRUE(settle_until([&] {
    gateway().release();
    return !c->changing_sign_ins();
  }, WAIT_MS));
  EXPECT_EQ(asked("PUT", "/auth/v1/user"), 1u);
  EXPECT_EQ(c->primary_provider(), primary);
  EXPECT_FALSE(c->has_error());
}

TEST_F(ControllerSignInMethods, AChangeAnsweredAfterASignOutOnlyClearsItsFlag) {
  sign_in_as_cleo();
  gateway().answer("/auth/v1/user", {.method = "PUT", .hold = true, .then_route = true});
  c->make_primary(c->primary_provider());
  ASSERT_TRUE(gateway().wait_for_requests(1, std::chrono::seconds(10)));
  // The change is still unanswered here. Its result belongs to a session that has gone, so it must
  // neither bring the methods back nor show an error.
  c->sign_out();
  ASSERT_TRUE(settle_until([&] {
    gateway().release();
    return !c->changing_sign_ins();
  }, WAIT_MS));
  EXPECT_TRUE(c->connected().isEmpty());
  EXPECT_FALSE(c->sign_ins().has_value());
  EXPECT_FALSE(c->has_error());
}

TEST_F(ControllerSignInMethods, UnlinkingTheMethodInUseMovesTheSessionToThePrimaryAndSavesIt) {
  sign_in_as_cleo();
  const QString primary = c->primary_provider();
  const QString in_use = primary == "google" ? "apple" : "google";
  // The session is made to use the method that is not primary. Unlinking that one takes away the
  // method the session names, so the session has to move to the primary and be saved again.
  Session s = *Access::session(*c);
  s.provider = in_use.toStdString();
  Access::hold(*c, std::make_shared<const Session>(s), nullptr);
  c->unlink_provider(in_use);
  ASSERT_TRUE(settle_until([&] { return !c->changing_sign_ins(); }, WAIT_MS));
  EXPECT_FALSE(c->has_error()) << c->error().toStdString();
  EXPECT_EQ(c->connected(), QSet<QString>{primary});
  EXPECT_EQ(QString::fromStdString(Access::session(*c)->provider), primary);
  const auto saved = parts.sessions->load();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(QString::fromStdString(saved->value("provider", "")), primary);
}

TEST_F(ControllerSignInMethods, AFailedUnlinkShowsItsErrorAndReloads) {
  sign_in_as_cleo();
  const QString other = c->primary_provider() == "google" ? "apple" : "google";
  // The request to unlink names the identity and not the provider, so the canned failure needs the
  // id that loading brought.
  const QString identity = c->sign_ins()->identities.at(other);
  gateway().answer("/auth/v1/user/identities/" + identity.toStdString(),
                   {.method = "DELETE", .status = 500, .body = R"({"msg":"Database error"})"});
  c->unlink_provider(other);
  ASSERT_TRUE(settle_until([&] { return !c->changing_sign_ins(); }, WAIT_MS));
  EXPECT_TRUE(c->has_error());
  ASSERT_TRUE(settle_until([&] { return asked("GET", "/auth/v1/user") >= 2; }, WAIT_MS)) << "reloaded";
}

TEST_F(ControllerSignInMethods, ALinkEndsItsSecondSessionAndReloadsOrNamesTheOtherAccount) {
  const std::string bea = test_backend::add_user(gateway(), {.email = "bea@example.com", .providers = {"apple"}});
  for (const bool same : {true, false}) {
    SCOPED_TRACE(same ? "same account" : "another account");
    sign_in_as_cleo();
    // Set after sign_in_as_cleo(), which resets the gateway. In one round the browser comes back
    // as cleo and in the other as bea.
    gateway().set_link_account(same ? cleo : bea);
    c->connect_provider("apple");
    EXPECT_TRUE(c->signing_in());
    ASSERT_TRUE(settle_until([&] { return !c->signing_in(); }, WAIT_MS)) << gateway().printed_log();
    // Linking ends with a session of its own beside the one held. It has to be logged out once in
    // both rounds, whoever it belongs to, while cleo stays signed in.
    ASSERT_TRUE(settle_until([&] { return asked("POST", "/auth/v1/logout") == 1; }, WAIT_MS)) << gateway().printed_log();
    if (same) {
      EXPECT_FALSE(c->has_error()) << c->error().toStdString();
      ASSERT_TRUE(settle_until([&] { return asked("GET", "/auth/v1/user") == 1; }, WAIT_MS)) << "reloaded";
    } else {
      EXPECT_EQ(c->error(), "That Apple sign-in belongs to a different Orvane account.");
      settle();
      EXPECT_EQ(asked("GET", "/auth/v1/user"), 0u) << "no reload";
    }
    EXPECT_TRUE(c->signed_in());
    EXPECT_EQ(sign_in_testing::connect_to(port), -1) << "the listener is closed";
    // Signs out and clears the requests so that the second round starts from the same state with
    // its counts at zero.
    c->sign_out();
    gateway().reset();
  }
}

}  // namespace
