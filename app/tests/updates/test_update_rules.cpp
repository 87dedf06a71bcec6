// The version rules and what an update feed entry means for this copy, as tables.
#include <gtest/gtest.h>

#include <QSet>
#include <QVariant>

#include <string>

#include "updates/update_info.h"
#include "updates/versions.h"

namespace updates {
namespace {

TEST(UpdateVersions, PlatformSuffixes) {
  // The columns are the version, its suffix and whether a desktop copy may take it. A suffix is
  // recognised only after dotted numbers, as a single word that starts with a letter, and is
  // returned in lower case. A capital V, a second dash or an empty part means no suffix, and a
  // version without one counts as desktop.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"1.4.0", "", true},
      {"1.4.1-android", "android", false},
      {"v1.4.1-Windows", "windows", true},
      {"  1.4.1-macos \t", "macos", true},
      {"1.4.1-desktop", "desktop", true},
      {"1.4.1-beta2", "beta2", false},
      {"V1.4.1-android", "", true},
      {"1.4.1-android-beta", "", true},
      {"1.4-2", "", true},
      {"1.4.1_android", "", true},
      {"1.2rc3", "", true},
      {"android", "", true},
      {"1..4-android", "", true},
      {"", "", true},
  };
  for (const auto& [value, suffix, desktop] : cases) {
    EXPECT_EQ(version_platform(value), suffix) << value;
    EXPECT_EQ(is_desktop_version(value), desktop) << value;
  }
}

// Takes the numbers as text because a part may have more digits than any built-in integer holds.
// Write them without leading zeros, the form that parse_version produces.
Version v(std::initializer_list<const char*> numbers) {
  Version out;
  for (const char* n : numbers) out.numbers.emplace_back(n);
  return out;
}

TEST(UpdateVersions, NumbersOfAVersion) {
  // Empty parts are skipped, so "1..2" gives 1 and 2. Reading ends at the first part that does not
  // start with a digit: "1.x.2" gives only 1, and "1.2rc3" gives 1 and 2. If no number is found at
  // all, the result is a single 0.
  const std::pair<const char*, Version> cases[] = {
      {"1.7.6", v({"1", "7", "6"})},    {"v1.2", v({"1", "2"})},          {"V2", v({"2"})},
      {"vv1.0", v({"1", "0"})},         {" v1.8.0 ", v({"1", "8", "0"})}, {"1.4.1-android", v({"1", "4", "1"})},
      {"1.2rc3", v({"1", "2"})},        {"1.2.3+build.5", v({"1", "2", "3"})}, {"1_2-3", v({"1", "2", "3"})},
      {"1..2", v({"1", "2"})},          {"01.002", v({"1", "2"})},        {"1.x.2", v({"1"})},
      {"x1.2", v({"0"})},               {"v 1.2", v({"0"})},               {"abc", v({"0"})},
      {"", v({"0"})},
      {"123456789012345678901234567890.1", v({"123456789012345678901234567890", "1"})},
  };
  for (const auto& [value, numbers] : cases) EXPECT_EQ(parse_version(value), numbers) << value;
  // The operator compares the lists as they stand, so a shorter one comes first. Treating 1.4 and
  // 1.4.0 as equal is the work of compare_versions, not of this operator.
  EXPECT_LT(v({"1", "4"}), v({"1", "4", "0"}));
  // Parts are ordered by value; as text, "10" would come before "9".
  EXPECT_LT(v({"9"}), v({"10"}));
}

TEST(UpdateVersions, Comparisons) {
  // Absent parts count as 0, so 1.4 equals 1.4.0, and text without a number counts as 0 too. The
  // last two rows go beyond 64 bits and would overflow if parts were converted to integers.
  const std::tuple<const char*, const char*, int> cases[] = {
      {"1.4.1-android", "1.4.0", 1},
      {"1.4", "1.4.0", 0},
      {"1.10", "1.9", 1},
      {"v1.7.6", "1.7.6", 0},
      {"1.2rc3", "1.2", 0},
      {"abc", "0", 0},
      {"", "0.0.1", -1},
      {"2", "1.99.99", 1},
      {"100000000000000000000000000001", "100000000000000000000000000000", 1},
      {"99999999999999999999999999999", "100000000000000000000000000000", -1},
  };
  for (const auto& [left, right, result] : cases) {
    EXPECT_EQ(compare_versions(left, right), result) << left << " vs " << right;
    // Swapping the sides has to flip the sign, so each row also covers the opposite case and equal
    // versions must give 0 both ways.
    EXPECT_EQ(compare_versions(right, left), -result) << right << " vs " << left;
  }
}

TEST(UpdateVersions, TheFloorRule) {
  // An update is mandatory when the copy is below the floor; being equal to it is not enough. A
  // blank floor, one with a non-desktop suffix, one with a capital V and plain words set no floor.
  // A copy without a version counts as 0, so it lies below "1.0" but not below "0.0".
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"1.7.6", "", false},       {"1.7.6", "  ", false},           {"1.7.6", "1.8", true},
      {"1.7.6", "1.7.6", false},  {"1.7.6", "1.7.6.1", true},       {"1.7.6", "v1.8", true},
      {"1.7.6", "V1.8", false},   {"1.7.6", " 1.8 ", true},         {"1.7.6", "1.8rc1", true},
      {"1.7.6", "1.8.0-macos", true}, {"1.7.6", "1.8.0-windows", true}, {"1.7.6", "1.8.0-android", false},
      {"1.7.6", "1.8.0-beta", false}, {"1.7.6", "next", false},     {"1.7.6-android", "1.8", true},
      {"", "1.0", true},          {"", "0.0", false},
  };
  for (const auto& [current, floor, result] : cases) EXPECT_EQ(is_mandatory_for(current, floor), result) << floor;
}

TEST(UpdateVersions, TheUserAgentNamesThisCopy) {
  EXPECT_EQ(PLATFORM, "linux");
  // The version macro is a string literal and is joined to its neighbours at compile time, so the
  // expected text follows the build.
  EXPECT_EQ(user_agent(), "Orvane/" ORVANE_APP_VERSION " (+linux-desktop)");
}

// Facts of a copy, counting the packaging questions asked.
struct Facts {
  AppFacts facts;
  int frozen_asked = 0;
  int store_asked = 0;
  // Both questions capture this and count in this very object. Keep it in place while its facts
  // are used: a copy would go on counting in the original, and would dangle once that is gone.
  Facts(std::string platform, bool frozen, bool store, std::string version = "1.7.6") {
    facts = {std::move(version), std::move(platform), [this, frozen] {
               ++frozen_asked;
               return frozen;
             },
             [this, store] {
               ++store_asked;
               return store;
             }};
  }
};

// Well formed as a SHA-256 digest, 64 hex digits, which is what the rules below look at; it
// belongs to no particular file.
const std::string kDigest(64, 'a');

TEST(UpdateInfoRules, TheInstallerForEachPlatform) {
  using A = std::vector<UpdateInfo::Asset>;
  // The build names no made-up page: none, or an https one.
  EXPECT_TRUE(download_page().empty() || is_https(download_page())) << download_page();
  EXPECT_EQ(AppFacts::running().download_page, download_page());
  // Each case with a download page and without one: "" in the last column stands for the page.
  const std::tuple<const char*, A, const char*, std::string> cases[] = {
      {"macos", A{{"macos", "https://m"}}, "https://d", "https://m"},
      {"macos", A{{"macos", ""}, {"macos", "https://m2"}}, "https://d", "https://m2"},
      {"macos", A{{"windows", "https://w"}}, "https://d", "https://d"},
      {"macos", A{}, "https://d", "https://d"},
      {"macos", A{}, "", ""},
      {"macos", A{{"macos", "http://m"}}, "javascript:alert(1)", ""},
      {"windows", A{{"windows", "https://w"}}, "https://d", "https://w"},
      {"windows", A{{"macos", "https://m"}}, "https://d", ""},
      {"windows", A{}, "https://d", ""},
      {"linux", A{{"linux", "https://l"}}, "https://d", "https://l"},
      {"linux", A{}, "https://d", ""},
      {"linux", A{{"linux", "http://l"}}, "", ""},
      {"linux", A{{"Linux", "https://l"}}, "", ""},
  };
  for (const std::string page : {"", "https://site.example/download", "http://site.example/download"}) {
    // A download page that is not https is treated as if there were none, so the third round
    // expects the same as the first.
    const std::string fallback = is_https(page) ? page : "";
    for (const auto& [platform, assets, dmg, url] : cases) {
      Facts f(platform, false, false);
      f.facts.download_page = page;
      const UpdateInfo info("1.8.0", "", dmg, "", "", assets);
      const std::string want = url.empty() ? fallback : url;
      EXPECT_EQ(info.download_url(f.facts), want) << platform << " " << page;
      // Not frozen, so nothing installs in place: only an installer makes it worth offering.
      EXPECT_EQ(info.reachable_here(f.facts), !want.empty()) << platform << " " << page;
    }
  }
  // An entry this copy installs in place is reachable without any installer address.
  Facts mac("macos", true, false);
  // The entry has a zip and a digest but neither assets nor dmg_url, so installing in place is the
  // one way left to make it reachable.
  EXPECT_TRUE(UpdateInfo("1.8.0", "", "", "", "", {}, "https://z.zip", kDigest).reachable_here(mac.facts));
}

TEST(UpdateInfoRules, WhatThisCopyCanInstall) {
  using A = std::vector<UpdateInfo::Asset>;
  // One entry can only be installed by a Mac copy, through its zip and digest, and the other only
  // by a Windows copy, through its installer. Each platform can thus be tried with an entry that
  // is not meant for it.
  const UpdateInfo mac("1.8.0", "", "https://d", "", "", {}, "https://z.zip", kDigest);
  const UpdateInfo windows("1.8.0", "", "", "", "", A{{"windows", "https://w.exe"}});
  // The rows refer to the two entries above, which must outlive the table. An unpackaged copy is
  // never asked about the store, hence the 0 in its row. A Windows copy does install in place, yet
  // cannot install the Mac entry, so the last column may be true where installable is false.
  const struct {
    const UpdateInfo& info;
    const char* platform;
    bool frozen, store, installable;
    int store_asked;
    bool in_place;  // the copy replaces itself with updates at all
  } cases[] = {
      {mac, "macos", true, false, true, 1, true},        {mac, "macos", false, false, false, 0, false},
      {mac, "macos", true, true, false, 1, false},       {windows, "windows", true, false, true, 1, true},
      {windows, "windows", true, true, false, 1, false}, {mac, "windows", true, false, false, 1, true},
      {windows, "macos", true, false, false, 1, true},   {mac, "linux", true, false, false, 1, false},
      {windows, "linux", true, false, false, 1, false},
  };
  for (const auto& c : cases) {
    Facts f(c.platform, c.frozen, c.store);
    EXPECT_EQ(c.info.installable_here(f.facts), c.installable) << c.platform;
    // The packaging question is asked exactly once in each row, even on Linux, where the answer is
    // false in any case.
    EXPECT_EQ(f.frozen_asked, 1);
    EXPECT_EQ(f.store_asked, c.store_asked) << c.platform;
    // Uses Facts of its own, which live until the end of this statement, long enough for the
    // questions they hold.
    EXPECT_EQ(installs_in_place(Facts(c.platform, c.frozen, c.store).facts), c.in_place) << c.platform;
  }
  EXPECT_FALSE(installs_in_place()) << "a Linux copy offers a download";
  // The in-place update needs an https zip and a whole digest.
  Facts f("macos", true, false);
  // Each entry breaks one condition: a digest of 63 characters, 64 characters that are no hex
  // digits, an address that is not https, and no address at all.
  for (const UpdateInfo& broken : {UpdateInfo("1.8.0", "", "", "", "", {}, "https://z.zip", kDigest.substr(1)),
                                   UpdateInfo("1.8.0", "", "", "", "", {}, "https://z.zip", std::string(64, 'g')),
                                   UpdateInfo("1.8.0", "", "", "", "", {}, "http://z.zip", kDigest),
                                   UpdateInfo("1.8.0", "", "", "", "", {}, "", kDigest)}) {
    EXPECT_FALSE(usable_mac_zip(broken));
    EXPECT_FALSE(broken.installable_here(f.facts));
  }
}

TEST(UpdateInfoRules, NewerAndMandatory) {
  // An update is mandatory only if it is newer, the copy is below the floor and the copy can
  // install it. The first row has a high version and floor but is meant for Android; the fourth
  // has a floor but no zip; the last runs on Linux, which does not install in place.
  const struct {
    UpdateInfo info;
    const char* platform;
    bool newer, mandatory;
  } cases[] = {
      {UpdateInfo("9.0.0-android", "", "", "", "", {}, "https://z", kDigest, "99"), "macos", false, false},
      {UpdateInfo("1.7.6", "", ""), "macos", false, false},
      {UpdateInfo("v1.7.6.0", "", ""), "macos", false, false},
      {UpdateInfo("1.8.0", "", "https://d", "", "", {}, "", "", "1.8"), "macos", true, false},
      {UpdateInfo("1.8.0", "", "", "", "", {}, "https://z", kDigest, "1.8"), "macos", true, true},
      {UpdateInfo("1.8.0", "", "", "", "", {}, "https://z", kDigest, "1.8.0-windows"), "macos", true, true},
      {UpdateInfo("1.8.0", "", "", "", "", {}, "https://z", kDigest, "1.8.0-android"), "macos", true, false},
      {UpdateInfo("1.8.0", "", "", "", "", {}, "https://z", kDigest), "macos", true, false},
      {UpdateInfo("1.8.0", "", "", "", "", {{"linux", "https://l"}}, "https://z", kDigest, "1.8"), "linux", true,
       false},
  };
  for (const auto& c : cases) {
    // Packaged and not from a store, so what prevents an installation in these rows is the entry
    // or the platform.
    Facts f(c.platform, true, false);
    EXPECT_EQ(c.info.is_newer(f.facts), c.newer) << c.info.version();
    EXPECT_EQ(c.info.is_mandatory(f.facts), c.mandatory) << c.info.version();
  }
  // Not newer: nothing else is asked.
  Facts f("macos", true, false);
  // Version 1.0 is older than the copy's 1.7.6, so the comparison settles it before the costlier
  // packaging question, even though the floor of 9 lies above the copy.
  EXPECT_FALSE(UpdateInfo("1.0", "", "", "", "", {}, "https://z", kDigest, "9").is_mandatory(f.facts));
  EXPECT_EQ(f.frozen_asked, 0);
}

TEST(UpdateInfoRules, EqualityHashAndQueuedPassage) {
  const UpdateInfo a("1.8.0", "n", "https://d", "t", "f", {{"macos", "https://m"}}, "https://z", kDigest, "1.8");
  UpdateInfo b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a), qHash(b));
  // Differs from the first entry in a single asset address, so both the comparison and the hash
  // have to look inside the list of assets.
  const UpdateInfo c("1.8.0", "n", "https://d", "t", "f", {{"macos", "https://m2"}}, "https://z", kDigest, "1.8");
  EXPECT_NE(a, c);
  EXPECT_NE(qHash(a), qHash(c));
  // The set keeps one of the two equal entries, which relies on equal values having equal hashes.
  QSet<UpdateInfo> set{a, b, c};
  EXPECT_EQ(set.size(), 2);
  // Qt carries the arguments of a queued signal as copies made through its meta-type system, as
  // QVariant does here; the optional has to come back with an equal entry inside.
  const QVariant held = QVariant::fromValue(std::optional<UpdateInfo>(a));
  EXPECT_EQ(held.value<std::optional<UpdateInfo>>(), a);
}

}  // namespace
}  // namespace updates
