// The application's own pictures for the four message roles, painted in the theme's colours:
// a question mark and an "i" on an accent disc, an exclamation mark on a warning-coloured
// triangle, a cross on a danger disc. Messages show these instead of the platform's icons,
// which a Linux desktop without an icon theme draws as Qt's built-in bitmaps.
#pragma once

#include <QColor>
#include <QMessageBox>
#include <QPixmap>
#include <QString>

#include "look/theme.h"

namespace sheet {

// The amber of the list palette: no theme names a warning colour of its own.
inline const QString WARNING_COLOR = QStringLiteral("#FFB74D");

// The colour of a role's shape; invalid for NoIcon.
QColor message_glyph_color(QMessageBox::Icon role, const theme::ThemeTokens& tokens);
// The role's picture, `size` px square at the device pixel ratio; a null pixmap for NoIcon.
QPixmap message_glyph(QMessageBox::Icon role, const theme::ThemeTokens& tokens, int size, qreal dpr);

}  // namespace sheet
