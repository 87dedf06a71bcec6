// Takes secrets out of a text before it reaches the log: a calendar address is a credential,
// and Qt warnings and exception texts quote addresses, tokens and e-mail addresses verbatim.
#pragma once

#include <string>
#include <string_view>

namespace log_redaction {

// URLs keep their scheme and host (user info, path, query and fragment become "/…"),
// "Bearer <token>" becomes "Bearer …", and an e-mail address becomes "[email]".
std::string redact(std::string_view text);

}  // namespace log_redaction
