/*
 * Implements the shared fixture of the sync tests: short ways to collect, apply, run SQL and build
 * pulled rows, plus a merge that runs on a second thread. Missing arguments are filled with
 * account u1 and a fixed time, so results do not hang on the clock. For concurrent tests the order
 * is to start a MergeOnWorker, wait until it is held, act on the main library, then join and read
 * the failure text.
 */
#include "sync_test_support.h"

#include <chrono>

#include "core/store/library.h"

namespace orvane::testing {

SyncTest::MergeOnWorker::MergeOnWorker(const std::filesystem::path& path, Json args, std::function<void()> after) {
  args["user_id"] = "u1";
  args["now"] = "2026-03-01T10:00:00+01:00";
  // The arguments are turned into text before the thread starts, and the worker attaches its own
  // Library to the file, so it shares neither Json nor connection with the test.
  worker_ = std::thread([this, path, text = json_write(args), after = std::move(after)] {
    auto attached = library_attach(path, "9.9.9");
    if (!attached.ok()) {
      // When attaching fails the thread ends here and after is not called; the reason shows up
      // through join.
      failure_ = attached.error().display();
      return;
    }
    auto out = lib_call(**attached, "sync.apply", text);
    // The merge's object goes before the test hears of its end, as the program's goes where its
    // merge lands: readers leave its rows out while it lives.
    attached = Result<std::unique_ptr<Library>>(std::unique_ptr<Library>());
    if (after) after();
    if (!out.ok()) failure_ = out.error().display();
  });
}

std::string SyncTest::MergeOnWorker::join() {
  // Joining comes before the read because the worker writes failure_. Empty text means success,
  // and a second call returns the same text.
  if (worker_.joinable()) worker_.join();
  return failure_;
}

void SyncTest::wait_for_held_merge() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (value("test.merges_at_hold") != 1) {
    // Gives up after 20 seconds instead of hanging. The assertion leaves this function only, so
    // the calling test runs on.
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "no merge reached the hold";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

Json SyncTest::collect(Json args) {
  if (!args.contains("user_id")) args["user_id"] = "u1";
  return value("sync.collect", args);
}

CallOutput SyncTest::apply_call(const Json& args) {
  Json full = args;
  if (!full.contains("user_id")) full["user_id"] = "u1";
  if (!full.contains("now")) full["now"] = "2026-03-01T10:00:00+01:00";
  return call("sync.apply", full);
}

Json SyncTest::apply(const Json& args) {
  CallOutput out = apply_call(args);
  // A call without result text becomes a null Json, since parsing empty text would be an error.
  return out.result.empty() ? Json() : Json::parse(out.result);
}

void SyncTest::exec(const std::string& sql) { ASSERT_TRUE(lib->conn.exec(sql).ok()) << sql; }

// A full server-side row with the same number of members as a collected task, 15 with user_id.
// Tests vary the id, stamp and title.
Json SyncTest::pulled_task(const std::string& id, const std::string& stamp, const std::string& title) {
  return Json{{"id", id},
              {"genre_id", personal()},
              {"title", title},
              {"description", "d"},
              {"minutes", 30},
              {"due_at", nullptr},
              {"completed", false},
              {"completed_at", nullptr},
              {"created_at", "2026-01-01T10:00:00.000Z"},
              {"sort_order", 5},
              {"is_project", false},
              {"parent_id", nullptr},
              {"updated_at", stamp},
              {"deleted_at", nullptr},
              {"user_id", "u1"}};
}

Json SyncTest::inbox_rows(const std::string& table, Json rows) { return Json{{"rows", {{table, std::move(rows)}}}}; }

std::int64_t SyncTest::dirty(const std::string& table, const std::string& id) {
  return number("SELECT dirty FROM " + table + " WHERE id = '" + id + "'");
}

}  // namespace orvane::testing
