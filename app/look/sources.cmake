# The look: theme tokens, the application style sheet with its glyphs, the widget style with its
# focus ring, PNG pictures read without Qt's plugins, glass painting, the glass card, the cache
# of painted layers, animation primitives and overlays, and the completion and deletion motion
# of tasks.
set(ORVANE_APP_LOOK_SOURCES
  look/anim.cpp look/anim.h
  look/app_icon.cpp look/app_icon.h
  look/focus_style.cpp look/focus_style.h
  look/anim_overlays.cpp look/anim_overlays.h
  look/glass_card.cpp look/glass_card.h
  look/glass_paint.cpp look/glass_paint.h
  look/layer_cache.cpp look/layer_cache.h
  look/png_image.cpp look/png_image.h
  look/task_motion.cpp look/task_motion.h
  look/theme.cpp look/theme.h
  look/theme_qss.cpp look/theme_qss.h)
