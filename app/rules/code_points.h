// Counting and cutting text by code points: QString counts UTF-16 units, so a character outside
// the Basic Multilingual Plane would count twice and could be split in half by a plain left().
#pragma once

#include <QString>

namespace code_points {

// How many code points `text` holds (a lone surrogate counts as one).
qsizetype count(const QString& text);
// The first `n` code points of `text`, never half of a surrogate pair; all of it when shorter.
QString first(const QString& text, qsizetype n);

}  // namespace code_points
