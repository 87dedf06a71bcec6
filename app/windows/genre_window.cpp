// The list window's construction and wiring, its one render routine, what keeps it current, and
// its close with the place it records.
#include "windows/genre_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "look/anim.h"
#include "look/task_motion.h"
#include "look/theme.h"
#include "rules/insights.h"
#include "rules/stats.h"
#include "rules/timefmt.h"
#include "shell/guarded_connect.h"
#include "views/tasks/task_list_overdue.h"
#include "widgets/button_keys.h"
#include "widgets/key_hand_back.h"
#include "widgets/overview.h"
#include "widgets/plain.h"
#include "widgets/style_sheet.h"
#include "widgets/toast.h"
#include "windows/id_sets.h"
#include "windows/main_window_parts.h"
#include "windows/window_place.h"
#include "windows/window_saves.h"

namespace genre_window {

using guarded::guarded_connect;

namespace {

std::string id_of(const QString& text) { return text.toStdString(); }

// A stored edge or size as far as Qt takes one, so no sum of them leaves an int.
int place_value(std::int64_t v, std::int64_t least) {
  return static_cast<int>(std::clamp<std::int64_t>(v, least, QWIDGETSIZE_MAX));
}

std::int64_t bucket_value(const models::OverviewStats& stats, const std::string& genre_id, const char* key) {
  const auto bucket = stats.by_genre.find(genre_id);
  if (bucket == stats.by_genre.end()) return 0;
  const auto found = bucket->second.find(key);
  return found == bucket->second.end() ? 0 : found->second;
}

}  // namespace

GenreWindow::GenreWindow(store::Store& store, std::string genre_id, board::ColumnParts views)
    : GenreWindowBase(nullptr), store_(store), genre_id_(std::move(genre_id)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
  resize(WIDTH, HEIGHT);
  _build(views);
  _connect();
  key_hand_back::keep(this);
  button_keys::press_only_plain_space();
  refresh(true);
  anim::fade_in(centralWidget());
  _restore_geometry();
}

GenreWindow::~GenreWindow() {
  // Its flush of waiting ticks fires store signals, which must still find every view.
  delete motion_;
  motion_ = nullptr;
}

board::ColumnParts GenreWindow::default_views() {
  // The cards wear their list's stripe, as the main window's do; a board column wears it itself.
  return {&main_window::window_task_list, &main_window::column_composer};
}

void GenreWindow::_build(const board::ColumnParts& views) {
  auto* central = new QWidget;
  setCentralWidget(central);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(MARGIN, MARGIN, MARGIN, MARGIN);
  layout->setSpacing(SPACING);

  auto* header = new QHBoxLayout;
  header->setSpacing(SPACING);
  title_mark_ = new QFrame;
  title_mark_->setFixedSize(MARK_WIDTH, MARK_HEIGHT);
  header->addWidget(title_mark_, 0, Qt::AlignVCenter);
  // List names come from other devices too: never read as markup.
  title_label_ = new QLabel;
  title_label_->setTextFormat(Qt::PlainText);
  header->addWidget(title_label_);
  header->addStretch(1);
  layout->addLayout(header);

  meta_ = new QLabel;
  meta_->setTextFormat(Qt::PlainText);
  layout->addWidget(meta_);
  overview_ = new OverviewCard(nullptr, {.compact = true});
  layout->addWidget(overview_);
  composer_ = views.composer();
  composer_->take_tab_stop();
  layout->addWidget(composer_);
  tasks_ = views.tasks();
  tasks_->delete_buttons = true;
  tasks_->take_tab_in();
  motion_ = new task_motion::TaskMotion(this, store_);
  layout->addWidget(tasks_, 1);
  toast_ = new Toast(central);

  overdue_timer_ = new QTimer(this);
  overdue_timer_->setSingleShot(true);
}

void GenreWindow::_connect() {
  using views::TaskListViewBase;
  // A task not kept goes back into the composer, so nothing typed is lost.
  guarded_connect(composer_, &views::TaskComposerBase::submitted, this,
                  [this](const project_dialogs::TaskValues& values) {
                    const QPointer<GenreWindow> self(this);
                    if (!_create_task(values) && self) composer_->give_back(values);
                  });
  auto* list = tasks_;
  guarded_connect(list, &TaskListViewBase::toggled, this, [this](const QString& id, bool done) {
    if (!_save(done ? QStringLiteral("Couldn't complete the task") : QStringLiteral("Couldn't reopen the task"),
               [&] { motion_->toggle(id_of(id), done); }))
      window_saves::show_stored_ticks(*this, id_of(id));
  });
  guarded_connect(list, &TaskListViewBase::edit_requested, this, [this](const QString& id) { edit_task(id_of(id)); });
  guarded_connect(list, &TaskListViewBase::delete_requested, this,
                  [this](const QString& id) { delete_task(id_of(id)); });
  guarded_connect(list, &TaskListViewBase::reschedule_requested, this, [this](const QString& id) {
    _save(QStringLiteral("Couldn't reschedule the task"), [&] { store_.reschedule_one_week(id_of(id)); });
  });
  guarded_connect(list, &TaskListViewBase::plan_project_requested, this,
                  [this](const QString& id) { plan_project(id_of(id)); });
  guarded_connect(list, &TaskListViewBase::unproject_requested, this,
                  [this](const QString& id) { make_regular(id_of(id)); });
  tasks_->drop_genre_id = genre_id_;
  guarded_connect(list, &TaskListViewBase::move_requested, this,
                  [this](const QString& task, const QString& genre) { move_task(id_of(task), id_of(genre)); });
  // A tick saved after its pause that the library refused shows as refused, not as done.
  guarded_connect(motion_, &task_motion::TaskMotion::tick_failed, this,
                  [this](const QString& task_id, const QString& error_message) {
                    _show_save_failure(QStringLiteral("Couldn't complete the task"), error_message.toStdString());
                    window_saves::show_stored_ticks(*this, task_id.toStdString());
                  });

  // The window's own keys, while it is the active window.
  const std::pair<const char*, std::function<void()>> keys[] = {{"Ctrl+Z", [this] { undo(); }},
                                                                {"Ctrl+Shift+Z", [this] { redo(); }},
                                                                {"Ctrl+Y", [this] { redo(); }},
                                                                {"Ctrl+N", [this] { add_task(); }},
                                                                {"Ctrl+W", [this] { close(); }}};
  for (const auto& [text, action] : keys) {
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(text)), this);
    guarded_connect(shortcut, &QShortcut::activated, this, action);
  }

  guarded_connect(overdue_timer_, &QTimer::timeout, this, [this] { refresh(false); });
  guarded_connect(&store_, &store::Store::changed, this, &GenreWindow::_on_store_changed);
  guarded_connect(&store_, &store::Store::preferences_changed, this, &GenreWindow::take_preferences);
}

#ifndef Q_OS_MACOS
void GenreWindow::paintEvent(QPaintEvent*) { theme::paint_window_background(this); }
#endif

void GenreWindow::refresh(bool animate_rings) {
  if (closed_) return;
  // The lists the composer offers hold this one: one read for both.
  const std::vector<models::Genre> genres = store_.genres();
  const auto genre = std::find_if(genres.begin(), genres.end(), [&](const models::Genre& g) { return g.id == genre_id_; });
  if (genre == genres.end()) {
    // The close records the window as not open and tells the owner.
    close();
    return;
  }
  const QString name = QString::fromStdString(genre->name);
  setWindowTitle(name + QStringLiteral(" \u00B7 Orvane"));
  title_label_->setText(name);
  // Restyled at every refresh for the theme applied last; an unchanged sheet costs nothing.
  const theme::ColorVars& colors = theme::colors();
  const QString color = plain::sheet_color(QString::fromStdString(genre->color), theme::current_tokens().accent);
  widgets::set_style_sheet(title_mark_,
                           QStringLiteral("background: %1; border: none; border-radius: 2px;").arg(color));
  widgets::set_style_sheet(
      title_label_,
      QStringLiteral("color: %1; font-size: 22px; font-weight: 700; background: transparent;").arg(colors.TEXT));
  widgets::set_style_sheet(meta_, QStringLiteral("color: %1; font-size: 13px;").arg(colors.TEXT_MUTED));

  const std::vector<models::Task> list_tasks = store_.tasks(genre_id_);
  const std::vector<models::Task> all_tasks = store_.tasks();
  const std::optional<std::int64_t> due_in = task_list::next_overdue_ms(list_tasks);
  if (due_in) overdue_timer_->start(static_cast<int>(*due_in));
  else overdue_timer_->stop();

  const id_sets::IdSet excluded = id_sets::read(store_, id_sets::WEEK_EXCLUDED_KEY);
  // The list's tasks written once for its overview and its insights.
  const stats::StatsTasks list_lean = stats::stats_tasks(list_tasks);
  const models::OverviewStats stats = stats::compute_overview_from(list_lean, std::nullopt, excluded);
  const std::string dot = " \u00B7 ";
  meta_->setText(QString::fromStdString(
      timefmt::format_hours(stats.remaining_today_minutes) + " required today" + dot +
      timefmt::format_hours(bucket_value(stats, genre_id_, "week_remaining")) + " this week" + dot +
      timefmt::format_hours(bucket_value(stats, genre_id_, "all_remaining")) + " remaining"));

  composer_->set_context(genres, genre_id_, true);
  // A list window shows its completed tasks whatever the main window hides.
  // The list holds the listing's own tasks, not the copy the figures are worked from.
  tasks_->set_shared_tasks(store_.listing().tasks_of(genre_id_), views::GenreMap{{genre_id_, *genre}},
                    views::TaskListOptions{false, false, highlight_id_, false});

  // Every insight is the list's but the day streak, which is the person's across all lists.
  insights::Insights ins = insights::compute_insights_from(list_lean, list_tasks, genres, std::nullopt, excluded);
  ins.streak = insights::compute_insights_from(stats::stats_tasks(all_tasks, list_lean.week_start), all_tasks, genres,
                                               std::nullopt, excluded)
                   .streak;
  overview_->render(stats, {*genre}, animate_rings, 0, ins);
}

void GenreWindow::_on_store_changed() {
  if (suppress_refresh_) return;
  refresh(false);
}

void GenreWindow::take_preferences(const QStringList& keys) {
  // The push length renames the cards' Push pills; the week's start and the lists left out of
  // the week move the figures. The rest is the main window's.
  if (keys.contains(QStringLiteral("push_days"))) invalidate_day();
  else if (keys.contains(QStringLiteral("week_start")) || keys.contains(QStringLiteral("week_excluded_lists")))
    refresh(false);
}

void GenreWindow::invalidate_day() {
  tasks_->invalidate();
  refresh(true);
}

void GenreWindow::apply_theme() {
  composer_->apply_theme();
  tasks_->invalidate();
  overview_->apply_theme();
  refresh(false);
}

void GenreWindow::_restore_geometry() {
  const std::optional<models::Genre> genre = store_.genre(genre_id_);
  if (!genre || !genre->win_x || !genre->win_y || !genre->win_w || !genre->win_h) return;
  const QRect place(place_value(*genre->win_x, -QWIDGETSIZE_MAX), place_value(*genre->win_y, -QWIDGETSIZE_MAX),
                    place_value(*genre->win_w, 0), place_value(*genre->win_h, 0));
  // A place on a screen no longer there (or never reachable) would open the window out of sight:
  // the window stays unplaced, and its opener puts it beside the main window.
  const QRect shown(place.topLeft(), place.size().expandedTo(minimumSize()));
  if (window_place::on_a_screen(shown, window_place::screen_areas())) setGeometry(place);
}

void GenreWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    close();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void GenreWindow::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    // The person's close keeps the window closed at the next start; the program's keeps it open
    // while its list exists. A write the library refuses is logged, and the close goes on.
    guarded::run([&] {
      const QRect g = geometry();
      const bool open = !event->spontaneous() && store_.genre(genre_id_).has_value();
      store_.set_genre_window(genre_id_, open,
                              std::vector<double>{double(g.x()), double(g.y()), double(g.width()), double(g.height())});
    });
    emit closed(QString::fromStdString(genre_id_));
  }
  QMainWindow::closeEvent(event);
  event->accept();
}

Factory default_factory() {
  return [](store::Store& store, const std::string& genre_id) -> GenreWindowBase* {
    return new GenreWindow(store, genre_id);
  };
}

}  // namespace genre_window
