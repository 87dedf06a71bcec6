/*
 * Scans a text for URLs, e-mail addresses and bearer tokens by hand and replaces their secret
 * parts. redact() first looks for the marks of each kind, then runs only the passes needed, each
 * on the output of the one before. All three passes work alike: `emitted` marks how far the input
 * has been copied or dropped, and what follows the last find is appended at the end.
 */
#include "system/log_redaction.h"

namespace log_redaction {

namespace {

// Compared by hand because the <cctype> functions depend on the locale and must not be given a
// negative char, which a UTF-8 byte can be.
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }
bool is_scheme_char(char c) { return is_alnum(c) || c == '+' || c == '-' || c == '.'; }
// Where a quoted or written-out address ends. Bytes of other scripts count as part of it:
// cutting too much is harmless, leaving a tail of a secret is not.
bool ends_address(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`';
}
// Colon and brackets admit ports and IPv6 hosts; bytes from 0x80 admit host names written in other
// scripts.
bool is_host_char(char c) {
  return is_alnum(c) || c == '-' || c == '.' || c == ':' || c == '[' || c == ']' || c == '_' || c == '%' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool is_local_char(char c) { return is_alnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-'; }
bool is_domain_char(char c) { return is_alnum(c) || c == '.' || c == '-'; }
bool is_token_char(char c) {
  return is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || c == '/' || c == '=';
}
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string redact_urls(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t emitted = 0;
  std::size_t sep = in.find("://");
  while (sep != std::string_view::npos) {
    std::size_t start = sep;
    while (start > emitted && is_scheme_char(in[start - 1])) --start;
    while (start < sep && !is_alpha(in[start])) ++start;
    // No letter before "://" means no scheme, so the search moves on and the text stays.
    if (start == sep) {
      sep = in.find("://", sep + 3);
      continue;
    }
    std::size_t auth_end = sep + 3;
    while (auth_end < in.size() && !ends_address(in[auth_end]) && in[auth_end] != '/' && in[auth_end] != '?' &&
           in[auth_end] != '#')
      ++auth_end;
    std::size_t host = sep + 3;
    // The last '@' counts, so a password that itself contains one is dropped whole.
    if (std::size_t at = in.substr(host, auth_end - host).rfind('@'); at != std::string_view::npos) host += at + 1;
    std::size_t host_end = host;
    while (host_end < auth_end && is_host_char(in[host_end])) ++host_end;
    std::size_t end = host_end;
    while (end < in.size() && !ends_address(in[end])) ++end;
    out.append(in.substr(emitted, sep + 3 - emitted));
    out.append(in.substr(host, host_end - host));
    if (end > host_end || host > sep + 3) out.append("/\u2026");
    emitted = end;
    sep = in.find("://", end);
  }
  out.append(in.substr(emitted));
  return out;
}

std::string redact_emails(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t emitted = 0;
  std::size_t at = in.find('@');
  while (at != std::string_view::npos) {
    std::size_t start = at;
    while (start > emitted && is_local_char(in[start - 1])) --start;
    std::size_t end = at + 1;
    while (end < in.size() && is_domain_char(in[end])) ++end;
    while (end > at + 1 && (in[end - 1] == '.' || in[end - 1] == '-')) --end;
    std::string_view domain = in.substr(at + 1, end - at - 1);
    const bool address = start < at && !domain.empty() && is_alnum(domain.front()) &&
                         domain.find('.') != std::string_view::npos;
    if (address) {
      out.append(in.substr(emitted, start - emitted));
      out.append("[email]");
      emitted = end;
    }
    // After a miss the search resumes just behind this '@', since another may follow closely.
    at = in.find('@', address ? end : at + 1);
  }
  out.append(in.substr(emitted));
  return out;
}

std::string redact_bearer(std::string_view in) {
  static constexpr std::string_view word = "bearer";
  std::string out;
  out.reserve(in.size());
  std::size_t emitted = 0;
  for (std::size_t i = 0; i + word.size() < in.size(); ++i) {
    // The word must not continue a longer one, as in "forbearer".
    if (i > 0 && is_alnum(in[i - 1])) continue;
    bool match = true;
    for (std::size_t k = 0; k < word.size() && match; ++k) match = lower(in[i + k]) == word[k];
    if (!match) continue;
    std::size_t token = i + word.size();
    while (token < in.size() && (in[token] == ' ' || in[token] == '\t')) ++token;
    // At least one blank has to separate the word from its token.
    if (token == i + word.size()) continue;
    std::size_t end = token;
    while (end < in.size() && is_token_char(in[end])) ++end;
    if (end == token) continue;
    out.append(in.substr(emitted, token - emitted));
    out.append("\u2026");
    emitted = end;
    // The loop's own increment then lands on the first character after the token.
    i = end - 1;
  }
  out.append(in.substr(emitted));
  return out;
}

}  // namespace

std::string redact(std::string_view text) {
  // Most records hold none of the three: look before building anything.
  const bool url = text.find("://") != std::string_view::npos;
  const bool at = text.find('@') != std::string_view::npos;
  // A cheap test for the word in either case; whether a token follows is left to redact_bearer().
  // The length check comes first, so the reads after it stay inside the text.
  bool bearer = false;
  for (std::size_t i = text.find_first_of("bB"); i != std::string_view::npos && !bearer;
       i = text.find_first_of("bB", i + 1))
    bearer = i + 6 <= text.size() && lower(text[i + 1]) == 'e' && lower(text[i + 2]) == 'a' &&
             lower(text[i + 3]) == 'r' && lower(text[i + 4]) == 'e' && lower(text[i + 5]) == 'r';
  if (!url && !at && !bearer) return std::string(text);
  std::string out = url ? redact_urls(text) : std::string(text);
  if (at) out = redact_emails(out);
  if (bearer) out = redact_bearer(out);
  return out;
}

}  // namespace log_redaction
