/*
 * Pins the exact wording of the insight texts. The tests run the commands streak_note,
 * week_comparison, past_week_comparison and headline through pure_ok and pure_error, and call the
 * label, clip and plural helpers directly. The command tests loop over tables that pair arguments
 * with the full expected text, so changing one word of a sentence fails the case that holds it.
 * For headline, the builders stats and today assemble the nested argument object, which lets a
 * case set counts that need not agree with each other.
 */
#include "core/rules/insight_sentences.h"

#include <gtest/gtest.h>

#include "pure_support.h"

namespace orvane {
namespace {

using testing::pure_error;
using testing::pure_ok;

// The goal is the next milestone above the streak: 5 aims at 7, so 2 days remain, and from 365 on
// no goal is left and only the second sentence stays. That sentence names a better best, or says
// the streak is the longest yet; for 1 of 1 it is left out.
TEST(InsightSentences, StreakNotes) {
  struct Case {
    // Json rather than int, so that a case can pass text or null: "3" counts as 3, and a null
    // longest leaves the current streak as the longest.
    Json streak, longest;
    const char* note;
  } cases[] = {
      {0, 0, "Finish one task today to start a streak."},
      {-3, 10, "Finish one task today to start a streak."},
      {1, 1, "2 more days to reach 3."},
      {2, 2, "1 more day to reach 3. This streak is your longest yet."},
      {5, 9, "2 more days to reach 7. Your best is 9."},
      {6, 6, "1 more day to reach 7. This streak is your longest yet."},
      {364, 364, "1 more day to reach 365. This streak is your longest yet."},
      {365, 400, "Your best is 400."},
      {400, 400, "This streak is your longest yet."},
      {"3", nullptr, "2 more days to reach 5. This streak is your longest yet."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pure_ok("streak_note", {{"streak", c.streak}, {"longest", c.longest}}), c.note) << c.streak;
  // An array in place of the argument object reads as a streak of zero, not as an error.
  EXPECT_EQ(pure_ok("streak_note", Json::array()), "Finish one task today to start a streak.");
}

// A gap under 5 minutes counts as level: 100 against 104 is on pace, 100 against 105 is 5m behind.
// When behind, a gap of 120 minutes is still within reach, while 150 gets the advice to focus on
// today. An empty earlier week is handled first, as there is nothing to compare with.
TEST(InsightSentences, WeekComparisons) {
  struct Case {
    // 64 bits for the last row: INT64_MAX minus -1 does not fit, and the expected text is
    // INT64_MAX minutes itself, 153722867280912930 * 60 + 7, so the difference stops at the limit
    // instead of wrapping to a negative one.
    std::int64_t a, b;
    const char* sentence;
    const char* tone;
  } this_week[] =
      {
          {30, 0, "A strong start: last week was empty at this point.", "up"},
          {0, 0, "Nothing logged yet this week.", "flat"},
          {100, 97, "Right on pace with last week.", "flat"},
          {100, 104, "Right on pace with last week.", "flat"},
          {100, 105, "5m behind this time last week. Within reach.", "down"},
          {100, 250, "2h 30m behind this time last week. Focus on today, not the gap.", "down"},
          {100, 220, "2h behind this time last week. Within reach.", "down"},
          {100, 160, "1h behind this time last week. Within reach.", "down"},
          {200, 80, "2h ahead of this time last week.", "up"},
          {INT64_MAX, -1, "153722867280912930h 7m ahead of this time last week.", "up"},
      },
    past[] = {
        {0, 0, "Nothing logged that week.", "flat"},     {0, 90, "1h 30m less than the week before.", "down"},
        {90, 0, "Up from an empty week before.", "up"},  {90, 86, "About the same as the week before.", "flat"},
        {90, 85, "5m more than the week before.", "up"},
    };
  for (const auto& c : this_week)
    EXPECT_EQ(pure_ok("week_comparison", {{"this_week", c.a}, {"last_week_to_date", c.b}}), Json({c.sentence, c.tone}))
        << c.a << " " << c.b;
  for (const auto& c : past)
    EXPECT_EQ(pure_ok("past_week_comparison", {{"that_week", c.a}, {"week_before", c.b}}), Json({c.sentence, c.tone}))
        << c.a << " " << c.b;
}

TEST(InsightSentences, WeekLabelsAndClipping) {
  // The last day is the start plus six, whatever weekday the start is. The second month is written
  // only when it differs from the first, and a change of year adds nothing.
  EXPECT_EQ(insights_week_label(date::year(2026) / 3 / 3), "Mar 3 to 9");
  EXPECT_EQ(insights_week_label(date::year(2026) / 3 / 30), "Mar 30 to Apr 5");
  EXPECT_EQ(insights_week_label(date::year(2026) / 12 / 27), "Dec 27 to Jan 2");
  const std::string forty(40, 'x');
  // Outer blanks go before the length is measured. The limit is 34 characters with the ellipsis
  // included: 40 letters keep 33 and gain one, while exactly 34 stay whole.
  EXPECT_EQ(insights_clip("  " + forty + " "), std::string(33, 'x') + "\u2026");
  EXPECT_EQ(insights_clip(std::string(34, 'y')), std::string(34, 'y'));
  // Characters, not bytes.
  std::string accents;
  // Each of these takes two bytes, so the text is 68 bytes long but still 34 characters.
  for (int k = 0; k < 34; ++k) accents += "\u00E9";
  EXPECT_EQ(insights_clip(accents), accents);
  EXPECT_EQ(insights_plural(1, "task"), "1 task");
  EXPECT_EQ(insights_plural(0, "task"), "0 tasks");
}

Json stats(int open, int overdue, int remaining, int done_today, Json today) {
  return {{"open_count", open},
          {"overdue_count", overdue},
          {"remaining_today_minutes", remaining},
          {"completed_today_count", done_today},
          {"today", std::move(today)}};
}

Json today(int total, int completed, int completed_minutes, int total_minutes) {
  return {{"total_count", total},
          {"completed_count", completed},
          {"completed_minutes", completed_minutes},
          {"total_minutes", total_minutes}};
}

// The cases show which state wins. No open task beats 4 overdue ones, and overdue work beats
// today's progress. After that come a day with nothing due, then the share of today's minutes
// done: 75 of 100 is almost there, 74 is good momentum. With 39 of 100, completed_today_count
// decides: 1 gives "underway", 0 a fresh day even though one of today's tasks is complete.
TEST(InsightSentences, HeadlineCases) {
  const char* now = "2026-05-08T10:00:00+02:00";
  const Json quick = {{"title", "  Reply to Sam  "}, {"minutes", 15}};
  const Json next = {{"title", "Essay"}, {"due_at", "2026-05-09T09:30:00"}};
  // Added from a streak of 2 on; the case with a streak of 1 ends without it.
  const std::string streak3 = "\u00A0\u00B7 3-day streak";
  struct Case {
    Json stats;
    Json insights;
    const char* title;
    std::string sentence;
  } cases[] = {
      {stats(0, 4, 30, 0, today(2, 0, 0, 30)),
       {{"streak", 3}},
       "You're all caught up",
       "Nothing left on your plate. Enjoy it, or plan something ahead." + streak3},
      {stats(2, 0, 0, 1, today(1, 1, 90, 90)), {{"streak", 1}}, "Today is done", "1 task finished, 1h 30m of focus."},
      {stats(3, 2, 40, 0, today(2, 0, 0, 40)),
       {{"quick_win", quick}},
       "Let's clear the overdue first",
       "2 tasks overdue. Start with \u201CReply to Sam\u201D (15m)."},
      {stats(3, 1, 40, 0, today(2, 0, 0, 40)),
       {{"quick_win", nullptr}},
       "Let's clear the overdue first",
       "1 task overdue."},
      {stats(3, 0, 0, 0, today(0, 0, 0, 0)),
       {{"next_due", next}, {"streak", 2}},
       "Nothing due today",
       "3 tasks open. Next up: \u201CEssay\u201D, Tomorrow, 9:30 AM.\u00A0\u00B7 2-day streak"},
      {stats(1, 0, 0, 0, today(0, 0, 0, 0)),
       {{"next_due", {{"title", 7}}}},
       "Nothing due today",
       "1 task open. Next up: \u201C\u201D, No due date."},
      {stats(1, 0, 0, 0, today(0, 0, 0, 0)), Json::object(), "Nothing due today", "1 task open."},
      {stats(4, 0, 25, 3, today(4, 3, 75, 100)), Json::object(), "Almost there", "25m left across 1 task."},
      {stats(4, 0, 26, 3, today(4, 2, 74, 100)), Json::object(), "Good momentum", "2 of 4 done \u00B7 26m to go."},
      {stats(4, 0, 61, 1, today(4, 1, 39, 100)), Json::object(), "You're underway",
       "1h 1m left today. One more and you're rolling."},
      {stats(4, 0, 61, 0, today(4, 1, 39, 100)),
       {{"quick_win", quick}},
       "A fresh day",
       "1h 1m planned today. Warm up with \u201CReply to Sam\u201D (15m)."},
      // Half up: 74.5 % reads as 75.
      {stats(4, 0, 51, 3, today(4, 3, 149, 200)), Json::object(), "Almost there", "51m left across 1 task."},
  };
  for (const auto& c : cases) {
    const Json out = pure_ok("headline", {{"now", now}, {"stats", c.stats}, {"insights", c.insights}});
    EXPECT_EQ(out, Json({c.title, c.sentence})) << c.stats;
  }
}

// A missing due date is worded as "No due date", but an unreadable one fails the whole headline.
// The last case reuses the stats that lead to the "Next up" sentence, where the due date is
// needed.
TEST(InsightSentences, HeadlineErrors) {
  const char* now = "2026-05-08T10:00:00+02:00";
  struct Case {
    Json args;
    const char* message;
  } cases[] = {
      {{{"stats", Json::object()}, {"insights", Json::object()}}, "missing string argument 'now'"},
      {{{"now", now}, {"insights", Json::object()}}, "missing argument 'stats'"},
      {{{"now", now}, {"stats", Json::object()}}, "missing argument 'insights'"},
      {{{"now", now},
        {"stats", stats(1, 0, 0, 0, today(0, 0, 0, 0))},
        {"insights", {{"next_due", {{"due_at", "soon"}}}}}},
       "Invalid isoformat string: 'soon'"},
  };
  for (const auto& c : cases) EXPECT_EQ(pure_error("headline", c.args).text, c.message) << c.args;
}

}  // namespace
}  // namespace orvane
