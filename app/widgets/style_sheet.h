// Qt restyles a widget (and every child) on each setStyleSheet, even with the text it already
// has; views that restyle on every refresh go through this so an unchanged sheet costs nothing.
#pragma once

#include <QString>
#include <QWidget>

namespace widgets {

inline void set_style_sheet(QWidget* widget, const QString& sheet) {
  if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

}  // namespace widgets
