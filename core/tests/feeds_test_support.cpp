/*
 * Turns lists of items into calendar text and hands it to feeds.add and feeds.sync as their ics
 * argument. Link and ignore rows skip the commands and are inserted straight into feed_links, with
 * an id made from the kind, the item key and the source read from the feed's row, so the feed has
 * to be added first.
 */
#include "feeds_test_support.h"

#include "core/feeds/feed_ids.h"

namespace orvane::testing {

std::string calendar_text(const std::vector<CalItem>& items, const std::string& name) {
  std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:" + name + "\r\n";
  for (const CalItem& item : items) {
    // Values go in unescaped and unfolded, so a comma, semicolon or line break in an item must
    // already be in calendar form.
    out += "BEGIN:VEVENT\r\nUID:" + item.uid + "\r\nSUMMARY:" + item.summary + "\r\n";
    // Eight characters mean a bare date: 20260310 becomes DTSTART;VALUE=DATE:20260310, while the
    // sixteen of 20260310T170000Z give a plain DTSTART.
    out += item.start.size() == 8 ? "DTSTART;VALUE=DATE:" + item.start + "\r\n" : "DTSTART:" + item.start + "\r\n";
    if (!item.description.empty()) out += "DESCRIPTION:" + item.description + "\r\n";
    if (item.cancelled) out += "STATUS:CANCELLED\r\n";
    // Must end with its own CR LF, or END:VEVENT would join its last line.
    out += item.extra;
    out += "END:VEVENT\r\n";
  }
  return out + "END:VCALENDAR\r\n";
}

Json FeedsTest::add_feed(const std::vector<CalItem>& items, const std::string& url, Json extra) {
  extra["url"] = url;
  extra["ics"] = calendar_text(items);
  // url and ics replace whatever extra held, but a now given by the caller is kept.
  if (!extra.contains("now")) extra["now"] = kFeedNow;
  return value("feeds.add", extra);
}

std::string FeedsTest::add_feed_id(const std::vector<CalItem>& items, const std::string& url) {
  Json out = add_feed(items, url);
  // After a failed add the answer is a null Json, which must not be searched for an id.
  return out.is_object() ? out["feed"]["id"].get<std::string>() : "";
}

CallOutput FeedsTest::sync(const std::string& feed_id, const std::vector<CalItem>& items, const char* now, Json extra) {
  extra["id"] = feed_id;
  extra["now"] = now;
  extra["ics"] = calendar_text(items);
  return call("feeds.sync", extra);
}

Json FeedsTest::sync_value(const std::string& feed_id, const std::vector<CalItem>& items, const char* now) {
  CallOutput out = sync(feed_id, items, now);
  return out.result.empty() ? Json() : Json::parse(out.result);
}

std::string FeedsTest::source_of(const std::string& feed_id) {
  return text("SELECT source FROM feeds WHERE id = '" + feed_id + "'");
}

std::string FeedsTest::link(const std::string& feed_id, const std::string& key, const std::string& task_id,
                            const std::string& extra_columns, const std::string& extra_values) {
  std::string source = source_of(feed_id);
  std::string id = feeds_link_id("link", source, key);
  // Both extras are pasted in as they stand, so each starts with a comma, text values bring their
  // own quotes, and the two lists match in length.
  std::string sql = "INSERT INTO feed_links (id, kind, source, item_key, feed_id, task_id" + extra_columns +
                    ") VALUES ('" + id + "', 'link', '" + source + "', '" + key + "', '" + feed_id + "', '" + task_id +
                    "'" + extra_values + ")";
  EXPECT_TRUE(lib->conn.exec(sql).ok()) << sql;
  return id;
}

std::string FeedsTest::ignore(const std::string& feed_id, const std::string& key) {
  std::string source = source_of(feed_id);
  std::string id = feeds_link_id("ignore", source, key);
  std::string sql = "INSERT INTO feed_links (id, kind, source, item_key, feed_id) VALUES ('" + id + "', 'ignore', '" +
                    source + "', '" + key + "', '" + feed_id + "')";
  EXPECT_TRUE(lib->conn.exec(sql).ok()) << sql;
  return id;
}

std::vector<std::string> keys_in(const Json& view, const char* section) {
  std::vector<std::string> out;
  // A missing section gives the same empty list as one without entries.
  if (!view.is_object() || !view.contains(section)) return out;
  for (const Json& entry : view[section]) out.push_back(entry["key"].get<std::string>());
  return out;
}

}  // namespace orvane::testing
