// The app-reviewer credential check, its throttle, and the demo library in its own folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QSignalSpy>

#include <filesystem>
#include <map>
#include <string>

#include "seam/store.h"
#include "shell/reviewer_check.h"
#include "shell/reviewer_demo.h"
#include "system/paths.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/support/app_test_support.h"

namespace {

namespace fs = std::filesystem;
using app_testing::ScopedEnv;
using app_testing::TempDir;

// Lower-case hex with the high half of each byte first, so 0xfd gives "fd".
std::string hex(const std::vector<unsigned char>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

TEST(ReviewerCheck, ScryptGivesRfc7914sVector) {
  const std::string salt = "NaCl";
  // The parameters must be the vector's own. Of the 64 bytes derived, the first 8 are compared,
  // which is 16 hex digits.
  const auto key = reviewer::scrypt("password", {salt.begin(), salt.end()}, {.n = 1024, .r = 8, .p = 16}, 64);
  ASSERT_TRUE(key);
  EXPECT_EQ(hex(*key).substr(0, 16), "fdbabe1c9d347200");
}

// The test pair: "reviewer" and "open the demo" with salt 00..0f, at N 1024.
const reviewer::Credential& test_pair() {
  // Dereferenced at once, so both texts have to decode. The pair is built on the first call and
  // shared by later ones.
  static const reviewer::Credential pair = *reviewer::decode_credential(
      "000102030405060708090a0b0c0d0e0f", "1e4f776306c591436a3c3600c935cb8d26f03d0cee0cfd869a1d0cc53f7ef59e");
  return pair;
}

TEST(ReviewerCheck, AcceptsOnlyThePairWithTheUserNameTrimmed) {
  // The cost isn't part of the credential, so it has to be passed along and match the one the
  // digest was made with; r and p keep the defaults of ScryptCost.
  const reviewer::ScryptCost cheap{.n = 1024};
  // Trimming covers the user name only and knows Unicode blanks: U+3000 and U+00A0 around
  // "reviewer" pass, while one blank after the password fails. Case counts. The last case moves a
  // word of the password into the user name behind a line break, which must not pass as the same
  // pair.
  const std::tuple<QString, QString, bool> cases[] = {
      {"reviewer", "open the demo", true},
      {"  reviewer\t", "open the demo", true},
      {QString::fromUtf8("\u3000reviewer\u00A0"), "open the demo", true},
      {"reviewer", "open the demo ", false},
      {"Reviewer", "open the demo", false},
      {"reviewer", "open the dem", false},
      {"", "", false},
      {"reviewer\nopen", "the demo", false},
  };
  for (const auto& [user, password, accepted] : cases)
    EXPECT_EQ(reviewer::accepts(user, password, test_pair(), cheap), accepted) << user.toStdString();
}

TEST(ReviewerCheck, TheBuildsPairAtTheRealCost) {
  // The test preset configures the same pair's digest at N 32768.
  ASSERT_TRUE(reviewer::configured_credential());
  // With neither credential nor cost given, accepts falls back to the build's pair and its own
  // default cost.
  EXPECT_TRUE(reviewer::accepts("reviewer", "open the demo"));
  EXPECT_FALSE(reviewer::accepts("reviewer", ""));
}

TEST(ReviewerCheck, BadSettingsDecodeToNoCredentialAndNothingIsAccepted) {
  const std::string digest(64, 'a');
  // A digest of 63 or 65 digits is refused, and so is a salt of 31 digits or one with letters
  // outside hex. Two empty texts, as in a build without the settings, give no credential either.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {std::string(31, '0'), digest},
      {"zz" + std::string(30, '0'), digest},
      {std::string(32, '0'), std::string(63, 'a')},
      {std::string(32, '0'), std::string(65, 'a')},
  };
  for (const auto& [salt, hash] : cases) {
    const auto credential = reviewer::decode_credential(salt, hash);
    EXPECT_FALSE(credential) << salt << " / " << hash;
    // Without a credential, even the pair that passes against test_pair is turned down.
    EXPECT_FALSE(reviewer::accepts("reviewer", "open the demo", credential));
  }
  // Upper-case hex digits decode as well.
  EXPECT_TRUE(reviewer::decode_credential(std::string(32, 'F'), std::string(64, '0')));
}

TEST(ReviewerThrottle, BlocksDoubleFromTheFifthWrongTryUpTo300Seconds) {
  // The throttle takes its time in seconds from this callback, so the test moves now instead of
  // sleeping.
  double now = 1000.0;
  reviewer::Throttle throttle([&] { return now; });
  // From the fifth failure on, the wait is 4 seconds doubled each time: the 7th gives 4 * 2 * 2 =
  // 16 and the 11th 256. The 12th would give 512 and is cut to 300, as are the later ones, so the
  // map ends at 11.
  const std::map<int, double> waits = {{1, 0.0},  {2, 0.0},  {3, 0.0},   {4, 0.0},    {5, 4.0},   {6, 8.0},
                                       {7, 16.0}, {8, 32.0}, {9, 64.0}, {10, 128.0}, {11, 256.0}};
  for (int failure = 1; failure <= 20; ++failure) {
    throttle.failed();
    const auto expected = waits.find(failure);
    // The clock stands still during the loop, so this is the full block counted from the latest
    // failure.
    EXPECT_DOUBLE_EQ(throttle.wait_seconds(), expected != waits.end() ? expected->second : 300.0) << failure;
  }
  EXPECT_EQ(throttle.failures(), 20);
  // 300 - 299.5 leaves 0.5. After the block has run out, the wait stays at 0 and doesn't turn
  // negative.
  now += 299.5;
  EXPECT_DOUBLE_EQ(throttle.wait_seconds(), 0.5);
  now += 1000.0;
  EXPECT_DOUBLE_EQ(throttle.wait_seconds(), 0.0);
}

// Keeps the data folder and the temporary folder in two separate throwaway directories, so a test
// can see where a demo library lands and what it leaves behind.
class DemoLibrary : public ::testing::Test {
 protected:
  // The order of the members matters: both folders must exist before the environment variables
  // name them, and since destruction runs in reverse, the variables are dealt with before the
  // folders go.
  TempDir data;
  TempDir temp;
  ScopedEnv home{"XDG_DATA_HOME", data.path().string()};
  ScopedEnv tmpdir{"TMPDIR", temp.path().string()};

  // Lists direct children only, which is enough to notice a demo folder left behind.
  std::vector<fs::path> temp_entries() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(temp.path())) out.push_back(entry.path());
    return out;
  }
};

TEST_F(DemoLibrary, BuiltAtNineHasItsListsTasksAndTimes) {
  // Zone and clock are fixed before the demo is built, because its due and completion times are
  // worked out from the current time. The exact texts below hold only for 09:00:07.25 in Berlin on
  // this date.
  timefmt_testing::ScopedTz tz("Europe/Berlin");
  timefmt_testing::ScopedClock clock("2026-03-10T09:00:07.250000+01:00");
  reviewer::DemoStore demo = reviewer::open_demo_store();
  ASSERT_TRUE(demo.store);
  store::Store& store = *demo.store;

  struct stat info {};
  ASSERT_EQ(::stat(demo.folder.c_str(), &info), 0);
  // The mask drops the file type bits; what is left must give access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(demo.folder.parent_path(), temp.path());
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(demo.folder.filename().string().rfind("orvane-demo-", 0), 0u);
  EXPECT_EQ(store.path(), demo.folder / "velora.db");

  std::vector<std::pair<std::string, std::string>> lists;
  // A task carries just the id of its list; this map turns it back into a name for the checks
  // further down.
  std::map<std::string, std::string> list_of;
  for (const auto& g : store.genres()) {
    lists.emplace_back(g.name, g.color);
    list_of[g.id] = g.name;
  }
  // Comparing vectors checks the order of the lists along with their names and colours.
  EXPECT_EQ(lists, (std::vector<std::pair<std::string, std::string>>{
                       {"School", "#4A9FFF"}, {"Work", "#FFB74D"}, {"Personal", "#81C784"}, {"Fitness", "#FF6B8A"}}));

  const auto tasks = store.tasks();
  ASSERT_EQ(tasks.size(), 26u);
  int open_due = 0, done_undated = 0, described = 0;
  // Looking tasks up by title relies on the demo's titles being distinct: a later task with the
  // same title would replace the earlier one.
  std::map<std::string, models::Task> by_title;
  for (const auto& t : tasks) {
    by_title[t.title] = t;
    if (!t.completed && t.due_at) ++open_due;
    if (t.completed && !t.due_at) ++done_undated;
    if (!t.description.empty()) ++described;
  }
  // The two groups can't overlap and 11 + 15 = 26, so together they cover the whole library: an
  // open task has a due time, a completed one has none.
  EXPECT_EQ(open_due, 11);
  EXPECT_EQ(done_undated, 15);
  EXPECT_EQ(described, 1);
  EXPECT_EQ(by_title["Lab report: titration"].description, "Include the error analysis and graphs");
  for (const char* title : {"Essay outline", "Invoice for October", "Leg day"})
    EXPECT_EQ(timefmt::to_iso(*by_title[title].completed_at), "2026-03-10T15:30:07.250000+01:00") << title;
  EXPECT_EQ(timefmt::to_iso(*by_title["Call grandma"].completed_at), "2026-03-09T15:30:07.250000+01:00");
  // Due times fall on the whole minute, whereas the completion times above keep the clock's 07.25
  // seconds.
  EXPECT_EQ(timefmt::to_iso(*by_title["Review pull request"].due_at), "2026-03-10T15:00:00+01:00");
  EXPECT_EQ(timefmt::to_iso(*by_title["Problem set 5"].due_at), "2026-03-10T22:00:00+01:00");
  EXPECT_EQ(timefmt::to_iso(*by_title["Book dentist"].due_at), "2026-03-15T12:00:00+01:00");
  const std::map<std::string, std::string> extra = {
      {"Chapter 6 notes", "Fitness"}, {"Weekly planning", "School"}, {"Laundry", "Work"},
      {"Interval run", "Personal"},   {"History reading", "School"}, {"Draft the proposal", "Work"},
      {"Meal prep", "Personal"},      {"Upper body", "School"},      {"Vocab practice", "Work"}};
  for (const auto& [title, list] : extra) EXPECT_EQ(list_of[by_title[title].genre_id], list) << title;
  EXPECT_FALSE(store.can_undo());

  // Copied first, because demo is moved from in the next statement.
  const fs::path folder = demo.folder;
  reviewer::discard_demo(std::move(demo));
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(DemoLibrary, BuildingEmitsOneChangedAndLeavesNothingToUndo) {
  const fs::path file = temp.path() / "plain.db";
  store::Store store(file);
  // Attached after the store is open and before the build, so only the build's own signals count.
  // However many rows it adds, listeners must be told once.
  QSignalSpy changed(&store, &store::Store::changed);
  reviewer::build_demo(store);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(store.can_undo());
  EXPECT_FALSE(store.can_redo());
}

TEST_F(DemoLibrary, ATemporaryFolderInTheDataFolderIsRefusedAndLeavesNothing) {
  const fs::path support = paths::support_dir();
  const fs::path inside = support / "sub";
  fs::create_directories(inside);
  const fs::path link = temp.path() / "link";
  fs::create_directory_symlink(support, link);
  // The data folder itself, a folder below it, and a symlink from elsewhere that leads into it.
  // The last can be caught only if links are resolved before the paths are compared.
  for (const fs::path& tmp : {support, inside, link}) {
    ScopedEnv point{"TMPDIR", tmp.string()};
    try {
      reviewer::open_demo_store();
      // Reached only if nothing was thrown. The exact message checked below tells this refusal
      // from other runtime errors.
      ADD_FAILURE() << tmp;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "the demo library must never live in the real data folder");
    }
  }
  // The walk is recursive, so a demo folder left inside sub would show too; sub itself was made by
  // this test.
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(support)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"sub"});

  // A sibling whose name merely begins like the data folder's is outside it.
  const fs::path sibling = support.string() + "2";
  fs::create_directories(sibling);
  ScopedEnv point{"TMPDIR", sibling.string()};
  reviewer::DemoStore demo = reviewer::open_demo_store();
  EXPECT_EQ(demo.folder.parent_path(), sibling);
  reviewer::discard_demo(std::move(demo));
}

TEST_F(DemoLibrary, AFailingBuildLeavesNoFolder) {
  fs::path made;
  // The builder gets a store that is already open in its new folder. It notes that folder and
  // writes a row before throwing, so there is something to clean up.
  EXPECT_THROW(reviewer::open_demo_store([&](store::Store& store) {
                 made = store.path().parent_path();
                 store.add_genre("Half built");
                 throw std::runtime_error("build broke");
               }),
               std::runtime_error);
  // Shows that the builder ran, so the empty temporary folder means the demo folder was removed
  // and not that it was never made.
  EXPECT_FALSE(made.empty());
  EXPECT_TRUE(temp_entries().empty());
}

// Three awkward states must pass without an exception: an empty DemoStore, a folder that doesn't
// exist, and a store whose connection is already closed.
TEST_F(DemoLibrary, DiscardingNeverFails) {
  reviewer::discard_demo({});
  reviewer::discard_demo({nullptr, temp.path() / "gone"});
  reviewer::DemoStore demo = reviewer::open_demo_store();
  // Closes the connection underneath the store, so discard_demo meets one it can no longer use and
  // must still remove the folder.
  demo.store->_conn()->close();
  const fs::path folder = demo.folder;
  reviewer::discard_demo(std::move(demo));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(temp_entries().empty());
}

}  // namespace
