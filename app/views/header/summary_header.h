// The glass bar across the top of the app page. Row 1: the view's title and the line under it
// beside the page's small controls (Completed label and hide switch or the Completed pill, the
// way into Insights, search, the list gear). Row 2: today's, the week's and the month's rings
// with legends, the day's headline over a sentence, and four numbers. Four forms (full, compact,
// Insights, slim), sizes stepping down with the width, and a success wash when the last task
// due today is done.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "views/view_bases.h"

class ActivityRings;
class Block;
class ChartButton;
class ChipButton;
class ClampedLabel;
class CompletedPill;
class ElidedLabel;
class GearButton;
class LegendLine;
class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QVBoxLayout;
class QVariantAnimation;
class SearchButton;
class StatTicker;

namespace summary_header {

// Sizes of the stats row at one width tier, in pixels.
struct Tier {
  int ring;
  int legend;
  int spacing;
  int number;   // font size of the four numbers
  int block;    // width of a number block while the headline has its room
  int divider;  // height of the hairlines between numbers
  int legend_spacing;  // between the legend's lines

  bool operator==(const Tier&) const = default;
};

inline constexpr Tier FULL{104, 172, 20, 30, 84, 52, 6};
inline constexpr Tier COMPACT{76, 169, 14, 22, 64, 40, 3};

// One frame of the day celebration at phase `w` (0..1) over the card rectangle `r`.
struct WashFrame {
  double grow;
  double fade;
  double reach;                 // the gradient's radius
  std::array<double, 3> stops;  // alphas at 0.0, 0.7 and 1.0, faded
  double outline;               // the outline's alpha
};
WashFrame wash_frame(double w, const QRectF& r);

}  // namespace summary_header

class SummaryHeader : public views::SummaryHeaderBase {
  Q_OBJECT

 public:
  using Tier = summary_header::Tier;
  static constexpr int RING = 104;
  static constexpr int MINI_RING = 40;
  static constexpr int COMPACT_RING = 64;
  static constexpr QMargins COMPACT_MARGINS{20, 17, 20, 17};
  static constexpr QMargins FULL_MARGINS{22, 16, 22, 18};
  static constexpr QMargins SLIM_MARGINS{20, 10, 16, 10};
  static constexpr int WORDS_MIN = 180;
  static constexpr int WORDS_ROOM = 230;
  static constexpr int SIDES = 44;
  static constexpr int SENTENCE_LINES = 3;
  static constexpr bool FIT_TO_WIDTH = true;
  static constexpr int WASH_MS = 1500;

  explicit SummaryHeader(QWidget* parent = nullptr);

  // The window's side.
  QLabel* title_label() override;
  QLabel* subtitle_label() override;
  QLabel* completed_label() override;
  ToggleSwitch* hide_switch() override { return hide_switch_; }
  QWidget* list_gear() override;
  QWidget* search_button() override;

  void render(const models::OverviewStats& stats, const std::vector<views::Genre>& genres, bool animate,
              std::int64_t strikes_week, const std::optional<insights::Insights>& insights) override;
  void set_compact(bool on) override;
  bool compact() const override { return compact_header_; }
  void set_completed_count(std::int64_t count) override;
  void set_completed_visible(bool visible) override;
  void set_mode(const views::HeaderMode& mode) override;
  void set_to_go(const std::optional<std::int64_t>& minutes) override;
  void apply_theme() override;
  // Starts the success wash from 0; `render` calls it when the day was just finished.
  void celebrate_day();

  // Children and state, for the window's tests and the screenshots.
  const views::HeaderMode& mode() const { return mode_; }
  const QString& look() const { return look_; }
  bool tier_compact() const { return compact_; }
  ActivityRings* rings() const { return rings_; }
  ActivityRings* mini_rings() const { return mini_rings_; }
  ActivityRings* compact_rings() const { return compact_rings_; }
  QWidget* mini() const { return mini_; }
  QLabel* mini_value(const QString& key) const { return mini_values_.at(key); }
  QLabel* mini_to_go() const { return mini_to_go_; }
  const std::optional<std::int64_t>& to_go() const { return to_go_; }
  StatTicker* ticker() const { return ticker_; }
  CompletedPill* completed_pill() const { return completed_pill_; }
  SearchButton* search() const { return search_button_; }
  ChipButton* more() const { return more_; }
  ChartButton* insights_icon() const { return insights_icon_; }
  GearButton* gear() const { return list_gear_; }
  QWidget* stats_row() const { return stats_row_; }
  QFrame* rule() const { return rule_; }
  QHBoxLayout* row() const { return row_; }
  QVBoxLayout* stats_box() const { return stats_box_; }
  LegendLine* legend(int i) const { return legends_[static_cast<std::size_t>(i)]; }
  QWidget* legend_host() const { return legend_host_; }
  ElidedLabel* title() const { return title_; }
  ClampedLabel* sub() const { return sub_; }
  // "left", "due", "overdue", "streak", in the row's order.
  const std::vector<std::pair<QString, Block*>>& blocks() const { return blocks_; }
  Block* block(const QString& key) const;
  const std::vector<QFrame*>& dividers() const { return dividers_; }
  const std::optional<std::int64_t>& last_today() const { return last_today_; }
  double wash() const { return wash_; }
  QVariantAnimation* wash_animation() const { return wash_anim_; }
  void set_wash(double w) { wash_ = w; }
  // Where the wash spreads from: the centre of the rings on show, in the header's coordinates.
  QPoint wash_centre() const;

  // The legend's width at a tier: its own, or more where a name beside "100%" needs it.
  int _legend_width(const Tier& tier) const;
  // The width the row counts for a number block at a tier: the tier's, or its number's where wider.
  int _block_width(const Tier& tier, const Block* block) const;
  int _row_width(const Tier& tier) const;
  void _fit();
  QString _title_style() const;
  QString _subtitle_style() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _sync_pill();
  void _apply_completed();
  void _apply_mode();
  void _render_mini(std::int64_t today, std::int64_t week, std::int64_t all_time);
  void _apply_tier(const Tier& tier);
  // What the whole headline lacks in a `words` px column at a tier, a caption wider than its
  // block's count included; at most 0 where it fits.
  int _headline_lack(const Tier& tier, int words) const;
  // What the number blocks hold beyond their figures and captions at a tier.
  int _blocks_spare(const Tier& tier) const;
  // Narrows the number blocks, as far as their figures allow, by what the headline lacks in the
  // `words` column the row counts; none where the words hide.
  void _fit_blocks(const Tier& tier, std::optional<int> words);

  // What a today percent was measured over: the lists described and the local day.
  struct Scope {
    std::vector<std::string> genre_ids;
    views::Day day;
    bool operator==(const Scope&) const = default;
  };

  bool compact_header_ = false;
  views::HeaderMode mode_{};
  bool completed_wanted_ = true;
  QHBoxLayout* top_;
  ActivityRings* compact_rings_;
  ElidedLabel* title_label_;
  ElidedLabel* subtitle_label_;
  QWidget* mini_;
  ActivityRings* mini_rings_;
  std::map<QString, QLabel*> mini_values_;
  QLabel* mini_to_go_;
  std::optional<std::int64_t> to_go_;
  StatTicker* ticker_;
  QLabel* completed_label_;
  ToggleSwitch* hide_switch_;
  CompletedPill* completed_pill_;
  SearchButton* search_button_;
  ChipButton* more_;
  ChartButton* insights_icon_;
  GearButton* list_gear_;
  QWidget* stats_row_;
  QFrame* rule_;
  QHBoxLayout* row_;
  QVBoxLayout* stats_box_;
  bool compact_ = false;
  ActivityRings* rings_;
  std::array<LegendLine*, 3> legends_{};
  QWidget* legend_host_ = nullptr;
  ElidedLabel* title_;
  ClampedLabel* sub_;
  std::vector<std::pair<QString, Block*>> blocks_;
  std::vector<QFrame*> dividers_;
  std::optional<std::int64_t> last_today_;
  std::optional<Scope> last_scope_;
  double wash_ = 0.0;
  QPointer<QVariantAnimation> wash_anim_;
  QString look_ = QStringLiteral("full");
};
