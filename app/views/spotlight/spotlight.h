// The search and quick-add overlay: a dim over the application page with a glass panel that
// grows out of its own middle. Typing offers New and Search; New takes a task's name with a
// length and list chosen from the keyboard, Search lists the tasks found. It never writes the
// store: it asks the window to create or open a task.
#pragma once

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantAnimation>
#include <optional>
#include <string>
#include <vector>

#include "rules/projects.h"
#include "rules/spotlight_search.h"
#include "seam/models.h"
#include "views/view_bases.h"
#include "widgets/key_focus.h"
#include "widgets/spotlight/spotlight_parts.h"

class QGraphicsOpacityEffect;
class QKeyEvent;

namespace spotlight {

class Spotlight : public views::SpotlightBase {
  Q_OBJECT
 public:
  // The four readers are asked at every opening (the lists again when quick add starts).
  Spotlight(QWidget* parent, views::SpotlightSources sources);
  ~Spotlight() override;

  bool is_open() const override { return isVisible() && !_closing; }
  void open();
  void close_panel() override;
  void toggle() override;

  // ---- Modes, rows and pills
  void choose(std::string_view action_key);
  void back_to_actions();
  void change_time(int direction);
  void cycle(int direction);
  void toggle_completed();
  std::optional<std::string> genre_id() const;

  // ---- Submission
  void submit_new();
  void open_current();

  // Children and state, open to the tests and the screenshots.
  GlassPanel* panel = nullptr;
  QWidget* _content = nullptr;
  QGraphicsOpacityEffect* _fade = nullptr;
  Lens* lens = nullptr;
  ModeChip* chip = nullptr;
  SearchLine* line = nullptr;
  QWidget* pills = nullptr;
  ValuePill* list_pill = nullptr;
  ValuePill* time_pill = nullptr;
  ValuePill* done_pill = nullptr;
  KeysHint* keys = nullptr;
  RowList* list = nullptr;

  std::string_view mode = PICK;
  std::vector<models::Genre> genres;
  std::vector<models::Task> all_tasks;
  int genre_index = 0;
  int minutes = 30;
  bool include_completed = false;
  std::vector<models::Task> found;
  std::vector<Action> _actions;
  std::string _carry;
  double _progress = 0.0;
  QPointer<QVariantAnimation> _anim;
  QPointer<QVariantAnimation> _height_anim;
  int _panel_h = 0;
  bool _closing = false;
  std::optional<std::pair<QSize, QImage>> _shadow_cache;

  // Completion steps, run by the timers and the end of the close.
  void _finish_open();
  void _finish_close();
  void _closed();

  // Placement and size.
  QRect _target_rect() const;
  void _grow(double value);
  void _place();
  int _wanted_height();
  void _resize_panel();
  void _set_height(double value);
  // Only the shadow: the dim is painted by paintEvent itself.
  void _paint_shadow(QPainter& painter);
  // Where the shadow of a panel at `panel_rect` is painted.
  static QRect _shadow_rect(const QRect& panel_rect);

  void _set_mode(std::string_view next);
  void _on_text(const QString& text);
  void _show_time(QPoint direction = {0, 1}, bool animate = true);
  void _show_genre(QPoint direction = {1, 0}, bool animate = true);
  void _show_completed(QPoint direction = {1, 0}, bool animate = true);
  bool _key(QKeyEvent* event);
  void _activate_row(int index);
  // While open the keyboard stays in the overlay: focus moved to the page under it comes back.
  void _keep_keyboard(QWidget* now);

 signals:
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  views::SpotlightSources sources_;
  // Ended before the widgets go: their going moves the focus.
  QMetaObject::Connection focus_watch_;
  // Where the keyboard was when the overlay opened: it goes back there as the overlay closes.
  key_focus::Opener opener_;
  // The snapshot's tasks by id, made at the first search after an opening.
  std::optional<projects::TasksById> tasks_by_id_;
};

}  // namespace spotlight
