// The apply phase on a library of the test's own through the real core: what is marked sent,
// what is merged, the cursors, the undo history and the store's signals, the pulled values
// that cannot be stored, and what a kill during the merge on its worker leaves.
#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cloud/http/answer_json.h"
#include "cloud/sync/engine.h"
#include "tests/cloud/sync/engine_test_support.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/kill_points.h"
#include "tests/support/store_test_access.h"
#include "tests/support/test_store_support.h"

namespace {

namespace engine = cloud::engine;
namespace fs = std::filesystem;
using corebridge::Json;
using Names = std::vector<std::string>;

const std::string LONE_SURROGATE = "bad \xED\xA0\x80 text";
const std::string PULLED_AT = "2026-01-01T00:00:00.000Z";

class SyncApply : public engine_testing::EngineTest {
 protected:
  static std::string first_list(store::Store& s) { return s.genres().at(0).id; }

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
  const auto mine = s.add_task({.genre_id = first_list(s), .title = "mine"});
  ASSERT_TRUE(s.can_undo());
  engine::Outbox out = engine::collect(s, "u1");
  engine::Inbox in;
  in.cursors["tasks"] = PULLED_AT;
  s.listing();  // as a window reads at each change
  store_testing::SignalLog spy(s);
  const engine::SyncResult result = engine::apply(s, out, in);
  EXPECT_EQ(result.pulled, 0);
  EXPECT_EQ(result.pushed, static_cast<std::int64_t>(out.count()));
  EXPECT_TRUE(result.changed_prefs.empty());
  EXPECT_TRUE(spy.take().empty());
  EXPECT_TRUE(s.can_undo());  // no clear_undo
  EXPECT_EQ(text(s, "SELECT dirty FROM tasks WHERE id = ?", {mine.id}), "0");
  EXPECT_EQ(engine::_load_cursors(s).at("tasks"), PULLED_AT);
}

TEST_F(SyncApply, PulledPreferencesFireEverySignalInOrderWithTheirKeys) {
  store::Store s;
  s.add_task({.genre_id = first_list(s), .title = "mine"});
  engine::Outbox out = engine::collect(s, "u1");
  engine::Inbox in;
  in.prefs = {pref("theme", "dark"), pref("week_start", "sunday")};
  Names fired;
  QStringList keys;
  QObject context;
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
  EXPECT_EQ(fired, (Names{"undo_changed", "genres_changed", "tasks_changed", "changed", "preferences_changed"}));
  EXPECT_EQ(keys, (QStringList{"theme", "week_start"}));
  EXPECT_EQ(result.changed_prefs, (Names{"theme", "week_start"}));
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
  huge["minutes"] = cloud::answer_json::decode("123456789012345678901234567890");  // as a pull reads it
  in.rows["tasks"] = {task("t-ok", list), task("t-bad", list, LONE_SURROGATE), odd_stamp, huge};
  in.prefs = {pref("theme", LONE_SURROGATE), pref("week_start", "sunday"), pref(LONE_SURROGATE, "x")};
  const engine::SyncResult result = engine::apply(s, out, in);
  EXPECT_EQ(result.pulled, 3);  // two tasks and one preference
  EXPECT_EQ(result.changed_prefs, Names{"week_start"});
  EXPECT_EQ(task_count(s), before + 2);
  EXPECT_TRUE(s.task("t-ok").has_value());
  EXPECT_TRUE(s.task("t-stamp").has_value());
  EXPECT_FALSE(s.task("t-bad").has_value());
  EXPECT_FALSE(s.task("t-huge").has_value());

  // Only the carried columns cross, and a number beyond 64 bits as the core's stand-in for it.
  const Json args = corebridge::json_loads(engine::_apply_args_text(out, in));
  const Json& rows = args["inbox"]["rows"]["tasks"];
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(rows[0].contains("user_id"));
  EXPECT_FALSE(rows[0].contains("server_updated_at"));
  EXPECT_EQ(rows[0].size(), engine::columns_of("tasks").size());
  EXPECT_EQ(rows[2]["minutes"], Json({{"$bigint", "123456789012345678901234567890"}}));
  EXPECT_FALSE(args["inbox"]["prefs"][0].contains("user_id"));
  EXPECT_EQ(args["inbox"]["prefs"].size(), 1u);
}

TEST_F(SyncApply, TheArgumentsTextCarriesTheOutboxAndTheCursorsWhole) {
  engine::Outbox out{"u1"};
  out.rows["genres"] = {Json{{"id", "g1"}, {"name", "Zoë ✓"}, {"user_id", "u1"}}};
  out.sent["genres"] = {Json::array({"g1", PULLED_AT, 3})};
  out.prefs = {Json{{"key", "theme"}, {"value", "dark"}}};
  out.sent_prefs = {Json::array({"theme", PULLED_AT})};
  out.pristine_starter = true;
  engine::Inbox in;
  // A table without wire columns and a row that is not an object cross as they are.
  in.rows["elsewhere"] = {Json{{"id", "x"}, {"odd", 1}}};
  in.rows["tasks"] = {Json("not a row")};
  in.prefs = {Json(7)};
  in.cursors["tasks"] = PULLED_AT;
  in.cursors["genres"] = "2026-01-02T00:00:00.000Z";
  in.discard_starter = true;
  const Json expected = {
      {"outbox",
       {{"user_id", "u1"},
        {"rows", {{"genres", out.rows["genres"]}}},
        {"prefs", out.prefs},
        {"sent", {{"genres", out.sent["genres"]}}},
        {"sent_prefs", out.sent_prefs},
        {"pristine_starter", true}}},
      {"inbox",
       {{"rows", {{"elsewhere", in.rows["elsewhere"]}, {"tasks", Json::array({"not a row"})}}},
        {"prefs", Json::array({7})},
        {"cursors", Json::array({Json::array({"tasks", PULLED_AT}), Json::array({"genres", "2026-01-02T00:00:00.000Z"})})},
        {"discard_starter", true}}}};
  EXPECT_EQ(corebridge::json_loads(engine::_apply_args_text(out, in)), expected);
  EXPECT_EQ(corebridge::json_loads(engine::_apply_args_text(engine::Outbox{"u1"}, {}))["inbox"],
            Json({{"rows", Json::object()}, {"prefs", Json::array()}, {"cursors", Json::array()},
                  {"discard_starter", false}}));
}

TEST_F(SyncApply, AFailedMergeKeepsItsCursorsUndoAndWindowsAndTheNextMergeFinishesIt) {
  store::Store s;
  const std::string list = first_list(s);
  const auto mine = s.add_task({.genre_id = first_list(s), .title = "mine"});
  engine::Outbox out = engine::collect(s, "u1");
  engine::Inbox in;
  // The cursors are the merge's last write: refusing them fails it after everything else.
  for (const char* when : {"INSERT", "UPDATE"}) {
    s._conn()->execute(std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                       " ON meta WHEN NEW.key = 'sync_cursors' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  s._conn()->commit();
  in.rows["tasks"] = {task("t-ok", list)};
  in.prefs = {pref("theme", "dark")};
  in.cursors["tasks"] = PULLED_AT;
  store_testing::SignalLog spy(s);
  try {
    engine::apply(s, out, in);
    ADD_FAILURE() << "the merge did not fail";
  } catch (const orvane_core::CoreException& e) {
    EXPECT_NE(std::string(e.what()).find("refused"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(spy.take().empty());
  EXPECT_TRUE(s.can_undo());
  // The last step is undone whole; the steps before it stand, and the cursors stay behind them.
  EXPECT_TRUE(engine::_load_cursors(s).empty());
  EXPECT_EQ(s.get_meta("theme"), std::nullopt);
  EXPECT_TRUE(s.task(mine.id).has_value());

  // The next sync pulls the same again and finishes.
  for (const char* when : {"INSERT", "UPDATE"}) s._conn()->execute(std::string("DROP TRIGGER refuse_") + when);
  s._conn()->commit();
  const engine::SyncResult result = engine::apply(s, out, in);
  EXPECT_GE(result.pulled, 1);
  EXPECT_TRUE(s.task("t-ok").has_value());
  EXPECT_EQ(s.get_meta("theme"), std::optional<std::string>("dark"));
  EXPECT_EQ(engine::_load_cursors(s).at("tasks"), PULLED_AT);
  EXPECT_EQ(text(s, "SELECT dirty FROM tasks WHERE id = ?", {mine.id}), "0");
}

TEST_F(SyncApply, AnEditMadeBetweenCollectAndApplyStaysUnsent) {
  store::Store s;
  const auto mine = s.add_task({.genre_id = first_list(s), .title = "mine"});
  engine::Outbox out = engine::collect(s, "u1");
  s.update_task(mine.id, {.title = std::string("edited meanwhile")});
  engine::apply(s, out, {});
  EXPECT_EQ(text(s, "SELECT dirty FROM tasks WHERE id = ?", {mine.id}), "1");
  EXPECT_EQ(engine::collect(s, "u1").rows["tasks"].size(), 1u);
}

// The worker's listing is the store's from then on: commands that only read leave its work
// standing, and a write made after its reading is read on top of it, never the whole again.
TEST_F(SyncApply, TheMergesListingIsTheStoresAndWhatWasWrittenAfterItIsReadOnTop) {
  for (const bool write_between : {false, true}) {
    SCOPED_TRACE(write_between ? "a write between" : "reads between");
    app_testing::TempDir own;
    store::Store s{own.file("velora.db")};
    const std::string list = first_list(s);
    const auto mine = s.add_task({.genre_id = list, .title = "mine"});
    engine::Inbox in;
    in.rows["tasks"] = {task("t-pulled", list)};
    // Read whole however few rows it brings, as a first sync's merge is.
    corebridge::Json read_whole = corebridge::json_loads(engine::_apply_args_text(engine::collect(s, "u1"), in));
    read_whole["listing_whole_after"] = 0;
    const std::string args = read_whole.dump();
    const store::Store::ListingWork work = [](const auto&, const std::vector<models::TaskPtr>& tasks) {
      return std::any(tasks.size());
    };
    engine::Merged merged = engine::_merge(s.path().string(), args, true, work);
    EXPECT_EQ(fs::file_size(s.path().string() + "-wal"), 0u) << "the log the merge grew is cut on its thread";
    ASSERT_TRUE(merged.listing.has_value());
    EXPECT_EQ(merged.listing->listing.all().size(), 2u);
    // Commands that read, and perhaps a quiet write the listing, read before it, does not hold.
    s.get_meta("theme");
    s.task(mine.id);
    if (write_between) s.mark_notified(mine.id, "notified_1d");
    const std::uint64_t whole = store_core::StoreTestAccess::whole_reads(s);
    std::set<std::string> titles;
    bool notified = false;
    store::Store::PrimedWork worked;
    std::uint64_t version_at_change = 0;
    QObject context;
    QObject::connect(&s, &store::Store::changed, &context, [&] {
      worked = s._take_primed_work();
      for (const auto& t : s.listing().all()) {
        titles.insert(t->title);
        if (t->id == mine.id) notified = t->notified_1d;
      }
      s.listing_change_since(version_at_change);
    });
    engine::_finish_apply(s, std::move(merged));
    EXPECT_EQ(titles, (std::set<std::string>{"mine", "pulled"}));
    EXPECT_EQ(notified, write_between);
    EXPECT_EQ(store_core::StoreTestAccess::whole_reads(s), whole) << "the whole listing was not read again";
    ASSERT_TRUE(worked.worked.has_value()) << "the work is served with the version it stands at";
    EXPECT_EQ(std::any_cast<std::size_t>(worked.worked), 2u);
    EXPECT_EQ(worked.version != version_at_change, write_between) << "the write came after the work's version";
    std::uint64_t seen = worked.version;
    const store_listing::Change after_work = s.listing_change_since(seen);
    EXPECT_FALSE(after_work.whole);
    EXPECT_EQ(after_work.after.size(), write_between ? 1u : 0u);
  }
}

// A refresh during a merge leaves the merge's rows; the first once it has ended reads them as a
// change (with the other writes since once more), not the whole listing, when no listing read
// after it came.
TEST_F(SyncApply, RowsAMergeWroteWhileTheyWereLeftOutAreReadAsAChangeAtItsEnd) {
  app_testing::TempDir own;
  store::Store s{own.file("velora.db")};
  const std::string list = first_list(s);
  const auto mine = s.add_task({.genre_id = list, .title = "mine"});
  s.listing();
  engine::Inbox in;
  in.rows["tasks"] = {task("t-pulled", list), task("t-pulled-2", list)};
  const std::string args = "{\"step_rows\": 1, " + engine::_apply_args_text(engine::collect(s, "u1"), in).substr(1);
  s._quiet("test.hold_merges", {{"hold", true}});
  std::thread merge([&] { (void)engine::_merge(s.path().string(), args); });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (s._quiet("test.merges_at_hold") != 1 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  s.update_task(mine.id, {.title = std::string("edited during the merge")});
  std::uint64_t seen = 0;
  s.listing_change_since(seen);
  EXPECT_FALSE(s.listing().find("t-pulled")) << "left out while the merge runs";
  EXPECT_EQ(s.listing().find(mine.id)->title, "edited during the merge");
  s._quiet("test.hold_merges", {{"hold", false}});
  merge.join();
  const std::uint64_t whole = store_core::StoreTestAccess::whole_reads(s);
  const store_listing::Change change = s.listing_change_since(seen);
  EXPECT_FALSE(change.whole);
  EXPECT_EQ(store_core::StoreTestAccess::whole_reads(s), whole);
  ASSERT_TRUE(s.listing().find("t-pulled"));
  ASSERT_TRUE(s.listing().find(mine.id));
  EXPECT_EQ(s.listing().find(mine.id)->title, "edited during the merge");
  EXPECT_EQ(s.listing().all().size(), 3u);
  std::vector<std::string> written;
  for (const auto& t : change.after) written.push_back(t->id);
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"t-pulled", "t-pulled-2"})) << "the task read again unchanged is no change";
}

// The environment of every program this process starts while it lives: "NAME=value" items.
class ProbeEnvironment {
 public:
  explicit ProbeEnvironment(const QStringList& items) {
    for (const QString& item : items)
      kept_.push_back(std::make_unique<app_testing::ScopedEnv>(item.section('=', 0, 0).toStdString().c_str(),
                                                               item.section('=', 1).toStdString()));
  }

 private:
  std::vector<std::unique_ptr<app_testing::ScopedEnv>> kept_;
};

TEST_F(SyncApply, AKillAtAnyFileChangeOfTheMergeLosesNothingAndTheNextMergeOfTheSamePullFinishesIt) {
  shell_testing::ShellFolders folders;  // the probe's log
  const fs::path prepared = dir.file("prepared.db");
  const fs::path args_file = dir.file("args.json");
  std::string mine, gone;
  {
    store::Store s{prepared};
    const std::string list = first_list(s);
    mine = s.add_task({.genre_id = list, .title = "mine"}).id;
    gone = s.add_task({.genre_id = list, .title = "removed on the phone"}).id;
    sql(s, "UPDATE tasks SET dirty = 0, updated_at = '2025-01-01T00:00:00.000Z' WHERE id = '" + gone + "'");
    const engine::Outbox out = engine::collect(s, "u1");
    engine::Inbox in;
    Json tombstone = task(gone, list, "removed on the phone");
    tombstone["deleted_at"] = PULLED_AT;
    in.rows["tasks"] = {task("t-a", list), task("t-b", list), tombstone};
    in.prefs = {pref("theme", "dark")};
    in.cursors["tasks"] = PULLED_AT;
    // A step per row, so that a kill can fall between the merge's steps.
    const std::string args = engine::_apply_args_text(out, in);
    std::ofstream(args_file, std::ios::binary) << "{\"step_rows\": 1, " << args.substr(1);
  }
  const auto fresh_copy = [&] {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(library().string() + suffix);
    fs::copy_file(prepared, library());
  };
  const QStringList probe_args = {"merge", QString::fromStdString(library().string()),
                                  QString::fromStdString(args_file.string())};
  const QStringList shim = app_testing::kill_shim_environment();
  // How far the merge got: nothing of it, some of its steps, or the whole of it. Whatever it
  // left, the local task is there and the pulled rows are there or still to come.
  enum class Reached { Nothing, Part, Whole };
  int kills = 0;
  std::map<Reached, int> seen;  // where the kills left the library
  const auto reached = [&]() -> Reached {
    EXPECT_TRUE(corebridge::_truthy(corebridge::call_pure("safety.is_healthy", Json{{"path", library().string()}})));
    store::Store s;
    EXPECT_TRUE(s.task(mine).has_value()) << "the local task";
    const bool cursors = engine::_load_cursors(s).count("tasks") == 1;
    const int arrived = int(s.task("t-a").has_value()) + int(s.task("t-b").has_value()) + int(!s.task(gone));
    const bool marked = text(s, "SELECT dirty FROM tasks WHERE id = ?", {mine}) == "0";
    if (cursors) {
      // The cursors move in the last step, with the preference, after every row.
      EXPECT_EQ(arrived, 3);
      EXPECT_TRUE(marked);
      EXPECT_EQ(s.get_meta("theme"), std::optional<std::string>("dark")) << "the pulled preference";
      return Reached::Whole;
    }
    EXPECT_EQ(s.get_meta("theme"), std::nullopt);
    return arrived == 0 && !marked ? Reached::Nothing : Reached::Part;
  };

  // The merge runs while the store adds a task between its steps, as the window does: every
  // kill leaves the local tasks and what came, and the next merge of the same pull finishes it.
  QStringList args = probe_args;
  args[0] = QStringLiteral("merge-edit");
  const auto meanwhile_there = [&] {
    store::Store s;
    for (const auto& t : s.tasks())
      if (t.title == "meanwhile") return true;
    return false;
  };
  fresh_copy();
  const fs::path counts_file = dir.file("counts.txt");
  {
    ProbeEnvironment env(shim + QStringList{"ORVANE_KILL_COUNTS=" + QString::fromStdString(counts_file.string())});
    const auto run = shell_testing::run_probe(args, QStringLiteral(ORVANE_ENGINE_PROBE));
    ASSERT_EQ(run.out, "edited\nmerged\n") << run.err;
  }
  EXPECT_EQ(reached(), Reached::Whole);
  EXPECT_TRUE(meanwhile_there());
  const std::map<std::string, int> counts = app_testing::read_kill_counts(counts_file);
  ASSERT_GT(counts.at("write"), 0);
  for (const auto& [kind, n] : counts) {
    for (int at = 1; at <= n; ++at) {
      SCOPED_TRACE(kind + " " + std::to_string(at) + " of " + std::to_string(n));
      fresh_copy();
      bool edited = false;
      Reached where = Reached::Nothing;
      {
        ProbeEnvironment env(shim + QStringList{"ORVANE_KILL_KIND=" + QString::fromStdString(kind),
                                                "ORVANE_KILL_AT=" + QString::number(at)});
        const auto run = shell_testing::run_probe(args, QStringLiteral(ORVANE_ENGINE_PROBE));
        kills += run.crashed ? 1 : 0;
        edited = run.out.starts_with("edited\n");
        where = reached();
        if (!run.crashed) {
          EXPECT_TRUE(run.out.ends_with("merged\n")) << run.err;
        }
        if (run.out.ends_with("merged\n")) {
          EXPECT_EQ(where, Reached::Whole);
        }
        if (run.crashed) ++seen[where];
        // An edit the store had taken is there, whatever came of the merge.
        if (edited) {
          EXPECT_TRUE(meanwhile_there());
        }
      }
      if (where == Reached::Whole) continue;
      // The next sync pulls the same rows again, since the cursors stayed: its merge finishes.
      const auto again = shell_testing::run_probe(probe_args, QStringLiteral(ORVANE_ENGINE_PROBE));
      EXPECT_EQ(again.out, "merged\n") << again.err;
      EXPECT_EQ(reached(), Reached::Whole);
      if (edited) {
        EXPECT_TRUE(meanwhile_there());
      }
    }
  }
  EXPECT_GT(kills, 0);
  EXPECT_GT(seen[Reached::Nothing], 0);
  EXPECT_GT(seen[Reached::Part], 0);
  EXPECT_GT(seen[Reached::Whole], 0);
}

}  // namespace
