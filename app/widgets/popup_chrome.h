// The one look of every opaque popup (the date pickers, the Today strip, the composer's menus):
// a style sheet built from the theme in force at each call, set on a popup menu or on the
// "OpaquePopup" frame that holds a popup's contents, so it reaches every child.
#pragma once

#include <QString>

namespace composer {

// Eleven rules with nothing between them; later rules win over the broad calendar rule, so the
// order is part of the text.
QString _popup_chrome();

}  // namespace composer
