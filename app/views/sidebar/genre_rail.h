// The window's sidebar: a fixed-width glass column with the five destinations (the home view
// first), the rows of the lists with their open tasks, and New List at the foot. It keeps only
// what the window last gave it and reports every choice as a signal; it never writes the store.
// Its items pop in one after another when asked (after sign-in and onboarding), and a new
// list's row opens up. Up and Down walk its items from the keyboard.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantAnimation>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "views/sidebar/genre_rail_buttons.h"
#include "views/sidebar/genre_rail_rows.h"
#include "views/view_bases.h"

class QAction;
class QHBoxLayout;
class QLabel;
class QListWidgetItem;
class QMenu;

namespace genre_rail {

class GenreRail : public views::GenreRailBase {
  Q_OBJECT
 public:
  static constexpr int WIDTH = 224;
  explicit GenreRail(QWidget* parent = nullptr);

  void set_genres(const std::vector<views::Genre>& genres, const std::optional<std::string>& selected_id,
                  const views::OpenCounts& counts) override;
  void set_counts(const views::OpenCounts& counts);
  void set_insights_active(bool active) override;
  void set_calendar_active(bool active) override;
  void set_projects_active(bool active) override;
  void set_imports_active(bool active) override;
  void set_home(const std::string& view) override;
  void animate_arrival(const std::string& genre_id) override;
  std::optional<anim::Shot> row_shot(const std::string& genre_id) override;
  void apply_theme() override;
  void prepare_entrance() override;
  void play_entrance() override;
  bool entering() const override { return entering_; }
  void end_entrance();

  // The destinations top to bottom.
  std::vector<NavButton*> nav_buttons() const;
  GenreList* list() const { return list_; }
  NewListButton* new_button() const { return new_; }
  QLabel* overview_title() const { return overview_title_; }
  QLabel* lists_title() const { return title_; }
  NavButton* nav(const std::string& key) const { return nav_.at(key); }
  QPointer<QVariantAnimation> entrance_animation() const { return entrance_; }
  QPointer<QVariantAnimation> arrival_animation() const { return arrival_anim_; }

  // One item of the entrance: a caption or button, or a row by its number.
  struct EntranceItem {
    QWidget* widget = nullptr;
    int row = -1;
  };
  std::vector<EntranceItem> _entrance_items() const;
  void _set_pop(const EntranceItem& item, double pop);

  // Stand-in for the row menu's own loop (nullptr: QMenu::exec); answers the one in place before.
  using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& global_pos)>;
  static MenuRunner set_menu_runner(MenuRunner runner);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // The arrows and Return on the destinations, the list and New List (genre_rail_keys.cpp).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static QHBoxLayout* _section(QLabel* label);
  NavButton* add_nav(const QString& text, const QString& icon);
  void _choose_all();
  void _refresh_chrome();
  void _clear_list_selection();
  void _on_current(QListWidgetItem* current);
  void _emit_order();
  void connect_order();
  void set_page(NavButton* button, bool active);
  void entrance_step(double value, double stagger);
  void arrival_tick(const QString& genre_id, double p);
  void arrival_done();

  // The items Up and Down walk, top to bottom: a button, or a row of the list.
  struct KeyStop {
    QWidget* widget = nullptr;
    int row = -1;
  };
  void watch_keys();
  std::vector<KeyStop> key_stops() const;
  // Moves the keyboard `step` items on from `from` (a button, or the list at its key row).
  void step_keys(const QWidget* from, int step);
  void open_key_row();

  QLabel* overview_title_;
  NavButton* all_;
  NavButton* calendar_;
  NavButton* projects_;
  NavButton* insights_;
  NavButton* imports_;
  std::map<std::string, NavButton*> nav_;
  std::vector<std::string> nav_keys_;   // the usual order
  std::vector<std::string> nav_order_;  // as they stand now
  QLabel* title_;
  GenreList* list_;
  NewListButton* new_;
  std::vector<views::Genre> genres_;
  QMetaObject::Connection order_link_;
  QPointer<QVariantAnimation> entrance_;
  QTimer* entrance_fallback_ = nullptr;
  bool entering_ = false;
  QPointer<QVariantAnimation> arrival_anim_;
};

}  // namespace genre_rail
