// The scrolling column of task cards that the list page, every board column and every list
// window show: it picks, numbers and orders the cards, keeps every card whose content did not
// change, shows the completed group or the empty text, and takes dropped tasks. It never writes
// the store: each request leaves as a signal carrying task ids. Only the cards on screen and
// about a screen above and below are widgets; the others are measured from their faces, so the
// scroll range is right without building them, and they are built as they come into view.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rules/stats.h"
#include "shell/guarded_connect.h"
#include "views/tasks/card_relay.h"
#include "views/tasks/task_card.h"
#include "views/view_bases.h"
#include "widgets/key_hand_back.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMimeData;

namespace task_list {

// The scroll content: reports no minimum, so the cards take the viewport's width, and its
// height for a width is that of every entry at that width, shown or not.
class CardColumn : public QWidget {
  Q_OBJECT
 public:
  explicit CardColumn(std::function<int(int)> height_for_width);
  QSize minimumSizeHint() const override { return {0, 0}; }
  // Its size is set by the list, which lays its entries out at the viewport's width; the scroll
  // area asks for the hint at every resize, at whatever width the column had before.
  QSize sizeHint() const override { return size(); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return height_for_width_(width); }

 private:
  std::function<int(int)> height_for_width_;
};

// Everything a card shows from its task, its list, its project and the day: an equal key lets
// the card stay. The theme is not in it: a card paints in the colours of the moment. The task,
// list and project are read where the list keeps them, not copied: a list of a hundred thousand
// tasks would hold every title twice. The day and the list-name switch are the signature's.
struct CardKey {
  const models::Task* task = nullptr;     // its id, texts, state, minutes, list, due, strikes, kind
  const models::Genre* genre = nullptr;   // the list's name and colour; none when it is missing
  const models::Task* project = nullptr;  // a numbered session's project, for its title
  bool is_session = false;
  bool overdue = false;
  std::optional<std::tuple<std::int64_t, std::int64_t, std::int64_t>> progress;  // percent, left, sessions
  std::optional<std::pair<int, int>> place;                                      // number, count

  // What the card shows is the same, read through the pointers.
  friend bool operator==(const CardKey& a, const CardKey& b);
};

// A card's entry, or the completed header's (no card, its count).
struct EntryKey {
  std::optional<CardKey> card;
  std::int64_t header_count = 0;

  bool operator==(const EntryKey&) const = default;
};

// Valid while the input its keys point into lives.
struct Signature {
  std::string day;
  bool show_genre = false;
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
  views::DueRanks due_ranks{};                // of the tasks handed in, when known
  bool of_one_list = false;                   // every task is of the one list in the map
  std::size_t rendered_beside = 0;            // the tasks of the lists rendered with it at once
};

// The id a task drag carries, or nothing: no task type, or bytes that are not UTF-8 (logged).
// Empty for an empty payload.
std::optional<QString> dragged_task_id(const QMimeData* data);
// A task drag that a list can take: the task type, and a list to drop on.
bool accepts_task(const QMimeData* data, const std::optional<std::string>& drop_genre_id);
// The task drag data a view takes, or nothing: refused when the drag carries no task, the view
// stands for no list, or the id is not valid UTF-8 (logged).
std::optional<QString> dropped_task_id(const QMimeData* data, const std::optional<std::string>& drop_genre_id);

class TaskListView : public views::TaskListViewBase, public key_hand_back::Group {
  Q_OBJECT
 public:
  explicit TaskListView(QWidget* parent = nullptr);

  // Shows these tasks, kept shared; both switches are stated by every caller.
  void set_shared_tasks(std::vector<models::TaskPtr> tasks, views::GenreMap genres, bool show_genre,
                        bool hide_completed, ListExtras extras = {});
  // The same for tasks of the caller's own, shared once.
  void set_tasks(std::vector<models::Task> tasks, views::GenreMap genres, bool show_genre, bool hide_completed,
                 ListExtras extras = {});
  void set_tasks(const std::vector<models::Task>& tasks, const views::GenreMap& genres,
                 const views::TaskListOptions& options) override;
  void set_tasks(std::vector<models::Task>&& tasks, const views::GenreMap& genres,
                 const views::TaskListOptions& options) override;
  void set_shared_tasks(std::vector<models::TaskPtr> tasks, const views::GenreMap& genres,
                        const views::TaskListOptions& options) override;
  void invalidate() override;
  // After a change of a few of the list's tasks: `left` (by id) go, `arrived` come in, each with
  // its place among the list's tasks in the listing's order (ascending), and only their cards
  // are made anew. False, with nothing changed, when the change needs a whole rendering (a
  // project or a work session, the completed header coming or going, a new day, the focus on a
  // card that goes): the caller then hands the list all its tasks.
  bool apply_change(const views::ListChange& change, const std::optional<std::string>& highlight_id) override;
  std::size_t card_count() const override;
  bool take_list_record(const models::Genre& genre) override;
  // Deletes every card and label now (before a new theme's style sheet restyles them); nothing
  // is built again before the next rendering, which keeps the faces that did not change.
  void drop_cards() override;
  bool holds_drawn() const override { return !force_ && !cards_dropped_; }
  QSize sizeHint() const override { return views::unmeasured_scroll_hint(*this); }

  bool accents = true;  // cards carry their list's colour stripe
  // From this many tasks on, a rendering makes its entries in slices between events, so that
  // the window answers meanwhile; the cards of before stand until all are made.
  static constexpr std::size_t STAGED_FROM = 8000;

  CardColumn* column() const { return container_; }
  // The card of a task built on screen or near it, or nullptr.
  TaskCard* card_for(const std::string& task_id) const;
  // Scrolls a task's card into view and answers it; nullptr when the list does not show it.
  TaskCard* reveal(const std::string& task_id);
  // The column's built cards and labels, top to bottom.
  QList<QWidget*> shown_widgets() const;
  // The tasks last handed in, as the list holds them.
  const std::vector<models::TaskPtr>& held_tasks() const {
    static const std::vector<models::TaskPtr> none;
    return last_ ? last_->tasks : none;
  }
  // How many entries (cards, the completed header, the empty text) the list shows in all.
  std::size_t entry_count() const {
    _finish_pending();
    return entries_.size();
  }
  const std::set<std::string>& collapsed() const { return collapsed_; }
  // Gives the keyboard to the first card (`first`) or the last, built and scrolled into view as
  // Tab brings it there; false when the list shows no card.
  bool focus_end_card(bool first);
  // The first stop of the card standing at entry `place` or after it, else of the last one
  // before it, built and scrolled into view: where the keyboard goes on once the card that stood
  // there has gone. nullptr when the list shows no card.
  QWidget* card_stop_from(int place);
  // Where the keyboard goes when the card holding it goes: the same task's card, else the card
  // at its place, else the one before.
  int key_place(const QWidget* stop) const override { return _index_of(stop); }
  QWidget* key_stop_of(const QString& item, int index) override;
  QWidget* key_stop_from(int place) override { return card_stop_from(place); }
  void take_tab_in() override;
  // The right margin kept free for a floating scroll bar.
  int scroll_room() const { return viewportMargins().right(); }
  // Where the bar's strip is kept, the strip is taken whether the bar or the margin holds it, so
  // the width never follows the bar coming or going (or the margin taking its place a moment
  // later): a width that did would change the heights that decide whether the bar comes.
  int card_width() const override;

  // A pass, or the bar's strip, is asked for and has not run yet.
  bool pass_owed() const { return sync_pending_ || sync_owed_ || fit_soon_.asked(); }

  void _toggle_sessions(const QString& project_id);
  void _render();

 protected:
  // Tab walks each card's stops (its tick, then its trash), card after card.
  bool focusNextPrevChild(bool next) override;
  void focusInEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Input {
    // Shared with the listing: the entries and keys point at the tasks, which stay while this
    // holds them, wherever the pointers move.
    std::vector<models::TaskPtr> tasks;
    views::GenreMap genres;
    bool show_genre = false;
    bool hide_completed = false;
    std::optional<std::string> highlight_id;
    views::DueRanks due_ranks;
    bool of_one_list = false;
    std::size_t rendered_beside = 0;
  };
  // One line of the column: a task's card, the completed header or the empty text.
  struct Entry {
    enum class Kind { Card, Header, Empty } kind = Kind::Card;
    std::string id;
    const CardKey* key = nullptr;  // a card's, in the signature it was rendered from
    const models::Task* task = nullptr;
    bool done = false;        // its task is completed: read here, a change walks no task
    std::size_t task_at = 0;  // a card's task's index among the input's tasks
    TaskCardOptions options;
    std::unique_ptr<task_card::Face> face;  // made when its card was first built, then kept
    QPointer<QWidget> widget;               // the card or label, while built
    QString text;                           // a label's text
    int height = 0;
    int measured_width = -1;
    int y = -1;         // where the last layout placed it; -1 before any
    int shape = -1;     // its card's task_card::Shape index, once asked
    bool fade = false;  // fades in when it is built by this rendering
    // A card's task, and the completion kept beside it.
    void take_task(const models::Task* t) {
      task = t;
      done = t->completed;
    }
  };
  // An entry kept at its place on screen while the heights around it change: `offset` from the
  // top of the viewport, or the end of the list when `at_end`.
  struct Anchor {
    std::size_t index = 0;
    int offset = 0;
    bool at_end = false;
  };

  TaskCardOptions _options(const models::Task& task, const std::optional<SessionInfo>& session_info,
                           const std::optional<stats::ProjectProgress>& progress) const;
  // A rendering under way, made in slices of the shared turns for a long list.
  struct Pending;
  CardKey _key_of(Pending& plan, const models::Task& task) const;
  // Goes on with the rendering under way: for about `budget_ms` when given, else to its end.
  void _render_step(std::optional<qint64> budget_ms);
  void _make_entries(Pending& plan, std::optional<qint64> budget_ms);
  // Queues the rendering under way for the next turn that the lists' slices share.
  void _schedule_step();
  // What asks for the entries gets those of the last input: a rendering under way ends first.
  void _finish_pending() const;
  // A long rendering is under way in slices.
  bool _staging() const;
  // Takes a change into the input of the long rendering under way, which begins again; false when
  // the change needs a whole rendering.
  bool _change_pending_input(const views::ListChange& change, const std::optional<std::string>& highlight_id);
  // Made inside the column: built elsewhere and moved in, each card would be styled twice.
  TaskCard* _make_card(Entry& entry);
  QWidget* _make_label(const Entry& entry);
  void _connect(TaskCard* card);
  int _measure(Entry& entry, int width);
  // A card's height from its card or face; nothing when it has neither.
  std::optional<int> _exact_height(const Entry& entry, int width) const;
  // The height a card without card or face is given: that of the first card of its shape measured
  // at this width, else that of its shape with one-line texts.
  int _estimate(Entry& entry, int width);
  void _learn(Entry& entry, int width, int height);
  int _shape(Entry& entry);
  // Places every entry at the column's width; answers the column's height.
  int _lay_out(int width);
  // The next layout places the entries from `from` on again; those before keep their places.
  void _lay_out_again(std::size_t from = 0);
  int _total_height(int width);
  // Lays the column out again at `width`, keeping the entry under the pointer (after a change of
  // width) or the first one shown where it was, or the end at the end.
  void _place_entries(int width);
  std::optional<Anchor> _anchor(int width) const;
  // Builds the entries near the screen, places them and lets go of those far from it.
  void _sync_window(std::optional<std::size_t> must_build = std::nullopt);
  void _schedule_sync();
  void _sync_now();
  // The part of `of` (the viewport or the column of cards) not clipped away by an ancestor.
  QRect _visible_part(const QWidget* of) const;
  void _watch_scrolling();
  int _index_of(const QWidget* widget) const;
  void _reveal_index(std::size_t index);
  // The first card from entry `from` on, walking by `step` (1 or -1), built and in view.
  TaskCard* _card_from(int from, int step);
  // The keyboard to that card, as Tab or Backtab brings it.
  bool _focus_card_from(int from, int step);
  void _fit_scroll_bar();
  // A bar that floats over the cards (it takes no strip of its own).
  bool _bar_floats() const;
  bool _accepts(const QMimeData* data) const;
  void _let_go(QWidget* widget);
  // The control that holds this window's keyboard, also while the window is inactive or under a
  // sheet: the card it stands in is kept and built anew with it.
  const QWidget* _window_focus() const { return window()->focusWidget(); }
  // Whether the face an entry of the last rendering measured, of a card whose key is unchanged,
  // was made with what the new entry's options would make it with.
  bool _face_still_shows(const Entry& kept, const Entry& next);
  // A list not on screen builds its first screen once a caller asks for its cards.
  void _build_when_asked() const;

  // Held while a rendering replaces the entries or lets its old cards go: a sync asked for
  // meanwhile (Qt moving the focus off a card that goes reaches this view again) is owed, and
  // runs once the rendering is done.
  struct Rendering {
    explicit Rendering(TaskListView& view) : view_(view), was_(std::exchange(view.rendering_, true)) {}
    ~Rendering() { view_.rendering_ = was_; }
    Rendering(const Rendering&) = delete;
    Rendering& operator=(const Rendering&) = delete;
    TaskListView& view_;
    bool was_;
  };

  CardColumn* container_ = nullptr;
  CardRelay* relay_ = nullptr;
  std::vector<Entry> entries_;
  // Keyed by the entries' own ids: rebuilt whenever the entries are.
  std::unordered_map<std::string_view, std::size_t> index_;
  int laid_width_ = -1;
  // The first entry whose place the next layout works out again.
  std::size_t relay_from_ = 0;
  // Whether the next pass visits every entry (they changed since the last), and the entries that
  // held a widget after it.
  bool visit_all_ = true;
  std::vector<std::size_t> held_;
  int placed_width_ = -1;  // the width the entries' places were worked out at
  bool placing_ = false;   // the list moves its own scroll bar: no pass of its own for that
  // A pass or a resize runs: a resize or a scroll it causes (its column's size, the bar's
  // margin) is folded into one pass after it, never laid out from inside it.
  bool passing_ = false;
  guarded::Soon fit_soon_{this, [this] { _fit_scroll_bar(); }};
  // The clock read once per pass, for the due texts of the cards it builds.
  std::optional<timefmt::AwareDateTime> pass_now_;
  // Per shape at `shaped_width_` and `shaped_density_`: one-line and learned heights, -1 unknown.
  struct ShapeHeights {
    int one_line = -1;
    int learned = -1;
    bool operator==(const ShapeHeights&) const = default;
  };
  std::array<ShapeHeights, task_card::SHAPES> shape_heights_{};
  int shaped_width_ = -1;
  task_card::CardDensity shaped_density_ = task_card::density();
  bool sync_pending_ = false;
  bool rendering_ = false;
  bool takes_tab_in_ = false;
  bool sync_owed_ = false;
  bool build_unshown_ = false;
  std::set<std::string> collapsed_;
  std::optional<Signature> signature_;
  bool force_ = false;
  bool populated_ = false;
  bool cards_dropped_ = false;  // until the next rendering, nothing is built
  std::optional<Input> last_;
  // The input the entries point into while a rendering of `last_` has not replaced them yet (it
  // runs, or it failed before); nothing once they point into `last_`.
  std::optional<Input> drawn_;
  std::shared_ptr<Pending> pending_;
  bool undated_last_ = false;
  std::optional<int> push_days_;
  // The density in force when the list last rendered: cards built later as they come into view
  // take it too.
  task_card::CardDensity density_ = task_card::density();
};

}  // namespace task_list
