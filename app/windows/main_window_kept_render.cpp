// The pages drawn without reading every task: a list's page from that list's own tasks, and the
// board taken back as it was last drawn, with what changed since. The figures over every task
// stand as last worked out until the figures worker brings the current ones.
#include <any>

#include "views/tasks/task_board.h"
#include "windows/main_window.h"
#include "windows/listing_views.h"

namespace main_window {

bool MainWindow::_figures_current(const window_figures::Figures& figures, const RenderFrame& frame) {
  return figures.inputs.excluded == frame.excluded && figures.inputs.week_start == frame.week_start &&
         date::format("%F", date::year_month_day(date::floor<date::days>(figures.at.wall))) == frame.day;
}

bool MainWindow::_render_from_kept(store::Store::PrimedWork& primed, bool animate_rings) {
  const bool other_page = insights_active_ || projects_active_ || imports_active_ || calendar_active_;
  const bool list_page = selected_genre_id_.has_value() && !other_page;
  if (!list_page && !_showing_board()) return false;
  // The caller has just brought the listing up to date.
  const store_listing::Listing& listing = store_.kept_listing();
  const RenderFrame frame = _render_frame();
  // A merge's worker worked the figures out over the listing as it is now: they are current.
  auto* worked = std::any_cast<WorkedListing>(&primed.worked);
  const bool worked_now = worked && primed.version == listing_version_ && _figures_current(worked->figures, frame);
  const bool kept_current = latest_figures_ && _figures_current(*latest_figures_, frame);
  if (!worked_now && !kept_current) return false;
  if (list_page) {
    if (worked_now) {
      latest_figures_ = std::make_shared<const window_figures::Figures>(std::move(worked->figures));
      figures_version_ = primed.version;
    }
    primed = {};
    views::GenreMap genre_map;
    for (const auto& g : listing.genres) genre_map.emplace(g.id, g);
    _show_page_widgets(listing.genres);
    // The figures and the list read the listing's own tasks, not copies.
    const std::vector<models::TaskPtr>& own = listing.tasks_of(selected_genre_id_);
    list_figures_ = window_figures::list_figures(own, listing.genres, std::nullopt, frame.excluded, frame.week_start);
    tasks_->set_shared_tasks(own, genre_map, views::TaskListOptions{false, hide_completed_, highlight_id_, false});
    _show_list_header(*list_figures_, *latest_figures_, animate_rings);
    rendered_frame_ = frame;
    // The counts over every task stand when nothing was written since they were worked out.
    if (figures_version_ != listing_version_) _ask_figures();
    return true;
  }
  // The board as it was drawn, in the same frame, with what changed since.
  if (!kept_current || !board_frame_ || *board_frame_ != frame || !board_->holds_drawn()) return false;
  std::uint64_t seen = board_version_;
  const store_listing::Change change = store_.kept_change_since(seen);
  if (change.whole || !_update_board(listing, change)) return false;
  board_version_ = seen;
  _show_page_widgets(listing.genres);
  _show_all_figures(*latest_figures_, animate_rings);
  rendered_frame_ = frame;
  if (figures_version_ != listing_version_) _ask_figures();
  return true;
}

bool MainWindow::_refresh_list_page(const store_listing::Listing& listing, const store_listing::Change& change) {
  // The caller has checked that the page's frame is the one it was drawn in.
  if (!latest_figures_ || !list_figures_ || !_figures_current(*latest_figures_, *rendered_frame_)) return false;
  const std::string& id = *selected_genre_id_;
  const auto genre = std::find_if(listing.genres.begin(), listing.genres.end(),
                                  [&](const models::Genre& g) { return g.id == id; });
  if (genre == listing.genres.end()) return false;
  if (change.empty()) return true;
  // The list's own cards: its change alone, or its tasks again when the change needs them whole.
  const std::map<std::string, views::ListChange> changes = list_changes(change);
  const auto own = changes.find(id);
  const bool record_kept = !change.genres || tasks_->take_list_record(*genre);
  if (!record_kept || (own != changes.end() && !tasks_->apply_change(own->second, highlight_id_))) {
    views::GenreMap genre_map;
    for (const auto& g : listing.genres) genre_map.emplace(g.id, g);
    tasks_->set_shared_tasks(listing.tasks_of(id), genre_map,
                             views::TaskListOptions{false, hide_completed_, highlight_id_, false});
  }
  if (change.genres) {
    composer_->set_context(listing.genres, selected_genre_id_, true);
    _show_title(list_figures_->overview, listing.genres);
  }
  rail_->set_genres(listing.genres, selected_genre_id_, latest_figures_->open_counts);
  // The list's header and every count come back from the worker, in a moment.
  _ask_figures();
  return true;
}

void MainWindow::_show_list_header(const insights::OverviewAndInsights& own, const window_figures::Figures& all,
                                   bool animate_rings) {
  const store_listing::Listing& listing = store_.kept_listing();
  std::vector<models::Genre> shown;
  for (const auto& g : listing.genres)
    if (g.id == *selected_genre_id_) shown.push_back(g);
  insights::Insights header = own.insights;
  header.streak = all.figures.insights.streak;
  rail_->set_genres(listing.genres, selected_genre_id_, all.open_counts);
  overview_->render(own.overview, shown, animate_rings, store_.strikes_this_week(), header);
  _report_rings(stats::StatsTasks{}, all.inputs.excluded, all.figures.overview);
  _show_completed_count(all.completed);
  _arm_overdue_timer(all.next_overdue_ms, all.at);
  _show_title(own.overview, listing.genres);
}

}  // namespace main_window
