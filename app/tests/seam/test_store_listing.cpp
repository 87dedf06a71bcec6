// The listing the store keeps between changes: after each kind of write it holds what a listing
// read whole holds, in the same order, and it says what changed.
#include <algorithm>
#include <functional>
#include <map>

#include "seam/sqlite_conn.h"
#include "tests/support/library_fixture.h"
#include "tests/support/store_test_access.h"
#include "tests/support/test_store_support.h"

using namespace store_testing;
using store_core::StoreTestAccess;

namespace {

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
    if (i > 0) EXPECT_TRUE(kept.before(kept.all()[i - 1]->id, t.id)) << "at " << i;
  }
  EXPECT_EQ(kept.index.size(), kept.all().size());
  // Each list's tasks are the listing's of that list, in its order, and a list without any has none.
  std::map<std::string, std::vector<const models::Task*>> lists;
  for (const auto& t : kept.all()) lists[t->genre_id].push_back(t.get());
  EXPECT_EQ(kept.lists.size(), lists.size());
  for (const auto& [id, own] : lists) EXPECT_EQ(kept.of_list(id), own) << id;
  for (const auto& g : fresh.genres) {
    if (!lists.count(g.id)) EXPECT_TRUE(kept.of_list(g.id).empty()) << g.id;
  }
}

std::vector<std::string> ids(const std::vector<store_listing::TaskPtr>& tasks) {
  std::vector<std::string> out;
  for (const auto& t : tasks) out.push_back(t->id);
  std::sort(out.begin(), out.end());
  return out;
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
  };
  std::string ticked, unticked, moved;
  const std::vector<Case> cases = {
      {"add", [&] { added = s.add_task({.genre_id = home, .title = "Added"}).id; }, [&] { return std::vector{added}; }},
      {"tick", [&] { s.toggle_complete(ticked = first(false), true); }, [&] { return std::vector{ticked}; }},
      {"untick", [&] { s.toggle_complete(unticked = first(true), false); }, [&] { return std::vector{unticked}; }},
      {"move to another list", [&] { s.update_task(moved = first(false), {.genre_id = other}); },
       [&] { return std::vector{moved}; }},
      {"new due", [&] { s.update_task(added, {.due_at = store_core::DueEdit::set(timefmt::now_local())}); },
       [&] { return std::vector{added}; }},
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t seen = 0;
    s.listing_change_since(seen);
    c.write();
    const store_listing::Change change = s.listing_change_since(seen);
    EXPECT_FALSE(change.whole);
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

// The changes kept for readers behind hold tasks of the listing they were taken into: a whole
// reading makes them moot, and the tasks read before it go with them.
TEST_F(StoreListingTest, AWholeReadingLetsGoOfTheTasksReadBefore) {
  store::Store s;
  library_fixture::fill(s, {2, 30});
  const std::weak_ptr<const models::Task> edited = s.listing().all().front();
  const std::weak_ptr<const models::Task> untouched = s.listing().all().back();
  std::uint64_t seen = 0;
  s.listing_change_since(seen);
  s.update_task(edited.lock()->id, {.title = "Edited"});
  EXPECT_FALSE(s.listing_change_since(seen).before.empty());
  s._prime_listing(StoreTestAccess::fresh_listing(s));
  EXPECT_TRUE(edited.expired());
  EXPECT_TRUE(untouched.expired());
  EXPECT_TRUE(s.listing_change_since(seen).whole);
  expect_as_read_whole(s);
}

}  // namespace
