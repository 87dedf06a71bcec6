#include "views/tasks/task_board.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>

#include "look/focus_style.h"
#include "shell/guarded_connect.h"
#include "system/prefs.h"
#include "views/tasks/shared_turns.h"

namespace board {

TaskBoard::TaskBoard(ColumnParts parts, QWidget* parent)
    : views::TaskBoardBase(parent), parts_(std::move(parts)), mode_(prefs::BOARD_LAYOUT_DEFAULT) {
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Frameless and transparent without sheets of their own: the application's sheet already
  // says so, and a sheet here would make every card below match its rules too, at every restyle.
  setFrameShape(QFrame::NoFrame);
  // Tab stops on the board only to hand the keyboard on to a card (task_board_keys.cpp).
  setFocusPolicy(Qt::TabFocus);
  setProperty(focus_style::HANDS_ON, true);
  viewport()->setObjectName(QStringLiteral("boardViewport"));
  viewport()->setAutoFillBackground(false);
  row_ = new QWidget;
  row_->setAutoFillBackground(false);
  row_->setObjectName(QStringLiteral("boardRow"));
  layout_ = new QHBoxLayout(row_);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(10);
  setWidget(row_);
}

std::map<std::string, views::GenreColumnBase*> TaskBoard::columns() const { return {columns_.begin(), columns_.end()}; }

GenreColumn* TaskBoard::column(const std::string& genre_id) const {
  const auto it = columns_.find(genre_id);
  return it == columns_.end() ? nullptr : it->second;
}

void TaskBoard::set_layout_mode(const std::string& mode) {
  const std::string name = prefs::board_layout(mode);
  if (name == mode_) return;
  _build_waiting(std::nullopt);
  mode_ = name;
  _take_down_grid();
  const bool listed = mode_ == "list";
  layout_->setDirection(listed ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  setHorizontalScrollBarPolicy(listed ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(listed ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  layout_->setContentsMargins(0, 0, listed ? 10 : 0, 0);
  if (listed && !tail_) {
    layout_->addStretch(1);
    tail_ = layout_->itemAt(layout_->count() - 1);
  } else if (!listed && tail_) {
    const int at = layout_->indexOf(tail_);
    if (at >= 0) delete layout_->takeAt(at);
    tail_ = nullptr;
  }
  for (auto& [id, column] : columns_) column->set_mode(mode_);
  _arrange();
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

std::vector<std::pair<std::string, std::int64_t>> TaskBoard::_counts() const {
  std::vector<std::pair<std::string, std::int64_t>> counts;
  counts.reserve(order_.size());
  for (const auto& id : order_)
    if (auto* c = column(id)) counts.emplace_back(id, c->count());
  return counts;
}

void TaskBoard::_arrange() {
  if (mode_ != "adaptive") {
    _take_down_grid();
    const int stretch = mode_ == "list" ? 0 : 1;
    for (const auto& id : order_) {
      auto* c = column(id);
      if (!c) continue;
      const int at = layout_->indexOf(c);
      if (at >= 0 && layout_->stretch(at) != stretch) layout_->setStretch(at, stretch);
    }
    return;
  }
  int height = _plan_room();
  if (height < 120) height = 600;
  Plan plan = adaptive_plan(_counts(), height, plan_card_height());
  if (plan_ && plan == *plan_ && !grid_.empty()) return;
  _take_down_grid();
  for (const auto& grid_column : plan) {
    // A grid column is a layout in the row, not a widget: moving a column to a new parent widget
    // would restyle its whole subtree under the application's style sheet, while moving it
    // between layouts of the same row moves nothing but geometry.
    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(STACK_GAP);
    stack->addStrut(ADAPTIVE_MIN_WIDTH);
    layout_->addLayout(stack, grid_column.tall ? TALL_STRETCH : STACK_STRETCH);
    for (const auto& id : grid_column.lists) {
      auto* c = column(id);
      layout_->removeWidget(c);
      c->set_fit(!grid_column.tall);
      stack->addWidget(c, grid_column.tall ? 1 : 0);
      c->show();
    }
    if (!grid_column.tall) stack->addStretch(1);
    grid_.push_back(stack);
  }
  plan_ = std::move(plan);
}

int TaskBoard::_plan_room() const {
  // The room below the row's scroll bar whether it shows or not: a plan for the room without it
  // can be too wide for the row, and the bar's strip then asks for the narrower plan, which
  // needs no bar, and so on at every turn at the heights between.
  const QScrollBar* bar = horizontalScrollBar();
  const bool bar_takes_room = horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                              !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar);
  return maximumViewportSize().height() - (bar_takes_room ? bar->sizeHint().height() : 0);
}

void TaskBoard::_take_down_grid() {
  plan_.reset();
  if (grid_.empty()) return;
  // The stacks only lay the columns out; the row stays their parent throughout.
  for (auto* stack : grid_) {
    layout_->removeItem(stack);
    delete stack;
  }
  grid_.clear();
  const bool listed = mode_ == "list";
  int place = 0;
  for (const auto& id : order_) {
    auto* c = column(id);
    if (!c) continue;
    c->set_fit(listed);
    const int at = layout_->indexOf(c);
    if (at >= 0) layout_->removeWidget(c);
    layout_->insertWidget(place++, c, listed ? 0 : 1);
    c->show();
  }
}

void TaskBoard::resizeEvent(QResizeEvent* event) {
  views::TaskBoardBase::resizeEvent(event);
  if (mode_ == "adaptive" && event->size().height() != event->oldSize().height()) _arrange();
}

void TaskBoard::_wire(GenreColumn* c) {
  connect(c, &GenreColumn::add_task, this, &TaskBoard::add_task);
  connect(c, &GenreColumn::toggled, this, &TaskBoard::toggled);
  connect(c, &GenreColumn::edit_requested, this, &TaskBoard::edit_requested);
  connect(c, &GenreColumn::delete_requested, this, &TaskBoard::delete_requested);
  connect(c, &GenreColumn::reschedule_requested, this, &TaskBoard::reschedule_requested);
  connect(c, &GenreColumn::plan_project_requested, this, &TaskBoard::plan_project_requested);
  connect(c, &GenreColumn::unproject_requested, this, &TaskBoard::unproject_requested);
  connect(c, &GenreColumn::move_requested, this, &TaskBoard::move_requested);
  connect(c, &GenreColumn::open_window_requested, this, &TaskBoard::open_window_requested);
  connect(c, &GenreColumn::edit_genre_requested, this, &TaskBoard::edit_genre_requested);
  // The sender is the column captured here.
  connect(c, &GenreColumn::reorder_drag, this, [this, c](const QString& id) { _on_column_drop(c, id); });
  // Closing the other composers reads the preferences, which can fail.
  guarded::guarded_connect(c, &GenreColumn::composer_expanded, this, [this, c] { _on_composer_expanded(c); });
}

views::TasksByList group_by_list(std::vector<views::Task>&& tasks, const views::DueRanks& due_ranks) {
  return group_by_list(models::share(std::move(tasks)), due_ranks);
}

views::TasksByList group_by_list(std::vector<views::TaskPtr>&& tasks, const views::DueRanks& due_ranks) {
  views::TasksByList out;
  const bool ranked = !due_ranks.empty() && due_ranks.size() == tasks.size();
  // Each task's list found once (a run of tasks of one list asks once), then each list's tasks
  // moved once, into room made for all of them.
  std::vector<views::ListTasks*> lists;
  std::unordered_map<std::string_view, std::uint32_t> index;
  std::vector<std::uint32_t> list_of(tasks.size());
  std::vector<std::size_t> sizes;
  const std::string* last_id = nullptr;
  std::uint32_t last = 0;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const std::string& id = tasks[i]->genre_id;
    if (!last_id || id != *last_id) {
      auto found = index.find(id);
      if (found == index.end()) {
        const auto made = out.try_emplace(id).first;
        lists.push_back(&made->second);
        sizes.push_back(0);
        found = index.emplace(made->first, static_cast<std::uint32_t>(lists.size() - 1)).first;
      }
      last = found->second;
      last_id = &id;
    }
    list_of[i] = last;
    ++sizes[last];
  }
  if (lists.size() == 1) {
    // Every task is of one list: handed over whole.
    lists.front()->tasks = std::move(tasks);
    if (ranked) lists.front()->ranks = due_ranks;
    return out;
  }
  for (std::size_t g = 0; g < lists.size(); ++g) {
    lists[g]->tasks.reserve(sizes[g]);
    if (ranked) lists[g]->ranks.reserve(sizes[g]);
  }
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    views::ListTasks& list = *lists[list_of[i]];
    list.tasks.push_back(std::move(tasks[i]));
    if (ranked) list.ranks.push_back(due_ranks[i]);
  }
  std::vector<views::TaskPtr>().swap(tasks);
  return out;
}

void TaskBoard::set_board(const std::vector<views::Genre>& genres, const std::vector<views::Task>& tasks,
                          bool hide_completed, const std::optional<std::string>& highlight_id) {
  _set_columns(genres, group_by_list(models::share(tasks)), hide_completed, highlight_id);
}

void TaskBoard::set_board(const std::vector<views::Genre>& genres, std::vector<views::Task>&& tasks,
                          bool hide_completed, const std::optional<std::string>& highlight_id,
                          const views::DueRanks& due_ranks) {
  _set_columns(genres, group_by_list(std::move(tasks), due_ranks), hide_completed, highlight_id);
}

void TaskBoard::set_shared_board(const std::vector<views::Genre>& genres, std::vector<views::TaskPtr> tasks,
                                 bool hide_completed, const std::optional<std::string>& highlight_id,
                                 const views::DueRanks& due_ranks) {
  _set_columns(genres, group_by_list(std::move(tasks), due_ranks), hide_completed, highlight_id);
}

void TaskBoard::set_board_by_list(const std::vector<views::Genre>& genres, views::TasksByList&& by_list,
                                  bool hide_completed, const std::optional<std::string>& highlight_id) {
  _set_columns(genres, std::move(by_list), hide_completed, highlight_id);
}

std::size_t TaskBoard::_lists_in_sight() const {
  // Only the side-by-side board is worth it: the other layouts place every list from the sizes
  // of all of them. Columns of the board are as narrow as they may be once they overflow.
  if (mode_ != "board" || !isVisible()) return std::numeric_limits<std::size_t>::max();
  const int seen = horizontalScrollBar()->value() + viewport()->width();
  return static_cast<std::size_t>(std::max(0, seen) / (BOARD_MIN_WIDTH + layout_->spacing())) + 2;
}

GenreColumn* TaskBoard::_make_column(const views::Genre& genre, int place) {
  auto* c = new GenreColumn(genre, parts_, row_);
  c->set_mode(mode_);
  _wire(c);
  columns_[genre.id] = c;
  // In the adaptive layout the row holds only the grid's stacks, fewer than the lists; the
  // new column goes at the end and the grid built next puts it in its place.
  layout_->insertWidget(std::min(place, layout_->count()), c, 1);
  return c;
}

void TaskBoard::_drop_columns_except(const std::set<std::string>& wanted) {
  for (auto it = columns_.begin(); it != columns_.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    layout_->removeWidget(it->second);
    // Deferred: the leaving column may be the sender of what runs now.
    it->second->deleteLater();
    it = columns_.erase(it);
  }
}

void TaskBoard::_set_columns(const std::vector<views::Genre>& genres, views::TasksByList by_list, bool hide_completed,
                             const std::optional<std::string>& highlight_id) {
  // What this hand brings stands for every list, those still waiting too.
  waiting_.clear();
  std::set<std::string> wanted;
  for (const auto& g : genres) wanted.insert(g.id);
  _drop_columns_except(wanted);
  // The lists of no column (hidden from the board) go now, before the columns build their entries.
  std::erase_if(by_list, [&](const auto& list) { return !wanted.count(list.first); });
  std::size_t board_tasks = 0;
  for (const auto& [id, list] : by_list) board_tasks += list.tasks.size();
  order_.clear();
  for (const auto& g : genres) order_.push_back(g.id);
  const std::size_t in_sight = _lists_in_sight();
  bool added = false;
  int placed = 0;
  for (std::size_t i = 0; i < genres.size(); ++i) {
    const auto& g = genres[i];
    views::ListTasks list;
    if (const auto it = by_list.find(g.id); it != by_list.end()) list = std::move(it->second);
    std::optional<std::string> highlight;
    if (highlight_id && std::any_of(list.tasks.begin(), list.tasks.end(),
                                    [&](const views::TaskPtr& t) { return t->id == *highlight_id; }))
      highlight = highlight_id;
    const std::size_t beside = board_tasks - list.tasks.size();
    GenreColumn* c = column(g.id);
    if (!c && i >= in_sight && !highlight) {
      waiting_[g.id] = WaitingColumn{g, std::move(list), beside};
      continue;
    }
    if (!c) {
      added = true;
      c = _make_column(g, placed);
    } else {
      c->set_genre(g);
      _put_in_place(c, placed);
    }
    ++placed;
    // The column's list keeps its tasks: handed over, not copied again.
    c->set_shared_tasks(std::move(list.tasks), hide_completed, highlight, std::move(list.ranks), beside);
  }
  _arrange();
  if (added) _size_row();
  waiting_hide_completed_ = hide_completed;
  _queue_waiting();
}

void TaskBoard::_size_row() {
  // New columns are shown a moment later, one after the other: the row takes its new size
  // first, so that each is shown where it stays and only those in view build their cards.
  if (!isVisible()) return;
  layout_->activate();
  QEvent request(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(this, &request);
}

void TaskBoard::_queue_waiting() {
  if (!waiting_.empty()) shared_turns::queue_behind(this, [this](qint64 budget_ms) { _build_waiting(budget_ms); });
}

void TaskBoard::_build_waiting(std::optional<qint64> budget_ms) {
  QElapsedTimer clock;
  clock.start();
  int placed = 0;
  bool added = false;
  for (const auto& id : order_) {
    if (waiting_.empty() || (budget_ms && clock.elapsed() >= *budget_ms)) break;
    const auto it = waiting_.find(id);
    if (it == waiting_.end()) {
      if (column(id)) ++placed;
      continue;
    }
    WaitingColumn waiting = std::move(it->second);
    waiting_.erase(it);
    GenreColumn* c = _make_column(waiting.genre, placed++);
    added = true;
    c->set_shared_tasks(std::move(waiting.list.tasks), waiting_hide_completed_, std::nullopt,
                        std::move(waiting.list.ranks), waiting.rendered_beside);
  }
  if (!added) return;
  _arrange();
  _size_row();
  _queue_waiting();
}

bool TaskBoard::update_lists(const std::vector<views::Genre>& genres,
                             const std::map<std::string, views::ListChange>& changes,
                             const std::function<std::vector<views::TaskPtr>(const std::string&)>& tasks_of,
                             bool hide_completed, const std::optional<std::string>& highlight_id) {
  // Lists that went take their columns with them, built or waiting.
  std::set<std::string> wanted;
  for (const auto& g : genres) wanted.insert(g.id);
  _drop_columns_except(wanted);
  std::erase_if(waiting_, [&](const auto& w) { return !wanted.count(w.first); });
  // The lists in their order (a renamed list where names order them): the columns move, and
  // nothing is built again for it. A column still waiting takes its list's tasks again when they
  // changed, and is built when its turn comes.
  order_.clear();
  bool added = false;
  int placed = 0;
  for (const auto& g : genres) {
    order_.push_back(g.id);
    const auto change = changes.find(g.id);
    if (const auto waiting = waiting_.find(g.id); waiting != waiting_.end()) {
      waiting->second.genre = g;
      if (change != changes.end()) waiting->second.list = views::ListTasks{tasks_of(g.id), {}};
      continue;
    }
    GenreColumn* c = column(g.id);
    if (!c) {
      // A new list: its column now, with what it holds.
      c = _make_column(g, placed++);
      added = true;
      std::vector<views::TaskPtr> tasks = tasks_of(g.id);
      const bool lit = highlight_id && std::any_of(tasks.begin(), tasks.end(),
                                                   [&](const views::TaskPtr& t) { return t->id == *highlight_id; });
      c->set_shared_tasks(std::move(tasks), hide_completed, lit ? highlight_id : std::nullopt, {});
      continue;
    }
    _put_in_place(c, placed++);
    const bool renamed = !(c->genre() == g);
    if (renamed) c->set_genre(g);
    const bool record_taken = renamed && c->tasks()->take_list_record(g);
    if (record_taken && change == changes.end()) continue;
    if (!renamed && change == changes.end()) continue;
    // A list whose record is the same takes its tasks' change as a change.
    if ((!renamed || record_taken) && c->apply_change(change->second, highlight_id)) continue;
    std::vector<views::TaskPtr> tasks = tasks_of(g.id);
    std::optional<std::string> highlight;
    if (highlight_id &&
        std::any_of(tasks.begin(), tasks.end(), [&](const views::TaskPtr& t) { return t->id == *highlight_id; }))
      highlight = highlight_id;
    c->set_shared_tasks(std::move(tasks), hide_completed, highlight, {});
  }
  _arrange();
  if (added) _size_row();
  return true;
}

void TaskBoard::_put_in_place(GenreColumn* c, int place) {
  // In the adaptive layout the columns stand in the grid's stacks, which the next arrangement
  // builds in the new order.
  const int at = layout_->indexOf(c);
  if (at >= 0 && at != place) {
    layout_->removeWidget(c);
    layout_->insertWidget(place, c, 1);
  } else if (at == place) {
    layout_->setStretch(at, 1);
  }
}

bool TaskBoard::holds_drawn() const {
  return std::all_of(columns_.begin(), columns_.end(), [](const auto& c) { return c.second->tasks()->holds_drawn(); });
}

void TaskBoard::apply_theme() {
  for (auto& [id, c] : columns_) c->apply_theme();
  viewport()->update();
  update();
}

void TaskBoard::collapse_composers(const GenreColumn* except) {
  for (auto& [id, c] : columns_)
    if (c != except) c->composer()->collapse();
}

void TaskBoard::_on_composer_expanded(GenreColumn* sender) { collapse_composers(sender); }

void TaskBoard::_on_column_drop(GenreColumn* target, const QString& source) {
  const std::string source_id = source.toStdString();
  const auto source_at = std::find(order_.begin(), order_.end(), source_id);
  if (source_at == order_.end()) return;
  const std::string target_id = target->genre().id;
  if (target_id == source_id) return;
  const auto target_at = std::find(order_.begin(), order_.end(), target_id);
  const bool before = source_at < target_at;
  std::vector<std::string> rest;
  rest.reserve(order_.size());
  for (const auto& id : order_)
    if (id != source_id) rest.push_back(id);
  const auto in_rest = std::find(rest.begin(), rest.end(), target_id);
  std::size_t place = rest.size();
  if (in_rest != rest.end()) place = static_cast<std::size_t>(in_rest - rest.begin()) + (before ? 1 : 0);
  rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(place), source_id);
  order_ = rest;
  QStringList ids;
  for (const auto& id : order_) ids << QString::fromStdString(id);
  emit order_changed(ids);
}

}  // namespace board
