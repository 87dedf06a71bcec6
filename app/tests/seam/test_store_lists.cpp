// List methods: what each sends, what it answers and fires, and what the core does with it.
#include "tests/support/test_store_support.h"

using namespace store_testing;
using corebridge::Json;

namespace {

class StoreListsTest : public StoreFixture {};

// One list as the core answers it, used as the canned reply for both add_genre and genre. The four
// window numbers all differ, so two members swapped while reading would show up in the comparison
// with the models::Genre at the end of the test.
const char* kListObject = R"({"id": "g2", "name": "Work", "color": "#4A9FFF", "sort_order": 1, "window_open": true,)"
                          R"( "win_x": 1, "win_y": 2, "win_w": 3, "win_h": 4})";

// Each case gives the command, the canned answer, the call, the exact JSON of its arguments, and a
// flag that is true for writes to the lists and false for the reads and for set_genre_window.
// Optional arguments that are not given cross as null instead of being left out, while an empty
// move_to crosses as an empty text and so stays distinct from null.
TEST_F(StoreListsTest, EachMethodSendsExactlyItsArguments) {
  fake_core::Scope fake;
  store::Store s;
  SignalLog log(s);
  const Names reported = {"genres_changed", "changed", "undo_changed"};
  const std::vector<SeamCase> cases = {
      // The lists come with the listing the store keeps.
      {"listing.keyed", R"({"at":1,"genres":[],"places":[],"tasks":[]})",
       [](auto& s) { EXPECT_TRUE(s.genres().empty()); }, "{}", false},
      {"genre", "null", [](auto& s) { EXPECT_EQ(s.genre("g1"), std::nullopt); }, R"({"genre_id": "g1"})", false},
      {"genre", "{}", [](auto& s) { EXPECT_EQ(s.genre("g1"), std::nullopt); }, R"({"genre_id": "g1"})", false},
      {"add_genre", kListObject, [](auto& s) { EXPECT_EQ(s.add_genre("Work").id, "g2"); },
       R"({"name": "Work", "color": null})", true},
      {"add_genre", kListObject, [](auto& s) { s.add_genre("Work", "#ABCDEF"); },
       R"({"name": "Work", "color": "#ABCDEF"})", true},
      {"update_genre", "null", [](auto& s) { s.update_genre("g1"); },
       R"({"genre_id": "g1", "name": null, "color": null})", true},
      {"update_genre", "null", [](auto& s) { s.update_genre("g1", {.color = "#111111"}); },
       R"({"genre_id": "g1", "name": null, "color": "#111111"})", true},
      {"delete_genre", "null", [](auto& s) { s.delete_genre("g1"); }, R"({"genre_id": "g1", "move_to": null})", true},
      {"delete_genre", "null", [](auto& s) { s.delete_genre("g1", {.move_to = ""}); },
       R"({"genre_id": "g1", "move_to": ""})", true},
      {"reorder_genres", "null",
       [](auto& s) {
         // The ids are out of alphabetical order on purpose: the order of the argument is the
         // message, so it must cross unsorted.
         s.reorder_genres({"b", "a"});
       },
       R"({"ids": ["b", "a"], "emit": true})", true},
      {"reorder_genres", "null", [](auto& s) { s.reorder_genres({}, false); }, R"({"ids": [], "emit": false})", true},
      {"set_genre_window", "null",
       [](auto& s) {
         // The fractions are cut towards zero: 10.9 is sent as 10 and -20.7 as -20, where rounding
         // down would give -21.
         s.set_genre_window("g1", true, std::vector<double>{10.9, -20.7, 400, 600});
       },
       R"({"genre_id": "g1", "open": true, "geometry": [10, -20, 400, 600]})", false},
      {"set_genre_window", "null", [](auto& s) { s.set_genre_window("g1", false, std::vector<double>{}); },
       R"({"genre_id": "g1", "open": false, "geometry": null})", false},
      {"set_genre_window", "null", [](auto& s) { s.set_genre_window("g1", false); },
       R"({"genre_id": "g1", "open": false, "geometry": null})", false},
  };
  expect_seam_cases(fake, s, log, reported, cases);
  // The record crosses whole.
  fake.control.canned["genre"] = {kListObject, {}};
  // Filled by position: id, name, colour, sort_order, window_open, then x, y, width and height. A
  // field put in the middle of models::Genre would shift these values.
  models::Genre expected{"g2", "Work", "#4A9FFF", 1, true, 1, 2, 3, 4};
  EXPECT_EQ(s.genre("g2"), expected);
}

// The geometry becomes whole numbers before the command is sent, so a number that cannot be
// converted throws on this side and the core never hears of it.
TEST_F(StoreListsTest, AGeometryThatIsNoNumberFailsBeforeAnythingIsSent) {
  fake_core::Scope fake;
  store::Store s;
  // Dropped here so that the empty call list at the end speaks of the two refused calls alone and
  // not of the store's opening.
  fake.control.log.clear();
  EXPECT_THROW(s.set_genre_window("g", true, std::vector<double>{std::nan(""), 0, 1, 1}), orvane_core::ValueError);
  // 1e300 is a finite number but far beyond a 64-bit integer, so it fails as an overflow, unlike
  // the NaN above, which has no integer value at all.
  EXPECT_THROW(s.set_genre_window("g", true, std::vector<double>{1e300, 0, 1, 1}), orvane_core::OverflowError);
  EXPECT_EQ(calls(), Names{});
}

TEST_F(StoreListsTest, AddGenreTrimsTheNameAndTakesTheFirstFreeColour) {
  store::Store s;
  SignalLog log(s);
  auto starters = s.genres();
  ASSERT_EQ(starters.size(), 2u);
  auto added = s.add_genre("  Errands \t");
  EXPECT_EQ(log.take(), (Names{"genres_changed", "changed", "undo_changed"}));
  EXPECT_EQ(added.name, "Errands");
  EXPECT_EQ(added.color, "#F06292");
  // Two lists stand before it at the start, so the new one goes to the end at place 2.
  EXPECT_EQ(added.sort_order, 2);
  EXPECT_FALSE(added.window_open);
  EXPECT_EQ(added.win_x, std::nullopt);
  EXPECT_EQ(s.genre(added.id), added);
  // A colour given by the caller is not checked against the palette, only cut: 40 characters go in
  // and the first 32 are kept.
  EXPECT_EQ(s.add_genre("Long", std::string(40, 'c')).color, std::string(32, 'c'));

  // Every palette colour taken, twelve lists: the colour at 12 mod 10.
  for (int i = 0; s.genres().size() < 12; ++i) s.add_genre("L" + std::to_string(i));
  EXPECT_EQ(s.add_genre("Twelfth").color, "#FFB74D");

  // Empties the log of what the added lists fired, so the next take holds only the signals from
  // inside the group.
  log.take();
  s.undo_group("Group", [&] {
    s.add_genre("Inside");
    // Compared with the single add above, undo_changed is missing: while the group is still open,
    // an add announces the data change but not a new undo step.
    EXPECT_EQ(log.take(), (Names{"genres_changed", "changed"}));
  });
}

TEST_F(StoreListsTest, BadNamesFailAndChangeNothing) {
  store::Store s;
  // A copy of the whole record, compared at the end to show that the refused rename left every
  // field as it was.
  auto list = s.genres().front();
  SignalLog log(s);
  struct Case {
    std::function<void()> run;
    const char* message;
  } cases[] = {
      {[&] { s.add_genre(" \t "); }, "List name is required"},
      {[&] { s.add_genre(std::string(201, 'n')); }, "List name is too long (200 characters at most)"},
      {[&] { s.update_genre(list.id, {.name = "   "}); }, "List name is required"},
      // 200 characters, each two UTF-16 units: the limit counts characters.
      {[&] {
         // Each turn adds one character of four UTF-8 bytes, so 201 turns make 201 characters in
         // 804 bytes, one character past the limit.
         std::string name;
         for (int i = 0; i < 201; ++i) name += "\xF0\x9F\x93\x9A";
         s.add_genre(name);
       },
       "List name is too long (200 characters at most)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(c.run), c.message);
    EXPECT_EQ(log.take(), Names{});
  }
  EXPECT_EQ(s.genres().size(), 2u);
  EXPECT_EQ(s.genre(list.id), list);
  EXPECT_FALSE(s.can_undo());
}

TEST_F(StoreListsTest, UpdateGenreKeepsWhatIsNotGivenAndRefusesListsThatAreGone) {
  store::Store s;
  auto list = s.add_genre("Home", "#000000");
  // The name is left unset in the argument, which means keep it; only the colour is written.
  s.update_genre(list.id, {.color = "#123456"});
  EXPECT_EQ(s.genre(list.id)->name, "Home");
  EXPECT_EQ(s.genre(list.id)->color, "#123456");
  // An empty colour counts as not given, so #123456 stays, while the name in the same call is
  // trimmed and stored.
  s.update_genre(list.id, {.name = " Garden ", .color = ""});
  EXPECT_EQ(s.genre(list.id)->name, "Garden");
  EXPECT_EQ(s.genre(list.id)->color, "#123456");

  s.delete_genre(list.id);
  // The add, the updates and the delete above can be undone; without clearing them, can_undo at
  // the end would be true whatever the refused update did.
  s.clear_undo();
  SignalLog log(s);
  EXPECT_EQ(error_of([&] { s.update_genre(list.id, {.name = "Back"}); }), "That list no longer exists");
  EXPECT_EQ(log.take(), Names{});
  EXPECT_EQ(s.genre(list.id), std::nullopt);
  EXPECT_FALSE(s.can_undo());
}

TEST_F(StoreListsTest, DeleteGenreMovesOrDeletesTheTasksAndRenumbers) {
  store::Store s;
  auto a = s.add_genre("A");
  auto b = s.add_genre("B");
  auto keep = s.add_task({.genre_id = a.id, .title = "moved"});
  auto drop = s.add_task({.genre_id = b.id, .title = "dropped"});
  auto first = s.genres().front();
  SignalLog log(s);

  // With move_to the tasks survive under the other list; the deletion of b below gives none, and
  // its task goes with it.
  s.delete_genre(a.id, {.move_to = first.id});
  EXPECT_EQ(log.take(), (Names{"genres_changed", "tasks_changed", "changed", "undo_changed"}));
  EXPECT_EQ(s.task(keep.id)->genre_id, first.id);
  s.delete_genre(b.id);
  log.take();
  EXPECT_EQ(s.task(drop.id), std::nullopt);
  EXPECT_EQ(s.tasks().size(), 1u);
  auto left = s.genres();
  ASSERT_EQ(left.size(), 2u);
  // Two of four lists are gone, and the two left are numbered 0 and 1 without gaps.
  for (std::size_t i = 0; i < left.size(); ++i) EXPECT_EQ(left[i].sort_order, static_cast<std::int64_t>(i));

  // An id that names no list removes nothing but still reports.
  s.delete_genre("no-such-list");
  // There is no undo_changed here, since a deletion that removed nothing leaves no step to undo.
  EXPECT_EQ(log.take(), (Names{"genres_changed", "tasks_changed", "changed"}));
  EXPECT_EQ(s.genres().size(), 2u);

  // Brings the library down to a single list, which is the state the refusal on the next line
  // needs.
  s.delete_genre(left[1].id);
  EXPECT_EQ(error_of([&] { s.delete_genre(left[0].id); }), "Keep at least one list");
}

TEST_F(StoreListsTest, DeleteGenreRefusesToMoveTasksAnywhereButALiveOtherList) {
  store::Store s;
  auto doomed = s.add_genre("Doomed");
  auto gone = s.add_genre("Gone");
  // Makes an id that once named a list. It is refused with the same message as an id that never
  // existed.
  s.delete_genre(gone.id);
  auto task = s.add_task({.genre_id = doomed.id, .title = "keep me"});
  auto before = s._snapshot();
  SignalLog log(s);
  struct Case {
    std::string move_to;
    const char* message;
  } cases[] = {
      {doomed.id, "Cannot move the tasks into the list being deleted"},
      {gone.id, "Cannot move the tasks into a deleted list"},
      {"no-such-list", "Cannot move the tasks into a deleted list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.move_to);
    EXPECT_EQ(error_of([&] { s.delete_genre(doomed.id, {.move_to = c.move_to}); }), c.message);
    EXPECT_EQ(log.take(), Names{});
  }
  // Comparing whole snapshots also catches a half-done deletion, such as tasks moved before the
  // target was checked.
  EXPECT_EQ(s._snapshot(), before);
  EXPECT_EQ(s.task(task.id)->genre_id, doomed.id);
}

TEST_F(StoreListsTest, ReorderGenresWritesTheOrderAndEmitOnlySilencesTheEvents) {
  store::Store s;
  auto g = s.genres();
  SignalLog log(s);
  // With emit false the order is still stored and still becomes an undo step, so undo_changed
  // fires; just genres_changed and changed are held back.
  s.reorder_genres({g[1].id, g[0].id}, false);
  EXPECT_EQ(log.take(), Names{"undo_changed"});
  EXPECT_EQ(s.genres().front().id, g[1].id);
  EXPECT_EQ(s.undo_label(), "Reorder lists");
  s.reorder_genres({g[0].id, g[1].id});
  EXPECT_EQ(log.take(), (Names{"genres_changed", "changed", "undo_changed"}));
  EXPECT_EQ(s.genres().front().id, g[0].id);
}

TEST_F(StoreListsTest, ListsWithEqualPlacesSortByNameBytes) {
  store::Store s;
  auto alpha = s.add_genre("alpha");
  auto zeta = s.add_genre("Zeta");
  // An order naming a single list puts that list at place 0 and does not push the others aside, so
  // the two calls leave both lists there and the name has to decide.
  s.reorder_genres({alpha.id});
  s.reorder_genres({zeta.id});  // both now at place 0
  std::vector<std::string> ids;
  for (const auto& g : s.genres()) ids.push_back(g.id);
  auto z = std::find(ids.begin(), ids.end(), zeta.id);
  auto a = std::find(ids.begin(), ids.end(), alpha.id);
  ASSERT_NE(z, ids.end());
  ASSERT_NE(a, ids.end());
  // Both iterators point into the same vector, so this compares positions. By bytes 'Z' (0x5A)
  // comes before 'a' (0x61); an order that ignores case would put alpha first.
  EXPECT_LT(z, a);
}

TEST_F(StoreListsTest, SetGenreWindowKeepsThePlaceUnlessGivenAndFiresNothing) {
  store::Store s;
  auto id = s.genres().front().id;
  SignalLog log(s);
  s.set_genre_window(id, true, std::vector<double>{10, 20, 400, 600});
  // No geometry is given, so closing the window changes the open flag alone and the place saved
  // above remains for the next opening.
  s.set_genre_window(id, false);
  auto g = *s.genre(id);
  EXPECT_FALSE(g.window_open);
  EXPECT_EQ((std::vector<std::optional<std::int64_t>>{g.win_x, g.win_y, g.win_w, g.win_h}),
            (std::vector<std::optional<std::int64_t>>{10, 20, 400, 600}));
  // An empty geometry means the same as none: the window opens and keeps its width of 400.
  s.set_genre_window(id, true, std::vector<double>{});
  EXPECT_TRUE(s.genre(id)->window_open);
  EXPECT_EQ(s.genre(id)->win_w, 400);
  EXPECT_EQ(error_of([&] {
              s.set_genre_window(id, false, std::vector<double>{1, 2, 3});
            }),
            "geometry must have four numbers");
  // The refused call asked for a closed window, so a flag that is still true shows that no part of
  // it was written.
  EXPECT_TRUE(s.genre(id)->window_open);
  EXPECT_EQ(log.take(), Names{});
  EXPECT_FALSE(s.can_undo());
  s.set_genre_window("no-such-list", true);  // no failure
}

}  // namespace
