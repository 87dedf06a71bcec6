# The small painted controls: colour helpers, hover, chips, round and chevron buttons, the
# progress bar and flow layout; the circle check, the toggle switch and the sync tag; plain-text
# tooltips; a style sheet set only when it changes; the form fields: chrome, step button, stepper, segmented choice, form card and section
# caption, the popup field and the date field; the duration field and the time-of-day box; the
# popup chrome, calendar styling and popup menus; dialogs and messages as sheets, solid popups,
# the rounded dropdown, the shortcuts sheet and the toast; the day picker, the days field and
# the weekday bar of a plan; the activity rings, the ring gauge and the charts' eased base, the
# summary text pieces and a list's overview card; the week bar chart, the heat grid, the list
# progress rows and the coming deadlines; the lit buttons' base; the keyboard's focus ring; the
# Windows title bar and its caption buttons; the app-reviewer sheet; what a page answers for the
# hand-off and asks of the window about the update panel.
set(ORVANE_APP_WIDGETS_SOURCES
  widgets/hand_off_page.h widgets/update_panel_host.h
  widgets/markdown_view.cpp widgets/markdown_view.h
  widgets/lit_button.cpp widgets/lit_button.h
  widgets/win_title_bar.cpp widgets/win_title_bar.h
  widgets/calendar_style.cpp widgets/calendar_style.h
  widgets/bar_chart.cpp widgets/bar_chart.h
  widgets/charts.cpp widgets/charts.h
  widgets/check.cpp widgets/check.h
  widgets/controls.cpp widgets/controls.h
  widgets/date_field.cpp widgets/date_field.h
  widgets/day_picker.cpp widgets/day_picker.h
  widgets/days_field.cpp widgets/days_field.h
  widgets/field_chrome.cpp widgets/field_chrome.h
  widgets/form_card.cpp widgets/form_card.h
  widgets/heat_grid.cpp widgets/heat_grid.h
  widgets/insights_marks.cpp widgets/insights_marks.h
  widgets/key_focus.cpp widgets/key_focus.h
  widgets/list_progress.cpp widgets/list_progress.h
  widgets/message_glyphs.cpp widgets/message_glyphs.h
  widgets/overview.cpp widgets/overview.h
  widgets/painted_text.cpp widgets/painted_text.h
  widgets/plain.cpp widgets/plain.h
  widgets/popup_chrome.cpp widgets/popup_chrome.h
  widgets/popup_field.cpp widgets/popup_field.h
  widgets/popup_menu.cpp widgets/popup_menu.h
  widgets/rings.cpp widgets/rings.h
  widgets/round_combo.cpp widgets/round_combo.h
  widgets/segmented.cpp widgets/segmented.h
  widgets/sheet.cpp widgets/sheet.h
  widgets/sheet_messages.cpp widgets/sheet_messages.h
  widgets/sheet_paint.cpp widgets/sheet_paint.h
  widgets/shortcuts_dialog.cpp widgets/shortcuts_dialog.h
  widgets/reviewer_dialog.cpp widgets/reviewer_dialog.h
  widgets/step_button.cpp widgets/step_button.h
  widgets/stepper.cpp widgets/stepper.h
  widgets/style_sheet.h
  widgets/switch.cpp widgets/switch.h
  widgets/sync_tag.cpp widgets/sync_tag.h
  widgets/time_field.cpp widgets/time_field.h
  widgets/time_of_day_box.cpp widgets/time_of_day_box.h
  widgets/toast.cpp widgets/toast.h
  widgets/upcoming_list.cpp widgets/upcoming_list.h
  widgets/weekday_bar.cpp widgets/weekday_bar.h)
# The settings' parts: theme tiles, colour dots, the press cooldown, the Search key recorder, the
# preview clips with their link and popover, and the help video.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/color_dot.cpp widgets/color_dot.h
  widgets/help_video.cpp widgets/help_video.h
  widgets/key_recorder.cpp widgets/key_recorder.h
  widgets/press_cooldown.cpp widgets/press_cooldown.h
  widgets/setting_preview.cpp widgets/setting_preview.h
  widgets/theme_tile.cpp widgets/theme_tile.h)
# The painted gear of options menus; the quick-search overlay's motion helpers and painted parts.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/gear_button.cpp widgets/gear_button.h
  widgets/spotlight_motion.cpp widgets/spotlight_motion.h
  widgets/spotlight_parts.cpp widgets/spotlight_parts.h)
# The typeable default length and due-time dropdowns.
list(APPEND ORVANE_APP_WIDGETS_SOURCES widgets/default_combos.cpp widgets/default_combos.h)
# The settings' list rows with their All Tasks and Week chips, and the colour popover.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/color_popover.cpp widgets/color_popover.h
  widgets/list_row.cpp widgets/list_row.h)
# The onboarding sheet's painted pieces: shared constants and rules, the rolling text, the step
# dots, the welcome mark with the phone icon, the look options, the choice row, the day strip,
# the due preview with its calendar page, and the finale.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/day_strip.cpp widgets/day_strip.h
  widgets/due_preview.cpp widgets/due_preview.h
  widgets/finale.cpp widgets/finale.h
  widgets/look_option.cpp widgets/look_option.h
  widgets/onboarding_common.cpp widgets/onboarding_common.h
  widgets/onboarding_segmented.cpp widgets/onboarding_segmented.h
  widgets/roll_text.cpp widgets/roll_text.h
  widgets/step_dots.cpp widgets/step_dots.h
  widgets/welcome_mark.cpp widgets/welcome_mark.h)
# The sign-in look: its fixed palette and backdrop, its progress curves, the sign-in button of
# each method, the crossfading text, the reveal wrapper, the wordmark and the logo mark, and the
# ring loader (its clock and motion; its painting); the card and notice of the sign-in pages.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/fade_text.cpp widgets/fade_text.h
  widgets/login_card.cpp widgets/login_card.h
  widgets/login_brand.cpp widgets/login_brand.h
  widgets/login_curves.cpp widgets/login_curves.h
  widgets/login_marks.cpp widgets/login_marks.h
  widgets/provider_button.cpp widgets/provider_button.h
  widgets/reveal.cpp widgets/reveal.h
  widgets/ring_loader.cpp widgets/ring_loader.h widgets/ring_loader_paint.cpp)
# The update screen's light (its timing, colour rules and frame record), the backdrop under its
# card, the card's own glow with its success pulse and sparkles, and its progress rings; the update
# panel over the window: its words and screens, presenting, placement, input and its light.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/card_glow.cpp widgets/card_glow.h widgets/card_glow_success.cpp
  widgets/update_aura.cpp widgets/update_aura.h
  widgets/update_backdrop.cpp widgets/update_backdrop.h
  widgets/update_rings.cpp widgets/update_rings.h
  widgets/update_panel_texts.cpp widgets/update_panel_texts.h
  widgets/update_panel.cpp widgets/update_panel.h widgets/update_panel_frame.cpp widgets/update_panel_light.cpp
  widgets/update_controller_base.h widgets/update_controller.cpp widgets/update_controller.h
  widgets/update_controller_offers.cpp widgets/update_controller_install.cpp widgets/update_controller_store.cpp
  widgets/update_install_job.h
  widgets/update_workers.cpp widgets/update_workers.h widgets/update_threads.cpp widgets/update_threads.h)
# The Imports page's pieces: shrinkable labels, small link buttons, notices and the Sync rest;
# the painted add-calendar button.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/add_calendar_button.cpp widgets/add_calendar_button.h
  widgets/imports_parts.cpp widgets/imports_parts.h)
