/*
 * Puts figures that are already worked out into short English sentences, most of them paired with
 * a tone or a title. The headline command reads loose JSON and tries its cases in a fixed order,
 * so the first that fits decides the answer. The other functions work on plain integers and keep
 * no state; the small commands at the end read their numbers from JSON and pass them on. Wide
 * differences are taken in 128 bits, so extreme input cannot overflow.
 */
#include "core/rules/insight_sentences.h"

#include <array>
#include <cstdlib>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/base/text_trim.h"
#include "core/rules/time_args.h"
#include "core/rules/stats.h"
#include "core/base/text_limits.h"
#include "core/rules/timefmt.h"

namespace orvane {

namespace {

// In minutes, and the band itself counts as a gap: 4 apart reads as even, 5 apart does not.
constexpr std::int64_t kPaceBand = 5;
// The test is strict: 120 minutes behind is still "Within reach.", 121 is not.
constexpr std::int64_t kFarBehind = 120;
constexpr std::size_t kClip = 34;
// The space before the dot does not break and the one after does, so a wrapped line cannot begin
// with the dot.
const std::string kNoBreakDot = "\u00A0\u00B7 ";

// An absent or unreadable number becomes 0, which callers cannot tell from a real 0: stats without
// "open_count" give the "all caught up" headline.
std::int64_t lenient(const Json& obj, std::string_view key) {
  const Json* v = json_get_member(obj, key);
  return v ? json_int_lenient(*v).value_or(0) : 0;
}

// |a − b| without overflow, saturated.
bool at_least_apart(std::int64_t a, std::int64_t b, std::int64_t band) {
  const __int128 d = static_cast<__int128>(a) - b;
  return (d < 0 ? -d : d) >= band;
}

// Capped at the top alone, so the larger value goes first; the week comparisons test the order
// before they call.
std::int64_t difference(std::int64_t hi, std::int64_t lo) {
  const __int128 d = static_cast<__int128>(hi) - lo;
  return d > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(d);
}

std::string task_title(const Json* task) {
  const Json* title = json_get_member(*task, "title");
  return title && title->is_string() ? insights_clip(title->get_ref<const std::string&>()) : std::string();
}

// Starts with a space and ends with a full stop, so it can be appended to a finished sentence;
// without a task it adds nothing.
std::string lead_clause(const Json* task, std::string_view lead) {
  if (!task) return "";
  return " " + std::string(lead) + " \u201C" + task_title(task) + "\u201D (" +
         timefmt_minutes_text(lenient(*task, "minutes")) + ").";
}

// The insights write null when there is no pick, so null counts as absent.
const Json* present_task(const Json& insights, std::string_view key) {
  const Json* v = json_get_member(insights, key);
  return v && !v->is_null() ? v : nullptr;
}

// The order of the cases matters, as later ones rely on earlier ones having returned. With no
// minutes remaining and tasks due today, "Today is done" wins even if something is overdue; the
// percent cases are reached with a total count other than 0.
Result<Json> cmd_headline(const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  const Json* stats = json_get_member(args, "stats");
  if (!stats) return core_error_bad_arguments("missing argument 'stats'");
  const Json* insights = json_get_member(args, "insights");
  if (!insights) return core_error_bad_arguments("missing argument 'insights'");

  const std::int64_t remaining = lenient(*stats, "remaining_today_minutes");
  const std::int64_t open_count = lenient(*stats, "open_count");
  const std::int64_t overdue = lenient(*stats, "overdue_count");
  const std::int64_t done_today = lenient(*stats, "completed_today_count");
  const Json* today_member = json_get_member(*stats, "today");
  const Json today = today_member && today_member->is_object() ? *today_member : Json::object();
  const std::int64_t total_count = lenient(today, "total_count");
  const std::int64_t completed_count = lenient(today, "completed_count");
  const std::int64_t completed_minutes = lenient(today, "completed_minutes");
  const std::int64_t total_minutes = lenient(today, "total_minutes");
  const std::int64_t streak = lenient(*insights, "streak");
  const Json* quick_win = present_task(*insights, "quick_win");
  const Json* next_due = present_task(*insights, "next_due");

  const std::string suffix = streak >= 2 ? kNoBreakDot + std::to_string(streak) + "-day streak" : "";
  // Taken from minutes, not task counts, so one long finished task can bring "Almost there" while
  // several short ones are open.
  const std::int64_t percent = total_count != 0
                                   ? stats_percent(completed_minutes, total_minutes < 1 ? 0 : total_minutes)
                                   : 0;
  const std::string r = timefmt_minutes_text(remaining);

  auto answer = [](std::string title, std::string sentence) { return Json::array({title, sentence}); };
  if (open_count == 0)
    return answer("You're all caught up", "Nothing left on your plate. Enjoy it, or plan something ahead." + suffix);
  // The total count keeps a day that had no tasks out of here; it goes on to "Nothing due today"
  // unless something is overdue.
  if (remaining == 0 && total_count != 0)
    return answer("Today is done", insights_plural(done_today, "task") + " finished, " +
                                       timefmt_minutes_text(completed_minutes) + " of focus." + suffix);
  if (overdue != 0)
    return answer("Let's clear the overdue first",
                  insights_plural(overdue, "task") + " overdue." + lead_clause(quick_win, "Start with") + suffix);
  if (total_count == 0) {
    std::string next;
    if (next_due) {
      std::optional<AwareTime> due;
      const Json* due_member = json_get_member(*next_due, "due_at");
      // An empty text leaves `due` unset, the same as no due date; other text must parse as a
      // time.
      if (due_member && due_member->is_string() && !due_member->get_ref<const std::string&>().empty()) {
        ORV_ASSIGN(AwareTime d, timeutil_parse_iso(due_member->get_ref<const std::string&>(), now.offset_s));
        due = d;
      }
      ORV_ASSIGN(std::string label, timefmt_format_due(due, now));
      next = " Next up: \u201C" + task_title(next_due) + "\u201D, " + label + ".";
    }
    return answer("Nothing due today", insights_plural(open_count, "task") + " open." + next + suffix);
  }
  if (percent >= 75)
    return answer("Almost there", r + " left across " +
                                      insights_plural(difference(total_count, completed_count), "task") + "." + suffix);
  // Reached with 40 to 74 percent; below that, whether anything was completed today picks between
  // the last two answers.
  if (percent >= 40)
    return answer("Good momentum", std::to_string(completed_count) + " of " + std::to_string(total_count) +
                                       " done \u00B7 " + r + " to go." + suffix);
  if (done_today != 0) return answer("You're underway", r + " left today. One more and you're rolling." + suffix);
  return answer("A fresh day", r + " planned today." + lead_clause(quick_win, "Warm up with") + suffix);
}

Json sentence_json(const Sentence& s) { return Json::array({s.first, s.second}); }

}  // namespace

// The "s" goes on the end of the phrase, so "more day" becomes "2 more days"; 0 takes the plural
// too.
std::string insights_plural(std::int64_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// Trimmed before counting, and counted in characters, not bytes. A title of 34 stays whole; one of
// 35 is cut to 33 plus the ellipsis, 34 again.
std::string insights_clip(std::string_view text) {
  std::string_view trimmed = text_trim_unicode(text);
  if (utf8_char_count(trimmed) <= kClip) return std::string(trimmed);
  return limits_truncate_chars(trimmed, kClip - 1) + "\u2026";
}

std::string insights_streak_note(std::int64_t s, std::int64_t longest) {
  if (s < 1) return "Finish one task today to start a streak.";
  std::string out;
  // Takes the first milestone above the streak, which needs the list ascending. A streak of 4 with
  // a best of 9 gives "1 more day to reach 5. Your best is 9." From 365 on no milestone is left
  // and the second sentence stands alone.
  for (std::int64_t m : kStreakMilestones) {
    if (m > s) {
      out = insights_plural(m - s, "more day") + " to reach " + std::to_string(m) + ".";
      break;
    }
  }
  std::string second;
  if (longest > s) second = "Your best is " + std::to_string(longest) + ".";
  else if (s != 1) second = "This streak is your longest yet.";
  if (!second.empty()) out = out.empty() ? second : out + " " + second;
  return out;
}

// A last week of 0 is kept out of the comparison and has its own sentences. 100 against 230 is 130
// behind, past the limit, so the advice turns to today.
Sentence insights_week_comparison(std::int64_t t, std::int64_t w) {
  if (w != 0 && at_least_apart(t, w, kPaceBand)) {
    if (t < w) {
      const std::int64_t d = difference(w, t);
      return {timefmt_minutes_text(d) + " behind this time last week. " +
                  (d > kFarBehind ? "Focus on today, not the gap." : "Within reach."),
              "down"};
    }
    return {timefmt_minutes_text(difference(t, w)) + " ahead of this time last week.", "up"};
  }
  if (w != 0) return {"Right on pace with last week.", "flat"};
  if (t != 0) return {"A strong start: last week was empty at this point.", "up"};
  return {"Nothing logged yet this week.", "flat"};
}

Sentence insights_past_week_comparison(std::int64_t a, std::int64_t b) {
  if (a == 0 && b == 0) return {"Nothing logged that week.", "flat"};
  // Tested before the band, so 3 against 0 reads as up, while 0 against 3 falls within the band
  // and reads as about the same.
  if (b == 0) return {"Up from an empty week before.", "up"};
  if (at_least_apart(a, b, kPaceBand)) {
    if (a < b) return {timefmt_minutes_text(difference(b, a)) + " less than the week before.", "down"};
    return {timefmt_minutes_text(difference(a, b)) + " more than the week before.", "up"};
  }
  return {"About the same as the week before.", "flat"};
}

std::string insights_week_label(const date::year_month_day& first) {
  // Going through a day count carries the month over: a week from March 30 ends on April 5, and
  // the second month is then named as well.
  const date::year_month_day last(date::sys_days(first) + date::days(6));
  const std::string from = std::string(timefmt_month_abbr(static_cast<unsigned>(first.month()))) + " " +
                           std::to_string(static_cast<unsigned>(first.day()));
  if (last.month() == first.month()) return from + " to " + std::to_string(static_cast<unsigned>(last.day()));
  return from + " to " + std::string(timefmt_month_abbr(static_cast<unsigned>(last.month()))) + " " +
         std::to_string(static_cast<unsigned>(last.day()));
}

namespace {

constexpr CommandSpec kSentenceCommands[] = {
    pure_command("headline", cmd_headline),
    pure_command("streak_note",
                 [](const Json& args) -> Result<Json> {
                   return Json(insights_streak_note(lenient(args, "streak"), lenient(args, "longest")));
                 }),
    pure_command("week_comparison",
                 [](const Json& args) -> Result<Json> {
                   return sentence_json(
                       insights_week_comparison(lenient(args, "this_week"), lenient(args, "last_week_to_date")));
                 }),
    pure_command("past_week_comparison",
                 [](const Json& args) -> Result<Json> {
                   return sentence_json(
                       insights_past_week_comparison(lenient(args, "that_week"), lenient(args, "week_before")));
                 }),
};

}  // namespace

CommandTable insight_sentences_command_table() { return kSentenceCommands; }

}  // namespace orvane
