# The look: theme tokens, the application style sheet with its glyphs, glass painting.
set(ORVANE_APP_LOOK_SOURCES
  look/glass_paint.cpp look/glass_paint.h
  look/theme.cpp look/theme.h
  look/theme_qss.cpp look/theme_qss.h)
