/*
 * Hosts the task cards in a scroll area, builds and wires each card, and turns drops into move
 * requests. set_tasks stores its input and calls _render, which compares signatures, reuses
 * unchanged cards and calls _make_card for the others. The stored input lets _toggle_sessions
 * render again without the caller. Card signals are passed on as the view's own, either directly
 * or through the relay.
 */
#include "views/task_list_view.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStyle>
#include <QVBoxLayout>

#include "rules/projects.h"
#include "shell/diagnostics.h"
#include "shell/guarded_connect.h"
#include "views/task_card_text.h"

namespace task_list {

bool accepts_task(const QMimeData* data, const std::optional<std::string>& drop_genre_id) {
  return data && data->hasFormat(task_card::TASK_MIME) && drop_genre_id && !drop_genre_id->empty();
}

std::optional<QString> dropped_task_id(const QMimeData* data, const std::optional<std::string>& drop_genre_id) {
  if (!accepts_task(data, drop_genre_id)) return std::nullopt;
  // The payload may come from another process: refuse bytes that are not UTF-8.
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The conversion to QString is what runs the decoder, so hasError means something only after
  // this line.
  QString id = decode(data->data(task_card::TASK_MIME));
  if (decode.hasError()) {
    diagnostics::logger("velora.task_list").error("dropped task id is not valid UTF-8");
    return std::nullopt;
  }
  return id;
}

TaskListView::TaskListView(QWidget* parent) : views::TaskListViewBase(parent) {
  setAcceptDrops(true);
  // A scroll area hands drag events on to its handlers only from the viewport, and Qt sends
  // them there only when the viewport takes drops itself.
  viewport()->setAcceptDrops(true);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);

  container_ = new CardColumn;
  layout_ = new QVBoxLayout(container_);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(task_card::density().gap);

  // Transparent through the application's sheet: a sheet of their own would make every card
  // match its rules too, at every restyle.
  viewport()->setObjectName("taskListViewport");
  viewport()->setAutoFillBackground(false);
  container_->setObjectName("taskListColumn");
  container_->setAutoFillBackground(false);
  // The column's layout is already installed, as Qt requires before setWidget, which also hands
  // the column to the scroll area.
  setWidget(container_);

  // Cards coming, going or growing change the range, and with it whether a floating bar needs
  // room.
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int) { _fit_scroll_bar(); });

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
  undated_last_ = extras.undated_last;
  // Kept whole because later renders start from it; until the first call _render only sets the
  // spacing and returns.
  last_ = Input{std::move(tasks), std::move(genres), show_genre, hide_completed, std::move(extras.highlight_id)};
  _render();
}

void TaskListView::set_tasks(const std::vector<models::Task>& tasks, const views::GenreMap& genres,
                             const views::TaskListOptions& options) {
  set_tasks(tasks, genres, options.show_genre, options.hide_completed,
            ListExtras{options.highlight_id, options.undated_last});
}

void TaskListView::invalidate() {
  // The flag gets the next render past the signature check and stops it reusing cards; new cards
  // then appear without a fade, save the highlighted one. Nothing is redrawn here, and _render
  // clears the flag once all widgets are built.
  force_ = true;
  signature_.reset();
}

void TaskListView::drop_cards() {
  while (QLayoutItem* item = layout_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      // Deleted at once, where _render defers with deleteLater, so this must not run while a
      // card's own signal is still on the stack. The layout item doesn't own its widget, hence two
      // deletes.
      delete w;
    }
    delete item;
  }
  cards_.clear();
  extras_.clear();
  // Without this, setting the same tasks again would match the old signature and leave the column
  // empty.
  invalidate();
}

TaskCard* TaskListView::card_for(const std::string& task_id) const {
  const auto it = cards_.find(task_id);
  // The entry holds a QPointer, so a card destroyed elsewhere also comes back as nullptr.
  return it == cards_.end() ? nullptr : it->second.card.data();
}

QList<QWidget*> TaskListView::shown_widgets() const {
  QList<QWidget*> out;
  for (int i = 0; i < layout_->count(); ++i)
    if (QWidget* w = layout_->itemAt(i)->widget()) out.push_back(w);
  return out;
}

void TaskListView::_fit_scroll_bar() {
  QScrollBar* bar = verticalScrollBar();
  const bool floats = style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar);
  // A transient bar is drawn over the content and gets no space from the scroll area, so its width
  // is reserved here, and only when there is something to scroll. Other styles lay the bar out
  // beside the viewport and need no margin.
  const int room = floats && bar->maximum() > 0 ? bar->sizeHint().width() : 0;
  // Setting margins resizes the viewport, which can change the range and call this again; the
  // comparison ends that round once the margin fits.
  if (viewportMargins().right() != room) setViewportMargins(0, 0, room, 0);
}

TaskCard* TaskListView::_make_card(const models::Task& task, const views::GenreMap& genres, bool show_genre,
                                   const std::optional<SessionInfo>& session_info,
                                   const std::optional<stats::ProjectProgress>& progress,
                                   std::optional<int> push_days) {
  TaskCardOptions options;
  options.push_days = push_days;
  options.show_genre = show_genre;
  // _render passes figures for projects only, so on other tasks the share stays unset and the
  // session count stays 0, which means no chevron.
  if (progress) {
    options.project_percent = static_cast<int>(progress->percent);
    options.project_remaining = static_cast<int>(progress->remaining_minutes);
    options.session_count = static_cast<int>(progress->total_sessions);
  }
  options.sessions_open = !collapsed_.contains(task.id);
  if (session_info) {
    // Session 2 of 5 in the project "Essay" is headed "#2 Essay" with the badge "2 of 5". The
    // number is filled in before the title, so a "%1" inside a title is not taken for a
    // placeholder.
    options.heading = QStringLiteral("#%1 %2")
                          .arg(session_info->number)
                          .arg(QString::fromStdString(session_info->project.title).trimmed());
    options.badge = QStringLiteral("%1 of %2").arg(session_info->number).arg(session_info->count);
  } else if (task.is_work_session()) {
    // A work session that came without a project place takes its heading from its own title and
    // gets no badge.
    options.heading = QString::fromStdString(projects::session_name(task.title));
  }
  options.accent = accents;
  // Sessions shown with their project's place get no trash button, even where the page deletes.
  options.deletable = delete_buttons && !session_info;

  const auto genre = genres.find(task.genre_id);
  auto* card = new TaskCard(task, genre == genres.end() ? std::nullopt : std::optional(genre->second), container_,
                            options);
  // Set before the card can be used, so a request that outlives the card still has somewhere to
  // go.
  card->set_relay(relay_);
  connect(card, &TaskCard::toggled, this, &TaskListView::toggled);
  connect(card, &TaskCard::edit_requested, this, &TaskListView::edit_requested);
  connect(card, &TaskCard::delete_requested, this, &TaskListView::delete_requested);
  connect(card, &TaskCard::reschedule_requested, this, &TaskListView::reschedule_requested);
  connect(card, &TaskCard::plan_project_requested, this, &TaskListView::plan_project_requested);
  connect(card, &TaskCard::unproject_requested, this, &TaskListView::unproject_requested);
  // Re-rendering reaches the core and the preferences, which can fail: kept inside the slot.
  guarded::guarded_connect(card, &TaskCard::toggle_sessions, this, &TaskListView::_toggle_sessions);
  return card;
}

void TaskListView::_toggle_sessions(const QString& project_id) {
  const std::string id = project_id.toStdString();
  // erase answers 0 when the project was not collapsed, and only then is it inserted: one call
  // flips the state either way.
  if (!collapsed_.erase(id)) collapsed_.insert(id);
  // CardKey doesn't include the collapsed state, so the render below may keep the project's card
  // as it is; its chevron has to be turned here. A card built anew reads the state from collapsed_
  // in _make_card instead.
  if (TaskCard* card = card_for(id); card && card->chevron()) card->chevron()->set_expanded(!collapsed_.contains(id));
  // Runs after collapsed_ has changed, since that set decides which sessions get a card.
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
  // The full check runs again at the drop, and an id coming back also proves that drop_genre_id
  // holds a value to dereference below.
  const auto id = dropped_task_id(event->mimeData(), drop_genre_id);
  if (!id) {
    event->ignore();
    return;
  }
  // The target is read before the signal: a receiver may change it, or end this view.
  const QString target = QString::fromStdString(*drop_genre_id);
  emit move_requested(*id, target);
  // After the signal only the event is touched, no member of the view.
  event->acceptProposedAction();
}

}  // namespace task_list
