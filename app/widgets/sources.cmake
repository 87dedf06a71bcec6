# The small painted controls: colour helpers, hover, chips, round and chevron buttons, the
# progress bar and flow layout; the circle check, the toggle switch and the sync tag; the form
# fields: chrome, step button, stepper, segmented choice, form card and section caption; the
# duration field and the time-of-day box.
set(ORVANE_APP_WIDGETS_SOURCES
  widgets/check.cpp widgets/check.h
  widgets/controls.cpp widgets/controls.h
  widgets/field_chrome.cpp widgets/field_chrome.h
  widgets/form_card.cpp widgets/form_card.h
  widgets/segmented.cpp widgets/segmented.h
  widgets/step_button.cpp widgets/step_button.h
  widgets/stepper.cpp widgets/stepper.h
  widgets/switch.cpp widgets/switch.h
  widgets/sync_tag.cpp widgets/sync_tag.h
  widgets/time_field.cpp widgets/time_field.h
  widgets/time_of_day_box.cpp widgets/time_of_day_box.h)
