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

}  // namespace
}  // namespace orvane
