// Return on a focused button presses that button, as Space does. QDialog hands Return to its
// default button whatever has the focus, so a ringed Cancel would save; here the default keeps
// Return only from a field, a choice (a check box, a switch, a segment, a pill) or itself.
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

}  // namespace button_keys
