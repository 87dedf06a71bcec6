/*
 * Steps through UTF-16 text one code point at a time; counting and cutting share that step, so
 * they agree on what a character is.
 */
#include "rules/code_points.h"

#include "core/base/text_trim.h"

namespace code_points {

namespace {

// The UTF-16 index just past the code point that starts at `i`.
qsizetype next(const QString& text, qsizetype i) {
  // The bounds test comes first, so a high surrogate that ends the text is one character and
  // nothing past it is read.
  if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) return i + 2;
  return i + 1;
}

}  // namespace

qsizetype count(const QString& text) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < text.size(); i = next(text, i)) ++n;
  return n;
}

QString first(const QString& text, qsizetype n) {
  qsizetype i = 0;
  for (qsizetype taken = 0; taken < n && i < text.size(); ++taken) i = next(text, i);
  return text.left(i);
}

QString shortened(const QString& text, qsizetype whole, qsizetype cut) {
  if (count(text) <= whole) return text;
  // The "…" comes on top of `cut`: the result has cut + 1 code points.
  return first(text, cut) + QChar(0x2026);
}

std::string trimmed(const std::string& text) { return std::string(orvane::text_trim_unicode(text)); }

QString trimmed(const QString& text) { return QString::fromStdString(trimmed(text.toStdString())); }

}  // namespace code_points
