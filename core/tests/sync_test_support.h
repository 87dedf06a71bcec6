// Sync tests: a library with short ways to collect, apply and build pulled rows.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "store_test_support.h"

namespace orvane::testing {

class SyncTest : public StoreTest {
 protected:
  // A sync.apply of its own on another object attached to the library, run on a thread of its
  // own, as the program's merge runs; its failure is kept for the test to read. `after` runs on
  // that thread as soon as the merge has answered.
  class MergeOnWorker {
   public:
    MergeOnWorker(const std::filesystem::path& path, Json args, std::function<void()> after = {});
    ~MergeOnWorker() { join(); }
    // Joins; answers the merge's failure, empty when it succeeded.
    std::string join();

   private:
    std::thread worker_;
    std::string failure_;
  };
  // Waits until a merge of this file waits at the tests' hold.
  void wait_for_held_merge();
  void hold_merges(bool on) { call("test.hold_merges", {{"hold", on}}); }

  Json collect(Json args = Json::object());
  Json apply(const Json& args);
  CallOutput apply_call(const Json& args);
  void exec(const std::string& sql);
  // A pulled task of the Personal list with the given stamp and title.
  static Json pulled_task(const std::string& id, const std::string& stamp, const std::string& title);
  // An inbox carrying rows of one table.
  static Json inbox_rows(const std::string& table, Json rows);
  std::int64_t dirty(const std::string& table, const std::string& id);
};

}  // namespace orvane::testing
