// The sidebar's list of lists: a list widget whose rows a delegate paints (pill, dot or grid
// glyph, name, count) from the rows' item data and the state the widget keeps for it: hover and
// selection levels eased per list id by a 16 ms glide that stops once they settle, the row
// under a dragged task, the row whose menu is open, the row the keyboard is on, a new list's
// arrival and the entrance steps. A name the row cuts with "…" shows whole in its tooltip.
// A task dropped on a row is reported; every other drag is the list widget's own row move.
#pragma once

#include <QFont>
#include <QListWidget>
#include <QRectF>
#include <QStyledItemDelegate>
#include <map>
#include <optional>
#include <utility>

class QTimer;

namespace genre_rail {

class GenreList : public QListWidget {
  Q_OBJECT
 public:
  explicit GenreList(QWidget* parent = nullptr);

  // The row's eased selection (`selected`) or hover level; 0 for a row without a list id.
  double level(int row, bool selected) const;
  // Starts the glide unless it runs.
  void kick();
  // One glide tick: every level closes 28 % (hover) or 24 % (selection) of its distance.
  void _step();
  // The row's list id; nothing for no row or an item without one.
  std::optional<QString> _key(int row) const;
  // Hover targets, then selection targets, taken afresh.
  std::pair<std::map<QString, double>, std::map<QString, double>> _targets() const;
  // The task id a drag carries; nothing for anything else.
  static std::optional<QString> _task_id(const QDropEvent* event);
  void _set_drop_row(int row);
  // The row under the event when it holds a list; else -1.
  int _genre_row_at(const QDropEvent* event) const;
  QTimer* glide() const { return glide_; }

  int drop_row = -1;
  int menu_row = -1;
  // The row the keyboard stands on (the rail's Up and Down move it); ringed while the keyboard
  // brought the focus to the list.
  int key_row = -1;
  bool key_ring(int row) const;
  std::optional<std::pair<QString, double>> arrival;
  int hover_row = -1;
  std::map<QString, double> hover_level;
  std::map<QString, double> select_level;
  std::map<int, double> pops;

 signals:
  void task_dropped(const QString& task_id, const QString& genre_id);

 protected:
  // The keyboard arrives on key_row: an item view would make its first row current, which
  // chooses that list.
  void focusInEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  int row_at(const QPoint& pos) const;
  void drag_over(QDragMoveEvent* event);

  QTimer* glide_;
};

// Paints every row itself; the style's selection, focus frame and text never show. Reads its
// parent list's state at each paint and holds none.
class RailDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Where a row's name is painted, in which font: what the marker and the count leave it.
  struct NameRoom {
    QFont font;
    QRectF rect;
  };
  static NameRoom name_room(const QStyleOptionViewItem& option, const QModelIndex& index);
  // The tooltip of a row whose name is cut with "…" as painted on `on`: the whole name; none for
  // a name that shows whole.
  static QString tip(const QStyleOptionViewItem& option, const QModelIndex& index, const QWidget* on);
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

}  // namespace genre_rail
