// A line of links on the sign-in pages: rich text from the program's own constants, its links
// reached by the keyboard one at a time. Tab enters on the first link and Backtab on the last,
// so the label is never a stop with nothing marked; the link that holds the keyboard is drawn
// outlined on a light-blue tint, in the fixed colours of the sign-in look.
#pragma once

#include <QLabel>

namespace login_parts {

class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit LinkLabel(const QString& markup, QWidget* parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

}  // namespace login_parts
