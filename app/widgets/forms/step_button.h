// The small round minus or plus button of the number fields: a faint disc under the pointer or
// while pressed, and a glyph of thin bars. It repeats while held and never takes the focus, so
// the field it steps keeps its focused look.
#pragma once

#include <QAbstractButton>

#include "widgets/controls.h"

class StepButton : public Hovering<QAbstractButton> {
  Q_OBJECT
 public:
  // "plus" draws both bars; any other name draws the minus bar alone.
  explicit StepButton(const QString& glyph, QWidget* parent = nullptr);

  const QString& glyph() const { return glyph_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString glyph_;
};
