// The keyboard shortcut table: its groups, the key text people see on this platform, and the
// set of sequences the menu bar's shortcuts must all come from.
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QStringList>

#include <stdexcept>

#include "system/prefs.h"
#include "system/shortcuts.h"
#include "tests/system/test_prefs_support.h"

namespace {

// A library whose only stored preference is the search key (absent: none stored).
prefs_testing::ScopedReader search_key(std::optional<std::string> stored) {
  // The result must be kept in a named variable, because the previous hook returns as soon as it
  // is destroyed. ScopedReader can't be copied; it is built directly in the caller's variable. The
  // hook captures the text by value, since the parameter is gone by the time it is called.
  return prefs_testing::ScopedReader(
      [stored](const std::string& key) { return key == prefs::SEARCH_SHORTCUT_KEY ? stored : std::nullopt; });
}

const shortcuts::Shortcut& record(const std::vector<shortcuts::Group>& groups, const QString& action) {
  // The result refers into the caller's groups, so those must outlive it.
  for (const auto& g : groups)
    for (const auto& s : g.shortcuts)
      if (s.action == action) return s;
  throw std::runtime_error("no record " + action.toStdString());
}

TEST(Shortcuts, GroupsPutSearchFirstAndLeaveTheTableAlone) {
  const auto none = search_key(std::nullopt);
  const auto groups = shortcuts::groups();
  QStringList titles;
  for (const auto& g : groups) titles << g.title;
  EXPECT_EQ(titles, QStringList({"Search", "Tasks", "View", "Calendar", "Orvane", "Edit", "Lists"}));
  // With no key stored, the Search group is built from the default. It is not in the table, which
  // is why groups() has 7 entries and table() 6.
  EXPECT_EQ(groups[0].shortcuts, (std::vector<shortcuts::Shortcut>{{"Ctrl+Space", "Search, or add a task"}}));
  auto again = shortcuts::groups();
  EXPECT_EQ(again, groups);
  again[1].shortcuts.clear();  // a caller's copy, not the table
  EXPECT_EQ(shortcuts::table().size(), 6u);
  EXPECT_EQ(shortcuts::table()[0].shortcuts.size(), 3u);
  std::size_t records = 0;
  for (const auto& g : shortcuts::table()) records += g.shortcuts.size();
  EXPECT_EQ(records, 17u);
}

TEST(Shortcuts, DisplayShowsLabelsTheSheetKeysAndNativeText) {
  const auto none = search_key(std::nullopt);
  const auto groups = shortcuts::groups();
  // The cases cover each way a key text is chosen: a label, arrow signs, Enter for Return, the
  // sheet's own keys and the platform's text for the rest.
  const std::pair<const char*, QString> cases[] = {
      {"Close the new task form", "Esc"},
      {"Previous week or month", QStringLiteral(u"\u2190")},
      {"Next week or month", QStringLiteral(u"\u2192")},
      {"Add the task you're typing", "Enter"},
      {"Keyboard shortcuts", "Ctrl+Shift+?"},
      {"Redo", "Ctrl+Shift+Z"},
      {"Settings", "Ctrl+,"},
      {"Search, or add a task", "Ctrl+Space"},
  };
  for (const auto& [action, shown] : cases) EXPECT_EQ(shortcuts::display(record(groups, action)), shown) << action;
  // A label wins over the Return rule.
  EXPECT_EQ(shortcuts::display({"Return", "Confirm", "OK"}), "OK");
  EXPECT_EQ(shortcuts::native("ctrl+shift+e"), "Ctrl+Shift+E");
}

TEST(Shortcuts, ListedSequencesFollowTheSearchKeyAndCoverTheMenuBar) {
  // The key for New is asked from Qt, since standard keys depend on the platform.
  const QString new_task = QKeySequence(QKeySequence::New).toString(QKeySequence::PortableText);
  const QString menu_keys[] = {
      "Ctrl+,", "Ctrl+Q", "Ctrl+Z", "Ctrl+Shift+Z",          new_task, "Ctrl+I", "Ctrl+1", "Ctrl+2", "Ctrl+W",
      "Ctrl+M", "Ctrl+L", "Ctrl+O", shortcuts::SHEET_KEYS[0]};
  {
    const auto none = search_key(std::nullopt);
    const auto listed = shortcuts::listed_sequences();
    // The table's 17 records plus the search key make 18 different sequences.
    EXPECT_EQ(listed.size(), 18u);
    EXPECT_TRUE(listed.contains("Ctrl+Space"));
    for (const auto& key : menu_keys) EXPECT_TRUE(listed.contains(key)) << key.toStdString();
  }
  const auto changed = search_key("alt+k");
  const auto listed = shortcuts::listed_sequences();
  EXPECT_TRUE(listed.contains("Alt+K"));
  EXPECT_FALSE(listed.contains("Ctrl+Space"));
  EXPECT_EQ(listed.size(), 18u);
  const auto taken = search_key("ctrl+n");  // one of the table's keys collapses into its member
  // The newest hook is in force, over the one for "alt+k". Ctrl+N is already in the table, so the
  // set holds 17 and not 18.
  EXPECT_EQ(shortcuts::listed_sequences().size(), 17u);
}

}  // namespace
