/*
 * Builds menus that hold a frame of widgets and steers the keyboard inside them. The builder
 * dresses a new menu, makes the frame with its layout and hangs it in the menu through a widget
 * action; the caller fills the layout afterwards. When the menu shows, a queued step moves the
 * focus to a widget, and keys the widgets leave unhandled come up to the menu.
 */
#include "widgets/popup_menu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "widgets/popup_chrome.h"

namespace fields {

WidgetMenu::WidgetMenu(QWidget* parent) : QMenu(parent) {}

bool WidgetMenu::focusNextPrevChild(bool next) {
  // The widgets' road, round within the menu, in place of the menu's walk over its actions.
  return QWidget::focusNextPrevChild(next);
}

void WidgetMenu::keyPressEvent(QKeyEvent* event) {
  // Keypad Enter carries the keypad modifier and still counts as plain, as does Shift; Return with
  // Ctrl or Alt is swallowed and does nothing.
  const bool plain = (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
  switch (event->key()) {
    case Qt::Key_Escape:
      QMenu::keyPressEvent(event);
      return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Reaches the menu itself only while nothing in it has the focus.
      focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!plain) break;
      // The focus widget is the application's, so it must be checked to lie inside this menu. A
      // disabled button falls through to the default.
      if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
          button && isAncestorOf(button) && button->isEnabled())
        button->click();
      else if (default_)
        guarded::run(default_);
      break;
    default:
      break;
  }
  // Keeps the key from going on to the menu's parent; Escape alone is left to QMenu.
  event->accept();
}

void WidgetMenu::showEvent(QShowEvent* event) {
  QMenu::showEvent(event);
  // Once the menu is the open popup: before, Qt would give the focus with the popup's reason.
  QTimer::singleShot(0, this, [this] {
    // A named stop is taken without the tests below; if it was deleted, the pointer is null and
    // the walk looks for another. The focus chain is a ring, so coming back to the menu ends the
    // search.
    QWidget* stop = first_stop_;
    for (QWidget* w = nextInFocusChain(); !stop && w && w != this; w = w->nextInFocusChain())
      if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled())
        stop = w;
    // The menu may have closed again before the queued call runs.
    if (stop && isVisible()) stop->setFocus(Qt::TabFocusReason);
  });
}

QString _popup_style() {
  // The added rule has the same selector as the chrome's QMenu rule, so it wins only by coming
  // last.
  return composer::_popup_chrome() + QStringLiteral("QMenu { background: transparent; border: none; padding: 0; }");
}

void prepare_popup_menu(QMenu* menu) {
  menu->setProperty(theme::POPUP_PROPERTY, true);
  menu->setStyleSheet(_popup_style());
  // Changing window flags hides a widget already on screen, so a menu is dressed before it is
  // shown.
  menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  menu->setAttribute(Qt::WA_TranslucentBackground);
}

PopupMenu popup_menu(QWidget* parent, int margins, int spacing) {
  auto* menu = new WidgetMenu(parent);
  prepare_popup_menu(menu);

  auto* holder = new QFrame;
  holder->setObjectName(QStringLiteral("OpaquePopup"));
  holder->setAttribute(Qt::WA_StyledBackground);
  holder->setAutoFillBackground(false);
  holder->setStyleSheet(_popup_style());

  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(margins, margins, margins, margins);
  layout->setSpacing(spacing);

  hold_in(menu, holder);
  return {menu, layout};
}

void hold_in(QMenu* menu, QWidget* holder) {
  // Ownership runs from menu to action to holder: the action takes over its default widget, so
  // deleting the menu deletes them all.
  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(holder);
  menu->addAction(action);
}

}  // namespace fields
