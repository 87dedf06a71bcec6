// The pull of one table and its cursors over a transport of the test's own: the time texts, the
// pages after the last stamp, the rows that share a full page's last stamp counted, asked for again
// or swept, and the cursor to keep.
#include <gtest/gtest.h>

#include <date/date.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "cloud/sync/engine.h"

namespace {

using namespace std::chrono_literals;
using cloud::engine::Json;
using timefmt::SysMicros;

SysMicros at(int y, unsigned m, unsigned d, std::chrono::microseconds t) {
  return SysMicros(date::sys_days(date::year(y) / m / d)) + t;
}

// The server's rows, ordered as a server orders them, and what it was asked.
class FakeTransport : public cloud::engine::Transport {
 public:
  std::vector<Json> rows;  // by stamp, then id
  std::optional<timefmt::AwareDateTime> clock;
  std::vector<std::string> asked;

  void add(const std::string& id, const std::string& stamp) {
    rows.push_back(Json{{"id", id}, {"server_updated_at", stamp}});
  }
  bool has_remote_lists() override { return false; }
  void push(const std::string&, std::span<const Json>) override {}
  std::vector<Json> pull(const std::string&, const std::optional<std::string>& after, int limit) override {
    asked.push_back("pull " + after.value_or("-"));
    std::vector<Json> out;
    for (const Json& r : rows) {
      if (static_cast<int>(out.size()) == limit) break;
      if (!after || *cloud::engine::_utc(r["server_updated_at"].get<std::string>()) > *cloud::engine::_utc(after)) {
        out.push_back(r);
      }
    }
    return out;
  }
  std::vector<Json> sweep(const std::string&, const std::string& stamp, const std::optional<std::string>& after_key,
                          int limit) override {
    asked.push_back("sweep " + stamp + " " + after_key.value_or("-"));
    std::vector<Json> tied;
    for (const Json& r : rows) {
      if (r["server_updated_at"] == stamp && (!after_key || r["id"].get<std::string>() > *after_key)) tied.push_back(r);
    }
    std::sort(tied.begin(), tied.end(), [](const Json& a, const Json& b) { return a["id"] < b["id"]; });
    if (static_cast<int>(tied.size()) > limit) tied.resize(static_cast<std::size_t>(limit));
    return tied;
  }
  std::size_t stamped(const std::string&, const std::string& stamp, int limit) override {
    asked.push_back("count " + stamp + " " + std::to_string(limit));
    const auto n = std::count_if(rows.begin(), rows.end(), [&](const Json& r) { return r["server_updated_at"] == stamp; });
    return std::min(static_cast<std::size_t>(n), static_cast<std::size_t>(limit));
  }
  std::optional<timefmt::AwareDateTime> server_time() const override { return clock; }
};

std::string stamp(int second) { return cloud::engine::_fmt_utc(at(2025, 3, 1, 10h + std::chrono::seconds(second))); }

std::string id(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "r%05d", n);
  return text;
}

std::vector<std::string> ids(const std::vector<Json>& rows) {
  std::vector<std::string> out;
  for (const Json& r : rows) out.push_back(r["id"].get<std::string>());
  return out;
}

TEST(EnginePullTimes, TheWireFormTheOverlapAndTheLaterText) {
  using cloud::engine::_cursor_back;
  using cloud::engine::_fmt_utc;
  using cloud::engine::_later;
  EXPECT_EQ(_fmt_utc(at(2025, 3, 1, 9h + 5min + 7s + 42999us)), "2025-03-01T09:05:07.042Z") << "cut, not rounded";
  EXPECT_EQ(_fmt_utc(at(2025, 3, 1, 9h + 5min + 7s)), "2025-03-01T09:05:07.000Z");
  EXPECT_EQ(_fmt_utc(timefmt::parse_iso(std::string_view("2025-03-01T10:05:07+01:00"))->instant()), "2025-03-01T09:05:07.000Z");
  EXPECT_EQ(_cursor_back("2025-03-01T10:00:05.500+00:00"), "2025-03-01T09:59:55.500Z");
  EXPECT_EQ(_cursor_back("2025-03-01T00:00:03.000Z"), "2025-02-28T23:59:53.000Z");
  EXPECT_EQ(_cursor_back(std::nullopt), std::nullopt);
  EXPECT_EQ(_cursor_back(""), std::nullopt);
  const std::string x = "2025-03-01T10:00:00Z";
  EXPECT_EQ(_later(std::nullopt, x), x);
  EXPECT_EQ(_later(x, ""), x);
  EXPECT_EQ(_later(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(_later(x, "2025-03-01T11:00:00+01:00"), x) << "the same instant: the first, unchanged";
  EXPECT_EQ(_later("2025-03-01T11:00:00+01:00", x), "2025-03-01T11:00:00+01:00");
  EXPECT_EQ(_later(x, "2025-03-01T10:00:00.001Z"), "2025-03-01T10:00:00.001Z");
  EXPECT_ANY_THROW(_later(x, "garbage"));
}

TEST(EnginePull, PagesFollowTheLastStampAndEveryRowComesOnce) {
  const struct {
    int rows;
    std::vector<std::string> asked;
  } cases[] = {
      // Each full page's last row comes again at the head of the next.
      {2500, {"pull -", "pull " + stamp(998), "pull " + stamp(1997)}},
      {1000, {"pull -", "pull " + stamp(998)}},
      {999, {"pull -"}},
  };
  for (const auto& c : cases) {
    FakeTransport t;
    for (int i = 0; i < c.rows; ++i) t.add(id(i), stamp(i));
    const auto pulled = cloud::engine::_pull_all(t, "tasks", std::nullopt);
    EXPECT_EQ(t.asked, c.asked) << c.rows;
    ASSERT_EQ(pulled.rows.size(), static_cast<std::size_t>(c.rows));
    for (int i = 0; i < c.rows; ++i) ASSERT_EQ(pulled.rows[static_cast<std::size_t>(i)]["id"], id(i));
    EXPECT_EQ(pulled.cursor, stamp(c.rows - 1));
  }
}

TEST(EnginePull, RowsSharingAStampAcrossAPageBoundaryAreNeverSkipped) {
  // Uploads of 100 and then 200 rows, each under one stamp: rows 1,000 and 1,001 share theirs.
  FakeTransport ties;
  for (int i = 0; i < 1100; ++i) ties.add(id(i), stamp(i < 900 ? i / 100 : 9 + (i - 900) / 200));
  ASSERT_EQ(ties.rows[999]["server_updated_at"], ties.rows[1000]["server_updated_at"]);
  // One stamp for 1,500 rows: the sweep pages by id.
  FakeTransport one;
  for (int i = 0; i < 1500; ++i) one.add(id(i), stamp(0));
  // A page of one stamp after a page that ends in it: 1,200 rows of one stamp from row 900.
  FakeTransport long_tie;
  for (int i = 0; i < 2100; ++i) long_tie.add(id(i), stamp(std::min(i, 900)));
  for (FakeTransport* t : {&ties, &one, &long_tie}) {
    const auto pulled = cloud::engine::_pull_all(*t, "tasks", std::nullopt);
    const auto got = ids(pulled.rows);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), got.size()) << "each once";
    EXPECT_EQ(got.size(), t->rows.size());
  }
  EXPECT_EQ(ties.asked, (std::vector<std::string>{"pull -", "count " + stamp(9) + " 101", "pull " + stamp(8)}));
  EXPECT_EQ(one.asked, (std::vector<std::string>{"pull -", "sweep " + stamp(0) + " -",
                                                 "sweep " + stamp(0) + " " + id(999), "pull " + stamp(0)}));
  EXPECT_EQ(long_tie.asked, (std::vector<std::string>{"pull -", "count " + stamp(900) + " 101", "pull " + stamp(899),
                                                      "sweep " + stamp(900) + " -",
                                                      "sweep " + stamp(900) + " " + id(1899), "pull " + stamp(900)}));
}

TEST(EnginePull, ManyRowsOfAPagesLastStampAreCountedAndKeptWhenTheyAreAll) {
  const struct {
    int group;  // rows written under one stamp
    std::vector<std::string> asked;
  } cases[] = {
      // Uploads of 200 rows: every page ends where a stamp does.
      {200, {"pull -", "count " + stamp(4) + " 201", "pull " + stamp(4), "count " + stamp(9) + " 201",
             "pull " + stamp(9)}},
      // Uploads of 300: the first page ends inside one; the count sees it go on, and its rows come again.
      {300, {"pull -", "count " + stamp(3) + " 101", "pull " + stamp(2), "count " + stamp(6) + " 101",
             "pull " + stamp(5)}},
      // Fewer tied rows than a request costs are asked for again without a count.
      {25, {"pull -", "pull " + stamp(38), "pull " + stamp(77)}},
  };
  for (const auto& c : cases) {
    FakeTransport t;
    for (int i = 0; i < 2000; ++i) t.add(id(i), stamp(i / c.group));
    const auto pulled = cloud::engine::_pull_all(t, "tasks", std::nullopt);
    EXPECT_EQ(t.asked, c.asked) << c.group;
    const auto got = ids(pulled.rows);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), 2000u) << c.group;
    EXPECT_EQ(got.size(), 2000u) << c.group;
  }
}

TEST(EnginePull, TheCursorToKeep) {
  const auto noon = timefmt::parse_iso(std::string_view("2025-03-01T12:00:00+00:00"));
  const struct {
    const char* name;
    std::optional<std::string> cursor;
    std::optional<timefmt::AwareDateTime> clock;
    std::optional<std::string> row_stamp;
    std::optional<std::string> kept;
    std::string first_after;
  } cases[] = {
      {"nothing new, server time known", "2025-03-01T11:00:00.000Z", noon, std::nullopt, "2025-03-01T11:59:10.000Z",
       "2025-03-01T10:59:50.000Z"},
      {"nothing new, no server time", "2025-03-01T11:00:00.000Z", std::nullopt, std::nullopt,
       "2025-03-01T11:00:00.000Z", "2025-03-01T10:59:50.000Z"},
      {"first sync of an empty table", std::nullopt, noon, std::nullopt, "2025-03-01T11:59:10.000Z", "-"},
      {"first sync, no server time", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "-"},
      {"a row later than settled", "2025-03-01T11:00:00.000Z", noon, "2025-03-01T11:59:30.123456+00:00",
       "2025-03-01T11:59:30.123456+00:00", "2025-03-01T10:59:50.000Z"},
      {"an unreadable stored cursor", "garbage", std::nullopt, "2025-03-01T09:00:00+00:00", "2025-03-01T09:00:00+00:00",
       "-"},
      {"an empty stored cursor", "", std::nullopt, std::nullopt, std::nullopt, "-"},
  };
  for (const auto& c : cases) {
    FakeTransport t;
    t.clock = c.clock;
    if (c.row_stamp) t.add("a", *c.row_stamp);
    const auto pulled = cloud::engine::_pull_all(t, "genres", c.cursor);
    EXPECT_EQ(pulled.cursor, c.kept) << c.name;
    EXPECT_EQ(t.asked.at(0), "pull " + c.first_after) << c.name;
  }
}

TEST(EnginePull, AFullPageWithARowWithoutItsStampOrASweepRowWithoutItsKeyEndsThePull) {
  // The last row, or the row whose stamp the next page would follow.
  for (const std::size_t unstamped_at : {std::size_t{999}, std::size_t{998}}) {
    FakeTransport unstamped;
    for (int i = 0; i < 1000; ++i) unstamped.add(id(i), stamp(i));
    unstamped.rows[unstamped_at].erase("server_updated_at");
    EXPECT_THROW(cloud::engine::_pull_all(unstamped, "tasks", std::nullopt), std::runtime_error) << unstamped_at;
  }

  FakeTransport bad_stamp;
  bad_stamp.add("a", "not a time");
  EXPECT_ANY_THROW(cloud::engine::_pull_all(bad_stamp, "tasks", "2025-03-01T09:00:00Z"));

  // user_settings rows are keyed by "key": a sweep of them without it fails.
  FakeTransport settings;
  for (int i = 0; i < 1000; ++i) settings.add(id(i), stamp(0));
  EXPECT_THROW(cloud::engine::_pull_all(settings, "user_settings", std::nullopt), std::runtime_error);
}

}  // namespace
