// The log of waiting operations keeps the latest names only, in order.
#include <gtest/gtest.h>

#include <string>

#include "shell/call_log.h"

TEST(CallLog, KeepsTheLatestNamesInOrder) {
  CallLog log;
  for (std::size_t i = 0; i < 2 * CallLog::KEPT; ++i) log.note("older");
  EXPECT_EQ(log.calls().size(), 2 * CallLog::KEPT);
  log.note("newest");
  EXPECT_EQ(log.calls().size(), CallLog::KEPT + 1);
  EXPECT_EQ(log.calls().back(), "newest");
  EXPECT_EQ(log.calls().front(), "older");
}
