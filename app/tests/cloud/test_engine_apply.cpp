// The apply phase on a library of the test's own through the real core: what is marked sent,
// what is merged, the cursors, the undo history and the store's signals, and the pulled values
// that cannot be stored.
#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

#include "cloud/answer_json.h"
#include "cloud/engine.h"
#include "tests/cloud/engine_test_support.h"
#include "tests/support/test_store_support.h"

namespace {

namespace engine = cloud::engine;
using corebridge::Json;
using Names = std::vector<std::string>;

// ED A0 80 is how U+D800, half of a surrogate pair, would look in UTF-8. Strict UTF-8 forbids it,
// so the text cannot be stored.
const std::string LONE_SURROGATE = "bad \xED\xA0\x80 text";
const std::string PULLED_AT = "2026-01-01T00:00:00.000Z";

class SyncApply : public engine_testing::EngineTest {
 protected:
  // Relies on a fresh library having at least one list; at(0) throws if there is none.
  static std::string first_list(store::Store& s) { return s.genres().at(0).id; }

  // A task row as the server would send it. user_id and server_updated_at are included because
  // apply must leave them behind.
  static Json task(const std::string& id, const std::string& list, const std::string& title = "pulled") {
    return Json{{"id", id},
                {"genre_id", list},
                {"title", title},
                {"description", ""},
                {"minutes", 30},
                {"due_at", nullptr},
                {"completed", false},
                {"completed_at", nullptr},
                {"created_at", "2026-01-01T09:00:00+00:00"},
                {"sort_order", 5},
                {"is_project", false},
                {"parent_id", nullptr},
                {"updated_at", PULLED_AT},
                {"deleted_at", nullptr},
                {"user_id", "u1"},
                {"server_updated_at", PULLED_AT}};
  }
  static Json pref(const std::string& key, const Json& value) {
    return Json{{"key", key}, {"value", value}, {"updated_at", PULLED_AT}, {"deleted_at", nullptr}, {"user_id", "u1"}};
  }
  static std::size_t task_count(store::Store& s) { return s.tasks().size(); }
};

TEST_F(SyncApply, NothingPulledMarksTheSentRowsCleanAndKeepsTheCursorsQuietly) {
  store::Store s;
  // Adding a task gives the library both a row to send and a step to undo, the two things checked
  // after the apply.
  const auto mine = s.add_task({.genre_id = first_list(s), .title = "mine"});
  ASSERT_TRUE(s.can_undo());
  engine::Outbox out = engine::collect(s, "u1");
  engine::Inbox in;
  // A cursor arrives without any rows. It has to be saved all the same, or the next pull would
  // start from the old place.
  in.cursors["tasks"] = PULLED_AT;
  // The log starts after the task was added and collected, so it holds the signals of the apply
  // alone.
  store_testing::SignalLog spy(s);
  const engine::SyncResult result = engine::apply(s, out, in);
  EXPECT_EQ(result.pulled, 0);
  // Compared with the outbox's own count, since a fresh library may have rows to send besides this
  // task.
  EXPECT_EQ(result.pushed, static_cast<std::int64_t>(out.count()));
  EXPECT_TRUE(result.changed_prefs.empty());
  EXPECT_TRUE(spy.take().empty());
  EXPECT_TRUE(s.can_undo());  // no clear_undo
  EXPECT_EQ(text(s, "SELECT dirty FROM tasks WHERE id = ?", {mine.id}), "0");
  EXPECT_EQ(engine::_load_cursors(s).at("tasks"), PULLED_AT);
}

TEST_F(SyncApply, PulledPreferencesFireEverySignalInOrderWithTheirKeys) {
  store::Store s;
  // Without this step there would be nothing to undo, and the last check would hold even if the
  // apply cleared nothing.
  s.add_task({.genre_id = first_list(s), .title = "mine"});
  engine::Outbox out = engine::collect(s, "u1");
  engine::Inbox in;
  in.prefs = {pref("theme", "dark"), pref("week_start", "sunday")};
  Names fired;
  QStringList keys;
  // Declared after the names and keys, so it is destroyed before them and takes the connections
  // along. The lambdas refer to both and must not run once they are gone.
  QObject context;
  // These four signals take no arguments and share one handler; preferences_changed carries the
  // keys and is connected separately below.
  for (auto [signal, name] : std::vector<std::pair<void (store::Store::*)(), const char*>>{
           {&store::Store::undo_changed, "undo_changed"},
           {&store::Store::genres_changed, "genres_changed"},
           {&store::Store::tasks_changed, "tasks_changed"},
           {&store::Store::changed, "changed"}}) {
    QObject::connect(&s, signal, &context, [&fired, name = std::string(name)] { fired.push_back(name); });
  }
  QObject::connect(&s, &store::Store::preferences_changed, &context, [&](const QStringList& k) {
    fired.push_back("preferences_changed");
    keys = k;
  });
  const engine::SyncResult result = engine::apply(s, out, in);
  EXPECT_EQ(result.pulled, 2);
  // The list and task signals fire although only preferences were pulled, and preferences_changed
  // comes last. Listeners may rely on this order.
  EXPECT_EQ(fired, (Names{"undo_changed", "genres_changed", "tasks_changed", "changed", "preferences_changed"}));
  EXPECT_EQ(keys, (QStringList{"theme", "week_start"}));
  EXPECT_EQ(result.changed_prefs, (Names{"theme", "week_start"}));
  // Merging pulled values clears the undo history, unlike the apply above that pulled nothing.
  EXPECT_FALSE(s.can_undo());
}

TEST_F(SyncApply, ValuesThatCannotBeStoredLeaveOutOnlyTheirRowOrEntry) {
  store::Store s;
  const std::string list = first_list(s);
  const std::size_t before = task_count(s);
  engine::Outbox out = engine::collect(s, "u1");
  engine::Inbox in;
  Json odd_stamp = task("t-stamp", list);
  odd_stamp["server_updated_at"] = LONE_SURROGATE;  // not a carried column: not examined
  Json huge = task("t-huge", list);
  // Thirty digits are far beyond a 64-bit integer, so the minutes have no storable value.
  huge["minutes"] = cloud::answer_json::decode("123456789012345678901234567890");  // as a pull reads it
  // Of the four tasks, t-ok and t-stamp are stored. t-bad fails on its title and t-huge on its
  // minutes, and neither takes its neighbours along.
  in.rows["tasks"] = {task("t-ok", list), task("t-bad", list, LONE_SURROGATE), odd_stamp, huge};
  // The first entry has a bad value and the third a bad key, so week_start alone remains.
  in.prefs = {pref("theme", LONE_SURROGATE), pref("week_start", "sunday"), pref(LONE_SURROGATE, "x")};
  const engine::SyncResult result = engine::apply(s, out, in);
  EXPECT_EQ(result.pulled, 3);  // two tasks and one preference
  // A preference that was left out must not be reported either, or listeners would react to a
  // change that never happened.
  EXPECT_EQ(result.changed_prefs, Names{"week_start"});
  EXPECT_EQ(task_count(s), before + 2);
  EXPECT_TRUE(s.task("t-ok").has_value());
  EXPECT_TRUE(s.task("t-stamp").has_value());
  EXPECT_FALSE(s.task("t-bad").has_value());
  EXPECT_FALSE(s.task("t-huge").has_value());

  // Only the carried columns cross.
  const Json args = engine::_apply_args(out, in);
  EXPECT_FALSE(args["inbox"]["rows"]["tasks"][0].contains("user_id"));
  EXPECT_FALSE(args["inbox"]["prefs"][0].contains("user_id"));
  // The two bad entries are already gone from the arguments, so they are dropped before the core
  // sees them.
  EXPECT_EQ(args["inbox"]["prefs"].size(), 1u);
}

TEST_F(SyncApply, AFailedMergeLeavesTheLibraryUndoAndWindowsAsTheyWere) {
  store::Store s;
  const std::string list = first_list(s);
  const auto mine = s.add_task({.genre_id = first_list(s), .title = "mine"});
  engine::Outbox out = engine::collect(s, "u1");
  engine::Inbox in;
  // A row that is not an object crosses as it is; what the core makes of it is its own rule.
  EXPECT_EQ(engine::_carried("tasks", {Json("not a row")}), std::vector<Json>{Json("not a row")});
  // The cursors are the merge's last write: refusing them fails it after everything else.
  for (const char* when : {"INSERT", "UPDATE"}) {
    // Writing the cursors may insert the row or update it, so a trigger stands on each. ABORT
    // makes the statement fail with the text that is looked for below.
    s._conn()->execute(std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                       " ON meta WHEN NEW.key = 'sync_cursors' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  // The triggers are committed first, so they are in place before the merge and do not vanish when
  // it is rolled back.
  s._conn()->commit();
  in.rows["tasks"] = {task("t-ok", list)};
  in.prefs = {pref("theme", "dark")};
  in.cursors["tasks"] = PULLED_AT;
  store_testing::SignalLog spy(s);
  try {
    engine::apply(s, out, in);
    ADD_FAILURE() << "the merge did not fail";
  } catch (const orvane_core::CoreException& e) {
    // The trigger's own word in the message shows that the merge failed at the cursors and not
    // earlier for some other reason.
    EXPECT_NE(std::string(e.what()).find("refused"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(spy.take().empty());
  EXPECT_TRUE(s.can_undo());
  EXPECT_FALSE(s.task("t-ok").has_value());  // the store reads again after the failure
  // The row is still unsent and the cursors below are still empty, so the next sync sends and
  // pulls the same things again and nothing is lost.
  EXPECT_EQ(text(s, "SELECT dirty FROM tasks WHERE id = ?", {mine.id}), "1");
  EXPECT_TRUE(engine::_load_cursors(s).empty());
  EXPECT_EQ(s.get_meta("theme"), std::nullopt);
}

TEST_F(SyncApply, AnEditMadeBetweenCollectAndApplyStaysUnsent) {
  store::Store s;
  const auto mine = s.add_task({.genre_id = first_list(s), .title = "mine"});
  engine::Outbox out = engine::collect(s, "u1");
  // The edit comes after the outbox took its copy, so what was sent is the old title. Marking the
  // row clean now would keep the new title from ever being sent.
  s.update_task(mine.id, {.title = std::string("edited meanwhile")});
  engine::apply(s, out, {});
  EXPECT_EQ(text(s, "SELECT dirty FROM tasks WHERE id = ?", {mine.id}), "1");
  // The next collect picks up exactly this one task, now with the edit.
  EXPECT_EQ(engine::collect(s, "u1").rows["tasks"].size(), 1u);
}

}  // namespace
