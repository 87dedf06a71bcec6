// The toast texts of a deletion, an undo and a redo; titles are cut by code points.
#include <gtest/gtest.h>

#include "rules/action_toasts.h"

namespace {

TEST(ActionToasts, TheDeletedTitleIsCutAfter28CodePoints) {
  const QString emoji = QString::fromUtf8("🍎");  // two UTF-16 units, one code point
  struct Case {
    const char* name;
    QString title;
    QString shown;
  };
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
  for (const auto& none : {std::optional<std::string>(), std::optional<std::string>("")}) {
    EXPECT_EQ(action_toasts::undid(none), "Nothing to undo");
    EXPECT_EQ(action_toasts::redid(none), "Nothing to redo");
  }
}

// A failure reads as a reason a person can act on: the library's own words for a row that is
// gone carry its id, which never reaches the toast.
TEST(ActionToasts, AFailureIsSaidInPlainWordsWithoutTheLibrarysIds) {
  const QString what = QStringLiteral("Couldn't save the task");
  const std::vector<std::pair<std::string, QString>> cases = {
      {"sqlite: database or disk is full", "the disk is full"},
      {"No space left on device", "the disk is full"},
      {"attempt to write a readonly database", "the library can't be written to"},
      {"database is locked", "the library is busy"},
      {"genre_id '23490ee8-1c2d-4f5e-9a8b-7c6d5e4f3a21' names no list", "the list is no longer there"},
      {"That list no longer exists", "the list is no longer there"},
      {"task_id 'b1' names no task", "the task is no longer there"},
      {"That task no longer exists", "the task is no longer there"},
      {"Task title is required\nmore detail", "Task title is required"},
      {"", "an unknown error"},
  };
  for (const auto& [message, why] : cases) {
    SCOPED_TRACE(message);
    EXPECT_EQ(action_toasts::failed(what, message), what + QStringLiteral(": ") + why);
  }
}

}  // namespace
