// The saved session: which place load trusts, what save writes where when a place refuses, the
// record's exact text, and the file form on disk (its mode, a failed or killed write, two
// writers), without a session bus too. The Secret Service form has its own tests.
#include <gtest/gtest.h>
#include <tests_require.h>

#include <scratch_disk.h>
#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>
#include <test_locations.h>

#include "cloud/sign_in/session_store.h"
#include "tests/cloud/sign_in/recording_backend.h"
#include "tests/support/app_test_support.h"
#include "tests/support/kill_points.h"

namespace {

namespace fs = std::filesystem;
using cloud::auth::Session;
using cloud::auth::SessionStore;
using corebridge::Json;

using cloud_testing::Recorder;
using cloud_testing::Refused;

// The access token and the expiry are given values that are easy to search for, so a test can show
// that neither gets into the record.
Session session(const std::string& refresh, const std::string& email = "ada@example.com") {
  Session s;
  s.access_token = "access-never-stored";
  s.refresh_token = refresh;
  s.expires_at = 1767225600;
  s.user_id = "4a1f0c2e-0000-4000-8000-000000000001";
  s.email = email;
  s.provider = "apple";
  return s;
}

std::string record(const std::string& refresh) { return cloud::auth::session_record(session(refresh)); }

// Two different markers: "(nothing)" when load found no session, "(none)" when it returned one
// without a refresh token. A failed comparison then says which of the two happened.
std::string refresh_of(const std::optional<Json>& loaded) {
  return loaded ? loaded->value("refresh_token", std::string("(none)")) : "(nothing)";
}

// Gives the permission bits alone, or 0 when stat fails, so a missing file can't pass for one with
// mode 0600. It follows links.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Hidden names are listed too, which is what lets the tests below notice temporary files left
// beside the record.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

TEST(SavedSession, TheRecordIsOneAsciiLineInItsOrder) {
  const Session s = session("r-1", "\u00e9l\u00e8ve\U0001F600@example.com");
  const std::string text = cloud::auth::session_record(s);
  EXPECT_EQ(text,
            R"({"refresh_token": "r-1", "user_id": "4a1f0c2e-0000-4000-8000-000000000001", )"
            R"("email": "\u00e9l\u00e8ve\ud83d\ude00@example.com", "provider": "apple"})");
  // Searching for "access" rules out the key access_token and the value together.
  EXPECT_EQ(text.find("access"), std::string::npos);
  EXPECT_EQ(text.find("1767225600"), std::string::npos);

  auto place = std::make_shared<Recorder>("store");
  SessionStore store(place, std::make_shared<Recorder>("file"));
  store.save(s);
  EXPECT_EQ(place->stored, text);
  const auto loaded = store.load();
  ASSERT_TRUE(loaded);
  // Loading undoes the escapes: the surrogate pair is one character again.
  EXPECT_EQ(loaded->at("email"), "\u00e9l\u00e8ve\U0001F600@example.com");
  EXPECT_EQ(loaded->at("provider"), "apple");
}

// An array and not a pointer, because the length must be known: a plain C string would end at the
// inner NUL. sizeof also counts the closing NUL, hence the - 1 where the table uses it.
constexpr char WITH_NUL[] = "{\"refresh_token\": \"x\0\", \"user_id\": \"u\"}";

TEST(SavedSession, LoadTakesTheFirstPlaceWithAUsableRecord) {
  const std::string good_store = record("from-store");
  const std::string good_file = record("from-file");
  // What a place may hold that is no record: each loses to the other place's record.
  struct Bad {
    const char* name;
    std::optional<std::string> text;
    // Makes get raise even though the text is a good record, so that row tests the failure and not
    // the content.
    bool throws = false;
  };
  const Bad bad[] = {
      {"nothing", std::nullopt},
      {"an empty text", ""},
      {"a place that fails to read", good_store, true},
      {"not JSON", "{\"refresh_token\": \"x\""},
      {"JSON and more", R"({"refresh_token": "x", "user_id": "u"} {})"},
      {"a NUL inside", std::string(WITH_NUL, sizeof WITH_NUL - 1)},
      {"not an object", R"(["x", "u"])"},
      {"a JSON text", R"("x")"},
      {"no refresh token", R"({"user_id": "u"})"},
      {"an empty refresh token", R"({"refresh_token": "", "user_id": "u"})"},
      {"a null refresh token", R"({"refresh_token": null, "user_id": "u"})"},
      {"a refresh token that is no text", R"({"refresh_token": 7, "user_id": "u"})"},
      {"no account id", R"({"refresh_token": "x"})"},
      {"an empty account id", R"({"refresh_token": "x", "user_id": ""})"},
      {"an account id that is an object", R"({"refresh_token": "x", "user_id": {"id": "u"}})"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    // Each bad content is tried on both sides, as load must pass over a bad file to reach the
    // store and must also ignore a bad store when the file is good.
    for (const bool bad_is_file : {true, false}) {
      SCOPED_TRACE(bad_is_file ? "in the file" : "in the store");
      auto primary = std::make_shared<Recorder>("store", bad_is_file ? std::optional(good_store) : b.text);
      auto fallback = std::make_shared<Recorder>("file", bad_is_file ? b.text : std::optional(good_file));
      (bad_is_file ? fallback : primary)->fail_get = b.throws;
      EXPECT_EQ(refresh_of(SessionStore(primary, fallback).load()), bad_is_file ? "from-store" : "from-file");

      // Nothing usable anywhere: none, and still no failure.
      auto store_too = std::make_shared<Recorder>("store", b.text);
      // With the same bad content in both places load has nothing to return. For the row that
      // throws, both reads fail and the result is still empty, not an exception.
      auto file_too = std::make_shared<Recorder>("file", b.text);
      store_too->fail_get = file_too->fail_get = b.throws;
      EXPECT_FALSE(SessionStore(store_too, file_too).load());
    }
  }
}

TEST(SavedSession, BothHoldingARecordTheFileIsTheNewer) {
  // Every save that reaches the store deletes the file, so a file beside a store's record was
  // written after it (the store refused, and refused to forget its old record too).
  auto primary = std::make_shared<Recorder>("store", record("older"));
  auto fallback = std::make_shared<Recorder>("file", record("newer"));
  EXPECT_EQ(refresh_of(SessionStore(primary, fallback).load()), "newer");
  // The file is asked first and a usable record there ends the search, so the store is not read at
  // all. This also spares a call to a keyring that may be failing.
  EXPECT_TRUE(primary->calls.empty());
  EXPECT_EQ(fallback->calls, std::vector<std::string>{"get"});
}

// The default provider is filled in when the key is missing, null, empty or not a text; a
// non-empty text is left as it is.
TEST(SavedSession, LoadKeepsWhatItDoesNotKnowAndNamesADefaultMethod) {
  struct Case {
    const char* name;
    const char* text;
    const char* provider;
  };
  const Case cases[] = {
      {"no provider", R"({"refresh_token": "x", "user_id": "u"})", "google"},
      {"a null provider", R"({"refresh_token": "x", "user_id": "u", "provider": null})", "google"},
      {"an empty provider", R"({"refresh_token": "x", "user_id": "u", "provider": ""})", "google"},
      {"a provider that is no text", R"({"refresh_token": "x", "user_id": "u", "provider": 1})", "google"},
      {"apple", R"({"refresh_token": "x", "user_id": "u", "provider": "apple"})", "apple"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto loaded = SessionStore(std::make_shared<Recorder>("store", c.text), nullptr).load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->at("provider"), c.provider);
    // Only the provider gets a default. A missing email stays missing, so callers of load can't
    // count on the key.
    EXPECT_FALSE(loaded->contains("email"));
  }
  // Unknown keys, nested values, an empty email and a null all survive, in the order they were
  // read. The provider that load adds goes to the end, which the exact dump below depends on.
  const auto loaded = SessionStore(std::make_shared<Recorder>("store",
                                                              R"({"later": [1, {"b": 2}], "refresh_token": "x", )"
                                                              R"("user_id": "u", "email": "", "a": null})"),
                                   nullptr)
                          .load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(corebridge::json_dumps(*loaded),
            R"({"later": [1, {"b": 2}], "refresh_token": "x", "user_id": "u", "email": "", "a": null, )"
            R"("provider": "google"})");
}

// The order of trust in load makes the deletion necessary: a file left after a successful store
// write would win over the newer record in the store.
TEST(SavedSession, SaveWritesTheStoreAndDeletesAnOldFile) {
  auto primary = std::make_shared<Recorder>("store", record("old"));
  auto fallback = std::make_shared<Recorder>("file", record("older"));
  SessionStore store(primary, fallback);
  store.save(session("new"));
  EXPECT_EQ(primary->stored, record("new"));
  EXPECT_FALSE(fallback->stored);
  // One set and no clear: the old record is overwritten in place, so there is no moment without a
  // session in the store.
  EXPECT_EQ(primary->calls, std::vector<std::string>{"set"});
  EXPECT_EQ(fallback->calls, std::vector<std::string>{"clear"});
  EXPECT_EQ(refresh_of(store.load()), "new");

  // A file that will not go gets the new record instead.
  fallback->stored = record("older");
  // A file that can't be deleted would keep winning with "older". Writing the new record over it
  // makes both places agree, so either answer is right.
  fallback->fail_clear = true;
  store.save(session("newer"));
  EXPECT_EQ(primary->stored, record("newer"));
  EXPECT_EQ(fallback->stored, record("newer"));
  EXPECT_EQ(refresh_of(store.load()), "newer");
}

// When the store refuses the write, the record goes to the file and the store is asked to drop
// what it holds. Whether it does so or not, load must give the new token, because it reads the
// file first.
TEST(SavedSession, ARefusedStoreWriteLeavesTheNewRecordFirst) {
  for (const bool clear_refused : {false, true}) {
    SCOPED_TRACE(clear_refused ? "the store refuses to forget too" : "the store forgets");
    auto primary = std::make_shared<Recorder>("store", record("spent"));
    primary->fail_set = true;
    primary->fail_clear = clear_refused;
    auto fallback = std::make_shared<Recorder>("file");
    SessionStore store(primary, fallback);
    store.save(session("rotated"));
    EXPECT_EQ(fallback->stored, record("rotated"));
    EXPECT_EQ(primary->calls, (std::vector<std::string>{"set", "clear"}));
    // The old record is still in the store exactly when the clear was refused, which sets up the
    // harder of the two cases for the load below.
    EXPECT_EQ(primary->stored.has_value(), clear_refused);
    // The next start signs in with the rotated token, not the spent one.
    EXPECT_EQ(refresh_of(store.load()), "rotated");
    // Once the store takes writes again, the file goes.
    primary->fail_set = false;
    store.save(session("next"));
    EXPECT_FALSE(fallback->stored);
    EXPECT_EQ(refresh_of(store.load()), "next");
  }
}

// Without a fallback the store's own exception reaches the caller. With both places refusing, the
// caller sees the file's, the last one tried.
TEST(SavedSession, SaveFailsOnlyWhenNoPlaceTakesTheRecord) {
  auto alone = std::make_shared<Recorder>("store");
  alone->fail_set = true;
  SessionStore own(alone, nullptr);
  EXPECT_EQ(own.fallback(), nullptr);
  try {
    own.save(session("x"));
    ADD_FAILURE() << "no failure";
  } catch (const Refused& e) {
    EXPECT_EQ(std::string(e.what()), "store set");
  }

  auto primary = std::make_shared<Recorder>("store");
  primary->fail_set = true;
  auto fallback = std::make_shared<Recorder>("file", record("older"));
  fallback->fail_set = true;
  try {
    SessionStore(primary, fallback).save(session("x"));
    ADD_FAILURE() << "no failure";
  } catch (const Refused& e) {
    EXPECT_EQ(std::string(e.what()), "file set");
  }
  // A refused save leaves the earlier record in the file as it was.
  EXPECT_EQ(fallback->stored, record("older"));
}

// Each place is cleared independently: a store that raises must not keep the file from being
// emptied, or a token would outlive signing out.
TEST(SavedSession, ClearEmptiesBothPlacesWhateverFails) {
  for (const bool store_fails : {false, true}) {
    SCOPED_TRACE(store_fails ? "the store fails" : "the store works");
    auto primary = std::make_shared<Recorder>("store", record("a"));
    primary->fail_clear = store_fails;
    auto fallback = std::make_shared<Recorder>("file", record("b"));
    SessionStore store(primary, fallback);
    EXPECT_NO_THROW(store.clear());
    EXPECT_EQ(fallback->calls, std::vector<std::string>{"clear"});
    EXPECT_FALSE(fallback->stored);
    // The recorder keeps its text when its clear fails, so this confirms that the failure really
    // happened and was swallowed.
    EXPECT_EQ(primary->stored.has_value(), store_fails);
  }
  auto both = std::make_shared<Recorder>("store");
  both->fail_clear = true;
  auto file = std::make_shared<Recorder>("file");
  file->fail_clear = true;
  EXPECT_NO_THROW(SessionStore(both, file).clear());
  // A store without a fallback must be cleared without touching the null pointer.
  EXPECT_NO_THROW(SessionStore(std::make_shared<Recorder>("store"), nullptr).clear());
}

// ---- The file form --------------------------------------------------------------------------

TEST(SessionFile, WrittenForItsOwnerAloneAndReadBack) {
  app_testing::TempDir dir;
  // Neither folder exists yet: get and clear must cope with that, and set has to create both.
  cloud::auth::FileBackend file(dir.file("a") / "b" / "session.json");
  EXPECT_FALSE(file.get());
  EXPECT_NO_THROW(file.clear());
  file.set(record("one"));
  EXPECT_EQ(mode_of(file.path()), 0600u);
  EXPECT_EQ(file.get(), record("one"));
  EXPECT_EQ(app_testing::read_file(file.path()), record("one"));
  // The backend stores any text and leaves judging it to SessionStore. The shorter text also shows
  // that nothing of the longer record stays behind it.
  file.set("x");
  EXPECT_EQ(file.get(), "x");
  // The write leaves no temporary file beside the record.
  EXPECT_EQ(names_in(file.path().parent_path()), std::set<std::string>{"session.json"});
  file.clear();
  EXPECT_FALSE(fs::exists(file.path()));
  EXPECT_FALSE(file.get());
}

TEST(SessionFile, AnOlderFileReadableByOthersEndsReadableByItsOwnerAlone) {
  app_testing::TempDir dir;
  const fs::path path = dir.file("session.json");
  app_testing::write_file(path, record("old"));
  // Sets the mode explicitly, since the mode of a newly written file depends on the process's
  // umask.
  fs::permissions(path, fs::perms(0644), fs::perm_options::replace);
  ASSERT_EQ(mode_of(path), 0644u);
  cloud::auth::FileBackend(path).set(record("new"));
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(app_testing::read_file(path), record("new"));
}

// A file others could read is narrowed the moment it is read, and its record still signs in: the
// refresh that follows replaces the token others may have read.
TEST(SessionFile, AFileOpenToOthersIsNarrowedWhenRead) {
  app_testing::TempDir dir;
  const fs::path path = dir.file("session.json");
  struct Case {
    unsigned mode, after;
  };
  // The bits for group and others are taken away and the owner's are kept: 0644 ends as 0600, but
  // 0400 stays 0400 and does not gain a write bit. 0620 shows that write access for others counts
  // as open too.
  for (const Case& c : {Case{0644, 0600}, Case{0640, 0600}, Case{0604, 0600}, Case{0666, 0600}, Case{0620, 0600},
                        Case{0600, 0600}, Case{0400, 0400}}) {
    SCOPED_TRACE(c.mode);
    app_testing::write_file(path, record("kept"));
    fs::permissions(path, fs::perms(c.mode), fs::perm_options::replace);
    // The store is empty, so the token can only come from the file.
    SessionStore store(std::make_shared<Recorder>("store"), std::make_shared<cloud::auth::FileBackend>(path));
    EXPECT_EQ(refresh_of(store.load()), "kept");
    EXPECT_EQ(mode_of(path), c.after);
    // Each case starts with a new file, so no mode carries over from the one before.
    fs::remove(path);
  }
}

// Where the mode can't be changed (a read-only disk), the record is refused instead.
TEST(SessionFile, AFileOpenToOthersThatCantBeNarrowedIsRefused) {
  app_testing::TempDir dir;
  // A small disk of its own can be filled or made read-only without touching anything else. Where
  // it can't be mounted, the test is skipped.
  tests_support::ScratchDisk disk(dir.file("disk"), "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  cloud::auth::FileBackend file(disk.path() / "session.json");
  app_testing::write_file(file.path(), record("seen by others"));
  fs::permissions(file.path(), fs::perms(0644), fs::perm_options::replace);
  // The file is prepared before this step, because afterwards neither its content nor its mode can
  // be changed. Reading would still work, so the empty answer below is a decision of get and not a
  // read error.
  ASSERT_TRUE(disk.make_read_only());
  EXPECT_FALSE(file.get());
  // The mode is still open, which confirms that the narrowing really failed.
  EXPECT_EQ(mode_of(file.path()), 0644u);
}

// Three outcomes to keep apart: a folder at the name reads as nothing, bytes that are not UTF-8
// raise invalid_argument, and a text over the size limit raises length_error. SessionStore treats
// them alike and goes on to the store.
TEST(SessionFile, WhatIsNoRecordOfOursReadsAsNothingOrRaises) {
  app_testing::TempDir dir;
  cloud::auth::FileBackend file(dir.file("session.json"));
  fs::create_directory(file.path());
  EXPECT_FALSE(file.get()) << "a folder in its place";
  fs::remove(file.path());

  // The byte 0xff can't occur in valid UTF-8, though the text around it looks like a record.
  app_testing::write_file(file.path(), "{\"refresh_token\": \"\xff\"}");
  EXPECT_THROW(file.get(), std::invalid_argument);
  // One byte over the limit, the smallest size that must be refused.
  app_testing::write_file(file.path(), std::string(cloud::auth::MAX_RECORD_BYTES + 1, ' '));
  EXPECT_THROW(file.get(), std::length_error);
  // Neither stops the store's record from loading.
  SessionStore store(std::make_shared<Recorder>("store", record("store")),
                     std::make_shared<cloud::auth::FileBackend>(file.path()));
  EXPECT_EQ(refresh_of(store.load()), "store");
}

// A link at the file's name must not lead reads, writes, mode changes or deletion to its target.
// Each is checked with targets outside the data folder whose content must stay the same.
TEST(SessionFile, OnlyARegularFileAtTheNameIsReadAndALinkIsReplacedNotWrittenThrough) {
  app_testing::TempDir dir;
  cloud::auth::FileBackend file(dir.file("data") / "session.json");
  fs::create_directories(file.path().parent_path());
  // Another account's record and a note of the person's, outside the data folder.
  const fs::path record_file = dir.file("other") / "session.json";
  const fs::path notes = dir.file("other") / "my notes";
  fs::create_directories(record_file.parent_path());
  app_testing::write_file(record_file, record("someone else's"));
  app_testing::write_file(notes, "shopping: milk");
  fs::permissions(notes, fs::perms(0644), fs::perm_options::replace);

  // The target is a complete, usable record, so following the link would sign in with someone
  // else's token and not just fail to parse.
  fs::create_symlink(record_file, file.path());
  EXPECT_FALSE(file.get()) << "a link is never followed";
  SessionStore store(std::make_shared<Recorder>("store"), std::make_shared<cloud::auth::FileBackend>(file.path()));
  EXPECT_FALSE(store.load().has_value());
  fs::remove(file.path());
  // Opening a pipe that has no writer normally blocks a reader, so a get that did not guard
  // against it would hang here.
  ASSERT_EQ(::mkfifo(file.path().c_str(), 0600), 0);
  EXPECT_FALSE(file.get()) << "a pipe is refused, not waited on";
  fs::remove(file.path());

  // Both targets are tried, as a write through the link could damage a note as well as another
  // record.
  for (const fs::path& target : {notes, record_file}) {
    SCOPED_TRACE(target.string());
    const std::string before = app_testing::read_file(target);
    fs::create_symlink(target, file.path());
    file.set(record("mine"));
    // The name now holds a regular file: the link itself was replaced.
    EXPECT_FALSE(fs::is_symlink(file.path()));
    EXPECT_EQ(mode_of(file.path()), 0600u);
    EXPECT_EQ(file.get(), record("mine"));
    EXPECT_EQ(app_testing::read_file(target), before);
    fs::remove(file.path());
  }
  // Had the mode been set through the link, the note would now be 0600.
  EXPECT_EQ(mode_of(notes), 0644u);
  fs::create_symlink(notes, file.path());
  file.clear();
  // symlink_status looks at the name itself. A plain exists would follow a link and judge its
  // target instead.
  EXPECT_FALSE(fs::exists(fs::symlink_status(file.path()))) << "the link goes";
  EXPECT_EQ(app_testing::read_file(notes), "shopping: milk");
}

// A new record has to be complete before it takes the old one's place, so running out of space
// must cost only the new one. The failure still reaches the caller, which lets SessionStore report
// that nothing was saved.
TEST(SessionFile, AFailedWriteLeavesTheOldRecordWhole) {
  app_testing::TempDir dir;
  tests_support::ScratchDisk disk(dir.file("disk"), "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  cloud::auth::FileBackend file(disk.path() / "session.json");
  file.set(record("old"));
  disk.fill();
  // The 8192 added spaces make sure the write needs room that the full disk doesn't have.
  EXPECT_THROW(file.set(record("new") + std::string(8192, ' ')), std::runtime_error);
  disk.drain();
  EXPECT_EQ(file.get(), record("old"));
  // The failed write also removed its own unfinished file.
  EXPECT_EQ(names_in(disk.path()), std::set<std::string>{"session.json"});

  ASSERT_TRUE(disk.make_read_only());
  // On a read-only disk the set fails, yet the old record can still be read: its mode is already
  // 0600, so get has nothing to narrow.
  EXPECT_THROW(file.set(record("new")), std::runtime_error);
  EXPECT_EQ(file.get(), record("old"));
}

TEST(SessionFile, LeftoversOfAKilledWriteGo) {
  app_testing::TempDir dir;
  cloud::auth::FileBackend file(dir.file("session.json"));
  // This name has the form of a save's temporary file. The .bak name beside it starts the same way
  // but lacks the saving mark, so it must be left alone.
  const fs::path left = dir.file(".session.json.orvane-saving-ab12cd");
  const fs::path other = dir.file(".session.json.bak");
  for (const fs::path& p : {left, other}) app_testing::write_file(p, record("left"));
  // A write sweeps what a killed one left (no other save holds the folder), nothing else.
  file.set(record("one"));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"session.json", other.filename().string()}));
  // Signing out leaves no copy of a token behind.
  app_testing::write_file(left, record("left"));
  // Clear has to sweep as well as delete, because a leftover may hold a whole record with a live
  // token.
  file.clear();
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{other.filename().string()});
}

// This process's environment with "NAME=value" items added.
QProcessEnvironment probe_env(const QStringList& extra = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Splits at the first '=' only, so a value may contain more of them: "A=b=c" sets A to "b=c". An
  // item replaces a variable of the same name.
  for (const QString& item : extra) env.insert(item.section('=', 0, 0), item.section('=', 1));
  return env;
}

// Runs the probe program and gives its exit code, or -1 when it fails to start or is still running
// after 60 seconds. In that case crashed is left as the caller set it. After a crash the exit code
// means nothing, so callers that expect a kill look at crashed.
int run_probe(const QStringList& args, const QProcessEnvironment& env, bool* crashed = nullptr) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(ORVANE_SESSION_PROBE, args);
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  if (crashed != nullptr) *crashed = p.exitStatus() == QProcess::CrashExit;
  return p.exitCode();
}

// Works in two passes. A first run that isn't killed counts how often the write makes each kind of
// call; then the write is repeated once per counted call and killed at that call. A kind counted
// twice, for example, gives one run killed at 1 and one at 2.
TEST(SessionFile, AKillAtAnyStepLeavesTheOldRecordOrTheNew) {
  app_testing::TempDir dir;
  const fs::path path = dir.file("session.json");
  const QString target = QString::fromStdString(path.string());
  const QString fresh = QString::fromStdString(record("new"));
  const QStringList shim = app_testing::kill_shim_environment();

  const fs::path counts_file = dir.file("counts.txt");
  app_testing::write_file(path, record("old"));
  ASSERT_EQ(run_probe({"set", target, fresh},
                      probe_env(shim + QStringList{"ORVANE_KILL_COUNTS=" + QString::fromStdString(counts_file.string())})),
            0);
  std::map<std::string, int> counts = app_testing::read_kill_counts(counts_file);
  // A kind that was never counted reads as 0 from the map and fails here. Without these checks, a
  // shim that was not loaded would leave nothing to kill and the test would prove little.
  ASSERT_GT(counts["write"], 0);
  ASSERT_GT(counts["fsync"], 0);
  ASSERT_GT(counts["rename"], 0);

  int kills = 0;
  for (const auto& [kind, n] : counts) {
    for (int at = 1; at <= n; ++at) {
      SCOPED_TRACE(kind + " " + std::to_string(at) + " of " + std::to_string(n));
      // An earlier round may already have put the new record in place, so each round starts again
      // from the old one.
      app_testing::write_file(path, record("old"));
      // The old file is open to others, so a mode of 0600 below can only come from the write under
      // test.
      fs::permissions(path, fs::perms(0644), fs::perm_options::replace);
      bool crashed = false;
      run_probe({"set", target, fresh},
                probe_env(shim + QStringList{"ORVANE_KILL_KIND=" + QString::fromStdString(kind),
                                             "ORVANE_KILL_AT=" + QString::number(at)}),
                &crashed);
      // Not every round has to end in a crash, so the rounds that did are counted and the total is
      // checked at the end.
      kills += crashed ? 1 : 0;
      const std::string left = app_testing::read_file(path);
      EXPECT_TRUE(left == record("old") || left == record("new")) << left;
      if (left == record("new")) {
        // Wherever the kill came, a new record that is visible under the real name already has its
        // narrow mode; setting it after the rename would leave a gap.
        EXPECT_EQ(mode_of(path), 0600u);
      }
    }
  }
  EXPECT_GT(kills, 0);
}

TEST(SessionFile, TwoWritersNeverLeaveAPartOfARecord) {
  app_testing::TempDir dir;
  const fs::path path = dir.file("session.json");
  // Both records have the same length and differ throughout the token, so a mixture of the two
  // would equal neither.
  const std::string a = record(std::string(200, 'a'));
  const std::string b = record(std::string(200, 'b'));
  cloud::auth::FileBackend file(path);
  // A record is in place before the writers start, so at no moment may a read find nothing.
  file.set(a);
  QProcess first;
  QProcess second;
  for (auto [process, text] : {std::pair{&first, &a}, std::pair{&second, &b}}) {
    process->start(ORVANE_SESSION_PROBE, {"set", QString::fromStdString(path.string()), QString::fromStdString(*text), "300"});
  }
  int reads = 0;
  while (first.state() != QProcess::NotRunning || second.state() != QProcess::NotRunning) {
    // Reads go on while both processes write. Each must give one whole record, which holds only if
    // the file is replaced in one step and never rewritten in place.
    const auto seen = file.get();
    ASSERT_TRUE(seen == a || seen == b) << (seen ? seen->substr(0, 80) : "nothing");
    ++reads;
    // No event loop runs here, so these calls with no wait let QProcess notice that a process has
    // ended; without them the loop's condition might never change.
    first.waitForFinished(0);
    second.waitForFinished(0);
  }
  first.waitForFinished();
  second.waitForFinished();
  // Neither writer may fail because of the other, for example by having its unfinished file swept
  // away as a leftover.
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(second.exitCode(), 0);
  // Guards against writers that end before a single read, when the loop would have checked
  // nothing.
  EXPECT_GT(reads, 0);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"session.json"});
}

}  // namespace
