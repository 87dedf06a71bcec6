// The toast texts of a deletion, an undo, a redo and a change not saved; titles are cut by code
// points.
#include <gtest/gtest.h>

#include "rules/action_toasts.h"

namespace {

// Pins the exact wording of the toasts: a deletion with its title cut to fit, an undo or redo with
// its step's name, and a failed save with its reason. Each test walks a table of inputs and
// compares whole strings, so a change of punctuation or spacing fails as well.
TEST(ActionToasts, TheDeletedTitleIsCutAfter28CodePoints) {
  const QString emoji = QString::fromUtf8("🍎");  // two UTF-16 units, one code point
  struct Case {
    const char* name;
    QString title;
    QString shown;
  };
  // The limit is 28 code points with the ellipsis counted in: 29 letters become 27 and the
  // ellipsis. 26 letters and two emoji are 28 code points but 30 UTF-16 units, so a count by units
  // would wrongly cut them. With three emoji, one is kept, since 26 + 1 = 27.
  const std::vector<Case> cases = {
      {"short", QStringLiteral("Buy milk"), QStringLiteral("Buy milk")},
      {"28 whole", QString(28, QLatin1Char('a')), QString(28, QLatin1Char('a'))},
      {"29 cut to 27", QString(29, QLatin1Char('a')), QString(27, QLatin1Char('a')) + QStringLiteral("…")},
      {"28 with emoji whole", QString(26, QLatin1Char('b')) + emoji + emoji,
       QString(26, QLatin1Char('b')) + emoji + emoji},
      {"emoji at the cut kept whole", QString(26, QLatin1Char('c')) + emoji + emoji + emoji,
       QString(26, QLatin1Char('c')) + emoji + QStringLiteral("…")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(action_toasts::deleted(c.title, QStringLiteral("Ctrl+Z")),
              QStringLiteral("Deleted “") + c.shown + QStringLiteral("” · Ctrl+Z to undo"));
  }
}

TEST(ActionToasts, UndoAndRedoNameTheStep) {
  EXPECT_EQ(action_toasts::undid("Add task"), "Undid · Add task");
  EXPECT_EQ(action_toasts::redid("Add task"), "Redid · Add task");
  // A missing name and an empty one both mean that there was no step.
  for (const auto& none : {std::optional<std::string>(), std::optional<std::string>("")}) {
    EXPECT_EQ(action_toasts::undid(none), "Nothing to undo");
    EXPECT_EQ(action_toasts::redid(none), "Nothing to redo");
  }
}

TEST(ActionToasts, AChangeNotSavedSaysWhyInPlainWords) {
  // Different wordings of one cause must end in the same reason. A text that matches no known
  // cause is shown up to its first line break, and an empty one gets a fallback.
  struct Case {
    const char* error;
    const char* why;
  } cases[] = {
      {"sqlite: database or disk is full", "the disk is full"},
      {"io: cannot write /d/velora.db-journal: No space left on device", "the disk is full"},
      {"sqlite: attempt to write a readonly database", "the library can't be written to"},
      {"io: cannot write /d/velora.db-journal: Permission denied", "the library can't be written to"},
      {"sqlite: database is locked", "the library is busy"},
      // A row a sync or another window removed meanwhile: the library's words carry its id.
      {"genre_id '23490ee8-1c2d-4f5e-9a8b-7c6d5e4f3a21' names no list", "the list is no longer there"},
      {"That list no longer exists", "the list is no longer there"},
      {"task_id 'b1' names no task", "the task is no longer there"},
      {"That task no longer exists", "the task is no longer there"},
      {"bad value\nat line 2", "bad value"},
      {"", "an unknown error"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(action_toasts::failed(QStringLiteral("Couldn't save the task"), c.error),
              QStringLiteral("Couldn't save the task: ") + QString::fromUtf8(c.why))
        << c.error;
}

}  // namespace
