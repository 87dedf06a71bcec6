// What the test backend was asked: every request as received, and its printed form, in which
// keys and tokens read "…" so that a failing test's output never shows one.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_backend {

struct Request {
  std::string method;
  std::string target;  // path and query, as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The target without its query.
  std::string path() const;
  // The first value of a header, its name compared without case; empty when absent.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
  // The first value of a query parameter as sent (not decoded); none when absent.
  std::optional<std::string> query(std::string_view name) const;
};

// "METHOD target", the headers and the body, with the values of "apikey", "Authorization"
// (past its scheme), token query parameters and token members of a JSON body as "…".
std::string printed(const Request& request);
void PrintTo(const Request& request, std::ostream* out);
// A body or message in printed form: JSON with its secret members as "…", anything else only in
// part, and only when it is printable text.
std::string printed_body(const std::string& body);

bool same_name(std::string_view a, std::string_view b);

}  // namespace test_backend
