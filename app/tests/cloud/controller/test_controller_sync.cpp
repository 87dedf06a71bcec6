// When the controller syncs, on a real library with a transport that answers from memory: the
// debounce of local edits, sync_now's guards and folding, every kind of result, a result that
// waits for an open undo group, and the app's activity, rest and live channel.
#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <any>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "cloud/sync/engine.h"
#include "cloud/sync/realtime.h"
#include "rules/timefmt.h"
#include "tests/cloud/controller/controller_sync_support.h"
#include "tests/cloud/controller/controller_test_support.h"
#include "tests/support/store_test_access.h"

namespace {

using namespace controller_testing;
namespace ctl = cloud::controller;
namespace engine = cloud::engine;
using corebridge::Json;

const std::string PULLED_AT = "2026-01-01T00:00:00.000Z";

// The scheduler's clock stands still until a test advances it, while the workers are real threads
// whose answers need this thread's event loop. Tests therefore alternate the two: advance() runs
// timers and posted calls, and answered() or settle() lets worker results in.
class ControllerSync : public ::testing::Test {
 protected:
  // The transport is replaced whatever the options say, so these controllers talk to the fake
  // remote. A listener factory or clock already set in the options is kept. The clock lambda holds
  // this fixture, so the controller must not outlive it.
  std::unique_ptr<CloudController> make(ControllerOptions options = {}) {
    options.transport_factory = fake_transports(remote);
    if (!options.listener_factory) options.listener_factory = recording_listeners(listeners);
    if (!options.monotonic) options.monotonic = [this] { return clock_s; };
    return parts.make(std::move(options));
  }
  // Puts the session straight into the controller without going through a sign-in. No
  // state_changed comes from this, which lets tests count the states that follow from zero.
  static SessionPtr signed_in(CloudController& c) {
    SessionPtr s = session_ending_in(3600);
    Access::hold(c, s, nullptr);
    return s;
  }
  // The count runs over everything the scheduler has fired since it was made, so later
  // expectations in a test are running totals: a second debounce is expected as 2, not 1.
  int fired(const std::string& what) const {
    const auto& f = parts.scheduler.fired();
    return static_cast<int>(std::count(f.begin(), f.end(), what));
  }
  // The timer is looked up by name and the result is used at once, so the name must be one the
  // controller has registered with this scheduler.
  bool active(const std::string& what) const { return parts.scheduler.find(what)->is_active(); }
  int interval(const std::string& what) const { return parts.scheduler.find(what)->interval(); }
  // Every change of the library marked sent, as after a sync.
  void all_sent() {
    // Applying the outbox with an empty inbox marks the local changes as sent without pulling a
    // row. The session is built just for its user id, which is the same whatever lifetime is asked
    // for.
    engine::Outbox out = engine::collect(*parts.store, session_ending_in(1)->user_id);
    engine::apply(*parts.store, out, engine::Inbox{});
    // An ASSERT in a helper ends the helper, not the test that called it. The test goes on with
    // the failure recorded.
    ASSERT_EQ(parts.store->pending_changes(), 0);
  }
  // Lets the running sync's answer arrive.
  static void answered(CloudController& c) { ASSERT_TRUE(settle_until([&] { return !c.syncing(); })); }
  // A row as the cloud would send it, owned by the same user that signed_in() holds. The list must
  // exist in the library that takes the row, so callers pass the id of one of its own lists.
  static Json pulled_task(const std::string& id, const std::string& list) {
    return Json{{"id", id},          {"genre_id", list},     {"title", "from the other computer"},
                {"description", ""}, {"minutes", 30},        {"due_at", nullptr},
                {"completed", false}, {"completed_at", nullptr}, {"created_at", "2026-01-01T09:00:00+00:00"},
                {"sort_order", 5},   {"is_project", false},  {"parent_id", nullptr},
                {"updated_at", PULLED_AT}, {"deleted_at", nullptr}, {"user_id", session_ending_in(1)->user_id},
                {"server_updated_at", PULLED_AT}};
  }
  // One task pulled into the library's first list.
  static engine::Inbox one_pulled(store::Store& s) {
    engine::Inbox in;
    // at(0) throws if the library has no list, so this relies on a new store starting with at
    // least one.
    in.rows["tasks"] = {pulled_task("t-pulled", s.genres().at(0).id)};
    return in;
  }
  // What the sync worker hands back for the library's outbox and these pulled rows.
  static ctl::ApplyArgsPtr exchanged_on(store::Store& s, const engine::Inbox& in) {
    // The outbox is taken at the moment of the call. An edit made afterwards is not in it and
    // stays waiting after the merge.
    const engine::Outbox out = engine::collect(s, session_ending_in(1)->user_id);
    return std::make_shared<const std::string>(engine::_apply_args_text(out, in));
  }
  ctl::ApplyArgsPtr exchanged(const engine::Inbox& in = {}) { return exchanged_on(*parts.store, in); }
  // Status 0 stands for a cloud that could not be reached and shows as "Offline."; with any other
  // status used here, the message itself is shown.
  static ctl::FailurePtr cloud_failure(const std::string& message, int status) {
    auto f = std::make_shared<ctl::Failure>();
    f->kind = ctl::Failure::Kind::Cloud;
    f->message = message;
    f->status = status;
    return f;
  }

  ControllerParts parts;
  // Shared ownership, because the transport factory holds it too and a worker can still be using
  // the remote after its controller is gone.
  std::shared_ptr<FakeRemote> remote = std::make_shared<FakeRemote>();
  std::shared_ptr<ListenerLog> listeners = std::make_shared<ListenerLog>();
  // In seconds, and far enough from zero that a test can place an event an hour back: 10000 - 3600
  // = 6400 is still a valid time.
  double clock_s = 10000.0;
};

// ---- Local edits and the debounce ----------------------------------------------------------

TEST_F(ControllerSync, ABurstOfEditsSyncsOnce3500MsAfterTheLastAndOnlyWithChangesWaiting) {
  const auto c = make();
  signed_in(*c);
  const std::string list = parts.store->genres().at(0).id;
  // The edits fall at 0, 1000, 2000, 3000 and 4000 ms, and each restarts the wait. The clock is
  // not moved after the last one, so the debounce is due at 4000 + 3500 = 7500 ms: nothing at
  // 7499, one sync at 7500.
  for (int i = 0; i < 5; ++i) {
    parts.store->add_task({.genre_id = list, .title = "edit " + std::to_string(i)});
    if (i < 4) parts.scheduler.advance(1000);
  }
  parts.scheduler.advance(3499);
  EXPECT_FALSE(c->syncing());
  EXPECT_EQ(fired("_debounce"), 0);
  parts.scheduler.advance(1);
  EXPECT_EQ(fired("_debounce"), 1);
  EXPECT_TRUE(c->syncing());
  answered(*c);
  EXPECT_EQ(remote->made.load(), 1);

  // Nothing waiting to be sent: the debounce runs out and nothing starts.
  all_sent();
  // Emitted by hand, since a real edit would leave a change waiting. The wait starts on the signal
  // alone; whether there is anything to send is decided when it runs out.
  emit parts.store->changed();
  parts.scheduler.advance(3500);
  EXPECT_EQ(fired("_debounce"), 2);
  EXPECT_FALSE(c->syncing());
}

TEST_F(ControllerSync, EditsWhileSignedOutOrWhileApplyingStartNoWait) {
  const auto c = make();
  const std::string list = parts.store->genres().at(0).id;
  parts.store->add_task({.genre_id = list, .title = "signed out"});
  EXPECT_FALSE(active("_debounce"));
  signed_in(*c);
  // The flag is what tells the merge's own writes from the user's. Without it each sync that
  // pulled rows would start the wait for another.
  Access::applying(*c) = true;
  parts.store->add_task({.genre_id = list, .title = "the sync's own"});
  EXPECT_FALSE(active("_debounce"));
  Access::applying(*c) = false;
  parts.store->add_task({.genre_id = list, .title = "mine"});
  EXPECT_TRUE(active("_debounce"));
}

// ---- sync_now ---------------------------------------------------------------------------------

TEST_F(ControllerSync, SyncNowDoesNothingSignedOutOrWhileABrowserSignInWaits) {
  const auto c = make();
  StateCount states(*c);
  c->sync_now();
  signed_in(*c);
  // A session is held here, so what stops this call is the waiting sign-in alone. The request is
  // dropped rather than remembered: the again flag stays false and no state is sent.
  Access::signing_in(*c) = true;
  c->sync_now();
  EXPECT_FALSE(c->syncing());
  EXPECT_FALSE(Access::again(*c));
  EXPECT_EQ(states.count, 0);
  settle();
  EXPECT_EQ(remote->made.load(), 0);
}

TEST_F(ControllerSync, ThreeRequestsDuringASyncBecomeOneMoreSyncOnTheNextTurn) {
  const auto c = make();
  const SessionPtr s = signed_in(*c);
  StateCount states(*c);
  c->sync_now();
  ASSERT_TRUE(c->syncing());
  EXPECT_EQ(states.count, 1);
  // The three requests set one flag, not a counter, so they cost one further sync however many
  // there are.
  for (int i = 0; i < 3; ++i) c->sync_now();
  EXPECT_TRUE(Access::again(*c));
  answered(*c);
  EXPECT_EQ(remote->made.load(), 1) << "no second worker while the first ran";
  EXPECT_FALSE(Access::again(*c));
  EXPECT_TRUE(c->last_sync().has_value());
  EXPECT_EQ(listeners->starts, std::vector<std::string>{s->access_token}) << "the sync's token";
  EXPECT_FALSE(c->syncing()) << "the re-run waits for the next turn";
  // Advancing by 0 runs what was posted for the next turn without moving the clock. The re-run
  // goes through the scheduler and does not start inside the handler of the first answer.
  parts.scheduler.advance(0);
  EXPECT_EQ(fired("sync_now"), 1);
  EXPECT_TRUE(c->syncing());
  answered(*c);
  // A second empty turn shows that the flag was used up: the re-run does not ask for another one,
  // and the total stays at two workers.
  parts.scheduler.advance(0);
  EXPECT_EQ(fired("sync_now"), 1);
  EXPECT_EQ(remote->made.load(), 2);
}

TEST_F(ControllerSync, ALibraryOfAnotherAccountIsRefusedWithItsEmailOrAnotherAccount) {
  // Once with a recorded email and once with none, where the message falls back to "another
  // account".
  for (const std::optional<std::string>& email : {std::optional<std::string>("bea@example.com"), std::optional<std::string>()}) {
    ControllerParts own;
    auto c = own.make({.transport_factory = fake_transports(remote)});
    own.store->set_meta("sync_user_id", std::string("someone-else"));
    own.store->set_meta("sync_user_email", email);
    Access::hold(*c, session_ending_in(3600), nullptr);
    // Set by hand so that the refusal has something to clear. A refused sync must end the
    // verifying state too, or the views would keep waiting for an answer that is not coming.
    Access::verifying(*c) = true;
    StateCount states(*c);
    c->sync_now();
    EXPECT_EQ(c->error(), "This library is linked to " + QString::fromStdString(email.value_or("another account")) +
                              ". Sign in with that account to sync.");
    EXPECT_FALSE(c->syncing());
    EXPECT_FALSE(c->verifying());
    EXPECT_EQ(states.count, 1);
  }
}

// ---- Results ---------------------------------------------------------------------------------

TEST_F(ControllerSync, EveryKindOfResultLeavesTheStateItShould) {
  // Each row is one answer handed to _on_exchange_finished with a sync marked as running. A stale
  // answer carries an older generation than the controller's, and neither its failure nor its rows
  // may show, but a request folded meanwhile still runs if someone is signed in.
  struct Row {
    const char* name;
    bool stale;
    bool again;
    bool signed_in_at_answer;
    ctl::FailurePtr failure;
    bool session_held;  // else only a saved sign-in
    QString error;
    bool offline;
    bool rerun;
    bool applied;
  };
  const auto offline = cloud_failure("unreachable", 0);
  const auto refused = cloud_failure("JWT expired", 401);
  const auto other = cloud_failure("Bad gateway", 502);
  // The kind is left at its default, which is not the cloud's, so the message gets the general
  // "Something went wrong: " in front.
  auto odd = std::make_shared<ctl::Failure>();
  odd->message = "boom";
  odd->type_name = "std::logic_error";
  const std::vector<Row> rows = {
      {"stale", true, false, true, nullptr, true, "", false, false, false},
      {"stale asked again, new sign-in", true, true, true, nullptr, true, "", false, true, false},
      {"stale asked again, nobody", true, true, false, nullptr, true, "", false, false, false},
      {"stale failure", true, false, true, other, true, "", false, false, false},
      {"offline", false, false, true, offline, true, "Offline.", true, false, false},
      {"another cloud error", false, false, true, other, true, "Bad gateway", false, false, false},
      {"another cloud error asked again", false, true, true, other, true, "Bad gateway", false, true, false},
      {"401 with a session", false, false, true, refused, true, "JWT expired", false, false, false},
      {"401 with a saved one", false, false, true, refused, false, "JWT expired", false, false, false},
      {"something else", false, false, true, odd, true, "Something went wrong: boom", false, false, false},
      {"success", false, false, true, nullptr, true, "", false, false, true},
      {"success asked again", false, true, true, nullptr, true, "", false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ControllerParts own;
    auto c = own.make({.transport_factory = fake_transports(remote)});
    const SessionPtr s = session_ending_in(3600);
    const SavedPtr saved = saved_record({{"refresh_token", "r"}, {"user_id", s->user_id}, {"email", s->email}});
    // Either a full session or just the saved record is held, not both, because a 401 treats the
    // two differently. In the row with nobody signed in, neither is held.
    if (row.signed_in_at_answer) Access::hold(*c, row.session_held ? s : nullptr, row.session_held ? nullptr : saved);
    // One less than the current generation is enough to make the answer belong to an earlier
    // sign-in.
    const int generation = Access::generation(*c) - (row.stale ? 1 : 0);
    const engine::Outbox out = engine::collect(*own.store, s->user_id);
    const auto args = std::make_shared<const std::string>(engine::_apply_args_text(out, {}));
    // These flags are set by hand as sync_now would leave them, so the handler can be tested
    // without running a worker for the exchange.
    Access::syncing(*c) = true;
    Access::verifying(*c) = true;
    Access::again(*c) = row.again;
    StateCount states(*c);
    // Taken before the answer, so the check below can tell a library that was merged from one that
    // was left alone.
    const std::int64_t pending = own.store->pending_changes();
    // Arguments and failure exclude each other: a failed exchange hands over no arguments. A
    // successful one does not end the sync here, as its merge goes to a worker, so just the
    // applied rows are still syncing on return.
    c->_on_exchange_finished(row.failure ? nullptr : args, s, row.failure, generation);
    // The merge's answer comes back from its worker.
    EXPECT_EQ(c->syncing(), row.applied);
    answered(*c);
    EXPECT_FALSE(c->verifying());
    EXPECT_EQ(c->error(), row.error);
    EXPECT_EQ(c->offline(), row.offline);
    EXPECT_EQ(states.count, 1);
    EXPECT_EQ(c->last_sync().has_value(), row.applied);
    // This holds only if a new library starts with changes waiting. In a refused row the count
    // must stay above 0; with 0 from the start the left side would be true and the row would fail.
    EXPECT_EQ(own.store->pending_changes() == 0, row.applied && pending > 0) << "the library touched only when applied";
    EXPECT_FALSE(Access::again(*c)) << "a request meanwhile runs however the sync ended";
    own.scheduler.advance(0);
    // The re-run needs both a request and an account. "stale asked again, nobody" clears the flag
    // like the others but starts nothing.
    EXPECT_EQ(std::count(own.scheduler.fired().begin(), own.scheduler.fired().end(), "sync_now"), row.rerun ? 1 : 0);
    // Compared by pointer, which picks out the two 401 rows.
    if (row.failure == refused) {
      if (row.session_held) {
        ASSERT_NE(Access::session(*c), nullptr);
        // The session is kept with its token but its expiry is set to 0, so it counts as run out
        // although it had an hour left. The user stays signed in.
        EXPECT_EQ(Access::session(*c)->expires_at, 0.0);
        EXPECT_EQ(Access::session(*c)->access_token, s->access_token);
      } else {
        EXPECT_EQ(Access::session(*c), nullptr);
        // With only a saved record there is no expiry to change, and the very same record must
        // still be held.
        EXPECT_EQ(Access::saved(*c), saved);
      }
    }
    if (row.applied) {
      EXPECT_EQ(Access::session(*c), s);
    }
  }
}

TEST_F(ControllerSync, AnExpiredSignInIsForgottenWithItsMessageAndTheListsStay) {
  const auto c = make();
  const SessionPtr s = signed_in(*c);
  // The sign-in is put in the saved place as well, since otherwise the later check that nothing
  // can be loaded would pass without anything having been removed.
  parts.sessions->save(*s);
  parts.store->add_task({.genre_id = parts.store->genres().at(0).id, .title = "kept"});
  const std::size_t tasks = parts.store->tasks().size();
  auto expired = std::make_shared<ctl::Failure>();
  expired->kind = ctl::Failure::Kind::SessionExpired;
  Access::syncing(*c) = true;
  // Unlike a 401, this kind of failure ends the sign-in altogether: session and saved record both
  // go, while the tasks in the store are left as they were.
  c->_on_exchange_finished(nullptr, s, expired, Access::generation(*c));
  EXPECT_FALSE(c->signed_in());
  EXPECT_EQ(c->error(), "Your sign-in expired. Sign in again to keep syncing.");
  EXPECT_FALSE(c->offline());
  EXPECT_FALSE(parts.sessions->load().has_value()) << "the saved sign-in is gone";
  EXPECT_EQ(parts.store->tasks().size(), tasks);
}

TEST_F(ControllerSync, ARequestDuringAFailedSyncRunsAfterItAndOfflineIsClearedByTheNextSuccess) {
  const auto c = make();
  signed_in(*c);
  remote->failure = cloud::CloudError("no route", 0);
  c->sync_now();
  c->sync_now();  // asked again while it runs
  answered(*c);
  EXPECT_EQ(c->error(), "Offline.");
  EXPECT_TRUE(c->offline());
  EXPECT_FALSE(Access::again(*c));
  {
    // The worker's transport reads the failure from another thread, so it is changed under the
    // remote's mutex. It has to be cleared before the next turn, which starts the folded sync.
    std::lock_guard lock(remote->mutex);
    remote->failure.reset();
  }
  parts.scheduler.advance(0);
  EXPECT_EQ(fired("sync_now"), 1) << "the request made during the failed sync";
  answered(*c);
  EXPECT_FALSE(c->has_error());
  EXPECT_FALSE(c->offline());
  EXPECT_TRUE(c->last_sync().has_value());
  parts.scheduler.advance(0);
  EXPECT_EQ(fired("sync_now"), 1) << "nothing more was asked";
}

TEST_F(ControllerSync, AnApplyThatRaisesIsShownAndResetsTheApplyingFlag) {
  const auto c = make();
  const SessionPtr s = signed_in(*c);
  QObject context;
  bool raise = true;
  // A slot that throws stands in for a merge that fails on this thread: the store emits changed
  // while the merge lands, and the exception comes back out of that emit into the controller.
  QObject::connect(parts.store.get(), &store::Store::changed, &context, [&] {
    if (raise) throw std::runtime_error("disk full");
  });
  Access::syncing(*c) = true;
  c->_on_exchange_finished(exchanged(one_pulled(*parts.store)), s, nullptr, Access::generation(*c));
  answered(*c);
  EXPECT_EQ(c->error(), "Couldn't merge changes from the cloud: disk full");
  EXPECT_FALSE(Access::applying(*c));
  EXPECT_FALSE(c->last_sync().has_value());
  EXPECT_TRUE(listeners->starts.empty());
  // Must come before the next edit, whose own changed signal would otherwise throw out of
  // add_task.
  raise = false;
  parts.store->add_task({.genre_id = parts.store->genres().at(0).id, .title = "after"});
  // The wait starting again is the visible proof that the applying flag was reset. Left set, it
  // would silence every later local edit.
  EXPECT_TRUE(active("_debounce"));
}

// ---- A result while an undo group is open --------------------------------------------------

TEST_F(ControllerSync, AResultDuringAnOpenUndoGroupWaitsSoUndoRevertsOnlyTheGroupsOwnRows) {
  const auto c = make();
  const SessionPtr s = signed_in(*c);
  const std::string list = parts.store->genres().at(0).id;
  const engine::Inbox in = one_pulled(*parts.store);
  std::string project;
  Access::syncing(*c) = true;
  // If the merge ran while the group is open, its rows would become part of the "Add project" step
  // and one undo would remove them as well.
  parts.store->undo_group("Add project", [&] {
    project = parts.store->add_task({.genre_id = list, .title = "project"}).id;
    // As if the queued answer arrived in the plan dialog's own loop.
    c->_on_exchange_finished(exchanged(in), s, nullptr, Access::generation(*c));
    EXPECT_TRUE(c->syncing());
    EXPECT_FALSE(parts.store->task("t-pulled").has_value());
    // The sync still counts as running while its result waits, so a new request is folded instead
    // of starting a second worker.
    c->sync_now();
    EXPECT_TRUE(Access::again(*c)) << "folded while it waits";
  });
  EXPECT_FALSE(parts.store->undo_group_open());
  EXPECT_TRUE(c->syncing()) << "handled on the next turn";
  // Undone before the waiting result gets its turn. The merge then lands on a library where the
  // project is already gone, and the pulled row is outside anything undo can reach.
  EXPECT_EQ(parts.store->undo(), std::optional<std::string>("Add project"));
  EXPECT_FALSE(parts.store->task(project).has_value());
  parts.scheduler.advance(0);
  // Two turns follow each other: the first hands the waiting result to the merge, and once that
  // has ended the next runs the folded sync_now.
  EXPECT_EQ(fired("_apply_waiting_result"), 1);
  answered(*c);
  EXPECT_TRUE(parts.store->task("t-pulled").has_value()) << "the pulled row stays";
  EXPECT_TRUE(c->last_sync().has_value());
  parts.scheduler.advance(0);
  EXPECT_EQ(fired("sync_now"), 1) << "the folded request";
  answered(*c);
}

TEST_F(ControllerSync, AMergeThatEndsDuringAnOpenUndoGroupFiresAfterItAndClearsItsStep) {
  const auto c = make();
  const SessionPtr s = signed_in(*c);
  const std::string list = parts.store->genres().at(0).id;
  Access::syncing(*c) = true;
  // Here the exchange's result comes before the group, so the merge is already on its worker when
  // the group opens. It is the end of the merge that has to wait.
  c->_on_exchange_finished(exchanged(one_pulled(*parts.store)), s, nullptr, Access::generation(*c));
  int changes = 0;
  QObject context;
  QObject::connect(parts.store.get(), &store::Store::changed, &context, [&] { ++changes; });
  parts.store->undo_group("Add task", [&] {
    parts.store->add_task({.genre_id = list, .title = "typed in the dialog"});
    // Counting restarts after the dialog's own edit, so whatever is counted up to the end of the
    // group could come from the merge alone.
    changes = 0;
    // The merge's answer arrives in the dialog's own loop.
    EXPECT_TRUE(settle_until([&] { return Access::merge_waiting(*c); }));
    // The rows are already in the library although nobody has been told: the worker commits them,
    // and just the signal and the end of the sync are held back.
    EXPECT_TRUE(parts.store->task("t-pulled").has_value());
    EXPECT_TRUE(c->syncing());
    EXPECT_EQ(changes, 0) << "no signal of the merge inside the group";
  });
  EXPECT_TRUE(parts.store->can_undo());
  parts.scheduler.advance(0);
  EXPECT_EQ(fired("_apply_waiting_result"), 1);
  EXPECT_FALSE(c->syncing());
  EXPECT_TRUE(c->last_sync().has_value());
  EXPECT_GT(changes, 0);
  // The step from the group was recorded against the library as it was before the merge was
  // announced, so landing empties the undo list even for the user's own edit.
  EXPECT_FALSE(parts.store->can_undo()) << "no step recorded before the merge can revert a pulled row";
}

TEST_F(ControllerSync, WhatTheMergePulledReachesTheStoresListingWithoutReadingItWhole) {
  // The listing must be handed over in both cases: whether or not a view has asked for it ahead of
  // time, reading after the merge may not cost a full read.
  for (const bool wanted : {false, true}) {
    SCOPED_TRACE(wanted ? "a view asked for the merge's listing" : "no view asked");
    ControllerParts own;
    auto c = own.make({.transport_factory = fake_transports(remote)});
    const SessionPtr s = signed_in(*c);
    if (wanted) own.store->_want_primed_listing();
    // As the window's refresh reads them.
    std::vector<models::Task> tasks;
    std::uint64_t whole = 0;
    QObject context;
    QObject::connect(own.store.get(), &store::Store::changed, &context, [&] {
      // Measured inside the slot, around the one tasks() call, so whole reads made elsewhere, such
      // as by the test's own setup, do not count.
      const std::uint64_t before = store_core::StoreTestAccess::whole_reads(*own.store);
      tasks = own.store->tasks();
      whole = store_core::StoreTestAccess::whole_reads(*own.store) - before;
    });
    Access::syncing(*c) = true;
    c->_on_exchange_finished(exchanged_on(*own.store, one_pulled(*own.store)), s, nullptr, Access::generation(*c));
    answered(*c);
    EXPECT_EQ(whole, 0u);
    EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [](const auto& t) { return t.id == "t-pulled"; }));
  }
}

// An edit read after a large merge has committed but before it lands reads no whole listing: the
// merge's rows stay left out until its listing is handed over, and the edit comes on top of it.
TEST_F(ControllerSync, AnEditReadBeforeALargeMergeLandsIsReadAloneAndTheMergeLandsWithoutAWholeReading) {
  const auto c = make();
  const SessionPtr s = signed_in(*c);
  // Asked for before the merge starts, and followed by one reading, so the store has a listing
  // that the later edit can be added to.
  parts.store->_want_primed_listing();
  const std::string list = parts.store->genres().at(0).id;
  (void)parts.store->tasks();
  engine::Inbox in;
  // More than a reader takes as changes.
  constexpr int PULLED = 5000;
  for (int i = 0; i < PULLED; ++i) in.rows["tasks"].push_back(pulled_task("t-pulled-" + std::to_string(i), list));
  std::atomic<bool> relayed = false;
  // The direct connection runs the lambda on the thread that emits, so the flag turns true without
  // this thread's event loop. That is also why it is atomic.
  QObject::connect(c.get(), &CloudController::_merge_finished, c.get(), [&] { relayed = true; }, Qt::DirectConnection);
  Access::syncing(*c) = true;
  c->_on_exchange_finished(exchanged_on(*parts.store, in), s, nullptr, Access::generation(*c));
  // The window's thread is busy meanwhile: the landing waits in its queue.
  for (int i = 0; i < 6000 && !relayed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(relayed);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // The baseline for both checks below: neither the edit nor the landing may add a whole read to
  // it.
  const std::uint64_t before = store_core::StoreTestAccess::whole_reads(*parts.store);
  parts.store->add_task({.genre_id = list, .title = "typed while the merge lands"});
  std::vector<models::Task> tasks = parts.store->tasks();
  EXPECT_EQ(store_core::StoreTestAccess::whole_reads(*parts.store), before) << "the edit was read alone";
  EXPECT_FALSE(std::any_of(tasks.begin(), tasks.end(), [](const auto& t) { return t.id == "t-pulled-0"; }))
      << "the merge's rows come with its landing";

  // Now the event loop runs and the queued landing is delivered, which is when the merge's rows
  // join the listing.
  answered(*c);
  tasks = parts.store->tasks();
  EXPECT_EQ(store_core::StoreTestAccess::whole_reads(*parts.store), before) << "the landing handed its listing over";
  // rfind with position 0 tests for the prefix. The exact count catches rows lost in the handover
  // as well as rows listed twice.
  EXPECT_EQ(std::count_if(tasks.begin(), tasks.end(), [](const auto& t) { return t.id.rfind("t-pulled-", 0) == 0; }),
            PULLED);
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [](const auto& t) { return t.title == "typed while the merge lands"; }));
  // Once the window has read past them, the merge's rows leave the log off this thread.
  QTest::qWait(200);
  parts.store->_wait_for_log_prune();
  // The bound is 4000 entries, below the 5000 pulled tasks, so a log that still held an entry for
  // each of them would fail.
  EXPECT_LT(std::get<std::int64_t>(parts.store->_conn()->query("SELECT count(*) FROM change_log").at(0)[0]), 2 * 2000);
}

TEST_F(ControllerSync, AViewsListingWorkRunsOnTheMergeWorkerAndIsServedOnceWithTheListing) {
  struct Case {
    const char* name;
    bool fails;
    bool write_first;  // a task written before the view reads
  };
  for (const Case& k : {Case{"answered", false, false}, Case{"failed", true, false}, Case{"written after", false, true}}) {
    SCOPED_TRACE(k.name);
    ControllerParts own;
    auto c = own.make({.transport_factory = fake_transports(remote)});
    const SessionPtr s = signed_in(*c);
    const std::thread::id main = std::this_thread::get_id();
    // Written on the merge's worker and read on this thread, hence atomic.
    std::atomic<bool> ran_elsewhere = false;
    // The outer lambda makes the work and the inner one is the work itself. The failure choice is
    // copied in; the rest is taken by reference and must live until the merge has been answered.
    own.store->_want_primed_listing([&, fails = k.fails] {
      return store::Store::ListingWork([&, fails](const std::vector<models::Genre>&, const std::vector<models::TaskPtr>& tasks) {
        ran_elsewhere = std::this_thread::get_id() != main;
        if (fails) throw std::runtime_error("the view's work failed");
        return std::any(tasks.size());
      });
    });
    store::Store::PrimedWork worked, again;
    std::size_t listed = 0;
    std::uint64_t version = 0;
    QObject context;
    QObject::connect(own.store.get(), &store::Store::changed, &context, [&] {
      // Commands that only read leave the work standing; a task written comes after its version.
      (void)own.store->pending_changes();
      // Touches a task without changing how many there are, so the size worked out on the worker
      // still matches the listing while the version moves on.
      if (k.write_first) own.store->mark_notified("t-pulled", "notified_1d");
      listed = own.store->tasks().size();
      // Taking hands the work over and leaves nothing behind, so the second call must come back
      // empty.
      worked = own.store->_take_primed_work();
      again = own.store->_take_primed_work();
      // Brings version, 0 until now, up to the store's present one. Compared with the version the
      // work carries, it tells whether a write came in between.
      own.store->listing_change_since(version);
    });
    Access::syncing(*c) = true;
    // Read whole where it ran however few rows it brings, as a first sync's merge is.
    const std::string args = *exchanged_on(*own.store, one_pulled(*own.store));
    // Puts one more key at the front of the JSON object: substr(1) drops the opening brace, so
    // {"a": 1} becomes {"listing_whole_after": 0, "a": 1}. The text must be an object that already
    // has a key, or the comma would make it invalid.
    const auto whole = std::make_shared<const std::string>("{\"listing_whole_after\": 0, " + args.substr(1));
    c->_on_exchange_finished(whole, s, nullptr, Access::generation(*c));
    answered(*c);
    EXPECT_FALSE(c->has_error()) << "the merge stands whatever the view's work does";
    EXPECT_TRUE(own.store->task("t-pulled").has_value());
    EXPECT_TRUE(ran_elsewhere.load());
    // An ASSERT, because the any_cast below would throw on work that is missing.
    ASSERT_EQ(worked.worked.has_value(), !k.fails);
    if (!k.fails) {
      EXPECT_EQ(std::any_cast<std::size_t>(worked.worked), listed) << "worked over the listing served";
    }
    if (!k.fails) {
      EXPECT_EQ(worked.version != version, k.write_first) << "a write after it is a change since its version";
    }
    EXPECT_FALSE(again.worked.has_value()) << "served once";
  }
}

TEST_F(ControllerSync, AWaitingResultIsDroppedWhenTheSignInEndsAndWaitsAgainForAnotherGroup) {
  const auto c = make();
  const SessionPtr s = signed_in(*c);
  const engine::Inbox in = one_pulled(*parts.store);
  Access::syncing(*c) = true;
  // The result arrives inside the first group and is posted for the turn after it.
  parts.store->undo_group("first", [&] { c->_on_exchange_finished(exchanged(in), s, nullptr, Access::generation(*c)); });
  // Another group opens before the turn comes.
  parts.store->undo_group("second", [&] {
    // The turn comes while the second group is open. The result is kept again rather than merged,
    // because an open group is checked for at each turn and not just on arrival.
    parts.scheduler.advance(0);
    EXPECT_FALSE(parts.store->task("t-pulled").has_value());
  });
  // Ending the sign-in makes the waiting result stale, so its turn ends the sync without merging
  // and without an error to show.
  c->_forget_session();
  parts.scheduler.advance(0);
  EXPECT_FALSE(c->syncing());
  EXPECT_FALSE(parts.store->task("t-pulled").has_value()) << "stale: dropped";
  EXPECT_FALSE(c->has_error());
}

TEST_F(ControllerSync, AControllerGoneWhileAResultWaitsLeavesNothingBehind) {
  auto c = make();
  const SessionPtr s = signed_in(*c);
  Access::syncing(*c) = true;
  parts.store->undo_group("Add project", [&] {
    c->_on_exchange_finished(exchanged(), s, nullptr, Access::generation(*c));
    // The controller goes while the group is still open, so the end of the group and the posted
    // turn both come after it. Neither may reach it.
    c.reset();
  });
  parts.scheduler.advance(0);
  EXPECT_EQ(fired("_apply_waiting_result"), 0);
}

TEST_F(ControllerSync, AControllerGoneDuringAnExchangeDropsTheAnswer) {
  auto c = make();
  signed_in(*c);
  c->sync_now();
  c.reset();
  // The controller is already gone here, and waiting for the transport makes sure that the worker
  // really ran. The settle after it gives the late answer a chance to be delivered.
  EXPECT_TRUE(settle_until([&] { return remote->made.load() == 1; }));
  settle();
}

// ---- Start, activity and the rest ----------------------------------------------------------

TEST_F(ControllerSync, StartWithNothingSavedRestoresAndPollsWithoutASync) {
  parts.keychain->fail_get = true;  // an unreadable place counts as nothing saved
  const auto c = make();
  StateCount states(*c);
  c->start();
  EXPECT_TRUE(c->restored());
  EXPECT_FALSE(c->verifying());
  EXPECT_FALSE(c->signed_in());
  EXPECT_TRUE(active("_poll"));
  EXPECT_EQ(interval("_poll"), ctl::POLL_MS);
  EXPECT_EQ(states.count, 1);
  EXPECT_FALSE(c->syncing());
  // The poll keeps ticking when nobody is signed in; it is sync_now's own guard that keeps a tick
  // from doing anything.
  parts.scheduler.advance(ctl::POLL_MS);
  EXPECT_FALSE(c->syncing()) << "a tick with nobody signed in";
}

TEST_F(ControllerSync, StartWithASavedSignInWithoutAMethodTakesTheDefaultAndSyncsAfterTellingTheViews) {
  const SessionPtr s = session_ending_in(3600);
  // The record names no sign-in method, as the test is about what start() puts in its place.
  parts.keychain->set(Json{{"refresh_token", "r1"}, {"user_id", s->user_id}, {"email", s->email}}.dump());
  const auto c = make();
  // Set to something other than the default first, so the default found afterwards must have come
  // from start() and not from the initial value.
  Access::set_provider_id(*c, "apple");
  std::optional<bool> syncing_when_told;
  QObject::connect(c.get(), &CloudController::state_changed, [&] {
    // Keeps the first report alone. Later ones come with the sync running and would hide the order
    // being tested.
    if (!syncing_when_told) syncing_when_told = c->syncing();
  });
  c->start();
  EXPECT_TRUE(c->restored());
  EXPECT_TRUE(c->verifying());
  EXPECT_EQ(Access::provider_id_field(*c), "google");
  EXPECT_EQ(syncing_when_told, std::optional<bool>(false)) << "the first state comes before the sync";
  EXPECT_TRUE(c->syncing());
  EXPECT_EQ(c->email(), "ada@example.com");
}

TEST_F(ControllerSync, ComingToTheFrontSyncsUnlessLiveAndFresh) {
  struct Row {
    const char* name;
    bool signed_in;
    bool syncing;
    bool resting;
    bool live;
    std::optional<int> last_sync_age_s;
    bool syncs;
    // Shifts both the wall time and the offset, so the moment stays the same and just its notation
    // differs.
    int other_offset_s = 0;  // the last sync recorded under another UTC offset
  };
  const std::vector<Row> rows = {
      {"signed out", false, false, false, true, 60, false},
      {"a sync runs", true, true, false, false, std::nullopt, false},
      {"live, 29 s", true, false, false, true, 29, false},
      {"live, 30 s", true, false, false, true, 30, true},
      {"live, clock set back", true, false, false, true, -120, false},
      {"not live", true, false, false, false, 5, true},
      {"no sync yet", true, false, false, true, std::nullopt, true},
      {"resting, live and fresh", true, false, true, true, 5, true},
      {"live, 29 s under another offset", true, false, false, true, 29, false, 3600},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ControllerParts own;
    auto c = own.make({.transport_factory = fake_transports(remote)});
    if (row.signed_in) Access::hold(*c, session_ending_in(3600), nullptr);
    Access::syncing(*c) = row.syncing;
    Access::resting(*c) = row.resting;
    Access::live(*c) = row.live;
    if (row.last_sync_age_s) {
      timefmt::AwareDateTime at = timefmt::now_local();
      // For 29 s and an offset of 3600, the wall time moves 3571 s ahead and the offset 3600 s,
      // which is still 29 s ago. Comparing wall times alone would get this wrong. A negative age
      // puts the last sync in the future, which counts as fresh.
      at.wall -= std::chrono::seconds(*row.last_sync_age_s - row.other_offset_s);
      at.offset_s += row.other_offset_s;
      Access::last_sync(*c) = at;
    }
    // Goes inactive first so that a rest countdown is running where one is allowed, and coming to
    // the front has something to stop.
    c->on_app_inactive();
    c->on_app_active();
    EXPECT_FALSE(own.scheduler.find("_rest_timer")->is_active());
    EXPECT_FALSE(c->resting());
    // The worker may or may not have made its transport by now, so either sign of a new sync
    // counts. A sync marked as running by hand does not.
    EXPECT_EQ(remote->made.load() > 0 || (c->syncing() && !row.syncing), row.syncs);
    // In the row where a sync runs, the flag was set by hand and no answer will clear it, so the
    // condition is true at once there.
    settle_until([&] { return !c->syncing() || row.syncing; });
    // The remote is shared by all rows, so its count starts over for the next one.
    remote->made = 0;
  }
}

TEST_F(ControllerSync, AfterARestTheFrontPutsThePollBackFromTheChannelsState) {
  for (const bool live : {true, false}) {
    ControllerParts own;
    auto c = own.make({.transport_factory = fake_transports(remote)});
    // Nobody is signed in, so what coming to the front does here is limited to the poll: the
    // slower interval with a live channel, the normal one without.
    c->start();
    Access::resting(*c) = true;
    Access::live(*c) = live;
    c->on_app_active();
    EXPECT_EQ(own.scheduler.find("_poll")->interval(), live ? ctl::LIVE_POLL_MS : ctl::POLL_MS);
    EXPECT_FALSE(c->syncing()) << "signed out: nothing more";
  }
}

TEST_F(ControllerSync, TheProfileIsReloadedOnTheFrontOnlyAnHourAfterTheLastAnswer) {
  for (const std::optional<double> age : {std::optional<double>(3599.0), std::optional<double>(3600.0), std::optional<double>()}) {
    const auto c = make();
    signed_in(*c);
    Access::syncing(*c) = true;  // keeps the activation from syncing
    // The clock stands at 10000, so the ages give 6401 and 6400; the reload begins at exactly 3600
    // s. With no answer recorded there is nothing to measure from, and nothing is reloaded.
    if (age) Access::profile_at(*c) = clock_s - *age;
    c->on_app_active();
    EXPECT_EQ(Access::profile_loading(*c), age && *age >= 3600.0);
    settle_until([&] { return !Access::profile_loading(*c); });
  }
}

TEST_F(ControllerSync, TheRestBeginsTenMinutesAfterTheLaterOfInactiveAndHidden) {
  const auto c = make();
  const SessionPtr s = signed_in(*c);
  // The listener has to be made first, since that is what fills in the callbacks the test uses to
  // play the channel.
  c->_ensure_listener(s->access_token);
  listeners->connected = true;
  listeners->on_state(true);
  settle();
  ASSERT_TRUE(c->live());
  c->on_app_inactive();
  // 200 s into the first countdown the second report starts it afresh. If the first one still
  // counted, the rest would begin 200000 ms before the moment checked below.
  parts.scheduler.advance(200000);
  c->on_app_inactive();  // hidden
  parts.scheduler.advance(ctl::REST_AFTER_MS - 1);
  EXPECT_FALSE(c->resting());
  parts.scheduler.advance(1);
  EXPECT_TRUE(c->resting());
  EXPECT_FALSE(Access::has_listener(*c));
  EXPECT_EQ(listeners->stops, std::vector<bool>{false});
  EXPECT_FALSE(c->live());
  // Stopping the listener by itself would put the normal poll back, so the rest has to set its own
  // interval after that.
  EXPECT_EQ(interval("_poll"), ctl::REST_POLL_MS);
  c->on_app_inactive();
  EXPECT_FALSE(active("_rest_timer")) << "no new countdown while resting";
  // A join reported while resting keeps the resting poll.
  c->_on_live_state(true);
  EXPECT_TRUE(c->live());
  EXPECT_EQ(interval("_poll"), ctl::REST_POLL_MS);
}

TEST_F(ControllerSync, LiveStateReportsSetThePollAndAJoinWhileSignedOutIsDropped) {
  const auto c = make();
  c->start();
  StateCount states(*c);
  c->_on_live_state(true);
  EXPECT_FALSE(c->live());
  EXPECT_EQ(states.count, 0);
  // Set by hand, as a join is refused while signed out. A drop is still taken in that state, so
  // live cannot stay on after the account is gone.
  Access::live(*c) = true;
  c->_on_live_state(false);
  EXPECT_FALSE(c->live());
  EXPECT_EQ(interval("_poll"), ctl::POLL_MS);
  EXPECT_EQ(states.count, 1);
  signed_in(*c);
  c->_on_live_state(true);
  EXPECT_TRUE(c->live());
  EXPECT_EQ(interval("_poll"), ctl::LIVE_POLL_MS);
  c->_stop_listener();  // with no listener
  EXPECT_FALSE(c->live());
  EXPECT_EQ(interval("_poll"), ctl::POLL_MS);
  // One state each for the drop, the join and the stop. The join refused while signed out added
  // none.
  EXPECT_EQ(states.count, 3);
}

TEST_F(ControllerSync, ThreePingsAFifthOfASecondApartGiveOneSync400MsAfterTheLast) {
  const auto c = make();
  c->_on_remote_changed();
  EXPECT_FALSE(active("_live_debounce")) << "signed out: dropped";
  const SessionPtr s = signed_in(*c);
  c->_ensure_listener(s->access_token);
  // The pings fall at 0, 100 and 200 ms, and each restarts the 400 ms wait, so the sync is due at
  // 600: nothing at 599. Settling before each advance matters, because a ping still in the queue
  // would start its wait at a later time.
  for (int i = 0; i < 3; ++i) {
    listeners->on_change();  // from the listener's side, through the relay
    settle();
    if (i < 2) parts.scheduler.advance(100);
  }
  parts.scheduler.advance(399);
  EXPECT_FALSE(c->syncing());
  parts.scheduler.advance(1);
  EXPECT_EQ(fired("_live_debounce"), 1);
  EXPECT_TRUE(c->syncing());
  answered(*c);
}

TEST_F(ControllerSync, ANoticeThatASyncStartedAfterItHasCoveredPullsNothingMore) {
  const auto c = make();
  const SessionPtr s = signed_in(*c);
  c->_ensure_listener(s->access_token);
  listeners->on_change();  // a rejoin after a drop
  settle();
  c->sync_now();  // "Sync now" before the debounce ends
  answered(*c);
  // Read after the sync has ended, so it includes that sync and anything above it is a new worker.
  const int made = remote->made;
  parts.scheduler.advance(400);
  // The debounce does run out; what it finds is that the last sync began after the notice, so the
  // remote change has already been pulled.
  EXPECT_EQ(fired("_live_debounce"), 1);
  EXPECT_FALSE(c->syncing()) << "that sync started after the notice";
  EXPECT_EQ(remote->made, made);

  // A notice while a sync runs that started before it: one more sync after.
  c->sync_now();
  listeners->on_change();
  settle();
  parts.scheduler.advance(400);
  answered(*c);
  parts.scheduler.advance(0);
  answered(*c);
  EXPECT_EQ(remote->made, made + 2);
  // A further full wait shows that the second sync covered the notice and that no debounce was
  // left over.
  parts.scheduler.advance(400);
  EXPECT_FALSE(c->syncing());
}

TEST_F(ControllerSync, AChannelThatBreaksAfterEveryJoinPullsOncePerBackoffStepInAMinute) {
  const auto c = make();
  const SessionPtr s = signed_in(*c);
  c->_ensure_listener(s->access_token);
  // A minute of the scheduler's clock: every connection joins and breaks at once, and the next
  // comes after the wait the listener's own rule gives.
  cloud::realtime::Backoff backoff(cloud::realtime::BACKOFF());
  const int made = remote->made;
  int joins = 0;
  // The waits are 1, 2, 5, 10 and 30 s, which puts the joins at 0, 1, 3, 8, 18 and 48 s; the one
  // after that falls outside the minute.
  for (std::int64_t next = 0; next <= 60000;) {
    // Moves on by the difference to the next join. The 400 ms debounce of the previous rejoin runs
    // out within this step, as the shortest gap is 1000 ms.
    parts.scheduler.advance(next - parts.scheduler.now());
    // Lets the pull started in that step finish before the next join, so each pull is counted by
    // itself and none is folded into another.
    answered(*c);
    listeners->on_state(true);
    // The first join follows no drop, so it brings no notice. That is why six joins give five
    // pulls.
    if (joins++ > 0) listeners->on_change();  // a rejoin after a drop
    listeners->on_state(false);
    settle();
    // The connection lasted 0 ms, so the steps keep growing. A join alone must not set them back,
    // or a channel that breaks at once would pull every second.
    next += backoff.wait(backoff.after(std::chrono::milliseconds(0))).count();
  }
  // Runs out the rest of the minute, which includes the debounce of the rejoin at 48 s.
  parts.scheduler.advance(60000 - parts.scheduler.now());
  answered(*c);
  EXPECT_EQ(joins, 6) << "at 0, 1, 3, 8, 18 and 48 s";
  EXPECT_EQ(remote->made - made, 5) << "one pull per rejoin";
}

TEST_F(ControllerSync, OneListenerIsMadeAndStartedOncePerSyncButNeverWhileRestingOrWithoutAnAccount) {
  {
    const auto c = make();
    c->_ensure_listener("t0");  // nobody signed in
    signed_in(*c);
    Access::resting(*c) = true;
    c->_ensure_listener("t0");
    // Covers both refused calls, the one without an account and the one while resting.
    EXPECT_EQ(listeners->made, 0);
    Access::resting(*c) = false;
    c->_ensure_listener("t1");
    c->_ensure_listener("t2");
    EXPECT_EQ(listeners->made, 1);
    EXPECT_EQ(listeners->user_id, session_ending_in(1)->user_id);
    // The second call makes no new listener but starts the same one again with the newer token.
    EXPECT_EQ(listeners->starts, (std::vector<std::string>{"t1", "t2"}));
  }
  ControllerParts own;
  // Goes past the fixture's make(), which would have filled in the recording factory.
  auto c = own.make();  // an empty factory: no live listening
  Access::hold(*c, session_ending_in(3600), nullptr);
  c->_ensure_listener("t3");
  EXPECT_FALSE(Access::has_listener(*c));
}

TEST_F(ControllerSync, AListenersReportAfterItWasStoppedChangesNothingOnceTheControllerIsGone) {
  auto c = make();
  const SessionPtr s = signed_in(*c);
  c->_ensure_listener(s->access_token);
  // Copies of the relays, kept as a listener's own thread might keep them after it has been told
  // to stop.
  const auto on_state = listeners->on_state;
  const auto on_change = listeners->on_change;
  c->_stop_listener();
  c.reset();
  // Both calls come after the controller is destroyed. Nothing is compared here: the test passes
  // if neither the calls nor what they may have queued reaches the destroyed object.
  on_state(true);
  on_change();
  settle();
}

}  // namespace
