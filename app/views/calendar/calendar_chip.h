// One task on a calendar day: a soft wash of its list colour with a bar on the left, a tick, the
// title and when and how long. The compact chip is one line 22 px high (month days and the
// waiting row); the week card wraps its title, adds a second line and notes that fold. Built
// once from a snapshot of the calendar item; every action leaves as a signal carrying the id.
// Only the tick is a widget: the mark and texts are painted from the theme of the moment, and
// the texts are also the chip's accessible name and description.
// Task motion finds chips through inherits("TaskChip") and the taskId property.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

#include <optional>

#include "views/calendar/calendar_labels.h"
#include "views/tasks/card_relay.h"
#include "widgets/painted_text.h"

class QAbstractButton;
class QMenu;

struct TaskChipOptions {
  bool compact = false;   // the one-line chip; else the week card
  QString notes{};        // a week card shows them
  bool expanded = false;  // a week card's notes start open
};

// A week card's height without its chip, from the very texts the chip paints: a week's days are
// as tall as their cards before the cards far from the screen are built.
// A week card's second line in its three forms, widest first: as week_meta words it, its narrow
// form (calendar_view::narrow_week_meta), and that form's parts one under the other, for a card
// too narrow for either on one line.
struct SecondLine {
  PaintedText full, narrow, stacked;
  // The form shown at `width`: the widest that fits on one line, else the stacked one.
  const PaintedText& at(int width) const;
};

class WeekCardSize {
 public:
  // `meta` is the card's second line, calendar_view::week_meta of the item.
  WeekCardSize(const calendar_view::CalendarItem& item, const TaskChipOptions& options, const QString& meta);
  // As the chip's own heightForWidth, without keeping a text layout.
  int height_for_width(int width) const;
  void set_notes_open(bool open);

 private:
  PaintedText title_;
  SecondLine meta_;
  PaintedText notes_;
  bool mark_ = false;
  bool notes_open_ = false;
  mutable int width_ = -1;  // the last width asked, and the height there
  mutable int height_ = 0;
};

class TaskChip : public QFrame {
  Q_OBJECT
  Q_PROPERTY(QString taskId READ task_id CONSTANT)

 public:
  // The narrowest compact chip that still shows its time.
  static constexpr int NARROW = 110;
  static constexpr int COMPACT_HEIGHT = 22;
  // The width a week card's size hint is measured at.
  static constexpr int HINT_WIDTH = 160;

  TaskChip(const calendar_view::CalendarItem& item, const QString& color, const TaskChipOptions& options = {},
           QWidget* parent = nullptr);

  const calendar_view::CalendarItem& item() const { return item_; }
  const QString& task_id() const { return id_; }
  const QString& notes_text() const { return notes_text_; }
  const QString& color() const { return color_; }
  bool compact() const { return compact_; }
  bool done() const { return item_.completed; }
  QAbstractButton* check() const { return check_; }
  bool has_project_mark() const { return item_.is_session; }
  bool menu_open() const { return menu_open_; }
  // Whether a chip built from these would look and speak the same: the same task snapshot,
  // colour, shape and notes (whether its notes are open is the chip's own state).
  bool shows(const calendar_view::CalendarItem& item, const QString& color, const TaskChipOptions& options) const;

  // What the chip paints. The compact chip: its time (shown from NARROW up) and its title cut
  // to one line; the week card: its wrapped title, second line and notes.
  const QString& time_text() const { return time_.text(); }
  bool time_shown() const;
  QString shown_title() const;
  // The title as it is painted: a week card wraps it to its parts().title width.
  const PaintedText& title_text() const { return title_; }
  // The second line as shown at the card's width: week_meta's words where they fit on one line,
  // else the narrow form (compact time, parts kept whole).
  const QString& meta_text() const { return shown_meta().text(); }
  const PaintedText& shown_meta() const;
  // A week card's notes: the text shown, "chipNotes" or "chipNoNotes", and whether they show.
  bool has_notes_label() const { return !compact_; }
  const QString& notes_shown() const { return notes_.text(); }
  QString notes_name() const;
  bool notes_open() const { return notes_open_; }
  // Flips a week card's notes; whether they show now. A compact chip answers false.
  bool toggle_notes();

  // Where each painted part sits at the chip's width (empty when the chip has none).
  struct Parts {
    QRect mark, time, title, meta, notes;
  };
  Parts parts() const;
  // The drag picture's point held: half the height, at most 24 from the left.
  static QPoint hot_spot(const QSize& image);

  // Where requests go once the chip is gone (the page sets it); also the peek's way back.
  void set_relay(CardRelay* relay) { relay_ = relay; }
  CardRelay* relay() const { return relay_; }

  void start_drag();

  // A request decided after a nested loop: emitted from the chip while it lives, else from the
  // relay; false when neither is there. `done` is the state a Toggle asks for.
  enum class Request { Edit, Toggle, Delete };
  static bool send(const QPointer<TaskChip>& chip, const QPointer<CardRelay>& relay, Request request,
                   const QString& task_id, bool done = false);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return !compact_; }
  int heightForWidth(int width) const override;

 signals:
  void toggled(const QString& task_id, bool done);
  void edit_requested(const QString& task_id);
  void delete_requested(const QString& task_id);
  void clicked(const QString& task_id);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // A button (the tick) at `pos` or holding the child there.
  bool _on_button(const QPoint& pos) const;
  void _place_check();
  int _column_left() const;
  // The second line's width at the card's width.
  int _meta_width() const;
  // The whole card at a width; `keep_layouts` keeps the text layouts made for it, for the paint
  // at that width.
  int _card_height(int width, bool keep_layouts) const;

  calendar_view::CalendarItem item_;
  QString id_;
  QString notes_text_;
  QString color_;
  bool compact_;
  bool notes_open_ = false;
  std::optional<QPoint> press_;
  bool clicking_ = false;
  bool menu_open_ = false;
  QAbstractButton* check_ = nullptr;
  PaintedText time_;
  PaintedText title_;
  SecondLine meta_;  // a week card's
  PaintedText notes_;
  QPointer<CardRelay> relay_;
};
