/*
 * Exercises the store's operations on lists: adding, editing, deleting, reordering, window
 * placement, and the upsert and tombstone calls. Each test runs named calls against the library
 * its fixture provides, then checks the returned JSON, the exact order of emitted events and the
 * undo label. Rows are also read back with plain SQL, since a deleted list stays in the table with
 * deleted_at set and no longer shows in the answers. Refused calls are checked by their error
 * text.
 */
#include <gtest/gtest.h>

#include "store_test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;

class Genres : public StoreTest {};

// The exact JSON text pins key order, nulls for a window never placed, and a boolean window_open.
// The second list is shown as School, but its id is derived from the name "Work", so changing that
// argument would change the id.
TEST_F(Genres, FreshLibraryHasTheStarterLists) {
  Json lists = value("genres");
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(
      json_write(lists[0]),
      R"({"color":"#FFB74D","id":")" + personal() +
          R"(","name":"Personal","sort_order":0,"win_h":null,"win_w":null,"win_x":null,"win_y":null,"window_open":false})");
  EXPECT_EQ(lists[1]["name"], "School");
  EXPECT_EQ(lists[1]["id"], school());
  EXPECT_EQ(school(), db_starter_list_id("Work"));
  // Looking up an unknown id answers null instead of failing.
  EXPECT_EQ(value("genre", {{"genre_id", "nope"}}), Json());
  EXPECT_EQ(value("genre", {{"genre_id", school()}})["color"], "#4A9FFF");
}

TEST_F(Genres, AddTrimsNamesPicksColoursAndAppends) {
  // Fixes the id the next new row receives, so that it can be named in the queries below.
  set_ids({"g1"});
  auto out = call("add_genre", {{"name", "  Uni  "}});
  EXPECT_EQ(out.events, (Events{"genres_changed", "changed", "undo_changed"}));
  Json g = Json::parse(out.result);
  EXPECT_EQ(g["id"], "g1");
  EXPECT_EQ(g["name"], "Uni");
  EXPECT_EQ(g["color"], "#F06292");  // the starters use the first and third palette colours
  EXPECT_EQ(g["sort_order"], 2);
  EXPECT_EQ(text("SELECT name FROM genres WHERE id = 'g1'"), "Uni");
  EXPECT_EQ(value("undo_label"), "Add list");

  // An overlong colour is cut to 32 characters, whereas an overlong name is refused.
  EXPECT_EQ(value("add_genre", {{"name", "Given"}, {"color", std::string(40, 'c')}})["color"], std::string(32, 'c'));
  // U+3000 is the ideographic space; trimming has to know it, or this name would pass as not
  // empty.
  EXPECT_EQ(fail("add_genre", {{"name", " \u3000 "}}).text, "List name is required");
  EXPECT_EQ(fail("add_genre", {{"name", std::string(201, 'x')}}).text,
            "List name is too long (200 characters at most)");
  EXPECT_EQ(fail("add_genre", {{"name", 3}}).display(), "bad arguments: missing string argument 'name'");
}

TEST_F(Genres, PaletteWrapsWhenEveryColourIsUsed) {
  // The positions become 0 and 10, so a position taken from the highest one would differ from one
  // taken from the number of lists.
  ASSERT_TRUE(conn().exec("UPDATE genres SET sort_order = sort_order * 10").ok());  // gaps in positions
  const char* colours[] = {"#F06292", "#81C784", "#BA68C8", "#4DD0E1", "#FF8A65",
                           "#A1887F", "#7986CB", "#AED581", "#123456", "#654321"};
  // Eight of these are the palette colours the starters leave free and two are outside it. That
  // uses up the palette and brings the count to 12 lists.
  for (const char* c : colours) call("add_genre", {{"name", c}, {"color", c}});
  Json g = value("add_genre", {{"name", "Thirteenth"}});
  EXPECT_EQ(g["color"], "#FFB74D");  // entry 12 % 10 of the palette
  // Twelve lists come before it, so it takes position 12 in spite of the gap made above.
  EXPECT_EQ(g["sort_order"], 12);
}

TEST_F(Genres, UpdateKeepsWhatIsNotGiven) {
  // An empty colour means keep the present one. The change events are still sent, but no undo step
  // is recorded.
  auto out = call("update_genre", {{"genre_id", personal()}, {"color", ""}});
  EXPECT_EQ(out.events, (Events{"genres_changed", "changed"}));  // nothing changed: no undo step
  EXPECT_EQ(text("SELECT name || color FROM genres WHERE id = '" + personal() + "'"), "Personal#FFB74D");
  out = call("update_genre", {{"genre_id", personal()}, {"name", " Home "}, {"color", "#000000"}});
  EXPECT_EQ(out.events, (Events{"genres_changed", "changed", "undo_changed"}));
  EXPECT_EQ(text("SELECT name || color FROM genres WHERE id = '" + personal() + "'"), "Home#000000");
  EXPECT_EQ(value("undo_label"), "Edit list");
  // A list that is not there, or no longer: the edit is refused, not taken as saved.
  EXPECT_EQ(fail("update_genre", {{"genre_id", "missing"}, {"name", "x"}}).display(), "That list no longer exists");
}

// The reschedule leaves a strike on the task, so the deletion has three kinds of rows to reach:
// the list, its tasks and their strikes.
TEST_F(Genres, DeleteWithoutTargetDeletesTasksAndStrikes) {
  std::string id = add_task("A", {{"due_at", "2026-03-02T09:00:00+01:00"}});
  call("reschedule_one_week", {{"task_id", id}});
  set_ids({"g3"});
  call("add_genre", {{"name", "Third"}});
  auto out = call("delete_genre", {{"genre_id", personal()}});
  EXPECT_EQ(out.events, (Events{"genres_changed", "tasks_changed", "changed", "undo_changed"}));
  // The result is only "1" if the name has been blanked and deleted_at has the form of a UTC time
  // with milliseconds. The title below is checked the same way.
  EXPECT_EQ(
      text("SELECT name || (deleted_at LIKE '____-__-__T__:__:__.___Z') FROM genres WHERE id = '" + personal() + "'"),
      "1");
  EXPECT_EQ(text("SELECT title || (deleted_at IS NOT NULL) FROM tasks"), "1");
  EXPECT_EQ(number("SELECT COUNT(*) FROM strikes WHERE deleted_at IS NULL"), 0);
  // The lists left behind are renumbered without a gap: the starter goes from 1 to 0 and g3 from 2
  // to 1.
  EXPECT_EQ(text("SELECT group_concat(sort_order, ',') FROM (SELECT sort_order FROM genres WHERE deleted_at IS NULL "
                 "ORDER BY sort_order)"),
            "0,1");
  EXPECT_EQ(text("SELECT sort_order FROM genres WHERE id = 'g3'"), "1");
  EXPECT_EQ(value("undo_label"), "Delete list");
}

// Only the live task moves. The one deleted earlier keeps its old list id, and the moved task's
// strike stays live, unlike in a deletion without a target.
TEST_F(Genres, DeleteMovesLiveTasksToTheTarget) {
  std::string live = add_task("Live", {{"due_at", "2026-03-02T09:00:00+01:00"}});
  std::string gone = add_task("Gone");
  call("delete_task", {{"task_id", gone}});
  call("reschedule_one_week", {{"task_id", live}});
  call("delete_genre", {{"genre_id", personal()}, {"move_to", school()}});
  EXPECT_EQ(text("SELECT genre_id FROM tasks WHERE id = '" + live + "'"), school());
  EXPECT_EQ(text("SELECT genre_id FROM tasks WHERE id = '" + gone + "'"), personal());
  EXPECT_EQ(number("SELECT COUNT(*) FROM strikes WHERE deleted_at IS NULL"), 1);
  EXPECT_EQ(number("SELECT sort_order FROM genres WHERE id = '" + school() + "'"), 0);
  // The other starter is already deleted, so this is the last live list.
  EXPECT_EQ(fail("delete_genre", {{"genre_id", school()}}).text, "Keep at least one list");
}

TEST_F(Genres, DeleteRefusesATargetThatWouldHideTheTasks) {
  set_ids({"g3", "g4"});
  call("add_genre", {{"name", "Third"}});
  call("add_genre", {{"name", "Fourth"}});
  call("delete_genre", {{"genre_id", "g4"}});
  add_task("A");
  // Taken after g4 is deleted, so the comparison at the end covers just the three refused calls.
  const std::string before = dump();
  auto self = fail("delete_genre", {{"genre_id", personal()}, {"move_to", personal()}});
  EXPECT_EQ(self.kind, ErrorKind::Value);
  EXPECT_EQ(self.text, "Cannot move the tasks into the list being deleted");
  auto deleted = fail("delete_genre", {{"genre_id", personal()}, {"move_to", "g4"}});
  EXPECT_EQ(deleted.text, "Cannot move the tasks into a deleted list");
  // An id that matches no list fails with a database error, not a value error, and must still
  // leave nothing written.
  EXPECT_EQ(fail("delete_genre", {{"genre_id", personal()}, {"move_to", "nowhere"}}).kind, ErrorKind::Sqlite);
  EXPECT_EQ(dump(), before);
}

// Only a JSON false silences the list events; 0 does not. The undo event is sent in both cases.
// Each call reverses the order left by the one before, so there is a real change to record.
TEST_F(Genres, ReorderEmitsUnlessEmitIsFalse) {
  auto quiet = call("reorder_genres", {{"ids", {school(), personal()}}, {"emit", false}});
  EXPECT_EQ(quiet.events, Events{"undo_changed"});
  EXPECT_EQ(value("genres")[0]["id"], school());
  EXPECT_EQ(value("undo_label"), "Reorder lists");
  auto loud = call("reorder_genres", {{"ids", {personal(), school()}}, {"emit", 0}});
  EXPECT_EQ(loud.events, (Events{"genres_changed", "changed", "undo_changed"}));
  // A null ids is accepted and answers null, while text or a list with a number in it is refused.
  EXPECT_EQ(call("reorder_genres", {{"ids", nullptr}}).result, "null");
  EXPECT_EQ(fail("reorder_genres", {{"ids", "x"}}).text, "'ids' must be a list");
  EXPECT_EQ(fail("reorder_genres", {{"ids", {"a", 1}}}).text, "'ids' must be a list of text");
}

TEST_F(Genres, WindowGeometry) {
  struct Case {
    Json geometry;
    const char* stored;  // window_open, x, y, w, h
  };
  // The rows share one list and run in order: null and an empty array keep the geometry stored by
  // the first row. Values are converted to whole numbers, so "20" gives 20, 30.9 gives 30 and true
  // gives 1. In the last row "a" is skipped and four numbers remain.
  const Case ok[] = {
      {Json::array({10, "20", 30.9, true}), "1,10,20,30,1"},
      {Json(), "1,10,20,30,1"},
      {Json::array(), "1,10,20,30,1"},
      {Json::array({1, "a", 2, 3, 4}), "1,1,2,3,4"},
  };
  for (const auto& c : ok) {
    auto out = call("set_genre_window", {{"genre_id", personal()}, {"open", true}, {"geometry", c.geometry}});
    EXPECT_TRUE(out.events.empty());
    EXPECT_EQ(text("SELECT window_open || ',' || win_x || ',' || win_y || ',' || win_w || ',' || win_h FROM genres "
                   "WHERE id = '" +
                   personal() + "'"),
              c.stored)
        << json_write(c.geometry);
  }
  // An array with content must yield four numbers. One holding just "a" yields none and is
  // refused, unlike the empty array above.
  for (const Json& bad : {Json::array({1, 2, 3}), Json::array({"a"})})
    EXPECT_EQ(fail("set_genre_window", {{"genre_id", personal()}, {"geometry", bad}}).text,
              "geometry must have four numbers");
  // Here 0 does count as false. Window changes leave no undo step, so the label is still null.
  call("set_genre_window", {{"genre_id", personal()}, {"open", 0}});
  EXPECT_EQ(number("SELECT window_open FROM genres WHERE id = '" + personal() + "'"), 0);
  EXPECT_EQ(value("undo_label"), Json());
}

TEST_F(Genres, UpsertRevivesAndCuts) {
  // Deletes the list first, so the upsert has to clear deleted_at on the existing row.
  call("tombstone_everything");
  EXPECT_EQ(value("genres"), Json::array());
  auto out = call(
      "upsert_genre",
      {{"genre",
        {{"id", personal()}, {"name", std::string(250, 'n')}, {"color", "#111111"}, {"sort_order", 5000000}}}});
  EXPECT_TRUE(out.events.empty());
  // Out-of-range values are cut here and not refused: 250 characters to 200, and position 5000000
  // to 1000000.
  EXPECT_EQ(text("SELECT length(name) || ',' || sort_order || ',' || (deleted_at IS NULL) FROM genres WHERE id = '" +
                 personal() + "'"),
            "200,1000000,1");
  // The fields may also be given directly, without the genre object around them. A negative
  // position is kept as it is.
  call("upsert_genre", {{"id", "new"}, {"name", "N"}, {"color", "c"}, {"sort_order", -3}});
  EXPECT_EQ(number("SELECT sort_order FROM genres WHERE id = 'new'"), -3);
  EXPECT_EQ(fail("upsert_genre", {{"id", "x"}, {"name", "N"}, {"color", "c"}, {"sort_order", 1.5}}).text,
            "missing integer argument 'sort_order'");
  EXPECT_EQ(value("can_undo"), false);
}

TEST_F(Genres, TombstoneEverythingThenEnsureLists) {
  add_task("A", {{"due_at", "2026-03-02T09:00:00+01:00"}});
  call("tombstone_everything");
  // Counts cannot be negative, so a sum of 0 means both are 0.
  EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL") +
                number("SELECT COUNT(*) FROM genres WHERE deleted_at IS NULL"),
            0);
  EXPECT_EQ(fail("update_genre", {{"genre_id", personal()}, {"name", "X"}}).display(), "That list no longer exists");
  // With no live list left, this brings the two starter lists back, Personal first.
  call("ensure_lists");
  Json lists = value("genres");
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0]["name"], "Personal");
}

}  // namespace
}  // namespace orvane
