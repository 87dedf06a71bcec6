// Undo groups and the history: the signals in and out of groups, nesting, groups that change
// nothing, failures on every side of a group, the step limit and the raw table snapshot.
#include <stdexcept>

#include "tests/support/test_store_support.h"

using namespace store_testing;

namespace {

// Runs a store through commands, groups, undo and redo, and compares what each returns with the
// signal names a SignalLog gathered. Each take() empties the log, so a check sees only what was
// fired since the one before. Tests that open a fake_core::Scope instead script the answer of a
// named call or make a coming call fail, and then read back which calls were sent.
class StoreUndoTest : public StoreFixture {};

TEST_F(StoreUndoTest, ASingleCommandIsOneStepThatUndoesAndRedoes) {
  store::Store s;
  SignalLog log(s);
  EXPECT_EQ(s.undo(), std::nullopt);
  EXPECT_EQ(s.redo(), std::nullopt);
  EXPECT_EQ(s.undo_label(), std::nullopt);
  EXPECT_EQ(s.redo_label(), std::nullopt);
  EXPECT_FALSE(s.can_undo());
  EXPECT_EQ(log.take(), Names{});

  s.add_genre("Errands");
  EXPECT_EQ(log.take(), (Names{"genres_changed", "changed", "undo_changed"}));
  EXPECT_EQ(s.undo_label(), "Add list");
  EXPECT_TRUE(s.can_undo());
  EXPECT_FALSE(s.can_redo());

  EXPECT_EQ(s.undo(), "Add list");
  // Undo and redo announce tasks_changed as well, although only a list came or went; the command
  // itself named just genres_changed.
  EXPECT_EQ(log.take(), (Names{"genres_changed", "tasks_changed", "changed", "undo_changed"}));
  // A new library already holds two lists, so the counts here go from 2 to 3 with the addition,
  // back to 2, and to 3 again.
  EXPECT_EQ(s.genres().size(), 2u);
  EXPECT_EQ(s.redo_label(), "Add list");
  EXPECT_TRUE(s.can_redo());
  EXPECT_FALSE(s.can_undo());

  EXPECT_EQ(s.redo(), "Add list");
  EXPECT_EQ(log.take(), (Names{"genres_changed", "tasks_changed", "changed", "undo_changed"}));
  EXPECT_EQ(s.genres().size(), 3u);

  // A new step forgets what could be redone.
  EXPECT_EQ(s.undo(), "Add list");
  s.add_genre("Other");
  EXPECT_FALSE(s.can_redo());
  // Drops the signals of the undo and the addition, so the next check proves that the refused redo
  // itself fires nothing.
  log.take();
  EXPECT_EQ(s.redo(), std::nullopt);
  EXPECT_EQ(log.take(), Names{});
}

TEST_F(StoreUndoTest, ClearUndoEmptiesBothStacksAndAlwaysSignals) {
  store::Store s;
  SignalLog log(s);
  s.clear_undo();
  EXPECT_EQ(log.take(), Names{"undo_changed"});
  s.add_genre("A");
  s.add_genre("B");
  // Leaves one step on each stack, A to undo and B to redo, so the clear has both to empty.
  s.undo();
  log.take();
  s.clear_undo();
  EXPECT_EQ(log.take(), Names{"undo_changed"});
  EXPECT_FALSE(s.can_undo());
  EXPECT_FALSE(s.can_redo());
}

TEST_F(StoreUndoTest, NestedGroupsMakeOneStepUnderTheOuterLabel) {
  store::Store s;
  SignalLog log(s);
  std::vector<Names> inside;
  s.undo_group("Outer", [&] {
    s.undo_group("Inner", [&] {
      s.add_genre("One");
      inside.push_back(log.take());
    });
    inside.push_back(log.take());  // the inner close fires nothing
    s.add_genre("Two");
    inside.push_back(log.take());
  });
  // No entry holds undo_changed: data signals go out at once inside a group, while the history
  // signal waits for the outermost close.
  EXPECT_EQ(inside, (std::vector<Names>{{"genres_changed", "changed"}, {}, {"genres_changed", "changed"}}));
  EXPECT_EQ(log.take(), Names{"undo_changed"});
  EXPECT_EQ(s.undo_label(), "Outer");
  EXPECT_EQ(s.undo(), "Outer");
  EXPECT_EQ(s.genres().size(), 2u);  // both additions reverted by one undo
  EXPECT_FALSE(s.can_undo());
}

TEST_F(StoreUndoTest, AGroupThatChangesNothingRecordsNothingAndKeepsTheRedoStack) {
  store::Store s;
  s.add_genre("A");
  s.add_genre("B");
  // Leaves "B" redoable; a recorded step would drop it, as any new command does.
  s.undo();
  SignalLog log(s);
  s.undo_group("Look only", [&] { s.genres(); });
  EXPECT_EQ(log.take(), Names{});
  EXPECT_EQ(s.undo_label(), "Add list");
  EXPECT_EQ(s.redo(), "Add list");
}

TEST_F(StoreUndoTest, AGroupWithAnEmptyLabelRecordsAnEmptyLabel) {
  store::Store s;
  s.undo_group("", [&] { s.add_genre("A"); });
  // Compared as an optional, because an empty label is a real step and differs from nullopt, which
  // means there is none.
  EXPECT_EQ(s.undo_label(), std::optional<std::string>(""));
}

TEST_F(StoreUndoTest, ABodyFailureStillClosesTheGroupAndThenPropagates) {
  store::Store s;
  SignalLog log(s);
  EXPECT_THROW(s.undo_group("Import backup",
                            [&] {
                              s.add_genre("Kept");
                              throw std::logic_error("body failed");
                            }),
               std::logic_error);
  // undo_changed comes last and only from the close, which shows that the group was closed on the
  // way out of the exception.
  EXPECT_EQ(log.take(), (Names{"genres_changed", "changed", "undo_changed"}));
  // The work done before the throw is kept, not rolled back: two lists at the start and "Kept".
  EXPECT_EQ(s.genres().size(), 3u);
  EXPECT_EQ(s.undo_label(), "Import backup");
  // The group is closed: the next command records its own step.
  s.add_genre("After");
  EXPECT_EQ(s.undo_label(), "Add list");
}

TEST_F(StoreUndoTest, AFailedCommandInsideAGroupLeavesTheGroupOpen) {
  store::Store s;
  s.undo_group("Two lists", [&] {
    s.add_genre("One");
    // The error is caught within the body, so undo_group never sees it and "Two" still joins the
    // same step.
    EXPECT_THROW(s.add_genre("   "), orvane_core::ValueError);
    s.add_genre("Two");
  });
  EXPECT_EQ(s.undo(), "Two lists");
  EXPECT_EQ(s.genres().size(), 2u);
  EXPECT_FALSE(s.can_undo());
}

TEST_F(StoreUndoTest, TheGroupSendsBeginAndEndAndFiresOnlyWhenAStepWasRecorded) {
  // Declared before the store, so the fake is in place when the store is built and is destroyed
  // after it.
  fake_core::Scope fake;
  store::Store s;
  SignalLog log(s);
  struct Case {
    const char* answer;
    Names fired;
  } cases[] = {{"false", {}}, {"true", {"undo_changed"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Both rows can the same signal name, so only the answer differs: with "false" the name is
    // listed and still not fired.
    fake.control.canned["undo.end"] = {c.answer, {"undo_changed"}};
    fake.control.log.clear();
    s.undo_group("Move task", [&] {});
    EXPECT_EQ(calls(), (Names{"call undo.begin", "call undo.end"}));
    EXPECT_EQ(fake_core::last_args("undo.begin"), "{\"label\": \"Move task\"}");
    EXPECT_EQ(fake_core::last_args("undo.end"), "{}");
    EXPECT_EQ(log.take(), c.fired);
  }
}

TEST_F(StoreUndoTest, AFailedOpenRunsNoBodyAndSendsNoClose) {
  fake_core::Scope fake;
  store::Store s;
  fake.control.log.clear();
  // The count starts from here, so 1 means the very next call, which is undo.begin.
  fake.control.fail_at["call"] = 1;
  bool ran = false;
  EXPECT_EQ(error_of([&] { s.undo_group("G", [&] { ran = true; }); }), "sqlite: injected call failure");
  EXPECT_FALSE(ran);
  // The failed call is logged too; the missing undo.end is what shows that no close was sent.
  EXPECT_EQ(calls(), Names{"call undo.begin"});
}

TEST_F(StoreUndoTest, AFailedCloseReplacesTheBodysFailureAndFiresNothing) {
  fake_core::Scope fake;
  store::Store s;
  SignalLog log(s);
  std::string message = error_of([&] {
    s.undo_group("G", [&] {
      // Set inside the body because the open must succeed first; set any earlier, it would hit
      // undo.begin.
      fake.control.fail_at["call"] = 1;  // the next call is the close
      throw std::logic_error("body failed");
    });
  });
  EXPECT_EQ(message, "sqlite: injected call failure");
  EXPECT_EQ(log.take(), Names{});
}

TEST_F(StoreUndoTest, OnlyTheOutermostCloseIsToldAndEveryWayOutOfAGroupEndsIt) {
  fake_core::Scope fake;
  store::Store s;
  int closed = 0;
  QObject::connect(&s, &store::Store::undo_group_closed, [&] { ++closed; });
  // With "false" no step is recorded, so the count below depends on the group ending and not on
  // the history changing.
  fake.control.canned["undo.end"] = {"false", {}};
  s.undo_group("outer", [&] {
    EXPECT_TRUE(s.undo_group_open());
    s.undo_group("inner", [&] { EXPECT_TRUE(s.undo_group_open()); });
    EXPECT_TRUE(s.undo_group_open()) << "the outer group is still open";
    EXPECT_EQ(closed, 0);
  });
  EXPECT_FALSE(s.undo_group_open());
  EXPECT_EQ(closed, 1) << "also when nothing was recorded";

  fake.control.fail_at["call"] = 1;  // the open fails: no group, nothing to tell
  EXPECT_FALSE(error_of([&] { s.undo_group("G", [] {}); }).empty());
  EXPECT_EQ(closed, 1);

  (void)error_of([&] {
    s.undo_group("G", [&] { fake.control.fail_at["call"] = 1; });  // the close fails
  });
  EXPECT_FALSE(s.undo_group_open());
  // A failed close still ends the group and tells it once, taking the count from 1 to 2; the
  // failed open before it added nothing.
  EXPECT_EQ(closed, 2);
}

TEST_F(StoreUndoTest, TheHistoryKeepsAHundredSteps) {
  store::Store s;
  // One addition more than the limit, so exactly one step, that of "List 0", has to go.
  for (int i = 0; i < 101; ++i) s.add_genre("List " + std::to_string(i));
  int undone = 0;
  while (s.undo()) ++undone;
  // The loop stops at the first nullopt. The 100 undos take back "List 100" down to "List 1",
  // which leaves the two starting lists and "List 0".
  EXPECT_EQ(undone, 100);
  EXPECT_EQ(s.genres().size(), 3u);  // the first addition fell off the history
}

TEST_F(StoreUndoTest, SnapshotListsEveryRowOfThreeTables) {
  store::Store s;
  auto snap = s._snapshot();
  ASSERT_EQ(snap.size(), 3u);
  const auto& genres = snap.at("genres");
  ASSERT_EQ(genres.rows.size(), 2u);
  EXPECT_EQ(genres.columns.front(), "id");
  EXPECT_NE(std::find(genres.columns.begin(), genres.columns.end(), "deleted_at"), genres.columns.end());
  EXPECT_EQ(genres.rows[0].size(), genres.columns.size());
  EXPECT_TRUE(snap.at("tasks").rows.empty());
  EXPECT_FALSE(snap.at("tasks").columns.empty());
  EXPECT_TRUE(snap.at("strikes").rows.empty());
  EXPECT_FALSE(snap.at("strikes").columns.empty());

  auto gone = s.add_genre("Gone");
  s.delete_genre(gone.id);
  // Taken by value, so the rows don't depend on how long the snapshot they come from lives.
  auto after = s._snapshot().at("genres");
  ASSERT_EQ(after.rows.size(), 3u);  // the soft-deleted list is still there
  std::vector<std::string> ids;
  // Cell 0 is the id because "id" was checked to be the first column; std::get throws if the cell
  // holds another type.
  for (const auto& row : after.rows) ids.push_back(std::get<std::string>(row[0]));
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_NE(std::find(ids.begin(), ids.end(), gone.id), ids.end());
}

}  // namespace
