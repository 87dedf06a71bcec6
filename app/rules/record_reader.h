// Records filled from a core answer key by key: a key the record does not know, a field without
// a default left out, or a value of the wrong kind is refused with the core's error of that kind,
// naming the key. No exception of the JSON library leaves a reader.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <date/date.h>

#include "library_core.hpp"
#include "seam/corebridge_json.h"

namespace record_reader {

using corebridge::Json;

[[noreturn]] inline void type_error(const std::string& what) { throw orvane_core::TypeError(ORVANE_ERR_TYPE, what); }
[[noreturn]] inline void value_error(const std::string& what) {
  throw orvane_core::ValueError(ORVANE_ERR_VALUE, what);
}
[[noreturn]] inline void key_error(std::string_view key) {
  throw orvane_core::KeyError(ORVANE_ERR_KEY, "'" + std::string(key) + "'");
}

inline std::int64_t integer(const Json& v, std::string_view key) {
  if (!v.is_number_integer()) type_error("'" + std::string(key) + "' is not an integer");
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    type_error("'" + std::string(key) + "' is out of range");
  return v.get<std::int64_t>();
}
inline std::optional<std::int64_t> integer_or_null(const Json& v, std::string_view key) {
  if (v.is_null()) return std::nullopt;
  return integer(v, key);
}
inline const std::string& text(const Json& v, std::string_view key) {
  if (!v.is_string()) type_error("'" + std::string(key) + "' is not a text");
  return v.get_ref<const std::string&>();
}
inline bool boolean(const Json& v, std::string_view key) {
  if (!v.is_boolean()) type_error("'" + std::string(key) + "' is not a boolean");
  return v.get<bool>();
}
inline std::optional<double> number_or_null(const Json& v, std::string_view key) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_number()) type_error("'" + std::string(key) + "' is not a number");
  return v.get<double>();
}
// Exactly "YYYY-MM-DD", a real day of the calendar.
inline date::year_month_day day(const Json& v, std::string_view key) {
  const std::string& s = text(v, key);
  auto digits = [&](std::size_t from, std::size_t n) {
    int out = 0;
    for (std::size_t i = from; i < from + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return -1;
      out = out * 10 + (s[i] - '0');
    }
    return out;
  };
  const bool shaped = s.size() == 10 && s[4] == '-' && s[7] == '-';
  const int y = shaped ? digits(0, 4) : -1, m = shaped ? digits(5, 2) : -1, d = shaped ? digits(8, 2) : -1;
  const date::year_month_day out{date::year(y), date::month(static_cast<unsigned>(m)),
                                 date::day(static_cast<unsigned>(d))};
  if (y < 1 || m < 0 || d < 0 || !out.ok())
    value_error("'" + std::string(key) + "' is no date: '" + s + "'");
  return out;
}

// One field of record R: its key, whether the record has a default for it, and what fills it.
template <class R>
struct Field {
  std::string_view key;
  bool required;
  void (*fill)(R& record, const Json& value, std::string_view key);
};

// Fills a new R (its defaults first) from the object's keys through `fields`.
template <class R, std::size_t N>
R read(const Json& object, std::string_view record, const std::array<Field<R>, N>& fields) {
  if (!object.is_object()) type_error(std::string(record) + " is no object");
  R out{};
  std::bitset<N> seen;
  for (const auto& [key, value] : object.items()) {
    std::size_t i = 0;
    while (i < N && fields[i].key != key) ++i;
    if (i == N) type_error(std::string(record) + " got an unexpected keyword argument '" + key + "'");
    fields[i].fill(out, value, fields[i].key);
    seen.set(i);
  }
  for (std::size_t i = 0; i < N; ++i)
    if (fields[i].required && !seen.test(i))
      type_error(std::string(record) + " is missing the required field '" + std::string(fields[i].key) + "'");
  return out;
}

// A key the answer must hold.
inline const Json& member(const Json& answer, std::string_view key) {
  if (!answer.is_object()) type_error("the answer is no object");
  const auto it = answer.find(key);
  if (it == answer.end()) key_error(key);
  return *it;
}

}  // namespace record_reader
