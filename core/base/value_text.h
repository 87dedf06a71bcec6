// The text forms of numbers and values that files and messages shared with the application use,
// and the reading of integers out of imported values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/json_io.h"
#include "core/base/result.h"

namespace orvane {

// Shortest round-trip text of a double in the application's own style:
// 1.0, 1e+16, 1.5e-05, -0.0, nan, inf, -inf.
std::string float_text(double x);

// Which characters the quoted form escapes beyond the common set.
enum class QuoteRules { Backup, Sync };

// The text between quotes with escapes: apostrophes unless only they occur in it.
std::string text_quoted_form(std::string_view s, QuoteRules rules = QuoteRules::Backup);
// None, True, 1, 2.5, 'text', [1, None], {'a': 1}.
std::string json_printed_form(const Json& v);
// A text as it is; every other value in its printed form.
std::string json_text_form(const Json& v);
// NoneType, bool, int, float, str, list, dict.
std::string json_type_name(const Json& v);

struct IntReading {
  bool too_large = false;  // outside the signed 64-bit range, or a big-integer wrapper
  bool negative = false;
  std::int64_t value = 0;  // meaningful only when not too large
};

Result<IntReading> backup_read_int(const Json& v);

// White space of the application's strip at both ends, or at the end only.
std::string text_strip_py(std::string_view s);
std::string text_rstrip_py(std::string_view s);

// Decodes one UTF-8 character at `pos` and moves past it; invalid bytes read as U+FFFD.
char32_t utf8_next(std::string_view s, std::size_t& pos);
void utf8_append(std::string& out, char32_t c);

}  // namespace orvane
