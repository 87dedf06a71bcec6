// Another process writing the library in a loop: every writing command waits its turn instead of
// failing with "database is locked", and neither side loses a write.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <core_test_locations.h>

#include "feeds_test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;
namespace fs = std::filesystem;

class SecondWriterTest : public FeedsTest {};

TEST_F(SecondWriterTest, EveryWritingCommandWaitsForTheOtherWriter) {
  const std::string task = add_task("Essay");
  const std::string other = add_task("Quiz");
  const std::string project = add_task("Project", {{"is_project", true}});
  // The export is taken before the feed and the other writer exist. The later imports use it as a
  // fixed state, so each round starts from known data.
  const Json backup = value("backup.export_dict");
  const std::string feed = add_feed_id({{"a1", "Lecture"}, {"a2", "Seminar"}});
  // The row must exist with '0' before the other program starts, since the wait below ends when
  // the value differs.
  ASSERT_TRUE(conn().exec("INSERT INTO meta(key, value) VALUES('other_writer', '0')").ok());

  // A separate program, not a fork: SQLite's locks cannot be shared with a forked copy of this process.
  const fs::path stop = dir / "stop";
  // The quotes are for the shell that popen starts and keep a path with spaces in one piece. The
  // stop file is only named here; it is created after the last round.
  const std::string command = std::string("'") + ORVANE_SECOND_WRITER + "' '" + lib->path.string() + "' '" +
                              stop.string() + "'";
  FILE* other_writer = popen(command.c_str(), "r");
  ASSERT_NE(other_writer, nullptr);
  // Wait until the other process is writing.
  for (int i = 0; i < 10000 && text("SELECT value FROM meta WHERE key = 'other_writer'") == "0"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The wait gives up after 10000 sleeps of a millisecond, at least ten seconds. Without this
  // check the commands could run with no rival and prove nothing.
  ASSERT_NE(text("SELECT value FROM meta WHERE key = 'other_writer'"), "0") << "the other process never wrote";

  const char* now = kFeedNow;
  const Json pulled = {{"id", "t-pulled"},
                       {"genre_id", personal()},
                       {"title", "Pulled"},
                       {"minutes", 30},
                       {"created_at", "2026-01-01T10:00:00.000Z"},
                       {"sort_order", 5},
                       {"updated_at", "2026-03-01T09:00:00.000Z"},
                       {"deleted_at", nullptr},
                       {"user_id", "u1"}};
  struct Call {
    const char* method;
    Json args;
  };
  for (int round = 0; round < 3; ++round) {
    // A merge that finds a list it lacks reads first and writes after.
    Json merge = backup;
    // Without an id, and under a name that changes with each round, the list cannot match one
    // imported before. In SQLite a transaction that has read and then wants to write can fail at
    // once, without waiting, if another connection has written in between, so this path needs its
    // own case.
    merge["lists"][0].erase("id");
    merge["lists"][0]["name"] = "Imported " + std::to_string(round);
    // The order matters in places: undo comes before redo, the library is claimed for u1 before
    // the sync calls use that user, and the closing import follows the deletion so that the next
    // round has its tasks.
    const Call calls[] = {
        {"add_genre", {{"name", "Reading"}, {"color", "#FFFFFF"}}},
        {"update_genre", {{"genre_id", school()}, {"name", "Work"}}},
        {"reorder_genres", {{"ids", {school(), personal()}}}},
        {"set_genre_window", {{"genre_id", personal()}, {"open", true}}},
        {"upsert_genre", {{"id", "g-new"}, {"name", "N"}, {"color", "#111111"}, {"sort_order", 9}}},
        {"add_task", {{"genre_id", personal()}, {"title", "More"}, {"now", now}}},
        {"update_task", {{"task_id", task}, {"title", "Essay 2"}, {"now", now}}},
        {"toggle_complete", {{"task_id", other}, {"now", now}}},
        {"reschedule_one_week", {{"task_id", task}}},
        {"reorder_tasks", {{"genre_id", personal()}, {"ids", {other, task}}}},
        {"mark_notified", {{"task_id", task}, {"bucket", "notified_1h"}}},
        {"insert_task", {{"task", {{"id", "t-in"}, {"genre_id", school()}, {"title", "Back"}, {"minutes", 20}}}}},
        {"upsert_strike", {{"id", "k1"}, {"task_id", task}, {"created_at", now}}},
        {"split_project",
         {{"task_id", project},
          {"sessions", session_pairs({{"2026-03-02T09:00:00", 30}, {"2026-03-03T09:00:00", 30}})},
          {"now", now}}},
        {"set_meta", {{"key", "theme"}, {"value", "dark"}}},
        {"ensure_lists", Json::object()},
        {"rescue_orphans", Json::object()},
        {"feeds.link_new", {{"id", feed}, {"key", "a1"}, {"now", now}}},
        {"feeds.ignore", {{"id", feed}, {"key", "a2"}, {"now", now}}},
        {"undo", Json::object()},
        {"redo", Json::object()},
        {"backup.import", {{"data", merge}, {"mode", "merge"}, {"now", now}}},
        {"claim_library", {{"user_id", "u1"}}},
        {"sync.collect", {{"user_id", "u1"}}},
        {"sync.apply",
         {{"outbox", Json::object()},
          {"inbox", {{"rows", {{"tasks", Json::array({pulled})}}}}},
          {"user_id", "u1"},
          {"now", now}}},
        {"delete_task", {{"task_id", other}}},
        {"backup.import", {{"data", backup}, {"now", now}}},
    };
    for (const auto& c : calls) {
      // A failed call is reported by name and the loop goes on, so the test still reaches the stop
      // file and the other program can end.
      auto out = lib_call(*lib, c.method, json_write(c.args));
      EXPECT_TRUE(out.ok()) << c.method << ": " << (out.ok() ? "" : out.error().display());
    }
  }

  // The file's existence is the signal; its content does not matter.
  write_file(stop, "");
  long written = -1;
  // The read blocks until the other program prints its number of writes. It has to come before
  // pclose, which closes the pipe and waits for the program to end.
  EXPECT_EQ(std::fscanf(other_writer, "%ld", &written), 1);
  const int status = pclose(other_writer);
  // The exit code has a meaning only if the program ended by itself and was not killed by a
  // signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process failed to write";
  // If the program reports 250 writes, the row must read "250". A smaller value would mean that a
  // command here had overwritten or undone one of them.
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'other_writer'"), std::to_string(written));
  // The count has no test of deleted_at, so it asks only whether the pulled row is still stored,
  // not whether the last import left it living.
  EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE id = 't-pulled'"), 1);
}

}  // namespace
}  // namespace orvane
