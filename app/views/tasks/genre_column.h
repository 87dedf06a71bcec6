// One list of the board as a column: a header with the list's colour dot, name and card count,
// a composer locked to the list and the list's cards. The column wears the list colour as its
// border, takes dropped tasks and lists, and its title drags the whole list.
#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/guarded_connect.h"
#include "views/view_bases.h"

class ElidedLabel;
class QLabel;
class QMimeData;

namespace board {

// The list's colour as a small disc, opaque whatever alpha the stored colour had.
class ColorDot : public QWidget {
  Q_OBJECT
 public:
  explicit ColorDot(QWidget* parent = nullptr);
  void set_color(const QColor& color);
  const QColor& color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

// Where a column gets its contents: a card list with accents off and a composer, each made
// without a parent.
struct ColumnParts {
  std::function<views::TaskListViewBase*()> tasks;
  std::function<views::TaskComposerBase*()> composer;
};

class GenreColumn : public views::GenreColumnBase {
  Q_OBJECT
 public:
  static constexpr double RADIUS = 26.0;

  GenreColumn(const views::Genre& genre, const ColumnParts& parts, QWidget* parent = nullptr);

  const views::Genre& genre() const override { return genre_; }
  views::TaskListViewBase* tasks() override { return tasks_; }
  views::TaskComposerBase* composer() override { return composer_; }

  const std::string& mode() const { return mode_; }
  bool fit() const { return fit_; }
  std::int64_t count() const { return count_; }
  ColorDot* dot() const { return dot_; }
  ElidedLabel* title() const { return title_; }
  QLabel* count_label() const { return count_label_; }

  // "board", "adaptive" or "list"; anything else is "board".
  void set_mode(const std::string& mode);
  // A fitted column is a section as tall as its cards; otherwise it fills and its cards scroll.
  void set_fit(bool fit);
  void set_genre(const views::Genre& genre);
  // The tasks of this list only; the column doesn't filter them. Its card list keeps them.
  // `rendered_beside`: the tasks of the board's other columns rendered at the same time.
  void set_shared_tasks(std::vector<views::TaskPtr> tasks, bool hide_completed,
                        const std::optional<std::string>& highlight_id = std::nullopt, views::DueRanks due_ranks = {},
                        std::size_t rendered_beside = 0);
  // The same for tasks of the caller's own, shared once.
  void set_tasks(std::vector<views::Task> tasks, bool hide_completed,
                 const std::optional<std::string>& highlight_id = std::nullopt, views::DueRanks due_ranks = {},
                 std::size_t rendered_beside = 0);
  // A change of a few of the list's tasks, taken in by its card list as a change; false when
  // the list must be handed its tasks whole.
  bool apply_change(const views::ListChange& change, const std::optional<std::string>& highlight_id);
  void apply_theme();

  bool eventFilter(QObject* watched, QEvent* event) override;
  // The keyboard to the column's first stop (`first`: the open composer's first control, else
  // the first card) or its last (the last card, else the open composer's last control); false
  // when the column shows neither.
  bool focus_end(bool first);

 signals:
  void add_task(const project_dialogs::TaskValues& values);
  void toggled(const QString& task_id, bool done);
  void edit_requested(const QString& task_id);
  void delete_requested(const QString& task_id);
  void reschedule_requested(const QString& task_id);
  void plan_project_requested(const QString& task_id);
  void unproject_requested(const QString& task_id);
  void move_requested(const QString& task_id, const QString& genre_id);
  void open_window_requested(const QString& genre_id);
  void edit_genre_requested(const QString& genre_id);
  void reorder_drag(const QString& genre_id);
  void composer_expanded();

 protected:
  // Runs the drag of the whole list; it returns when the drag is over.
  virtual void _start_genre_drag();
  void paintEvent(QPaintEvent* event) override;
  // Tab's road in the column: the open composer's controls, then the cards.
  bool focusNextPrevChild(bool next) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void _style_title();
  void _set_drop_style(bool active);
  // Whether a repaint of `dirty` can touch the column's outline of corner `radius`.
  bool _reaches_outline(const QRect& dirty, double radius) const;
  void _fit_tasks_height();
  void _set_size_policy(QSizePolicy::Policy vertical);

  views::Genre genre_;
  std::optional<QPoint> header_press_;
  std::string mode_;
  bool fit_ = false;
  guarded::Soon fit_soon_{this, [this] { _fit_tasks_height(); }};
  std::int64_t count_ = 0;
  ColorDot* dot_;
  ElidedLabel* title_;
  QLabel* count_label_;
  views::TaskComposerBase* composer_;
  views::TaskListViewBase* tasks_;
};

// Whether a drag carries a task or a list, the two kinds a column takes.
bool carries_task(const QMimeData* data);
bool carries_genre(const QMimeData* data);

}  // namespace board
