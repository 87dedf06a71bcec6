/*
 * Answers the read commands on calendars and records two small state changes: the ignored_before
 * time and a failed download. Suggestion is the longest path: it loads the item, scores live tasks
 * by title words and nearness of dues, sorts the candidates, then reads full rows until the limit
 * is reached. The two writing commands each run in one transaction and commit after building the
 * reply.
 */
#include <algorithm>
#include <set>
#include <vector>

#include "core/base/args.h"
#include "core/base/row_maps.h"
#include "core/base/text_trim.h"
#include "core/rules/time_args.h"
#include "core/feeds/feed_limits.h"
#include "core/store/feeds_cache.h"
#include "core/feeds/feeds_commands.h"
#include "core/feeds/feed_args.h"
#include "core/feeds/feed_ids.h"
#include "core/feeds/feed_lookups.h"
#include "core/feeds/feed_parse.h"
#include "core/feeds/feeds_refresh.h"
#include "core/store/meta.h"
#include "core/store/store_tasks.h"
#include "core/base/text_limits.h"
#include "core/base/text_words.h"

namespace orvane {

namespace {

constexpr std::int64_t kSuggestDefaultLimit = 20;
// Seven days of 24 * 60 minutes.
constexpr std::int64_t kWeekMinutes = 10080;

struct Candidate {
  std::string id;
  std::string title;
  std::int64_t score;
  // Whole minutes between the task's due and the item's; empty when the task has no due.
  std::optional<std::int64_t> distance;
};

// A missing, non-integer or negative limit gives the default; 0 is kept and yields an empty
// answer.
std::int64_t suggest_limit(const Json& args) {
  const Json* limit = json_get_present(args, "limit");
  if (!limit || !limit->is_number_integer()) return kSuggestDefaultLimit;
  // Values above INT64_MAX are capped before the cast, since they do not fit the signed type.
  if (limit->is_number_unsigned())
    return static_cast<std::int64_t>(std::min<std::uint64_t>(limit->get<std::uint64_t>(), INT64_MAX));
  std::int64_t v = limit->get<std::int64_t>();
  return v < 0 ? kSuggestDefaultLimit : v;
}

// The item's words in byte order; `seen` marks those found in one task title.
struct ItemWords {
  // Must stay sorted and free of duplicates, as the std::set it is filled from guarantees: the
  // lookup is a binary search, and seen runs parallel by index.
  std::vector<std::string> words;
  std::vector<char> seen;
};

// A title equal to the item's once lowercased scores 700. Otherwise the share of the item's words
// found in the task title is worth up to 600: 3 of 4 words give 450.
std::int64_t base_score(const std::string& task_title, const std::string& item_lower, ItemWords& item) {
  if (text_lower_unicode(task_title) == item_lower) return 700;
  if (item.words.empty()) return 0;
  std::fill(item.seen.begin(), item.seen.end(), 0);
  std::int64_t shared = 0;
  text_for_each_word(task_title, [&](const std::string& w) {
    auto it = std::lower_bound(item.words.begin(), item.words.end(), w);
    if (it == item.words.end() || *it != w) return;
    char& mark = item.seen[static_cast<std::size_t>(it - item.words.begin())];
    // A word repeated in the task title counts once, which keeps the share at or below 600.
    if (!mark) ++shared;
    mark = 1;
  });
  return 600 * shared / static_cast<std::int64_t>(item.words.size());
}

// Reads a stored value the way the task reader does.
RowMap one_value(SqlValue v) { return RowMap{{"v", std::move(v)}}; }

// Scores every live task in list order, reading only the columns the score needs; full
// rows are read afterwards for the few that are answered.
Result<std::vector<Candidate>> score_tasks(Connection& conn, const AwareTime& now, const AwareTime& item_due,
                                           const std::optional<std::string>& linked_task, const std::string& item_lower,
                                           ItemWords& item_words) {
  ORV_ASSIGN(Statement st, conn.prepare("SELECT id, title, due_at, completed, parent_id FROM tasks "
                                        "WHERE deleted_at IS NULL" +
                                        std::string(kTaskOrder)));
  std::vector<Candidate> out;
  while (true) {
    ORV_ASSIGN(bool row, st.step());
    if (!row) break;
    if (rowmap_bool(one_value(st.column(3)), "v")) continue;
    auto parent = rowmap_text(one_value(st.column(4)), "v");
    // Tasks with a parent are left out; an empty parent id counts as none.
    if (parent && !parent->empty()) continue;
    std::string id = rowmap_text(one_value(st.column(0)), "v").value_or("");
    if (linked_task && id == *linked_task) continue;
    std::string title = rowmap_text(one_value(st.column(1)), "v").value_or("");
    std::int64_t score = base_score(title, item_lower, item_words);
    ORV_ASSIGN(auto due, timeutil_parse_iso_opt(rowmap_text(one_value(st.column(2)), "v"), now.offset_s));
    std::optional<std::int64_t> distance;
    if (due) {
      auto seconds = std::chrono::duration_cast<std::chrono::seconds>(due->instant - item_due.instant).count();
      // Division drops part minutes, and the sign is removed next, so a due before the item's
      // counts like one after it.
      std::int64_t minutes = seconds / 60;
      distance = minutes < 0 ? -minutes : minutes;
      // Nearness adds 300 for the same minute and falls evenly to 0 at a week: 2520 minutes apart
      // take off 75 and add 225. A task sharing no word can therefore still be suggested on its
      // due alone.
      if (*distance <= kWeekMinutes) score += 300 - (300 * *distance / kWeekMinutes);
    }
    if (score >= 1) out.push_back({std::move(id), std::move(title), score, distance});
  }
  return out;
}

}  // namespace

Result<Reply> feeds_cmd_list(Library& lib, const Json& args) {
  ORV_ASSIGN(std::vector<FeedRow> rows, feeds_list_rows(lib.conn));
  ORV_ASSIGN(std::int64_t limit, limits_feed_max(lib.conn, &args));
  ORV_ASSIGN(HeldIds held, limits_held_back(lib.conn, limit));
  // The same limit decides which imports are held and goes into the listing, so the two agree.
  ORV_ASSIGN(Json list, feeds_feed_json_list(lib.conn, rows, held, limit));
  return Reply(std::move(list));
}

Result<Reply> feeds_cmd_items(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(std::string id, args_str(args, "id"));
  // Optional: true asks for the brief items the page's rows read; absent, null or false for all.
  const Json* brief = json_get_present(args, "brief");
  if (brief && !brief->is_boolean()) return core_error_bad_arguments("'brief' must be true or false");
  ORV_ASSIGN(FeedRow feed, feeds_get_feed(lib.conn, id));
  // The brief form goes into the reply as ready text, the full one as a Json value.
  if (brief && brief->get<bool>()) {
    Reply reply;
    ORV_ASSIGN(reply.text, feeds_items_brief_text(lib, feed, args, now));
    return reply;
  }
  ORV_ASSIGN(Json view, feeds_items_view(lib, feed, args, now));
  return Reply(std::move(view));
}

Result<Reply> feeds_cmd_links(Library& lib, const Json&) {
  ORV_ASSIGN(Statement st, lib.conn.prepare(kLinkListingSql));
  ORV_ASSIGN(Json list, feeds_link_json_list(st));
  return Reply(std::move(list));
}

Result<Reply> feeds_cmd_suggest(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(std::string id, args_str(args, "id"));
  ORV_ASSIGN(std::string key, args_item_key(args));
  const std::int64_t limit = suggest_limit(args);
  ORV_ASSIGN(FeedRow feed, feeds_get_feed(lib.conn, id));
  const CalendarZone zone = feeds_item_zone(args, now.offset_s);
  ORV_ASSIGN(LoadedItems loaded, feeds_load_items(lib, feed.id, now, zone));
  if (!loaded.parsed) return core_error_value(std::string(kSyncFirstMessage));
  ORV_ASSIGN(const FeedItem* item, feeds_find_item(*loaded.parsed, key));
  ORV_ASSIGN(auto link, feeds_get_link(lib.conn, feeds_link_id("link", feed.source, key)));
  std::optional<std::string> linked_task;
  // The task already linked to this item is left out of the suggestions; a removed link does not
  // hide its task.
  if (link && !link->deleted) linked_task = link->task_id;

  const std::set<std::string> word_set = text_word_set(item->title());
  ItemWords item_words{std::vector<std::string>(word_set.begin(), word_set.end()),
                       std::vector<char>(word_set.size(), 0)};
  const std::string item_lower = text_lower_unicode(item->title());
  ORV_ASSIGN(std::vector<Candidate> candidates,
             score_tasks(lib.conn, now, item->due, linked_task, item_lower, item_words));
  // Higher score first, then the nearer due with undated tasks last, then the title. The sort is
  // stable, so full ties keep the order of the query.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.distance != b.distance) {
      if (!a.distance) return false;
      if (!b.distance) return true;
      return *a.distance < *b.distance;
    }
    return a.title < b.title;
  });
  Json out = Json::array();
  for (const Candidate& c : candidates) {
    // Counts answered tasks, so a candidate whose row is not found uses up no place.
    if (static_cast<std::int64_t>(out.size()) >= limit) break;
    ORV_ASSIGN(auto task, store_get_task(lib.conn, c.id, now));
    if (!task) continue;
    // The highest sum, 700 + 300, becomes 1.0.
    out.push_back(Json{{"score", static_cast<double>(c.score) / 1000.0}, {"task", store_task_json(*task)}});
  }
  return Reply(std::move(out));
}

Result<Reply> feeds_cmd_clear_older(Library& lib, const Json& args) {
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(std::string id, args_str(args, "id"));
  ORV_ASSIGN(FeedRow feed, feeds_get_feed(lib.conn, id));
  // Without a text 'before' the time is now; a value of another type is treated as absent.
  AwareTime before = now;
  if (const Json* given = json_get_present(args, "before"); given && given->is_string()) {
    ORV_ASSIGN(before, timeutil_parse_iso(given->get<std::string>(), now.offset_s));
  }
  const std::string text = timeutil_isoformat(before);
  ORV_TRY(lib.conn.run("UPDATE feeds SET ignored_before = ? WHERE id = ?", {sql_text(text), sql_text(feed.id)}));
  Reply reply{Json(text)};
  reply_emit_one(reply, kEventChanged);
  ORV_TRY(tx.commit());
  return reply;
}

Result<Reply> feeds_cmd_fetch_failed(Library& lib, const Json& args) {
  ORV_ASSIGN(Transaction tx, Transaction::begin(lib.conn));
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(std::string id, args_str(args, "id"));
  ORV_ASSIGN(FeedRow feed, feeds_get_feed(lib.conn, id));
  ORV_ASSIGN(FetchState state, feeds_fetch_state_get(lib.conn, feed.id));
  // Calendar text held inside the fetch state is moved to its own meta entry, leaving its hash
  // behind. Both the copy and the hash must be made before the reset, since they read the state's
  // text.
  const bool moves_text = state.ics.has_value();
  if (moves_text) {
    ORV_TRY(with_secure_delete(lib.conn, [&] { return meta_set(lib.conn, "feed_ics:" + feed.id, *state.ics); }));
    state.ics_hash = text_fnv1a_hex(*state.ics);
    state.ics.reset();
  }
  // Used when the argument is missing or not text. A given error loses its NUL characters and is
  // then cut to 500 characters like this one.
  std::string error = "Couldn't download";
  if (const Json* given = json_get_present(args, "error"); given && given->is_string())
    error = text_strip_nul(given->get<std::string>());
  state.error = limits_truncate_chars(error, 500);
  state.error_at = timeutil_isoformat(now);
  // The state that held the text is rewritten without it; the old bytes are overwritten.
  if (moves_text) {
    ORV_TRY(with_secure_delete(lib.conn, [&] { return feeds_fetch_state_put(lib.conn, feed.id, state); }));
  } else {
    ORV_TRY(feeds_fetch_state_put(lib.conn, feed.id, state));
  }
  Reply reply{Json(nullptr)};
  reply_emit_one(reply, kEventChanged);
  // Commit comes last: if either write fails, the function returns before it, so the moved text
  // and the state without it are committed together.
  ORV_TRY(tx.commit());
  return reply;
}

}  // namespace orvane
