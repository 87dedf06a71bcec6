# The small painted controls: colour helpers, hover, chips, round and chevron buttons, the
# progress bar and flow layout; the circle check, the toggle switch and the sync tag; tooltips
# that show outside text literally.
set(ORVANE_APP_WIDGETS_SOURCES
  widgets/check.cpp widgets/check.h
  widgets/controls.cpp widgets/controls.h
  widgets/plain.cpp widgets/plain.h
  widgets/switch.cpp widgets/switch.h
  widgets/sync_tag.cpp widgets/sync_tag.h)
