// The rendering of a task list: which tasks get a card, in what order, under which header, and
// which cards of the last rendering can stay.
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

#include "core/rules/timefmt.h"
#include "look/anim.h"
#include "look/theme.h"
#include "rules/task_families.h"
#include "rules/timefmt_order.h"
#include "shell/prefs.h"
#include "views/task_card_text.h"
#include "views/task_list_view.h"

namespace task_list {

namespace {

constexpr int FADE_MS = 240;

// The core's own overdue rule in process: a command per card would cost more than the whole
// unchanged rendering may.
bool overdue(const models::Task& task, const timefmt::AwareDateTime& now) {
  if (task.completed || !task.due_at) return false;
  const timefmt::AwareDateTime due = timefmt::local_due(*task.due_at, now.zone());
  const auto r = orvane::timeutil_is_overdue(orvane::AwareTime::from_wall(due.wall, due.offset_s),
                                             orvane::AwareTime::from_wall(now.wall, now.offset_s), false);
  return r.ok() && r.value();
}

QLabel* dim_label(const QString& text, const char* sheet_rest, Qt::Alignment align) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(align);
  label->setStyleSheet("color: " + theme::colors().TEXT_DIM + "; " + sheet_rest);
  return label;
}

}  // namespace

void TaskListView::_render() {
  layout_->setSpacing(task_card::density().gap);
  if (!last_) return;
  const Input& in = *last_;
  const auto& tasks = in.tasks;

  const task_families::Families fam = task_families::families(tasks);
  const auto carded = task_families::carded(tasks, fam, in.hide_completed, collapsed_);
  const bool any_visible = std::any_of(tasks.begin(), tasks.end(),
                                       [&in](const auto& t) { return !in.hide_completed || !t.completed; });

  // One ordering call per rendering, over copies; the order comes back as the copies' ids.
  std::vector<models::Task> flat;
  flat.reserve(carded.size());
  for (const auto* t : carded) flat.push_back(*t);
  std::unordered_map<std::string, const models::Task*> by_id;
  by_id.reserve(carded.size());
  for (const auto* t : carded) by_id.emplace(t->id, t);
  const auto sorted = timefmt::sort_by_due(flat);

  std::vector<const models::Task*> open_tops, done_tops;
  for (const auto& t : sorted) (t.completed ? done_tops : open_tops).push_back(by_id.at(t.id));
  if (undated_last_)
    std::stable_partition(open_tops.begin(), open_tops.end(), [](const auto* t) { return t->due_at.has_value(); });

  const timefmt::AwareDateTime now = timefmt::now_local();
  const std::string day = date::format("%F", date::year_month_day(date::floor<date::days>(now.wall)));
  const QString& theme_id = theme::active_theme();

  // Project figures once, here: the same go to the card, and a failure stops before any widget.
  std::unordered_map<std::string, stats::ProjectProgress> progress;
  auto key_of = [&](const models::Task& t) {
    CardKey k;
    const auto place = fam.numbered.find(t.id);
    const bool session = place != fam.numbered.end();
    k.theme = theme_id;
    k.day = day;
    k.show_genre = in.show_genre;
    k.is_session = session;
    k.title = t.title;
    k.description = t.description;
    k.completed = t.completed;
    k.minutes = t.minutes;
    k.genre_id = t.genre_id;
    k.due_at = timefmt::to_iso(t.due_at);
    k.strikes = t.strikes;
    k.is_project = t.is_project;
    k.parent_id = t.parent_id;
    k.overdue = overdue(t, now);
    if (const auto g = in.genres.find(t.genre_id); g != in.genres.end()) {
      k.genre_name = g->second.name;
      k.genre_color = g->second.color;
    }
    if (t.is_project) {
      std::vector<const models::Task*> sessions;
      if (const auto s = fam.sessions_of.find(t.id); s != fam.sessions_of.end())
        for (auto i : s->second) sessions.push_back(&tasks[i]);
      const auto p = progress.emplace(t.id, stats::project_progress(t, nullptr, &sessions)).first->second;
      k.progress = std::tuple{p.percent, p.remaining_minutes, p.total_sessions};
    }
    if (session) {
      k.project_title = place->second.project->title;
      k.place = std::pair{place->second.number, place->second.count};
    }
    return k;
  };

  Signature signature;
  signature.any_visible = any_visible;
  signature.keys.reserve(open_tops.size() + done_tops.size() + 1);
  for (const auto* t : open_tops) signature.keys.push_back(EntryKey{t->id, key_of(*t), 0});
  if (!done_tops.empty())
    signature.keys.push_back(EntryKey{std::nullopt, std::nullopt, static_cast<std::int64_t>(done_tops.size())});
  for (const auto* t : done_tops) signature.keys.push_back(EntryKey{t->id, key_of(*t), 0});

  if (signature_ == signature && !force_) return;
  // The signature and the force flag are taken in only once every widget is built: a card that
  // fails to build leaves the next render to try again, not to skip an unchanged list.
  bool quiet = force_ || !populated_;
  auto shown = [&] {
    signature_ = std::move(signature);
    force_ = false;
    populated_ = true;
  };

  std::unordered_map<std::string, TaskCard*> reuse;
  if (!quiet) {
    for (const auto& e : signature.keys) {
      if (!e.id) continue;
      const auto it = cards_.find(*e.id);
      if (it != cards_.end() && it->second.card && it->second.key == *e.card) reuse.emplace(*e.id, it->second.card);
    }
  }
  // Another list in the same view: replaced whole, without a fade per card.
  if (reuse.empty() && !cards_.empty()) quiet = true;

  std::unordered_set<QWidget*> keep;
  for (const auto& [id, card] : reuse) keep.insert(card);
  // A removed card may be the sender on the stack: hidden and detached now, deleted later.
  while (QLayoutItem* item = layout_->takeAt(0)) {
    if (QWidget* w = item->widget(); w && !keep.contains(w)) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
  extras_.clear();
  std::erase_if(cards_, [&](const auto& entry) { return !keep.contains(entry.second.card.data()); });

  if (!any_visible) {
    auto* label = dim_label("Nothing here yet", "font-size: 13px; font-weight: 500; padding: 28px 10px;",
                            Qt::AlignCenter);
    layout_->addWidget(label);
    extras_.push_back(label);
    layout_->addStretch(1);
    shown();
    return;
  }

  std::optional<int> push_days;
  for (const auto& e : signature.keys) {
    if (!e.id) {
      auto* header = dim_label(QStringLiteral("Completed \u00b7 %1").arg(e.header_count),
                               "font-size: 12px; font-weight: 600; padding: 10px 4px 0 4px;",
                               Qt::AlignLeft | Qt::AlignVCenter);
      layout_->addWidget(header);
      extras_.push_back(header);
      continue;
    }
    if (const auto r = reuse.find(*e.id); r != reuse.end()) {
      layout_->addWidget(r->second);
      continue;
    }
    const models::Task& task = *by_id.at(*e.id);
    std::optional<SessionInfo> info;
    if (const auto place = fam.numbered.find(task.id); place != fam.numbered.end())
      info = SessionInfo{*place->second.project, place->second.number, place->second.count};
    std::optional<stats::ProjectProgress> figures;
    if (const auto p = progress.find(task.id); p != progress.end()) figures = p->second;
    // The push length is a library read: once per render, and only when an overdue card needs it.
    if (e.card->overdue && !task.completed && !push_days) push_days = prefs::current_push_days();
    TaskCard* card = _make_card(task, in.genres, in.show_genre, info, figures, push_days);
    cards_[task.id] = Shown{*e.card, card};
    layout_->addWidget(card);
    if (!quiet || (in.highlight_id && *in.highlight_id == task.id)) anim::fade_in(card, FADE_MS);
  }
  layout_->addStretch(1);
  shown();
}

}  // namespace task_list
