// Popup menus that carry widgets instead of actions: the menu itself is made invisible
// (frameless, shadowless, translucent, marked dressed so the glass menu dressing passes it by)
// and its one widget, the "OpaquePopup" holder frame, paints the opaque rounded panel.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

namespace fields {

// A menu that carries widgets and gives them the keyboard, where a QMenu keeps it for actions it
// does not have: it opens with the focus on its first stop, given as Tab gives it (so it wears
// its ring where the keyboard opened the menu), Tab and Backtab walk its widgets round, Return
// on a button presses it and elsewhere runs the menu's default (its Done), and Escape closes it.
// Other keys its widgets leave stay with it.
class WidgetMenu : public QMenu {
  Q_OBJECT
 public:
  explicit WidgetMenu(QWidget* parent = nullptr);

  // Where the keyboard starts; the first Tab stop when none is named.
  void set_first_stop(QWidget* stop) { first_stop_ = stop; }
  // Run by Return where no button holds the focus.
  void set_default(std::function<void()> run) { default_ = std::move(run); }

 protected:
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QPointer<QWidget> first_stop_;
  std::function<void()> default_;
};

// The popup chrome and one more rule that keeps the menu itself from drawing.
QString _popup_style();

// Dresses `menu` in place; the window flags it had are kept.
void prepare_popup_menu(QMenu* menu);

struct PopupMenu {
  WidgetMenu* menu;         // a child of the parent given; the caller shows and deletes it
  QVBoxLayout* layout;  // the holder's layout, for the caller's widgets
};

// A dressed menu whose only action holds the "OpaquePopup" frame.
PopupMenu popup_menu(QWidget* parent, int margins = 12, int spacing = 10);
// `holder` as the only action of `menu`.
void hold_in(QMenu* menu, QWidget* holder);

}  // namespace fields
