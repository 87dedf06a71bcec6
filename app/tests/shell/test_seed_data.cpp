// The starter lists' fixed ids, and that the core's fresh library holds exactly this copy of
// the table: a drift would make two devices create different rows for one list.
#include <gtest/gtest.h>

#include "shell/seed_data.h"
#include "tests/support/test_store_support.h"

namespace {

TEST(SeedData, IdsComeFromTheKeysUnchanged) {
  // The ids are spelled out so that a change in the derivation shows here, even one that would
  // still give the same id for the same key within one run.
  EXPECT_EQ(seed_data::starter_id("Personal"), "23490ee8-f380-529f-aa24-630a15992ce7");
  EXPECT_EQ(seed_data::starter_id("Work"), "ae257e47-3d9d-507e-aa90-13888079976e");
  EXPECT_EQ(seed_data::starter_id("Work"), seed_data::starter_id("Work"));
  // Case, a trailing blank and an empty key each count as a different text: the key isn't tidied
  // before the id is derived.
  for (const char* other : {"School", "personal", "Personal ", ""}) {
    EXPECT_NE(seed_data::starter_id(other), seed_data::starter_id("Personal")) << other;
    EXPECT_NE(seed_data::starter_id(other), seed_data::starter_id("Work")) << other;
  }
  EXPECT_EQ(seed_data::starter_ids(),
            (std::set<std::string>{"23490ee8-f380-529f-aa24-630a15992ce7", "ae257e47-3d9d-507e-aa90-13888079976e"}));
}

class SeedDataCore : public store_testing::StoreFixture {};

TEST_F(SeedDataCore, TheCoresFreshLibraryHoldsThisTable) {
  store::Store s;
  const auto genres = s.genres();
  // Must stop the test on a mismatch, because the loop uses positions in genres to index the table
  // and could run past its end.
  ASSERT_EQ(genres.size(), seed_data::STARTER_LISTS.size());
  std::set<std::string> ids;
  for (std::size_t i = 0; i < genres.size(); ++i) {
    // Rows are matched by position, so the store has to return them in the table's order, with
    // sort_order counting from 0.
    const auto& list = seed_data::STARTER_LISTS[i];
    SCOPED_TRACE(std::string(list.key));
    EXPECT_EQ(genres[i].id, seed_data::starter_id(list.key));
    EXPECT_EQ(genres[i].name, list.name);
    EXPECT_EQ(genres[i].color, list.colour);
    EXPECT_EQ(genres[i].sort_order, static_cast<std::int64_t>(i));
    ids.insert(genres[i].id);
  }
  // Ties starter_ids() to the table as well: a list added to one and not the other would fail
  // here.
  EXPECT_EQ(ids, seed_data::starter_ids());
  EXPECT_EQ(s.get_meta("data_pack"), std::string(seed_data::USER_PACK));
  // Opening the library and reading from it must not end its pristine state.
  EXPECT_TRUE(s.is_pristine_starter());
}

}  // namespace
