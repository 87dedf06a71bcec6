#include "json_fast_read.h"

#include <cstring>

namespace orvane {

namespace {

// Big documents give their memory back; small ones keep the parser's buffers for the next call.
constexpr std::size_t kKeepCapacity = 16u << 20;

// "-0" as a whole number: the careful reader keeps it a signed integer, simdjson answers 0.
bool has_minus_zero_integer(std::string_view text) {
  const char* begin = text.data();
  const char* p = begin;
  const char* end = p + text.size();
  while ((p = static_cast<const char*>(std::memchr(p, '-', static_cast<std::size_t>(end - p)))) != nullptr) {
    // Only where a value can start: inside a text such as "task-0" it is no number.
    const char before = p == begin ? ' ' : p[-1];
    ++p;
    if (p == end) return false;
    if (*p != '0') continue;
    if (before != ':' && before != ',' && before != '[' && before != ' ' && before != '\t' && before != '\n' &&
        before != '\r')
      continue;
    if (p + 1 == end) return true;
    const char next = p[1];
    if (!(next >= '0' && next <= '9') && next != '.' && next != 'e' && next != 'E') return true;
  }
  return false;
}

}  // namespace

bool FastDocument::parse(std::string_view text) {
  if (has_minus_zero_integer(text)) return false;
  if (parser_.capacity() > kKeepCapacity) parser_ = simdjson::dom::parser();
  return !parser_.parse(text.data(), text.size()).get(root_);
}

std::optional<Json> json_from_element(simdjson::dom::element e, int depth) {
  using simdjson::dom::element_type;
  switch (e.type()) {
    case element_type::ARRAY: {
      if (depth + 1 >= kJsonMaxDepth) return std::nullopt;
      Json out = Json::array();
      auto& items = *out.get_ptr<Json::array_t*>();
      simdjson::dom::array a;
      if (e.get_array().get(a)) return std::nullopt;
      items.reserve(a.size());
      for (simdjson::dom::element x : a) {
        auto v = json_from_element(x, depth + 1);
        if (!v) return std::nullopt;
        items.push_back(std::move(*v));
      }
      return out;
    }
    case element_type::OBJECT: {
      if (depth + 1 >= kJsonMaxDepth) return std::nullopt;
      Json out = Json::object();
      auto& members = *out.get_ptr<Json::object_t*>();
      simdjson::dom::object o;
      if (e.get_object().get(o)) return std::nullopt;
      for (auto field : o) {
        auto v = json_from_element(field.value, depth + 1);
        if (!v) return std::nullopt;
        // The last of repeated keys wins.
        members.insert_or_assign(std::string(field.key), std::move(*v));
      }
      return out;
    }
    case element_type::INT64: {
      const std::int64_t i = e.get_int64().value_unsafe();
      // The careful reader keeps whole numbers without a sign unsigned.
      if (i >= 0) return Json(static_cast<std::uint64_t>(i));
      return Json(i);
    }
    case element_type::UINT64: return Json(e.get_uint64().value_unsafe());
    case element_type::DOUBLE: return Json(e.get_double().value_unsafe());
    case element_type::STRING: return Json(std::string(e.get_string().value_unsafe()));
    case element_type::BOOL: return Json(e.get_bool().value_unsafe());
    case element_type::NULL_VALUE: return Json();
  }
  return std::nullopt;
}

std::optional<Json> json_read_fast(std::string_view text) {
  thread_local FastDocument doc;
  if (!doc.parse(text)) return std::nullopt;
  return json_from_element(doc.root());
}

}  // namespace orvane
