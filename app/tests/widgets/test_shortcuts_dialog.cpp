// The keyboard shortcuts sheet: columns balanced by rows, its width, the Done button, the
// current search key at every opening, and key text shown as it is.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "system/prefs.h"
#include "system/shortcuts.h"
#include "tests/look/look_test_support.h"
#include "tests/system/test_prefs_support.h"
#include "widgets/shortcuts_dialog.h"

namespace {

// Builds the shortcuts dialog over a plain window and reads back its columns, loads, labels and
// key caps. The groups come either from the standard table, with the stored search key supplied
// through a reader, or straight from the test. The reader has to be in place before the dialog is
// built, since the key's text is settled by then.
class ShortcutsSheet : public look_test::LookTest {
 protected:
  QWidget window_;
};

// The stored value is captured by copy because the reader outlives this call. Other keys read as
// not stored. Callers keep the result in a named local so that it stays in force while the dialog
// is built.
prefs_testing::ScopedReader search_key(std::optional<std::string> stored) {
  return prefs_testing::ScopedReader(
      [stored](const std::string& key) { return key == prefs::SEARCH_SHORTCUT_KEY ? stored : std::nullopt; });
}

TEST_F(ShortcutsSheet, TheStandardTableInTwoBalancedColumns) {
  const auto none = search_key(std::nullopt);
  ShortcutsDialog d(&window_);
  EXPECT_EQ(d.left_titles(), (QStringList{"Search", "View", "Orvane", "Lists"}));
  EXPECT_EQ(d.right_titles(), (QStringList{"Tasks", "Calendar", "Edit"}));
  EXPECT_EQ(d.left_load(), 17);
  EXPECT_EQ(d.right_load(), 15);
  EXPECT_EQ(d.width(), 640);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Keyboard Shortcuts"));
  EXPECT_TRUE(d.property("sheet").toBool());

  auto* done = d.findChild<QPushButton*>(QStringLiteral("primary"));
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->text(), QStringLiteral("Done"));
  EXPECT_TRUE(done->isDefault());
  // Counted from the table itself, so one cap per shortcut holds however many there are; the fixed
  // loads above do change when a shortcut is added.
  size_t rows = 0;
  for (const auto& g : shortcuts::groups()) rows += g.shortcuts.size();
  EXPECT_EQ(d.findChildren<KeyCap*>().size(), static_cast<qsizetype>(rows));

  d.show();
  QCoreApplication::processEvents();
  // An unset property gives an invalid QVariant, which differs from QVariant(false), so this also
  // fails if nothing set it.
  EXPECT_EQ(d.property("sheetHeading"), QVariant(false)) << "its own title is its heading";
  done->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(ShortcutsSheet, EachOpeningShowsTheCurrentSearchKey) {
  // Search heads the left column, so the first cap found is its key. The text is returned by value
  // and outlives the dialog.
  auto first_cap = [this] {
    ShortcutsDialog d(&window_);
    return d.findChildren<KeyCap*>().front()->text();
  };
  {
    const auto stored = search_key("alt+k");
    EXPECT_EQ(first_cap(), shortcuts::native(QStringLiteral("Alt+K")));
  }
  const auto changed = search_key("ctrl+shift+f");
  EXPECT_EQ(first_cap(), shortcuts::native(QStringLiteral("Ctrl+Shift+F")));
}

// Each group goes to the lighter column. A meets 0 against 0 and goes left, making 2; B goes
// right, making 2; C meets a tie again, goes left and adds 3 for its one row, giving 5 against 2.
TEST_F(ShortcutsSheet, TiesGoLeftEmptyGroupsWeighTwoAndTextIsPlain) {
  const std::vector<shortcuts::Group> groups = {
      {"A", {}},
      {"B", {}},
      {"C", {{"Ctrl+K", "<b>bold</b> action", "<i>cap</i>"}}},
  };
  ShortcutsDialog d(groups, &window_);
  EXPECT_EQ(d.left_titles(), (QStringList{"A", "C"}));
  EXPECT_EQ(d.right_titles(), (QStringList{"B"}));
  EXPECT_EQ(d.left_load(), 5);
  EXPECT_EQ(d.right_load(), 2);
  auto* cap = d.findChild<KeyCap*>();
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->text(), QStringLiteral("<i>cap</i>"));
  EXPECT_EQ(cap->textFormat(), Qt::PlainText);
  EXPECT_GE(cap->minimumWidth(), 34);
  for (QLabel* l : d.findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();

  ShortcutsDialog empty(std::vector<shortcuts::Group>{}, &window_);
  EXPECT_EQ(empty.width(), 640);
  EXPECT_TRUE(empty.left_titles().isEmpty());
}

}  // namespace
