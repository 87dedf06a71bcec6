#include "rules/code_points.h"

namespace code_points {

namespace {

// The UTF-16 index just past the code point that starts at `i`.
qsizetype next(const QString& text, qsizetype i) {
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

}  // namespace code_points
