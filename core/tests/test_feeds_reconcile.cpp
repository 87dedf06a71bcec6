// Sorting an import's items into new, linked, ignored and elsewhere, and carrying later
// calendar changes into linked tasks.
#include <set>

#include "feeds_test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;

// Checks how an import's items and its link rows combine into the view that feeds.items and
// feeds.sync return, and what a sync writes back to tasks and links. A test adds an import from
// generated calendar text, ties items to tasks with link rows, then syncs changed text or reads
// the view again. The applied_ columns of a link hold what was last taken over from the calendar,
// and the follow_ columns say whether later changes may reach the task. Events, the undo state and
// the raw rows are compared too, since a refresh that changes nothing must stay silent and a
// failed one must leave no mark.
class FeedsReconcileTest : public FeedsTest {};

TEST_F(FeedsReconcileTest, ItemsAppearChangeDisappearAndComeBack) {
  std::vector<CalItem> items = {{"a1", "Essay draft", "20260310T170000Z", "Two pages"},
                                {"a2", "Lab report", "20260312T170000Z"}};
  Json added = add_feed(items);
  std::string feed = added["feed"]["id"];
  // Without links or ignore marks, both items count as new.
  EXPECT_EQ(keys_in(added, "new"), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(added["counts"]["new"], 2);
  EXPECT_EQ(added["calendar_name"], "Term");

  std::string task = add_task("Essay draft", {{"due_at", "2026-03-10T17:00:00+00:00"}, {"description", "Two pages"}});
  // The third argument adds column names and the fourth their values, in the same order and each
  // starting with a comma. The three applied values equal what the task holds now, which marks it
  // as unedited since the last takeover; that is what allows the next sync to overwrite its title,
  // due and description.
  link(feed, "a1", task, ", applied_due, applied_title_hash, applied_description_hash",
       ", '2026-03-10T17:00:00+00:00', '" + text_fnv1a_hex("Essay draft") + "', '" + text_fnv1a_hex("Two pages") + "'");

  // The calendar moves the item, renames it and rewrites its description: the task follows.
  items[0] = {"a1", "Essay final", "20260311T170000Z", "Three pages"};
  CallOutput out = sync(feed, items);
  Json view = Json::parse(out.result);
  // A sync that writes a task reports tasks_changed first. The later steps of this test touch the
  // link alone, and there that event is absent.
  EXPECT_EQ(out.events, (Events{"tasks_changed", "changed", "undo_changed"}));
  EXPECT_EQ(view["updated"], 1);
  ASSERT_EQ(view["moved"].size(), 1u);
  EXPECT_EQ(view["moved"][0]["from"], "2026-03-10T17:00:00+00:00");
  // The moved note carries the title from before this sync, although the same pass also renames
  // the task.
  EXPECT_EQ(view["moved"][0]["title"], "Essay draft");
  EXPECT_EQ(view["moved"][0]["key"], "a1");
  Json t = task_row(task);
  EXPECT_EQ(t["title"], "Essay final");
  EXPECT_EQ(t["description"], "Three pages");
  EXPECT_EQ(keys_in(view, "linked"), (std::vector<std::string>{"a1"}));
  EXPECT_EQ(keys_in(view, "new"), (std::vector<std::string>{"a2"}));
  // The new due is recorded as applied, so the next sync compares against it. It is written with
  // an offset: 17:00 UTC on 11 March becomes 18:00+01:00.
  EXPECT_EQ(text("SELECT applied_due FROM feed_links WHERE item_key = 'a1'"), "2026-03-11T18:00:00+01:00");

  // It disappears: marked missing once, still listed as linked.
  out = sync(feed, {items[1]}, "2026-03-01T10:05:00+01:00");
  view = Json::parse(out.result);
  EXPECT_EQ(out.events, (Events{"changed", "undo_changed"}));
  EXPECT_EQ(text("SELECT missing_since FROM feed_links WHERE item_key = 'a1'"), "2026-03-01T10:05:00+01:00");
  ASSERT_EQ(view["linked"].size(), 1u);
  EXPECT_TRUE(view["linked"][0]["missing"].get<bool>());
  EXPECT_EQ(view["linked"][0]["title"], "Essay final");
  EXPECT_EQ(view["counts"]["gone"], 1);
  // A second sync without the item must not move the mark: it keeps 10:05, the time the item was
  // first found missing, and with nothing written no event is sent.
  out = sync(feed, {items[1]}, "2026-03-01T10:06:00+01:00");
  EXPECT_TRUE(out.events.empty());
  EXPECT_EQ(text("SELECT missing_since FROM feed_links WHERE item_key = 'a1'"), "2026-03-01T10:05:00+01:00");

  // It comes back: the mark is cleared.
  out = sync(feed, items, "2026-03-01T10:07:00+01:00");
  view = Json::parse(out.result);
  EXPECT_EQ(out.events, (Events{"changed", "undo_changed"}));
  // IFNULL turns a cleared mark into a dash, so that the query gives a text to compare.
  EXPECT_EQ(text("SELECT IFNULL(missing_since, '-') FROM feed_links WHERE item_key = 'a1'"), "-");
  EXPECT_FALSE(view["linked"][0]["missing"].get<bool>());
}

// Eight items share one view, each in a different situation. A link to a live task puts its item
// under linked, even when the task is completed or the item is cancelled; a link whose task was
// deleted no longer holds, so dead is offered as new again. Old items, ignored or not, and events
// that the import doesn't include are counted as hidden.
TEST_F(FeedsReconcileTest, SectionsAndVisibility) {
  std::vector<CalItem> items = {
      {"past", "Old quiz", "20260201T170000Z"},
      {"ign", "Ignored quiz", "20260320T170000Z"},
      {"ignpast", "Old ignored", "20260201T170000Z"},
      {"event-12", "Lecture", "20260320T170000Z"},
      {"gone", "Cancelled quiz", "20260320T170000Z", "", true},
      {"done", "Finished", "20260320T170000Z"},
      {"dead", "Task deleted", "20260320T170000Z"},
      {"fresh", "New quiz", "20260320T170000Z"},
  };
  std::string feed = add_feed_id(items);
  ignore(feed, "ign");
  // An ignored item with a past due is hidden rather than listed under ignored, so just ign shows
  // up there.
  ignore(feed, "ignpast");
  std::string done = add_task("Finished", {{"due_at", "2026-03-20T17:00:00+00:00"}});
  call("toggle_complete", {{"task_id", done}, {"now", kFeedNow}});
  link(feed, "done", done);
  std::string dead = add_task("Task deleted");
  link(feed, "dead", dead);
  // Deletion comes after linking, so the link row exists but points at a deleted task.
  call("delete_task", {{"task_id", dead}, {"now", kFeedNow}});
  std::string cancelled = add_task("Cancelled quiz");
  link(feed, "gone", cancelled);

  Json view = value("feeds.items", {{"id", feed}, {"now", kFeedNow}});
  EXPECT_EQ(keys_in(view, "new"), (std::vector<std::string>{"dead", "fresh"}));
  EXPECT_EQ(keys_in(view, "ignored"), (std::vector<std::string>{"ign"}));
  // Items of one due come in key order.
  EXPECT_EQ(keys_in(view, "linked"), (std::vector<std::string>{"done", "gone"}));
  EXPECT_EQ(view["linked"][0]["state"], "done");
  // The item is still in the calendar text but marked as cancelled there, which counts as missing.
  EXPECT_EQ(view["linked"][1]["missing"], true);
  // past, ignpast and the lecture (events not included) are hidden.
  EXPECT_EQ(view["counts"]["hidden"], 3);
  EXPECT_EQ(view["counts"]["done"], 1);
  // The linked section has two entries while this count is 1, so it can't be read as the length of
  // the section.
  EXPECT_EQ(view["counts"]["linked"], 1);
  EXPECT_EQ(view["counts"]["gone"], 1);

  value("feeds.update", {{"id", feed}, {"include_events", true}});
  view = value("feeds.items", {{"id", feed}, {"now", kFeedNow}});
  EXPECT_EQ(keys_in(view, "new"), (std::vector<std::string>{"dead", "event-12", "fresh"}));
  // The four unlinked items due on 20 March (dead, event-12, fresh and ign) fall before the new
  // limit and join past and ignpast, which makes 6 hidden. The linked items done and gone are not
  // among them.
  value("feeds.clear_older", {{"id", feed}, {"now", kFeedNow}, {"before", "2026-03-21T00:00:00"}});
  view = value("feeds.items", {{"id", feed}, {"now", kFeedNow}});
  EXPECT_TRUE(keys_in(view, "new").empty());
  EXPECT_EQ(view["counts"]["hidden"], 6);
}

// Both imports have the host cal.example.org, and the link of the first is recognised in the
// second by the shared item key. As long as the owner exists, the item is listed under elsewhere
// with the owner's id and name, so that it isn't offered as new a second time.
TEST_F(FeedsReconcileTest, LinkOwnedByAnotherImportShowsElsewhere) {
  std::vector<CalItem> items = {{"a1", "Essay", "20260310T170000Z"}};
  call("feeds.add", {{"url", kFeedUrl}, {"ics", calendar_text(items)}, {"now", kFeedNow}, {"max_feeds", 3}});
  std::string first = text("SELECT id FROM feeds");
  // A second import of the same host but another address, sharing the item.
  call("feeds.add", {{"url", "https://cal.example.org/other.ics"},
                     {"ics", calendar_text({{"a1", "Essay"}, {"b1", "Other"}, {"b2", "More"}})},
                     {"now", kFeedNow}});
  // Picks the import that isn't the first; this works because there are exactly two.
  std::string second = text("SELECT id FROM feeds WHERE id <> '" + first + "'");
  ASSERT_FALSE(second.empty());
  std::string task = add_task("Essay");
  link(first, "a1", task);
  Json view = value("feeds.items", {{"id", second}, {"now", kFeedNow}});
  EXPECT_EQ(keys_in(view, "elsewhere"), (std::vector<std::string>{"a1"}));
  EXPECT_EQ(view["elsewhere"][0]["linked_by"]["id"], first);
  EXPECT_EQ(view["elsewhere"][0]["linked_by"]["name"], "Term");

  // Once the owner is removed, the other import shows the link as its own and adopts it.
  call("feeds.remove", {{"id", first}});
  // The sync also writes the adoption: the link's feed_id changes from the removed import to this
  // one.
  CallOutput out = call(
      "feeds.sync",
      {{"id", second}, {"now", kFeedNow}, {"ics", calendar_text({{"a1", "Essay"}, {"b1", "Other"}, {"b2", "More"}})}});
  view = Json::parse(out.result);
  EXPECT_EQ(keys_in(view, "linked"), (std::vector<std::string>{"a1"}));
  EXPECT_EQ(text("SELECT feed_id FROM feed_links WHERE item_key = 'a1'"), second);
}

// With no calendar text to read, the linked section is built from link and task rows alone: title
// and due come from the task, uid from the link's item key, and kind is assignment. The new
// section stays empty because new items are known from the text only.
TEST_F(FeedsReconcileTest, WithoutDownloadLinkedEntriesComeFromTasks) {
  std::string feed = add_feed_id({{"a1", "Essay"}});
  std::string task = add_task("Essay from task", {{"due_at", "2026-03-10T18:00:00+01:00"}});
  link(feed, "zz", task, ", missing_since", ", '2026-02-01T00:00:00+00:00'");
  exec_sql_here("DELETE FROM meta WHERE key LIKE 'feed_%'");
  // The library also keeps entries in memory, so they are emptied along with the meta rows to
  // leave no parsed calendar behind.
  lib->feed_cache.entries.clear();
  Json view = value("feeds.items", {{"id", feed}, {"now", kFeedNow}});
  EXPECT_EQ(view["downloaded"], false);
  EXPECT_TRUE(view["calendar_name"].is_null());
  EXPECT_TRUE(view["new"].empty());
  ASSERT_EQ(view["linked"].size(), 1u);
  const Json& entry = view["linked"][0];
  EXPECT_EQ(entry["title"], "Essay from task");
  EXPECT_EQ(entry["uid"], "zz");
  EXPECT_EQ(entry["due"], "2026-03-10T18:00:00+01:00");
  EXPECT_EQ(entry["missing"], true);
  EXPECT_EQ(entry["kind"], "assignment");
}

// With all three follow_ columns at 0 the sync must leave the task alone and report the
// differences instead. The applied values match the first calendar text, so each change in the
// second text shows up: a new due in moved_due, a new title as renamed and a new description as
// description_changed.
TEST_F(FeedsReconcileTest, NotFollowingShowsMovedRenamedAndChangedDescription) {
  std::string feed = add_feed_id({{"a1", "Essay", "20260310T170000Z", "Old text"}});
  std::string task = add_task("Essay", {{"due_at", "2026-03-10T17:00:00+00:00"}});
  link(feed, "a1", task,
       ", applied_due, applied_title_hash, applied_description_hash, follow_due, follow_title, follow_description",
       ", '2026-03-10T17:00:00+00:00', '" + text_fnv1a_hex("Essay") + "', '" + text_fnv1a_hex("Old text") +
           "', 0, 0, 0");
  Json view = sync_value(feed, {{"a1", "Essay v2", "20260311T170000Z", "New text"}});
  EXPECT_EQ(view["updated"], 0);
  const Json& entry = view["linked"][0];
  EXPECT_EQ(entry["moved_due"], "2026-03-11T18:00:00+01:00");
  EXPECT_EQ(entry["renamed"], true);
  EXPECT_EQ(entry["description_changed"], true);
  EXPECT_EQ(view["counts"]["moved"], 1);
  EXPECT_EQ(task_row(task)["title"], "Essay");
}

// What the brief answer must hold: the whole answer with each item cut to the members a row
// reads, its task to four, and every null or false member of an item or its task left out.
Json cut_to_brief(Json whole) {
  static const std::set<std::string> item_keys{"key",   "summary",  "title",   "course",  "kind",
                                               "due",   "state",    "task",    "moved_due", "renamed",
                                               "description_changed", "missing", "linked_by"};
  static const std::set<std::string> task_keys{"id", "title", "due_at", "completed"};
  // Only null and false are dropped. An empty string or a zero stays, since neither equals the
  // JSON value false.
  auto cut = [](const Json& object, const std::set<std::string>& keys) {
    Json out = Json::object();
    for (const auto& [key, value] : object.items())
      if (keys.count(key) && !value.is_null() && value != Json(false)) out[key] = value;
    return out;
  };
  for (const char* section : {"new", "linked", "ignored", "elsewhere"})
    for (Json& item : whole[section]) {
      item = cut(item, item_keys);
      // The task is cut in a second pass because the first one copies it whole. The check is
      // needed as indexing an absent member would create it.
      if (item.contains("task")) item["task"] = cut(item["task"], task_keys);
    }
  return whole;
}

// The expected brief answer is derived from the whole one, so a member added to either form
// without the other shows up as a difference. The setup gives the comparison an item or link of
// every section, each note a linked entry can carry, and an entry without a calendar item.
TEST_F(FeedsReconcileTest, BriefItemsAreTheWholeOnesCut) {
  std::vector<CalItem> items = {{"a1", "Essay"}, {"b1", "Lab", "20260311T170000Z", "Old text"},
                                {"b2", "Quiz", "20260312"},  {"b3", "Skipped quiz"},
                                {"b4", "Done one"},          {"event-1", "Lecture [CS 101]"},
                                {"past", "Old quiz", "20260201T170000Z"}};
  call("feeds.add", {{"url", kFeedUrl}, {"ics", calendar_text({{"a1", "Essay"}})}, {"now", kFeedNow},
                     {"max_feeds", 3}});
  const std::string first = text("SELECT id FROM feeds");
  call("feeds.add", {{"url", "https://cal.example.org/other.ics"}, {"ics", calendar_text(items)}, {"now", kFeedNow}});
  const std::string feed = text("SELECT id FROM feeds WHERE id <> '" + first + "'");
  ASSERT_FALSE(feed.empty());
  value("feeds.update", {{"id", feed}, {"include_events", true}});
  // The link belongs to the first import, which puts a1 under elsewhere in the second.
  link(first, "a1", add_task("Essay"));
  const std::string lab = add_task("Lab", {{"due_at", "2026-03-11T17:00:00+00:00"}});
  // The applied values are set to differ from the item at once, so the notes appear without a
  // sync. The task's own due equals the item's, 11 March at 17:00 UTC, and moved_due is still
  // expected: the comparison is with the applied due of 10 March, not with the task.
  link(feed, "b1", lab,
       ", applied_due, applied_title_hash, applied_description_hash, follow_due, follow_title, follow_description",
       ", '2026-03-10T17:00:00+00:00', '" + text_fnv1a_hex("Lab draft") + "', '" + text_fnv1a_hex("Older text") +
           "', 0, 0, 0");
  ignore(feed, "b3");
  const std::string done = add_task("Done one");
  call("toggle_complete", {{"task_id", done}, {"now", kFeedNow}});
  link(feed, "b4", done);
  // No item has the key zz, so this entry can come from the link and its task alone.
  link(feed, "zz", add_task("Gone from the calendar", {{"due_at", "2026-03-10T18:00:00+01:00"}}), ", missing_since",
       ", '2026-02-01T00:00:00+00:00'");

  const Json args{{"id", feed}, {"now", kFeedNow}, {"tz", "Europe/Berlin"}};
  Json brief_args = args;
  brief_args["brief"] = true;
  // The order matters: the second round deletes the download, and nothing restores it.
  for (const bool downloaded : {true, false}) {
    SCOPED_TRACE(downloaded ? "downloaded" : "no download");
    if (!downloaded) {
      exec_sql_here("DELETE FROM meta WHERE key LIKE 'feed_%'");
      lib->feed_cache.entries.clear();
    }
    const Json whole = value("feeds.items", args);
    const CallOutput brief = call("feeds.items", brief_args);
    EXPECT_EQ(Json::parse(brief.result), cut_to_brief(whole));
    // Parsing hides differences in spacing and member order, so the raw text is also compared with
    // the same value written again by json_write.
    EXPECT_EQ(brief.result, json_write(Json::parse(brief.result))) << "written as the core writes a value";
    EXPECT_TRUE(brief.events.empty());
    if (downloaded) {
      // Every kind of entry and note is in the comparison.
      const Json view = Json::parse(brief.result);
      EXPECT_EQ(keys_in(view, "new"), (std::vector<std::string>{"event-1", "b2"}));
      EXPECT_EQ(keys_in(view, "ignored"), (std::vector<std::string>{"b3"}));
      EXPECT_EQ(keys_in(view, "elsewhere"), (std::vector<std::string>{"a1"}));
      // The entry without an item comes last, although its task is due a day before b1.
      EXPECT_EQ(keys_in(view, "linked"), (std::vector<std::string>{"b4", "b1", "zz"}));
      const Json& lab_entry = view["linked"][1];
      // A false note is left out of the brief form, so value with a default is used where indexing
      // a constant object would need the member to exist.
      EXPECT_EQ(lab_entry.value("renamed", false), true);
      EXPECT_EQ(lab_entry.value("description_changed", false), true);
      EXPECT_TRUE(lab_entry.contains("moved_due"));
      EXPECT_EQ(view["linked"][0]["task"].value("completed", false), true);
      EXPECT_EQ(view["linked"][2].value("missing", false), true);
      EXPECT_EQ(view["new"][0].value("kind", ""), "event");
      EXPECT_EQ(view["new"][0].value("course", ""), "CS 101");
      EXPECT_EQ(view["counts"]["hidden"], 1);
    }
  }
}

// Null and false both give the whole answer. Anything else that isn't a boolean is refused: 0 and
// 1 are not converted, nor is the word true as a string, and the refusal leaves the dump
// unchanged.
TEST_F(FeedsReconcileTest, BriefTakesOnlyATruthValue) {
  const std::string feed = add_feed_id({{"a1", "Essay"}});
  const Json whole = value("feeds.items", {{"id", feed}, {"now", kFeedNow}});
  for (const Json& off : {Json(nullptr), Json(false)})
    EXPECT_EQ(value("feeds.items", {{"id", feed}, {"now", kFeedNow}, {"brief", off}}), whole) << off;
  const std::string before = dump();
  for (const Json& bad : {Json("true"), Json(1), Json(0), Json::array({true}), Json::object()}) {
    const CoreError err = fail("feeds.items", {{"id", feed}, {"now", kFeedNow}, {"brief", bad}});
    EXPECT_EQ(err.kind, ErrorKind::BadArguments) << bad;
    EXPECT_EQ(err.text, "'brief' must be true or false") << bad;
  }
  EXPECT_EQ(dump(), before);
  // A removed import is refused as before.
  EXPECT_EQ(fail("feeds.items", {{"id", "nope"}, {"now", kFeedNow}, {"brief", true}}).text,
            "This calendar was removed");
}

// A link and an ignore mark on one item exclude each other, and the sync settles it in favour of
// the link by marking the ignore row as deleted. That row becomes dirty but keeps its old
// updated_at.
TEST_F(FeedsReconcileTest, IgnoreMarkOfLinkedItemIsRemovedKeepingItsStamp) {
  std::string feed = add_feed_id({{"a1", "Essay"}});
  std::string task = add_task("Essay", {{"due_at", "2026-03-10T17:00:00+00:00"}});
  link(feed, "a1", task, ", applied_due", ", '2026-03-10T17:00:00+00:00'");
  std::string mark = ignore(feed, "a1");
  // Sets an old stamp and clears dirty, so that the check can tell a kept stamp from a new one and
  // a row marked by the sync from one that was dirty already.
  exec_sql_here("UPDATE feed_links SET updated_at = '2026-01-01T00:00:00.000Z', dirty = 0 WHERE id = '" + mark + "'");
  CallOutput out = sync(feed, {{"a1", "Essay"}});
  EXPECT_EQ(out.events, (Events{"changed", "undo_changed"}));
  // The parentheses are needed because the joining operator binds tighter than IS NOT NULL in
  // SQLite. The expected text reads as deleted, old stamp, dirty.
  EXPECT_EQ(text("SELECT (deleted_at IS NOT NULL) || '|' || updated_at || '|' || dirty FROM feed_links WHERE id = '" +
                 mark + "'"),
            "1|2026-01-01T00:00:00.000Z|1");
}

TEST_F(FeedsReconcileTest, TwoLinksToOneTaskSeeEachOthersWrites) {
  std::string feed = add_feed_id({{"a1", "Essay"}, {"a2", "Essay"}});
  std::string task = add_task("Essay");
  // Both links hold the hash of Essay. After the first has written Essay one, the title no longer
  // matches the second link's hash, so its follow_title goes to 0 and one update is counted. Had
  // the second link compared with the title read at the start, it would have overwritten the
  // first.
  link(feed, "a1", task, ", applied_title_hash", ", '" + text_fnv1a_hex("Essay") + "'");
  link(feed, "a2", task, ", applied_title_hash", ", '" + text_fnv1a_hex("Essay") + "'");
  Json view = sync_value(feed, {{"a1", "Essay one"}, {"a2", "Essay two"}});
  // The first link retitles the task; the second sees a title it did not apply and stops.
  EXPECT_EQ(task_row(task)["title"], "Essay one");
  // The inner query sorts by item key before the values are joined, so 1,0 means a1 still follows
  // and a2 does not.
  EXPECT_EQ(text("SELECT group_concat(follow_title, ',') FROM (SELECT follow_title FROM feed_links WHERE kind = "
                 "'link' ORDER BY item_key)"),
            "1,0");
  EXPECT_EQ(view["updated"], 1);
}

// Adding the task gives undo something to hold. Syncing the same text again must not cost the user
// that step.
TEST_F(FeedsReconcileTest, RefreshWithoutChangesReportsNothingAndKeepsUndo) {
  std::string feed = add_feed_id({{"a1", "Essay"}});
  add_task("Something");
  ASSERT_EQ(value("can_undo"), true);
  CallOutput out = sync(feed, {{"a1", "Essay"}});
  EXPECT_TRUE(out.events.empty());
  EXPECT_EQ(value("can_undo"), true);
}

TEST_F(FeedsReconcileTest, RefreshThatAdoptsALinkEmptiesUndo) {
  std::string feed = add_feed_id({{"a1", "Essay"}});
  std::string task = add_task("Essay", {{"due_at", "2026-03-10T17:00:00+00:00"}});
  std::string id = link(feed, "a1", task, ", applied_due, applied_title_hash",
                        ", '2026-03-10T17:00:00+00:00', '" + text_fnv1a_hex("Essay") + "'");
  // A link without an import is free to be adopted. Its applied values match the task, so the
  // adoption is the change this test looks for.
  exec_sql_here("UPDATE feed_links SET feed_id = NULL WHERE id = '" + id + "'");
  ASSERT_EQ(value("can_undo"), true);
  CallOutput out = sync(feed, {{"a1", "Essay"}});
  // No task was written, so tasks_changed is absent, yet the changed link row is enough to empty
  // undo.
  EXPECT_EQ(out.events, (Events{"changed", "undo_changed"}));
  EXPECT_EQ(value("can_undo"), false);
  EXPECT_EQ(text("SELECT feed_id FROM feed_links WHERE id = '" + id + "'"), feed);
}

// Covers three kinds of failure: text that is no calendar, a missing argument, and a database
// error in the middle of the writes. After each the rows must be as before and undo must still be
// available.
TEST_F(FeedsReconcileTest, FailedRefreshLeavesEverythingAsItWas) {
  std::string feed = add_feed_id({{"a1", "Essay"}});
  std::string task = add_task("Essay", {{"due_at", "2026-03-10T17:00:00+00:00"}});
  link(feed, "a1", task, ", applied_due", ", '2026-03-10T17:00:00+00:00'");
  std::string before = dump();
  std::string feeds_before = text("SELECT group_concat(id || name || url, ',') FROM feeds");
  CoreError err = fail("feeds.sync", {{"id", feed}, {"now", kFeedNow}, {"ics", "no calendar here"}});
  EXPECT_EQ(err.text, "This link doesn't lead to a calendar feed");
  err = fail("feeds.sync", {{"id", feed}, {"now", kFeedNow}});
  EXPECT_EQ(err.kind, ErrorKind::BadArguments);
  EXPECT_EQ(err.text, "missing string argument 'ics'");
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(text("SELECT group_concat(id || name || url, ',') FROM feeds"), feeds_before);
  EXPECT_EQ(value("can_undo"), true);

  // A failure after the new text and state were written takes them back too.
  exec_sql_here("CREATE TRIGGER refuse_links BEFORE UPDATE ON feed_links BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // Taken again so that the comparison starts from the state with the trigger in place.
  before = dump();
  err = fail("feeds.sync", {{"id", feed}, {"now", kFeedNow}, {"ics", calendar_text({{"a1", "Essay v2"}})}});
  EXPECT_NE(err.text.find("refused"), std::string::npos) << err.text;
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(value("can_undo"), true);
}

}  // namespace
}  // namespace orvane
