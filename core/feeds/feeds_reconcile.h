// Sorting an import's calendar items against what the library knows of its source: new,
// linked, ignored, or linked by another import.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/feeds/feeds_link_rows.h"
#include "core/feeds/feeds_records.h"
#include "core/ical/ical.h"
#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/base/sql.h"
#include "core/store/store_tasks.h"
#include "core/rules/timeutil.h"

namespace orvane {

// The link state of one calendar source as one import sees it. Maps by item key keep byte
// order, the order links are walked in, and are looked up by an item's key as it stands.
struct LinkSet {
  std::map<std::string, LinkRow, std::less<>> links;
  std::map<std::string, LinkRow, std::less<>> elsewhere;
  std::map<std::string, LinkRow, std::less<>> ignores;
  std::map<std::string, std::string> feed_names;
  std::unordered_map<std::string, TaskRow> tasks;  // live linked tasks, with strike counts

  const TaskRow* live_task(const LinkRow& link) const;
};

Result<LinkSet> feeds_load_links(Connection& conn, const FeedRow& feed, const ParsedCalendar* parsed,
                                 const AwareTime& now);
// An occurrence of an expanded series that lies outside the expansion window.
bool feeds_occurrence_outside_window(const ParsedCalendar& cal, std::string_view key);
Result<Json> feeds_reconcile_items(Connection& conn, const FeedRow& feed, const std::optional<std::string>& fetched_at,
                                   const ParsedCalendar* parsed, const LinkSet& set, const AwareTime& now);
// The same answer in brief, as text: each item carries only what the Imports page's rows read
// (key, summary, title, course, kind, due, state, the notes that are set, its task's id, title,
// due_at and completed, linked_by), and a member that would be null or false is left out.
Result<std::string> feeds_reconcile_brief_text(Connection& conn, const FeedRow& feed,
                                               const std::optional<std::string>& fetched_at,
                                               const ParsedCalendar* parsed, const LinkSet& set,
                                               const AwareTime& now);

}  // namespace orvane
