/*
 * Looks up parts of a received request and renders the request as text with its secret values
 * masked. The target and a JSON body are masked by one shared list of names, while headers have
 * two cases of their own. Names are compared without case through same_name, except in
 * Request::query, which wants an exact match. Masking works on copies, so the request keeps its
 * real values.
 */
#include "request_log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace test_backend {

namespace {

constexpr std::string_view HIDDEN = "…";
constexpr std::array<std::string_view, 9> SECRET_NAMES = {
    "apikey", "access_token", "refresh_token", "token", "auth_code", "code_verifier", "code", "password", "id_token"};

bool is_secret(std::string_view name) {
  return std::any_of(SECRET_NAMES.begin(), SECRET_NAMES.end(), [&](std::string_view s) { return same_name(s, name); });
}

// Goes pair by pair and keeps order and separators, so "/t?a=1&token=x&b" becomes
// "/t?a=1&token=…&b". A pair without "=" has no value to mask and is copied whole.
std::string hidden_target(const std::string& target) {
  const auto query = target.find('?');
  if (query == std::string::npos) return target;
  std::string out = target.substr(0, query + 1);
  std::string_view rest = std::string_view(target).substr(query + 1);
  bool first = true;
  while (true) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    if (!first) out += '&';
    first = false;
    if (eq != std::string_view::npos && is_secret(pair.substr(0, eq))) {
      out.append(pair.substr(0, eq + 1)).append(HIDDEN);
    } else {
      out.append(pair);
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return out;
}

// Masks in place, at any depth. A listed name whose value is not a string is descended into, so
// {"token":{"code":"x"}} becomes {"token":{"code":"…"}}.
void hide_members(nlohmann::ordered_json& value) {
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (is_secret(key) && member.is_string()) {
        member = std::string(HIDDEN);
      } else {
        hide_members(member);
      }
    }
  } else if (value.is_array()) {
    for (auto& member : value) hide_members(member);
  }
}

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  // The size test must come first: this form of std::equal reads as many characters from b as a
  // has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string printed_body(const std::string& body) {
  // With exceptions off, a parse failure gives a discarded value. An empty body takes that way too
  // and prints as nothing.
  auto value = nlohmann::ordered_json::parse(body, nullptr, false);
  if (value.is_discarded()) {
    // Not JSON: shown only in part, and only when it is printable text.
    const bool text = std::all_of(body.begin(), body.end(), [](char c) {
      // The cast keeps bytes above 0x7F, as in UTF-8 text, from comparing as negative.
      return static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t';
    });
    if (!text) return "(" + std::to_string(body.size()) + " bytes)";
    return body.size() > 512 ? body.substr(0, 512) + "…" : body;
  }
  hide_members(value);
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string Request::path() const { return target.substr(0, target.find('?')); }

std::string Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return {};
}

bool Request::has_header(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return same_name(h.first, name); });
}

std::optional<std::string> Request::query(std::string_view name) const {
  const auto mark = target.find('?');
  if (mark == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(target).substr(mark + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    // "?flag" gives an empty string and a missing parameter gives none, so callers can tell them
    // apart. Without the npos test, eq + 1 would wrap to 0 and return the name as the value.
    if (pair.substr(0, eq) == name) return std::string(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::string printed(const Request& request) {
  std::string out = request.method + " " + hidden_target(request.target) + "\n";
  for (const auto& [name, value] : request.headers) {
    std::string shown = value;
    if (same_name(name, "apikey")) {
      shown = std::string(HIDDEN);
    } else if (same_name(name, "Authorization")) {
      const auto space = value.find(' ');
      shown = (space == std::string::npos ? std::string() : value.substr(0, space + 1)) + std::string(HIDDEN);
    }
    out += "  " + name + ": " + shown + "\n";
  }
  if (!request.body.empty()) out += "  " + printed_body(request.body) + "\n";
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in Request's namespace.
void PrintTo(const Request& request, std::ostream* out) { *out << printed(request); }

}  // namespace test_backend
