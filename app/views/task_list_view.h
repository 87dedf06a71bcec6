// The scrolling column of task cards that the list page, every board column and every list
// window show: it picks, numbers and orders the cards, keeps every card whose content did not
// change, shows the completed group or the empty text, and takes dropped tasks. It never writes
// the store: each request leaves as a signal carrying task ids.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/stats.h"
#include "views/card_relay.h"
#include "views/task_card.h"
#include "views/view_bases.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMimeData;
class QVBoxLayout;

namespace task_list {

// The scroll content: reports no minimum, so the cards take the viewport's width and the column
// its content's height (the least width of the widest card would clip every card).
class CardColumn : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  QSize minimumSizeHint() const override { return {0, 0}; }
};

// Everything a card shows from its task, its list, its project and the day: an equal key lets
// the card stay.
struct CardKey {
  QString theme;
  std::string day;
  bool show_genre = false;
  bool is_session = false;
  std::string title;
  std::string description;
  bool completed = false;
  std::int64_t minutes = 0;
  std::string genre_id;
  std::optional<std::string> due_at;
  std::int64_t strikes = 0;
  bool is_project = false;
  std::optional<std::string> parent_id;
  bool overdue = false;
  std::optional<std::string> genre_name;
  std::optional<std::string> genre_color;
  std::optional<std::tuple<std::int64_t, std::int64_t, std::int64_t>> progress;  // percent, left, sessions
  std::optional<std::string> project_title;
  std::optional<std::pair<int, int>> place;  // number, count

  bool operator==(const CardKey&) const = default;
};

// A card's entry, or the completed header's (no id, its count).
struct EntryKey {
  std::optional<std::string> id;
  std::optional<CardKey> card;
  std::int64_t header_count = 0;

  bool operator==(const EntryKey&) const = default;
};

struct Signature {
  std::vector<EntryKey> keys;
  bool any_visible = false;

  bool operator==(const Signature&) const = default;
};

// A work session's project with its place: (project, number from 1, count).
struct SessionInfo {
  models::Task project;
  int number = 0;
  int count = 0;
};

struct ListExtras {
  std::optional<std::string> highlight_id{};  // the task just added: its card fades in
  bool undated_last = false;                  // dated tasks first (All tasks as one list)
};

// A task drag that a list can take: the task type, and a list to drop on.
bool accepts_task(const QMimeData* data, const std::optional<std::string>& drop_genre_id);
// The task drag data a view takes, or nothing: refused when the drag carries no task, the view
// stands for no list, or the id is not valid UTF-8 (logged).
std::optional<QString> dropped_task_id(const QMimeData* data, const std::optional<std::string>& drop_genre_id);

class TaskListView : public views::TaskListViewBase {
  Q_OBJECT
 public:
  explicit TaskListView(QWidget* parent = nullptr);

  // Shows these tasks; both switches are stated by every caller.
  void set_tasks(std::vector<models::Task> tasks, views::GenreMap genres, bool show_genre, bool hide_completed,
                 ListExtras extras = {});
  void set_tasks(const std::vector<models::Task>& tasks, const views::GenreMap& genres,
                 const views::TaskListOptions& options) override;
  void invalidate() override;
  // Deletes every card and label now (before a new theme's style sheet restyles them).
  void drop_cards() override;
  QSize sizeHint() const override { return views::unmeasured_scroll_hint(*this); }

  bool accents = true;  // cards carry their list's colour stripe

  CardColumn* column() const { return container_; }
  // The card of a task on show, or nullptr.
  TaskCard* card_for(const std::string& task_id) const;
  // The column's cards and labels, top to bottom.
  QList<QWidget*> shown_widgets() const;
  const std::set<std::string>& collapsed() const { return collapsed_; }
  // The right margin kept free for a floating scroll bar.
  int scroll_room() const { return viewportMargins().right(); }

  void _toggle_sessions(const QString& project_id);
  void _render();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Input {
    std::vector<models::Task> tasks;
    views::GenreMap genres;
    bool show_genre = false;
    bool hide_completed = false;
    std::optional<std::string> highlight_id;
  };
  struct Shown {
    CardKey key;
    QPointer<TaskCard> card;
  };

  // Made inside the column: built elsewhere and moved in, each card would be styled twice.
  TaskCard* _make_card(const models::Task& task, const views::GenreMap& genres, bool show_genre,
                       const std::optional<SessionInfo>& session_info,
                       const std::optional<stats::ProjectProgress>& progress,
                       std::optional<int> push_days = std::nullopt);
  void _fit_scroll_bar();
  bool _accepts(const QMimeData* data) const;

  CardColumn* container_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
  CardRelay* relay_ = nullptr;
  std::unordered_map<std::string, Shown> cards_;
  QList<QPointer<QWidget>> extras_;
  std::set<std::string> collapsed_;
  std::optional<Signature> signature_;
  bool force_ = false;
  bool populated_ = false;
  std::optional<Input> last_;
  bool undated_last_ = false;
};

}  // namespace task_list
