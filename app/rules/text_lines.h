// Splitting a text into lines at every Unicode line boundary, not only at LF: texts from a feed
// may carry CR LF, old Mac CRs or the Unicode separators.
#pragma once

#include <QString>
#include <QStringList>

namespace text_lines {

// The lines of `text`, split at LF, CR, CR LF, VT, FF, U+001C..U+001E, U+0085, U+2028 and
// U+2029; the boundaries are not kept. A boundary at the very end ends the last line and starts
// no empty one; an empty text has no lines.
QStringList split_lines(const QString& text);

}  // namespace text_lines
