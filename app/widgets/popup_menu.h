// Popup menus that carry widgets instead of actions: the menu itself is made invisible
// (frameless, shadowless, translucent, marked dressed so the glass menu dressing passes it by)
// and its one widget, the "OpaquePopup" holder frame, paints the opaque rounded panel.
#pragma once

#include <QString>

class QMenu;
class QVBoxLayout;
class QWidget;

namespace fields {

// The popup chrome and one more rule that keeps the menu itself from drawing.
QString _popup_style();

// Dresses `menu` in place; the window flags it had are kept.
void prepare_popup_menu(QMenu* menu);

struct PopupMenu {
  QMenu* menu;          // a child of the parent given; the caller shows and deletes it
  QVBoxLayout* layout;  // the holder's layout, for the caller's widgets
};

// A dressed menu whose only action holds the "OpaquePopup" frame.
PopupMenu popup_menu(QWidget* parent, int margins = 12, int spacing = 10);

}  // namespace fields
