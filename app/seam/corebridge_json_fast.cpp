#include "seam/corebridge_json_fast.h"

#include <deque>
#include <vector>

#include "core/base/json_fast_read.h"

namespace corebridge {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// False when the careful reader must decide (a 0 that may have been written "-0", which it
// keeps a signed integer).
bool build(orvane::FastDocument& doc, element e, Json& out) {
  switch (e.type()) {
    case element_type::ARRAY: {
      out = Json::array();
      auto& items = *out.get_ptr<Json::array_t*>();
      simdjson::dom::array a = e.get_array().value_unsafe();
      items.reserve(a.size());
      for (element x : a) {
        items.emplace_back();
        if (!build(doc, x, items.back())) return false;
      }
      return true;
    }
    case element_type::OBJECT: {
      out = Json::object();
      auto& members = *out.get_ptr<Json::object_t*>();
      simdjson::dom::object o = e.get_object().value_unsafe();
      members.reserve(o.size());
      for (auto field : o) {
        Json v;
        if (!build(doc, field.value, v)) return false;
        // Repeated keys keep the first place and the last value.
        auto it = members.begin();
        while (it != members.end() && it->first != field.key) ++it;
        if (it != members.end()) it->second = std::move(v);
        else static_cast<Json::object_t::Container&>(members).emplace_back(std::string(field.key), std::move(v));
      }
      return true;
    }
    case element_type::INT64: {
      const std::int64_t i = e.get_int64().value_unsafe();
      if (i == 0 && doc.has_minus_zero()) return false;
      // Whole numbers without a sign read as unsigned.
      if (i >= 0) out = static_cast<std::uint64_t>(i);
      else out = i;
      return true;
    }
    case element_type::UINT64: out = e.get_uint64().value_unsafe(); return true;
    case element_type::DOUBLE: out = e.get_double().value_unsafe(); return true;
    case element_type::STRING: out = std::string(e.get_string().value_unsafe()); return true;
    case element_type::BOOL: out = e.get_bool().value_unsafe(); return true;
    case element_type::NULL_VALUE: out = nullptr; return true;
  }
  return false;
}

}  // namespace

bool json_each_object(std::string_view text, const std::function<void(std::size_t)>& begin,
                      const std::function<void(std::span<const JsonMember>)>& object) {
  thread_local orvane::FastDocument doc;
  if (!doc.parse(text) || doc.root().type() != element_type::ARRAY) return false;
  simdjson::dom::array items = doc.root().get_array().value_unsafe();
  begin(items.size());
  // Gathered per object and read by the caller once all are written: a member handed over by
  // itself is read back at once, before the stores of its fields have settled.
  std::vector<JsonMember> members;
  std::deque<Json> others;  // the values held as Json live until their object is done
  for (element item : items) {
    if (item.type() != element_type::OBJECT) return false;
    members.clear();
    simdjson::dom::object fields = item.get_object().value_unsafe();
    for (auto field : fields) {
      JsonMember& m = members.emplace_back();
      m.key = field.key;
      JsonScalar& v = m.value;
      switch (field.value.type()) {
        case element_type::NULL_VALUE: break;
        case element_type::BOOL:
          v.kind = JsonScalar::Bool;
          v.boolean = field.value.get_bool().value_unsafe();
          break;
        case element_type::INT64:
          v.kind = JsonScalar::Int;
          v.integer = field.value.get_int64().value_unsafe();
          break;
        case element_type::STRING:
          v.kind = JsonScalar::Text;
          v.text = field.value.get_string().value_unsafe();
          break;
        default:
          if (!build(doc, field.value, others.emplace_back())) return false;
          v.kind = JsonScalar::Other;
          v.other = &others.back();
      }
    }
    object(members);
    others.clear();
  }
  return true;
}

std::optional<Json> json_loads_fast(std::string_view text) {
  thread_local orvane::FastDocument doc;
  if (!doc.parse(text)) return std::nullopt;
  Json out;
  if (!build(doc, doc.root(), out)) return std::nullopt;
  return out;
}

}  // namespace corebridge
