// The card of one task: its tick, title, chips (kind, minutes or project share, due, list,
// strikes, push pill), a share bar and sessions chevron on projects, a trash button where the
// page deletes, and the notes preview. Built once from a snapshot of the task in the density in
// force, it never changes data: every action leaves as a signal carrying the task id.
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

#include "seam/models.h"
#include "views/card_relay.h"
#include "views/task_card_text.h"
#include "widgets/controls.h"

class CircleCheck;
class QDrag;
class QLabel;
class QMenu;
class QPushButton;
class TrashButton;

struct TaskCardOptions {
  bool show_genre = true;                  // the list-name chip
  std::optional<int> project_percent{};    // a project's done share: its bar, and the share chip
  std::optional<int> project_remaining{};  // minutes left, for the share chip
  int session_count = 0;                   // a project with sessions gets the chevron
  bool sessions_open = true;               // the chevron's first state
  std::optional<QString> heading{};        // shown instead of the title
  std::optional<QString> badge{};          // leading chip in the list colour instead of "Project"
  bool accent = true;                      // the stripe in the list colour
  bool deletable = false;                  // the trash button
  std::optional<int> push_days{};          // the push pill's length, read once for many cards; else here
};

class TaskCard : public Hovering<QFrame> {
  Q_OBJECT
  Q_PROPERTY(QString taskId READ task_id CONSTANT)

 public:
  // `genre` is nothing when the task's list is missing.
  TaskCard(const models::Task& task, const std::optional<models::Genre>& genre, QWidget* parent = nullptr,
           const TaskCardOptions& options = {});

  QString task_id() const { return id_; }
  const models::Task& task() const { return task_; }
  const std::optional<models::Genre>& genre() const { return genre_; }
  const task_card::CardDensity& density() const { return density_; }
  // The shown name: the heading when one was given, else the title.
  const QString& name() const { return name_; }
  // The stripe colour; empty for none.
  const QString& accent() const { return accent_; }

  CircleCheck* check() const { return check_; }
  QLabel* title() const { return title_; }
  // The chips of the meta row in order, the push pill left out.
  const QList<QLabel*>& chips() const { return chips_; }
  QPushButton* push_button() const { return push_button_; }
  ProgressBar* progress_bar() const { return bar_; }
  ChevronButton* chevron() const { return chevron_; }
  TrashButton* delete_button() const { return delete_button_; }
  QLabel* details() const { return details_; }
  bool expanded() const { return expanded_; }
  bool menu_open() const { return menu_open_; }
  double hover_level() const { return hover_.level(); }
  QPointer<QVariantAnimation> hover_animation() const { return hover_.animation(); }

  // Where requests go once the card is gone (the list view sets it).
  void set_relay(CardRelay* relay) { relay_ = relay; }

  // Asks in the push sheet and emits reschedule_requested on a yes. True when a request went
  // out. A failing preference read or dialog factory reaches the caller.
  bool request_push();
  // Between the preview and the full notes, when the notes hold more than the preview.
  void toggle_details();
  QSize sizeHint() const override;

  // One chip label: danger colour, else `color` when not empty, else the muted text colour.
  static QLabel* _meta(const QString& text, const QString& color = QString(), bool danger = false,
                       QWidget* parent = nullptr);

  // Stand-ins for the nested loops of the menu and the drag (nullptr: QMenu::exec and
  // QDrag::exec). Each answers the one in place before.
  using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& global_pos)>;
  using DragRunner = std::function<void(QDrag& drag, Qt::DropActions actions)>;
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

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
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

  QPushButton* _push_pill(int days);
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
  CircleCheck* check_ = nullptr;
  QString name_;
  QLabel* title_ = nullptr;
  QList<QLabel*> chips_;
  QPushButton* push_button_ = nullptr;
  ProgressBar* bar_ = nullptr;
  ChevronButton* chevron_ = nullptr;
  TrashButton* delete_button_ = nullptr;
  QString notes_short_;
  bool notes_more_ = false;
  QString notes_full_;
  QLabel* details_ = nullptr;
  QPointer<CardRelay> relay_;
};
