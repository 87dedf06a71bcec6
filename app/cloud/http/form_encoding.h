// Addresses the account layer builds and reads: query forms for the browser's sign-in
// addresses, path segments with nothing left safe, and the query a browser brings back to the
// sign-in listener.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cloud::form_encoding {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Each byte of the UTF-8 text as "%XX" (upper-case hex) but ASCII letters, digits and "_.-~";
// with `plus_for_space`, a space is "+" instead of "%20".
std::string quote(std::string_view text, bool plus_for_space = false);

// "key=value" pairs joined by "&", keys and values quoted with "+" for a space.
std::string encode(const Pairs& pairs);

// The pairs of a query ("+" a space, "%XX" its byte, a bad escape kept as it is), as raw bytes:
// the caller decides what the bytes mean. A pair without "=" has an empty value.
Pairs decode(std::string_view query);

}  // namespace cloud::form_encoding
