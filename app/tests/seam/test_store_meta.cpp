// The Store's library, account and meta members: what each sends, what it answers, and that
// none of them fires a signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "seam/store.h"
#include "tests/support/app_test_support.h"
#include "tests/support/fake_core.h"
#include "tests/support/test_store_support.h"

using corebridge::Json;

namespace {

class StoreMetaTest : public store_testing::StoreFixture {};

// Runs the body and adds up five of the store's signals in one count, so a test can require
// silence with a single comparison to 0.
int signal_count(store::Store& s, std::function<void()> body) {
  int n = 0;
  QObject::connect(&s, &store::Store::changed, [&] { ++n; });
  QObject::connect(&s, &store::Store::genres_changed, [&] { ++n; });
  QObject::connect(&s, &store::Store::tasks_changed, [&] { ++n; });
  QObject::connect(&s, &store::Store::undo_changed, [&] { ++n; });
  QObject::connect(&s, &store::Store::preferences_changed, [&] { ++n; });
  body();
  return n;
}

// Absent and empty are different answers: a default stands in only for a key that is not stored,
// and an empty stored text wins over it.
TEST_F(StoreMetaTest, GetMetaAnswersStoredTextThenTheDefaultThenNone) {
  fake_core::Scope fake;
  store::Store s;
  EXPECT_EQ(s.get_meta("absent"), std::nullopt);
  // The whole argument text is compared, so a default sent as null would fail here.
  EXPECT_EQ(fake_core::last_args("get_meta"), "{\"key\": \"absent\"}");  // no default member at all
  EXPECT_EQ(s.get_meta("absent", "fallback"), "fallback");
  EXPECT_EQ(fake_core::last_args("get_meta"), "{\"key\": \"absent\", \"default\": \"fallback\"}");
  s.set_meta("empty", "");
  EXPECT_EQ(s.get_meta("empty"), "");
  EXPECT_EQ(s.get_meta("empty", "fallback"), "");
  // Writing no value clears the key: it then reads as absent, not as an empty text.
  s.set_meta("empty", std::nullopt);
  EXPECT_EQ(s.get_meta("empty"), std::nullopt);
  EXPECT_EQ(fake_core::last_args("set_meta"), "{\"key\": \"empty\", \"value\": null}");
}

TEST_F(StoreMetaTest, DeviceIdIsStable) {
  store::Store s;
  std::string id = s.device_id();
  // The form of a random (version 4) UUID in lower case: the third group starts with 4 and the
  // fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(s.device_id(), id);
  // The id is kept as an ordinary meta value, which is how later calls can answer the same one.
  EXPECT_EQ(s.get_meta("device_id"), id);
}

// Each case cans one answer and checks both how the member reads it and what it sent. An owner
// answered as null and one answered as an empty text both read as no owner, so callers have one
// case to handle.
TEST_F(StoreMetaTest, EachMemberSendsItsCommandAndFiresNothing) {
  fake_core::Scope fake;
  store::Store s;
  struct Case {
    const char* command;
    const char* answer;
    std::function<void(store::Store&)> run;
    const char* args;
  } cases[] = {
      {"pending_changes", "0", [](auto& s) { EXPECT_EQ(s.pending_changes(), 0); }, "{}"},
      {"pending_changes", "12", [](auto& s) { EXPECT_EQ(s.pending_changes(), 12); }, "{}"},
      {"ensure_lists", "null", [](auto& s) { s.ensure_lists(); }, "{}"},
      {"rescue_orphans", "3", [](auto& s) { EXPECT_EQ(s.rescue_orphans(), 3); }, "{}"},
      {"is_pristine_starter", "true", [](auto& s) { EXPECT_TRUE(s.is_pristine_starter()); }, "{}"},
      {"is_pristine_starter", "false", [](auto& s) { EXPECT_FALSE(s.is_pristine_starter()); }, "{}"},
      {"unlink_account", "null", [](auto& s) { s.unlink_account(); }, "{}"},
      {"library_owner", "\"user-1\"", [](auto& s) { EXPECT_EQ(s.library_owner(), "user-1"); }, "{}"},
      {"library_owner", "null", [](auto& s) { EXPECT_EQ(s.library_owner(), std::nullopt); }, "{}"},
      {"library_owner", "\"\"", [](auto& s) { EXPECT_EQ(s.library_owner(), std::nullopt); }, "{}"},
      {"claim_library", "null", [](auto& s) { s.claim_library("user-2"); }, "{\"user_id\": \"user-2\"}"},
      {"discard_pristine_starter", "null", [](auto& s) { s.discard_pristine_starter(); }, "{}"},
      {"device_id", "\"dev\"", [](auto& s) { EXPECT_EQ(s.device_id(), "dev"); }, "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The core reports events for each; the members stay quiet all the same.
    fake.control.canned[c.command] = {c.answer, {"genres_changed", "tasks_changed", "changed"}};
    // The answer is checked inside run, while the count around it shows that the events reported
    // with the canned answer were not passed on as signals.
    EXPECT_EQ(signal_count(s, [&] { c.run(s); }), 0);
    EXPECT_EQ(fake_core::last_args(c.command), c.args);
  }
  EXPECT_EQ(signal_count(s, [&] { s.set_meta("theme", "dark"); }), 0);
}

TEST_F(StoreMetaTest, ACoreFailurePropagatesUnchanged) {
  fake_core::Scope fake;
  store::Store s;
  // Set after the store is opened, so the failure meets pending_changes and not the opening.
  fake.control.fail_at["call"] = 1;
  try {
    s.pending_changes();
    // Reached only when nothing was thrown. The try block is there so that the message can be
    // compared as well as the type.
    ADD_FAILURE();
  } catch (const orvane_core::RuntimeError& e) {
    EXPECT_STREQ(e.what(), "sqlite: injected call failure");
  }
}

TEST_F(StoreMetaTest, WindowStateAnswersAnObjectOrNothing) {
  store::Store s;
  EXPECT_EQ(s.window_state(), Json::object());
  // Empty text, text that is not JSON, and valid JSON that is not an object all read as an empty
  // object, so a damaged setting does not stop the caller.
  for (const char* stored : {"", "not json", "[1, 2]", "null", "3", "\"text\"", "true"}) {
    s.set_meta("main_window", stored);
    EXPECT_EQ(s.window_state(), Json::object()) << stored;
  }
  Json state = Json::object();
  state["geometry"] = Json::array({10, 20, 1200, 800});
  s.set_window_state(state);
  // The stored text has a space after each colon and comma; the comparison is by text, so another
  // way of writing the same JSON would fail.
  EXPECT_EQ(s.get_meta("main_window"), "{\"geometry\": [10, 20, 1200, 800]}");
  EXPECT_EQ(s.window_state(), state);

  // The keys are stored with z before a, which a JSON type that sorts its keys would turn round,
  // and the escape must come back as the two UTF-8 bytes C3 A9.
  s.set_meta("main_window", "{\"z\": 1, \"a\": {\"b\": \"\\u00e9\"}}");
  Json got = s.window_state();
  EXPECT_EQ(got.begin().key(), "z");  // the stored order is kept
  EXPECT_EQ(got["a"]["b"], "\xc3\xa9");
  // The byte FF cannot occur in UTF-8, so this state cannot be written as JSON text and the call
  // throws, leaving the earlier state in place.
  EXPECT_THROW(s.set_window_state(Json::object({{"bad", std::string("\xff")}})), orvane_core::ValueError);
  EXPECT_EQ(s.window_state(), got);  // nothing stored by the failed write
}

TEST(StoreNow, IsLocalTimeWithItsOffset) {
  std::string now = store_core::_now();
  // The whole text must match: the fraction may be missing but has six digits when present, and
  // the offset is written as hours and minutes, so an ending of Z would fail.
  EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?[+-]\d\d:\d\d)"))) << now;
}

// The application's list of synced meta keys must agree with the library the core makes. (The
// synced tables and their columns are the core's alone.)
TEST_F(StoreMetaTest, SyncedListsAgreeWithTheCore) {
  store::Store s;
  for (auto key : store::SYNCED_PREFS) s.set_meta(std::string(key), "v");
  // The counterexample: written in the same way as the synced keys, it must not appear among the
  // rows marked dirty.
  s.set_meta("main_window", "v");
  auto dirty = s._conn()->query("SELECT key FROM meta WHERE dirty = 1 ORDER BY key");
  std::vector<std::string> synced;
  for (const auto& row : dirty) synced.push_back(std::get<std::string>(row[0]));
  std::vector<std::string> expected(store::SYNCED_PREFS.begin(), store::SYNCED_PREFS.end());
  // The query answers in key order, so the expected keys must be sorted too before the two lists
  // can be compared item by item.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(synced, expected);  // the core stamps exactly these keys
}

}  // namespace
