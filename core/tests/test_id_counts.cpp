#include <gtest/gtest.h>

#include <string>

#include "core/store/id_counts.h"

namespace orvane {
namespace {

TEST(IdCounts, CountsByIdThroughGrowth) {
  IdCounts counts;
  EXPECT_EQ(counts.find("none"), 0);
  // Enough ids to grow the table several times; ids that share a prefix or differ in length.
  for (int i = 0; i < 1000; ++i) counts.add("task-" + std::to_string(i), i % 7 + 1);
  counts.add("task-5", 10);
  counts.add("", 2);
  for (int i = 0; i < 1000; ++i)
    EXPECT_EQ(counts.find("task-" + std::to_string(i)), i % 7 + 1 + (i == 5 ? 10 : 0)) << i;
  EXPECT_EQ(counts.find(""), 2);
  EXPECT_EQ(counts.find("task-1000"), 0);
  EXPECT_EQ(counts.find("task-"), 0);
  EXPECT_EQ(counts.find(std::string("task-1\0", 7)), 0);
  // Ids longer than a slot holds in place, beside short ones of the same start.
  const std::string long_id(60, 'x');
  counts.add(long_id, 4);
  counts.add(long_id + "y", 1);
  counts.add(long_id, 1);
  EXPECT_EQ(counts.find(long_id), 5);
  EXPECT_EQ(counts.find(long_id + "y"), 1);
  EXPECT_EQ(counts.find(long_id.substr(0, 40)), 0);
}

// A table takes the slots an earlier, larger one left behind: none of the earlier ids or counts
// may show through, whether it is sized ahead or grows, and a moved table keeps its counts.
TEST(IdCounts, ATableMadeAfterALargerOneStartsEmpty) {
  {
    IdCounts large;
    large.reserve(5000);
    for (int i = 0; i < 5000; ++i) large.add("old-" + std::to_string(i), 3);
  }
  for (bool sized : {true, false}) {
    IdCounts counts;
    if (sized) counts.reserve(100);
    for (int i = 0; i < 100; ++i) counts.add("new-" + std::to_string(i), 1);
    EXPECT_EQ(counts.find("old-7"), 0) << sized;
    EXPECT_EQ(counts.find("new-7"), 1) << sized;
    IdCounts moved = std::move(counts);
    EXPECT_EQ(moved.find("new-99"), 1) << sized;
  }
}

}  // namespace
}  // namespace orvane
