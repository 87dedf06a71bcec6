// The ground of the keys tables, through the X server: one row is a road of keys from where the
// keyboard starts (keys pressed through the X server, or a sheet's field filled as typing
// would), what must have acted (read from the library's file where it stores or must not), and
// where the keyboard must be afterwards, ringed on the screen. The fixture holds what rows share:
// the library's file, the card a row starts on and the task it shows, and the road's runner.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/sheet_factory.h"
#include "tests/stacking/over_window.h"

class CalendarView;
class QMenu;
class QPushButton;
class TaskCard;
class TaskComposer;
namespace genre_window {
class GenreWindow;
}

namespace stacking {

// One row: where the keyboard starts, what is done then, what must have acted, and where the
// keyboard must be afterwards, ringed on the screen.
struct KeyRoad {
  const char* name;
  std::function<void(OverWindow&)> open;  // the page or window the row starts on
  std::function<QWidget*(OverWindow&)> start;
  struct Act {
    QString key;                                  // pressed, or
    std::function<void(OverWindow&)> run = {};    // run, once the keyboard settled
    std::function<bool(OverWindow&)> until = {};  // the key pressed again until true
    std::function<bool()> when = {};              // waited for too, before acting (a sheet up)
  };
  std::vector<Act> acts;
  std::function<bool(OverWindow&)> acted;
  std::function<QWidget*(OverWindow&)> lands;
  // The item that wears the ring for the widget the keyboard landed on (a card for its tick).
  std::function<QWidget*(QWidget*)> ring = [](QWidget* w) { return w; };
};

// The part of its window `w` stands in apart from the pages (the sidebar), or nullptr.
QWidget* region_of(QWidget* w);

KeyRoad::Act key(const char* name);
KeyRoad::Act run_(std::function<void(OverWindow&)> f);
// The top sheet is mapped and has the keyboard, on a control of its own: a sheet just asked
// for has come.
bool sheet_has_keyboard();
// `f` run, or `name` pressed, once a sheet has the keyboard.
KeyRoad::Act in_sheet(std::function<void(OverWindow&)> f);
KeyRoad::Act key_in_sheet(const char* name);
// The pop-up open on the screen with the keyboard on a widget inside it.
QMenu* keyed_popup();
// `name` pressed, or `f` run, once a pop-up has the keyboard.
KeyRoad::Act key_in_popup(const char* name);
KeyRoad::Act in_popup(std::function<void(OverWindow&)> f);

// The footer button of the top sheet that carries the mark ("sheetCancel", "sheetAccept").
QPushButton* footer_button(const char* mark);
// The card holding `w`, else `w`.
QWidget* card_of(QWidget* w);
// The topmost card shown in `root` with its tick in view: where Tab enters a list.
TaskCard* first_card(QWidget* root);
// The card shown next below `card` in its list, with its tick in view: where the keyboard goes
// once `card` is deleted.
TaskCard* card_below(TaskCard* card);
// A due as the file holds it, in local time; invalid for none.
QDateTime due_read(const std::string& text);

class KeyRoads : public OverWindow {
 public:
  void SetUp() override;
  void TearDown() override;

  // Runs each row over the main window, at the width ORVANE_STACKING_WIDTH and height
  // ORVANE_STACKING_HEIGHT say (1126 × 760 by default), in the theme ORVANE_STACKING_THEME
  // names (the library's by default).
  void run_roads(const std::vector<KeyRoad>& roads);
  // A picture of the screen into the folder ORVANE_STACKING_SHOTS names; nothing when unset.
  void shoot(const QString& name) const;

  // The card of `check` as the row's start: its task and stored title, the live tasks.
  QWidget* remember_card(QWidget* check);
  // The first card's tick, remembered.
  std::function<QWidget*(OverWindow&)> on_card;
  // The keyboard back on the opener, or on the card built anew for its task.
  std::function<QWidget*(OverWindow&)> back_on_opener;
  // One task fewer in the file.
  std::function<bool(OverWindow&)> deleted;
  // The Edit task sheet's title filled; the top sheet's footer button focused as Tab brings it.
  static KeyRoad::Act fill_title(const char* text);
  static KeyRoad::Act focus_footer(const char* mark);
  static CalendarView* calendar(OverWindow& t);
  static TaskComposer* composer_of_first_column(OverWindow& t);
  // The list (the first by default) in a window of its own, as the application opens one: the
  // main window's commands lent to it; a window open for it comes forward.
  void open_list_window(const std::string& genre_id = {});
  bool list_window_has_keyboard() const;
  // The first card of `root` to delete, the card below it kept in mind.
  QWidget* deletes_first(QWidget* root);
  // Tab to a card's trash, Delete, Return on the question.
  std::vector<KeyRoad::Act> delete_by_trash();
  // The tick of the card that was below the deleted one, holding the keyboard in the window
  // `root` answers.
  std::function<QWidget*(OverWindow&)> on_next_card(std::function<QWidget*()> root);

  std::string path;  // the library's file
  std::string task_id, original;
  int tasks_before = 0;
  QPointer<QWidget> opener;
  QString next_id;  // the card below the one a row deletes
  QPointer<genre_window::GenreWindow> list_window;

 private:
  std::optional<dialogs::InstalledSheets> sheets_;
  QString shots_;
};

}  // namespace stacking
