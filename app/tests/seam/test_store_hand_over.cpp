// The Store beside the core on one library file, over the real core: what a caller relies on
// around every command, a restore and a recovery while the Store is open, another process
// writing between two commands, and what a kill at any file change of a command leaves.
#include <gtest/gtest.h>

#include <kill_points.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <test_locations.h>

#include "seam/store.h"
#include "tests/support/app_test_support.h"
#include "tests/support/kill_points.h"
#include "tests/support/store_test_access.h"
#include "tests/support/test_store_support.h"

using corebridge::Json;
namespace fs = std::filesystem;

namespace {

// Drives a Store over the real core and checks that both sides agree on one library file. The
// first test runs a table of cases, each with a new Store and directory, and compares what
// commands return with what the Store's own connection reads. The second starts a separate probe
// process, kills it at every counted file operation, and checks that the library still opens and
// holds the work the probe had reported. The probe's printed lines are the record of that work, so
// they must be written only after the step they name.
constexpr const char* kNow = "2026-12-20T10:00:00+01:00";

class StoreHandOverTest : public store_testing::StoreFixture {
 protected:
  fs::path library() const { return dir.file("velora.db"); }
};

std::string title_on_conn(store::Store& s, const std::string& id) {
  auto rows = s._conn()->query("SELECT title FROM tasks WHERE id = ? AND deleted_at IS NULL", {id});
  return rows.empty() ? "<none>" : std::get<std::string>(rows[0][0]);
}

// A set, so tasks with equal titles count once and a size check counts distinct titles.
std::set<std::string> titles(store::Store& s) {
  std::set<std::string> out;
  for (const auto& t : s.tasks()) out.insert(t.title);
  return out;
}

// Uses the first genre, so at least one must exist, or at(0) throws.
models::Task add(store::Store& s, const std::string& title) {
  return s.add_task({.genre_id = s.genres().at(0).id, .title = title});
}

// Today's snapshot of the library, as the application takes it.
fs::path snapshot(store::Store& s) {
  return s._quiet("safety.daily_snapshot", Json{{"now", kNow}, {"keep", 7}}).get<std::string>();
}

// Each extra is split at its first equals sign: "A=b=c" sets A to "b=c". Extras go in last and so
// override inherited values.
QProcessEnvironment probe_env(const QStringList& extra = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ORVANE_CORE_LIBRARY", ORVANE_TEST_CORE_LIBRARY);
  for (const QString& item : extra) env.insert(item.section('=', 0, 0), item.section('=', 1));
  return env;
}

// The defaults describe a run that never finished. With code -1 and crashed false, it fails both a
// check for a normal exit and a check for a kill.
struct ProbeRun {
  bool crashed = false;
  int code = -1;
  std::vector<std::string> lines;
};

// Allows the probe 60 seconds. One that cannot start or is still running then is ended and comes
// back with the default result, without its output. A crashed run does keep its lines, since they
// tell what was done before the kill.
ProbeRun run_probe(const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(ORVANE_STORE_PROBE, args);
  ProbeRun out;
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    return out;
  }
  out.crashed = p.exitStatus() == QProcess::CrashExit;
  out.code = p.exitCode();
  std::istringstream text(p.readAllStandardOutput().toStdString());
  for (std::string line; std::getline(text, line);)
    if (!line.empty()) out.lines.push_back(line);
  return out;
}

// Each guarantee over a Store of its own on a fresh library.
TEST_F(StoreHandOverTest, ACommandSeesTheApplicationsRowsAndTheApplicationSeesTheCommands) {
  struct Case {
    const char* name;
    std::function<void(store::Store&, const fs::path&)> check;
  } cases[] = {
      {"an uncommitted row on the application's connection is seen by the next command",
       [](store::Store& s, const fs::path&) {
         // Takes the genre id from a SELECT, so with no genre it would insert nothing. The
         // transaction is left open on purpose, for the task command below to commit.
         s._conn()->execute(
             "INSERT INTO tasks (id, genre_id, title, created_at, sort_order) "
             "SELECT 'typed', id, 'typed on the connection', '2026-12-01T09:00:00+01:00', 0 FROM genres LIMIT 1");
         ASSERT_TRUE(s._conn()->in_transaction());
         const auto seen = s.task("typed");
         ASSERT_TRUE(seen);
         EXPECT_EQ(seen->title, "typed on the connection");
         EXPECT_FALSE(s._conn()->in_transaction());
       }},
      {"the command's writes are seen by the next read, even past a read left open before it",
       [](store::Store& s, const fs::path&) {
         const models::Task t = add(s, "written by the core");
         EXPECT_EQ(title_on_conn(s, t.id), "written by the core");
         // Fetching one row leaves the read unfinished. In WAL mode a connection keeps its old
         // view while a read is open, so the next query would still return the first title if the
         // command did not end that read.
         auto open_read = s._conn()->execute("SELECT id FROM tasks");
         ASSERT_TRUE(open_read.fetchone());
         s.update_task(t.id, {.title = "edited by the core"});
         EXPECT_EQ(title_on_conn(s, t.id), "edited by the core");
       }},
      {"a failed command changes nothing",
       [](store::Store& s, const fs::path&) {
         const models::Genre extra = s.add_genre("Extra");
         add(s, "kept where it is");
         const auto before = s._snapshot();
         // The task was added to this first genre, so a deletion that stopped halfway would show
         // in the snapshot. The target list does not exist, which makes the command fail.
         EXPECT_ANY_THROW(s.delete_genre(s.genres().at(0).id, {.move_to = "no-such-list"}));
         EXPECT_EQ(s._snapshot(), before);
         EXPECT_EQ(s.genres().size(), 3u) << extra.id;
       }},
      {"undo after reads takes the last step back",
       [](store::Store& s, const fs::path&) {
         const models::Task t = add(s, "to be undone");
         EXPECT_TRUE(titles(s).count("to be undone"));
         // Reads through a command and through the connection stand between the change and its
         // undo. They must not become steps of their own, or undo would not remove the task.
         s.get_meta("theme");
         EXPECT_EQ(title_on_conn(s, t.id), "to be undone");
         EXPECT_TRUE(s.undo());
         EXPECT_FALSE(titles(s).count("to be undone"));
         EXPECT_EQ(title_on_conn(s, t.id), "<none>");
         EXPECT_TRUE(s.redo());
         EXPECT_EQ(title_on_conn(s, t.id), "to be undone");
       }},
      {"a restore while the Store is open puts both on the restored file",
       [](store::Store& s, const fs::path& path) {
         add(s, "in the snapshot");
         const fs::path copy = snapshot(s);
         add(s, "after the snapshot");
         s.with_file_released([&] {
           // Zero open descriptors means that the Store's connection and the core have both let go
           // of the file, which must hold before its contents are overwritten.
           EXPECT_EQ(app_testing::open_descriptors(path), 0);
           fs::copy_file(copy, path, fs::copy_options::overwrite_existing);
         });
         EXPECT_TRUE(titles(s).count("in the snapshot"));
         EXPECT_FALSE(titles(s).count("after the snapshot"));
         // The title checks above go through the Store; this one asks its connection, which must
         // also have moved to the restored file.
         EXPECT_EQ(s._conn()->query("SELECT id FROM tasks WHERE title = 'after the snapshot'").size(), 0u);
         add(s, "after the restore");
         EXPECT_TRUE(titles(s).count("after the restore"));
       }},
      {"a recovery while the Store is open sets the file aside and both read the snapshot",
       [](store::Store& s, const fs::path& path) {
         add(s, "in the snapshot");
         snapshot(s);
         add(s, "after the snapshot");
         Json answer;
         s.with_file_released([&] {
           // Recovery moves the library aside and so runs while the file is released. It works
           // from the path alone, and the answer is passed out through the captured variable.
           answer = corebridge::call_pure("safety.recover", Json{{"path", path.string()}, {"now", kNow}});
         });
         ASSERT_TRUE(answer["restored_from"].is_string());
         EXPECT_TRUE(fs::exists(answer["set_aside"].get<std::string>()));
         EXPECT_TRUE(titles(s).count("in the snapshot"));
         EXPECT_FALSE(titles(s).count("after the snapshot"));
         EXPECT_EQ(s._conn()->query("SELECT id FROM tasks WHERE title = 'after the snapshot'").size(), 0u);
       }},
      {"a file another program puts in the library's place is read by the next command",
       [](store::Store& s, const fs::path& path) {
         s.set_meta("theme", "dark");
         // A handle opened earlier would go on reading the old file after the swap. Getting
         // "light" shows that the Store noticed the new one.
         app_testing::replace_library_file(path, "UPDATE meta SET value = 'light' WHERE key = 'theme'");
         EXPECT_EQ(s.get_meta("theme"), "light");
         s.set_meta("theme", "moonlight");
         // A connection opened by path sees the file that is there now, so "moonlight" proves that
         // the write did not go to the replaced one.
         auto other = sqlite_conn::Connection::open(path.string());
         EXPECT_EQ(std::get<std::string>(other->query("SELECT value FROM meta WHERE key = 'theme'")[0][0]),
                   "moonlight");
       }},
      {"a second process writing between two commands is seen by the next",
       [](store::Store& s, const fs::path& path) {
         add(s, "mine");
         const ProbeRun theirs = run_probe({"add", QString::fromStdString(path.string()), "theirs"}, probe_env());
         ASSERT_EQ(theirs.code, 0) << (theirs.lines.empty() ? "" : theirs.lines.back());
         EXPECT_EQ(titles(s), (std::set<std::string>{"mine", "theirs"}));
         // The probe's first line is the word added, a space and the new id, so cutting six
         // characters turns "added 7f3" into "7f3".
         const std::string id = theirs.lines.at(0).substr(std::string("added ").size());
         EXPECT_EQ(title_on_conn(s, id), "theirs");
         add(s, "mine again");
         EXPECT_EQ(titles(s).size(), 3u);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app_testing::TempDir d;
    const fs::path path = d.file("velora.db");
    auto previous = store::set_database_path([path] { return path; });
    {
      // The inner block destroys the Store before the path function is put back and the directory
      // is removed.
      store::Store s;
      // A failed ASSERT leaves only the case's lambda, so the path is still restored and the
      // remaining cases still run.
      c.check(s, path);
    }
    store::set_database_path(previous);
  }
}

// What the probe's lines say was done, checked on the library it left.
void expect_reported_work_kept(const std::vector<std::string>& lines, store::Store& s) {
  // Titles are collected first and judged after the last line, because a later line may report
  // that the same task's edit was undone.
  std::map<std::string, std::string> titles;
  std::set<std::string> undone;
  for (const auto& line : lines) {
    std::istringstream in(line);
    std::string what, a, b;
    in >> what >> a >> b;
    SCOPED_TRACE(line);
    if (what == "added") {
      EXPECT_TRUE(s.task(a));
    } else if (what == "completed") {
      auto t = s.task(a);
      ASSERT_TRUE(t);
      EXPECT_TRUE(t->completed);
    } else if (what == "meta") {
      EXPECT_EQ(s.get_meta(a), b);
    } else if (what == "titled") {
      titles[a] = b + " edited";
    } else if (what == "undone") {
      undone.insert(a);
    } else {
      ADD_FAILURE() << "the probe said: " << line;
    }
  }
  for (const auto& [id, edited] : titles) {
    auto t = s.task(id);
    ASSERT_TRUE(t);
    // An undo that committed before it could say so leaves the first title.
    if (undone.count(id)) {
      // A reported undo had already taken effect, so only the first title is right. Without that
      // line, either title may stand.
      EXPECT_EQ(t->title, "two");
    } else {
      EXPECT_TRUE(t->title == "two edited" || t->title == "two") << t->title;
    }
  }
}

TEST_F(StoreHandOverTest, AKillAtAnyFileChangeOfACommandLosesNothingAndTheLibraryOpens) {
  const fs::path prepared = dir.file("prepared.db");
  // The seed is written by a separate process that has exited before the file is copied. Only the
  // main database file is copied, so the seed must be in it and not in a leftover WAL.
  ASSERT_EQ(run_probe({"add", QString::fromStdString(prepared.string()), "seed"}, probe_env()).code, 0);
  const QStringList shim = app_testing::kill_shim_environment();
  auto fresh_copy = [&] {
    // A -wal or -shm file left by a killed run must not be paired with the new copy. The library
    // itself has to go too, since copy_file refuses an existing target.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(library().string() + suffix);
    fs::copy_file(prepared, library());
  };

  // How many calls of each kind the whole run makes, to choose the points.
  fresh_copy();
  const fs::path counts_file = dir.file("counts.txt");
  const ProbeRun counted = run_probe({"work", QString::fromStdString(library().string())},
                                     probe_env(shim + QStringList{"ORVANE_KILL_COUNTS=" +
                                                                  QString::fromStdString(counts_file.string())}));
  ASSERT_EQ(counted.code, 0) << (counted.lines.empty() ? "" : counted.lines.back());
  std::map<std::string, int> counts = tests_support::read_kill_counts(counts_file);
  // Without these checks, a shim that counted nothing would leave the loops empty. A kind absent
  // from the map reads as 0 and fails here.
  ASSERT_GT(counts["write"], 0);
  ASSERT_GT(counts["fsync"], 0);

  int kills = 0;
  // One run for each counted call: with 2 fsync and 3 write calls that makes five runs, fsync 1
  // and 2, then write 1 to 3.
  for (const auto& [kind, n] : counts) {
    for (int at = 1; at <= n; ++at) {
      SCOPED_TRACE(kind + " " + std::to_string(at) + " of " + std::to_string(n));
      fresh_copy();
      const ProbeRun run = run_probe(
          {"work", QString::fromStdString(library().string())},
          probe_env(shim + QStringList{"ORVANE_KILL_KIND=" + QString::fromStdString(kind),
                                       "ORVANE_KILL_AT=" + QString::number(at)}));
      // A normal exit means that the chosen call was not reached, so this run made fewer calls of
      // that kind than the counting run.
      ASSERT_TRUE(run.crashed) << "exited " << run.code;
      ++kills;
      // Asked before the Store opens the file, so the answer is about the state the kill left.
      EXPECT_TRUE(corebridge::_truthy(
          corebridge::call_pure("safety.is_healthy", Json{{"path", library().string()}})));
      // Lives for one round only, so it is gone before the next fresh_copy deletes the files.
      store::Store s;  // opens the library the killed run left
      // The seed was there before the run started, so an empty list, which makes at(0) throw,
      // would mean lost data.
      EXPECT_TRUE(s.task(s.tasks().at(0).id));
      expect_reported_work_kept(run.lines, s);
    }
  }
  EXPECT_GT(kills, 0);
}

}  // namespace
