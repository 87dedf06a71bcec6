/*
 * Turns a reply's text into a JSON value and judges whether a value counts as set. decode() builds
 * on try_decode(): the one returns none for a bad text, the other turns that none into a
 * CloudError.
 */
#include "cloud/answer_json.h"

#include "cloud/cloud_error.h"

namespace cloud::answer_json {

std::optional<nlohmann::json> try_decode(std::string_view text) {
  // No exceptions inside the parser: a discarded value marks a bad text.
  nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

nlohmann::json decode(std::string_view text) {
  // The parser would reject an empty text, so it becomes JSON null here, which truthy() counts as
  // unset.
  if (text.empty()) return nullptr;
  auto value = try_decode(text);
  // No status is given, so CloudError's default 0 applies and offline() is true for an unreadable
  // answer.
  if (!value) throw CloudError("The server sent something unexpected");
  return std::move(*value);
}

bool truthy(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return false;
    case nlohmann::json::value_t::boolean: return value.get<bool>();
    case nlohmann::json::value_t::number_integer: return value.get<std::int64_t>() != 0;
    case nlohmann::json::value_t::number_unsigned: return value.get<std::uint64_t>() != 0;
    case nlohmann::json::value_t::number_float: return value.get<double>() != 0.0;
    case nlohmann::json::value_t::string: return !value.get_ref<const std::string&>().empty();
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object: return !value.empty();
    case nlohmann::json::value_t::binary: return true;
    case nlohmann::json::value_t::discarded: return false;
  }
  return false;
}

}  // namespace cloud::answer_json
