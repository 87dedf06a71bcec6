// Texts from people or feeds shown where Qt would read markup: a tooltip's rich-text guess
// would otherwise render "<b>" or even load "<img src=file:…>".
#pragma once

#include <QString>

namespace plain {

// Tooltip markup that shows `text` literally, line breaks and runs of blanks included.
QString plain_tooltip(const QString& text);

}  // namespace plain
