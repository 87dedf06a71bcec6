// The settings file: this computer's nine device settings carried to another computer as a
// small JSON file. Only the allow-list travels; the caller reads and writes the file and the
// library, this module keeps no state.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library_core.hpp"

namespace settings_transfer {

inline constexpr int SETTINGS_FILE_VERSION = 1;
inline constexpr std::string_view FILE_KEY = "orvane_settings";
inline constexpr std::size_t MAX_FILE_BYTES = 65536;
inline constexpr std::string_view DEFAULT_FILE_NAME = "Orvane settings.json";
// Containers nested this deep are refused as unreadable, so a hostile file cannot exhaust the stack.
inline constexpr int MAX_NESTING = 64;

inline constexpr std::string_view TOO_LARGE = "This file is too large to be a Orvane settings file.";
inline constexpr std::string_view NOT_JSON = "This file isn't a Orvane settings file (it isn't readable JSON).";
inline constexpr std::string_view NOT_SETTINGS = "This file isn't a Orvane settings file.";
inline constexpr std::string_view NEWER =
    "These settings come from a newer Orvane. Update Orvane, then import them again.";
inline constexpr std::string_view NO_SETTINGS = "This file isn't a Orvane settings file (it has no settings).";

// A file this version cannot read; the message is addressed to the person. Nothing was written.
class SettingsFileError : public orvane_core::ValueError {
 public:
  explicit SettingsFileError(std::string_view sentence);
};

// Turns a stored or imported text into its tidy value, or nothing when it cannot be read.
using ValueReader = std::function<std::optional<std::string>(const std::string& value)>;

struct DeviceSetting {
  std::string_view key;
  std::string_view label;
  ValueReader read;
};

// The allow-list, in its fixed order: export, import and both result lists follow it.
const std::vector<DeviceSetting>& device_settings();
// The import report's label of an allow-list key; the key itself for any other.
std::string label_of(std::string_view key);

// Exactly "1" or "0", untrimmed.
std::optional<std::string> _flag(const std::string& value);
// A reader accepting exactly `allowed` after trimming and lower-casing.
ValueReader _choice(std::vector<std::string_view> allowed);

using GetMeta = std::function<std::optional<std::string>(const std::string& key)>;
using SetMeta = std::function<void(const std::string& key, const std::string& value)>;

nlohmann::json export_settings(const GetMeta& get_meta);
// Two-space indent, sorted names, ASCII only, one closing line feed.
std::string dumps(const nlohmann::json& data);

// Throws SettingsFileError; a leading byte-order mark is allowed.
nlohmann::json parse_settings_file(std::string_view raw);
// Throws SettingsFileError when `data` is not the top level of a file this version reads.
void validate(const nlohmann::json& data);

struct ImportResult {
  std::vector<std::string> applied;  // allow-list order
  std::vector<std::string> skipped;  // known keys whose value could not be read
  // Keys whose readable value a menu command already uses, with that command's name.
  std::vector<std::pair<std::string, std::string>> taken;
};

// Writes nothing unless the whole file is sound, then every readable value in allow-list order.
// A search shortcut that a menu command already uses (`taken_keys`: portable key text to the
// command's name) is not written but named in `taken`: two commands on one key make Qt run
// neither, and the value itself was readable.
ImportResult import_settings(const nlohmann::json& data, const SetMeta& set_meta,
                             const std::map<std::string, std::string>& taken_keys = {});

// Reads at most MAX_FILE_BYTES + 1 bytes however large the file claims to be, so a file that
// grows after the size test is still refused as too large. Throws file_io::FileError.
std::string read_limited(const std::filesystem::path& path);

}  // namespace settings_transfer
