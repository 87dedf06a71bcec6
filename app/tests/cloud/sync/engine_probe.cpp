// A second program for the sync engine's tests: one collect or merge in a process of its own
// with the log set up in the data folder the environment names, so a test can read every line
// it wrote (setting up the log acts on the whole process) or kill it at any file change. It
// prints one line (the core library comes from ORVANE_CORE_LIBRARY).
//   collect LIB USER           "collected" or "error <message>"
//   collect-failing LIB USER   the same, the core failing the command
//   merge LIB ARGS             the store open on the library, the merge of the arguments text in
//                              the file ARGS on a worker thread, as the controller runs it, then
//                              its signals: "merged" or "error <message>"
//   merge-edit LIB ARGS        the same, the merge held after its first step while the store adds
//                              the task "meanwhile": "edited" once it is stored, then "merged"
#include <QCoreApplication>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <chrono>
#include <thread>

#include "cloud/sync/engine.h"
#include "system/diagnostics.h"
#include "tests/support/fake_core.h"

namespace {

void say(const std::string& line) { std::cout << line << std::endl; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  QCoreApplication app(argc, argv);
  const std::string mode = argv[1];
  if (mode != "collect" && mode != "collect-failing" && mode != "merge" && mode != "merge-edit") return 2;
  if (!diagnostics::setup_logging()) {
    say("error no log: " + diagnostics::setup_failure());
    return 3;
  }
  try {
    if (mode == "merge" || mode == "merge-edit") {
      std::ifstream file(argv[3], std::ios::binary);
      const std::string args((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      store::Store s{std::filesystem::path(argv[2])};
      const bool edit = mode == "merge-edit";
      if (edit) s._quiet("test.hold_merges", {{"hold", true}});
      cloud::engine::Merged merged;
      std::exception_ptr failure;
      std::thread worker([&] {
        try {
          merged = cloud::engine::_merge(argv[2], args);
        } catch (...) {
          failure = std::current_exception();
        }
      });
      if (edit) {
        while (s._quiet("test.merges_at_hold") != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        s.add_task({.genre_id = s.genres().at(0).id, .title = "meanwhile"});
        say("edited");
        s._quiet("test.hold_merges", {{"hold", false}});
      }
      worker.join();
      if (failure) std::rethrow_exception(failure);
      cloud::engine::_finish_apply(s, std::move(merged));
      say("merged");
      return 0;
    }
    const bool failing = mode == "collect-failing";
    if (failing) fake_core::install();  // before the store, whose handle keeps the table it opened with
    store::Store s{std::filesystem::path(argv[2])};
    if (failing) fake_core::control().fail_at["call"] = 1;
    cloud::engine::collect(s, argv[3]);
    say("collected");
  } catch (const std::exception& e) {
    say(std::string("error ") + e.what());
  }
  return 0;
}
