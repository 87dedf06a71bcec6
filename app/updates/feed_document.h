// The bytes of `latest.json` read into its members: no network and no Qt, so the reader can be
// fed anything (the fuzz target runs it over arbitrary bytes).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace updates {

// A feed that fails the check rather than giving no entry: an address without a scheme, or a
// document whose top level is not an object.
class FeedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The members an entry is made of, each trimmed text ("" when absent).
struct FeedDocument {
  std::string version;
  std::string notes;
  std::string dmg_url;
  std::string published_at;
  std::vector<std::pair<std::string, std::string>> assets;  // platform word, installer address
  std::string mac_zip_url;
  std::string mac_zip_sha256;
  std::string critical_below;
};

// None for bytes that are no feed (a byte-order mark, invalid UTF-8, bad or too deeply nested
// JSON, no version or dmg_url); FeedError for a document that is no object.
std::optional<FeedDocument> read_feed_document(std::string_view body);

}  // namespace updates
