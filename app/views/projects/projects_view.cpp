#include "views/projects/projects_view.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <string_view>

#include "rules/stats.h"
#include "shell/guarded_connect.h"
#include "look/theme.h"
#include "views/projects/new_project_button.h"
#include "views/projects/project_card.h"
#include "views/tasks/task_card_text.h"
#include "widgets/plain.h"

namespace projects_view {

namespace {

bool is_finished(const Entry& e) {
  return e.project->completed ||
         std::all_of(e.sessions.begin(), e.sessions.end(), [](const models::Task* s) { return s->completed; });
}

// (no open dated session, the earliest open due instant)
std::pair<bool, std::optional<timefmt::SysMicros>> next_due(const Entry& e) {
  std::optional<timefmt::SysMicros> earliest;
  for (const models::Task* s : e.sessions)
    if (!s->completed && s->due_at && (!earliest || s->due_at->instant() < *earliest)) earliest = s->due_at->instant();
  return {!earliest.has_value(), earliest};
}

int column_spacing() { return task_card::density().gap + 4; }

QLabel* note(const QString& text, bool wrap) {
  QLabel* l = plain::label(text, {.color = theme::colors().TEXT_DIM});
  l->setWordWrap(wrap);
  l->setAlignment(Qt::AlignCenter);
  l->setContentsMargins(10, 40, 10, 0);
  return l;
}

QLabel* heading(const QString& word, std::size_t count) {
  return plain::label(word + QStringLiteral(" \u00B7 ") + QString::number(count),
                      {.size = 12, .weight = 600, .color = theme::colors().TEXT_DIM});
}

}  // namespace

Groups group_projects(const std::vector<models::Task>& tasks) {
  // One pass over the tasks for every project's sessions, each list then in session order.
  std::map<std::string_view, std::vector<const models::Task*>> by_parent;
  for (const auto& t : tasks)
    if (t.is_work_session()) by_parent[*t.parent_id].push_back(&t);
  Groups groups;
  for (const auto& t : tasks) {
    if (!t.is_project || t.is_work_session()) continue;
    auto it = by_parent.find(t.id);
    if (it == by_parent.end()) continue;
    Entry e{&t, std::move(it->second)};
    by_parent.erase(it);  // a repeated id lists its sessions once
    std::stable_sort(e.sessions.begin(), e.sessions.end(),
                     [](const models::Task* a, const models::Task* b) { return models::session_order_less(*a, *b); });
    (is_finished(e) ? groups.finished : groups.active).push_back(std::move(e));
  }
  std::stable_sort(groups.active.begin(), groups.active.end(),
                   [](const Entry& a, const Entry& b) { return next_due(a) < next_due(b); });
  return groups;
}

ProjectsView::ProjectsView(QWidget* parent) : views::ProjectsViewBase(parent) {
  QWidget* page = views::make_transparent_page(*this);
  outer_ = new QVBoxLayout(page);
  outer_->setContentsMargins(0, 0, 0, 0);
  _new_column();
  // Every event passes this filter; it looks only at the palette change sent to the application
  // itself, which comes before the widgets hear of it and before the theme's style sheet.
  qApp->installEventFilter(this);
}

bool ProjectsView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) _drop_column();
  return views::ProjectsViewBase::eventFilter(watched, event);
}

void ProjectsView::showEvent(QShowEvent* event) {
  views::ProjectsViewBase::showEvent(event);
  if (dropped_) guarded::run([this] { _render_last(); });
}

void ProjectsView::_new_column() {
  host_ = new QWidget;
  root_ = new QVBoxLayout(host_);
  root_->setContentsMargins(0, 0, 0, 6);
  root_->setSpacing(column_spacing());
  outer_->addWidget(host_);
}

void ProjectsView::_clear_column(bool later) {
  // The column goes whole, one widget: taking its widgets out one by one made each of them
  // walk the window's focus chain and restyle as it left its parent.
  outer_->removeWidget(host_);
  if (later) {
    host_->hide();
    host_->deleteLater();
  } else {
    delete host_;
  }
  _new_column();
}

void ProjectsView::_drop_column() {
  if (!last_ || dropped_) return;
  // The sheet that follows would restyle each card once for each of its ancestors; a card
  // deleted now costs nothing. Under a running handler only the event loop may delete.
  _clear_column(project_card::HandlerScope::running());
  dropped_ = true;
  QTimer::singleShot(0, this, [this] {
    if (dropped_ && isVisible()) guarded::run([this] { _render_last(); });
  });
}

void ProjectsView::_render_last() {
  // Moved out: render keeps its own copy of what it is handed.
  auto [tasks, genres, hide] = std::move(*last_);
  render(tasks, genres, hide);
}

void ProjectsView::render(const std::vector<views::Task>& tasks, const views::GenreMap& genres, bool hide_completed) {
  // Only projects and sessions make the page: the rest of a large library is not kept.
  std::vector<views::Task> kept;
  for (const auto& t : tasks)
    if (!t.is_regular()) kept.push_back(t);
  last_.emplace(std::move(kept), genres, hide_completed);
  dropped_ = false;
  const auto& [kept_tasks, kept_genres, hide] = *last_;
  // The old column goes at once but is deleted later: a card may still be inside its own handler.
  _clear_column(true);
  const Groups groups = group_projects(kept_tasks);

  auto* button = new NewProjectButton(host_);
  root_->addWidget(button);
  guarded::guarded_connect(button, &QAbstractButton::clicked, this, [this] {
    const project_card::HandlerScope running;
    emit new_project_requested();
  });
  if (!groups.active.empty()) root_->addWidget(heading(QStringLiteral("Active"), groups.active.size()));
  if (groups.active.empty() && groups.finished.empty()) {
    root_->addWidget(note(EMPTY_NOTE, true));
    root_->addStretch(1);
    return;
  }
  for (const Entry& e : groups.active) root_->addWidget(_card(e, kept_genres));
  if (groups.active.empty() && hide) root_->addWidget(note(ALL_FINISHED_NOTE, false));
  if (!groups.finished.empty() && !hide) {
    root_->addWidget(heading(QStringLiteral("Finished"), groups.finished.size()));
    for (const Entry& e : groups.finished) root_->addWidget(_card(e, kept_genres));
  }
  root_->addStretch(1);
}

void ProjectsView::apply_theme() {
  // A column the palette dropped is built at the window's next render or on the event loop's
  // next turn, not twice.
  if (last_ && !dropped_) _render_last();
}

QWidget* ProjectsView::_card(const Entry& entry, const views::GenreMap& genres) {
  const stats::ProjectProgress progress = stats::project_progress(*entry.project, nullptr, &entry.sessions);
  std::optional<models::Genre> genre;
  if (auto it = genres.find(entry.project->genre_id); it != genres.end()) genre = it->second;
  return new project_card::ProjectCard(*entry.project, genre, entry.sessions, progress, this, host_);
}

}  // namespace projects_view
