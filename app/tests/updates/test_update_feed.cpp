// The build's release.toml, the choice of the feed's address, the cache marker and the writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/app_test_support.h"
#include "updates/release_config.h"
#include "updates/update_feed.h"

namespace updates {
namespace {

namespace fs = std::filesystem;
using app_testing::TempDir;
using app_testing::write_file;

// The backend's bucket as resolve_feed_url asks for it; `asked` counts the questions.
std::function<std::string()> bucket(std::string address, int* asked = nullptr) {
  // The lambda keeps its own copy of the address but only a pointer to the counter, which has to
  // outlive it.
  return [address = std::move(address), asked] {
    if (asked) ++*asked;
    return address;
  };
}

TEST(ReleaseToml, ReadsKeyValueLinesOnly) {
  EXPECT_TRUE(_parse_toml_simple("").empty());
  // Each line tries one rule, and the leading comment contains an equals sign to show that the #
  // at its start decides. Values lose surrounding blanks, the carriage return and any run of
  // quotes of either kind at their ends.
  const ReleaseConfig got = _parse_toml_simple(
      "# a comment = not a key\n"
      "[section]\n"
      "no equals here\n"
      "  update_feed_url = \"https://feeds.example/latest.json\"  \r\n"
      "single = 'quoted'\n"
      "mixed = \"'\"both\"'\"\n"
      "inner = a\"b'c\n"
      "eq = a=b=c\n"
      "comment = value # stays\n"
      "\"quoted key\" = x\n"
      "twice = first\n"
      "twice = second\n");
  // Only the first equals sign splits a line, so "eq" keeps "a=b=c". Quotes inside a value, quotes
  // around a key and a trailing # all stay as written, and of two lines with the same key the
  // later one wins.
  const ReleaseConfig want{{"update_feed_url", "https://feeds.example/latest.json"},
                           {"single", "quoted"},
                           {"mixed", "both"},
                           {"inner", "a\"b'c"},
                           {"eq", "a=b=c"},
                           {"comment", "value # stays"},
                           {"\"quoted key\"", "x"},
                           {"twice", "second"}};
  EXPECT_EQ(got, want);
}

TEST(ReleaseToml, OnlyTheFirstFileThatExistsIsRead) {
  TempDir dir;
  const fs::path first = dir.file("resources.toml"), second = dir.file("source.toml");
  // With neither file present the key still exists, with an empty value, so callers can use at()
  // without checking for it first.
  EXPECT_EQ(load_release_config({first, second}), (ReleaseConfig{{"update_feed_url", ""}}));
  write_file(second, "update_feed_url = https://second.example/latest.json\n");
  EXPECT_EQ(load_release_config({first, second}).at("update_feed_url"), "https://second.example/latest.json");
  write_file(first, "other = 1\n");
  // The first file lacks the key, yet the second is not consulted for it: files are not merged,
  // and the empty default stays.
  EXPECT_EQ(load_release_config({first, second}), (ReleaseConfig{{"update_feed_url", ""}, {"other", "1"}}));
  // An empty value from the build counts as none, so the question goes on to the bucket.
  EXPECT_EQ(resolve_feed_url("", {first, second}, bucket("https://bucket.example/latest.json")),
            "https://bucket.example/latest.json");
  // Nothing names a feed: no address at all.
  EXPECT_EQ(resolve_feed_url("", {first, second}, bucket("")), "");

  // The bytes FF and FE never occur in UTF-8. A file that exists but cannot be decoded is an
  // error, not a reason to use the defaults or the second file.
  write_file(first, "update_feed_url = \"\xff\xfe\"\n");
  EXPECT_THROW(load_release_config({first, second}), ReleaseConfigError);
  fs::remove(first);
  // A folder at the file's path exists but cannot be read as text, which must also be an error
  // rather than count as absent.
  fs::create_directory(first);
  EXPECT_THROW(load_release_config({first, second}), ReleaseConfigError);
  // The environment settles it without reading the file or asking for the backend's bucket.
  int asked = 0;
  // The unreadable folder from the step above is still in place, so getting an answer without an
  // exception proves that no file was opened.
  EXPECT_EQ(resolve_feed_url("file:///feeds/latest.json", {first, second}, bucket("https://bucket.example", &asked)),
            "file:///feeds/latest.json");
  EXPECT_EQ(asked, 0);
}

TEST(ReleaseToml, TheBuildsValueComesBeforeTheBucket) {
  TempDir dir;
  write_file(dir.file("release.toml"), "update_feed_url = 'https://build.example/latest.json'\n");
  int asked = 0;
  EXPECT_EQ(resolve_feed_url("", {dir.file("release.toml")}, bucket("https://bucket.example/latest.json", &asked)),
            "https://build.example/latest.json");
  // The bucket is passed as a function so that it is only asked when needed; with a value from the
  // build it is not called.
  EXPECT_EQ(asked, 0);
}

TEST(UpdateFeed, TheCacheMarker) {
  // The marker is the time divided by 300 and rounded down: 600 gives 2, 599.9 gives 1 and 900
  // gives 3. The address therefore changes every five minutes and stays the same in between.
  const std::tuple<const char*, double, const char*> cases[] = {
      {"https://h.example/latest.json", 600, "https://h.example/latest.json?t=2"},
      {"https://h.example/latest.json?a=1", 600, "https://h.example/latest.json?a=1&t=2"},
      {"http://h.example/latest.json", 599.9, "http://h.example/latest.json?t=1"},
      {"https://h.example/latest.json", 0, "https://h.example/latest.json?t=0"},
      {"https://h.example/latest.json?t=5", 600, "https://h.example/latest.json?t=5&t=2"},
      {"https://h.example/latest.json#frag", 600, "https://h.example/latest.json?t=2#frag"},
      {"https://h.example/latest.json#frag?x", 600, "https://h.example/latest.json?t=2#frag?x"},
      {"https://h.example/a?b=1#frag", 900, "https://h.example/a?b=1&t=3#frag"},
      {"file:///feeds/latest.json", 600, "file:///feeds/latest.json"},
      {"HTTPS://h.example/latest.json", 600, "HTTPS://h.example/latest.json"},
  };
  // The marker goes before any fragment, joined by & if a query is already there; a question mark
  // inside the fragment does not count as one. An existing t stays, and file addresses and an
  // upper-case scheme are left untouched.
  for (const auto& [url, now, marked] : cases) EXPECT_EQ(_past_the_cache(url, now), marked) << url;
}

TEST(UpdateFeed, TheWritersMembersAndTheirOrder) {
  // Lists the keys in document order, which works because ordered_json keeps the order of
  // insertion where plain json would sort them.
  auto keys = [](const nlohmann::ordered_json& doc) {
    std::vector<std::string> out;
    for (const auto& item : doc.items()) out.push_back(item.key());
    return out;
  };
  // The fewest fields a release needs. The writer drops the small v, trims the notes, lists
  // dmg_url as the macos asset as well and fills in the defaults for the rest.
  const auto least = build_latest_payload({.version = "v1.8.0", .notes = "  # Orvane 1.8.0\nNew  ", .dmg_url = "https://d"});
  EXPECT_EQ(keys(least),
            (std::vector<std::string>{"version", "notes", "dmg_url", "assets", "published_at", "min_os", "name"}));
  EXPECT_EQ(least["version"], "1.8.0");
  EXPECT_EQ(least["notes"], "# Orvane 1.8.0\nNew");
  EXPECT_EQ(least["assets"], nlohmann::ordered_json({{"macos", "https://d"}}));
  EXPECT_EQ(least["published_at"], "");
  EXPECT_EQ(least["min_os"], "13.0");
  EXPECT_EQ(least["name"], "Orvane");

  const auto all = build_latest_payload({.version = "1.8.0", .notes = "n", .dmg_url = "https://d",
                                         .published_at = "2026-12-01", .min_os = "12.0", .windows_url = "https://w",
                                         .mac_zip_url = "https://z", .mac_zip_sha256 = "ab", .critical_below = " vV1.7 "});
  // The optional members come before the fixed ones, so adding one does not change the order of
  // the others.
  EXPECT_EQ(keys(all), (std::vector<std::string>{"mac_zip_url", "mac_zip_sha256", "critical_below", "version", "notes",
                                                 "dmg_url", "assets", "published_at", "min_os", "name"}));
  // Surrounding blanks and every leading v of either case are removed, which turns " vV1.7 " into
  // "1.7".
  EXPECT_EQ(all["critical_below"], "1.7");
  EXPECT_EQ(all["assets"], nlohmann::ordered_json({{"macos", "https://d"}, {"windows", "https://w"}}));

  const auto odd = build_latest_payload(
      {.version = " V1.8", .notes = "", .dmg_url = "https://d", .mac_zip_sha256 = "ab", .critical_below = "   "});
  // The version is treated more strictly than the floor: with a blank and a capital V in front it
  // is written out as given.
  EXPECT_EQ(odd["version"], " V1.8");
  // A digest is only written together with the address of its zip, and a floor of nothing but
  // blanks is left out.
  EXPECT_FALSE(odd.contains("mac_zip_sha256"));
  EXPECT_FALSE(odd.contains("critical_below"));
}

}  // namespace
}  // namespace updates
