// A JSON reader for files from outside: nlohmann's parser, dump and destructor recurse, so a
// file nested without bound would overflow the stack. This reader refuses containers nested
// deeper than its limit before building them.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "library_core.hpp"

namespace limited_json {

// Text that is not JSON; the message says where.
class ParseError : public orvane_core::ValueError {
 public:
  explicit ParseError(const std::string& message) : orvane_core::ValueError(ORVANE_ERR_VALUE, message) {}
};

// JSON nested deeper than the reader takes.
class DepthError : public orvane_core::ValueError {
 public:
  explicit DepthError(const std::string& message) : orvane_core::ValueError(ORVANE_ERR_VALUE, message) {}
};

// The SAX handler that builds the tree, `max_depth` containers deep at most.
template <class Json>
class Reader {
 public:
  Reader(Json& root, int max_depth) : dom_(root, false), max_depth_(max_depth) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(typename Json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(typename Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(typename Json::number_float_t v, const typename Json::string_t& raw) {
    return dom_.number_float(v, raw);
  }
  bool string(typename Json::string_t& v) { return dom_.string(v); }
  bool binary(typename Json::binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return open() && dom_.start_object(n); }
  bool key(typename Json::string_t& k) { return dom_.key(k); }
  bool end_object() { return close(dom_.end_object()); }
  bool start_array(std::size_t n) { return open() && dom_.start_array(n); }
  bool end_array() { return close(dom_.end_array()); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    // nlohmann's own prefix ("[json.exception.parse_error.101] ") says nothing to a person.
    if (const auto end = error_.find("] "); error_.starts_with("[json.") && end != std::string::npos)
      error_.erase(0, end + 2);
    return false;
  }

  int depth() const { return depth_; }
  bool too_deep() const { return too_deep_; }
  const std::string& error() const { return error_; }

 private:
  bool open() {
    if (++depth_ > max_depth_) {
      too_deep_ = true;
      return false;
    }
    return true;
  }
  bool close(bool ok) {
    --depth_;
    return ok;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  int max_depth_;
  int depth_ = 0;
  bool too_deep_ = false;
  std::string error_;
};

// The whole of `text` as one JSON value. Throws DepthError past `max_depth` levels, ParseError
// for anything else that is not JSON. A leading UTF-8 byte-order mark is skipped, as nlohmann does.
template <class Json>
Json parse(std::string_view text, int max_depth) {
  Json out;
  Reader<Json> reader(out, max_depth);
  if (Json::sax_parse(text.begin(), text.end(), &reader)) return out;
  if (reader.too_deep()) throw DepthError("It is nested more than " + std::to_string(max_depth) + " levels deep.");
  throw ParseError("It isn't readable JSON (" + reader.error() + ").");
}

}  // namespace limited_json
