// The keys that press a control. Return on a focused button presses that button, as Space does.
// QDialog hands Return to its default button whatever has the focus, so a ringed Cancel would
// save; here the default keeps Return only from a field, a choice (a check box, a switch, a
// segment, a pill) or itself. Only a plain Space (or Shift+Space) presses: held with Ctrl, Alt or
// Meta it is some other command's key (the search's, the desktop's), and Qt's buttons would
// press on it all the same.
#pragma once

class QDialog;
class QWidget;

namespace button_keys {

// True when Return on `focus` should press it: a visible, enabled, non-checkable button.
bool takes_return(const QWidget* focus);
// Presses `focus` when takes_return(focus); true when it did.
bool press_focused(QWidget* focus);
// Return in `dialog` follows the rule above from now on; a second call changes nothing.
void follow(QDialog* dialog);

// Set true on a widget while it takes every key as typed (a key recorder listening): Space with
// a modifier reaches it.
inline constexpr const char* TAKES_EVERY_KEY = "takesEveryKey";
// From now on no control of the application is pressed, ticked or opened by Space held with
// Ctrl, Alt or Meta; text fields and widgets marked TAKES_EVERY_KEY still get it. A second call
// changes nothing. Needs an application object.
void press_only_plain_space();

}  // namespace button_keys
