// The one render routine and what keeps it current: store changes, the day, the overdue timer
// and the Dock rings.
#include <QLabel>
#include <QTimer>

#include <any>
#include <chrono>
#include <set>

#include "cloud/sign_in/profile.h"
#include "rules/insights.h"
#include "rules/projects.h"
#include "rules/stats.h"
#include "rules/timefmt.h"
#include "rules/timefmt_order.h"
#include "rules/week_calendar.h"
#include "seam/corebridge_json.h"
#include "system/prefs.h"
#include "views/calendar/calendar_labels.h"
#include "views/tasks/task_board.h"
#include "views/tasks/task_list_overdue.h"
#include "widgets/switch.h"
#include "shell/guarded_connect.h"
#include "windows/id_sets.h"
#include "windows/main_window.h"
#include "windows/listing_views.h"

namespace main_window {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

date::year_month_day today() { return date::year_month_day(date::floor<date::days>(timefmt::now_local().wall)); }

using window_figures::all_figures;
using window_figures::open_counts_of;

}  // namespace

store::Store::ListingWork MainWindow::_listing_work() {
  return [inputs = window_figures::Inputs{{}, _week_excluded_lists(), prefs::current_week_start()},
          board = _showing_board()](const std::vector<models::Genre>& genres,
                                    const std::vector<models::TaskPtr>& tasks) -> std::any {
    window_figures::Inputs asked = inputs;
    asked.genres = genres;
    WorkedListing out{window_figures::work_out(tasks, std::move(asked)), {}, std::nullopt};
    // The board holds the listing's own tasks; the pages that keep tasks of their own, copies.
    if (board) out.by_list = board::group_by_list(std::vector<models::TaskPtr>(tasks), out.figures.due_ranks);
    else out.tasks = models::copies_of(tasks);
    return out;
  };
}

bool MainWindow::_showing_board() const {
  const bool other_page = insights_active_ || projects_active_ || imports_active_ || calendar_active_;
  return !other_page && !selected_genre_id_ && board_->layout_mode() != "list";
}

bool MainWindow::_shown_views_hold_drawn() const {
  return _showing_board() ? board_->holds_drawn() : tasks_->holds_drawn();
}

std::array<double, 3> ring_fractions(const models::OverviewStats& stats) {
  const double day = stats.today.total_count == 0 ? 100.0 : static_cast<double>(stats.today.percent());
  return {day / 100.0, static_cast<double>(stats.week.percent()) / 100.0,
          static_cast<double>(stats.month.percent()) / 100.0};
}

void MainWindow::refresh(bool animate_rings) {
  // Taken first, with the version of the listing it was worked out over.
  store::Store::PrimedWork primed = store_._take_primed_work();
  const store_listing::Listing& listing = store_.listing();
  // Every view takes in the whole listing: whatever changed before now is shown.
  store_.listing_change_since(listing_version_);
  awaited_figures_ = 0;
  std::vector<models::Genre> genres = listing.genres;
  if (selected_genre_id_ && !selected_genre_id_->empty()) {
    const bool present = std::any_of(genres.begin(), genres.end(),
                                     [&](const models::Genre& g) { return g.id == *selected_genre_id_; });
    if (!present) selected_genre_id_.reset();
  }
  if (_render_from_kept(primed, animate_rings)) return;
  const bool insights_mode = insights_active_, projects_mode = projects_active_, imports_mode = imports_active_,
             calendar_mode = calendar_active_;
  const bool other_page = insights_mode || projects_mode || imports_mode || calendar_mode;
  const bool list_page = selected_genre_id_.has_value() && !other_page;
  const bool flat_list = !selected_genre_id_ && board_->layout_mode() == "list";
  const bool showing_board = !selected_genre_id_ && !flat_list;
  const bool board_page = _showing_board();
  const std::optional<std::string> highlight = highlight_id_;
  // Worked out over the listing as it stood a moment ago, the listing itself unless something was
  // written since (an edit made while the merge's worker read): that is taken in after it as a
  // change, on the board; any other page then reads the tasks whole.
  const bool written_since = primed.version != listing_version_;
  auto* worked_listing = std::any_cast<WorkedListing>(&primed.worked);
  if (written_since && !(board_page && worked_listing && worked_listing->by_list)) worked_listing = nullptr;
  const IdSet excluded = _week_excluded_lists();
  // Worked out by the merge over these very tasks: the due ranks, and the figures of every list
  // when made from the same week start and lists, on the same day. They stand as they stood a
  // moment ago, and the overdue timer counts from that moment, so a due passed since turns them
  // over at once.
  const window_figures::Figures* worked_figures =
      worked_listing && !list_page && _figures_current(worked_listing->figures, _render_frame())
          ? &worked_listing->figures
          : nullptr;
  // Without the board taking them, nothing of an older listing may stand.
  if (written_since && !worked_figures) worked_listing = nullptr;
  // The board takes the worker's lists as they are. The figures are worked out over the listing's
  // own tasks; only the pages that keep tasks of their own read them whole.
  std::optional<views::TasksByList> board_lists;
  std::vector<models::Task> all_tasks;
  const std::vector<models::TaskPtr>& every = listing.all();
  if (worked_listing && worked_figures && worked_listing->by_list && board_page)
    board_lists = std::move(worked_listing->by_list);
  else if (other_page)
    all_tasks = worked_listing && !worked_listing->by_list ? std::move(worked_listing->tasks) : listing.copies();
  const bool board_from_worker = board_lists.has_value();

  const views::OpenCounts open_counts =
      worked_listing ? worked_listing->figures.open_counts : open_counts_of(models::pointers_to(every));
  rail_->set_genres(genres, selected_genre_id_, open_counts);
  views::GenreMap genre_map;
  for (const auto& g : genres) genre_map.emplace(g.id, g);
  _show_page_widgets(genres);

  if (projects_mode) projects_view_->render(all_tasks, genre_map, hide_completed_);
  if (imports_mode) imports_view_->render();
  if (calendar_mode) {
    const week_calendar::CalendarOptions ask{calendar_view_->anchor, false, std::nullopt};
    const corebridge::Json shown = calendar_view_->mode == calendar_view::MONTH ? week_calendar::calendar_month(all_tasks, ask)
                                                                   : week_calendar::calendar_week(all_tasks, ask);
    std::map<std::string, std::string> notes;
    for (const auto& t : all_tasks) notes[t.id] = t.description;
    calendar_view_->render(shown, genre_map, notes);
  }

  // The figures first, from the listing as it stands.
  const timefmt::AwareDateTime counted_at = worked_figures ? worked_figures->at : timefmt::now_local();
  const std::optional<std::int64_t> next_overdue_ms =
      board_lists ? worked_figures->next_overdue_ms : task_list::next_overdue_ms(every, counted_at);
  _arm_overdue_timer(next_overdue_ms, counted_at);
  // Every task written once for the overview, the insights and the rings alike.
  const stats::StatsTasks all_lean = worked_figures ? stats::StatsTasks{} : stats::stats_tasks(every);
  // Every list's overview and insights from one reading of the tasks; a list page's overview
  // counts its own tasks.
  const insights::OverviewAndInsights all = worked_figures ? worked_figures->figures
                                                           : all_figures(all_lean, every, genres, std::nullopt, excluded);
  const std::optional<insights::OverviewAndInsights> own =
      list_page ? std::optional(window_figures::list_figures(listing.tasks_of(selected_genre_id_), genres, std::nullopt,
                                                                excluded, all_lean.week_start))
                : std::nullopt;
  const insights::OverviewAndInsights& figures = own ? *own : all;
  const models::OverviewStats& stats = figures.overview;
  std::vector<models::Genre> overview_genres;
  if (list_page) {
    for (const auto& g : genres)
      if (g.id == *selected_genre_id_) overview_genres.push_back(g);
  } else {
    overview_genres = genres;
  }
  const insights::Insights& ins = all.insights;
  insights::Insights header_insights = figures.insights;
  header_insights.streak = ins.streak;
  const std::int64_t strikes_week = store_.strikes_this_week();

  const std::int64_t completed_all =
      board_lists ? worked_figures->completed
                  : std::count_if(every.begin(), every.end(), [](const auto& t) { return t->completed; });
  // Kept for the pages drawn from them later: the board taken back, a list's page.
  if (worked_figures) {
    auto kept = std::make_shared<window_figures::Figures>(*worked_figures);
    kept->due_ranks = {};  // the board's, taken below
    latest_figures_ = std::move(kept);
  } else {
    auto made = std::make_shared<window_figures::Figures>();
    made->inputs = window_figures::Inputs{genres, excluded, all_lean.week_start, std::nullopt};
    made->at = counted_at;
    made->figures = all;
    made->open_counts = open_counts;
    made->next_overdue_ms = next_overdue_ms;
    made->completed = completed_all;
    latest_figures_ = std::move(made);
  }
  figures_version_ = worked_figures ? primed.version : listing_version_;
  list_figures_ = own;

  if (!other_page) {
    if (showing_board) {
      const IdSet hidden = _hidden_board_lists();
      std::vector<models::Genre> board_genres;
      for (const auto& g : genres)
        if (!hidden.count(g.id)) board_genres.push_back(g);
      // The board holds the listing's own tasks.
      if (board_lists)
        board_->set_board_by_list(board_genres, std::move(*board_lists), hide_completed_, highlight);
      else
        board_->set_shared_board(board_genres, listing.all(), hide_completed_, highlight,
                          worked_listing ? worked_listing->figures.due_ranks : views::DueRanks());
    } else if (flat_list) {
      const IdSet hidden = _hidden_board_lists();
      std::vector<models::TaskPtr> shown;
      for (const auto& t : listing.all())
        if (!hidden.count(t->genre_id)) shown.push_back(t);
      tasks_->set_shared_tasks(std::move(shown), genre_map, views::TaskListOptions{true, hide_completed_, highlight, true});
    } else {
      tasks_->set_shared_tasks(listing.tasks_of(selected_genre_id_), genre_map,
                        views::TaskListOptions{false, hide_completed_, highlight, false});
    }
  }

  overview_->render(stats, overview_genres, animate_rings, strikes_week, header_insights);

  std::optional<models::OverviewStats> overall;
  if (insights_mode) {
    // The insights page counts every list, as the header already did just above.
    overall = stats;
    insights_view_->set_history(all_tasks, genres, excluded);
    insights_view_->render(*overall, ins, genres, strikes_week, animate_rings);
  }
  // The header's numbers of every list are the rings' numbers too: the same tasks, the same
  // lists left out of the week.
  _report_rings(stats::StatsTasks{}, excluded, all.overview);

  _show_completed_count(completed_all);
  _show_title(stats, genres);
  rendered_frame_ = _render_frame();
  if (showing_board) {
    board_frame_ = rendered_frame_;
    board_version_ = board_from_worker && written_since ? primed.version : listing_version_;
  }
  if (board_from_worker && written_since) {
    listing_version_ = primed.version;
    refresh_changes();
  }
  // The worker follows what was drawn here, so that its next ask sends only what comes after (one
  // that fell behind the kept changes would send every task, and need every task's place).
  _ask_figures(false);
  _give_back_heap_soon(listing.all().size());
}

void MainWindow::_show_page_widgets(const std::vector<models::Genre>& genres) {
  const bool insights_mode = insights_active_, projects_mode = projects_active_, imports_mode = imports_active_,
             calendar_mode = calendar_active_;
  const bool other_page = insights_mode || projects_mode || imports_mode || calendar_mode;
  const bool list_page = selected_genre_id_.has_value() && !other_page;
  const bool showing_board = !selected_genre_id_ && board_->layout_mode() != "list";
  composer_->set_context(genres, selected_genre_id_, selected_genre_id_.has_value());
  rail_->set_insights_active(insights_mode);
  rail_->set_calendar_active(calendar_mode);
  rail_->set_projects_active(projects_mode);
  rail_->set_imports_active(imports_mode);

  insights_view_->setVisible(insights_mode);
  projects_view_->setVisible(projects_mode);
  imports_view_->setVisible(imports_mode);
  calendar_view_->setVisible(calendar_mode);
  board_->setVisible(_showing_board());
  tasks_->setVisible(!showing_board && !other_page);
  tasks_->drop_genre_id = list_page ? selected_genre_id_ : std::nullopt;
  composer_->setVisible((!showing_board && !other_page) || calendar_mode);

  _show_header_mode();
  overview_->list_gear()->setVisible(list_page);
  overview_->search_button()->setVisible(!selected_genre_id_ && !other_page);
  hide_switch_->blockSignals(true);
  hide_switch_->setChecked(hide_completed_);
  hide_switch_->blockSignals(false);
}

void MainWindow::_show_header_mode() {
  const bool other_figures = insights_active_ || imports_active_;
  overview_->set_mode(views::HeaderMode{other_figures, show_stats_bar_, calendar_active_});
  overview_->set_completed_visible(!(other_figures || calendar_active_));
}

void MainWindow::_show_title(const models::OverviewStats& stats, const std::vector<models::Genre>& genres) {
  const std::string day = timefmt::strftime(timefmt::now_local(), "%A, %B %-d");
  const std::string dot = " \u00B7 ";
  std::string title, subtitle;
  if (calendar_active_) {
    title = "Calendar", subtitle = day;
  } else if (imports_active_) {
    title = "Imports", subtitle = day;
  } else if (projects_active_) {
    title = "Projects", subtitle = day + dot + "each project's sessions, in order";
  } else if (insights_active_) {
    title = "Insights", subtitle = day + dot + "how you're doing, and how you're trending";
  } else {
    if (!selected_genre_id_) {
      title = "All tasks";
    } else {
      const auto g = std::find_if(genres.begin(), genres.end(),
                                  [&](const models::Genre& x) { return x.id == *selected_genre_id_; });
      title = g == genres.end() ? "List" : g->name;
    }
    subtitle = _work_subtitle(stats, !selected_genre_id_);
  }
  view_title_->setText(q(title));
  view_subtitle_->setText(q(subtitle));
}

std::string MainWindow::greeting() {
  const std::string name = profile::name(store_);
  return name.empty() ? std::string() : "Hello " + name;
}

MainWindow::RenderFrame MainWindow::_render_frame() {
  RenderFrame f;
  f.insights = insights_active_;
  f.projects = projects_active_;
  f.imports = imports_active_;
  f.calendar = calendar_active_;
  f.selected = selected_genre_id_;
  f.layout = board_->layout_mode();
  f.week_start = prefs::current_week_start();
  f.day = timefmt::strftime(timefmt::now_local(), "%F");
  f.hide_completed = hide_completed_;
  f.hidden = _hidden_board_lists();
  f.excluded = _week_excluded_lists();
  return f;
}

void MainWindow::_on_store_changed() {
  if (suppress_refresh_) return;
  refresh_changes();
}

void MainWindow::refresh_changes() {
  const store_listing::Listing& listing = store_.listing();
  std::uint64_t seen = listing_version_;
  const store_listing::Change change = store_.listing_change_since(seen);
  if (!change.whole && _refresh_changed(listing, change)) {
    listing_version_ = seen;
    return;
  }
  refresh(false);
}

bool MainWindow::_refresh_changed(const store_listing::Listing& listing, const store_listing::Change& change) {
  // The page the last render drew, in the frame it drew it in.
  if (!rendered_frame_ || *rendered_frame_ != _render_frame() || !_shown_views_hold_drawn()) return false;
  if (rendered_frame_->insights || rendered_frame_->projects || rendered_frame_->imports || rendered_frame_->calendar)
    return false;
  if (selected_genre_id_) return _refresh_list_page(listing, change);
  if (board_->layout_mode() == "list") return false;
  if (change.empty()) return true;
  if (!_update_board(listing, change)) return false;
  board_version_ = listing_version_;
  if (change.genres) composer_->set_context(listing.genres, selected_genre_id_, false);
  // Every figure over all tasks comes back from the worker, in a moment.
  _ask_figures();
  return true;
}

bool MainWindow::_update_board(const store_listing::Listing& listing, const store_listing::Change& change) {
  if (!board_frame_) return false;
  const IdSet& hidden = board_frame_->hidden;
  std::vector<models::Genre> board_genres;
  for (const auto& g : listing.genres)
    if (!hidden.count(g.id)) board_genres.push_back(g);
  const auto tasks_of = [&](const std::string& genre_id) { return listing.tasks_of(genre_id); };
  return board_->update_lists(board_genres, list_changes(change), tasks_of, hide_completed_, highlight_id_);
}

void MainWindow::_ask_figures(bool shown) {
  if (!shown && (!figures_ || !figures_asked_version_ || *figures_asked_version_ == store_.kept_listing_version()))
    return;
  if (!figures_) {
    figures_ = new window_figures::Worker(this);
    guarded::guarded_connect(figures_, &window_figures::Worker::ready, this,
                    [this](std::uint64_t number, const std::shared_ptr<const window_figures::Figures>& figures) {
                      _show_figures(number, figures);
                    });
  }
  const bool other_page = insights_active_ || projects_active_ || imports_active_ || calendar_active_;
  const std::optional<std::string> list_id = other_page ? std::nullopt : selected_genre_id_;
  // Every caller has just brought the listing up to date and drawn in the frame it checked: no
  // command here, which would wait for a merge's step.
  const store_listing::Listing& listing = store_.kept_listing();
  const std::uint64_t version = store_.kept_listing_version();
  const RenderFrame frame = rendered_frame_ ? *rendered_frame_ : _render_frame();
  // What was written since the last ask, so that the worker's tally takes only that.
  std::optional<store_listing::Change> change;
  if (figures_asked_version_) change = store_.kept_change_since(*figures_asked_version_);
  // A worker too far behind to follow sends every task at the next ask that shows.
  if (!shown && change->whole) return;
  figures_asked_version_ = version;
  window_figures::AllPlaces places;
  if (figures_->wants_places(change)) places = _all_places(listing);
  const std::uint64_t number = figures_->ask(
      listing.tasks, window_figures::Inputs{listing.genres, frame.excluded, frame.week_start, list_id},
      std::move(change), std::move(places));
  // A waiting ask this one took the place of would never answer: this one's answer shows then.
  if (!shown && !awaited_figures_) return;
  awaited_figures_ = number;
  awaited_figures_version_ = version;
}

window_figures::AllPlaces MainWindow::_all_places(const store_listing::Listing& listing) {
  if (!listing.read_places || listing.read_places->at == listing.at) return {listing.read_places, std::nullopt};
  // Those read with the listing and what was written since; gathered when that is no longer kept.
  std::uint64_t read_at = listing.read_places->at;
  store_listing::Change since = store_.kept_change_since(read_at);
  if (since.whole || !since.placed()) return {listing.gathered_places(), std::nullopt};
  return {listing.read_places, std::move(since)};
}

void MainWindow::_show_figures(std::uint64_t number, const std::shared_ptr<const window_figures::Figures>& figures) {
  // An older ask, one a whole render has overtaken, or one that failed: the next one shows.
  if (number != awaited_figures_ || !figures) return;
  awaited_figures_ = 0;
  latest_figures_ = figures;
  figures_version_ = awaited_figures_version_;
  if (figures->inputs.list_id) {
    if (figures->inputs.list_id != selected_genre_id_ || !figures->list) return;
    list_figures_ = figures->list;
    return _show_list_header(*figures->list, *figures, false);
  }
  _show_all_figures(*figures, false);
}

void MainWindow::_show_all_figures(const window_figures::Figures& figures, bool animate_rings) {
  const store_listing::Listing& listing = store_.kept_listing();
  const models::OverviewStats& stats = figures.figures.overview;
  rail_->set_genres(listing.genres, selected_genre_id_, figures.open_counts);
  overview_->render(stats, listing.genres, animate_rings, store_.strikes_this_week(), figures.figures.insights);
  _report_rings(stats::StatsTasks{}, figures.inputs.excluded, stats);
  _show_completed_count(figures.completed);
  _arm_overdue_timer(figures.next_overdue_ms, figures.at);
  _show_title(stats, listing.genres);
}

void MainWindow::_show_completed_count(std::int64_t count) {
  completed_label_->setText(hide_completed_ ? QStringLiteral("%1 Completed").arg(count) : QStringLiteral("Completed"));
  overview_->set_completed_count(count);
}

std::string MainWindow::_work_subtitle(const models::OverviewStats& stats, bool greet) {
  const std::string day = timefmt::strftime(timefmt::now_local(), "%A, %B %-d");
  const std::string dot = " \u00B7 ";
  const std::string summary = std::to_string(stats.open_count) + " open" + dot +
                              timefmt::format_hours(stats.all_time.remaining_minutes) + " of work";
  const std::string hello = greet ? greeting() : std::string();
  return (hello.empty() ? "" : hello + dot) + day + dot + summary;
}

void MainWindow::invalidate_day(const std::optional<date::year_month_day>& previous_day) {
  tasks_->invalidate();
  for (const auto& [id, column] : board_->columns()) column->tasks()->invalidate();
  if (previous_day && calendar_view_->anchor == *previous_day) calendar_view_->anchor = today();
  // What turned overdue since shows in every figure: none kept stands (the cards, invalidated
  // above, are drawn whole).
  latest_figures_.reset();
  refresh(true);
}

void MainWindow::_arm_overdue_timer(const std::optional<std::int64_t>& next_overdue_ms,
                                    const timefmt::AwareDateTime& counted_at) {
  if (!next_overdue_ms) return overdue_timer_->stop();
  const auto since = timefmt::now_local().instant() - counted_at.instant();
  const std::int64_t left = *next_overdue_ms - std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  overdue_timer_->start(static_cast<int>(std::max<std::int64_t>(left, 1)));
}

IdSet MainWindow::_id_set(const std::string& key) { return id_sets::read(store_, key); }

IdSet MainWindow::_hidden_board_lists() { return _id_set("hidden_board_lists"); }
IdSet MainWindow::_week_excluded_lists() { return _id_set("week_excluded_lists"); }

void MainWindow::_report_rings(const stats::StatsTasks& all_tasks, const IdSet& excluded,
                               const std::optional<models::OverviewStats>& overall) {
  if (!prefs::dock_rings(store_.get_meta(std::string(prefs::DOCK_RINGS_KEY)))) {
    emit ring_progress(std::nullopt);
    return;
  }
  const models::OverviewStats stats =
      overall ? *overall : stats::compute_overview_from(all_tasks, std::nullopt, excluded);
  rings_overview_ = stats;
  emit ring_progress(ring_fractions(stats));
}

void MainWindow::report_rings() {
  // At start-up the window's first render has just worked the overview of every task out.
  if (rings_overview_) return _report_rings(stats::StatsTasks{}, {}, rings_overview_);
  _report_rings(stats::stats_tasks(store_.tasks()), _week_excluded_lists(), std::nullopt);
}

}  // namespace main_window
