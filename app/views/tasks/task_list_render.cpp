// The rendering of a task list: which tasks get a card, in what order, under which header, and
// which cards of the last rendering can stay.

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <numeric>
#include <unordered_set>
#include <utility>

#include "core/rules/timefmt.h"
#include "look/anim.h"
#include "look/theme.h"
#include "rules/task_families.h"
#include "rules/timefmt_order.h"
#include "system/prefs.h"
#include "views/tasks/shared_turns.h"
#include "views/tasks/task_card_text.h"
#include "views/tasks/task_list_view.h"
#include "widgets/check.h"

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

std::optional<std::pair<timefmt::WallMicros, std::int32_t>> due_shown(const models::Task& t) {
  if (!t.due_at) return std::nullopt;
  return std::pair{t.due_at->wall, t.due_at->offset_s};
}

// The due order of the carded tasks (`carded_at` their indices among the input's `task_count`):
// from the ranks of the input's tasks when they came with them, else asked of the core.
std::vector<std::size_t> due_order(const std::vector<const models::Task*>& carded,
                                   const std::vector<std::size_t>& carded_at, std::size_t task_count,
                                   const views::DueRanks& ranks) {
  if (ranks.empty() || ranks.size() != task_count) return timefmt::due_order(carded);
  // The ranks are places among all the tasks a board held, so a column's are a part of them: the
  // carded tasks sorted by their own, read side by side.
  std::vector<std::pair<std::uint32_t, std::size_t>> ranked;
  ranked.reserve(carded.size());
  for (std::size_t i = 0; i < carded.size(); ++i) ranked.emplace_back(ranks[carded_at[i]], i);
  std::sort(ranked.begin(), ranked.end());
  // Two tasks at one place: not a due order, so the core decides.
  if (std::adjacent_find(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first == b.first; }) !=
      ranked.end())
    return timefmt::due_order(carded);
  std::vector<std::size_t> order;
  order.reserve(carded.size());
  for (const auto& placed : ranked) order.push_back(placed.second);
  return order;
}

}  // namespace

bool operator==(const CardKey& a, const CardKey& b) {
  if (a.is_session != b.is_session || a.overdue != b.overdue || a.progress != b.progress || a.place != b.place)
    return false;
  const models::Task& s = *a.task;
  const models::Task& t = *b.task;
  if (s.id != t.id || s.title != t.title || s.description != t.description || s.completed != t.completed ||
      s.minutes != t.minutes || s.genre_id != t.genre_id || due_shown(s) != due_shown(t) || s.strikes != t.strikes ||
      s.is_project != t.is_project || s.parent_id != t.parent_id)
    return false;
  if ((a.genre != nullptr) != (b.genre != nullptr) || (a.project != nullptr) != (b.project != nullptr)) return false;
  if (a.genre && (a.genre->name != b.genre->name || a.genre->color != b.genre->color)) return false;
  return !a.project || a.project->title == b.project->title;
}

// What a rendering works out before its entries stand in for the shown ones. A long list's is
// made in slices between events, the shown entries untouched meanwhile; any other is made at once.
struct TaskListView::Pending {
  bool staged = false;
  bool prepared = false;
  task_families::Families fam;
  // The carded tasks in order, open then done; nullptr stands for the completed header. Beside
  // them, each one's index among the input's tasks.
  std::vector<const models::Task*> tops;
  std::vector<std::size_t> tops_at;
  std::int64_t done_count = 0;
  timefmt::AwareDateTime now;
  // Project figures once, here: the same go to the card, and a failure stops before any widget.
  std::unordered_map<std::string, stats::ProjectProgress> progress;
  Signature signature;
  std::size_t keyed = 0;
  bool compared = false;
  bool rebuild = false, same_frame = false, quiet = false, reuse_faces = false;
  task_card::CardDensity measured_in{};
  std::vector<Entry> next;
  std::size_t made = 0;
  // Keyed by the ids of `next`, whose room is made once: the views stay valid when it moves.
  std::unordered_map<std::string_view, std::size_t> next_index;
  // (new, old): what a new entry takes over from a shown one once all are made.
  std::vector<std::pair<std::size_t, std::size_t>> kept, faces_kept;
};

CardKey TaskListView::_key_of(Pending& plan, const models::Task& t) const {
  const Input& in = *last_;
  CardKey k;
  // Most lists hold no project: no id hashed for them.
  const auto place = plan.fam.numbered.empty() ? plan.fam.numbered.end() : plan.fam.numbered.find(t.id);
  const bool session = place != plan.fam.numbered.end();
  k.task = &t;
  k.is_session = session;
  k.overdue = overdue(t, plan.now);
  // A column's tasks are all of its list: their ids, each in memory of its own, go unread.
  if (in.of_one_list) k.genre = &in.genres.begin()->second;
  else if (const auto g = in.genres.find(t.genre_id); g != in.genres.end()) k.genre = &g->second;
  if (t.is_project) {
    std::vector<const models::Task*> sessions;
    if (const auto s = plan.fam.sessions_of.find(t.id); s != plan.fam.sessions_of.end())
      for (auto i : s->second) sessions.push_back(in.tasks[i].get());
    const auto p = plan.progress.emplace(t.id, stats::project_progress(t, nullptr, &sessions)).first->second;
    k.progress = std::tuple{p.percent, p.remaining_minutes, p.total_sessions};
  }
  if (session) {
    k.project = place->second.project;
    k.place = std::pair{place->second.number, place->second.count};
  }
  return k;
}

void TaskListView::_render() {
  // Whatever rendering was under way is overtaken: this one starts from the input as it is now.
  pending_.reset();
  if (!last_) return;
  pending_ = std::make_shared<Pending>();
  // A list rendered with many others (a board's columns taken in at once) is made in slices too
  // once its window shows: the slices of all of them share each turn.
  pending_->staged = last_->tasks.size() >= STAGED_FROM ||
                     (last_->tasks.size() + last_->rendered_beside >= STAGED_FROM && window()->isVisible());
  if (pending_->staged) _schedule_step();
  else _render_step(std::nullopt);
}

void TaskListView::_schedule_step() {
  shared_turns::queue(this, [this](qint64 budget_ms) {
    if (_staging()) _render_step(budget_ms);
  });
}

void TaskListView::_finish_pending() const {
  auto* self = const_cast<TaskListView*>(this);
  if (self->pending_) self->_render_step(std::nullopt);
}

bool TaskListView::_staging() const { return pending_ && pending_->staged; }

void TaskListView::_render_step(std::optional<qint64> budget_ms) {
  const std::shared_ptr<Pending> held = pending_;
  // A failure leaves the list of before standing; the next rendering tries again.
  auto dropped_on_failure = qScopeGuard([&] {
    if (pending_ == held) pending_.reset();
  });
  _make_entries(*held, budget_ms);
  dropped_on_failure.dismiss();
}

void TaskListView::_make_entries(Pending& plan, std::optional<qint64> budget_ms) {
  const Input& in = *last_;
  const auto& tasks = in.tasks;
  QElapsedTimer clock;
  clock.start();
  const bool sliced = budget_ms.has_value();
  // A slice ends once its budget is spent, at the next of every few items.
  const auto spent = [&](std::size_t i) { return sliced && (i & 255) == 0 && clock.elapsed() >= *budget_ms; };
  const auto later = [&] { _schedule_step(); };

  if (!plan.prepared) {
    plan.fam = task_families::families(tasks);
    const auto carded_at = task_families::carded_at(tasks, plan.fam, in.hide_completed, collapsed_);
    std::vector<const models::Task*> carded;
    carded.reserve(carded_at.size());
    for (const std::size_t i : carded_at) carded.push_back(tasks[i].get());
    plan.signature.any_visible = std::any_of(tasks.begin(), tasks.end(),
                                             [&in](const auto& t) { return !in.hide_completed || !t->completed; });
    // One ordering call per rendering; the order comes back as positions among the carded tasks.
    std::vector<std::size_t> open_tops, done_tops;
    for (const std::size_t i : due_order(carded, carded_at, tasks.size(), in.due_ranks))
      (carded[i]->completed ? done_tops : open_tops).push_back(i);
    if (undated_last_)
      std::stable_partition(open_tops.begin(), open_tops.end(),
                            [&](std::size_t i) { return carded[i]->due_at.has_value(); });
    plan.done_count = static_cast<std::int64_t>(done_tops.size());
    plan.tops.reserve(open_tops.size() + done_tops.size() + 1);
    plan.tops_at.reserve(open_tops.size() + done_tops.size() + 1);
    const auto put = [&](std::size_t i) {
      plan.tops.push_back(carded[i]);
      plan.tops_at.push_back(carded_at[i]);
    };
    for (const std::size_t i : open_tops) put(i);
    if (!done_tops.empty()) {
      plan.tops.push_back(nullptr);
      plan.tops_at.push_back(SIZE_MAX);
    }
    for (const std::size_t i : done_tops) put(i);
    plan.now = timefmt::now_local();
    plan.signature.day = date::format("%F", date::year_month_day(date::floor<date::days>(plan.now.wall)));
    plan.signature.show_genre = in.show_genre;
    plan.signature.keys.reserve(plan.tops.size());
    plan.prepared = true;
    if (sliced) return later();
  }

  for (; plan.keyed < plan.tops.size(); ++plan.keyed) {
    if (spent(plan.keyed)) return later();
    const models::Task* t = plan.tops[plan.keyed];
    plan.signature.keys.push_back(t ? EntryKey{_key_of(plan, *t), 0} : EntryKey{std::nullopt, plan.done_count});
  }

  if (!plan.compared) {
    plan.compared = true;
    if (signature_ == plan.signature && !force_) {
      // The same entries over the new input's tasks, and the keys that point there;
      // a list that shows anything has an entry per key, in order.
      signature_ = std::move(plan.signature);
      pending_.reset();
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.kind != Entry::Kind::Card) continue;
        e.key = &*signature_->keys[i].card;
        e.take_task(e.key->task);
        e.task_at = plan.tops_at[i];
      }
      drawn_.reset();
      // Builds what an earlier failure left unbuilt.
      _sync_window();
      return;
    }
    // The signature and the force flag are taken in only once every entry is made: a failure
    // leaves the next render to try again, not to skip an unchanged list.
    // Forced, or the first: every card is built anew, quietly.
    plan.rebuild = force_ || !populated_;
    // An old card shows what a new key does: the same day and switch, and an equal key.
    plan.same_frame = signature_ && signature_->day == plan.signature.day &&
                      signature_->show_genre == plan.signature.show_genre;
    plan.quiet = plan.rebuild || (!index_.empty() && [&] {
      for (const auto& k : plan.signature.keys)
        if (k.card)
          if (const auto it = index_.find(k.card->task->id);
              it != index_.end() && plan.same_frame && *entries_[it->second].key == *k.card)
            return false;
      // Another list in the same view: replaced whole, without a fade per card.
      return true;
    }());
    plan.measured_in = density_;
    // After the cards were dropped, a face that still shows the same is kept, measured.
    plan.reuse_faces = cards_dropped_;
    plan.next.reserve(plan.signature.keys.size() + 1);
    plan.next_index.reserve(plan.signature.keys.size());
    if (!plan.signature.any_visible) {
      Entry e;
      e.kind = Entry::Kind::Empty;
      e.text = QStringLiteral("Nothing here yet");
      plan.next.push_back(std::move(e));
    }
  }
  const auto shows_same = [&](const Entry& old, const CardKey& key) { return plan.same_frame && *old.key == key; };
  const task_card::CardDensity density = task_card::density();
  push_days_.reset();

  // The signature's own keys, not a copy: the entries point at them.
  const std::size_t key_count = plan.signature.any_visible ? plan.signature.keys.size() : 0;
  for (; plan.made < key_count; ++plan.made) {
    if (spent(plan.made)) return later();
    const EntryKey& k = plan.signature.keys[plan.made];
    Entry e;
    if (!k.card) {
      e.kind = Entry::Kind::Header;
      e.text = QStringLiteral("Completed \u00b7 %1").arg(k.header_count);
      plan.next.push_back(std::move(e));
      continue;
    }
    e.key = &*k.card;
    e.take_task(e.key->task);
    e.task_at = plan.tops_at[plan.made];
    e.id = e.task->id;
    // The key found the task's session place and project figures already.
    std::optional<SessionInfo> info;
    if (e.key->place && e.key->project) info = SessionInfo{*e.key->project, e.key->place->first, e.key->place->second};
    std::optional<stats::ProjectProgress> figures;
    if (e.task->is_project)
      if (const auto p = plan.progress.find(e.id); p != plan.progress.end()) figures = p->second;
    e.options = _options(*e.task, info, figures);
    e.options.density = density;
    const std::size_t at = plan.next.size();
    const auto old = index_.empty() ? index_.end() : index_.find(e.id);
    if (!plan.rebuild && old != index_.end() && shows_same(entries_[old->second], *e.key)) {
      plan.kept.emplace_back(at, old->second);
    } else {
      e.fade = !plan.quiet || (in.highlight_id && *in.highlight_id == e.id);
      if (plan.reuse_faces && old != index_.end() && shows_same(entries_[old->second], *e.key) &&
          _face_still_shows(entries_[old->second], e))
        plan.faces_kept.emplace_back(at, old->second);
    }
    plan.next.push_back(std::move(e));
    plan.next_index.emplace(plan.next[at].id, at);
  }

  // Every entry is made: they stand in for the shown ones now, in one go.
  pending_.reset();
  density_ = density;
  std::vector<Entry> next = std::move(plan.next);
  {
    // Until the entries are whole again, nothing builds or places a card from them.
    const Rendering rendering(*this);
    for (const auto& [to, from] : plan.kept) {
      Entry& kept = entries_[from];
      Entry& e = next[to];
      e.widget = std::exchange(kept.widget, nullptr);
      e.face = std::move(kept.face);
      e.height = kept.height;
      e.measured_width = kept.measured_width;
    }
    for (const auto& [to, from] : plan.faces_kept) {
      Entry& kept = entries_[from];
      Entry& e = next[to];
      if (!kept.face) continue;
      e.face = std::move(kept.face);
      if (density_ == plan.measured_in) {
        e.height = kept.height;
        e.measured_width = kept.measured_width;
      }
    }
  }
  cards_dropped_ = false;

  // Labels are made anew; cards not kept go once the new ones stand and the focus has left them.
  std::vector<QPointer<QWidget>> leaving;
  std::optional<std::string> focused_task;
  int focused_place = -1;
  const QWidget* focused = _window_focus();
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (QWidget* w = entries_[i].widget.data()) {
      leaving.push_back(w);
      if (focused && entries_[i].kind == Entry::Kind::Card && (w == focused || w->isAncestorOf(focused))) {
        focused_task = entries_[i].id;
        focused_place = static_cast<int>(i);
      }
    }
  {
    const Rendering rendering(*this);
    entries_ = std::move(next);
    drawn_.reset();
    index_ = std::move(plan.next_index);
    signature_ = std::move(plan.signature);
    force_ = false;
    populated_ = true;
    _lay_out_again();
    visit_all_ = true;
  }

  std::optional<std::size_t> highlighted;
  if (in.highlight_id)
    if (const auto it = index_.find(*in.highlight_id); it != index_.end()) highlighted = it->second;
  std::optional<std::size_t> focus_to;
  if (focused_task)
    if (const auto it = index_.find(*focused_task); it != index_.end()) focus_to = it->second;
  {
    // Hidden and detached, and deleted later since one may be the sender on the stack; also
    // when building the new cards fails.
    const auto let_go = qScopeGuard([&] {
      const Rendering letting_go(*this);
      for (const QPointer<QWidget>& w : leaving)
        if (w) _let_go(w);
    });
    // The focused task's new card is built wherever it now stands and takes the focus over
    // (the style brings it into view where it wears the ring). A task the list no longer shows
    // hands it to the card now at its place, else the one before; with none left, the window's
    // rule places it.
    _sync_window(focus_to ? focus_to : highlighted);
    if (focused_task) {
      auto* card = focus_to ? qobject_cast<TaskCard*>(entries_[*focus_to].widget.data()) : nullptr;
      QWidget* target = card ? static_cast<QWidget*>(card->check()) : nullptr;
      if (!target) guarded::run([&] { target = card_stop_from(focused_place); });
      if (target) target->setFocus(Qt::OtherFocusReason);
    }
  }
  if (std::exchange(sync_owed_, false)) _sync_window(focus_to);
  if (highlighted) _reveal_index(*highlighted);
}

bool TaskListView::_face_still_shows(const Entry& kept, const Entry& next) {
  if (!kept.face) return false;
  // Besides the task, the face is made from these; the folding state and the density only
  // place it.
  const TaskCardOptions& a = kept.options;
  const TaskCardOptions& b = next.options;
  if (a.show_genre != b.show_genre || a.project_percent != b.project_percent ||
      a.project_remaining != b.project_remaining || a.session_count != b.session_count || a.heading != b.heading ||
      a.badge != b.badge || a.deletable != b.deletable || a.push_days != b.push_days)
    return false;
  // The pill's length was read from the library when the face was made.
  if (kept.face->push_days && !b.push_days) {
    if (!push_days_) push_days_ = prefs::current_push_days();
    return *kept.face->push_days == *push_days_;
  }
  return true;
}

}  // namespace task_list
