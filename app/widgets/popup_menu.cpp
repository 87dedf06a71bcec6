#include "widgets/popup_menu.h"

#include <QFrame>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "look/theme.h"
#include "widgets/popup_chrome.h"

namespace fields {

QString _popup_style() {
  return composer::_popup_chrome() + QStringLiteral("QMenu { background: transparent; border: none; padding: 0; }");
}

void prepare_popup_menu(QMenu* menu) {
  menu->setProperty(theme::POPUP_PROPERTY, true);
  menu->setStyleSheet(_popup_style());
  menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  menu->setAttribute(Qt::WA_TranslucentBackground);
}

PopupMenu popup_menu(QWidget* parent, int margins, int spacing) {
  auto* menu = new QMenu(parent);
  prepare_popup_menu(menu);

  auto* holder = new QFrame;
  holder->setObjectName(QStringLiteral("OpaquePopup"));
  holder->setAttribute(Qt::WA_StyledBackground);
  holder->setAutoFillBackground(false);
  holder->setStyleSheet(_popup_style());

  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(margins, margins, margins, margins);
  layout->setSpacing(spacing);

  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(holder);
  menu->addAction(action);
  return {menu, layout};
}

}  // namespace fields
