// The overlay's three modes (choosing an action, quick add, search), the rows and pills each
// shows, and the keys and clicks that drive them.
#include <QKeyEvent>
#include <algorithm>
#include <map>

#include "core/base/text_trim.h"
#include "core/base/text_words.h"
#include "rules/floor_division.h"
#include "rules/projects.h"
#include "rules/timefmt.h"
#include "views/spotlight/spotlight.h"

namespace spotlight {

namespace {

// The size goes along with the pointer because a string_view need not end in a null byte.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The std::string is built while the toStdString() temporary is still alive, so a trim result that
// only views that text cannot dangle.
std::string trimmed(const QString& text) { return std::string(orvane::text_trim_unicode(text.toStdString())); }

}  // namespace

// ---- Modes --------------------------------------------------------------------------------

void Spotlight::_set_mode(std::string_view next) {
  // The value stored is one of the named constants, not `next`, since `mode` is a view and would
  // otherwise depend on the caller's buffer. An unknown key falls back to PICK. Rows and ghost
  // text are not touched here, so a caller follows up with _on_text().
  mode = next == NEW ? NEW : next == SEARCH ? SEARCH : PICK;
  if (mode == PICK) {
    chip->hide();
    lens->show();
    pills->hide();
    line->setPlaceholderText(QStringLiteral("New or Search"));
    return;
  }
  lens->hide();
  chip->show_text(mode == NEW ? QStringLiteral("New") : QStringLiteral("Search"));
  pills->show();
  if (mode == NEW) {
    line->setPlaceholderText(QStringLiteral("Task name"));
    // An empty answer keeps the lists already held instead of wiping them.
    if (auto lists = sources_.genres(); !lists.empty()) genres = std::move(lists);
    const auto wanted = sources_.default_genre();
    // The first list stands when there is no default or its id is not among the lists. With no
    // lists at all the index is still 0, which genre_id() turns into nullopt.
    genre_index = 0;
    for (std::size_t i = 0; wanted && i < genres.size(); ++i) {
      if (genres[i].id == *wanted) {
        genre_index = int(i);
        break;
      }
    }
    minutes = snap_minutes(sources_.default_minutes());
    list_pill->show();
    time_pill->show();
    done_pill->hide();
    // The pills take their starting values without a slide; animation is for changes made by key.
    _show_genre({1, 0}, false);
    _show_time({0, 1}, false);
    keys->set_keys({{QStringLiteral("\u2191\u2193"), QStringLiteral("time")},
                    {QStringLiteral("\u2190\u2192"), QStringLiteral("list")},
                    {QStringLiteral("\u21A9"), QStringLiteral("add")}});
    return;
  }
  line->setPlaceholderText(QStringLiteral("Search your tasks"));
  list_pill->hide();
  time_pill->hide();
  done_pill->show();
  _show_completed({1, 0}, false);
  keys->set_keys({{QStringLiteral("\u2190\u2192"), QStringLiteral("completed")}, {QStringLiteral("\u21A9"), QStringLiteral("open")}});
}

// Rebuilds the rows for the present mode from the text. It reads `mode`, `include_completed` and
// the lists, so those must be set before the call. In quick add the rows stay empty, which clears
// the list.
void Spotlight::_on_text(const QString& text) {
  std::vector<Row> rows;
  if (mode == PICK) {
    auto suggestion = suggest(text.toStdString());
    _actions = std::move(suggestion.actions);
    _carry = std::move(suggestion.carried);
    for (const Action& action : _actions) {
      Row row{.title = std::string(action.name)};
      // With "milk" carried, the rows read New task “milk” and Search for “milk”, and the hint is
      // left out; with nothing carried they show the plain name and hint.
      if (!_carry.empty()) {
        row.title = action.key == SEARCH ? "Search for \u201C" + _carry + "\u201D" : "New task \u201C" + _carry + "\u201D";
      } else {
        row.sub = std::string(action.hint);
      }
      row.glyph = action.key == NEW ? "+" : "lens";
      rows.push_back(std::move(row));
    }
    // The rest of the first action's name, faint after what was typed.
    const QString typed = q(trimmed(text));
    // Text carried along leaves `first` empty, so no ghost can match below.
    const QString first = !_actions.empty() && _carry.empty() ? q(_actions.front().name) : QString();
    // A trailing space ends the word being typed, so nothing is offered after it.
    const bool open_end = !text.isEmpty() && !text.back().isSpace();
    QString ghost;
    // The comparison ignores case but the cut is made in the original name: typing "se" when the
    // first action is "Search" gives the ghost "arch".
    if (!typed.isEmpty() && open_end &&
        q(orvane::text_fold_unicode(first.toStdString())).startsWith(q(orvane::text_fold_unicode(typed.toStdString())))) {
      ghost = first.mid(typed.size());
    }
    line->ghost = ghost;
    line->update();
  } else if (mode == SEARCH) {
    line->ghost.clear();
    found.clear();
    const auto hits = search_tasks(all_tasks, text.toStdString(), include_completed);
    // The index costs a copy of each task, so it is put off until a search has hits to show.
    if (!hits.empty() && !tasks_by_id_) {
      // The snapshot holds until the next opening, so its index is made once.
      tasks_by_id_.emplace();
      for (const auto& task : all_tasks) tasks_by_id_->emplace(task.id, task);
    }
    // These pointers lead into `genres`, which must not change until the loop below is done.
    std::map<std::string, const models::Genre*> lists;
    for (const auto& genre : genres) lists.emplace(genre.id, &genre);
    for (const models::Task* task : hits) {
      // `found` and `rows` grow together, one entry per hit, so a row's index is also its task's
      // index; open_current() and toggle_completed() rely on that.
      found.push_back(*task);
      const auto genre = lists.find(task->genre_id);
      std::vector<std::string> parts;
      if (genre != lists.end() && !genre->second->name.empty()) parts.push_back(genre->second->name);
      // Done takes the place of the due date: a completed task in the list Home reads "Home · Done
      // · " and then its length, even if it had a due date.
      if (task->completed) {
        parts.emplace_back("Done");
      } else if (task->due_at) {
        parts.push_back(timefmt::format_due(task->due_at));
      }
      parts.push_back(timefmt::format_minutes_chip(task->minutes));
      std::string sub;
      for (const auto& part : parts) {
        if (part.empty()) continue;
        if (!sub.empty()) sub += " \u00B7 ";
        sub += part;
      }
      Row row{.title = projects::shown_title(*task, tasks_by_id_ ? &*tasks_by_id_ : nullptr), .sub = std::move(sub)};
      if (genre != lists.end()) row.color = genre->second->color;
      row.done = task->completed;
      rows.push_back(std::move(row));
    }
  } else {
    line->ghost.clear();
  }
  list->set_rows(std::move(rows));
  _resize_panel();
}

// Enters quick add or search with the carried text in the line: "milk" carried from the action
// rows becomes the task name or the search text.
void Spotlight::choose(std::string_view action_key) {
  const std::string carry = _carry;
  _set_mode(action_key == NEW ? NEW : SEARCH);
  {
    // Signals are held back while the text is set and _on_text() is called by hand, so the rows
    // are rebuilt once, even when the line already held the same text and would have signalled
    // nothing.
    const QSignalBlocker quiet(line);
    line->setText(q(carry));
  }
  _on_text(line->text());
}

// The text stays in the line; _on_text() reads it again to work out the actions and the carried
// text.
void Spotlight::back_to_actions() {
  _set_mode(PICK);
  _on_text(line->text());
}

// ---- Pills --------------------------------------------------------------------------------

void Spotlight::change_time(int direction) {
  const int before = minutes;
  minutes = step_minutes(minutes, direction);
  // A step that leaves the length as it was plays no animation.
  if (minutes != before) _show_time(direction > 0 ? QPoint(0, 1) : QPoint(0, -1));
}

void Spotlight::cycle(int direction) {
  if (genres.empty()) return;
  // The floor modulo wraps both ways: with three lists, +1 from index 2 gives 0 and -1 from index
  // 0 gives 2, where the plain % operator would give -1.
  genre_index = int(floor_division::floor_mod(genre_index + direction, std::int64_t(genres.size())));
  _show_genre(direction > 0 ? QPoint(1, 0) : QPoint(-1, 0));
}

void Spotlight::toggle_completed() {
  // Flipped before the search below, which reads it.
  include_completed = !include_completed;
  _show_completed(include_completed ? QPoint(1, 0) : QPoint(-1, 0));
  // The highlighted task stays highlighted where it is still found.
  const std::optional<std::string> held =
      list->current >= 0 && std::size_t(list->current) < found.size() ? std::optional(found[std::size_t(list->current)].id)
                                                                       : std::nullopt;
  // This refills `found`, so the highlighted task was remembered by a copy of its id, not by index
  // or pointer.
  _on_text(line->text());
  if (!held) return;
  const auto at = std::find_if(found.begin(), found.end(), [&](const models::Task& t) { return t.id == *held; });
  if (at != found.end()) list->select(int(at - found.begin()));
}

void Spotlight::_show_time(QPoint direction, bool animate) {
  time_pill->set_value(q(timefmt::format_minutes_chip(minutes)), {.direction = direction, .on = true, .animate = animate});
}

void Spotlight::_show_genre(QPoint direction, bool animate) {
  if (genres.empty()) {
    list_pill->set_value(QStringLiteral("No lists"), {.direction = direction, .on = false, .animate = false});
    return;
  }
  const auto& genre = genres[std::size_t(genre_index)];
  list_pill->set_value(q(genre.name), {.color = q(genre.color), .direction = direction, .on = true, .animate = animate});
}

void Spotlight::_show_completed(QPoint direction, bool animate) {
  done_pill->set_value(include_completed ? QStringLiteral("Shown") : QStringLiteral("Hidden"),
                       {.label = QStringLiteral("Completed"), .direction = direction, .on = include_completed, .animate = animate});
}

std::optional<std::string> Spotlight::genre_id() const {
  // The range check also covers an empty list of genres, where index 0 points at nothing.
  if (genre_index < 0 || std::size_t(genre_index) >= genres.size()) return std::nullopt;
  return genres[std::size_t(genre_index)].id;
}

// ---- Keys and submission ------------------------------------------------------------------

bool Spotlight::_key(QKeyEvent* event) {
  const int key = event->key();
  // Arrows on the numeric keypad carry the keypad modifier, which must not make them count as
  // modified arrows.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (arrow && mods != Qt::NoModifier) return false;
  if (key == Qt::Key_Escape) {
    close_panel();
    return true;
  }
  if (mode == PICK) {
    if (key == Qt::Key_Tab || enter) {
      // The check for empty comes before the clamp, whose upper bound would otherwise be -1, below
      // its lower one. The clamp turns a current row of -1, no selection, into the first row.
      if (!_actions.empty()) {
        const int at = std::clamp(list->current, 0, int(_actions.size()) - 1);
        choose(_actions[std::size_t(at)].key);
      }
      return true;
    }
    if (key == Qt::Key_Down) list->move(+1);
    if (key == Qt::Key_Up) list->move(-1);
    return key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Backtab;
  }
  // Backspace leaves the mode only once the line is empty; before that it is not claimed and can
  // delete text.
  if (key == Qt::Key_Backspace && line->text().isEmpty()) {
    back_to_actions();
    return true;
  }
  // Tab is claimed with no effect, unlike in the action rows, where it chooses.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return true;
  if (mode == NEW) {
    switch (key) {
      case Qt::Key_Up: change_time(+1); return true;
      case Qt::Key_Down: change_time(-1); return true;
      case Qt::Key_Right: cycle(+1); return true;
      case Qt::Key_Left: cycle(-1); return true;
      default: break;
    }
    if (enter) submit_new();
    return enter;
  }
  switch (key) {
    // There are just two states, so both arrows do the same thing.
    case Qt::Key_Left:
    case Qt::Key_Right: toggle_completed(); return true;
    case Qt::Key_Down: list->move(+1); return true;
    case Qt::Key_Up: list->move(-1); return true;
    default: break;
  }
  if (enter) open_current();
  return enter;
}

void Spotlight::submit_new() {
  // A second Enter while the panel is closing sends no second request.
  if (_closing) return;
  const std::string title = trimmed(line->text());
  const auto list_id = genre_id();
  // A task needs both a name and a list; lacking either, the panel stays open with the keyboard in
  // the line.
  if (title.empty() || !list_id) {
    line->setFocus();
    return;
  }
  // The values are gathered before the panel closes, so the request does not depend on what
  // closing does to the line or pills.
  const project_dialogs::TaskValues values{.title = title, .minutes = minutes, .genre_id = list_id};
  close_panel();
  emit create_requested(values);
}

void Spotlight::open_current() {
  if (_closing || found.empty()) return;
  const int at = std::clamp(list->current, 0, int(found.size()) - 1);
  // The id is copied out of `found` before closing, for the same reason as the values in
  // submit_new().
  const QString id = q(found[std::size_t(at)].id);
  close_panel();
  emit open_requested(id);
}

void Spotlight::_activate_row(int index) {
  if (_closing) return;
  if (mode == PICK) {
    if (index < 0 || index >= int(_actions.size())) return;
    choose(_actions[std::size_t(index)].key);
    line->setFocus();
  } else if (mode == SEARCH) {
    // The clicked row becomes the current one first, because open_current() reads its task from
    // there.
    list->current = index;
    open_current();
  }
}

}  // namespace spotlight
