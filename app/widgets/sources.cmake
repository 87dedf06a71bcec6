# The small painted controls: colour helpers, hover, chips, round and chevron buttons, the
# progress bar and flow layout; the circle check, the toggle switch and the sync tag; plain-text
# tooltips; a style sheet set only when it changes; the form fields: chrome, step button, stepper, segmented choice, form card and section
# caption, the popup field and the date field; the duration field and the time-of-day box; the
# popup chrome, calendar styling and popup menus; dialogs and messages as sheets, solid popups,
# the rounded dropdown, the shortcuts sheet and the toast; the day picker, the days field and
# the weekday bar of a plan; the activity rings, the ring gauge and the charts' eased base, the
# summary text pieces and a list's overview card; the week bar chart, the heat grid, the list
# progress rows and the coming deadlines; the lit buttons' base; the keyboard's focus ring, where it goes when its control goes, and Return on a focused button; the
# Windows title bar and its caption buttons; the app-reviewer sheet; what a page answers for the
# hand-off and asks of the window about the update panel.
set(ORVANE_APP_WIDGETS_SOURCES
  widgets/sign_in/hand_off_page.h widgets/update/update_panel_host.h
  widgets/markdown_view.cpp widgets/markdown_view.h
  widgets/lit_button.cpp widgets/lit_button.h
  widgets/win_title_bar.cpp widgets/win_title_bar.h
  widgets/forms/calendar_style.cpp widgets/forms/calendar_style.h
  widgets/insights/bar_chart.cpp widgets/insights/bar_chart.h
  widgets/charts.cpp widgets/charts.h
  widgets/button_keys.cpp widgets/button_keys.h
  widgets/check.cpp widgets/check.h
  widgets/controls.cpp widgets/controls.h
  widgets/forms/date_field.cpp widgets/forms/date_field.h
  widgets/forms/date_popup.cpp widgets/forms/date_popup.h
  widgets/forms/day_picker.cpp widgets/forms/day_picker.h
  widgets/forms/days_field.cpp widgets/forms/days_field.h
  widgets/forms/field_chrome.cpp widgets/forms/field_chrome.h
  widgets/forms/form_card.cpp widgets/forms/form_card.h
  widgets/insights/heat_grid.cpp widgets/insights/heat_grid.h
  widgets/insights_marks.cpp widgets/insights_marks.h
  widgets/key_focus.cpp widgets/key_focus.h
  widgets/key_hand_back.cpp widgets/key_hand_back.h
  widgets/insights/list_progress.cpp widgets/insights/list_progress.h
  widgets/message_glyphs.cpp widgets/message_glyphs.h
  widgets/overview.cpp widgets/overview.h
  widgets/painted_text.cpp widgets/painted_text.h
  widgets/plain.cpp widgets/plain.h
  widgets/popup_chrome.cpp widgets/popup_chrome.h
  widgets/forms/popup_field.cpp widgets/forms/popup_field.h
  widgets/popup_menu.cpp widgets/popup_menu.h
  widgets/rings.cpp widgets/rings.h
  widgets/forms/round_combo.cpp widgets/forms/round_combo.h
  widgets/forms/segmented.cpp widgets/forms/segmented.h
  widgets/sheet.cpp widgets/sheet.h
  widgets/sheet_messages.cpp widgets/sheet_messages.h
  widgets/sheet_paint.cpp widgets/sheet_paint.h
  widgets/shortcuts_dialog.cpp widgets/shortcuts_dialog.h
  widgets/sign_in/reviewer_dialog.cpp widgets/sign_in/reviewer_dialog.h
  widgets/forms/step_button.cpp widgets/forms/step_button.h
  widgets/forms/stepper.cpp widgets/forms/stepper.h
  widgets/style_sheet.h
  widgets/switch.cpp widgets/switch.h
  widgets/sync_tag.cpp widgets/sync_tag.h
  widgets/forms/time_field.cpp widgets/forms/time_field.h
  widgets/forms/time_of_day_box.cpp widgets/forms/time_of_day_box.h
  widgets/toast.cpp widgets/toast.h
  widgets/insights/upcoming_list.cpp widgets/insights/upcoming_list.h
  widgets/forms/weekday_bar.cpp widgets/forms/weekday_bar.h)
# The settings' parts: theme tiles, colour dots, the press cooldown, the Search key recorder, the
# preview clips with their link and popover, and the help video.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/settings/color_dot.cpp widgets/settings/color_dot.h
  widgets/settings/help_video.cpp widgets/settings/help_video.h
  widgets/settings/key_recorder.cpp widgets/settings/key_recorder.h
  widgets/press_cooldown.cpp widgets/press_cooldown.h
  widgets/settings/setting_preview.cpp widgets/settings/setting_preview.h
  widgets/settings/theme_tile.cpp widgets/settings/theme_tile.h)
# The painted gear of options menus; the quick-search overlay's motion helpers and painted parts.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/gear_button.cpp widgets/gear_button.h
  widgets/spotlight/spotlight_motion.cpp widgets/spotlight/spotlight_motion.h
  widgets/spotlight/spotlight_parts.cpp widgets/spotlight/spotlight_parts.h)
# The typeable default length and due-time dropdowns.
list(APPEND ORVANE_APP_WIDGETS_SOURCES widgets/forms/default_combos.cpp widgets/forms/default_combos.h)
# The settings' list rows with their All Tasks and Week chips, and the colour popover.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/settings/color_popover.cpp widgets/settings/color_popover.h
  widgets/settings/list_row.cpp widgets/settings/list_row.h)
# The onboarding sheet's painted pieces: shared constants and rules, the rolling text, the step
# dots, the welcome mark with the phone icon, the look options, the choice row, the day strip,
# the due preview with its calendar page, and the finale.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/onboarding/day_strip.cpp widgets/onboarding/day_strip.h
  widgets/onboarding/due_preview.cpp widgets/onboarding/due_preview.h
  widgets/onboarding/finale.cpp widgets/onboarding/finale.h
  widgets/onboarding/look_option.cpp widgets/onboarding/look_option.h
  widgets/onboarding/onboarding_common.cpp widgets/onboarding/onboarding_common.h
  widgets/onboarding/onboarding_segmented.cpp widgets/onboarding/onboarding_segmented.h
  widgets/onboarding/roll_text.cpp widgets/onboarding/roll_text.h
  widgets/onboarding/step_dots.cpp widgets/onboarding/step_dots.h
  widgets/onboarding/welcome_mark.cpp widgets/onboarding/welcome_mark.h)
# The sign-in look: its fixed palette and backdrop, its progress curves, the sign-in button of
# each method, the crossfading text, the reveal wrapper, the wordmark and the logo mark, and the
# ring loader (its clock and motion; its painting); the card and notice of the sign-in pages, and
# their lines of links.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/sign_in/fade_text.cpp widgets/sign_in/fade_text.h
  widgets/sign_in/login_card.cpp widgets/sign_in/login_card.h
  widgets/sign_in/login_brand.cpp widgets/sign_in/login_brand.h
  widgets/sign_in/link_label.cpp widgets/sign_in/link_label.h
  widgets/sign_in/login_curves.cpp widgets/sign_in/login_curves.h
  widgets/sign_in/login_marks.cpp widgets/sign_in/login_marks.h
  widgets/sign_in/provider_button.cpp widgets/sign_in/provider_button.h
  widgets/sign_in/reveal.cpp widgets/sign_in/reveal.h
  widgets/sign_in/ring_loader.cpp widgets/sign_in/ring_loader.h widgets/sign_in/ring_loader_paint.cpp)
# The update screen's light (its timing, colour rules and frame record), the backdrop under its
# card, the card's own glow with its success pulse and sparkles, and its progress rings; the update
# panel over the window: its words and screens, presenting, placement, input and its light.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/update/card_glow.cpp widgets/update/card_glow.h widgets/update/card_glow_success.cpp
  widgets/update/update_aura.cpp widgets/update/update_aura.h
  widgets/update/update_backdrop.cpp widgets/update/update_backdrop.h
  widgets/update/update_rings.cpp widgets/update/update_rings.h
  widgets/update/update_panel_texts.cpp widgets/update/update_panel_texts.h
  widgets/update/update_panel.cpp widgets/update/update_panel.h widgets/update/update_panel_frame.cpp widgets/update/update_panel_light.cpp)
# The Imports page's pieces: shrinkable labels, small link buttons, notices and the Sync rest;
# the painted add-calendar button.
list(APPEND ORVANE_APP_WIDGETS_SOURCES
  widgets/imports/add_calendar_button.cpp widgets/imports/add_calendar_button.h
  widgets/imports/imports_parts.cpp widgets/imports/imports_parts.h)
