// A library with calendar imports: calendar texts built from items, and short ways to add,
// refresh and link them.
#pragma once

#include <string>
#include <vector>

#include "core/store/feeds_cache.h"
#include "store_test_support.h"

namespace orvane::testing {

inline constexpr const char* kFeedNow = "2026-03-01T10:00:00+01:00";
inline constexpr const char* kFeedUrl = "https://cal.example.org/term.ics";

struct CalItem {
  std::string uid;
  std::string summary;
  std::string start = "20260310T170000Z";  // a date alone ("20260310") makes an all-day item
  std::string description = {};
  bool cancelled = false;
  std::string extra = {};  // more property lines, CR LF separated
};

std::string calendar_text(const std::vector<CalItem>& items, const std::string& name = "Term");

class FeedsTest : public StoreTest {
 protected:
  // Adds an import by `feeds.add` and answers its result.
  Json add_feed(const std::vector<CalItem>& items, const std::string& url = kFeedUrl, Json extra = Json::object());
  std::string add_feed_id(const std::vector<CalItem>& items, const std::string& url = kFeedUrl);
  CallOutput sync(const std::string& feed_id, const std::vector<CalItem>& items, const char* now = kFeedNow,
                  Json extra = Json::object());
  Json sync_value(const std::string& feed_id, const std::vector<CalItem>& items, const char* now = kFeedNow);
  // Writes a link row the way the link commands do; answers its id.
  std::string link(const std::string& feed_id, const std::string& key, const std::string& task_id,
                   const std::string& extra_columns = "", const std::string& extra_values = "");
  std::string ignore(const std::string& feed_id, const std::string& key);
  std::string source_of(const std::string& feed_id);
  Json task_row(const std::string& id) { return task(id); }
  void exec_sql_here(const std::string& sql) { ASSERT_TRUE(lib->conn.exec(sql).ok()) << sql; }
};

// The keys of one section of an items view, in order.
std::vector<std::string> keys_in(const Json& view, const char* section);

}  // namespace orvane::testing
