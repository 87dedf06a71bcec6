// The Insights page: five stat tiles, the rings with their headline and legend, the week card
// that steps back to earlier weeks, the streak card, each list's progress and the coming
// deadlines. By keys the page is a ringed stop that scrolls, and the week's steps follow it. The window hands it the history and renders it at every refresh; a theme change
// restyles it in place and renders the last data again.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rules/insights.h"
#include "views/insights/insights_parts.h"
#include "views/view_bases.h"

class ActivityRings;
class BarChart;
class GlassCard;
class HeatGrid;
class ListProgress;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class UpcomingList;

namespace insights_view {

// A titled glass card; `sub` is none for an empty caption, which shows no caption line.
struct Card {
  GlassCard* card;
  QVBoxLayout* body;
  QLabel* heading;
  QLabel* sub;
};
Card _card(const QString& title, const QString& caption = QString());
// A small glass key of the week stepper: a Tab stop, its tip as the accessible name only.
QPushButton* _step_button(const QString& text, const QString& tip);
// The step buttons' one sheet in the current theme.
QString step_sheet();

// A legend row's words for one period's tasks.
QString tasks_line(std::int64_t done, std::int64_t total, std::int64_t left);

}  // namespace insights_view

class InsightsView : public views::InsightsViewBase {
  Q_OBJECT

 public:
  explicit InsightsView(QWidget* parent = nullptr);

  void set_history(const std::vector<models::Task>& tasks, const std::vector<models::Genre>& genres,
                   const std::set<std::string>& excluded) override;
  // A failing service ends the render where it fails (the last data is kept first).
  void render(const models::OverviewStats& stats, const insights::Insights& ins,
              const std::vector<models::Genre>& genres, std::int64_t strikes_week = 0, bool animate = true) override;
  void apply_theme() override;

  // Weeks back to the first week of the history (0 without one).
  int oldest_week_back() const;
  // The week `back` weeks before this one, clamped by the core to the history; none without one.
  std::optional<insights::WeekInsights> week_insights(int back) const;
  // Moves the week card to `back` (clamped) and fills it.
  void show_week(int back);

  // The page's widgets, for its owner's tests and layout.
  StatTile *tile_focus, *tile_ontime, *tile_typical, *tile_open, *tile_pushed;
  GlassCard* hero;
  ActivityRings* rings;
  QLabel *headline, *subline;
  LegendRow *legend_today, *legend_week, *legend_all;
  std::vector<QFrame*> legend_dividers;
  GlassCard* week_card;
  QLabel* week_title;
  QPushButton *week_prev, *week_next;
  QLabel *week_total, *week_compare;
  BarChart* chart;
  QLabel* week_foot;
  GlassCard* streak_card;
  QLabel* streak_title;
  Flame* flame;
  QLabel *streak_num, *streak_unit, *streak_text;
  HeatGrid* heat;
  QLabel* active_text;
  GlassCard* lists_card;
  QLabel *lists_title, *lists_caption;
  ListProgress* list_progress;
  GlassCard* soon_card;
  QLabel *soon_title, *soon_caption;
  UpcomingList* upcoming;

  // How many renders ran (the theme step's re-render among them).
  int renders() const { return renders_; }

 protected:
  // The page scrolls by Up, Down, Page Up, Page Down, Home and End.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the week card reads of the window's lists: of each task only what the week's command
  // is sent (no notes), in storage kept from one refresh to the next, and the earliest activity,
  // the stepper's bound.
  struct History {
    std::vector<models::Task> tasks;
    std::vector<models::Genre> genres;
    std::set<std::string> excluded;
    std::optional<timefmt::AwareDateTime> earliest;
  };
  struct Last {
    models::OverviewStats stats;
    insights::Insights ins;
    std::vector<models::Genre> genres;
    std::int64_t strikes_week = 0;
  };

  // Fills the week card from `ins`, `back` weeks back of `oldest`.
  void _render_week(const insights::Insights& ins, int back, int oldest, bool animate);
  // The card's numbers for `week_back`: this week's given ones or the core's for an earlier
  // week, `week_back` taking the weeks back the core used.
  void fill_week(const insights::Insights& this_week, bool animate);

  std::optional<History> history_;
  std::optional<Last> last_;
  int renders_ = 0;
};
