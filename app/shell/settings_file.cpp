/*
 * Carries an allow-list of device settings between a library and a small JSON document, through
 * callbacks that read or write one stored value. Export and import walk the same table and pass
 * each value through the same reader, so both sides agree on what is readable. Incoming text
 * passes a size check, a nesting-limited parse and validate() before any setting is looked at.
 * import_settings() validates again because it takes any JSON value, not just the parser's result.
 */
#include "shell/settings_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "shell/file_io.h"
#include "shell/limited_json.h"
#include "system/identity.h"
#include "system/prefs.h"

namespace settings_transfer {

using nlohmann::json;

SettingsFileError::SettingsFileError(std::string_view sentence)
    : orvane_core::ValueError(ORVANE_ERR_VALUE, std::string(sentence)) {}

std::optional<std::string> _flag(const std::string& value) {
  if (value == "1" || value == "0") return value;
  return std::nullopt;
}

// The reader holds views, not copies, so the allowed words must outlive it; device_settings()
// keeps its readers for the whole run.
ValueReader _choice(std::vector<std::string_view> allowed) {
  return [allowed = std::move(allowed)](const std::string& value) -> std::optional<std::string> {
    // As the preferences read it, so a value imported reads the same once stored.
    const std::string tidy = prefs::tidy_word(value);
    for (auto choice : allowed)
      if (tidy == choice) return tidy;
    return std::nullopt;
  };
}

const std::vector<DeviceSetting>& device_settings() {
  static const std::vector<DeviceSetting> settings = [] {
    std::vector<std::string_view> layouts(prefs::BOARD_LAYOUTS.begin(), prefs::BOARD_LAYOUTS.end());
    std::vector<std::string_view> homes(prefs::HOME_VIEWS.begin(), prefs::HOME_VIEWS.end());
    return std::vector<DeviceSetting>{
        {prefs::TAHOE_KEY, "Tahoe look", _flag},
        {prefs::DOCK_RINGS_KEY, "Dock rings", _flag},
        {prefs::DESKTOP_NOTIFICATIONS_KEY, "Reminders on this computer", _flag},
        {prefs::BOARD_LAYOUT_KEY, "Board layout", _choice(layouts)},
        {prefs::COMPACT_HEADER_KEY, "Compact header", _flag},
        {prefs::CARD_DENSITY_KEY, "Task cards", _choice({prefs::CARD_DENSITY_RELAXED, prefs::CARD_DENSITY_COMPACT})},
        {"calendar_view", "Calendar view", _choice({"week", "month"})},
        {prefs::HOME_VIEW_KEY, "Start on", _choice(homes)},
        {prefs::SEARCH_SHORTCUT_KEY, "Search shortcut",
         [](const std::string& value) { return prefs::search_shortcut_or_none(value); }},
    };
  }();
  return settings;
}

std::string label_of(std::string_view key) {
  for (const auto& setting : device_settings())
    if (setting.key == key) return std::string(setting.label);
  return std::string(key);
}

json export_settings(const GetMeta& get_meta) {
  json settings = json::object();
  for (const auto& setting : device_settings()) {
    const std::string key(setting.key);
    auto stored = get_meta(key);
    if (!stored) continue;
    // A stored value its reader rejects is left out, just as an unset one is, so the file names
    // only settings with a readable value.
    if (auto tidy = setting.read(*stored)) settings[key] = *tidy;
  }
  json data = json::object();
  data[std::string(FILE_KEY)] = SETTINGS_FILE_VERSION;
  data["app_version"] = std::string(identity::VERSION);
  data["settings"] = std::move(settings);
  return data;
}

std::string dumps(const json& data) { return data.dump(2, ' ', true) + "\n"; }

namespace {

// The shared limited reader, keeping the raw token of a top-level marker that did not fit a
// 64-bit integer. Containers MAX_NESTING deep are refused.
class LimitedReader {
 public:
  explicit LimitedReader(json& root) : inner_(root, MAX_NESTING - 1) {}

  bool null() { return value(inner_.null()); }
  bool boolean(bool v) { return value(inner_.boolean(v)); }
  bool number_integer(json::number_integer_t v) { return value(inner_.number_integer(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return value(inner_.number_unsigned(v)); }
  // The token has to be kept here, since the double no longer shows whether the file said 1 or
  // 1.0.
  bool number_float(json::number_float_t v, const json::string_t& raw) {
    if (marker_next_) marker_raw_ = raw;
    return value(inner_.number_float(v, raw));
  }
  bool string(json::string_t& v) { return value(inner_.string(v)); }
  bool binary(json::binary_t& v) { return value(inner_.binary(v)); }
  bool start_object(std::size_t n) { return value(inner_.start_object(n)); }
  bool key(json::string_t& k) {
    // Depth 1 limits this to the top-level object, so the same name inside `settings` isn't taken
    // for the marker. The reset drops the token of an earlier marker when the name is repeated.
    if (inner_.depth() == 1 && k == FILE_KEY) {
      marker_next_ = true;
      marker_raw_.reset();
    }
    return inner_.key(k);
  }
  bool end_object() { return inner_.end_object(); }
  bool start_array(std::size_t n) { return value(inner_.start_array(n)); }
  bool end_array() { return inner_.end_array(); }
  bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& e) {
    return inner_.parse_error(at, token, e);
  }

  const std::optional<std::string>& marker_raw() const { return marker_raw_; }

 private:
  // Every value or container start ends the wait for the marker's value. With a marker of [2.5]
  // the flag is already down when 2.5 arrives, so no token is kept.
  bool value(bool ok) {
    marker_next_ = false;
    return ok;
  }

  limited_json::Reader<json> inner_;
  bool marker_next_ = false;
  std::optional<std::string> marker_raw_;
};

bool integer_token(const std::string& raw) {
  std::size_t at = raw.starts_with('-') ? 1 : 0;
  return at < raw.size() && std::all_of(raw.begin() + at, raw.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

json parse_settings_file(std::string_view raw) {
  if (raw.size() > MAX_FILE_BYTES) throw SettingsFileError(TOO_LARGE);
  json data;
  LimitedReader reader(data);
  if (!json::sax_parse(raw.begin(), raw.end(), &reader)) throw SettingsFileError(NOT_JSON);
  // An integer marker beyond 64 bits arrives as a double; its sign alone decides the verdict, so
  // it stands in as the widest integer of that sign. 1.0 and 1e0 stay doubles and are refused.
  const std::string file_key(FILE_KEY);
  // For example, 18446744073709551616 becomes the largest unsigned value and is reported as NEWER,
  // while -9223372036854775809 becomes the smallest signed one and is reported as NOT_SETTINGS.
  if (reader.marker_raw() && data.is_object() && data.contains(file_key) && data[file_key].is_number_float() &&
      integer_token(*reader.marker_raw())) {
    if (reader.marker_raw()->starts_with('-')) data[file_key] = std::numeric_limits<json::number_integer_t>::min();
    else data[file_key] = std::numeric_limits<json::number_unsigned_t>::max();
  }
  validate(data);
  return data;
}

void validate(const json& data) {
  const std::string file_key(FILE_KEY);
  if (!data.is_object() || !data.contains(file_key)) throw SettingsFileError(NOT_SETTINGS);
  const json& marker = data.at(file_key);
  if (!marker.is_number_integer()) throw SettingsFileError(NOT_SETTINGS);
  // Each kind is compared in its own type: the largest unsigned value read as signed would turn
  // into -1 and be reported as NOT_SETTINGS instead of NEWER.
  if (marker.is_number_unsigned()) {
    if (marker.get<json::number_unsigned_t>() < 1) throw SettingsFileError(NOT_SETTINGS);
    if (marker.get<json::number_unsigned_t>() > SETTINGS_FILE_VERSION) throw SettingsFileError(NEWER);
  } else {
    if (marker.get<json::number_integer_t>() < 1) throw SettingsFileError(NOT_SETTINGS);
    if (marker.get<json::number_integer_t>() > SETTINGS_FILE_VERSION) throw SettingsFileError(NEWER);
  }
  // Looked at last, so a file of a higher version is reported as NEWER even when its settings are
  // missing or shaped differently.
  auto settings = data.find("settings");
  if (settings == data.end() || !settings->is_object()) throw SettingsFileError(NO_SETTINGS);
}

ImportResult import_settings(const json& data, const SetMeta& set_meta,
                             const std::map<std::string, std::string>& taken_keys) {
  validate(data);
  const json& settings = data.at("settings");
  ImportResult result;
  // Values are gathered first and written in a second pass, so nothing is stored until every
  // setting has been read.
  std::vector<std::pair<std::string, std::string>> chosen;
  for (const auto& setting : device_settings()) {
    const std::string key(setting.key);
    auto member = settings.find(key);
    // A key the file doesn't have lands in none of the three lists, and its stored value stays as
    // it is.
    if (member == settings.end()) continue;
    std::optional<std::string> tidy;
    // Only JSON strings count: a bare 1 or true leaves `tidy` empty, and the key ends up in
    // `skipped`.
    if (member->is_string()) tidy = setting.read(member->get<std::string>());
    // The lookup uses the tidied text, so the keys of `taken_keys` must be spelled the way the
    // shortcut reader returns them.
    if (tidy && setting.key == prefs::SEARCH_SHORTCUT_KEY && taken_keys.contains(*tidy)) {
      result.taken.emplace_back(key, taken_keys.at(*tidy));
      continue;
    }
    if (tidy) chosen.emplace_back(key, *tidy);
    else result.skipped.push_back(key);
  }
  for (const auto& [key, value] : chosen) {
    set_meta(key, value);
    result.applied.push_back(key);
  }
  return result;
}

std::string read_limited(const std::filesystem::path& path) { return file_io::read_limited(path, MAX_FILE_BYTES); }

}  // namespace settings_transfer
