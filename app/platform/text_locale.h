// The C library's character type, which Xlib encodes window titles by.
#pragma once

namespace text_locale {

// Qt's own text is UTF-8 whatever the locale, but Xlib writes a window's WM_NAME in the C
// library's character type: started with no locale, "List A · Orvane" would reach a window
// manager that reads WM_NAME as "List A Â· Orvane". Switches the character type alone to UTF-8
// where it is not (numbers, dates and messages never follow the C library's locale here).
// Call right after the QApplication is made, which applies the environment's locale, and before
// any thread or window exists.
void use_utf8_characters();

// Whether the C library's character type is UTF-8 now.
bool characters_are_utf8();

}  // namespace text_locale
