# The small painted controls: colour helpers, hover, chips, round and chevron buttons, the
# progress bar and flow layout; the circle check, the toggle switch, the sync tag and the toast;
# dialogs and messages as sheets, solid popups, the rounded dropdown and the shortcuts sheet.
set(ORVANE_APP_WIDGETS_SOURCES
  widgets/check.cpp widgets/check.h
  widgets/controls.cpp widgets/controls.h
  widgets/round_combo.cpp widgets/round_combo.h
  widgets/sheet.cpp widgets/sheet.h
  widgets/sheet_messages.cpp widgets/sheet_messages.h
  widgets/sheet_paint.cpp widgets/sheet_paint.h
  widgets/shortcuts_dialog.cpp widgets/shortcuts_dialog.h
  widgets/switch.cpp widgets/switch.h
  widgets/sync_tag.cpp widgets/sync_tag.h
  widgets/toast.cpp widgets/toast.h)
