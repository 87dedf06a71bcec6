/*
 * Gives the main window simple views that keep what they are handed in fields and counters and
 * send signals when their buttons are used. A Board holds one Column per list, and a Column joins
 * a Composer for new tasks with a TaskList of ticks; the board passes their signals on as its own.
 * TaskList skips redrawing while a signature of its input stays the same, so invalidate has to
 * come before set_tasks to force a redraw. ImportsPage holds back renders while an action runs and
 * counts one when it ends.
 */
#include "tests/support/stand_in_views.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/binding/library_core.hpp"
#include "look/theme.h"
#include "system/prefs.h"
#include "views/calendar/calendar_labels.h"
#include "widgets/imports/imports_parts.h"
#include "widgets/switch.h"

namespace stand_ins {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QLabel* plain_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Takes every item out of the layout; their widgets go with the next turn of the event loop.
void clear_layout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    // A stretch is an item without a widget, so there may be nothing to hide.
    if (QWidget* w = item->widget()) {
      // Hiding takes the widget off the screen at once, while the delayed delete lets a row whose
      // own click led here finish sending its signal.
      w->hide();
      w->deleteLater();
    }
    // takeAt hands the item over to the caller. Deleting it does not delete the widget it held,
    // which is why that is dealt with first.
    delete item;
  }
}

// The area owns the body from setWidget on. As the body is resizable it follows the size of the
// area, so a caller only has to lay out widgets inside it.
QWidget* scroll_body(QScrollArea* area) {
  auto* body = new QWidget;
  area->setWidget(body);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  return body;
}

}  // namespace

// ---- TaskList -------------------------------------------------------------------------------

TaskList::TaskList(QWidget* parent) : TaskListViewBase(parent) {
  body_ = scroll_body(this);
  rows_ = new QVBoxLayout(body_);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->addStretch(1);
}

// Runs in two stages: it filters, sorts and sums up the input on every call, then rebuilds the
// rows only if that summary changed or a rebuild was forced. The pointers in shown point into the
// caller's tasks and are used only during the call.
void TaskList::set_tasks(const std::vector<Task>& tasks, const GenreMap& genres, const TaskListOptions& options) {
  ++set_calls;
  given_ids.clear();
  given_ids.reserve(tasks.size());
  std::vector<const Task*> shown;
  // One string stands for what the rows depend on. With no genre and no highlight, an open task t1
  // titled Milk gives "-", a line break and "t1-Milk"; completing it gives "t1+Milk" and so a
  // redraw. The string is never empty, so it cannot equal the one invalidate has cleared.
  std::string signature = options.show_genre ? "g" : "-";
  signature += options.highlight_id.value_or("");
  for (const auto& t : tasks) {
    // Recorded ahead of the filter, so given_ids also names the completed tasks that are not
    // shown.
    given_ids.push_back(t.id);
    if (options.hide_completed && t.completed) continue;
    shown.push_back(&t);
  }
  if (options.undated_last)
    std::stable_sort(shown.begin(), shown.end(), [](const Task* a, const Task* b) {
      // Dated tasks come before undated ones. Two undated tasks compare as equal and the stable
      // sort keeps their given order: due at 9, none, due at 8 becomes 8, 9, none.
      if (bool(a->due_at) != bool(b->due_at)) return bool(a->due_at);
      return a->due_at && *a->due_at < *b->due_at;
    });
  // Runs after the sort and over all shown tasks, so a new order, or a change past ROW_LIMIT,
  // leads to a redraw too. A due date counts only through the order it causes.
  for (const Task* t : shown) {
    signature += '\n' + t->id + (t->completed ? "+" : "-") + t->title;
    if (options.show_genre) {
      auto g = genres.find(t->genre_id);
      signature += '\t' + (g == genres.end() ? std::string() : g->second.name);
    }
  }
  // Stored before the early return, so it describes the latest call even when nothing was redrawn.
  // In the same way set_calls counts calls and rebuilds counts actual redraws.
  last_options = options;
  if (!forced_ && signature == signature_) return;
  forced_ = false;
  signature_ = std::move(signature);
  ++rebuilds;
  clear_layout(rows_);
  const std::size_t drawn = std::min<std::size_t>(shown.size(), ROW_LIMIT);
  for (std::size_t i = 0; i < drawn; ++i) {
    const Task* t = shown[i];
    const QString id = q(t->id);
    QString text = q(t->title);
    if (options.show_genre) {
      auto g = genres.find(t->genre_id);
      if (g != genres.end()) text += QStringLiteral(" · ") + q(g->second.name);
    }
    // The tick carries the title; a button reads '&' as a mnemonic mark.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* tick = new QCheckBox(text, body_);
    // Set before toggled is connected; otherwise drawing a completed task would be reported as if
    // someone had ticked it.
    tick->setChecked(t->completed);
    // The id is captured by value because the task belongs to the caller and may be gone when the
    // tick is used.
    connect(tick, &QCheckBox::toggled, this, [this, id](bool on) { emit toggled(id, on); });
    if (!delete_buttons) {
      rows_->addWidget(tick);
      continue;
    }
    auto* row = new QWidget(body_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    tick->setParent(row);
    line->addWidget(tick, 1);
    auto* trash = new QToolButton(row);
    trash->setText(QStringLiteral("Delete"));
    connect(trash, &QToolButton::clicked, this, [this, id] { emit delete_requested(id); });
    line->addWidget(trash);
    rows_->addWidget(row);
  }
  // With 5 shown tasks more than ROW_LIMIT, the last line reads "and 5 more".
  if (shown.size() > drawn)
    rows_->addWidget(plain_label(QStringLiteral("and %1 more").arg(shown.size() - drawn), body_));
  // clear_layout removed the former stretch along with the rows. Without a new one a few rows
  // would spread over the whole height.
  rows_->addStretch(1);
}

// Draws nothing by itself. The next set_tasks rebuilds even for equal input and resets the flag,
// so one call forces one rebuild.
void TaskList::invalidate() {
  ++invalidations;
  forced_ = true;
  signature_.clear();
}

// ---- Composer -------------------------------------------------------------------------------

Composer::Composer(QWidget* parent) : TaskComposerBase(parent) {
  setObjectName(QStringLiteral("Composer"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 8, 4);
  line = new QLineEdit(this);
  line->setPlaceholderText(QStringLiteral("Add a task"));
  cal_btn_ = new QToolButton(this);
  cal_btn_->setText(QStringLiteral("Today"));
  row->addWidget(line, 1);
  row->addWidget(cal_btn_);
  connect(line, &QLineEdit::returnPressed, this, &Composer::submit);
}

// A given id is taken as it is, without a look at genres. With no id the earlier choice stays if
// it is still in the list: with lists a and b, a choice of b is kept, a choice of c falls back to
// a, and an empty list leaves no choice at all.
void Composer::set_context(const std::vector<Genre>& genres, const std::optional<std::string>& id, bool lock) {
  genre_ids.clear();
  for (const auto& g : genres) genre_ids.push_back(g.id);
  if (id) {
    genre_id = id;
  } else if (!genre_id || std::find(genre_ids.begin(), genre_ids.end(), *genre_id) == genre_ids.end()) {
    genre_id = genre_ids.empty() ? std::nullopt : std::optional<std::string>(genre_ids.front());
  }
  lock_list = lock;
}

void Composer::expand() {
  ++expansions;
  line->setFocus();
}

void Composer::set_day(const Day& d) { day = d; }

QWidget* Composer::cal_btn() { return cal_btn_; }

void Composer::give_back(const TaskValues& values) {
  line->setText(q(values.title.value_or("")));
  line->setFocus();
}

void Composer::submit() {
  const QString title = line->text().trimmed();
  // A title of blanks only, or no list to put the task in, ends the submit quietly and leaves the
  // line untouched.
  if (title.isEmpty() || !genre_id) return;
  TaskValues values;
  values.title = title.toStdString();
  values.description = "";
  values.minutes = prefs::DEFAULT_MINUTES;
  values.genre_id = genre_id;
  values.due_at = std::optional<timefmt::AwareDateTime>();
  // The default time of day is added to the chosen day; with no day set the due date stays the
  // empty value assigned just above.
  if (day) values.due_at = timefmt::local_at(*day, prefs::DUE_TIME_DEFAULT.first, prefs::DUE_TIME_DEFAULT.second);
  values.is_project = false;
  // The composer may be destroyed while the offer is handled, and the QPointer then turns null.
  // The offer has to be evaluated before self, and a refused offer keeps the typed text.
  const QPointer<Composer> self(this);
  if (offer(values) && self) line->clear();
}

// ---- Board ----------------------------------------------------------------------------------

namespace {
GlassCardOptions named(const QString& name) {
  GlassCardOptions options;
  options.object_name = name;
  return options;
}
}  // namespace

Column::Column(const Genre& genre, QWidget* parent)
    : GenreColumnBase(parent, named(QStringLiteral("GenreColumn"))), genre_(genre) {
  body()->addWidget(plain_label(q(genre.name), this));
  composer_ = new Composer(this);
  tasks_ = new TaskList(this);
  body()->addWidget(composer_);
  body()->addWidget(tasks_, 1);
}

void Column::set_genre(const Genre& genre) { genre_ = genre; }

Board::Board(QWidget* parent) : TaskBoardBase(parent) {
  body_ = scroll_body(this);
  row_ = new QHBoxLayout(body_);
  row_->setContentsMargins(0, 0, 0, 0);
}

// Matches columns to lists by id. With columns a and b and new lists b and c, b is reused, c is
// created and a is taken down, so a kept column also keeps the text typed in its composer. Tasks
// of a list that is not in genres are shown nowhere.
void Board::set_board(const std::vector<Genre>& genres, const std::vector<Task>& tasks, bool hide_completed,
                      const std::optional<std::string>& highlight_id) {
  ++set_calls;
  last_hide_completed = hide_completed;
  last_highlight = highlight_id;
  std::map<std::string, std::vector<Task>> by_genre;
  for (const auto& t : tasks) by_genre[t.genre_id].push_back(t);
  std::map<std::string, QPointer<Column>> kept;
  order_.clear();
  for (const auto& g : genres) {
    auto found = columns_.find(g.id);
    // The QPointer may be null if the column was destroyed elsewhere; a new column is then made
    // and connected.
    Column* column = found != columns_.end() ? found->second.data() : nullptr;
    if (!column) {
      column = new Column(g, body_);
      connect(column->tasks(), &TaskListViewBase::toggled, this, &Board::toggled);
      connect(column->tasks(), &TaskListViewBase::delete_requested, this, &Board::delete_requested);
      connect(static_cast<Composer*>(column->composer()), &TaskComposerBase::submitted, this, &Board::add_task);
    } else {
      column->set_genre(g);
    }
    // Taking the column out and adding it at the end puts the row in the order of genres. For a
    // new column the removal does nothing.
    row_->removeWidget(column);
    row_->addWidget(column);
    // Indexing by_genre creates an empty entry for a list without tasks, so its column is still
    // called and drops its old rows.
    column->tasks()->set_tasks(by_genre[g.id], {{g.id, g}},
                               TaskListOptions{false, hide_completed, highlight_id, false});
    kept[g.id] = column;
    order_.push_back(g.id);
  }
  // Works on the former map, so it has to run before kept replaces it at the end.
  for (auto& [id, column] : columns_)
    if (column && !kept.count(id)) {
      // Out of findChildren at once, freed on the next turn of the event loop.
      column->hide();
      column->setParent(nullptr);
      // Put off because a signal from this very column may have led to this call.
      column->deleteLater();
    }
  columns_ = std::move(kept);
}

void Board::set_layout_mode(const std::string& mode) {
  // Keeps what board_layout makes of the string, not the string itself.
  mode_ = prefs::board_layout(mode);
}

std::map<std::string, GenreColumnBase*> Board::columns() const {
  std::map<std::string, GenreColumnBase*> out;
  for (const auto& [id, column] : columns_)
    if (column) out[id] = column.data();
  return out;
}

// ---- Rail -----------------------------------------------------------------------------------

Rail::Rail(QWidget* parent) : GenreRailBase(parent, named(QStringLiteral("Rail"))) {
  setMinimumWidth(200);
  all_ = new QToolButton(this);
  all_->setText(QStringLiteral("All tasks"));
  // Shares genre_selected with the list rows below, which send their id where this button sends
  // QString().
  connect(all_, &QToolButton::clicked, this, [this] { emit genre_selected(QString()); });
  body()->addWidget(all_);
  const std::pair<const char*, void (Rail::*)()> pages[] = {{"Calendar", &Rail::calendar_requested},
                                                            {"Projects", &Rail::projects_requested},
                                                            {"Insights", &Rail::insights_requested},
                                                            {"Imports", &Rail::imports_requested}};
  for (const auto& [name, signal] : pages) {
    auto* button = new QToolButton(this);
    button->setText(QString::fromLatin1(name));
    // clicked carries a checked flag; Qt drops it because these signals take no argument.
    connect(button, &QToolButton::clicked, this, signal);
    body()->addWidget(button);
  }
  lists_ = new QVBoxLayout;
  body()->addLayout(lists_);
  auto* add = new QToolButton(this);
  add->setText(QStringLiteral("New List"));
  connect(add, &QToolButton::clicked, this, &Rail::add_requested);
  body()->addWidget(add);
  body()->addStretch(1);
}

// Rebuilds the list rows on each call, while the page buttons and the all-tasks button stay. The
// choice and the counts are stored as given, and current becomes the chosen id or "all".
void Rail::set_genres(const std::vector<Genre>& genres, const std::optional<std::string>& selected_id,
                      const OpenCounts& given) {
  selected = selected_id;
  counts = given;
  current = selected_id.value_or("all");
  // The key without a value holds the number for all tasks, the other keys hold list ids. A
  // missing key counts as 0, so a list named Home without an entry reads "Home  0".
  auto count = [&](const std::optional<std::string>& key) {
    auto it = given.find(key);
    return it == given.end() ? std::int64_t(0) : it->second;
  };
  all_->setText(QStringLiteral("All tasks  %1").arg(count(std::nullopt)));
  clear_layout(lists_);
  rows_.clear();
  for (const auto& g : genres) {
    auto* row = new QToolButton(this);
    row->setText(q(g.name) + QStringLiteral("  %1").arg(count(g.id)));
    const QString id = q(g.id);
    connect(row, &QToolButton::clicked, this, [this, id] { emit genre_selected(id); });
    lists_->addWidget(row);
    rows_.push_back(row);
  }
}

// Turning a page on also drops the chosen list. Turning one off clears current only if that page
// still holds it: after calendar on and then projects off, current is still "calendar", so the
// order in which the window sends these calls does no harm.
void Rail::mark(const std::string& which, bool active) {
  if (active) {
    current = which;
    selected.reset();
  } else if (current == which) {
    current.clear();
  }
}

void Rail::set_insights_active(bool active) { mark("insights", active); }
void Rail::set_calendar_active(bool active) { mark("calendar", active); }
void Rail::set_projects_active(bool active) { mark("projects", active); }
void Rail::set_imports_active(bool active) { mark("imports", active); }
void Rail::set_home(const std::string& view) { home = view; }
void Rail::animate_arrival(const std::string& genre_id) { arrivals.push_back(genre_id); }
std::optional<anim::Shot> Rail::row_shot(const std::string&) { return std::nullopt; }

std::vector<std::string> Rail::row_texts() const {
  std::vector<std::string> out;
  // Rows are skipped once they have been destroyed, so the result can be shorter than the last set
  // of genres.
  for (const auto& row : rows_)
    if (row) out.push_back(row->text().toStdString());
  return out;
}

std::string Rail::all_text() const { return all_->text().toStdString(); }

// ---- Header ---------------------------------------------------------------------------------

Header::Header(QWidget* parent) : SummaryHeaderBase(parent) {
  auto* top = new QHBoxLayout;
  auto* texts = new QVBoxLayout;
  // The title is a list's name, typed on any device: shown as characters, never as markup.
  title_ = new QLabel(this);
  title_->setTextFormat(Qt::PlainText);
  subtitle_ = new QLabel(this);
  subtitle_->setTextFormat(Qt::PlainText);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  top->addLayout(texts, 1);
  gear_ = new QToolButton(this);
  gear_->setText(QStringLiteral("List settings"));
  connect(gear_, &QToolButton::clicked, this, &Header::list_settings_requested);
  search_ = new QToolButton(this);
  search_->setText(QStringLiteral("Search"));
  connect(search_, &QToolButton::clicked, this, &Header::search_requested);
  auto* insights = new QToolButton(this);
  insights->setText(QStringLiteral("Insights"));
  connect(insights, &QToolButton::clicked, this, &Header::insights_requested);
  completed_ = plain_label(QStringLiteral("Completed"), this);
  switch_ = new ToggleSwitch(this);
  for (QWidget* w : {static_cast<QWidget*>(gear_), static_cast<QWidget*>(search_), static_cast<QWidget*>(insights),
                     static_cast<QWidget*>(completed_), static_cast<QWidget*>(switch_)})
    top->addWidget(w);
  body()->addLayout(top);
}

QWidget* Header::list_gear() { return gear_; }
QWidget* Header::search_button() { return search_; }

// Only stores and counts; no label changes here.
void Header::render(const models::OverviewStats& s, const std::vector<Genre>& genres, bool anim, std::int64_t strikes,
                    const std::optional<insights::Insights>& ins) {
  ++renders;
  stats = s;
  genre_ids.clear();
  for (const auto& g : genres) genre_ids.push_back(g.id);
  animate = anim;
  strikes_week = strikes;
  // Kept empty when there are no insights, so a test can tell that from a streak of 0.
  streak = ins ? std::optional<std::int64_t>(ins->streak) : std::nullopt;
  last_insights = ins;
}

void Header::set_completed_visible(bool visible) {
  completed_visible = visible;
  completed_->setVisible(visible);
  switch_->setVisible(visible);
}

// ---- Pages ----------------------------------------------------------------------------------

QWidget* placeholder(QScrollArea* page, const QString& name) {
  QWidget* body = scroll_body(page);
  auto* layout = new QVBoxLayout(body);
  layout->addWidget(plain_label(name, body), 0, Qt::AlignCenter);
  return body;
}

InsightsPage::InsightsPage(QWidget* parent) : InsightsViewBase(parent) {
  placeholder(this, QStringLiteral("Insights"));
}

void InsightsPage::set_history(const std::vector<Task>& tasks, const std::vector<Genre>&,
                               const std::set<std::string>&) {
  // Only the number of tasks is kept, not the tasks themselves.
  history_size = tasks.size();
}

void InsightsPage::render(const models::OverviewStats& s, const insights::Insights& ins, const std::vector<Genre>&,
                          std::int64_t, bool anim) {
  ++renders;
  stats = s;
  streak = ins.streak;
  animate = anim;
}

ProjectsPage::ProjectsPage(QWidget* parent) : ProjectsViewBase(parent) {
  placeholder(this, QStringLiteral("Projects"));
}

void ProjectsPage::render(const std::vector<Task>& tasks, const GenreMap&, bool hide) {
  ++renders;
  task_count = tasks.size();
  hide_completed = hide;
}

CalendarPage::CalendarPage(QWidget* parent) : CalendarViewBase(parent) {
  // Rounds the local wall time down to the start of its day, so 14:30 gives the same anchor as
  // 08:00 on that date.
  anchor = Day(date::floor<date::days>(timefmt::now_local().wall));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(plain_label(QStringLiteral("Calendar"), this), 0, Qt::AlignCenter);
}

void CalendarPage::render(const corebridge::Json& d, const GenreMap&, const std::map<std::string, std::string>& notes) {
  ++renders;
  data = d;
  note_count = notes.size();
}

// Modes other than WEEK and MONTH are ignored without a signal.
void CalendarPage::set_mode(const std::string& m) {
  if (m != calendar_view::WEEK && m != calendar_view::MONTH) return;
  // Comes before the check for an unchanged mode, so the switch is set to the mode even when
  // nothing else has to happen.
  set_switch_value(m);
  if (m == mode) return;
  // Assigned before the signals go out, so a slot that reads mode finds the new one.
  mode = m;
  _update_tooltips();
  emit mode_changed(q(m));
  emit view_changed();
}

ImportsPage::ImportsPage(imports::ImportsController* c, QWidget* parent) : ImportsViewBase(parent), controller_(c) {
  placeholder(this, QStringLiteral("Imports"));
}

// During a run the request is only remembered; outside one it counts at once.
void ImportsPage::render() {
  if (hold_ > 0) pending_ = true;
  else ++renders;
}

// Runs an action with renders held back and returns false if it ended in a ValueError, which is
// shown as a notice. Runs may nest: an inner one ends with hold_ still at 1 and counts nothing,
// and the outer one counts a single render at the end. An action that calls render three times
// therefore raises renders by one, as does an action that calls it not at all.
bool ImportsPage::run(const std::function<void()>& action) {
  bool done = true;
  {
    // Released on every path, an error passing on included.
    struct Hold {
      ImportsPage& page;
      explicit Hold(ImportsPage& p) : page(p) { ++page.hold_; }
      ~Hold() { --page.hold_; }
    } hold(*this);
    try {
      action();
    } catch (const orvane_core::ValueError& e) {
      // The hold is still in force here, so a render asked for while the notice is up is held back
      // too.
      imports_view::_notice(window(), QString::fromUtf8(e.what()));
      done = false;
    } catch (...) {
      // The hold has not been released yet in this handler, so 1 means the outermost run. An inner
      // run leaves the request for the outer one to settle. The exchange comes before the
      // visibility test, so a hidden page drops the request rather than keeping it for a later
      // run.
      if (hold_ == 1 && std::exchange(pending_, false) && isVisible()) ++renders;
      throw;
    }
  }
  // Reached after success and after a ValueError alike; other errors have left through the
  // rethrow.
  if (hold_ == 0) {
    pending_ = false;
    ++renders;
  }
  return done;
}

void UpdateController::set_critical(bool on) {
  critical = on;
  // Sent on each call, even when the value did not change.
  emit critical_changed(on);
}

void TaskList::drop_cards() {
  ++drops;
  // Notes the theme in force at the moment of the call, so a test can check whether the cards were
  // dropped before or after a theme change.
  dropped_in_theme = theme::active_theme().toStdString();
  invalidate();
}

Spotlight::Spotlight(QWidget* parent, SpotlightSources given) : SpotlightBase(parent), sources(std::move(given)) {
  // An explicit hide keeps Qt from showing the overlay together with its parent.
  hide();
}

void Spotlight::toggle() {
  ++toggles;
  // isHidden looks at the widget's own state. isVisible would also be false while the window is
  // not shown, and a second toggle there would then never close the overlay.
  if (!isHidden()) {
    hide();
    return;
  }
  // Measured at each opening, so the overlay covers a window that was resized while it was closed.
  // raise() then puts it above its siblings.
  if (parentWidget()) setGeometry(parentWidget()->rect());
  show();
  raise();
}

// Keeps the options it was opened with for a test to read. None of them changes what is drawn, and
// Done accepts the dialog.
SettingsSheet::SettingsSheet(QWidget* parent, settings_dialog::SettingsOptions opened)
    : SettingsDialogBase(parent), options(std::move(opened)) {
  setWindowTitle(QStringLiteral("Settings"));
  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel(QStringLiteral("Settings"), this);
  note->setTextFormat(Qt::PlainText);
  layout->addWidget(note);
  auto* done = new QPushButton(QStringLiteral("Done"), this);
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(done, 0, Qt::AlignRight);
}

}  // namespace stand_ins
