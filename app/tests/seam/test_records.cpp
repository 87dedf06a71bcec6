// Lists and tasks as the dictionaries of the seam, and the records they read back into.
#include <gtest/gtest.h>

#include "seam/corebridge.h"
#include "seam/corebridge_json_fast.h"

#include <array>
#include <functional>
#include <map>
#include <optional>

#include "tests/support/app_test_support.h"

using corebridge::Json;

namespace {

// Holds just the four members that a task cannot be read without; a test adds or erases members on
// its own copy.
Json minimal_task() { return Json::object({{"id", "t1"}, {"genre_id", "g1"}, {"title", "Essay"}, {"minutes", 45}}); }

TEST(TaskFromDict, MinimalObjectGetsTheDefaults) {
  // With no created_at the reader takes the current time, which a test cannot know exactly, so a
  // clock reading on either side brackets it.
  auto before = timefmt::now_local();
  models::Task t = corebridge::task_from_dict(minimal_task());
  auto after = timefmt::now_local();
  EXPECT_EQ(t.id, "t1");
  EXPECT_EQ(t.genre_id, "g1");
  EXPECT_EQ(t.title, "Essay");
  EXPECT_EQ(t.description, "");
  EXPECT_EQ(t.minutes, 45);
  EXPECT_FALSE(t.due_at);
  EXPECT_FALSE(t.completed);
  EXPECT_FALSE(t.completed_at);
  EXPECT_GE(t.created_at, before);
  EXPECT_LE(t.created_at, after);
  EXPECT_EQ(t.created_at.offset_s, before.offset_s);
  EXPECT_EQ(t.sort_order, 0);
  EXPECT_FALSE(t.notified_1d || t.notified_6h || t.notified_1h || t.notified_due_day);
  EXPECT_EQ(t.strikes, 0);
  EXPECT_FALSE(t.is_project);
  EXPECT_FALSE(t.parent_id);
}

// Whole numbers are read from texts, reals and booleans as well: " -1_000 " loses its blanks and
// underscore and gives -1000, 45.9 and -45.9 drop their fraction towards zero (45 and -45), and
// true gives 1. Flags go by truthiness, so 0 is false while 1 and "yes" are true. A null
// description becomes an empty text, an empty due date no date, and a null creation time the
// current one.
TEST(TaskFromDict, ConvertsMembersByTheirRules) {
  struct Case {
    const char* key;
    Json value;
    // A function per row lets one table check different fields; the last row checks nothing and
    // passes if the unknown member raises no error.
    std::function<void(const models::Task&)> check;
  } cases[] = {
      {"minutes", "45", [](const models::Task& t) { EXPECT_EQ(t.minutes, 45); }},
      {"minutes", " -1_000 ", [](const models::Task& t) { EXPECT_EQ(t.minutes, -1000); }},
      {"minutes", 45.9, [](const models::Task& t) { EXPECT_EQ(t.minutes, 45); }},
      {"minutes", -45.9, [](const models::Task& t) { EXPECT_EQ(t.minutes, -45); }},
      {"minutes", true, [](const models::Task& t) { EXPECT_EQ(t.minutes, 1); }},
      {"completed", 0, [](const models::Task& t) { EXPECT_FALSE(t.completed); }},
      {"completed", false, [](const models::Task& t) { EXPECT_FALSE(t.completed); }},
      {"completed", 1, [](const models::Task& t) { EXPECT_TRUE(t.completed); }},
      {"completed", "yes", [](const models::Task& t) { EXPECT_TRUE(t.completed); }},
      {"description", nullptr, [](const models::Task& t) { EXPECT_EQ(t.description, ""); }},
      {"due_at", "", [](const models::Task& t) { EXPECT_FALSE(t.due_at); }},
      {"due_at", "2026-03-29T09:00:00+02:00",
       [](const models::Task& t) {
         // ASSERT leaves the lambda when the date is absent, so the next line never dereferences
         // an empty optional.
         ASSERT_TRUE(t.due_at);
         EXPECT_EQ(timefmt::to_iso(*t.due_at), "2026-03-29T09:00:00+02:00");
       }},
      {"created_at", nullptr,
       [](const models::Task& t) { EXPECT_EQ(t.created_at.offset_s, timefmt::now_local().offset_s); }},
      {"parent_id", "p1", [](const models::Task& t) { EXPECT_EQ(t.parent_id, "p1"); }},
      {"strikes", "3", [](const models::Task& t) { EXPECT_EQ(t.strikes, 3); }},
      {"unknown_key", 1, [](const models::Task&) {}},
  };
  for (const auto& c : cases) {
    Json d = minimal_task();
    d[c.key] = c.value;
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    c.check(corebridge::task_from_dict(d));
  }
}

TEST(TaskFromDict, RefusesMissingOrUnconvertibleValues) {
  for (const char* key : {"id", "genre_id", "title", "minutes"}) {
    Json d = minimal_task();
    d.erase(key);
    EXPECT_THROW(corebridge::task_from_dict(d), orvane_core::KeyError) << key;
  }
  // Absent and null differ for "sort_order" and "strikes": left out they read as 0, given as null
  // they are refused. An underscore is taken only between two digits, so "_45", "45_" and "4__5"
  // fail where "1_000" passes. The last number has 20 digits, beyond the 19 of the largest signed
  // 64-bit integer.
  struct Case {
    const char* key;
    Json value;
  } bad[] = {{"sort_order", nullptr}, {"strikes", nullptr},
             {"minutes", "4 5"},      {"minutes", "_45"},
             {"minutes", "4__5"},     {"minutes", "45_"},
             {"minutes", ""},         {"minutes", Json::array()},
             {"due_at", "tomorrow"},  {"minutes", "99999999999999999999"}};
  for (const auto& c : bad) {
    Json d = minimal_task();
    d[c.key] = c.value;
    EXPECT_THROW(corebridge::task_from_dict(d), orvane_core::CoreException) << c.key << " = " << c.value.dump();
  }
}

TEST(TaskDict, RoundTripsEveryField) {
  // The notified flags alternate, so two neighbours swapped in either direction of the conversion
  // would show. The due, completion and creation times carry different offsets, none of them to be
  // folded into another.
  models::Task t{.id = "t9",
                 .genre_id = "g2",
                 .title = "Lab report \xc3\xa9",
                 .description = "notes",
                 .minutes = 90,
                 .due_at = timefmt::parse_iso(std::string_view("2026-11-02T09:00:00-05:00")),
                 .completed = true,
                 .completed_at = timefmt::parse_iso(std::string_view("2026-11-01T18:30:15.250000+00:00")),
                 .created_at = *timefmt::parse_iso(std::string_view("2026-10-01T08:00:00+02:00")),
                 .sort_order = 7,
                 .notified_1d = true,
                 .notified_6h = false,
                 .notified_1h = true,
                 .notified_due_day = false,
                 .strikes = 2,
                 .is_project = false,
                 .parent_id = "p7"};
  Json d = corebridge::task_to_dict(t);
  std::vector<std::string> keys;
  for (const auto& [k, _] : d.items()) keys.push_back(k);
  // This is the writer's own order, not the alphabetical one of the core's listings, so it has to
  // be pinned here.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "genre_id", "title", "description", "minutes", "due_at", "completed",
                                            "completed_at", "created_at", "sort_order", "notified_1d", "notified_6h",
                                            "notified_1h", "notified_due_day", "strikes", "is_project", "parent_id"}));
  EXPECT_EQ(d["due_at"], "2026-11-02T09:00:00-05:00");
  EXPECT_EQ(d["completed_at"], "2026-11-01T18:30:15.250000+00:00");
  EXPECT_EQ(d["completed"], true);
  models::Task back = corebridge::task_from_dict(corebridge::json_loads(corebridge::json_dumps(d)));
  EXPECT_EQ(back, t);
  EXPECT_EQ(back.due_at->offset_s, -5 * 3600);  // offsets are kept, not converted
  EXPECT_EQ(corebridge::task_to_dict(back), d);

  models::Task plain{.id = "t", .genre_id = "g", .title = "x"};
  Json pd = corebridge::task_to_dict(plain);
  EXPECT_TRUE(pd["due_at"].is_null());
  EXPECT_TRUE(pd["parent_id"].is_null());
  // Holds only because the default creation time, the epoch, is written out: were the member
  // missing, the reader would put the current time there.
  EXPECT_EQ(corebridge::task_from_dict(pd), plain);
}

TEST(GenreDict, RoundTripsAndReadsLeniently) {
  models::Genre g{.id = "g1",
                  .name = "School",
                  .color = "#4A9FFF",
                  .sort_order = 2,
                  .window_open = true,
                  .win_x = 10,
                  .win_y = -20,
                  .win_w = 400,
                  .win_h = std::nullopt};
  Json d = corebridge::genre_to_dict(g);
  EXPECT_EQ(corebridge::json_dumps(d),
            "{\"id\": \"g1\", \"name\": \"School\", \"color\": \"#4A9FFF\", \"sort_order\": 2, \"window_open\": true, "
            "\"win_x\": 10, \"win_y\": -20, \"win_w\": 400, \"win_h\": null}");
  EXPECT_EQ(corebridge::genre_from_dict(d), g);

  // The window's position and size are left out and stay empty, "3" becomes the number 3, and 0
  // becomes false.
  models::Genre lean = corebridge::genre_from_dict(
      Json::object({{"id", "g"}, {"name", "n"}, {"color", "#000000"}, {"sort_order", "3"}, {"window_open", 0}}));
  EXPECT_EQ(lean, (models::Genre{.id = "g", .name = "n", .color = "#000000", .sort_order = 3}));
  // Unlike a task, a genre has no default for "sort_order".
  for (const char* key : {"id", "name", "color", "sort_order"}) {
    Json missing = d;
    missing.erase(key);
    EXPECT_THROW(corebridge::genre_from_dict(missing), orvane_core::KeyError) << key;
  }
}

// The records a reader gives, written out, or its error.
std::string outcome(const std::function<std::vector<models::Task>()>& read) {
  try {
    std::string out;
    for (const auto& t : read()) out += models::to_string(t) + "\n";
    return out;
  } catch (const orvane_core::CoreException& e) {
    return std::string("error: ") + e.what();
  }
}

// What the listing reader gives for `text` beside what the careful reader and the dictionary
// rule give for it.
void expect_read_as_the_careful_reader_does(const std::string& text) {
  SCOPED_TRACE(text);
  // The right side parses the whole text before it converts a record, so a fault in the text wins
  // over a refused record that comes earlier; the left side must report the same one.
  EXPECT_EQ(outcome([&] { return corebridge::task_list_from_text(text); }),
            outcome([&] { return corebridge::task_list_from_value(corebridge::json_loads(text)); }));
}

// The listing reader reads each item as task_from_dict would: the same records, or the same
// error, for every shape the text can take.
TEST(TaskListFromText, AgreesWithTheDictionaryReaderOnEveryShape) {
  // No braces, so that a case can append members and close the record itself. "created_at" has to
  // be here: without it the reader would take the current time, and the two readings would differ.
  const std::string base = R"("id": "t1", "genre_id": "g1", "title": "Essay", "created_at": "2026-03-01T08:00:00+01:00")";
  // No expected result is written beside a case: it is enough that the two readers agree. The odd
  // ones include a list or item of the wrong type, a value of another kind than the field, 2^64 -
  // 1 for "minutes", a member given twice and a required one left out.
  const std::string cases[] = {
      "null",
      "[]",
      "{}",
      "[1]",
      "[{" + base + R"(, "minutes": 45}, {)" + base + R"(, "minutes": "45", "completed": 1, "strikes": true}])",
      "[{" + base + R"(, "minutes": -0, "sort_order": -0, "completed": -0}])",
      "[{" + base + R"(, "minutes": 45.9, "due_at": "", "completed_at": null, "parent_id": null}])",
      "[{" + base + R"(, "minutes": 18446744073709551615}])",
      "[{" + base + R"(, "minutes": 9223372036854775807, "description": ["a"], "is_project": {"x": 1}}])",
      "[{" + base + R"(, "minutes": 1, "minutes": 2, "title": "Later"}])",
      "[{" + base + R"(, "minutes": 1, "sort_order": null}])",
      "[{" + base + R"(, "minutes": 1, "parent_id": 7}])",
      "[{" + base + R"(, "minutes": 1, "due_at": 20260301}])",
      "[{" + base + R"(, "minutes": 1, "due_at": "2026-13-01"}])",
      "[{" + base + R"(, "minutes": 1, "notified_1h": "", "notified_6h": [], "description": "\u00e9t\u00e9"}])",
      R"([{"genre_id": "g1", "title": "no id", "minutes": 1}])",
      "[{" + base + R"(, "minutes": 1}, 2])",
      R"([{"id": 1, "genre_id": "g1", "title": "t", "minutes": 1}])",
      "[{" + base + "}]",
  };
  for (const auto& text : cases) expect_read_as_the_careful_reader_does(text);
}

// A task as the core writes it: keys sorted, no spaces. `values` gives the raw text of a key's
// value; an empty one leaves the key out.
std::string laid_out(const std::map<std::string, std::string>& values = {}) {
  std::map<std::string, std::string> v = {
      {"completed", "false"},
      {"completed_at", "null"},
      {"created_at", R"("2026-03-01T08:00:00+01:00")"},
      {"description", R"("")"},
      {"due_at", "null"},
      {"genre_id", R"("g1")"},
      {"id", R"("t1")"},
      {"is_project", "false"},
      {"minutes", "45"},
      {"notified_1d", "false"},
      {"notified_1h", "false"},
      {"notified_6h", "false"},
      {"notified_due_day", "false"},
      {"parent_id", "null"},
      {"sort_order", "0"},
      {"strikes", "0"},
      {"title", R"("Essay")"},
  };
  // Overrides a default or adds a key. The map keeps its keys sorted, so "zz_more" lands behind
  // "title" and ends the record: still in order, but with one key too many.
  for (const auto& [key, raw] : values) v[key] = raw;
  std::string out = "{";
  for (const auto& [key, raw] : v) {
    if (raw.empty()) continue;
    if (out.size() > 1) out += ',';
    out += "\"" + key + "\":" + raw;
  }
  return out + "}";
}

std::string listing(const std::vector<std::string>& records) {
  std::string out = "[";
  for (const auto& r : records) out += (out.size() > 1 ? "," : "") + r;
  return out + "]";
}

// The core's own layout is read in one pass; near it the text goes to the general readers.
// Either way a text gives what the careful reader gives: records, or the same error.
TEST(TaskListFromText, ReadsTheCoreLayoutAsTheCarefulReaderDoes) {
  // Two cases cut a record open: substr(1) drops the brace to put a "title" in front, and dropping
  // the last character lets a second "title" follow the first, so both carry the key twice.
  std::vector<std::string> cases = {
      "[]",
      listing({laid_out()}),
      listing({laid_out(), laid_out({{"id", R"("t2")"},
                                     {"completed", "true"},
                                     {"completed_at", R"("2026-03-02T18:30:00.250000-03:30")"},
                                     {"due_at", R"("2026-03-05T09:00:00+05:45")"},
                                     {"description", R"("Read it")"},
                                     {"parent_id", R"("t1")"},
                                     {"is_project", "true"},
                                     {"notified_1h", "true"},
                                     {"sort_order", "-3"},
                                     {"strikes", "2"}})}),
      // The layout changed: spaces, an order of its own, a key more, less or twice.
      "[ " + laid_out() + "]",
      "[" + laid_out() + " ]",
      R"([{"title":"First",)" + laid_out().substr(1) + "]",
      listing({laid_out({{"title", ""}})}),
      listing({laid_out({{"zz_more", "1"}})}),
      listing({laid_out().substr(0, laid_out().size() - 1) + R"(,"title":"Later"})"}),
      "[{}]",
      // The text's own faults.
      "[" + laid_out() + ",]",
      "[" + laid_out(),
      listing({laid_out()}) + "x",
      listing({laid_out({{"completed", "nul"}})}),
      listing({laid_out({{"completed", "True"}})}),
      // A record the rules refuse, before and after a fault of the text: the fault decides.
      listing({laid_out({{"id", "5"}})}),
      listing({laid_out({{"id", "null"}}), laid_out()}),
      "[" + laid_out({{"id", "5"}}) + ",{]",
      listing({laid_out({{"id", "5"}})}) + "]",
      listing({laid_out({{"due_at", R"("")"}}), laid_out({{"due_at", R"("2026-13-01T09:00:00+01:00")"}})}),
      listing({laid_out({{"parent_id", "7"}})}),
      listing({laid_out({{"description", "0"}}), laid_out({{"description", "1"}})}),
  };
  // Texts: escapes, characters of several bytes, and bytes JSON refuses.
  for (const std::string& title : std::vector<std::string>{
           R"("say \"hi\" \\ \/ \b\f\n\r\t \u00e9\ud83d\ude00")", R"("\u0000 and \u001f")",
           "\"\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80\"", R"("\ud800")", R"("\udc00\ud800")", R"("\x41")", R"("\u00G1")",
           "\"\xff\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"a\x01z\"", "\"a\tb\"", std::string("\"a\0b\"", 5),
           R"("ends in \\")", R"("\")", R"("\)"})
    cases.push_back(listing({laid_out({{"title", title}}), laid_out({{"description", title}})}));
  // Numbers: JSON's forms, and what lies beyond 64 bits.
  for (const char* minutes : {"-0", "0", "-12", "07", "-", "1.5", "1e2", "1E2", "123456789012345678",
                              "-123456789012345678", "1234567890123456789", "9223372036854775807",
                              "9223372036854775808", "18446744073709551616", "\"45\"", "true", "null", "[45]"})
    cases.push_back(listing({laid_out({{"minutes", minutes}, {"sort_order", minutes}})}));
  // The numbers go into "minutes" and "sort_order" alike and meet two limits: the layout reader
  // takes 18 digits but leaves 19 to the general readers, and past 9223372036854775807 the value
  // no longer fits in 64 signed bits. The titles are tried as descriptions too, so a text is read
  // both at the end and in the middle of a record.
  for (const auto& text : cases) expect_read_as_the_careful_reader_does(text);
}

// The layout reader alone: exactly the keys in their order and the plain forms of values, or
// false for the general readers to decide.
TEST(JsonEachRecord, ReadsOnlyTheExactLayout) {
  const std::array<std::string_view, 2> keys = {"a", "b"};
  // Gives one string per accepted text, with ";" after a value and "|" after a record, or nothing
  // when the layout is refused. That keeps an accepted empty list, "", apart from a refusal.
  auto read = [&](std::string_view text) -> std::optional<std::string> {
    std::string out;
    // `at_most` is the reader's bound on the number of records, handed over through its own
    // callback; it may be larger than the count but not smaller, so a caller can reserve room by
    // it.
    std::size_t at_most = 0, count = 0;
    const bool ok = corebridge::json_each_record(
        text, keys, [&](std::size_t n) { at_most = n; },
        [&](std::span<const corebridge::JsonScalar> values) {
          ++count;
          for (const auto& v : values) {
            switch (v.kind) {
              case corebridge::JsonScalar::Null: out += "null"; break;
              case corebridge::JsonScalar::Bool: out += v.boolean ? "true" : "false"; break;
              case corebridge::JsonScalar::Int: out += std::to_string(v.integer); break;
              case corebridge::JsonScalar::Text: out += "'" + std::string(v.text) + "'"; break;
              case corebridge::JsonScalar::Other: out += "other"; break;
            }
            out += ";";
          }
          out += "|";
        });
    if (!ok) return std::nullopt;
    EXPECT_GE(at_most, count) << text;
    return out;
  };
  EXPECT_EQ(read("[]"), "");
  // The first record gives 1 and x, hence "1;'x';|". In the second, -0 arrives as the integer 0,
  // its sign gone.
  EXPECT_EQ(read(R"([{"a":1,"b":"x"},{"a":-0,"b":null},{"a":true,"b":false}])"), "1;'x';|0;null;|true;false;|");
  // Eighteen digits still count as a plain integer; the 19 digits among the refused texts do not.
  // The escapes arrive decoded.
  EXPECT_EQ(read(R"([{"a":-123456789012345678,"b":"\u00e9\n\"\\\/"}])"), "-123456789012345678;'\xc3\xa9\n\"\\/';|");
  EXPECT_EQ(read("[{\"a\":0,\"b\":\"\xc3\xa9t\xc3\xa9\"}]"), "0;'\xc3\xa9t\xc3\xa9';|");
  // An array rather than a pointer, so that sizeof counts past the zero byte inside; one is taken
  // off for the terminator.
  const char with_nul[] = "[{\"a\":1,\"b\":\"\0\"}]";
  // Refused does not mean invalid: spaces, another key order, 1.0 or a nested array are good JSON,
  // only not this layout. Others, such as 01, a trailing comma or a cut-off list, are wrong in
  // themselves. Both get the same false, and the general readers sort them out.
  for (const std::string& refused : std::vector<std::string>{"",
                                                             "null",
                                                             "{}",
                                                             "[",
                                                             "[{}]",
                                                             R"({"a":1,"b":"x"})",
                                                             R"([{"a":1}])",
                                                             R"([{"b":"x","a":1}])",
                                                             R"([{"a":1,"b":"x","c":2}])",
                                                             R"([{"a":1,"a":1,"b":"x"}])",
                                                             R"([ {"a":1,"b":"x"}])",
                                                             R"([{"a": 1,"b":"x"}])",
                                                             R"([{"a":1,"b":"x"} ])",
                                                             R"([{"a":1,"b":"x"}] )",
                                                             R"([{"a":1,"b":"x"},])",
                                                             R"([{"a":1,"b":"x"}]])",
                                                             R"([{"a":1,"b":"x"})",
                                                             R"([{"a":01,"b":"x"}])",
                                                             R"([{"a":1.0,"b":"x"}])",
                                                             R"([{"a":1e1,"b":"x"}])",
                                                             R"([{"a":-,"b":"x"}])",
                                                             R"([{"a":1234567890123456789,"b":"x"}])",
                                                             R"([{"a":[1],"b":"x"}])",
                                                             R"([{"a":{},"b":"x"}])",
                                                             R"([{"a":nul,"b":"x"}])",
                                                             R"([{"a":True,"b":"x"}])",
                                                             R"([{"a":1,"b":"\ud800"}])",
                                                             R"([{"a":1,"b":"\x"}])",
                                                             R"([{"a":1,"b":"x})",
                                                             "[{\"a\":1,\"b\":\"\x01\"}]",
                                                             "[{\"a\":1,\"b\":\"\xff\"}]",
                                                             std::string(with_nul, sizeof with_nul - 1)})
    EXPECT_EQ(read(refused), std::nullopt) << refused;
}

// The core's own listing of tasks whose texts need escaping is read whole by the layout reader,
// into the records the careful reader gives.
TEST(TaskListFromText, ReadsTheCoresOwnListingInOnePass) {
  // Declared before the core and so destroyed after it: the handle is gone before the directory
  // that holds its database.
  app_testing::TempDir dir;
  corebridge::CoreHandle core(dir.file("velora.db").string());
  // Relies on a new database listing at least one genre already.
  const std::string genre = core.call("genres")[0]["id"];
  const char* now = "2026-03-01T08:00:00.500000+01:00";
  // Returns the new task's id as Json, so it can go straight into a later call as parent or task
  // id.
  auto add = [&](const std::string& title, const std::string& description, Json due = nullptr, bool project = false,
                 Json parent = nullptr) {
    return core.call("add_task", Json::object({{"genre_id", genre},
                                               {"title", title},
                                               {"description", description},
                                               {"minutes", 25},
                                               {"due_at", due},
                                               {"is_project", project},
                                               {"parent_id", parent},
                                               {"emit", false},
                                               {"now", now}}))["id"];
  };
  const Json project = add("Say \"hi\" \\ back", "Line one\nLine two\ttab", nullptr, true);
  // The control characters, like the quotes, backslash, line feed and tab of the project above,
  // cannot stand bare in JSON, so the core has to escape them and the layout reader to undo it.
  add("\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80",
      "bell \x07 and a unit separator \x1f"
      " end",
      "2026-03-05T09:00:00.250000-03:30", false, project);
  const Json done = add("Plain", "", "2026-03-06T17:00:00+05:45");
  core.call("toggle_complete", Json::object({{"task_id", done}, {"now", now}}));
  const orvane_core::CoreText text = core.call_text("tasks");
  const std::string listed(text.view());
  const Json careful = corebridge::json_loads(listed);
  // Stops here on a different count, since careful[0] is read next. Three is one for each call of
  // `add`.
  ASSERT_EQ(careful.size(), 3u);
  std::vector<std::string> keys;
  // The keys and their order come from the first record itself, so the layout check holds if the
  // later records repeat them exactly.
  for (const auto& [key, value] : careful[0].items()) keys.push_back(key);
  // The views point into `keys`, which must stay alive and unchanged while they are in use.
  const std::vector<std::string_view> key_views(keys.begin(), keys.end());
  std::size_t records = 0;
  // True means the layout reader got through the whole text. Without this check the comparison
  // below could pass through the general readers alone.
  EXPECT_TRUE(corebridge::json_each_record(
      listed, key_views, [](std::size_t) {}, [&](std::span<const corebridge::JsonScalar>) { ++records; }));
  EXPECT_EQ(records, 3u);
  expect_read_as_the_careful_reader_does(listed);
}

}  // namespace
