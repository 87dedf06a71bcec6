// Counting and cutting text by code points: QString counts UTF-16 units, so a character outside
// the Basic Multilingual Plane would count twice and could be split in half by a plain left().
#pragma once

#include <QString>

#include <string>

namespace code_points {

// How many code points `text` holds (a lone surrogate counts as one).
qsizetype count(const QString& text);
// The first `n` code points of `text`, never half of a surrogate pair; all of it when shorter.
QString first(const QString& text, qsizetype n);
// The text whole up to `whole` code points; past that its first `cut` and "…".
QString shortened(const QString& text, qsizetype whole, qsizetype cut);
// Unicode white space off both ends, by the core's rule (QString::trimmed knows fewer spaces).
QString trimmed(const QString& text);
std::string trimmed(const std::string& text);

}  // namespace code_points
