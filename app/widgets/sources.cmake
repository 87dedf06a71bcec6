# The small painted controls: colour helpers, hover, chips, round and chevron buttons, the
# progress bar and flow layout; the circle check, the toggle switch, the sync tag and the toast.
set(ORVANE_APP_WIDGETS_SOURCES
  widgets/check.cpp widgets/check.h
  widgets/controls.cpp widgets/controls.h
  widgets/switch.cpp widgets/switch.h
  widgets/sync_tag.cpp widgets/sync_tag.h
  widgets/toast.cpp widgets/toast.h)
