// The sync tag's words and its colour, fixed until the owner restyles it.
#include <gtest/gtest.h>

#include <QApplication>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "widgets/sync_tag.h"

namespace {

// Checks the tag's wording and how its colour follows the theme. The accent is written into the
// style sheet when the tag is built, so the theme is applied first. A later theme change leaves
// the tag as it was until restyle() is called, which writes the sheet with the new accent.
class SyncTagTest : public look_test::LookTest {};

TEST_F(SyncTagTest, WordsAndRestyle) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  SyncTag tag;
  EXPECT_EQ(tag.text(), QString::fromUtf8("\xE2\x86\xBB Synced"));
  const QString sentence = QStringLiteral("Synced: the same on all your devices signed in to this account.");
  EXPECT_EQ(tag.toolTip(), sentence);
  EXPECT_EQ(tag.accessibleName(), sentence);
  EXPECT_EQ(tag.textFormat(), Qt::PlainText);
  EXPECT_EQ(tag.objectName(), "syncTag");

  const QString moon = QColor(theme::current_tokens().accent).name();
  EXPECT_TRUE(tag.styleSheet().contains("color: " + moon + ";"));
  theme::apply_theme(qApp, QStringLiteral("ember"));
  const QString ember = QColor(theme::current_tokens().accent).name();
  // If both themes had the same accent, a kept colour could not be told from a new one.
  ASSERT_NE(moon, ember);
  EXPECT_TRUE(tag.styleSheet().contains(moon)) << "kept until restyled";
  tag.restyle();
  EXPECT_EQ(tag.styleSheet(), "QLabel#syncTag { color: " + ember + "; background: transparent; border: 1px solid " +
                                  ember +
                                  "; border-radius: 7px; padding: 0px 6px; font-size: 10px; font-weight: 600; }");
}

}  // namespace
