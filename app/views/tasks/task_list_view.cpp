#include "views/tasks/task_list_view.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QStringDecoder>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>

#include "rules/projects.h"
#include "shell/guarded_connect.h"
#include "system/diagnostics.h"
#include "views/tasks/task_card_text.h"

namespace task_list {

bool accepts_task(const QMimeData* data, const std::optional<std::string>& drop_genre_id) {
  return data && data->hasFormat(task_card::TASK_MIME) && drop_genre_id && !drop_genre_id->empty();
}

std::optional<QString> dropped_task_id(const QMimeData* data, const std::optional<std::string>& drop_genre_id) {
  if (!accepts_task(data, drop_genre_id)) return std::nullopt;
  return dragged_task_id(data);
}

std::optional<QString> dragged_task_id(const QMimeData* data) {
  if (!data || !data->hasFormat(task_card::TASK_MIME)) return std::nullopt;
  // The payload may come from another process: refuse bytes that are not UTF-8.
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString id = decode(data->data(task_card::TASK_MIME));
  if (decode.hasError()) {
    diagnostics::logger("velora.task_list").error("dropped task id is not valid UTF-8");
    return std::nullopt;
  }
  return id;
}

CardColumn::CardColumn(std::function<int(int)> height_for_width) : height_for_width_(std::move(height_for_width)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

TaskListView::TaskListView(QWidget* parent) : views::TaskListViewBase(parent) {
  setAcceptDrops(true);
  // A scroll area hands drag events on to its handlers only from the viewport, and Qt sends
  // them there only when the viewport takes drops itself.
  viewport()->setAcceptDrops(true);
  // The list sizes its column itself: the entries' heights are known without their widgets.
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  // The keyboard goes to the cards, which scroll themselves into view: the list is no stop.
  setFocusPolicy(Qt::NoFocus);

  container_ = new CardColumn([this](int width) { return _total_height(width); });

  // Transparent through the application's sheet: a sheet of their own would make every card
  // match its rules too, at every restyle.
  viewport()->setObjectName("taskListViewport");
  viewport()->setAutoFillBackground(false);
  container_->setObjectName("taskListColumn");
  container_->setAutoFillBackground(false);
  setWidget(container_);

  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int) { _fit_scroll_bar(); });
  // Building a card reads the preferences, which can fail: kept inside the slot.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TaskListView::_sync_now);

  // A request decided in a nested loop arrives here even when its card is gone.
  relay_ = new CardRelay(this);
  connect(relay_, &CardRelay::edit_requested, this, &TaskListView::edit_requested);
  connect(relay_, &CardRelay::delete_requested, this, &TaskListView::delete_requested);
  connect(relay_, &CardRelay::reschedule_requested, this, &TaskListView::reschedule_requested);
  connect(relay_, &CardRelay::plan_project_requested, this, &TaskListView::plan_project_requested);
  connect(relay_, &CardRelay::unproject_requested, this, &TaskListView::unproject_requested);
}

void TaskListView::set_tasks(std::vector<models::Task> tasks, views::GenreMap genres, bool show_genre,
                             bool hide_completed, ListExtras extras) {
  set_shared_tasks(models::share(std::move(tasks)), std::move(genres), show_genre, hide_completed, std::move(extras));
}

void TaskListView::set_shared_tasks(std::vector<models::TaskPtr> tasks, views::GenreMap genres, bool show_genre,
                                    bool hide_completed, ListExtras extras) {
  undated_last_ = extras.undated_last;
  // The entries point into the tasks they were made from until a rendering replaces them: those
  // stay while it runs, and after it failed.
  if (!drawn_) drawn_ = std::move(last_);
  const bool of_one_list = extras.of_one_list && genres.size() == 1;
  last_ = Input{std::move(tasks),
                std::move(genres),
                show_genre,
                hide_completed,
                std::move(extras.highlight_id),
                std::move(extras.due_ranks),
                of_one_list,
                extras.rendered_beside};
  _render();
}

void TaskListView::set_tasks(const std::vector<models::Task>& tasks, const views::GenreMap& genres,
                             const views::TaskListOptions& options) {
  set_shared_tasks(models::share(tasks), genres, options);
}

void TaskListView::set_tasks(std::vector<models::Task>&& tasks, const views::GenreMap& genres,
                             const views::TaskListOptions& options) {
  set_shared_tasks(models::share(std::move(tasks)), genres, options);
}

void TaskListView::set_shared_tasks(std::vector<models::TaskPtr> tasks, const views::GenreMap& genres,
                                    const views::TaskListOptions& options) {
  set_shared_tasks(std::move(tasks), genres, options.show_genre, options.hide_completed,
            ListExtras{options.highlight_id, options.undated_last, options.due_ranks, options.of_one_list,
                       options.rendered_beside});
}

void TaskListView::invalidate() {
  // The signature stays: the entries' keys live in it.
  force_ = true;
  // A rendering under way decided without it: begun again.
  if (pending_) _render();
}

void TaskListView::drop_cards() {
  for (Entry& e : entries_)
    if (QWidget* w = e.widget.data()) {
      w->hide();
      delete w;
    }
  // What each entry shows does not depend on the theme: the next rendering reuses the faces that
  // still show the same, and builds only the cards near the screen.
  cards_dropped_ = true;
  invalidate();
}

void TaskListView::_build_when_asked() const {
  _finish_pending();
  auto* self = const_cast<TaskListView*>(this);
  if (self->build_unshown_) return;
  self->build_unshown_ = true;
  guarded::run([self] { self->_sync_window(); });
}

TaskCard* TaskListView::card_for(const std::string& task_id) const {
  _build_when_asked();
  const auto it = index_.find(task_id);
  if (it == index_.end()) return nullptr;
  return qobject_cast<TaskCard*>(entries_[it->second].widget.data());
}

TaskCard* TaskListView::reveal(const std::string& task_id) {
  _finish_pending();
  const auto it = index_.find(task_id);
  if (it == index_.end()) return nullptr;
  _reveal_index(it->second);
  return card_for(task_id);
}

QList<QWidget*> TaskListView::shown_widgets() const {
  _build_when_asked();
  QList<QWidget*> out;
  for (const Entry& e : entries_)
    if (QWidget* w = e.widget.data()) out.push_back(w);
  return out;
}

bool TaskListView::_bar_floats() const {
  return style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, verticalScrollBar());
}

int TaskListView::card_width() const {
  if (!keep_bar_strip || _bar_floats()) return std::max(1, viewport()->width());
  const QMargins margins = viewportMargins();
  const int whole = maximumViewportSize().width() + margins.left() + margins.right();
  return std::max(1, whole - verticalScrollBar()->sizeHint().width());
}

void TaskListView::_fit_scroll_bar() {
  QScrollBar* bar = verticalScrollBar();
  const bool floats = _bar_floats();
  const bool scrolls = bar->maximum() > 0;
  const bool bar_shown = scrolls && verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
  int room = 0;
  if (floats) room = scrolls ? bar->sizeHint().width() : 0;
  // A bar that takes its own strip: the same strip is kept free while it is away.
  else if (keep_bar_strip) room = bar_shown ? 0 : bar->sizeHint().width();
  if (viewportMargins().right() == room) return;
  // Inside a pass or a resize (its column's size moved the bar's range), the margin would resize
  // the viewport inside its own resize: it follows once that is over, before the window paints.
  if (passing_) return fit_soon_.ask();
  setViewportMargins(0, 0, room, 0);
}

void TaskListView::_toggle_sessions(const QString& project_id) {
  const std::string id = project_id.toStdString();
  if (!collapsed_.erase(id)) collapsed_.insert(id);
  if (TaskCard* card = card_for(id); card && card->chevron()) card->chevron()->set_expanded(!collapsed_.contains(id));
  _render();
}

bool TaskListView::_accepts(const QMimeData* data) const { return accepts_task(data, drop_genre_id); }

void TaskListView::dragEnterEvent(QDragEnterEvent* event) {
  if (_accepts(event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void TaskListView::dragMoveEvent(QDragMoveEvent* event) {
  if (_accepts(event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void TaskListView::dropEvent(QDropEvent* event) {
  const auto id = dropped_task_id(event->mimeData(), drop_genre_id);
  if (!id) {
    event->ignore();
    return;
  }
  // The target is read before the signal: a receiver may change it, or end this view.
  const QString target = QString::fromStdString(*drop_genre_id);
  emit move_requested(*id, target);
  event->acceptProposedAction();
}

}  // namespace task_list
