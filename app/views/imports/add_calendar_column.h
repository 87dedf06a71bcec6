// The empty slot of the Imports page while there is room for an import and none exists yet:
// what a calendar feed is, where Canvas keeps its link, and a button that starts adding one.
// Built whole from the theme in force; the page replaces it when the theme or look changes.
#pragma once

#include <functional>

#include "look/glass_card.h"

class QPushButton;

class AddCalendarColumn : public GlassCard {
  Q_OBJECT
 public:
  static constexpr double RADIUS = 26.0;
  static constexpr int MIN_WIDTH = 300;

  // `add_calendar` runs on every click of the button; `first` when the library has no import.
  AddCalendarColumn(std::function<void()> add_calendar, bool first, QWidget* parent = nullptr);

  // The page enables and disables it; the column itself never does.
  QPushButton* add_button() const { return add_button_; }

 private:
  QPushButton* add_button_;
};
