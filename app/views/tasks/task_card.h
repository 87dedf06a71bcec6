// The card of one task: its tick, title, chips (kind, minutes or project share, due, list,
// strikes, push pill), a share bar and sessions chevron on projects, a trash button where the
// page deletes, and the notes preview. Built once from a snapshot of the task in the density in
// force, it never changes data: every action leaves as a signal carrying the task id. Only what
// is clicked is a widget (the tick, pill, chevron and trash); the texts, chips and bar are
// painted from its face, in the theme's colours of the moment.
// Task motion finds a task's cards through inherits("TaskCard") and the taskId property.
#pragma once

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "seam/models.h"
#include "views/tasks/card_drag.h"
#include "views/tasks/card_relay.h"
#include "views/tasks/push_pill.h"
#include "views/tasks/task_card_face.h"
#include "views/tasks/task_card_text.h"
#include "widgets/controls.h"

class CircleCheck;
class QDrag;
class QLabel;
class QMenu;
class TrashButton;

class TaskCard : public Hovering<QFrame> {
  Q_OBJECT
  Q_PROPERTY(QString taskId READ task_id CONSTANT)

 public:
  // How far a chip's fill reaches past its text on each side: within the gap between chips.
  static constexpr int CHIP_PAD = 4;

  // `genre` is nothing when the task's list is missing.
  TaskCard(const models::Task& task, const std::optional<models::Genre>& genre, QWidget* parent = nullptr,
           const TaskCardOptions& options = {});
  // With the face a list already made of the same task and options: nothing is worked out twice.
  TaskCard(const models::Task& task, const std::optional<models::Genre>& genre, QWidget* parent,
           const TaskCardOptions& options, task_card::Face face);

  QString task_id() const { return id_; }
  const models::Task& task() const { return task_; }
  const std::optional<models::Genre>& genre() const { return genre_; }
  const task_card::CardDensity& density() const { return density_; }
  // The shown name: the heading when one was given, else the title.
  const QString& name() const { return name_; }
  // The stripe colour; empty for none.
  const QString& accent() const { return accent_; }

  CircleCheck* check() const { return check_; }
  // What the card paints: title, chips in order (the push pill left out), bar and notes.
  const task_card::Face& face() const { return face_; }
  // Where each part sits at the card's width.
  const task_card::Geometry& parts() const;
  // The painted colour of a chip's text and of the title, from the theme in force.
  // On the glass look each secondary ink reads 3:1 on the glass under it (controls::glass_ink),
  // but the danger ink, which keeps its red on a chip_fill of its own.
  QColor chip_color(std::size_t index) const;
  // The fill a chip is painted on, where its ink needs one to read 3:1: a danger chip on glass.
  std::optional<QColor> chip_fill(std::size_t index) const;
  QColor notes_color() const;
  QColor title_color() const;
  // What the card's text stands on, opaque: on the glass look every glass panel under it
  // composited, in the minimal look its panel over the window's background.
  QColor card_ground() const;
  // The tooltip a hover at `pos` shows: the name over the title, nothing elsewhere.
  QString tooltip_at(const QPoint& pos) const;
  PushPill* push_button() const { return push_button_; }
  // The label over the length chip when the card was asked for one, else nullptr.
  QLabel* length_label() const { return length_label_; }
  // The length label's text was set: the chips are laid out again around it.
  void length_text_changed();
  ChevronButton* chevron() const { return chevron_; }
  TrashButton* delete_button() const { return delete_button_; }
  // The card's Tab stops in order: its tick, then its trash where it has one.
  std::vector<QWidget*> key_stops() const;
  bool expanded() const { return expanded_; }
  bool menu_open() const { return menu_open_; }
  double hover_level() const { return hover_.level(); }
  QPointer<QVariantAnimation> hover_animation() const { return hover_.animation(); }

  // Sets the tick back to the task's state, without a signal: a tick the library refused leaves
  // the card in place with the tick the click set.
  void show_stored_tick();

  // Where requests go once the card is gone (the list view sets it).
  void set_relay(CardRelay* relay) { relay_ = relay; }

  // Asks in the push sheet and emits reschedule_requested on a yes. True when a request went
  // out. A failing preference read or dialog factory reaches the caller.
  bool request_push();
  // Between the preview and the full notes, when the notes hold more than the preview.
  void toggle_details();
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

  // The task menu's and drag's stand-ins, shared with every task view (card_drag.h).
  using MenuRunner = card_drag::MenuRunner;
  using DragRunner = card_drag::DragRunner;
  static MenuRunner set_menu_runner(MenuRunner runner);
  static DragRunner set_drag_runner(DragRunner runner);

 signals:
  void toggled(const QString& task_id, bool done);
  void edit_requested(const QString& task_id);
  void delete_requested(const QString& task_id);
  void reschedule_requested(const QString& task_id);
  void plan_project_requested(const QString& task_id);
  void unproject_requested(const QString& task_id);
  void toggle_sessions(const QString& task_id);
  void clicked(const QString& task_id);
  // The notes opened or closed: the card's height changed.
  void height_changed();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Return or Enter with the keyboard on the card's tick opens the card, as a double-click does;
  // Delete on the card does what its trash does.
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // What a request decided after a nested loop needs, copied before the loop, so nothing of a
  // card deleted meanwhile is read.
  struct Asking;
  enum class Request { Edit, Delete, Reschedule, PlanProject, Unproject };
  Asking asking();
  static bool ask_push(const Asking& asking);
  // Emits from the card, or from the relay when the card is gone; false when neither is there.
  static bool deliver(const Asking& asking, Request request, const QString& task_id);

  PushPill* _push_pill(int days);
  void _place_buttons();
  void _describe();
  void _start_drag();
  // A button (the tick, chevron, pill or trash) at `pos` or holding the child there.
  bool on_button(const QPoint& pos) const;

  models::Task task_;
  std::optional<models::Genre> genre_;
  bool show_genre_;
  QString id_;
  bool expanded_ = false;
  std::optional<QPoint> press_pos_;
  bool dragging_ = false;
  bool menu_open_ = false;
  QString accent_;
  task_card::CardDensity density_;
  task_card::Face face_;
  mutable std::optional<task_card::Geometry> geometry_;
  mutable int geometry_width_ = -1;
  CircleCheck* check_ = nullptr;
  QString name_;
  PushPill* push_button_ = nullptr;
  QLabel* length_label_ = nullptr;
  std::size_t length_index_ = 0;  // the chip under length_label_
  ChevronButton* chevron_ = nullptr;
  TrashButton* delete_button_ = nullptr;
  QPointer<CardRelay> relay_;
};
