// Splitting at every line boundary a feed's text may carry.
#include <gtest/gtest.h>

#include "rules/text_lines.h"

namespace {

// Checks that split_lines treats a boundary as the end of a line, not the start of another. So
// "a\n" gives one line, "\n" gives one empty line and empty text gives none. CR LF counts as one
// boundary, but LF CR counts as two, which is why "a\n\r" ends with an empty line.
TEST(TextLines, SplitsAtEveryBoundaryAndKeepsNone) {
  // Literals are broken after a \x escape because a hex escape swallows the hex digits that follow
  // it.
  const struct {
    QString text;
    QStringList lines;
  } cases[] = {
      {QString(), {}},
      {QStringLiteral("one"), {QStringLiteral("one")}},
      {QStringLiteral("a\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
      {QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
      {QStringLiteral("a\rb"), {QStringLiteral("a"), QStringLiteral("b")}},
      {QStringLiteral("a\n\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
      {QStringLiteral("a\r\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
      {QStringLiteral("a\n"), {QStringLiteral("a")}},
      {QStringLiteral("\n"), {QString()}},
      {QStringLiteral("a\n\r"), {QStringLiteral("a"), QString()}},
      {QString::fromUtf16(u"1\v2\f3\x1C" u"4\x1D" u"5\x1E" u"6\x85" u"7\u2028" u"8\u2029" u"9"),
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      // Other controls are text.
      {QString::fromUtf16(u"a\tb\x1F" u"c"), {QString::fromUtf16(u"a\tb\x1F" u"c")}},
  };
  for (const auto& c : cases) EXPECT_EQ(text_lines::split_lines(c.text), c.lines) << c.text.toStdString();
}

}  // namespace
