// Fills a library through its Store with lists and tasks that look used: dues on both sides of
// today (timed and whole-day), undated tasks, completions, and projects with work sessions.
// Test and benchmark tooling only.
#pragma once

#include <string>
#include <vector>

#include "seam/store.h"

namespace library_fixture {

struct Spec {
  int lists = 20;   // lists the library ends with (the starter lists count)
  int tasks = 200;  // tasks written, work sessions included
};

struct Filled {
  std::vector<std::string> genre_ids;
  int tasks = 0;
  int completed = 0;
  int projects = 0;
};

// Lists through add_genre, tasks as rows on the Store's own connection in its open transaction (a
// command each would take minutes at 10,000), committed by a quiet meta write. Repeatable:
// ids and dates follow from the index and today's date.
Filled fill(store::Store& store, const Spec& spec);

}  // namespace library_fixture
