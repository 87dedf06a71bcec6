// Who is signed in, the status line rule by rule, the error pair, a failure as its short text,
// and the reachability check, on a library of its own and a clock the test sets.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

#include "cloud/cloud_error.h"
#include "rules/timefmt.h"
#include "tests/cloud/controller/controller_test_support.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/fake_core.h"

namespace {

using namespace controller_testing;
namespace ctl = cloud::controller;
using corebridge::Json;
using namespace std::chrono_literals;

class ControllerStatus : public ::testing::Test {
 protected:
  ControllerParts parts;
};

TEST_F(ControllerStatus, TheLiveSessionWinsOverTheSavedSignIn) {
  const SessionPtr live = session_ending_in(3600, "r", "apple");
  struct Case {
    const char* name;
    SessionPtr session;
    SavedPtr saved;
    bool signed_in;
    const char* email;
    const char* provider_id;
    std::optional<std::string> user_id;
  };
  // All fields come from one source. A live session wins outright, as "both" shows with ada and
  // apple against bob and google. A saved record fills its own gaps: no method or an empty one
  // reads as google, no e-mail as empty, no account id as none.
  const Case cases[] = {
      {"live only", live, nullptr, true, "ada@example.com", "apple", live->user_id},
      {"saved only",
       nullptr,
       saved_record({{"refresh_token", "r"}, {"user_id", "u-saved"}, {"email", "bob@example.com"}, {"provider", "apple"}}),
       true,
       "bob@example.com",
       "apple",
       "u-saved"},
      {"saved without a method or e-mail", nullptr, saved_record({{"refresh_token", "r"}, {"user_id", "u-saved"}}),
       true, "", "google", "u-saved"},
      {"saved with an empty method", nullptr,
       saved_record({{"refresh_token", "r"}, {"user_id", "u-saved"}, {"provider", ""}}), true, "", "google", "u-saved"},
      {"saved without an account id", nullptr, saved_record({{"refresh_token", "r"}}), true, "", "google",
       std::nullopt},
      {"both", live,
       saved_record({{"refresh_token", "r"}, {"user_id", "u-saved"}, {"email", "bob@example.com"}, {"provider", "google"}}),
       true, "ada@example.com", "apple", live->user_id},
      {"none: the method last started", nullptr, nullptr, false, "", "apple", std::nullopt},
  };
  const auto c = parts.make();
  // Set to apple to tell two fallbacks apart: a saved record without a method gives google, while
  // nobody signed in gives the method last started, apple.
  Access::set_provider_id(*c, "apple");
  for (const Case& want : cases) {
    SCOPED_TRACE(want.name);
    Access::hold(*c, want.session, want.saved);
    EXPECT_EQ(c->signed_in(), want.signed_in);
    EXPECT_EQ(c->email(), want.email);
    EXPECT_EQ(c->provider_id(), want.provider_id);
    EXPECT_EQ(c->user_id(), want.user_id);
  }
  Access::hold(*c, nullptr, nullptr);
  Access::set_provider_id(*c, "google");
  EXPECT_EQ(c->provider_id(), "google");
  EXPECT_EQ(c->status_text(), "");
}

// A fixed "now", and a last sync stamped at 14:30 on its own clock (UTC+1), whatever the zone.
class StatusLine : public ControllerStatus {
 protected:
  void SetUp() override {
    // The wall time is 14:30 at one hour ahead of UTC, so the instant is 13:30 UTC and "now"
    // becomes 13:40 UTC. A status line that shows 14:30 has used the stamp's own clock and not the
    // machine's zone.
    stamp.wall = date::local_days{date::year{2026} / 3 / 1} + 14h + 30min;
    stamp.offset_s = 3600;
    set_now(stamp.instant() + 10min);
  }
  void TearDown() override { timefmt::set_clock(previous_); }
  void set_now(timefmt::SysMicros at) {
    auto before = timefmt::set_clock([at] { return at; });
    // Only the first call keeps the clock it replaced. A later call gets back this test's own
    // fixed clock, and restoring that one would leave the time frozen for the tests that follow.
    if (!clock_set_) previous_ = std::move(before);
    clock_set_ = true;
  }

  timefmt::AwareDateTime stamp;

 private:
  timefmt::ClockFn previous_;
  bool clock_set_ = false;
};

TEST_F(StatusLine, EachRuleInOrderAndTheCountAskedOnlyPastTheFourth) {
  fake_core::Scope fake;
  fake.control.canned["pending_changes"] = {"5"};
  const auto c = parts.make();
  struct Case {
    const char* name;
    bool signed_in;
    bool signing_in;
    bool syncing;
    std::optional<QString> error;
    bool offline;
    bool synced;
    bool live;
    const char* text;
    bool asks_count;
  };
  // The rules are tried in order: waiting for the browser, signed out, syncing, an error, then the
  // sync line. Rows switch on later conditions as well to prove the order, so "signing in with an
  // error" is also syncing and has an error but still shows the waiting text. An empty error text
  // falls through to the sync line, even with offline set.
  const Case cases[] = {
      {"signing in while signed out", false, true, false, std::nullopt, false, false, false,
       "Waiting for your browser…", false},
      {"signing in with an error", true, true, true, QStringLiteral("Boom"), false, true, true,
       "Waiting for your browser…", false},
      {"signed out", false, false, true, QStringLiteral("Boom"), false, true, true, "", false},
      {"syncing with an error", true, false, true, QStringLiteral("Boom"), true, true, true, "Syncing…", false},
      {"offline", true, false, false, QStringLiteral("Offline."), true, true, true, "Offline. Will retry.", false},
      {"another error", true, false, false, QStringLiteral("Server said 503"), false, true, true, "Server said 503",
       false},
      {"an empty error is none", true, false, false, QString(""), true, true, false,
       "Synced 14:30 · 5 changes waiting", true},
      {"never synced: no count, no live mark", true, false, false, std::nullopt, false, false, true, "Not synced yet",
       true},
      {"synced and live", true, false, false, std::nullopt, false, true, true, "Synced 14:30 · 5 changes waiting · live",
       true},
  };
  for (const Case& want : cases) {
    SCOPED_TRACE(want.name);
    Access::hold(*c, want.signed_in ? session_ending_in(3600) : nullptr, nullptr);
    Access::signing_in(*c) = want.signing_in;
    Access::syncing(*c) = want.syncing;
    c->_set_error(want.error, want.offline);
    Access::last_sync(*c) = want.synced ? std::optional(stamp) : std::nullopt;
    Access::live(*c) = want.live;
    // The list of core calls keeps growing from row to row, so each row compares the count before
    // and after its own status_text().
    const auto asked = [&] {
      const auto ops = fake_core::ops();
      return std::count(ops.begin(), ops.end(), "call pending_changes");
    };
    const auto before = asked();
    EXPECT_EQ(c->status_text(), QString::fromUtf8(want.text));
    EXPECT_EQ(asked() - before, want.asks_count ? 1 : 0);
  }
}

TEST_F(StatusLine, WhenAndHowManyOnTheSyncLine) {
  fake_core::Scope fake;
  const auto c = parts.make();
  Access::hold(*c, session_ending_in(3600), nullptr);
  Access::last_sync(*c) = stamp;
  struct Case {
    const char* name;
    timefmt::Micros after_stamp;
    const char* count;
    const char* text;
  };
  // The change comes at 45 seconds: 44.9 is still "just now", while 45 shows the time. A stamp
  // five minutes ahead of the clock also reads "just now". A count of 0 drops the second part, 1
  // takes the singular and 2 the plural.
  const Case cases[] = {
      {"44.9 s ago", 44900ms, "0", "Synced just now"},
      {"45 s ago", 45s, "0", "Synced 14:30"},
      {"in the future", -5min, "0", "Synced just now"},
      {"one change", 3h, "1", "Synced 14:30 · 1 change waiting"},
      {"two changes", 3h, "2", "Synced 14:30 · 2 changes waiting"},
  };
  for (const Case& want : cases) {
    SCOPED_TRACE(want.name);
    set_now(stamp.instant() + want.after_stamp);
    fake.control.canned["pending_changes"] = {want.count};
    EXPECT_EQ(c->status_text(), QString::fromUtf8(want.text));
  }
}

TEST_F(StatusLine, AFailingCountReachesTheCaller) {
  fake_core::Scope fake;
  const auto c = parts.make();
  Access::hold(*c, session_ending_in(3600), nullptr);
  // Makes the first core call fail. The line has no text for an unknown count, so the exception
  // comes out of status_text() to whoever asked.
  fake.control.fail_at["call"] = 1;
  EXPECT_ANY_THROW(c->status_text());
}

TEST_F(ControllerStatus, TheErrorPairAndItsSignal) {
  const auto c = parts.make();
  StateCount states(*c);
  c->_set_error(QStringLiteral("Offline."), true);
  // The same pair a second time, since the signal must not depend on whether anything changed.
  c->_set_error(QStringLiteral("Offline."), true);
  EXPECT_EQ(states.count, 2) << "every call tells the views";
  c->_set_error(std::nullopt);
  EXPECT_FALSE(c->has_error());
  EXPECT_FALSE(c->offline());

  struct Case {
    const char* name;
    std::optional<QString> error;
    bool offline;
    int emitted;
  };
  // Dismissing signals only when there is something to clear. An error with empty text counts as
  // set here, although the status line passes over it, and so does the offline flag alone.
  for (const Case& want : {Case{"nothing set", std::nullopt, false, 0}, Case{"an empty error", QString(""), false, 1},
                           Case{"offline alone", std::nullopt, true, 1}, Case{"an error", QStringLiteral("x"), true, 1}}) {
    SCOPED_TRACE(want.name);
    c->_set_error(want.error, want.offline);
    // Taken after _set_error, which signals by itself, so the difference is what dismiss_error()
    // emitted.
    const int before = states.count;
    c->dismiss_error();
    EXPECT_EQ(states.count - before, want.emitted);
    EXPECT_FALSE(c->has_error());
    EXPECT_FALSE(c->offline());
  }
}

TEST(ControllerFailure, AFailureKeepsItsKindStatusAndType) {
  // current_failure() describes the exception being handled, so it has to be called inside the
  // catch block. If nothing were thrown, the empty Failure returned at the end would fail the
  // checks.
  const auto of = [](auto raise) {
    try {
      raise();
    } catch (...) {
      return ctl::current_failure();
    }
    return ctl::Failure{};
  };
  const ctl::Failure cloud = of([] { throw cloud::CloudError("Service down", 503); });
  EXPECT_EQ(cloud.kind, ctl::Failure::Kind::Cloud);
  EXPECT_EQ(cloud.status, 503);
  EXPECT_EQ(cloud.message, "Service down");
  EXPECT_FALSE(cloud.offline());
  // An error made without a status is the one that counts as offline. The 503 above is an answer
  // from a server that was reached, so it does not.
  EXPECT_TRUE(of([] { throw cloud::CloudError("Can't reach the server"); }).offline());
  const ctl::Failure expired = of([] { throw ctl::SessionExpired("Sign in first."); });
  EXPECT_EQ(expired.kind, ctl::Failure::Kind::SessionExpired);
  EXPECT_FALSE(expired.offline());
  const ctl::Failure other = of([] { throw std::runtime_error("disk full"); });
  EXPECT_EQ(other.kind, ctl::Failure::Kind::Other);
  EXPECT_EQ(other.type_name, "std::runtime_error");
  EXPECT_EQ(other.message, "disk full");
  EXPECT_FALSE(other.offline());
  // Anything can be thrown, not only std::exception. For an int the type name is all that is known
  // and the message stays empty.
  const ctl::Failure odd = of([] { throw 7; });
  EXPECT_EQ(odd.type_name, "int");
  EXPECT_EQ(odd.message, "");
}

TEST(ControllerFailure, EachFailureAsTheTextThePersonReads) {
  struct Case {
    const char* name;
    ctl::Failure failure;
    const char* text;
  };
  using K = ctl::Failure::Kind;
  // Only a cloud failure with status 0 becomes "Offline.". Any other cloud status, -1 for a local
  // failure included, shows its message as it is, even an empty one. The other kind has status 0
  // too but gets the "Something went wrong" prefix, so the kind is looked at before the status.
  const Case cases[] = {
      {"unreachable", {K::Cloud, "Can't reach the server", 0, "cloud::CloudError"}, "Offline."},
      {"a refusal", {K::Cloud, "Service down", 503, "cloud::CloudError"}, "Service down"},
      {"a local failure", {K::Cloud, "Sign-in cancelled", -1, "cloud::CloudError"}, "Sign-in cancelled"},
      {"an empty refusal", {K::Cloud, "", 409, "cloud::CloudError"}, ""},
      {"anything else", {K::Other, "disk full", 0, "std::runtime_error"}, "Something went wrong: disk full"},
      {"anything else, empty", {K::Other, "", 0, "int"}, "Something went wrong: "},
  };
  for (const Case& want : cases) {
    SCOPED_TRACE(want.name);
    EXPECT_EQ(CloudController::_describe(want.failure), QString::fromUtf8(want.text));
  }
}

// The log is set up for the whole process that writes it: the descriptions run in the probe.
TEST(ControllerFailure, EachFailureLogsOneLineOrNone) {
  shell_testing::ShellFolders folders;
  const auto run = shell_testing::run_probe({"describe"}, QStringLiteral(ORVANE_CONTROLLER_PROBE));
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "Offline.\nService down\nSign-in cancelled\nunchanged\nSomething went wrong: disk full\n"
                     "Something went wrong: \n");
  std::vector<std::string> lines;
  std::istringstream log(shell_testing::read_text(folders.support() / "logs" / "orvane.log"));
  bool ours = false;
  for (std::string line; std::getline(log, line);) {
    // A record's first line carries the logger's name; its trace lines follow it.
    if (line.size() > 24 && line[4] == '-' && line[7] == '-') {
      ours = line.find("velora.cloud.controller") != std::string::npos;
      // Cuts off the date and time. In "2026-01-01 12:00:00 INFO x" the space at position 10
      // follows the date, so a search from 11 finds the one after the time, and the text kept
      // starts at the level.
      if (ours) line = line.substr(line.find(' ', 11) + 1);
    }
    // A line without a date keeps the answer of the record above it, which is how the trace lines
    // of this logger's records are collected and those of others are not.
    if (ours) lines.push_back(line);
  }
  // The first description, "Offline.", leaves no record at all. The HTTP 400 message contains what
  // looks like a log record, and it has to stay inside its one line and not start a record of its
  // own. The two unexpected failures each add a trace line with type and message.
  const std::vector<std::string> want = {
      "WARNING velora.cloud.controller: cloud request failed (HTTP 503): Service down",
      "WARNING velora.cloud.controller: cloud request failed (HTTP -1): Sign-in cancelled",
      "WARNING velora.cloud.controller: cloud request failed (HTTP 400): forged INFO    velora: signed in [31m  x y",
      "ERROR   velora.cloud.controller: sync failed",
      "std::runtime_error: disk full",
      "ERROR   velora.cloud.controller: sync failed",
      "int: ",
  };
  EXPECT_EQ(lines, want);
}

// A check that answers when the test lets it.
struct Latch {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  void wait() {
    std::unique_lock lock(mutex);
    // The condition is checked under the lock, so a release() that came before wait() is not
    // missed and a spurious wake-up does not let the check through.
    changed.wait(lock, [&] { return open; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

TEST_F(ControllerStatus, AReachabilityCheckAnswersLaterOnItsOwnThread) {
  struct Case {
    const char* name;
    std::function<bool()> check;
    bool reachable;
  };
  // A check that raises counts as unreachable, whatever it raised, and its text is not shown as an
  // error.
  const Case cases[] = {
      {"reachable", [] { return true; }, true},
      {"unreachable", [] { return false; }, false},
      {"a check that raises", []() -> bool { throw std::runtime_error("no network"); }, false},
      {"a cloud error", []() -> bool { throw cloud::CloudError("Port busy", -1); }, false},
  };
  for (const Case& want : cases) {
    SCOPED_TRACE(want.name);
    // Shared between the test and the check, as the check writes the name on its own thread and
    // may still hold it when this pass of the loop ends.
    auto thread_name = std::make_shared<std::string>();
    ControllerOptions options;
    options.online_check = [check = want.check, thread_name] {
      // A thread name has at most 16 bytes on Linux with its closing zero, so the 13 letters of
      // "orvane-online" fit.
      char name[16] = {};
      pthread_getname_np(pthread_self(), name, sizeof name);
      *thread_name = name;
      return check();
    };
    const auto c = parts.make(std::move(options));
    // An earlier answer has to exist for the check to forget it. The counter is created
    // afterwards, so it starts with nothing from this call.
    c->set_reachable(true);
    StateCount states(*c);
    c->check_online();
    EXPECT_EQ(c->reachable(), std::nullopt) << "forgotten at once, without a signal";
    EXPECT_EQ(states.count, 0);
    ASSERT_TRUE(settle_until([&] { return states.count == 1; }));
    EXPECT_EQ(c->reachable(), want.reachable);
    EXPECT_EQ(*thread_name, "orvane-online");
    EXPECT_FALSE(c->has_error()) << "a failed check is not shown";
  }
}

TEST_F(ControllerStatus, OfTwoOverlappingChecksTheAnswerDeliveredLastStays) {
  auto slow = std::make_shared<Latch>();
  auto calls = std::make_shared<std::atomic<int>>(0);
  ControllerOptions options;
  options.online_check = [slow, calls] {
    // fetch_add returns the value before adding, so the first check sees 0 and waits at the latch,
    // and the second sees 1 and answers false at once.
    if (calls->fetch_add(1) == 0) {
      slow->wait();
      return true;
    }
    return false;
  };
  const auto c = parts.make(std::move(options));
  StateCount states(*c);
  c->check_online();
  // The first check must have taken its number before the second starts, or the two could swap
  // roles.
  ASSERT_TRUE(settle_until([&] { return calls->load() == 1; }));
  c->check_online();
  // Only the second check can have answered so far, because the first is still waiting at the
  // latch. Its late true then replaces this false: answers count in the order they arrive, not in
  // the order the checks began.
  ASSERT_TRUE(settle_until([&] { return states.count == 1; }));
  EXPECT_EQ(c->reachable(), false);
  slow->release();
  ASSERT_TRUE(settle_until([&] { return states.count == 2; }));
  EXPECT_EQ(c->reachable(), true) << "the first check answered last";
}

}  // namespace
