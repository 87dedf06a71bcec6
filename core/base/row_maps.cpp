/*
 * Turns query results into maps from column name to value and reads those values leniently.
 * db_rows_as_maps drains a statement; the rowmap readers then look a column up through rowmap_find
 * and convert by the stored type, treating a missing column like a NULL one.
 */
#include "core/base/row_maps.h"

#include <cmath>

#include "core/base/json_io.h"
#include "core/base/numbers.h"
#include "core/base/text_trim.h"

namespace orvane {

// Starts from the statement's current position and steps it to its end. An error in any step
// discards the rows gathered so far.
Result<std::vector<RowMap>> db_rows_as_maps(Statement& st) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(st.column_count()));
  for (int i = 0; i < st.column_count(); ++i) names.push_back(st.column_name(i));
  std::vector<RowMap> rows;
  while (true) {
    ORV_ASSIGN(bool has_row, st.step());
    if (!has_row) break;
    RowMap row;
    // When two columns share a name, the later one overwrites the earlier, so joined queries need
    // distinct aliases.
    for (int i = 0; i < static_cast<int>(names.size()); ++i) row[names[static_cast<std::size_t>(i)]] = st.column(i);
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

const SqlValue* rowmap_find(const RowMap& row, std::string_view column) {
  auto it = row.find(std::string(column));
  return it == row.end() ? nullptr : &it->second;
}

}  // namespace

// Integers and reals become text, so a stored 2.0 gives "2"; NULL and blobs give nullopt.
std::optional<std::string> rowmap_text(const RowMap& row, std::string_view column) {
  const SqlValue* v = rowmap_find(row, column);
  if (!v) return std::nullopt;
  if (auto* i = std::get_if<std::int64_t>(v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(v)) return real_plain_text(*d);
  if (auto* s = std::get_if<std::string>(v)) return *s;
  return std::nullopt;
}

std::int64_t rowmap_int(const RowMap& row, std::string_view column) {
  const SqlValue* v = rowmap_find(row, column);
  if (!v) return 0;
  if (auto* i = std::get_if<std::int64_t>(v)) return *i;
  if (auto* d = std::get_if<double>(v)) return saturating_trunc(*d);
  // Text that is no whole number reads as 0, just like a missing column.
  if (auto* s = std::get_if<std::string>(v)) return parse_signed_decimal(text_trim_unicode(*s)).value_or(0);
  return 0;
}

bool rowmap_bool(const RowMap& row, std::string_view column) {
  const SqlValue* v = rowmap_find(row, column);
  if (!v) return false;
  if (auto* i = std::get_if<std::int64_t>(v)) return *i != 0;
  if (auto* d = std::get_if<double>(v)) return *d != 0.0;
  // Tests for emptiness, not for a number: the text "0" is true while the integer 0 is false.
  if (auto* s = std::get_if<std::string>(v)) return !s->empty();
  if (auto* b = std::get_if<SqlBlob>(v)) return !b->empty();
  return false;
}

// Unlike rowmap_int, it does not parse text: "5" gives nullopt here and 5 there.
std::optional<std::int64_t> rowmap_int_opt(const RowMap& row, std::string_view column) {
  const SqlValue* v = rowmap_find(row, column);
  if (!v) return std::nullopt;
  if (auto* i = std::get_if<std::int64_t>(v)) return *i;
  if (auto* d = std::get_if<double>(v)) return saturating_trunc(*d);
  return std::nullopt;
}

std::string sqlvalue_text(const SqlValue& value) {
  if (auto* s = std::get_if<std::string>(&value)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&value)) return "Integer(" + std::to_string(*i) + ")";
  if (auto* d = std::get_if<double>(&value)) {
    std::string t;
    json_write_to(t, Json(*d));
    // JSON has no form for NaN or infinity, so these take the plain text; 3.0 shows as
    // "Real(3.0)".
    return "Real(" + (std::isfinite(*d) ? t : real_plain_text(*d)) + ")";
  }
  if (auto* b = std::get_if<SqlBlob>(&value)) {
    std::string t = "Blob([";
    for (std::size_t k = 0; k < b->size(); ++k) {
      if (k) t += ", ";
      t += std::to_string((*b)[k]);
    }
    return t + "])";
  }
  return "Null";
}

}  // namespace orvane
