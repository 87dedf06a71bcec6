// The listing the store keeps between changes: after each kind of write it holds what a listing
// read whole holds, in the same order, and it says what changed.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "seam/sqlite_conn.h"
#include "tests/support/library_fixture.h"
#include "tests/support/store_test_access.h"
#include "tests/support/test_store_support.h"

using namespace store_testing;
using store_core::StoreTestAccess;

namespace {

// Two places, each read in its own texts, name the same place.
void expect_same_place(const store_listing::Place& a, std::string_view a_texts, const store_listing::Place& b,
                       std::string_view b_texts, const std::string& what) {
  EXPECT_EQ(a.completed, b.completed) << what;
  EXPECT_EQ(a.sort_order, b.sort_order) << what;
  EXPECT_EQ(a.rowid, b.rowid) << what;
  ASSERT_EQ(a.created_null, b.created_null) << what;
  if (!a.created_null)
    EXPECT_EQ(a_texts.substr(a.created_at, a.created_size), b_texts.substr(b.created_at, b.created_size)) << what;
}

void expect_as_read_whole(store::Store& s) {
  const store_listing::Listing& kept = s.listing();
  const store_listing::Listing fresh = StoreTestAccess::fresh_listing(s);
  EXPECT_EQ(kept.genres, fresh.genres);
  ASSERT_EQ(kept.all().size(), fresh.all().size());
  for (std::size_t i = 0; i < fresh.all().size(); ++i) {
    ASSERT_EQ(*kept.all()[i], *fresh.all()[i]) << "at " << i;
    const models::Task& t = *kept.all()[i];
    EXPECT_EQ(kept.find(t.id), kept.all()[i].get()) << t.id;
    ASSERT_NE(kept.place_of(t.id), nullptr) << t.id;
    EXPECT_EQ(kept.place_of(t.id)->rowid, fresh.place_of(t.id)->rowid) << t.id;
    if (i > 0) {
      EXPECT_TRUE(store_listing::place_before(*kept.place_of(kept.all()[i - 1]->id), *kept.place_of(t.id),
                                              kept.created_texts))
          << "at " << i;
    }
  }
  EXPECT_EQ(kept.index.size(), kept.all().size());
  // The places a worker is handed are the listing's, task by task; a listing read whole hands
  // over those it read.
  const auto gathered = kept.gathered_places();
  ASSERT_TRUE(gathered && fresh.read_places);
  ASSERT_EQ(gathered->tasks.size(), fresh.read_places->tasks.size());
  for (std::size_t i = 0; i < gathered->tasks.size(); ++i) {
    EXPECT_EQ(gathered->tasks[i], kept.all()[i].get());
    EXPECT_EQ(fresh.read_places->tasks[i], fresh.all()[i].get());
    expect_same_place(gathered->book.places[i], gathered->book.texts, fresh.read_places->book.places[i],
                      fresh.read_places->book.texts, "place " + std::to_string(i));
  }
  // Each list's tasks are the listing's of that list, in its order, and a list without any has none.
  std::map<std::string, std::vector<store_listing::TaskPtr>> lists;
  for (const auto& t : kept.all()) lists[t->genre_id].push_back(t);
  EXPECT_EQ(kept.lists.size(), lists.size());
  for (const auto& [id, own] : lists) EXPECT_EQ(kept.of_list(id), own) << id;
  for (const auto& g : fresh.genres) {
    if (!lists.count(g.id)) {
      EXPECT_TRUE(kept.of_list(g.id).empty()) << g.id;
    }
  }
}

std::vector<std::string> ids(const std::vector<store_listing::TaskPtr>& tasks) {
  std::vector<std::string> out;
  for (const auto& t : tasks) out.push_back(t->id);
  std::sort(out.begin(), out.end());
  return out;
}

// Each list's task ids, in the listing's order.
using ListIds = std::map<std::string, std::vector<std::string>>;

ListIds list_ids(const store_listing::Listing& listing) {
  ListIds out;
  for (const auto& [id, own] : listing.lists)
    for (const auto& t : own) out[id].push_back(t->id);
  return out;
}

// The lists as a change's splices leave them: each taken out at its place before, each put in
// at its place after.
ListIds spliced(ListIds lists, const store_listing::Change& change) {
  for (const auto& [id, splice] : change.lists) {
    std::vector<std::string>& own = lists[id];
    for (auto r = splice.removed.rbegin(); r != splice.removed.rend(); ++r) {
      EXPECT_LT(r->first, own.size()) << id;
      if (r->first >= own.size()) return {};
      EXPECT_EQ(own[r->first], r->second) << id << " at " << r->first;
      own.erase(own.begin() + static_cast<std::ptrdiff_t>(r->first));
    }
    for (const auto& [at, task] : splice.inserted) {
      EXPECT_LE(at, own.size()) << id;
      if (at > own.size()) return {};
      own.insert(own.begin() + static_cast<std::ptrdiff_t>(at), task->id);
    }
    for (const auto& [at, task] : splice.changed) {
      EXPECT_LT(at, own.size()) << id;
      if (at >= own.size()) return {};
      EXPECT_EQ(own[at], task->id) << id << " changed in place at " << at;
    }
    EXPECT_EQ(splice.count_after, own.size()) << id;
  }
  std::erase_if(lists, [](const auto& list) { return list.second.empty(); });
  return lists;
}

class StoreListingTest : public StoreFixture {};

TEST_F(StoreListingTest, EachWriteTakenInLeavesWhatAWholeReadingGives) {
  store::Store s;
  const library_fixture::Filled filled = library_fixture::fill(s, {3, 150});
  const std::string home = filled.genre_ids.at(0), other = filled.genre_ids.at(1);
  const auto first = [&](bool completed) {
    for (const auto& t : s.tasks(home))
      if (t.completed == completed && t.is_regular()) return t.id;
    throw std::runtime_error("no such task");
  };
  s.listing();
  const std::uint64_t reads = StoreTestAccess::whole_reads(s);
  std::string added;

  struct Case {
    const char* name;
    std::function<void()> write;
    // The ids the change names as written (before or after), when the case knows them.
    std::function<std::vector<std::string>()> written;
    // Written again where it stands: the list's splice changes it in place and moves nothing.
    bool in_place = false;
  };
  std::string ticked, unticked, moved, renamed;
  const std::vector<Case> cases = {
      {"add", [&] { added = s.add_task({.genre_id = home, .title = "Added"}).id; }, [&] { return std::vector{added}; }},
      {"tick", [&] { s.toggle_complete(ticked = first(false), true); }, [&] { return std::vector{ticked}; }},
      {"untick", [&] { s.toggle_complete(unticked = first(true), false); }, [&] { return std::vector{unticked}; }},
      {"move to another list", [&] { s.update_task(moved = first(false), {.genre_id = other}); },
       [&] { return std::vector{moved}; }},
      {"new due", [&] { s.update_task(added, {.due_at = store_core::DueEdit::set(timefmt::now_local())}); },
       [&] { return std::vector{added}; }, true},
      {"rename", [&] { s.update_task(renamed = first(false), {.title = std::string("Renamed")}); },
       [&] { return std::vector{renamed}; }, true},
      {"delete", [&] { s.delete_task(added); }, [&] { return std::vector{added}; }},
      {"undo", [&] { s.undo(); }, nullptr},
      {"redo", [&] { s.redo(); }, nullptr},
      {"reorder a list (many rows)",
       [&] {
         std::vector<std::string> order;
         for (const auto& t : s.tasks(home))
           if (!t.parent_id) order.push_back(t.id);
         std::reverse(order.begin(), order.end());
         s.reorder_tasks(home, order);
       },
       nullptr},
      {"another store on the file", [&] {
         store::Store second;
         second.add_task({.genre_id = other, .title = "From the other store"});
       }, nullptr},
      {"delete a list with its tasks", [&] { s.delete_genre(other); }, nullptr},
  };
  // Two writes back, for the splices of two changes taken as one.
  std::uint64_t two_back = 0;
  s.listing_change_since(two_back);
  ListIds lists_two_back = list_ids(s.listing());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t seen = 0;
    s.listing_change_since(seen);
    const std::uint64_t at_start = seen;
    const ListIds lists_before = list_ids(s.listing());
    c.write();
    const store_listing::Change change = s.listing_change_since(seen);
    EXPECT_FALSE(change.whole);
    EXPECT_EQ(spliced(lists_before, change), list_ids(s.listing())) << "the splices lead to the lists";
    std::uint64_t from_two_back = two_back;
    const store_listing::Change both = s.listing_change_since(from_two_back);
    EXPECT_EQ(spliced(lists_two_back, both), list_ids(s.listing())) << "two changes as one";
    // Each written task carries its latest place, for the figures' worker.
    for (const store_listing::Change* joined : {&change, &both}) {
      ASSERT_TRUE(joined->placed());
      for (std::size_t i = 0; i < joined->after.size(); ++i)
        expect_same_place(joined->places.places[i], joined->places.texts, *s.listing().place_of(joined->after[i]->id),
                          s.listing().created_texts, joined->after[i]->id);
    }
    two_back = at_start;
    lists_two_back = lists_before;
    if (c.in_place) {
      ASSERT_EQ(change.lists.size(), 1u);
      const store_listing::Splice& splice = change.lists.begin()->second;
      EXPECT_TRUE(splice.removed.empty() && splice.inserted.empty());
      EXPECT_EQ(splice.changed.size(), 1u);
    }
    if (c.written) {
      const std::vector<std::string> expected = c.written();
      std::vector<std::string> named = ids(change.after);
      for (const auto& id : change.gone) named.push_back(id);
      EXPECT_EQ(named, expected);
    }
    expect_as_read_whole(s);
  }
  EXPECT_EQ(StoreTestAccess::whole_reads(s), reads) << "every write was taken in as a change";
}

TEST_F(StoreListingTest, AWriteOfAnotherProgramIsTakenInAsAChange) {
  store::Store s;
  const library_fixture::Filled filled = library_fixture::fill(s, {2, 40});
  s.listing();
  const std::uint64_t reads = StoreTestAccess::whole_reads(s);
  {
    auto raw = sqlite_conn::Connection::open(s.path().string());
    raw->execute("UPDATE tasks SET title = 'Written elsewhere' WHERE id = (SELECT id FROM tasks LIMIT 1)");
    raw->commit();
  }
  std::uint64_t seen = 0;
  s.listing_change_since(seen);
  EXPECT_EQ(StoreTestAccess::whole_reads(s), reads) << "the file's own log names the row";
  expect_as_read_whole(s);
  const auto& all = s.listing().all();
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& t) { return t->title == "Written elsewhere"; }));
}

// The kept listing is named by the file's change log number, which only grows: read again at the
// same number, or from a file put back with an older log, it takes a fresh number from a mark,
// and a reader of the number before reads everything.
TEST_F(StoreListingTest, TheListingIsNamedByTheLogsNumberWhichOnlyGrows) {
  store::Store s;
  library_fixture::fill(s, {2, 20});
  const auto newest = [&] {
    auto raw = sqlite_conn::Connection::open(s.path().string());
    return static_cast<std::uint64_t>(std::get<std::int64_t>(raw->query("SELECT max(seq) FROM change_log")[0][0]));
  };
  std::uint64_t seen = 0;
  s.listing_change_since(seen);
  EXPECT_EQ(seen, newest());
  const std::filesystem::path older = s.path().string() + ".older";
  std::filesystem::copy_file(s.path(), older);
  s.update_task(s.listing().all().front()->id, {.title = "Edited"});
  EXPECT_FALSE(s.listing_change_since(seen).empty());
  EXPECT_EQ(seen, newest());
  for (const bool put_back : {false, true}) {
    SCOPED_TRACE(put_back ? "an older file put back" : "the same file again");
    const std::uint64_t before = seen;
    s.with_file_released([&] {
      if (put_back) std::filesystem::copy_file(older, s.path(), std::filesystem::copy_options::overwrite_existing);
    });
    EXPECT_TRUE(s.listing_change_since(seen).whole);
    EXPECT_GT(seen, before);
    EXPECT_EQ(seen, newest());
    expect_as_read_whole(s);
  }
}

// The changes kept for readers behind hold tasks of the listing they were taken into: a whole
// reading makes them moot, and the tasks read before it go with them.
TEST_F(StoreListingTest, AWholeReadingLetsGoOfTheTasksReadBefore) {
  store::Store s;
  library_fixture::fill(s, {2, 30});
  const std::weak_ptr<const models::Task> edited = s.listing().all().front();
  const std::weak_ptr<const models::Task> untouched = s.listing().all().back();
  const std::string other = s.listing().all().at(1)->id;
  std::uint64_t seen = 0;
  s.listing_change_since(seen);
  s.update_task(edited.lock()->id, {.title = "Edited"});
  EXPECT_FALSE(s.listing_change_since(seen).before.empty());
  // Read past the store's own, as a merge's worker reads after its end.
  s.update_task(other, {.title = "Edited too"});
  s._prime_listing(StoreTestAccess::fresh_listing(s));
  EXPECT_TRUE(edited.expired());
  EXPECT_TRUE(untouched.expired());
  EXPECT_TRUE(s.listing_change_since(seen).whole);
  expect_as_read_whole(s);
}

}  // namespace

namespace {

// A list of ids changed at random: some taken out, a few new ones put in anywhere.
std::vector<std::string> changed_at_random(const std::vector<std::string>& list, std::mt19937& random, int& next) {
  std::vector<std::string> out;
  for (const auto& id : list)
    if (random() % 5 != 0) out.push_back(id);
  for (int n = static_cast<int>(random() % 4); n > 0; --n)
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(random() % (out.size() + 1)), "t" + std::to_string(next++));
  return out;
}

// What leads from one list to the other, found by comparing them whole.
store_listing::Splice splice_between(const std::vector<std::string>& from, const std::vector<std::string>& to) {
  const std::set<std::string> was(from.begin(), from.end()), is(to.begin(), to.end());
  store_listing::Splice out;
  for (std::size_t i = 0; i < from.size(); ++i)
    if (!is.count(from[i])) out.removed.emplace_back(i, from[i]);
  for (std::size_t j = 0; j < to.size(); ++j)
    if (!was.count(to[j])) {
      auto task = std::make_shared<models::Task>();
      task->id = to[j];
      out.inserted.emplace_back(j, std::move(task));
    }
  return out;
}

std::vector<std::pair<std::size_t, std::string>> inserted_ids(const store_listing::Splice& splice) {
  std::vector<std::pair<std::size_t, std::string>> out;
  for (const auto& [at, task] : splice.inserted) out.emplace_back(at, task->id);
  return out;
}

}  // namespace

// Two changes of a list taken as one: the splice leads where the two lead, and is the one a
// comparison of the first list with the last finds.
TEST(ListSplice, TwoChangesTakenAsOneLeadWhereBothLead) {
  std::mt19937 random(20261231);
  int next = 0;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> first;
    for (int n = static_cast<int>(random() % 12); n > 0; --n) first.push_back("t" + std::to_string(next++));
    const std::vector<std::string> middle = changed_at_random(first, random, next);
    const std::vector<std::string> last = changed_at_random(middle, random, next);
    const store_listing::Splice both = splice_between(first, middle).then(splice_between(middle, last));
    const store_listing::Splice whole = splice_between(first, last);
    EXPECT_EQ(both.removed, whole.removed);
    EXPECT_EQ(inserted_ids(both), inserted_ids(whole));
  }
}
