// Fast reading of argument texts: simdjson validates and parses, the Json tree is built from its
// document. Anything this reader is unsure of is left to the careful reader in json_io.cpp.
#pragma once

// The library's inline code trips GCC 12's dangling-pointer check; it is not ours to mend.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#include <simdjson.h>
#pragma GCC diagnostic pop

#include <optional>
#include <string_view>

#include "json_io.h"

namespace orvane {

// A parsed argument text. The elements stay valid while this object lives.
class FastDocument {
 public:
  // False when the careful reader must decide: malformed text, deeper than simdjson allows, a
  // number simdjson refuses, or a "-0" (simdjson cannot tell it from 0, the careful reader can).
  bool parse(std::string_view text);
  simdjson::dom::element root() const { return root_; }

 private:
  simdjson::dom::parser parser_;
  simdjson::dom::element root_;
};

// The element as a Json value; nullopt when it nests deeper than the argument limit.
// `depth` counts the arrays and objects that already enclose the element.
std::optional<Json> json_from_element(simdjson::dom::element e, int depth = 0);

// The whole text as json_read_args would read it, or nullopt to ask the careful reader.
std::optional<Json> json_read_fast(std::string_view text);

}  // namespace orvane
