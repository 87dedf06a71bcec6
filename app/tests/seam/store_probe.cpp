// A second program for the Store's tests: commands sent through a Store of its own, in a process
// of its own, so a test can write beside its own Store or kill this one at any file change. It
// prints one line once each command has returned (the core library comes from
// ORVANE_CORE_LIBRARY).
//   add LIB TITLE   adds one task to the first list: "added <id>"
//   work LIB        a run of commands, each line saying what has been done:
//                   "added <id>", "completed <id>", "meta <key> <value>", "titled <id> <title>",
//                   "undone <id> <title>"
#include <QCoreApplication>

#include <iostream>
#include <string>

#include "seam/store.h"

namespace {

void say(const std::string& line) { std::cout << line << std::endl; }

std::string first_list(store::Store& s) { return s.genres().at(0).id; }

int work(store::Store& s) {
  const std::string list = first_list(s);
  const models::Task one = s.add_task({.genre_id = list, .title = "one"});
  say("added " + one.id);
  s.toggle_complete(one.id);
  say("completed " + one.id);
  s.set_meta("theme", "dark");
  say("meta theme dark");
  // A row the application writes on its own connection goes in with the next command.
  s._conn()->execute("INSERT OR REPLACE INTO meta(key, value) VALUES('draft', 'typed')");
  const models::Task two = s.add_task({.genre_id = list, .title = "two"});
  say("meta draft typed");
  say("added " + two.id);
  s.update_task(two.id, {.title = "two edited"});
  say("titled " + two.id + " two edited");
  s.undo();
  say("undone " + two.id + " two");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  QCoreApplication app(argc, argv);
  const std::string mode = argv[1];
  const std::filesystem::path library = argv[2];
  store::set_database_path([library] { return library; });
  try {
    store::Store s;
    if (mode == "add" && argc == 4) {
      say("added " + s.add_task({.genre_id = first_list(s), .title = argv[3]}).id);
      return 0;
    }
    if (mode == "work") return work(s);
  } catch (const std::exception& e) {
    say(std::string("error ") + e.what());
    return 3;
  }
  return 2;
}
