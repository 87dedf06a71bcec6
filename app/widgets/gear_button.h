// A small painted gear button (30 × 30); its owner opens options from `clicked`.
#pragma once

#include <QPainterPath>

#include "widgets/lit_button.h"

class GearButton : public LitButton {
  Q_OBJECT

 public:
  static constexpr int SIDE = 30;

  explicit GearButton(QWidget* parent = nullptr);

  // The gear's outline less its hole, around `centre`.
  static QPainterPath gear_path(const QPointF& centre);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
