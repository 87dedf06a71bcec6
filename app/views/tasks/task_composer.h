// The quick-add composer: a capsule reading "Add a task" that morphs open into a small form (a
// title, a notes line and chips for the due day, the effort, the list and the project switch).
// Return hands the typed task on as one TaskValues record; the composer never writes the store.
// The form keeps its natural size at the top while the painted surface grows over it, so
// nothing inside squeezes during the morph.
#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/timefmt.h"
#include "views/view_bases.h"
#include "widgets/key_focus.h"

class ChipButton;
class CloseHint;
class QGraphicsOpacityEffect;
class QLineEdit;
class QMenu;
namespace fields {
class WidgetMenu;
}
class TimeField;
class TodayChip;

class TaskComposer : public views::TaskComposerBase {
  Q_OBJECT
 public:
  static constexpr int PILL_HEIGHT = 48;
  static constexpr double RADIUS = 24.0;
  // The form is never measured narrower than this, nor shorter than the minimum.
  static constexpr int MEASURE_WIDTH = 220;
  static constexpr int MIN_SHEET_HEIGHT = 116;
  static constexpr int OPEN_MS = 320;
  static constexpr int CLOSE_MS = 240;
  static constexpr int FLASH_MS = 620;
  // From this open progress on the capsule's label is not drawn.
  static constexpr double LABEL_GONE = 0.4125;
  // From this open progress on the sheet's reveal is complete (0.999).
  static constexpr double SHEET_OPAQUE = 0.66945;
  static constexpr std::array<std::pair<int, const char*>, 5> MINUTE_PRESETS = {
      {{15, "15m"}, {30, "30m"}, {60, "1h"}, {120, "2h"}, {240, "4h"}}};

  explicit TaskComposer(QWidget* parent = nullptr);

  // ---- What owners use ----
  // An empty id counts as none; without one the current list stays while it is offered.
  void set_context(const std::vector<views::Genre>& genres, const std::optional<std::string>& genre_id,
                   bool lock_list = false) override;
  // That day at the library's default due time.
  void set_day(const views::Day& day) override;
  void expand() override;
  void collapse() override;
  void give_back(const project_dialogs::TaskValues& values) override;
  bool focus_end(bool first) override;
  void take_tab_stop() override;
  void apply_theme() override;
  QWidget* cal_btn() override;
  bool is_expanded() const { return expanded_; }
  const std::optional<timefmt::AwareDateTime>& due() const { return due_; }

  QSize sizeHint() const override;

  // ---- Parts and state, open to tests ----
  // The form is built the first time it is needed (a board holds one closed composer per
  // column), so asking for one of its parts builds it.
  bool sheet_built() const { return sheet_ != nullptr; }
  QWidget* sheet() const { return built().sheet_; }
  QGraphicsOpacityEffect* sheet_fx() const { return built().sheet_fx_; }
  QLineEdit* title() const { return built().title_; }
  QLineEdit* details() const { return built().details_; }
  CloseHint* close_hint() const { return built().close_hint_; }
  TodayChip* soon_btn() const { return built().soon_btn_; }
  ChipButton* date_chip() const { return built().cal_btn_; }
  ChipButton* minutes_btn() const { return built().minutes_btn_; }
  ChipButton* list_btn() const { return built().list_btn_; }
  ChipButton* project_btn() const { return built().project_btn_; }
  const std::vector<views::Genre>& genres() const { return genres_; }
  const std::optional<std::string>& genre_id() const { return genre_id_; }
  bool lock_list() const { return lock_list_; }
  int minutes() const { return minutes_; }
  bool as_project() const { return as_project_; }
  double progress() const { return progress_; }
  double hover_level() const { return hover_; }
  double flash_level() const { return flash_level_; }
  QPointer<QVariantAnimation> progress_animation() const { return progress_anim_; }
  QPointer<QVariantAnimation> flash_animation() const { return flash_anim_; }

  // ---- Geometry and morph ----
  // The form's natural height at the current width (never under 220), at least 116.
  int _sheet_height();
  void _apply_progress(double value);
  void _glide(double target, int duration, QEasingCurve::Type easing);
  void _animate_hover(double target);
  // Sets the hover level at once (screenshots and tests).
  void _set_hover(double level);

  // ---- Chips and menus ----
  void _refresh_chips();
  // "45m", "1h", "1h30", "1h05", "25h".
  static QString _minutes_label(int minutes);
  // The calendar dates as each stands, with no conversion between offsets.
  static bool _same_day(const timefmt::AwareDateTime& a, const timefmt::AwareDateTime& b);
  // A menu drawing its own rounded panel.
  QMenu* _opaque_menu();
  // A transparent menu whose holder frame draws the panel.
  fields::WidgetMenu* _framed_menu();

  // ---- Due ----
  void _set_relative(int days);
  void _pick_datetime();
  QMenu* _date_popup();

  // ---- Effort, list, project, submit ----
  std::pair<QMenu*, TimeField*> _minutes_popup();
  void _pick_minutes();
  void _set_minutes(int value);
  void _choose_minutes(int value, QMenu* menu);
  // The list menu _pick_list runs: one entry per list, its id as data.
  QMenu* _list_menu();
  void _pick_list();
  void _toggle_project();
  void _flash();
  void _submit();
  // Empties the title and the details, leaving them no undo step of it.
  void _empty_fields();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Tab onto the frame of an open form goes on into it, Backtab on past it.
  void focusInEvent(QFocusEvent* event) override;
  // Tab and Backtab walk the open form's controls in order; past either end the owner's road
  // goes on from the composer's place.
  bool focusNextPrevChild(bool next) override;

 private:
  // The open form's Tab stops in order: the title, the details, the chips, the close hint.
  std::vector<QWidget*> _stops() const;
  // `widget` is one of the open form's controls.
  bool _in_form(const QWidget* widget) const;
  // Back to where the keyboard was before the composer opened, when it is in the form now.
  void _give_keyboard_back();
  static ChipButton* _chip(const QString& text);
  // Builds the form once; every path that shows or fills it calls this first.
  void _ensure_sheet();
  const TaskComposer& built() const {
    const_cast<TaskComposer*>(this)->_ensure_sheet();
    return *this;
  }
  void _build_sheet();
  // Sets the form's geometry and the close hint's place; answers the form's height.
  int _place_sheet();
  // Runs a composer menu at the chip's bottom-left corner, then refreshes the chips, so a
  // dismissed picker leaves no chip flipped. False when the composer went away while the menu
  // ran (a refresh may delete a board column's composer): then nothing may be touched.
  // `chosen` receives the data of the action picked, if any.
  bool _run_menu(QMenu* menu, QWidget* chip, QVariant* chosen = nullptr);

  std::vector<views::Genre> genres_;
  std::optional<std::string> genre_id_;
  bool lock_list_ = false;
  std::optional<timefmt::AwareDateTime> due_;
  int minutes_ = 30;
  bool as_project_ = false;
  // Set when a receiver of `submitted` gives the task back: the form then keeps it.
  bool given_back_ = false;
  bool expanded_ = false;
  double progress_ = 0.0;
  double hover_ = 0.0;
  double flash_level_ = 0.0;
  QPointer<QVariantAnimation> progress_anim_;
  QPointer<QVariantAnimation> hover_anim_;
  QPointer<QVariantAnimation> flash_anim_;

  QWidget* sheet_ = nullptr;
  QGraphicsOpacityEffect* sheet_fx_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLineEdit* details_ = nullptr;
  CloseHint* close_hint_ = nullptr;
  TodayChip* soon_btn_ = nullptr;
  ChipButton* cal_btn_ = nullptr;
  ChipButton* minutes_btn_ = nullptr;
  ChipButton* list_btn_ = nullptr;
  ChipButton* project_btn_ = nullptr;
  // Where the keyboard was when the composer opened.
  key_focus::Opener opener_;
  bool tab_stop_ = false;  // the closed capsule is a stop
};
