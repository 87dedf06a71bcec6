#include <gtest/gtest.h>

#include "library_core.hpp"
#include "pure_support.h"
#include "test_support.h"

namespace orvane {
namespace {

using testing::pure_error;
using testing::pure_ok;

TEST(PureCommands, DayAndWeekBounds) {
  struct Case {
    const char* command;
    Json args;
    const char* answer;
  } cases[] = {
      {"start_of_day", {{"dt", "2026-05-08T15:00:00.5+02:00"}}, "2026-05-08T00:00:00+02:00"},
      {"end_of_day", {{"dt", "2026-05-08T15:00:00+02:00"}}, "2026-05-09T00:00:00+02:00"},
      {"end_of_day", {{"dt", "2026-05-08T15:00:00"}, {"now", "2026-05-01T08:00:00-04:00"}}, "2026-05-09T00:00:00-04:00"},
      {"start_of_week", {{"dt", "2026-05-03T15:00:00"}}, "2026-05-03T00:00:00+00:00"},
      {"start_of_week", {{"dt", "2026-05-09T15:00:00"}}, "2026-05-03T00:00:00+00:00"},
      {"start_of_week", {{"dt", "2026-05-03T15:00:00"}, {"week_start", "mon@07"}}, "2026-04-27T00:00:00+00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(pure_ok(c.command, c.args), c.answer) << c.command << c.args;
  EXPECT_EQ(pure_error("end_of_day", {{"dt", "9999-12-31T10:00:00"}}).text, "date value out of range");
  EXPECT_EQ(pure_error("start_of_day", Json::object()).text, "missing string argument 'dt'");
  EXPECT_EQ(pure_error("strftime", {{"when", "2026-05-08"}}).text, "missing string argument 'pattern'");
}

TEST(PureCommands, DefaultExportName) {
  struct Case {
    Json kind;
    const char* name;
  } cases[] = {{"markdown", "Orvane-backup-2026-05-08.md"},
               {"json", "Orvane-backup-2026-05-08.orvane.json"},
               {"Markdown", "Orvane-backup-2026-05-08.orvane.json"},
               {nullptr, "Orvane-backup-2026-05-08.orvane.json"},
               {7, "Orvane-backup-2026-05-08.orvane.json"}};
  for (const auto& c : cases)
    EXPECT_EQ(pure_ok("backup.default_export_name", {{"kind", c.kind}, {"now", "2026-05-08T23:30:00-04:00"}}), c.name);
  EXPECT_EQ(pure_error("backup.default_export_name", {{"now", "tonight"}}).text, "Invalid isoformat string: 'tonight'");
  // Without `now` the machine's clock gives some date.
  EXPECT_EQ(pure_ok("backup.default_export_name", Json::object()).get<std::string>().size(),
            std::string("Orvane-backup-2026-05-08.orvane.json").size());
}

TEST(PureCommands, BackupValidate) {
  const Json ok_lists = Json::array();
  struct Case {
    Json args;
    ErrorKind kind;
    const char* message;  // nullptr: answers true
  } cases[] = {
      {Json::object(), ErrorKind::BadArguments, "missing argument 'data'"},
      {{{"data", Json::array()}}, ErrorKind::Value, "Backup file is not a Orvane JSON object"},
      {{{"data", nullptr}}, ErrorKind::Value, "Backup file is not a Orvane JSON object"},
      {{{"data", {{"lists", ok_lists}}}}, ErrorKind::Value, "Not a Orvane backup file (missing format marker)"},
      {{{"data", {{"format", "velora-backup "}, {"lists", ok_lists}}}}, ErrorKind::Value,
       "Not a Orvane backup file (missing format marker)"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", 2}, {"lists", ok_lists}}}}, ErrorKind::Value,
       "This backup is newer (v2) than this app supports"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", "3"}}}}, ErrorKind::Value,
       "This backup is newer (v3) than this app supports"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", 2.5}}}}, ErrorKind::Value,
       "This backup is newer (v2.5) than this app supports"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", "99999999999999999999999"}}}}, ErrorKind::Value,
       "This backup is newer (v99999999999999999999999) than this app supports"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", nullptr}}}}, ErrorKind::BadArguments,
       "int() argument must be a string, a bytes-like object or a real number, not 'NoneType'"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", "v1"}}}}, ErrorKind::Value,
       "invalid literal for int() with base 10: 'v1'"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", 1}}}}, ErrorKind::Value, "Backup is missing lists"},
      {{{"data", {{"format", "velora-backup"}, {"lists", Json::object()}}}}, ErrorKind::Value, "Backup is missing lists"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", "1"}, {"lists", ok_lists}}}}, ErrorKind::Value, nullptr},
      {{{"data", {{"format", "velora-backup"}, {"format_version", 1.9}, {"lists", ok_lists}}}}, ErrorKind::Value, nullptr},
      {{{"data", {{"format", "velora-backup"}, {"format_version", {{"$bigint", "-5"}}}, {"lists", ok_lists}}}},
       ErrorKind::Value, nullptr},
      {{{"data", {{"format", "velora-backup"}, {"lists", {1, 2}}}}}, ErrorKind::Value, nullptr},
  };
  for (const auto& c : cases) {
    if (!c.message) {
      EXPECT_EQ(pure_ok("backup.validate", c.args), true) << c.args;
      continue;
    }
    auto e = pure_error("backup.validate", c.args);
    EXPECT_EQ(e.kind, c.kind) << c.args;
    EXPECT_EQ(e.text, c.message) << c.args;
  }
}

TEST(PureCommands, ReachableThroughCallPureAndTheLibrary) {
  EXPECT_EQ(orvane_core::call_pure("format_minutes_chip", R"({"minutes": 95})"), "\"1h 35m\"");
  EXPECT_EQ(orvane_core::call_pure("streak_note", "{}"), "\"Finish one task today to start a streak.\"");
  EXPECT_EQ(orvane_core::call_pure("month_times", R"({"now": "2026-12-01T09:00:00+01:00"})"),
            R"({"month":"2026-11","next_start":"2027-01-01T09:00:00+01:00","start":"2026-12-01T09:00:00+01:00"})");
  try {
    orvane_core::call_pure("format_dues", "{}");
    ADD_FAILURE() << "no error";
  } catch (const orvane_core::CoreException& e) {
    EXPECT_EQ(std::string(e.what()), "unknown method: format_dues");
  }
  testing::TempDir dir;
  orvane_core::LibraryCore core((dir / "x.db").string(), "1.7.6");
  const auto reply = core.call("available_days", R"({"today": "2026-03-02", "due_at": "2026-03-04"})");
  EXPECT_EQ(reply.result, "3");
  EXPECT_TRUE(reply.events.empty());
}

}  // namespace
}  // namespace orvane
