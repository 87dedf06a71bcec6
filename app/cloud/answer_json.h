// Reading the backend's answers: one decoder for every JSON body the account calls receive,
// and the truth rule their readers share.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace cloud::answer_json {

// The value of a JSON text in UTF-8; an empty text is null. Anything that is not one whole
// JSON value (blanks alone, a bad encoding, trailing bytes) raises
// CloudError("The server sent something unexpected"), status 0.
nlohmann::json decode(std::string_view text);

// The value of a JSON text, or none when it is not one (no failure raised).
std::optional<nlohmann::json> try_decode(std::string_view text);

// A value that counts as set: not null, false, 0, an empty string, array or object.
bool truthy(const nlohmann::json& value);

}  // namespace cloud::answer_json
