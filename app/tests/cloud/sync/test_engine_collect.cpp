// Collect through the real core on a library of the test's own: the outbox in wire form, the
// import limit sent as the core's argument, another account's library refused, a failure of the
// command after the connection hand-back; and the value rules for what may cross to the core.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cloud/sync/engine.h"
#include "tests/cloud/sync/engine_test_support.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/fake_core.h"

namespace {

namespace engine = cloud::engine;
using corebridge::Json;

// Every test opens its store on a library in a temporary folder, because the base fixture points
// the database path there before the test body runs. The helpers write through the store's own
// connection with `sql`, which commits, so the rows are in the library before collect hands that
// connection over.
class SyncCollect : public engine_testing::EngineTest {
 protected:
  // Nothing in the library waits to be sent.
  static void all_sent(store::Store& s) {
    // One statement per table, each closed by a semicolon because `sql` splits its text there; the
    // last one needs none. `meta` is added by hand since it is not among the synced tables, and a
    // preference left dirty there would still come out in `prefs`.
    std::string statements;
    for (std::string_view table : engine::TABLES) statements += "UPDATE " + std::string(table) + " SET dirty = 0;";
    sql(s, statements + "UPDATE meta SET dirty = 0");
  }

  static std::string first_list(store::Store& s) { return s.genres().at(0).id; }

  // One live import with an item link, one removed import.
  static void add_imports(store::Store& s) {
    const std::string list = first_list(s);
    // Inserted past the store's methods, so the columns not named take the schema's defaults, and
    // the tests count on such rows being unsent. No value may hold a semicolon, since `sql` would
    // cut the statement there. The removed import has a link too, `l-gone`, so the limit test can
    // tell the links of both imports apart.
    sql(s,
        "INSERT INTO feeds (id, name, url, source, target_genre_id, sort_order) VALUES ('f-live', 'Team', "
        "'https://cal.example/team.ics', 'team', '" +
            list +
            "', 0);"
            "INSERT INTO feeds (id, name, url, source, sort_order, deleted_at) VALUES ('f-gone', 'Old', "
            "'https://cal.example/old.ics', 'old', 1, '2026-01-02T03:04:05.000Z');"
            "INSERT INTO feed_links (id, kind, source, item_key, feed_id) VALUES ('l-live', 'link', 'team', 'k1', "
            "'f-live');"
            "INSERT INTO feed_links (id, kind, source, item_key, feed_id) VALUES ('l-gone', 'ignore', 'old', 'k2', "
            "'f-gone')");
  }

  // Keeps the order of the outbox, so a comparison with its result checks the order as well as the
  // ids. A table missing from the outbox throws instead of passing for an empty one.
  static std::vector<std::string> ids(const engine::Outbox& out, const std::string& table) {
    std::vector<std::string> got;
    for (const Json& row : out.rows.at(table)) got.push_back(row.at("id").get<std::string>());
    return got;
  }
};

std::set<std::string> tables_of(const engine::TableLists& lists) {
  std::set<std::string> names;
  for (const auto& entry : lists) names.insert(entry.first);
  return names;
}

const std::set<std::string> kAllTables(engine::TABLES.begin(), engine::TABLES.end());

TEST_F(SyncCollect, NothingUnsentGivesAnEmptyListForEveryTable) {
  store::Store s;
  all_sent(s);
  const engine::Outbox out = engine::collect(s, "u1");
  EXPECT_EQ(out.user_id, "u1");
  // The keys are checked apart from the lists: a table with nothing to send must still be there
  // with an empty list, because readers of the outbox use `at`, which throws on a missing table.
  EXPECT_EQ(tables_of(out.rows), kAllTables);
  EXPECT_EQ(tables_of(out.sent), kAllTables);
  for (const auto& entry : out.rows) EXPECT_TRUE(entry.second.empty()) << entry.first;
  for (const auto& entry : out.sent) EXPECT_TRUE(entry.second.empty()) << entry.first;
  EXPECT_TRUE(out.prefs.empty());
  EXPECT_TRUE(out.sent_prefs.empty());
  EXPECT_EQ(out.count(), 0u);
  // Still only the untouched starter lists, until a task is added.
  EXPECT_TRUE(out.pristine_starter);
  s.add_task({.genre_id = first_list(s), .title = "mine"});
  EXPECT_FALSE(engine::collect(s, "u1").pristine_starter);
}

TEST_F(SyncCollect, UnsentRowsOfEveryTableComeInWireForm) {
  store::Store s;
  const std::string list = first_list(s);
  const models::Task task = s.add_task({.genre_id = list, .title = "Write report", .is_project = true});
  const models::Task bare = s.add_task({.genre_id = list, .title = "No notes"});
  // Local-only columns that must not cross: reminder flags and window geometry.
  s.mark_notified(task.id, "notified_1d");
  s.set_genre_window(list, true, std::vector<double>{10, 20, 300, 400});
  // The NULL description is written in SQL to put a stored NULL in front of collect; the wire must
  // carry it as an empty text. The strike is given an offset of +01:00 in its time and hangs on
  // the first task.
  sql(s, "UPDATE tasks SET description = NULL WHERE id = '" + bare.id +
             "';"
             "INSERT INTO strikes (id, task_id, created_at) VALUES ('s1', '" +
             task.id + "', '2026-01-01T09:00:00+01:00')");
  add_imports(s);
  s.set_meta("theme", "dark");

  const engine::Outbox out = engine::collect(s, "u1");
  EXPECT_EQ(tables_of(out.rows), kAllTables);
  for (std::string_view table : engine::TABLES) {
    SCOPED_TRACE(std::string(table));
    const auto& rows = out.rows.at(std::string(table));
    const auto& sent = out.sent.at(std::string(table));
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(sent.size(), rows.size());
    std::set<std::string> wire(engine::columns_of(table).begin(), engine::columns_of(table).end());
    // `columns_of` leaves out `user_id`, which collect adds to each row, so it joins the expected
    // set here. The sets are compared for equality: a column that went missing fails the test just
    // as a local-only one that slipped through does.
    wire.insert("user_id");
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Json& row = rows[i];
      std::set<std::string> keys;
      for (const auto& member : row.items()) keys.insert(member.key());
      EXPECT_EQ(keys, wire);
      EXPECT_EQ(row.at("user_id"), "u1");
      // The flags are listed for all tables together, so a row holds only some of them. SQLite has
      // no boolean type and keeps them as integers, which is why the JSON type is checked and not
      // just the value.
      for (std::string_view flag : engine::BOOLS) {
        if (row.contains(flag)) {
          EXPECT_TRUE(row.at(std::string(flag)).is_boolean()) << flag;
        }
      }
      // The entry as the core wrote it: id, updated_at and the row's local revision.
      const std::string revision = text(s, "SELECT local_rev FROM " + std::string(table) + " WHERE id = ?",
                                        {row.at("id").get<std::string>()});
      // Entry i of `sent` must describe row i of `rows`. The revision is what lets a later apply
      // notice an edit made after the collect and leave that row dirty. `text` gives the number as
      // a string, so it is turned back into an integer to compare equal in JSON.
      EXPECT_EQ(sent[i], Json::array({row.at("id"), row.at("updated_at"), std::stoll(revision)}));
    }
  }
  for (const Json& row : out.rows.at("tasks")) {
    if (row.at("id") == bare.id) {
      EXPECT_EQ(row.at("description"), "");
    }
    if (row.at("id") == task.id) {
      EXPECT_EQ(row.at("is_project"), true);
    }
  }
  // Collecting from a library without an owner also writes the signed-in account into `meta`; a
  // count of exactly one shows that such bookkeeping keys do not travel as preferences.
  ASSERT_EQ(out.prefs.size(), 1u);
  EXPECT_EQ(out.prefs[0].at("key"), "theme");
  EXPECT_EQ(out.prefs[0].at("value"), "dark");
  EXPECT_EQ(out.prefs[0].at("user_id"), "u1");
  EXPECT_TRUE(out.prefs[0].at("deleted_at").is_null());
  ASSERT_EQ(out.sent_prefs.size(), 1u);
  // A preference's entry has only its key and `updated_at`, with no local revision as the rows'
  // entries have.
  EXPECT_EQ(out.sent_prefs[0], Json::array({"theme", out.prefs[0].at("updated_at")}));
  // The fixed numbers are one strike, two imports, two links and one preference. Lists and tasks
  // are taken from the outbox itself, so the sum does not depend on how many starter lists a new
  // library gets.
  EXPECT_EQ(out.count(), out.rows.at("genres").size() + out.rows.at("tasks").size() + 1 + 2 + 2 + 1);
  // Collecting marks nothing as sent.
  EXPECT_EQ(text(s, "SELECT dirty FROM tasks WHERE id = ?", {task.id}), "1");
}

TEST_F(SyncCollect, TheImportLimitIsSentOnlyWhenTheStoreHasOne) {
  // Must come before the store: the store's handle keeps the function table it was opened with, so
  // a fake installed later would not see its calls.
  fake_core::Scope fake;
  store::Store s;
  add_imports(s);
  const std::string tables = R"("tables": ["genres", "tasks", "strikes", "feeds", "feed_links"])";
  struct Case {
    std::optional<std::int64_t> limit;
    std::string args;
    std::vector<std::string> feeds, links;
  };
  // The arguments are compared as text, so member order and spacing count. Without a limit
  // `max_feeds` is absent, while 0 is sent as a real limit; with 5 the single live import fits,
  // and the result is the same as with none. One store serves all cases because collecting marks
  // nothing as sent.
  const std::vector<Case> cases = {
      {std::nullopt, R"({"user_id": "u1", )" + tables + "}", {"f-live", "f-gone"}, {"l-live", "l-gone"}},
      // No live import allowed: the live one and its link wait, the removed one still goes up.
      {0, R"({"user_id": "u1", )" + tables + R"(, "max_feeds": 0})", {"f-gone"}, {"l-gone"}},
      {5, R"({"user_id": "u1", )" + tables + R"(, "max_feeds": 5})", {"f-live", "f-gone"}, {"l-live", "l-gone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    s.set_import_limit(c.limit);
    const engine::Outbox out = engine::collect(s, "u1");
    EXPECT_EQ(fake_core::last_args("sync.collect"), c.args);
    EXPECT_EQ(ids(out, "feeds"), c.feeds);
    EXPECT_EQ(ids(out, "feed_links"), c.links);
  }
}

TEST_F(SyncCollect, ALibraryOfAnotherAccountIsRefusedNamingIt) {
  struct Case {
    std::optional<std::string> linked, email;
    std::optional<std::string> refusal;  // none: collected
    std::string user = "u1";
  };
  // An empty linked id counts as no owner, and an empty address falls back to the general wording
  // just as a missing one does. In the last case the linked id merely begins with the signed-in
  // one, which must not pass for a match.
  const std::vector<Case> cases = {
      {"u-other", "ada@example.org", "ada@example.org"},
      {"u-other", std::nullopt, "another account"},
      {"u-other", "", "another account"},
      // The address is data: it comes back as the library holds it.
      {"u-other", "<b>Ada</b> & co\nline", "<b>Ada</b> & co\nline"},
      {"u1", "ada@example.org", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
      {"", "ada@example.org", std::nullopt},
      // The account's id reaches the core only inside the JSON arguments.
      {std::nullopt, std::nullopt, std::nullopt, "u\"1\\', x'"},
      {"u\"1\\', x'", std::nullopt, std::nullopt, "u\"1\\', x'"},
      {"u\"1\\', x'", std::nullopt, "another account", "u\"1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linked.value_or("<none>") + " / " + c.email.value_or("<none>") + " / " + c.user);
    app_testing::TempDir own;
    // Each case gets a library of its own, since both the setup and a successful collect write to
    // `meta`. The function refers to `own`, so the previous one has to be put back before `own`
    // goes at the end of the round, and after the store in the inner block is closed.
    auto path = store::set_database_path([&] { return own.file("velora.db"); });
    {
      store::Store s;
      s.set_meta("sync_user_id", c.linked);
      s.set_meta("sync_user_email", c.email);
      if (c.refusal) {
        try {
          engine::collect(s, c.user);
          ADD_FAILURE() << "collected";
        } catch (const engine::AccountMismatch& e) {
          EXPECT_EQ(std::string(e.what()), *c.refusal);
        }
        // Nothing read or written.
        EXPECT_EQ(text(s, "SELECT value FROM meta WHERE key = 'sync_signed_in_user_id'"), "<none>");
      } else {
        EXPECT_EQ(engine::collect(s, c.user).user_id, c.user);
        if (!c.linked || c.linked->empty()) {
          // The store reads what the core wrote: the unowned library now names the account.
          EXPECT_EQ(text(s, "SELECT value FROM meta WHERE key = 'sync_signed_in_user_id'"), c.user);
        }
      }
    }
    store::set_database_path(path);
  }
}

TEST_F(SyncCollect, AFailingCommandPassesUnchangedAfterTheHandBack) {
  fake_core::Scope fake;
  store::Store s;
  // Kept so that the connection the store began with can still be asked, after the hand-back,
  // whether it was closed.
  const corebridge::ConnectionPtr own = s._conn();
  corebridge::CoreHandle core(library().string());
  // Set only after the store and the handle exist, so that opening them is not what fails.
  fake.control.fail_at["call"] = 1;
  try {
    engine::_collect_core(s, core, "u1");
    ADD_FAILURE() << "collected";
  } catch (const engine::AccountMismatch&) {
    ADD_FAILURE() << "taken for a mismatch";
  } catch (const orvane_core::RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "sqlite: injected call failure");
  }
  EXPECT_TRUE(own->closed());
  // The store's first connection is closed and it now holds the handle's writer, although the
  // command failed: the exchange comes before the call and is not undone by the error, which
  // leaves the store with a connection to work on.
  ASSERT_TRUE(core.writer);
  EXPECT_EQ(s._held_conn(), core.writer);
}

TEST_F(SyncCollect, AnAnswerMissingAMemberFails) {
  fake_core::Scope fake;
  store::Store s;
  // Left without its closing brace so that a case can finish it.
  const std::string whole =
      R"({"user_id": "u1", "rows": {"tasks": [{"id": "t"}]}, "prefs": [], "sent": {"tasks": [["t", "x", 1]]},)"
      R"( "sent_prefs": [], "pristine_starter": false)";
  struct Case {
    std::string answer;
    bool collected;
  };
  // The refused answers lack a member, hold one of the wrong JSON type, such as a list for `rows`
  // or a number for `user_id`, or are no object at all. None may be filled in with a default; they
  // have to end in a `CoreException`.
  const std::vector<Case> cases = {
      {whole + "}", true},  // no "held_back": no warning, nothing missing
      {R"({"rows": {}, "prefs": [], "sent": {}, "sent_prefs": [], "pristine_starter": false})", false},
      {R"({"user_id": "u1", "prefs": [], "sent": {}, "sent_prefs": [], "pristine_starter": false})", false},
      {R"({"user_id": "u1", "rows": {}, "prefs": [], "sent": {}, "sent_prefs": []})", false},
      {R"({"user_id": "u1", "rows": [], "prefs": [], "sent": {}, "sent_prefs": [], "pristine_starter": false})", false},
      {R"({"user_id": "u1", "rows": {"tasks": {}}, "prefs": [], "sent": {}, "sent_prefs": [], "pristine_starter": 0})",
       false},
      {R"({"user_id": 7, "rows": {}, "prefs": [], "sent": {}, "sent_prefs": [], "pristine_starter": false})", false},
      {"[]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    fake.control.canned["sync.collect"] = {c.answer, {}};
    if (c.collected) {
      const engine::Outbox out = engine::collect(s, "u1");
      EXPECT_EQ(out.rows.at("tasks").size(), 1u);
      EXPECT_EQ(out.sent.at("tasks")[0], Json::array({"t", "x", 1}));
    } else {
      EXPECT_THROW(engine::collect(s, "u1"), orvane_core::CoreException);
    }
  }
}

TEST_F(SyncCollect, WithoutTheCoreNothingIsCollected) {
  fake_core::Scope fake;
  store::Store s;
  // Forced after the store is open, so it is collect that meets the absence of the core. The empty
  // `last_args` at the end shows that the command was never sent.
  auto twin = corebridge::force("twin");
  try {
    engine::collect(s, "u1");
    ADD_FAILURE() << "collected";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "sync needs the core library");
  }
  EXPECT_EQ(fake_core::last_args("sync.collect"), "");
}

// The log is set up for the whole process that writes it: each collect runs in the probe.
TEST_F(SyncCollect, RowsHeldBackAreWarnedOnceAndNothingElseIsLogged) {
  struct Case {
    int nul_titles;
    const char* mode;
    std::string said;
    std::vector<std::string> lines;
  };
  // Three of the four tasks get a NUL, so the warning counts 3 and appears in a single line. When
  // the command fails there is no answer to count from, hence no warning. The probe prints the
  // error and still exits with 0, so one exit check fits all cases.
  const std::vector<Case> cases = {
      {3,
       "collect",
       "collected",
       {"WARNING velora.cloud.engine: sync: 3 row(s) held back for exceeding the server's limits"}},
      {0, "collect", "collected", {}},
      {3, "collect-failing", "error sqlite: injected call failure", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.nul_titles));
    shell_testing::ShellFolders folders;
    app_testing::TempDir own;
    const auto file = own.file("velora.db");
    {
      store::Store s{file};
      const std::string list = first_list(s);
      // Tasks with an index below `nul_titles` are spoiled: with 3, tasks 0 to 2 are held back and
      // task 3 is still sendable. SQL's `char(0)` builds the NUL, so the statement text itself
      // contains none.
      for (int i = 0; i < 4; ++i) {
        const models::Task t = s.add_task({.genre_id = list, .title = "task " + std::to_string(i)});
        // A NUL in a text is past what the server takes.
        if (i < c.nul_titles) sql(s, "UPDATE tasks SET title = 'a' || char(0) || 'b' WHERE id = '" + t.id + "'");
      }
    }
    const auto run = shell_testing::run_probe({c.mode, QString::fromStdString(file.string()), "u1"},
                                              QStringLiteral(ORVANE_ENGINE_PROBE));
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.out, c.said + "\n");
    std::vector<std::string> lines;
    std::istringstream log(shell_testing::read_text(folders.support() / "logs" / "orvane.log"));
    // Only the engine's lines are kept, cut after the first space at or past position 11. For a
    // stamp made of a ten-character date, a space and a time, that drops the stamp and leaves
    // level, logger and message.
    for (std::string line; std::getline(log, line);)
      if (line.find("velora.cloud.engine") != std::string::npos) lines.push_back(line.substr(line.find(' ', 11) + 1));
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(SyncCrossingValues, EncodableTextsAreUtf8WithoutSurrogates) {
  const std::string lone_high = "a\xED\xA0\x80";
  const std::string lone_low = "\xED\xB0\x80";
  struct Case {
    const char* what;
    Json value;
    bool encodable;
  };
  // Keys are examined like values, at any depth, and whatever is not text passes. A NUL is valid
  // UTF-8 and may cross to the core, even though collect holds back a row whose title has one; its
  // length is given explicitly because a plain literal would end at it.
  const std::vector<Case> cases = {
      {"ordinary text", "Zoë ✓ 😀", true},
      {"a NUL character", std::string("a\0b", 3), true},
      {"a lone high surrogate", lone_high, false},
      {"a lone low surrogate", lone_low, false},
      {"bytes that are not UTF-8", "\xff", false},
      {"an overlong form", "\xC0\xAF", false},
      {"one nested in a list inside a map", Json{{"a", Json::array({1, Json::array({"x", lone_high})})}}, false},
      {"a map whose key holds one", Json::object({{lone_high, "fine"}}), false},
      {"a map whose later value holds one", Json{{"a", "fine"}, {"b", lone_low}}, false},
      {"null", nullptr, true},
      {"a number", 1.5, true},
      {"a boolean", true, true},
      {"a big number", std::numeric_limits<std::uint64_t>::max(), true},
      {"an empty list", Json::array(), true},
      {"an empty map", Json::object(), true},
      {"a row", Json{{"id", "t1"}, {"title", "Write"}, {"minutes", 30}, {"due_at", nullptr}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::_encodable(c.value), c.encodable) << c.what;
}

TEST(SyncCrossingValues, WireWrapsIntegersBeyondSixtyFourBits) {
  const Json bigint = Json{{"$bigint", "9223372036854775808"}};
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* what;
    Json value;
    Json wired;
  };
  // The edge is 2^63: 9223372036854775807 stays a number, and 9223372036854775808 becomes a
  // `$bigint` object holding its digits. Reals stay as they are even above that size, and a
  // wrapped value is not wrapped a second time.
  const std::vector<Case> cases = {
      {"the largest signed", kMax, kMax},
      {"the smallest signed", kMin, kMin},
      {"one past the largest", static_cast<std::uint64_t>(kMax) + 1, bigint},
      {"the largest unsigned", std::numeric_limits<std::uint64_t>::max(), Json{{"$bigint", "18446744073709551615"}}},
      {"true stays true", true, true},
      {"a real", 9.3e18, 9.3e18},
      {"a text", "9223372036854775808", "9223372036854775808"},
      {"null", nullptr, nullptr},
      {"a map nested in a list", Json::array({1, Json{{"n", static_cast<std::uint64_t>(kMax) + 1}}}),
       Json::array({1, Json{{"n", bigint}}})},
      {"keys are not converted", Json{{"9223372036854775808", 1}}, Json{{"9223372036854775808", 1}}},
      {"an already wrapped value", Json{{"$bigint", "-9223372036854775809"}},
       Json{{"$bigint", "-9223372036854775809"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json wired = engine::_wire(c.value);
    EXPECT_EQ(wired, c.wired);
    // Compared separately because JSON numbers of different kinds can be equal, as 1 and 1.0 are,
    // so equality alone would miss a changed type.
    EXPECT_EQ(wired.type(), c.wired.type());
  }
  // Member order is kept.
  const Json row = Json{{"z", 1}, {"a", static_cast<std::uint64_t>(kMax) + 1}, {"m", true}};
  std::vector<std::string> keys;
  // Named before the loop because `items()` only refers to the value it walks over. The keys z, a,
  // m are out of alphabetical order, so a conversion that sorted them would show.
  const Json wired = engine::_wire(row);
  for (const auto& member : wired.items()) keys.push_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
}

}  // namespace
