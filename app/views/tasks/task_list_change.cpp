// A change of a few of a list's tasks taken in as a change: the tasks that left go, the ones
// that arrived come in at their places, and only their entries are made anew; every other card,
// face and height stays, and the list's vectors are changed where they stand, so the cost does
// not grow with the list. What it cannot take in so (a project or a work session, the list's
// completed header coming or going, a new day, the focus on a card that goes) it leaves to a
// whole rendering.
#include <QApplication>

#include <algorithm>
#include <ranges>

#include "rules/task_families.h"
#include "rules/timefmt_order.h"
#include "views/tasks/task_list_view.h"

namespace task_list {

namespace {

// The proxy between the listing's order, which a splice addresses, and the order the cards show:
// by due order, ties by the place in the listing. An arriving card goes among the staying cards
// of its group where this puts it, found by halving them; a card changed in place keeps its
// place while this finds it alike to its old task.
namespace due_proxy {

bool shown_before(const models::Task& a, std::size_t a_at, const models::Task& b, std::size_t b_at) {
  const orvane::DueOrderKey ka = timefmt::due_order_key(a), kb = timefmt::due_order_key(b);
  if (orvane::timefmt_due_order_before(ka, kb)) return true;
  if (orvane::timefmt_due_order_before(kb, ka)) return false;
  return a_at < b_at;
}

bool shown_alike(const models::Task& a, const models::Task& b) {
  const orvane::DueOrderKey ka = timefmt::due_order_key(a), kb = timefmt::due_order_key(b);
  return !orvane::timefmt_due_order_before(ka, kb) && !orvane::timefmt_due_order_before(kb, ka);
}

}  // namespace due_proxy

// Few enough that placing each one by itself costs less than ordering the list again.
constexpr std::size_t kMostChanged = 32;

// Takes out the elements at `removed` (ascending) and puts each of `added` at its index in the
// result (ascending); every other element keeps its order and is moved at most twice. When as many
// go as come, the elements past the last index either names keep their places and are not moved.
template <class T>
void splice(std::vector<T>& v, const std::vector<std::size_t>& removed, std::vector<std::pair<std::size_t, T>> added) {
  // Put in where they were taken out (tasks changed in place): nothing else moves.
  if (removed.size() == added.size() && std::equal(removed.begin(), removed.end(), added.begin(),
                                                   [](std::size_t r, const auto& a) { return r == a.first; })) {
    for (auto& [at, value] : added) v[at] = std::move(value);
    return;
  }
  const bool same_count = removed.size() == added.size();
  const std::size_t end = same_count ? std::max(removed.back(), added.back().first) + 1 : v.size();
  std::size_t src = v.size();
  if (!removed.empty()) {
    std::size_t write = removed.front();
    std::size_t next = 0;
    for (std::size_t read = removed.front(); read < end; ++read) {
      if (next < removed.size() && removed[next] == read) {
        ++next;
        continue;
      }
      v[write++] = std::move(v[read]);
    }
    if (same_count) {
      src = write;
    } else {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(write), v.end());
      src = v.size();
    }
  }
  if (added.empty()) return;
  std::size_t dst = end;
  if (!same_count) {
    v.resize(v.size() + added.size());
    dst = v.size();
  }
  for (std::size_t j = added.size(); j-- > 0;) {
    const std::size_t at = added[j].first;
    while (dst > at + 1) v[--dst] = std::move(v[--src]);
    v[--dst] = std::move(added[j].second);
  }
}

// Where an element that stays goes: its old index less those taken out before it, plus those
// put in before it. `placed_before[j]` is the number of staying elements before added j.
std::size_t moved_index(std::size_t old, const std::vector<std::size_t>& removed,
                        const std::vector<std::size_t>& placed_before) {
  const std::size_t rank = old - static_cast<std::size_t>(std::lower_bound(removed.begin(), removed.end(), old) -
                                                          removed.begin());
  return rank + static_cast<std::size_t>(std::upper_bound(placed_before.begin(), placed_before.end(), rank) -
                                         placed_before.begin());
}

// The indices a splice names, checked against the view's tasks: those that leave (ascending),
// and for each arrived task the number of staying tasks before it. Nothing when the change needs
// a whole rendering: a project or a work session leaves, arrives or changes, a task of another
// list arrives in a column, or the places are not those of these tasks (the view holds another
// moment of the list).
struct SpliceIndices {
  std::vector<std::size_t> gone;
  std::vector<std::size_t> placed_before;
};

std::optional<SpliceIndices> splice_indices(const std::vector<models::TaskPtr>& tasks,
                                            const views::ListChange& change, const std::string* only_list) {
  const auto foreign = [&](const models::TaskPtr& t) {
    return !t->is_regular() || (only_list && t->genre_id != *only_list);
  };
  for (const auto& [at, t] : change.inserted)
    if (foreign(t)) return std::nullopt;
  for (const auto& [at, t] : change.changed)
    if (foreign(t) || at >= change.count_after) return std::nullopt;
  if (tasks.size() + change.inserted.size() != change.count_after + change.removed.size()) return std::nullopt;
  SpliceIndices out;
  for (std::size_t i = 0; i < change.removed.size(); ++i) {
    const auto& [at, id] = change.removed[i];
    if (at >= tasks.size() || (i > 0 && at <= change.removed[i - 1].first) || tasks[at]->id != id ||
        !tasks[at]->is_regular())
      return std::nullopt;
    out.gone.push_back(at);
  }
  for (std::size_t j = 0; j < change.inserted.size(); ++j) {
    const std::size_t at = change.inserted[j].first;
    if (at < j || at >= change.count_after || (j > 0 && at <= change.inserted[j - 1].first)) return std::nullopt;
    out.placed_before.push_back(at - j);
  }
  for (std::size_t k = 0; k < change.changed.size(); ++k) {
    const auto& [at, t] = change.changed[k];
    const std::size_t was = change.was_at(at);
    if ((k > 0 && at <= change.changed[k - 1].first) || was >= tasks.size() || tasks[was]->id != t->id ||
        std::binary_search(out.gone.begin(), out.gone.end(), was))
      return std::nullopt;
  }
  return out;
}

void take_in(std::vector<models::TaskPtr>& tasks, const views::ListChange& change, const SpliceIndices& at) {
  std::vector<std::pair<std::size_t, models::TaskPtr>> arrived;
  for (std::size_t j = 0; j < change.inserted.size(); ++j)
    arrived.emplace_back(at.placed_before[j] + j, change.inserted[j].second);
  splice(tasks, at.gone, std::move(arrived));
  for (const auto& [i, t] : change.changed) tasks[i] = t;
}

}  // namespace

bool TaskListView::_change_pending_input(const views::ListChange& change,
                                         const std::optional<std::string>& highlight_id) {
  Input& in = *last_;
  const auto at = splice_indices(in.tasks, change, in.of_one_list ? &in.genres.begin()->first : nullptr);
  if (!at) return false;
  take_in(in.tasks, change, *at);
  in.due_ranks.clear();
  in.highlight_id = highlight_id;
  // The rendering's plan pointed into the tasks that moved: it begins again from them.
  _render();
  return true;
}

bool TaskListView::take_list_record(const models::Genre& genre) {
  if (!last_ || last_->show_genre) return false;
  // The shown entries and a rendering under way each read the record of their own input.
  std::vector<Input*> inputs{&*last_};
  if (drawn_) {
    if (!pending_) return false;
    inputs.push_back(&*drawn_);
  }
  for (const Input* in : inputs)
    if (const auto it = in->genres.find(genre.id); it != in->genres.end() && it->second.color != genre.color)
      // A card paints its list's colour only; the keys read the record where it is kept.
      return false;
  for (Input* in : inputs)
    if (const auto it = in->genres.find(genre.id); it != in->genres.end()) it->second = genre;
  return true;
}

std::size_t TaskListView::card_count() const {
  // A long rendering under way is not finished for a count: the input's carded tasks are its cards.
  if (pending_ && last_) return task_families::shown_count(last_->tasks, last_->hide_completed, collapsed_);
  _finish_pending();
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.kind == Entry::Kind::Card; }));
}

bool TaskListView::apply_change(const views::ListChange& change, const std::optional<std::string>& highlight_id) {
  if (rendering_ || !last_ || change.removed.size() + change.inserted.size() + change.changed.size() > kMostChanged)
    return false;
  // A long rendering under way takes the change into its input rather than being finished first,
  // when no shown entry points into that input.
  if (_staging() && (drawn_ || entries_.empty())) return _change_pending_input(change, highlight_id);
  _finish_pending();
  if (!last_ || drawn_ || !populated_ || !signature_ || force_ || cards_dropped_ || undated_last_ ||
      !signature_->any_visible)
    return false;
  Input& in = *last_;
  const timefmt::AwareDateTime now = timefmt::now_local();
  if (signature_->day != date::format("%F", date::year_month_day(date::floor<date::days>(now.wall)))) return false;
  // The tasks: those that go, and each arrived one's place among those that stay. Projects and
  // their sessions are placed by their families: a change of one goes whole; a change of other
  // tasks leaves every family as it was.
  const auto tasks_at = splice_indices(in.tasks, change, in.of_one_list ? &in.genres.begin()->first : nullptr);
  if (!tasks_at) return false;
  const QWidget* focused = _window_focus();
  const auto holds_focus = [&](const Entry& e) {
    QWidget* w = e.widget.data();
    return w && focused && (w == focused || w->isAncestorOf(focused));
  };
  // A task changed in place keeps its card where it stands while the due order, which the cards
  // show, puts it there still and its card holds no focus; else it goes and comes as any other.
  for (const auto& [at, t] : change.changed) {
    const auto it = index_.find(t->id);
    if (it == index_.end()) continue;  // a hidden completed task has no card
    const Entry& e = entries_[it->second];
    if (e.kind != Entry::Kind::Card || holds_focus(e) || !due_proxy::shown_alike(*e.task, *t) ||
        timefmt::is_overdue(e.task->due_at, now, e.task->completed) != timefmt::is_overdue(t->due_at, now, t->completed))
      return apply_change(change.moved_form(), highlight_id);
  }
  const std::vector<std::size_t>& gone_tasks = tasks_at->gone;
  const std::vector<std::size_t>& task_placed_before = tasks_at->placed_before;

  // The entries: those that go (found by the index: a long list's tasks and ids are not walked),
  // the header, and whether the change keeps the list's shape.
  std::vector<std::size_t> gone_entries;
  for (const auto& [at, id] : change.removed) {
    const auto it = index_.find(id);
    if (it == index_.end()) continue;  // a hidden completed task has no card
    const Entry& e = entries_[it->second];
    if (e.kind != Entry::Kind::Card || e.id != id || holds_focus(e)) return false;
    gone_entries.push_back(it->second);
  }
  std::sort(gone_entries.begin(), gone_entries.end());
  // A rendering stands the open cards first, then the completed header and the completed cards:
  // the header is where the open cards end, and the cards after it are the completed ones.
  const auto open_end = std::partition_point(entries_.begin(), entries_.end(),
                                             [](const Entry& e) { return e.kind == Entry::Kind::Card && !e.done; });
  std::optional<std::size_t> header_at;
  if (open_end != entries_.end()) {
    if (open_end->kind != Entry::Kind::Header) return false;
    header_at = static_cast<std::size_t>(open_end - entries_.begin());
  }
  Q_ASSERT(std::all_of(open_end + (header_at ? 1 : 0), entries_.end(),
                       [](const Entry& e) { return e.kind == Entry::Kind::Card && e.done; }));
  std::size_t cards_after = entries_.size() - (header_at ? 1 : 0) - gone_entries.size();
  std::size_t done_after = header_at ? entries_.size() - *header_at - 1 : 0;
  for (std::size_t i : gone_entries) done_after -= entries_[i].done ? 1 : 0;
  for (const auto& [at, t] : change.inserted) {
    if (in.hide_completed && t->completed) continue;
    ++cards_after;
    done_after += t->completed ? 1 : 0;
  }
  // The completed header coming or going, or no card left: rendered whole.
  if (header_at.has_value() != (done_after > 0) || cards_after == 0) return false;

  // The tasks move as pointers: the staying cards' tasks and projects stay where they are, and
  // only their indices among the tasks move.
  take_in(in.tasks, change, *tasks_at);
  in.due_ranks.clear();
  in.highlight_id = highlight_id;
  // Tasks changed where they stand in the listing (a tick, a rename) move no other task.
  bool tasks_in_place = gone_tasks.size() == task_placed_before.size();
  for (std::size_t j = 0; tasks_in_place && j < gone_tasks.size(); ++j)
    tasks_in_place = gone_tasks[j] == task_placed_before[j] + j;
  if (!tasks_in_place)
    for (std::size_t i = 0, gone = 0; i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      if (gone < gone_entries.size() && gone_entries[gone] == i) {
        ++gone;
        continue;
      }
      if (e.kind == Entry::Kind::Card) e.task_at = moved_index(e.task_at, gone_tasks, task_placed_before);
    }

  Signature& signature = *signature_;
  // Each arrived task that gets a card goes among the staying cards of its group by the due
  // order, ties by the listing's order.
  struct Placed {
    std::size_t before_count;
    const models::Task* task;
    std::size_t task_at;
  };
  // The staying entries by their rank among themselves, found from the few that go.
  const std::size_t staying_count = entries_.size() - gone_entries.size();
  const auto staying_entry = [&](std::size_t rank) {
    std::size_t i = rank;
    for (std::size_t gone : gone_entries) i += gone <= i ? 1 : 0;
    return i;
  };
  const auto gone_before = [&](std::size_t i) {
    return static_cast<std::size_t>(std::lower_bound(gone_entries.begin(), gone_entries.end(), i) -
                                    gone_entries.begin());
  };
  const std::size_t header_rank = header_at ? *header_at - gone_before(*header_at) : staying_count;
  std::vector<Placed> placed;
  for (std::size_t j = 0; j < change.inserted.size(); ++j) {
    const std::size_t t_at = task_placed_before[j] + j;
    const models::Task* t = in.tasks[t_at].get();
    if (in.hide_completed && t->completed) continue;
    // A completed task goes among the staying cards after the header, an open one before it.
    const std::size_t first = t->completed ? header_rank + 1 : 0;
    const auto ranks = std::views::iota(first, t->completed ? staying_count : header_rank);
    const auto at = std::ranges::partition_point(ranks, [&](std::size_t rank) {
      const Entry& e = entries_[staying_entry(rank)];
      return due_proxy::shown_before(*e.task, e.task_at, *t, t_at);
    });
    placed.push_back({first + static_cast<std::size_t>(std::ranges::distance(ranks.begin(), at)), t, t_at});
  }
  std::sort(placed.begin(), placed.end(), [&](const Placed& a, const Placed& b) {
    return a.before_count != b.before_count ? a.before_count < b.before_count
                                            : due_proxy::shown_before(*a.task, a.task_at, *b.task, b.task_at);
  });
  std::vector<std::pair<std::size_t, Entry>> arrived_entries;
  std::vector<std::pair<std::size_t, EntryKey>> arrived_keys;
  for (std::size_t j = 0; j < placed.size(); ++j) {
    const models::Task* t = placed[j].task;
    Entry e;
    e.take_task(t);
    e.task_at = placed[j].task_at;
    e.id = t->id;
    e.options = _options(*t, std::nullopt, std::nullopt);
    e.fade = true;
    CardKey key;
    key.task = t;
    if (in.of_one_list) key.genre = &in.genres.begin()->second;
    else if (const auto g = in.genres.find(t->genre_id); g != in.genres.end()) key.genre = &g->second;
    key.overdue = t->due_at && timefmt::is_overdue(t->due_at, now, t->completed);
    arrived_entries.emplace_back(placed[j].before_count + j, std::move(e));
    arrived_keys.emplace_back(placed[j].before_count + j, EntryKey{key, 0});
  }

  std::vector<QPointer<QWidget>> letting_go;
  for (std::size_t i : gone_entries)
    if (entries_[i].widget) letting_go.push_back(entries_[i].widget);
  // The entries before the first that moves keep their place, and their keys in the index.
  std::size_t first_moved = entries_.size();
  if (!gone_entries.empty()) first_moved = gone_entries.front();
  if (!arrived_entries.empty()) first_moved = std::min(first_moved, arrived_entries.front().first);
  // Cards changed where they stand: every other entry and key stays, and only theirs are indexed
  // again (by the ids they held, while those live).
  const bool in_place = gone_entries.size() == arrived_entries.size() &&
                        std::equal(gone_entries.begin(), gone_entries.end(), arrived_entries.begin(),
                                   [](std::size_t gone, const auto& arrived) { return gone == arrived.first; });
  // As many taken out as put in (a tick moves its card to the completed ones): the entries past
  // the last place the change names keep theirs, and their keys too.
  const std::size_t moved_end = !in_place && gone_entries.size() == arrived_entries.size()
                                    ? std::max(gone_entries.back(), arrived_entries.back().first) + 1
                                    : entries_.size() + arrived_entries.size() - gone_entries.size();
  // Where the staying entries go: each arrived one has this many of them before it.
  std::vector<std::size_t> arrived_at, staying_before;
  for (std::size_t j = 0; j < arrived_entries.size(); ++j) {
    arrived_at.push_back(arrived_entries[j].first);
    staying_before.push_back(arrived_entries[j].first - j);
  }
  for (std::size_t i : gone_entries) index_.erase(entries_[i].id);
  const Entry* const entries_were = entries_.data();
  const EntryKey* const keys_were = signature.keys.data();
  splice(entries_, gone_entries, std::move(arrived_entries));
  splice(signature.keys, gone_entries, std::move(arrived_keys));
  if (in_place) {
    for (std::size_t i : gone_entries) {
      Entry& e = entries_[i];
      e.key = &*signature.keys[i].card;
      index_.emplace(e.id, i);
    }
  } else {
    const std::size_t keys_from = signature.keys.data() == keys_were ? first_moved : 0;
    for (std::size_t i = keys_from; i < moved_end; ++i)
      if (Entry& e = entries_[i]; e.kind == Entry::Kind::Card) e.key = &*signature.keys[i].card;
    // The index follows the staying entries to their new places by counting, without hashing
    // them again; only a key that viewed an id kept inside its entry (a short one, moved with
    // the entry) is made again where the entry went.
    const std::size_t kept_from = entries_.data() == entries_were ? first_moved : 0;
    std::vector<std::size_t> keyed_again;
    for (auto it = index_.begin(); it != index_.end();) {
      if (it->second < kept_from) {
        ++it;
        continue;
      }
      const std::size_t to = moved_index(it->second, gone_entries, staying_before);
      if (it->first.data() == entries_[to].id.data()) {
        it->second = to;
        ++it;
      } else {
        keyed_again.push_back(to);
        it = index_.erase(it);
      }
    }
    for (std::size_t i : keyed_again) index_.emplace(entries_[i].id, i);
    for (std::size_t i : arrived_at) index_.emplace(entries_[i].id, i);
  }
  // The header shows a new count on a label made anew.
  std::size_t relaid_from = first_moved;
  if (header_at)
    if (const std::size_t i = moved_index(*header_at, gone_entries, staying_before);
        signature.keys[i].header_count != static_cast<std::int64_t>(done_after)) {
      Entry& e = entries_[i];
      e.text = QStringLiteral("Completed \u00b7 %1").arg(done_after);
      signature.keys[i].header_count = static_cast<std::int64_t>(done_after);
      if (e.widget) letting_go.push_back(e.widget);
      e.widget = nullptr;
      e.measured_width = -1;
      relaid_from = std::min(relaid_from, i);
    }
  // A card changed in place takes its new task where it stands and is built again without a
  // fade; every other entry stays.
  for (const auto& [at, t] : change.changed) {
    const auto it = index_.find(t->id);
    if (it == index_.end()) continue;
    Entry& e = entries_[it->second];
    e.take_task(t.get());
    e.options = _options(*t, std::nullopt, std::nullopt);
    signature.keys[it->second].card->task = t.get();
    if (e.widget) letting_go.push_back(e.widget);
    e.widget = nullptr;
    e.face.reset();
    e.measured_width = -1;
    e.shape = -1;
    e.fade = false;
    relaid_from = std::min(relaid_from, it->second);
  }
  _lay_out_again(relaid_from);
  // The next pass visits the entries that held a widget, at their new places, and those that
  // came in; unless it visits every entry anyway.
  if (!visit_all_) {
    std::vector<std::size_t> held;
    held.reserve(held_.size() + arrived_at.size());
    for (std::size_t i : held_)
      if (!std::binary_search(gone_entries.begin(), gone_entries.end(), i))
        held.push_back(moved_index(i, gone_entries, staying_before));
    held.insert(held.end(), arrived_at.begin(), arrived_at.end());
    held_ = std::move(held);
  }
  {
    const Rendering letting(*this);
    for (const QPointer<QWidget>& w : letting_go)
      if (w) _let_go(w);
  }
  std::optional<std::size_t> highlighted;
  if (highlight_id)
    if (const auto it = index_.find(*highlight_id); it != index_.end()) highlighted = it->second;
  _sync_window(highlighted);
  if (std::exchange(sync_owed_, false)) _sync_window();
  if (highlighted) _reveal_index(*highlighted);
  return true;
}

}  // namespace task_list
