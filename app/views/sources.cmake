# The pages of the window: task cards and list, composer, board, rail, header; later calendar, insights, projects.
# The task card: its densities and notes text, construction, painting, gestures, drag and menu,
# the relay its requests take once it is gone, and the trash button.
set(ORVANE_APP_VIEWS_SOURCES
  views/card_drag.cpp views/card_drag.h
  views/card_relay.h
  views/task_card.cpp views/task_card.h
  views/task_card_asking.h
  views/task_card_gestures.cpp
  views/task_card_menu.cpp views/task_card_menu.h
  views/task_card_paint.cpp
  views/task_card_text.cpp views/task_card_text.h
  views/trash_button.cpp views/trash_button.h)
