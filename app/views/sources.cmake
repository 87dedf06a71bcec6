# The pages of the window: task cards and list, composer, board, rail, header; later calendar, insights, projects.
# So far the composer's own level (its default-effort hook) and its small pieces: the Today chip,
# the details glyph and the close hint.
set(ORVANE_APP_VIEWS_SOURCES
  views/close_hint.cpp views/close_hint.h
  views/composer_chips.cpp views/composer_chips.h
  views/composer_scope.cpp views/composer_scope.h)
