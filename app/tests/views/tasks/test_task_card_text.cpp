// The card's notes texts, the soft wrap of long runs and the density switch, in code points.
#include <gtest/gtest.h>

#include <QString>

#include "views/tasks/task_card_text.h"

namespace {

using task_card::notes_expanded;
using task_card::notes_preview;
using task_card::soft_wrap;

// Marks a cut text in the expected values, and is added on top of the length limit: 250 letters
// become 200 letters plus this one character.
const QString ELL = QString(QChar(0x2026));
// A zero-width space shows nothing but lets a line break there, so soft_wrap can split a run
// without changing how it reads.
const QString ZWSP = QString(QChar(0x200B));
const QString FACE = QString::fromUcs4(U"\U0001F600");  // one code point, two UTF-16 units

QString times(const QString& s, int n) { return s.repeated(n); }
// A run without spaces or punctuation, which forces a hard cut at the limit.
QString letters(int n) { return QString(n, QLatin1Char('a')); }

// Words of four letters and a space, cut to exactly `n` characters (ending on a letter).
QString words(int n) {
  // Two spare repeats make sure the text is long enough before the cut: for 201 that is 42 words,
  // or 210 characters.
  QString s = times(QStringLiteral("word "), n / 5 + 2).left(n);
  // When n is a multiple of 5 the cut ends on a space, which trimming could drop. Replacing it
  // keeps the length at exactly n.
  if (s.endsWith(QLatin1Char(' '))) s[s.size() - 1] = QLatin1Char('x');
  return s;
}

// The preview joins lines, squeezes whitespace and shows up to two sentences, within 200
// characters. The flag tells whether anything was left out.
TEST(NotesPreview, Table) {
  const QString s79 = letters(78) + QStringLiteral(".");
  // One character more than the text above: a first sentence of 80 stands alone, while one of 79
  // still takes the second along.
  const QString s80 = letters(79) + QStringLiteral(".");
  const QString face79 = times(FACE, 78) + QStringLiteral(".");  // 79 characters, 157 units
  const QString w200 = words(200);
  // Character 200 is a space here, so the cut falls back to it and keeps 199 characters before the
  // ellipsis.
  const QString w201 = words(201);
  // With the double space squeezed this is 214 characters. The last space before the limit follows
  // ",;", and those marks must go too, leaving the 190 letters.
  const QString punct = letters(190) + QStringLiteral(",;  :") + letters(20);
  struct Case {
    std::optional<QString> notes;
    QString preview;
    bool more;
  } cases[] = {
      {std::nullopt, QString(), false},
      {QString(), QString(), false},
      {QStringLiteral(" \t\n "), QString(), false},
      {QStringLiteral("Buy milk."), QStringLiteral("Buy milk."), false},
      {QStringLiteral("Buy milk. Then eggs."), QStringLiteral("Buy milk. Then eggs."), false},
      {QStringLiteral("Buy milk. Then eggs. And bread."), QStringLiteral("Buy milk. Then eggs. ") + ELL, true},
      {QStringLiteral("First line\nsecond line"), QStringLiteral("First line second line"), false},
      {QStringLiteral("one\ntwo\nthree"), QStringLiteral("one two ") + ELL, true},
      {QStringLiteral("Buy\t\tmilk   now"), QStringLiteral("Buy milk now"), false},
      {QStringLiteral("Version 1.2.3 is out"), QStringLiteral("Version 1.2.3 is out"), false},
      {s79 + QStringLiteral(" Second."), s79 + QStringLiteral(" Second."), false},
      {s80 + QStringLiteral(" Second."), s80 + QStringLiteral(" ") + ELL, true},
      {face79 + QStringLiteral(" Second."), face79 + QStringLiteral(" Second."), false},
      {w200, w200, false},
      {w201, w201.left(w201.left(200).lastIndexOf(QLatin1Char(' '))) + ELL, true},
      {punct, letters(190) + ELL, true},
      {letters(250), letters(200) + ELL, true},
      {times(FACE, 250), times(FACE, 200) + ELL, true},
  };
  for (const Case& c : cases) {
    const auto [preview, more] = notes_preview(c.notes);
    EXPECT_EQ(preview, c.preview) << c.notes.value_or(QStringLiteral("<none>")).left(40).toStdString();
    EXPECT_EQ(more, c.more) << c.notes.value_or(QStringLiteral("<none>")).left(40).toStdString();
  }
}

// Unlike the preview, the expanded text keeps its inner line breaks and indents and loses only the
// outer whitespace. The limit of 5000 counts code points, so 5000 faces stay whole although they
// fill 10000 units.
TEST(NotesExpanded, KeepsUpToTheLimitAndCutsAtASpaceAfterIt) {
  const QString hint = ELL + QStringLiteral("\n\nDouble-click to read the rest.");
  const QString w5000 = words(5000);
  const QString w5001 = words(5001);
  // The last space within the first 5000 characters is at index 4999, so 4999 characters are kept
  // ahead of the hint.
  const QString kept = w5001.left(5000).left(w5001.left(5000).lastIndexOf(QLatin1Char(' ')));
  struct Case {
    std::optional<QString> notes;
    QString want;
  } cases[] = {
      {std::nullopt, QString()},
      {QStringLiteral("  \n "), QString()},
      {QStringLiteral("  Line one\n\n  line two  "), QStringLiteral("Line one\n\n  line two")},
      {w5000, w5000},
      {w5001, kept + hint},
      {letters(4990) + QStringLiteral(" \t ") + letters(20), letters(4990) + hint},
      {letters(5001), letters(5000) + hint},
      {times(FACE, 5000), times(FACE, 5000)},
      {times(FACE, 5001), times(FACE, 5000) + hint},
  };
  for (const Case& c : cases)
    EXPECT_EQ(notes_expanded(c.notes), c.want) << c.notes.value_or(QStringLiteral("<none>")).size();
}

// A run of 24 or more characters without a space gets a break after each 16 plain ones and after
// each punctuation mark, but none at its end: 32 letters take one break, 33 take two, and 24
// slashes take 23. Runs of 23 stay untouched.
TEST(SoftWrap, BreaksLongRunsOnly) {
  struct Case {
    QString text;
    QString want;
  } cases[] = {
      {QString(), QString()},
      {QStringLiteral("short words stay as they are"), QStringLiteral("short words stay as they are")},
      {letters(23), letters(23)},
      {letters(24), letters(16) + ZWSP + letters(8)},
      {letters(32), letters(16) + ZWSP + letters(16)},
      {letters(33), letters(16) + ZWSP + letters(16) + ZWSP + letters(1)},
      {QStringLiteral("see ") + letters(24) + QStringLiteral(" ok"),
       QStringLiteral("see ") + letters(16) + ZWSP + letters(8) + QStringLiteral(" ok")},
      {times(QStringLiteral("/"), 24), times(QStringLiteral("/") + ZWSP, 23) + QStringLiteral("/")},
      {QStringLiteral("https://example.com/a?b=c&d=e"),
       QStringLiteral("https:\u200B/\u200B/\u200Bexample.\u200Bcom/\u200Ba?\u200Bb=\u200Bc&\u200Bd=\u200Be")},
      {QStringLiteral("a#b_c-d|e\\f;g,h") + letters(10),
       QStringLiteral("a#\u200Bb_\u200Bc-\u200Bd|\u200Be\\\u200Bf;\u200Bg,\u200Bh") + letters(10)},
      {times(FACE, 23), times(FACE, 23)},
      {times(FACE, 24), times(FACE, 16) + ZWSP + times(FACE, 8)},
  };
  for (const Case& c : cases) EXPECT_EQ(soft_wrap(c.text), c.want) << c.text.toStdString();
}

// The density is global and carries over from case to case, so "Compact" right after "compact"
// also proves that an unknown name resets to relaxed rather than leaving the old choice.
TEST(CardDensity, OnlyTheExactCompactTextSelectsCompact) {
  struct Case {
    std::optional<std::string> name;
    const task_card::CardDensity* want;
  } cases[] = {
      {"compact", &task_card::COMPACT}, {"Compact", &task_card::RELAXED}, {" compact", &task_card::RELAXED},
      {"relaxed", &task_card::RELAXED}, {"", &task_card::RELAXED},        {std::nullopt, &task_card::RELAXED},
  };
  for (const Case& c : cases) {
    task_card::set_density(c.name);
    // Comparing addresses shows that density() hands out the constant itself and not an equal
    // copy.
    EXPECT_EQ(&task_card::density(), c.want) << c.name.value_or("<none>");
  }
  // Puts the shared density back to relaxed, so tests that run later in this process do not
  // inherit a choice made here.
  task_card::set_density(std::nullopt);
  // If both densities held equal values, the check after this one could not tell them apart.
  EXPECT_NE(task_card::RELAXED, task_card::COMPACT);
  EXPECT_EQ(task_card::density(), task_card::RELAXED);
}

}  // namespace
