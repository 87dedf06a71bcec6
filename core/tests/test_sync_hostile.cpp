/*
 * Sends 300 randomly damaged inboxes through sync.apply to one library and checks after each that
 * a protected local task row is unchanged. A refused inbox must also leave the whole dump as it
 * was before the call. Rows build up over the rounds, so later inboxes meet data that earlier ones
 * left behind.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/commands/command_frame.h"
#include "sync_test_support.h"

namespace orvane::testing {
namespace {

// Odd values a server or a broken peer might send in place of any member.
std::vector<Json> palette() {
  // The two stamps with offsets leave the four-digit years once converted to UTC:
  // 9999-12-31T23:59:59-01:00 falls in year 10000, and 0001-01-01T00:00:00+01:00 falls before year
  // 1.
  return {nullptr,
          true,
          0,
          -1,
          1e308,
          Json::parse("18446744073709551615"),
          Json{{"$bigint", "-123456789012345678901234567890"}},
          "",
          "x",
          std::string(2100, 'a'),
          std::string("a\0b", 3),
          "2026-02-01T10:00:00Z",
          "9999-12-31T23:59:59-01:00",
          "0001-01-01T00:00:00+01:00",
          "yesterday",
          Json::array(),
          Json::array({1}),
          Json{{"a", 1}},
          "https://a.example/x.ics",
          "link"};
}

// Seeded random inboxes against a library holding one local edit that no pull may undo.
TEST_F(SyncTest, RandomHostileInboxesNeverCrashOrLoseALocalChange) {
  ScopedTz tz("UTC");
  const std::string mine = add_task("my edit");
  // The latest instant there is: no pulled copy can be newer.
  exec("UPDATE tasks SET updated_at = '9999-12-31T23:59:59.999999Z', dirty = 1 WHERE id = '" + mine + "'");
  const std::string mine_row = text("SELECT title || updated_at || dirty || genre_id FROM tasks WHERE id = '" + mine +
                                    "'");
  const auto values = palette();
  const char* tables[] = {"genres", "tasks", "strikes", "feeds", "feed_links"};
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 rng(20261221);
  // Gives 0 to n - 1; n must be at least 1, because n - 1 would wrap around for zero.
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  int failures = 0;
  for (int round = 0; round < 300; ++round) {
    Json rows = Json::array();
    for (std::size_t r = 0, count = 1 + pick(4); r < count; ++r) {
      // About half the rows aim at the protected task; the others share five ids, so they also
      // collide with each other.
      Json row = pulled_task(pick(2) ? mine : "other-" + std::to_string(pick(5)), "2026-02-01T10:00:00Z", "pulled");
      // These extra members let one row shape be sent to any of the five tables.
      row["name"] = "n";
      row["url"] = "https://a.example/feed.ics";
      row["kind"] = "link";
      for (std::size_t m = 0, edits = pick(4); m < edits; ++m) {
        auto it = row.begin();
        // The row cannot be empty here: it has at least the three members set above, and at most
        // two edits came before.
        std::advance(it, static_cast<long>(pick(row.size())));
        if (pick(6) == 0) row.erase(it);
        else *it = values[pick(values.size())];
      }
      rows.push_back(pick(15) == 0 ? values[pick(values.size())] : row);
    }
    Json inbox = {{"rows", {{tables[pick(5)], pick(20) == 0 ? values[pick(values.size())] : rows}}}};
    if (pick(4) == 0)
      inbox["cursors"] = pick(2) ? values[pick(values.size())] : Json{{"tasks", values[pick(values.size())]}};
    if (pick(4) == 0)
      inbox["prefs"] = Json::array(
          {{{"key", "theme"}, {"value", values[pick(values.size())]}, {"updated_at", values[pick(values.size())]}}});
    // Taken before the call so that a refused inbox can be shown to have written nothing.
    const std::string before = dump();
    auto out = lib_call(*lib, "sync.apply", json_write({{"user_id", "u1"}, {"inbox", inbox}}));
    if (!out.ok()) {
      ++failures;
      EXPECT_EQ(dump(), before) << inbox.dump();
    }
    ASSERT_EQ(text("SELECT title || updated_at || dirty || genre_id FROM tasks WHERE id = '" + mine + "'"), mine_row)
        << inbox.dump();
    // Both settings belong to the connection, so a value left changed by one round would stay in
    // force for the next.
    ASSERT_EQ(number("PRAGMA foreign_keys"), 1);
    ASSERT_EQ(number("PRAGMA secure_delete"), 0);
  }
  // Both outcomes were met: some inboxes were refused whole, the rest applied row by row.
  EXPECT_GT(failures, 0);
  EXPECT_LT(failures, 300);
}

}  // namespace
}  // namespace orvane::testing
