/*
 * Checks the settings file in both directions. Export reads values through a getter and keeps the
 * known ones in tidied form, and dumps fixes the text layout. On the way back, parse_settings_file
 * refuses a bad file with a SettingsFileError that carries a sentence, and import_settings sorts
 * the known keys into applied, skipped and taken, writing only the applied ones. The tests use a
 * map as the source and a Recorder as the target, which keeps the writes in order.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/settings_file.h"
#include "system/prefs.h"

namespace st = settings_transfer;

namespace {

// An empty result means the file was accepted. Other exception types aren't caught here and so
// fail the test.
std::string sentence_of(const std::string& raw) {
  try {
    st::parse_settings_file(raw);
  } catch (const st::SettingsFileError& error) {
    return error.what();
  }
  return "";
}

struct Recorder {
  std::vector<std::pair<std::string, std::string>> writes;
  // The setter holds this, so the Recorder has to outlive it.
  st::SetMeta set() {
    return [this](const std::string& key, const std::string& value) { writes.emplace_back(key, value); };
  }
};

}  // namespace

TEST(SettingsFile, ExportWritesTheTidyKnownValuesInTheFileLayout) {
  // Two of the four must not reach the file: theme isn't a known key, and "yes" isn't a value that
  // tahoe_look can have. The other two come out in alphabetical order.
  std::map<std::string, std::string> meta{
      {"board_layout", "adaptive"}, {"dock_rings", "0"}, {"theme", "rose"}, {"tahoe_look", "yes"}};
  auto get = [&](const std::string& key) -> std::optional<std::string> {
    auto it = meta.find(key);
    return it == meta.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  EXPECT_EQ(st::dumps(st::export_settings(get)),
            "{\n"
            "  \"app_version\": \"1.7.6\",\n"
            "  \"orvane_settings\": 1,\n"
            "  \"settings\": {\n"
            "    \"board_layout\": \"adaptive\",\n"
            "    \"dock_rings\": \"0\"\n"
            "  }\n"
            "}\n");

  // Export tidies what is stored: " Month " is trimmed and lowered to "month".
  meta = {{"calendar_view", " Month "}};
  auto data = st::export_settings(get);
  EXPECT_EQ(data["settings"], (nlohmann::json{{"calendar_view", "month"}}));
  meta.clear();
  EXPECT_NE(st::dumps(st::export_settings(get)).find("\"settings\": {}\n"), std::string::npos);
  // Characters outside ASCII are escaped as UTF-16 units. U+00E9 fits in one; U+1F600 lies above
  // U+FFFF and becomes the pair d83d, de00.
  EXPECT_EQ(st::dumps(nlohmann::json{{"a", "\xC3\xA9\xF0\x9F\x98\x80"}}), "{\n  \"a\": \"\\u00e9\\ud83d\\ude00\"\n}\n");
}

TEST(SettingsFile, AChoiceIsTrimmedAsThePreferenceReadsIt) {
  // Makes a reader for one fixed set of words. It trims both ends, lowers the case and gives
  // nullopt for what isn't in the set; a blank inside a word stays, so "li st" is no match.
  const auto layout = st::_choice({"board", "adaptive", "list"});
  const struct {
    const char* value;
    std::optional<std::string> read;
  } cases[] = {
      {" Adaptive\t", "adaptive"},
      {"\xc2\xa0list\xe2\x80\x83", "list"},       // no-break space, em space
      {"\xe3\x80\x80" "adaptive\xe2\x80\xa8", "adaptive"},  // ideographic space, line separator
      {"\n\r\x0b\x0c list", "list"},
      {"li st", std::nullopt},
      {"   ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The reader and the preference must agree on what is readable: where the reader gives
    // nothing, the preference falls back to its default.
    EXPECT_EQ(layout(c.value), c.read);
    // Imported, then read back by the preference: the same word.
    EXPECT_EQ(prefs::board_layout(std::string(c.value)), c.read.value_or(std::string(prefs::BOARD_LAYOUT_DEFAULT)));
  }
}

TEST(SettingsFile, RefusedFilesCarryTheirSentence) {
  const std::string big(70, '1');  // far beyond 64 bits
  // The marker must be a whole number of at least 1, so true, 1.0, 1e0 and "1" all fail. From 2 on
  // the file counts as newer, and this is decided before the settings are looked at. Numbers
  // beyond 64 bits keep their sign: 2^70 is newer, -2^70 is no settings file.
  struct Case {
    std::string raw;
    std::string_view sentence;
  } cases[] = {
      {"", st::NOT_JSON},
      {"{\"orvane_settings\": 1, \"settings\": {\"a\": \"\xC3\x28\"}}", st::NOT_JSON},
      {"{\"orvane_settings\": 1,", st::NOT_JSON},
      {"[]", st::NOT_SETTINGS},
      {"{\"settings\": {}}", st::NOT_SETTINGS},
      {"{\"orvane_settings\": true, \"settings\": {}}", st::NOT_SETTINGS},
      {"{\"orvane_settings\": 1.0, \"settings\": {}}", st::NOT_SETTINGS},
      {"{\"orvane_settings\": 1e0, \"settings\": {}}", st::NOT_SETTINGS},
      {"{\"orvane_settings\": \"1\", \"settings\": {}}", st::NOT_SETTINGS},
      {"{\"orvane_settings\": null, \"settings\": {}}", st::NOT_SETTINGS},
      {"{\"orvane_settings\": 0, \"settings\": {}}", st::NOT_SETTINGS},
      {"{\"orvane_settings\": -1, \"settings\": {}}", st::NOT_SETTINGS},
      {"{\"orvane_settings\": -1180591620717411303424, \"settings\": {}}", st::NOT_SETTINGS},
      {"{\"orvane_settings\": 2}", st::NEWER},
      {"{\"orvane_settings\": 1180591620717411303424, \"settings\": {}}", st::NEWER},
      {"{\"orvane_settings\": " + big + ", \"settings\": {}}", st::NEWER},
      {"{\"orvane_settings\": 1, \"settings\": []}", st::NO_SETTINGS},
      {"{\"orvane_settings\": 1}", st::NO_SETTINGS},
      {std::string(63, '[') + std::string(63, ']'), st::NOT_SETTINGS},
      {std::string(64, '[') + std::string(64, ']'), st::NOT_JSON},
      {std::string(100000, '['), st::TOO_LARGE},
  };
  // The last three cases are about limits. Brackets nested 63 deep still parse and are merely no
  // settings file, 64 deep counts as not JSON, and 100000 bytes are refused for their size before
  // the broken JSON matters.
  for (const auto& c : cases) EXPECT_EQ(sentence_of(c.raw), c.sentence) << c.raw.substr(0, 80);
}

TEST(SettingsFile, SizeLimitCountsBytesAndAllowsABom) {
  std::string body = "\xEF\xBB\xBF{\"orvane_settings\": 1, \"settings\": {}}";
  // Pads with blanks to exactly the limit, the three bytes of the BOM included, so that one more
  // blank tips it over.
  body += std::string(st::MAX_FILE_BYTES - body.size(), ' ');
  EXPECT_EQ(sentence_of(body), "");
  EXPECT_EQ(sentence_of(body + " "), st::TOO_LARGE);

  // The reader stops one byte past the limit, whatever the file holds.
  QTemporaryDir dir;
  const auto path = std::filesystem::path(dir.path().toStdString()) / "big.json";
  std::ofstream(path, std::ios::binary) << std::string(200000, ' ');
  // The extra byte lets parse_settings_file tell a file that is too large from one exactly at the
  // limit.
  EXPECT_EQ(st::read_limited(path).size(), st::MAX_FILE_BYTES + 1);
}

TEST(SettingsFile, ImportAppliesReadableKnownKeysInAllowListOrder) {
  Recorder rec;
  auto data = st::parse_settings_file(R"({"orvane_settings": 1, "settings": {
      "home_view": "projects", "theme": "rose", "default_minutes": "45", "board_layout": " LIST ",
      "dock_rings": "0", "tahoe_look": true, "compact_header": 1, "card_density": "grid",
      "calendar_view": "day", "search_shortcut": "meta+space"}})");
  auto result = st::import_settings(data, rec.set());
  // The order isn't the file's, where home_view comes first and dock_rings fifth.
  EXPECT_EQ(result.applied, (std::vector<std::string>{"dock_rings", "board_layout", "home_view", "search_shortcut"}));
  // A known key lands here when its value can't be read: true and 1 aren't texts, and "grid" and
  // "day" aren't choices. The keys theme and default_minutes aren't known, so they appear in
  // neither list.
  EXPECT_EQ(result.skipped,
            (std::vector<std::string>{"tahoe_look", "compact_header", "card_density", "calendar_view"}));
  // The tidied form is what gets written: " LIST " becomes "list" and "meta+space" becomes
  // "Meta+Space".
  EXPECT_EQ(rec.writes, (std::vector<std::pair<std::string, std::string>>{{"dock_rings", "0"},
                                                                          {"board_layout", "list"},
                                                                          {"home_view", "projects"},
                                                                          {"search_shortcut", "Meta+Space"}}));
  EXPECT_EQ(st::label_of("calendar_view"), "Calendar view");
}

TEST(SettingsFile, AShortcutAMenuUsesIsNamedApartAndNotWritten) {
  Recorder rec;
  auto data = st::parse_settings_file(
      R"({"orvane_settings": 1, "settings": {"search_shortcut": "ctrl+n", "compact_header": "1"}})");
  // The shortcut is tidied before the lookup, so "ctrl+n" meets the entry "Ctrl+N", and the menu
  // title found there is reported beside the key.
  auto result = st::import_settings(data, rec.set(), {{"Ctrl+N", "New Task"}});
  EXPECT_EQ(result.applied, std::vector<std::string>{"compact_header"});
  EXPECT_TRUE(result.skipped.empty());  // readable: not a value Orvane couldn't read
  using Taken = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(result.taken, (Taken{{"search_shortcut", "New Task"}}));
  // The one write is compact_header; the shortcut stored before stays as it was.
  EXPECT_EQ(rec.writes.size(), 1u);
}

TEST(SettingsFile, ImportRefusesAWrongShapeBeforeWriting) {
  Recorder rec;
  // These values bypass parse_settings_file, so import_settings has to check for itself: a newer
  // marker, settings that are an array, and a top level that isn't an object. The first holds a
  // readable dock_rings, which must not be written.
  for (auto data :
       {nlohmann::json{{"orvane_settings", 2}, {"settings", {{"dock_rings", "0"}}}},
        nlohmann::json{{"orvane_settings", 1}, {"settings", nlohmann::json::array()}}, nlohmann::json::array()})
    EXPECT_THROW(st::import_settings(data, rec.set()), st::SettingsFileError);
  EXPECT_TRUE(rec.writes.empty());
}

TEST(SettingsFile, ExportedFileImportsEveryKeyItHolds) {
  std::map<std::string, std::string> meta{{"dock_rings", "1"}, {"calendar_view", "week"}, {"card_density", "compact"}};
  // Goes through the text and not just the JSON value, so the layout that dumps writes has to be
  // one the parser accepts.
  auto text = st::dumps(st::export_settings([&](const std::string& key) -> std::optional<std::string> {
    auto it = meta.find(key);
    return it == meta.end() ? std::nullopt : std::optional<std::string>(it->second);
  }));
  Recorder rec;
  auto result = st::import_settings(st::parse_settings_file(text), rec.set());
  // In the exported text calendar_view comes first by the alphabet; import goes by its own order
  // of keys, where it is last of the three.
  EXPECT_EQ(result.applied, (std::vector<std::string>{"dock_rings", "card_density", "calendar_view"}));
}
