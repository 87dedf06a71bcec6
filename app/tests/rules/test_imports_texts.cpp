// The Imports page's text rules: the record readers, soft breaks in long runs (by code points,
// never inside what draws as one), and the sync and due texts over a clock and zone of the test's.
#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

#include <string>
#include <vector>

#include "rules/imports_texts.h"
#include "tests/rules/test_timefmt_support.h"

namespace {

using corebridge::Json;
using imports_view::breakable;
using namespace timefmt_testing;

// Feeds literal records, strings and times to the imports_view text rules and compares what they
// return. The break tests read a result through `pieces`, which turns it into code point counts,
// so an expectation such as {16, 16, 5} shows where each break fell. The time tests fix the zone
// and the clock first, because the same instant reads differently in another zone or on another
// day.
QString ucs(std::u32string_view s) { return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())); }

// The pieces between inserted breaks, each as its number of code points.
std::vector<qsizetype> pieces(const QString& text) {
  // U+200B is the inserted break, but one already in the input separates pieces too. toUcs4 makes
  // a surrogate pair one element, and a lone surrogate also one.
  std::vector<qsizetype> out;
  for (const QString& piece : text.split(QChar(0x200B))) out.push_back(piece.toUcs4().size());
  return out;
}

using Pieces = std::vector<qsizetype>;

TEST(ImportsReaders, TextAndTruthReadWhatIsThereAndNothingElse) {
  const Json record = Json::parse(R"({"name": "R&D <b>x</b>", "count": 3, "none": null, "fetch": {"at": "t"}})");
  EXPECT_EQ(imports_view::text(record, "name"), QStringLiteral("R&D <b>x</b>"));
  // A value of another type reads as empty text: the number 3 is not turned into "3".
  for (const char* key : {"count", "none", "fetch", "missing"}) EXPECT_EQ(imports_view::text(record, key), "") << key;
  EXPECT_EQ(imports_view::text(Json::array({1}), "name"), "");
  EXPECT_EQ(imports_view::text(imports_view::field(record, "fetch"), "at"), "t");
  EXPECT_EQ(imports_view::text(imports_view::field(record, "missing"), "at"), "") << "a missing level reads as none";

  // Zero, null, false and empty text or containers are false. What a container or text holds does
  // not matter: "0", [0] and {"a": null} are true because they are not empty.
  const struct {
    const char* json;
    bool truth;
  } cases[] = {{"null", false}, {"false", false}, {"0", false},    {"0.0", false}, {R"("")", false},
               {"[]", false},   {"{}", false},    {"true", true},  {"1", true},    {"-1", true},
               {"0.5", true},   {R"("0")", true}, {"[0]", true},   {R"({"a": null})", true}};
  for (const auto& c : cases) EXPECT_EQ(imports_view::truthy(Json::parse(c.json)), c.truth) << c.json;
  EXPECT_FALSE(imports_view::truthy(imports_view::field(record, "missing")));
}

TEST(ImportsBreakable, BreaksLongRunsEverySixteenCharactersByCodePoint) {
  const QString letters = QString(40, QChar('a'));
  // The accent is the 17th code point and belongs to the letter before it, so the first piece
  // grows to 17; the remaining 23 letters split into 16 and 7.
  const QString accent = QString(16, QChar('a')) + QChar(0x0301) + QString(23, QChar('b'));
  const QString astral = ucs(std::u32string(37, U'\U0001F600'));
  // A run of 36 stays whole and one of 37 is cut every 16. In the U+200B case the character counts
  // towards the run: 16 letters, then 4 letters, the U+200B and 11 letters make the second 16, and
  // 9 are left. Splitting at both kinds of break gives 16, 4, 11, 9.
  const struct {
    const char* what;
    QString text;
    Pieces want;
  } cases[] = {
      {"36 letters", QString(36, QChar('x')), {36}},
      {"37 letters", QString(37, QChar('x')), {16, 16, 5}},
      {"40 letters", letters, {16, 16, 8}},
      {"a combining accent 17th", accent, {17, 16, 7}},
      {"37 astral emoji", astral, {16, 16, 5}},
      // A no-break space is white space: two runs of 20. U+200B is not: one run of 41.
      {"20, no-break space, 20", QString(20, QChar('a')) + QChar(0x00A0) + QString(20, QChar('b')), {41}},
      {"20, U+200B, 20", QString(20, QChar('a')) + QChar(0x200B) + QString(20, QChar('b')), {16, 4, 11, 9}},
      // Text from elsewhere may hold half a pair: it counts once and comes back as it was.
      {"a lone surrogate", QString(20, QChar('a')) + QChar(0xD83D) + QString(19, QChar('b')), {16, 16, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString out = breakable(c.text);
    EXPECT_EQ(pieces(out), c.want);
    QString without = out;
    // Skipped where the input has a U+200B of its own, since the removal would take that one out
    // too.
    if (c.text.count(QChar(0x200B)) == 0) {
      EXPECT_EQ(without.remove(QChar(0x200B)), c.text);
    }
    // Compared with the input's validity and not with true, because the lone surrogate is invalid
    // before any break is added.
    EXPECT_EQ(QStringView(out).isValidUtf16(), QStringView(c.text).isValidUtf16()) << "no pair split";
  }
  // A null string stays null and an empty one stays empty but not null.
  EXPECT_TRUE(breakable(QString()).isNull());
  EXPECT_EQ(breakable(QStringLiteral("")), QStringLiteral(""));
  EXPECT_FALSE(breakable(QStringLiteral("")).isNull());
}

TEST(ImportsBreakable, LeavesSentencesAloneAndBreaksOnlyInsideTheAddress) {
  // The length of the whole text does not count, only that of a run without white space; no word
  // here comes near 37 characters.
  const QString prose = QStringLiteral("Read chapters four to six before the seminar, and bring notes. ").repeated(20);
  EXPECT_EQ(breakable(prose), prose);
  const QString address = QStringLiteral("https://school.instructure.com/feeds/calendars/user_0123456789abcdef.ics");
  const QString before = QStringLiteral("Paste "), after = QStringLiteral(" into the box, then press Add.");
  const QString sentence = before + address + after;
  const QString out = breakable(sentence);
  EXPECT_TRUE(out.startsWith(before + QStringLiteral("https://school.i") + QChar(0x200B)));
  EXPECT_TRUE(out.endsWith(after));
  // The words around the address are cut off by their lengths, which leaves its 72 characters and
  // the breaks: four pieces of 16 and one of 8.
  const QString broken = out.mid(before.size(), out.size() - before.size() - after.size());
  EXPECT_EQ(pieces(broken), (Pieces{16, 16, 16, 16, 8}));
  QString whole = out;
  EXPECT_EQ(whole.remove(QChar(0x200B)), sentence);
  // Markup passes through as plain characters, neither escaped nor removed.
  EXPECT_EQ(breakable(QStringLiteral("<b>x</b><img src=x>")), QStringLiteral("<b>x</b><img src=x>"));
}

TEST(ImportsBreakable, NeverSplitsWhatDrawsAsOne) {
  // Each sequence straddles the first break (after 16 characters): it stays whole, and the
  // break falls right after it.
  const struct {
    const char* what;
    std::u32string sequence;
  } cases[] = {
      {"ZWJ family", U"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
      {"skin tone", U"\U0001F44B\U0001F3FD"},
      {"variation selector", U"\u2764\uFE0F"},
      {"text selector", U"\u2764\uFE0E"},
      {"England's flag", U"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"},
      {"enclosing keycap", U"1\uFE0F\u20E3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString seq = ucs(c.sequence);
    // With 15 letters in front, the sequence's first code point is the 16th, so a plain count
    // would break directly after it.
    const QString text = QString(15, QChar('a')) + seq + QString(30, QChar('b'));
    const QString out = breakable(text);
    ASSERT_TRUE(out.contains(seq)) << "split";
    // A u32string's size is its number of code points: the family has five, so its first piece is
    // 15 + 5 = 20.
    const qsizetype n = static_cast<qsizetype>(c.sequence.size());
    EXPECT_EQ(pieces(out).front(), 15 + n);
    EXPECT_TRUE(QStringView(out).isValidUtf16());
  }
}

TEST(ImportsJoins, EachRuleHoldsAndAPlainPairBreaks) {
  // The ranges are tested at both ends and one step outside: U+1F3FB to U+1F3FF join and U+1F3FA
  // and U+1F400 do not, likewise U+E0020 to U+E007F. U+0301, U+20DD and U+0903 stand for the three
  // kinds of combining mark. U+200D joins on either side, U+200B on neither.
  const struct {
    char32_t before, ch;
    bool joins;
  } cases[] = {
      {U'a', U'b', false},          {U'a', 0x1F600, false},       {0x1F600, U'a', false},
      {U'a', 0x200D, true},         {0x200D, U'a', true},         {U'a', 0xFE0E, true},
      {U'a', 0xFE0F, true},         {U'a', 0x1F3FB, true},        {U'a', 0x1F3FF, true},
      {U'a', 0x1F3FA, false},       {U'a', 0x1F400, false},       {U'a', 0xE0020, true},
      {U'a', 0xE007F, true},        {U'a', 0xE001F, false},       {U'a', 0xE0080, false},
      {U'a', 0x0301, true},         {U'a', 0x20DD, true},         {U'a', 0x0903, true},
      {U'a', 0x200B, false},        {0x200B, U'a', false},        {U'e', U' ', false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(imports_view::_joins(c.before, c.ch), c.joins)
        << std::hex << static_cast<unsigned>(c.before) << " " << static_cast<unsigned>(c.ch);
}

TEST(ImportsSyncedText, CountsWholeUnitsSinceTheLastDownload) {
  const auto now = at("2026-03-05T12:00:00+00:00");
  // Moves the wall time back and leaves the offset alone; a negative number gives a time ahead of
  // `now`.
  const auto ago = [&](double seconds) {
    auto t = now;
    t.wall -= std::chrono::duration_cast<timefmt::Micros>(std::chrono::duration<double>(seconds));
    return Json(timefmt::to_iso(t));
  };
  // Units are cut, not rounded: 3599 seconds are 59 minutes and 86399 seconds are 23 hours. A time
  // five minutes ahead reads as just now, and what cannot be read as a time counts as not synced.
  const struct {
    Json fetched;
    const char* text;
  } cases[] = {
      {Json(), "Not synced on this computer yet"},
      {Json(""), "Not synced on this computer yet"},
      {Json("yesterday"), "Not synced on this computer yet"},
      {Json(17), "Not synced on this computer yet"},
      {ago(0), "Synced just now"},
      {ago(59.9), "Synced just now"},
      {ago(60), "Synced 1 min ago"},
      {ago(3599), "Synced 59 min ago"},
      {ago(3600), "Synced 1 h ago"},
      {ago(7200), "Synced 2 h ago"},
      {ago(86399), "Synced 23 h ago"},
      {ago(86400), "Synced 1 day ago"},
      {ago(172800), "Synced 2 days ago"},
      {ago(28 * 86400), "Synced 28 days ago"},
      {ago(-300), "Synced just now"},
      // Another offset, the same instant.
      {Json("2026-03-05T09:00:00-03:00"), "Synced just now"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(imports_view::synced_text(c.fetched, now).toStdString(), c.text) << c.fetched.dump();
  // The remaining call leaves `now` out, so the two hours are measured from this clock.
  ScopedClock clock("2026-03-05T12:00:00+00:00");
  EXPECT_EQ(imports_view::synced_text(ago(7200)), "Synced 2 h ago") << "now from the clock";
}

TEST(ImportsDueText, ShowsAnInstantInTheOffsetInForceThen) {
  // The first two rows share one instant: 23:30 UTC is 18:30 the same day in New York and 8:30 the
  // next day in Tokyo, so the zone decides both the hour and the day's name.
  const struct {
    const char* tz;
    const char* now;
    Json due;
    const char* text;
  } cases[] = {
      {"America/New_York", "2025-03-05T12:00:00+00:00", Json("2025-03-05T23:30:00+00:00"), "Today, 6:30 PM"},
      {"Asia/Tokyo", "2025-03-05T12:00:00+00:00", Json("2025-03-05T23:30:00+00:00"), "Tomorrow, 8:30 AM"},
      // Daylight saving ends between now and the due: the due's own offset, -05:00.
      {"America/New_York", "2025-10-20T12:00:00+00:00", Json("2025-11-10T15:00:00+00:00"), "Nov 10, 10:00 AM"},
      {"America/New_York", "2025-03-05T12:00:00+00:00", Json("2025-03-03T15:00:00+00:00"), "2 days ago"},
      {"America/New_York", "2025-03-05T12:00:00+00:00", Json(), "No due date"},
      {"America/New_York", "2025-03-05T12:00:00+00:00", Json(""), "No due date"},
      {"America/New_York", "2025-03-05T12:00:00+00:00", Json("soon"), "No due date"},
      {"America/New_York", "2025-03-05T12:00:00+00:00", Json(1741219200), "No due date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + c.due.dump());
    ScopedTz tz(c.tz);
    ScopedClock clock(c.now);
    on_both_paths([&](const char*) { EXPECT_EQ(imports_view::_due_text(c.due).toStdString(), c.text); });
  }
}

TEST(ImportsDueText, ATasksOwnDueKeepsItsWallClock) {
  ScopedTz tz("America/New_York");
  ScopedClock clock("2025-10-20T12:00:00+00:00");
  // Written at 9:00 in summer time for a day in winter: still 9:00, and still date-only.
  EXPECT_EQ(imports_view::_task_due_text(at("2025-10-23T09:00:00-04:00")), "Thu, Oct 23");
  // The same text is read in two ways: 17:00 at -04:00 stays 5:00 PM as a task's own due, but as
  // an instant it is 21:00 UTC, which is 4:00 PM at November's -05:00.
  EXPECT_EQ(imports_view::_task_due_text(at("2025-11-10T17:00:00-04:00")), "Nov 10, 5:00 PM");
  EXPECT_EQ(imports_view::_due_text(at("2025-11-10T17:00:00-04:00")), "Nov 10, 4:00 PM");
  EXPECT_EQ(imports_view::_task_due_text(std::nullopt), "No due date");
}

TEST(ImportsVerifyDueText, ShowsTheYearOnlyWhenOtherAndTheTimeUnlessDateOnly) {
  ScopedTz tz("America/New_York");
  ScopedClock clock("2026-06-15T12:00:00+00:00");
  // A default QLocale copies the default in force, so it must be made before the next line changes
  // it. Under a German default, day and month names taken from the locale would no longer match
  // the English texts below.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Midnight and 9:00 both count as date-only and show no time; 17:00 and 8:00 do. The year
  // appears on either side of the clock's 2026.
  const struct {
    Json due;
    bool wall_clock;
    const char* text;
  } cases[] = {
      {Json("2026-11-02T00:00:00-05:00"), false, "Mon, Nov 2"},
      {Json("2026-11-02T09:00:00-05:00"), false, "Mon, Nov 2"},
      {Json("2026-11-02T17:00:00-05:00"), false, "Mon, Nov 2, 5:00 PM"},
      {Json("2027-01-04T17:05:00-05:00"), false, "Mon, Jan 4, 2027, 5:05 PM"},
      {Json("2025-12-31T00:00:00-05:00"), false, "Wed, Dec 31, 2025"},
      // 9:00 in summer time for a day after the change: 8:00 as an instant, 9:00 on its own clock.
      {Json("2026-11-02T09:00:00-04:00"), true, "Mon, Nov 2"},
      {Json("2026-11-02T09:00:00-04:00"), false, "Mon, Nov 2, 8:00 AM"},
      {Json(), false, "No due date"},
      {Json(""), true, "No due date"},
      {Json("later"), false, "No due date"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(imports_view::verify_due_text(c.due, c.wall_clock).toStdString(), c.text)
        << c.due.dump() << " " << c.wall_clock;
  // The default is shared by the whole process, so later tests would get German without this. The
  // checks above are EXPECTs, which do not return early, so a failed one still reaches this line.
  QLocale::setDefault(saved);
}

}  // namespace
