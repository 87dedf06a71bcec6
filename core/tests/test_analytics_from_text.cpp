// The task-list commands read straight from the text answer exactly what the Json path answers.
#include <gtest/gtest.h>

#include <string>

#include "core/rules/analytics_from_text.h"
#include "core/base/json_io.h"
#include "core/commands/command_frame.h"
#include "core/commands/command_registry.h"

namespace orvane {
namespace {

// The ordinary path: the whole text read into Json, then the command table.
Result<std::string> through_json(std::string_view method, std::string_view text) {
  // This must stay the slow road from start to end. If it used from_text anywhere, the comparisons
  // below would hold the fast path against itself.
  ORV_ASSIGN(Json args, json_read_args(text));
  auto outcome = lib_call_pure_dispatch(method, args);
  // The dispatcher answers an empty outcome for an unknown name; it becomes an ordinary error
  // here, so that callers have one kind of result to compare.
  if (!outcome) return core_error_unknown_method(std::string(method));
  if (!outcome->ok()) return std::move(*outcome).error();
  return json_write(outcome->value());
}

// Puts kind and message of a failure into one string, so a single comparison covers both. No
// answer can be mistaken for a failure, because JSON text never begins with the word "error".
std::string outcome_text(const Result<std::string>& r) {
  return r.ok() ? *r : "error " + std::to_string(static_cast<int>(r.error().kind)) + ": " + r.error().text;
}

// These are pieces of raw text without the outer braces, to be joined by hand. Building the
// arguments as Json would lose what the tests are about, such as repeated members and the spelling
// -0.
const char* kNow = R"("now":"2026-05-06T15:00:00+02:00")";
const char* kGenres =
    R"("genres":[{"id":"g1","name":"Work","color":"#112233"},{"id":"g2","name":"Home","color":"#445566"}])";

// Runs each task list with each set of extra arguments through both paths and compares the
// resulting text, so the order of members and the way numbers are written count too.
TEST(AnalyticsFromText, SameAnswerAsTheJsonPath) {
  // One task of each sort the commands tell apart: open and dated, done, a project, a session
  // belonging to it by `parent_id`, one long past its due and one without a date. The member
  // `extra` stands for one that the commands do not know.
  const std::string plain =
      R"({"id":"a","genre_id":"g1","title":"Write","minutes":30,"due_at":"2026-05-06T09:00:00+02:00","sort_order":0},)"
      R"({"id":"b","genre_id":"g2","title":"Read","minutes":45,"completed":true,"completed_at":"2026-05-05T20:00:00+02:00",)"
      R"("due_at":"2026-05-04T18:30:00+02:00","created_at":"2026-04-01T08:00:00+02:00"},)"
      R"({"id":"p","genre_id":"g1","title":"Project","is_project":true,"minutes":600},)"
      R"({"id":"s1","genre_id":"g1","title":"Session","parent_id":"p","minutes":60,"due_at":"2026-05-08T14:00:00+02:00"},)"
      R"({"id":"c","genre_id":"g2","title":"Old","minutes":20,"due_at":"2026-04-20T00:00:00+02:00","extra":0},)"
      R"({"id":"u","genre_id":"g2","title":"Undated","minutes":15})";
  // Task lists of odd shapes: each either answers or fails the same way on both paths.
  const std::string task_lists[] = {
      "[" + plain + "]",
      "[]",
      R"([{"id":"a","minutes":"25","completed":1,"is_project":"yes","sort_order":2.9,"title":null}])",
      R"([{"id":"a","minutes":18446744073709551615,"sort_order":-7,"completed":0.0,"due_at":""}])",
      R"([{"id":"a","id":"b","minutes":5,"minutes":9,"due_at":"2026-05-07T10:00:00+02:00","due_at":"2026-05-09T10:00:00+02:00"}])",
      R"([{"id":"a","due_at":"not a date"}])",
      R"([{"id":"a","completed_at":"2026-13-01T00:00:00Z","completed":true}])",
      R"([{"id":"a","due_at":"2026-05-07T10:00:00-05:00","created_at":"2026-05-01"}])",
      R"([{"id":"a","tags":["x"],"minutes":5}])",
      R"([{"id":"a","due_at":{"when":"now"}}])",
      R"([1,"two",null,{"id":"c"}])",
      R"([[{"id":"a"}]])",
      R"([{"id":"a","minutes":-0,"sort_order":-0}])",
      R"({"id":"a"})",
      R"("none")",
  };
  // These go in before `tasks`. They include a number sent as text ("1") and a -0, which a reader
  // working on the text could easily treat differently from the Json path.
  const std::string extras[] = {"", R"(,"week_start":"sun@09","exclude_week_genre_ids":["g2"])",
                                R"(,"hide_completed":true,"day":"2026-04-20","weeks_from_now":-0)",
                                R"(,"weeks_back":3)", R"(,"weeks_back":"1","week_start":"mon@09")"};
  for (const char* method :
       {"compute_overview", "compute_insights", "compute_overview_and_insights", "week_insights", "calendar_week",
        "calendar_month", "sort_by_due"}) {
    // The plain list is read straight from the text, not handed on to the Json path.
    const std::string plain_text = std::string("{") + kNow + "," + kGenres + ",\"tasks\":[" + plain + "]}";
    // An empty optional means that from_text declines and leaves the work to the Json path.
    // Without this check a from_text that always declined would pass everything below, since both
    // sides would then run the same code.
    EXPECT_TRUE(command_find(method)->from_text(plain_text).has_value()) << method;
    for (const auto& tasks : task_lists) {
      for (const auto& extra : extras) {
        const std::string text = std::string("{") + kNow + "," + kGenres + extra + ",\"tasks\":" + tasks + "}";
        // With 7 methods, 15 lists and 5 extras this line runs 525 times, so the failure message
        // has to name the method and the whole text.
        EXPECT_EQ(outcome_text(lib_call_pure(method, text)), outcome_text(through_json(method, text)))
            << method << " " << text;
      }
    }
  }
}

// Only equal outcomes are asked for here, not that from_text takes the text itself; it may decline
// any of these. The texts cover a repeated `tasks`, a missing `tasks` or `now`, a top level that
// is no object and a text that breaks off.
TEST(AnalyticsFromText, ArgumentsOutsideThePlainShapeStillAnswer) {
  const std::string texts[] = {
      // The last of repeated `tasks` counts.
      std::string("{") + kNow +
          R"(,"tasks":"x","tasks":[{"id":"a","minutes":5,"due_at":"2026-05-06T12:00:00+02:00"}]})",
      std::string("{") + kNow + R"(,"tasks":[{"id":"a"}],"tasks":7})",
      std::string("{") + kNow + "}",
      std::string("{") + R"("tasks":[])" + "}",
      "[1,2]",
      "{\"now\":",
      std::string("{") + kNow + R"(,"weeks_from_now":-0,"tasks":[{"id":"task-0","minutes":0}]})",
  };
  for (const char* method :
       {"compute_overview", "compute_insights", "compute_overview_and_insights", "week_insights", "calendar_week",
        "calendar_month", "sort_by_due"})
    for (const auto& text : texts)
      EXPECT_EQ(outcome_text(lib_call_pure(method, text)), outcome_text(through_json(method, text)))
          << method << " " << text;
}

// Both figures of one reading are those of their own commands, on either path; a failure of
// either fails the whole.
TEST(AnalyticsFromText, OverviewAndInsightsAnswerAsTheirOwnCommands) {
  const std::string tasks =
      R"("tasks":[{"id":"a","genre_id":"g1","title":"Write","minutes":30,"due_at":"2026-05-06T09:00:00+02:00"},)"
      R"({"id":"b","genre_id":"g2","title":"Read","minutes":45,"completed":true,)"
      R"("completed_at":"2026-05-05T20:00:00+02:00","created_at":"2026-04-01T08:00:00+02:00"},)"
      R"({"id":"u","genre_id":"g2","title":"Undated","minutes":15}])";
  // The second tail changes the week's start and leaves a genre out, to show that the combined
  // command passes such settings on to both halves.
  const std::string tails[] = {"", R"(,"week_start":"sun@09","exclude_week_genre_ids":["g2"])"};
  for (const auto& tail : tails) {
    const std::string text = std::string("{") + kNow + "," + kGenres + tail + "," + tasks + "}";
    auto both = lib_call_pure("compute_overview_and_insights", text);
    ASSERT_TRUE(both.ok()) << both.error().text;
    auto overview = lib_call_pure("compute_overview", text);
    auto insights = lib_call_pure("compute_insights", text);
    ASSERT_TRUE(overview.ok() && insights.ok());
    const Json answer = Json::parse(*both);
    // Exactly the two members, so an extra one added to the answer is noticed as well.
    EXPECT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer["overview"], Json::parse(*overview)) << tail;
    EXPECT_EQ(answer["insights"], Json::parse(*insights)) << tail;
    // The checks above compare parsed values; this one compares the text itself with that of the
    // Json path.
    EXPECT_EQ(*both, outcome_text(through_json("compute_overview_and_insights", text)));
  }
  // A number in place of the genre list makes compute_insights fail. The combined command then has
  // to fail too, not answer with the overview alone.
  const std::string bad_lists = std::string("{") + kNow + R"(,"genres":7,)" + tasks + "}";
  EXPECT_FALSE(lib_call_pure("compute_insights", bad_lists).ok());
  EXPECT_FALSE(lib_call_pure("compute_overview_and_insights", bad_lists).ok());
}

// The dues that stand in for each task's own due: the same order, or the same refusal, either way.
TEST(AnalyticsFromText, DuesOrderAsOnTheJsonPath) {
  // The tasks' own dates are there to mislead: the third has an unreadable due and the second a
  // good one, and neither may matter once `dues` is given. An empty string in `completed` counts
  // as open.
  const std::string tasks =
      R"("tasks":[{"created_at":"2026-05-01T08:00:00+02:00"},{"due_at":"2026-05-09T10:00:00+02:00"},)"
      R"({"completed":true,"completed_at":"2026-05-02T10:00:00+02:00","due_at":"bad"},)"
      R"({"completed":"","due_at":"2026-05-03T10:00:00+02:00"},{"completed_at":7,"completed":true}])";
  // Besides good dates these hold unreadable ones, a list shorter than the five tasks, a value
  // that is no list, and a repeated `dues` whose last date has no offset.
  const std::string dues[] = {
      R"("dues":["2026-05-05T10:00:00+02:00",null,"2026-05-01T10:00:00+02:00","",null])",
      R"("dues":[null,null,"bad",{"x":1},"2026-04-30T10:00:00+02:00"])",
      R"("dues":["not a date",null,null,null,null])",
      R"("dues":[null])",
      R"("dues":"none")",
      R"("dues":[1,2,3,4,5],"dues":["2026-05-05T10:00:00",null,null,null,null])",
  };
  for (const auto& due : dues) {
    const std::string text = std::string("{") + kNow + "," + due + "," + tasks + "}";
    EXPECT_EQ(outcome_text(lib_call_pure("sort_by_due", text)), outcome_text(through_json("sort_by_due", text)))
        << text;
  }
  // A plain argument is read from the text: open undated, open dated by the due given, done.
  const std::string plain = std::string("{") + kNow + "," + dues[0] + "," + tasks + "}";
  const auto fast = command_find("sort_by_due")->from_text(plain);
  // Two layers are opened in turn: the optional says whether the text was taken, the result
  // whether the command succeeded. Both must hold before the double dereference below.
  ASSERT_TRUE(fast.has_value());
  ASSERT_TRUE(fast->ok());
  // Positions in the task list, not ids. Tasks 1 and 3 are open and their dues are null and "", so
  // they lead as undated, although both have a `due_at` of their own. Task 0 follows with 5 May,
  // and the done tasks 2 and 4 come last.
  EXPECT_EQ(**fast, "[1,3,0,2,4]");
}

// Insights echo whole tasks back: they come out as sent, zeros and all.
TEST(AnalyticsFromText, EchoedTasksKeepTheirMembers) {
  const std::string text =
      std::string("{") + kNow + "," + kGenres +
      R"(,"tasks":[{"id":"a","minutes":10,"due_at":"2026-05-06T12:00:00+02:00","n":-0,"z":0,"f":1.5,"s":"é"}]})";
  auto r = lib_call_pure("compute_insights", text);
  ASSERT_TRUE(r.ok()) << r.error().text;
  const Json out = Json::parse(*r);
  // The task was due at 12:00, three hours before `now`, and is still the next due. Its members
  // come out in alphabetical order, unknown ones included, and -0 is written as 0.
  EXPECT_EQ(json_write(out["next_due"]),
            R"({"due_at":"2026-05-06T12:00:00+02:00","f":1.5,"id":"a","minutes":10,"n":0,"s":"é","z":0})");
  EXPECT_EQ(outcome_text(r), outcome_text(through_json("compute_insights", text)));
}

}  // namespace
}  // namespace orvane
