// Writing a result text straight, without a Json tree, in exactly json_write's form. The caller
// gives every object's keys in ascending byte order, as a Json object would hold them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/base/json_io.h"
#include "core/base/text_pool.h"

namespace orvane {

class JsonTextWriter {
 public:
  std::string& text() { return out_; }

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }

  // Large texts start in a reused buffer.
  void reserve(std::size_t bytes) {
    if (out_.empty()) out_ = text_pool_take(bytes);
    else out_.reserve(bytes);
  }

  // The next member of the open object; its value follows. Keys are this code's own names:
  // ASCII letters, digits and underscores, which need no escaping.
  void key(std::string_view k) {
    // Gathered and appended once: a listing writes a dozen keys for each of thousands of records.
    char buf[64];
    if (k.size() + 4 > sizeof buf) {
      comma();
      out_ += '"';
      out_ += k;
      out_ += "\":";
    } else {
      std::size_t n = 0;
      if (!fresh_) buf[n++] = ',';
      buf[n++] = '"';
      std::memcpy(buf + n, k.data(), k.size());
      n += k.size();
      buf[n++] = '"';
      buf[n++] = ':';
      out_.append(buf, n);
    }
    fresh_ = true;
  }

  void value(std::string_view s) {
    comma();
    json_write_string(out_, s);
  }
  void value(const char* s) { value(std::string_view(s)); }
  // A value already written by json_write_string, copied as it stands.
  void written_value(std::string_view json) {
    comma();
    out_ += json;
  }
  void value(bool b) {
    comma();
    out_ += b ? "true" : "false";
  }
  void value(std::int64_t i) {
    comma();
    out_ += std::to_string(i);
  }
  void value(std::uint64_t u) {
    comma();
    out_ += std::to_string(u);
  }
  void null() {
    comma();
    out_ += "null";
  }

 private:
  // A comma before every value or key but the first in its container or right after a key.
  void comma() {
    if (!fresh_) out_ += ',';
    fresh_ = false;
  }
  void open(char c) {
    comma();
    out_ += c;
    fresh_ = true;
  }
  void close(char c) {
    out_ += c;
    fresh_ = false;
  }

  std::string out_;
  bool fresh_ = true;
};

}  // namespace orvane
