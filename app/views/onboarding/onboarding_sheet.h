// The first-run set-up sheet: a welcome, six counted choice steps and a done page, stacked in
// one dialog under the window's top edge with step dots above and a button row below. Back,
// Continue, the dots and the keys move between the steps, the new step's parts rising in while
// the old one fades; the sheet fades in once and leaves with an outcome. It writes nothing:
// each choice leaves as a change signal.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/scheduler.h"
#include "system/prefs.h"
#include "views/onboarding_sheet_base.h"
#include "seam/aware_time.h"
#include "seam/models.h"
#include "widgets/onboarding/finale.h"
#include "widgets/onboarding/step_dots.h"
#include "widgets/onboarding/welcome_mark.h"

class ActivityRings;
class PreviewButton;
class QComboBox;
class QFrame;
class TaskCard;
class ThemeTile;

namespace widgets::onboarding {
class DayStrip;
class DuePreview;
class LookOption;
class Segmented;
}  // namespace widgets::onboarding

namespace views {

// One step's page: a column CONTENT_W wide, centred in the sheet, whose parts rise in, in the
// order they were added, when the step comes into view.
class ObPage : public QWidget {
 public:
  explicit ObPage(QWidget* parent = nullptr);
  // Appends `widget` under a fixed `gap` (none for 0), centred at its own width or across the
  // column, and records it as a part. Returns `widget`.
  QWidget* add(QWidget* widget, int gap = 0, bool centre = true);
  // The page fills the stack of a sheet of fixed size; asking its height for a width would lay
  // out the wrapped text of every page again at each page switch.
  bool hasHeightForWidth() const override { return false; }

  // Stretches and other items that must not move go straight into the layout.
  QVBoxLayout* _layout;
  std::vector<QPointer<QWidget>> _parts;
};

// The values the sheet shows, in the order of their keys.
struct OnboardingValues {
  bool look;
  std::string cards;
  QString theme;
  std::string week;
  prefs::TimeOfDay due;
  int length;
  int push;
  friend bool operator==(const OnboardingValues&, const OnboardingValues&) = default;
};

struct PageOptions {
  bool synced = false;      // the step line carries the Synced tag, where the copy has an account service
  QWidget* hero = nullptr;  // a picture above everything
  QString title_name = QStringLiteral("obTitle");
};

class OnboardingSheet : public OnboardingSheetBase {
  Q_OBJECT
 public:
  // Builds all eight pages and puts the welcome in front without showing the sheet. Deferred
  // calls go through `scheduler` (Qt's own single shots when none), bound to the sheet.
  OnboardingSheet(QWidget* parent, MetaReader read, app::Scheduler* scheduler = nullptr);
  ~OnboardingSheet() override;

  std::optional<std::string> outcome() const override { return outcome_; }
  void refresh_from_store(const QStringList& keys) override;

  // ---- The page frame ----
  // A page holding the hero, the step line (only when `kicker` is given, even empty), the title
  // and the body, each recorded as a part.
  static ObPage* _page(const std::optional<QString>& kicker, const QString& title, const QString& body,
                       const PageOptions& options = {});
  // A plain-text label centred at the top of its room, wrapping.
  static QLabel* _centred_label(const QString& text, const QString& name);
  // "Step N of 6" for a counted step; std::invalid_argument for any other.
  static QString _kicker(std::string_view step);
  // The page's side margins: what is left of `width` beside the outer margins and the column,
  // halved, never below 0.
  static int _side(int width, int margin, int content);

  // ---- Navigation ----
  int index() const { return index_; }
  std::string_view step() const;
  // Finishes on the done page, else one step on.
  void next();
  // One step back; nothing on the welcome.
  void back();
  // Clamps into the steps; nothing for the step shown or once closing.
  void go_to(int index);
  void _show_step(int index, bool animate);

  // ---- Transitions ----
  // Makes `incoming` current while its parts rise in and a picture of `old` (none for the
  // first entrance) fades out.
  void _enter(QWidget* old, QWidget* incoming, bool forward);
  // Stops a running transition with everything in its final place.
  void _end_transition();
  bool sliding() const { return transition_ != nullptr; }
  // Ends the transition, stops the sheet's own fades where they stand and a looping animation,
  // and jumps every other running animation inside the sheet to its end.
  void _finish_animations();
  // Runs the running transition's frame step at `value` (0 to 1); nothing without one.
  void _tick_transition(double value);
  QPointer<QVariantAnimation> _transition_animation() const;

  // ---- Opening and leaving ----
  void skip();
  void use_defaults();
  void finish();
  void _leave(const char* outcome);
  // The window's opacity from `start` to `end` over `ms`, then `then`; the fade running before
  // is stopped first. Where opacity is never animated, only `then`, on the next turn.
  void _fade(double start, double end, int ms, std::function<void()> then = {});
  void _intro();
  QPointer<QVariantAnimation> _window_fade() const { return fade_; }

  // ---- The shown values ----
  // Reads again every step the person has not touched whose key is in `keys` (every such
  // step when empty), then shows every value, moving to them when keys were named. A failing
  // read changes no value.
  void load(const QStringList& keys = {});
  OnboardingValues values() const;
  // Every control and preview set from the value fields; nothing is reported.
  void _show_values(bool animate = false);
  void restyle();

  // ---- Welcome and done ----
  void _show_defaults_help(bool shown);
  // Every summary value from the shown values.
  void _show_summary();

  // ---- The steps' previews and picks ----
  void _show_week_note(const QString& day);
  // A new inert preview card for `task` in `holder`, in place of `old`.
  TaskCard* _card(const models::Task& task, QWidget* holder, TaskCard* old);
  static QWidget* _holder();
  // The length card's chip label; nullptr without a card or when no label shows its length.
  QLabel* length_chip() const;
  void _show_length_card(bool animate = false, bool rebuild = false);
  void _show_push_card(bool animate = false, bool rebuild = false);
  // The push card's task: due 17:00 on its own day, two days before `now`'s.
  static models::Task _push_task(const timefmt::AwareDateTime& now);

  void _pick_tahoe(bool on);
  void _pick_density(const QString& density);
  void _pick_theme(const QString& theme_id);
  void _pick_week(const QString& day);
  // A due-time item's data (a HourMinute); an item without one changes nothing.
  void _pick_due(const QVariant& hm);
  // An item's minutes; an item without integer data changes nothing.
  void _pick_length(const QVariant& minutes);
  void _pick_push(int days);

  // What the constructor sets, in its order.
  MetaReader _read;
  std::set<std::string> touched;
  bool _closing = false;
  bool _introduced = false;
  QString _theme_id = QStringLiteral("moonlight");
  bool _tahoe;
  std::string _week_start;
  prefs::TimeOfDay _due = prefs::DUE_TIME_DEFAULT;
  int _minutes = prefs::DEFAULT_MINUTES;
  int _push = prefs::PUSH_DEFAULT;
  std::string _density;
  QPointer<TaskCard> length_card;
  QPointer<TaskCard> push_card;
  std::optional<int> _card_minutes;
  std::optional<int> _card_push;

  widgets::onboarding::StepDots* dots;
  QStackedWidget* stack;
  std::vector<ObPage*> pages;
  QWidget* footer;
  QPushButton* skip_button;
  QPushButton* back_button;
  QPushButton* next_button;
  widgets::onboarding::WelcomeMark* welcome_mark = nullptr;
  QPushButton* defaults_button = nullptr;
  QPushButton* setup_button = nullptr;
  QPushButton* defaults_help_button = nullptr;
  QFrame* defaults_help = nullptr;
  widgets::onboarding::LookOption* tahoe_option = nullptr;
  widgets::onboarding::LookOption* minimal_option = nullptr;
  PreviewButton* tahoe_clip = nullptr;
  widgets::onboarding::Segmented* density_choice = nullptr;
  PreviewButton* cards_clip = nullptr;
  ActivityRings* theme_rings = nullptr;
  QWidget* theme_grid = nullptr;
  // In the order of the tiles on the page.
  std::vector<std::pair<QString, ThemeTile*>> theme_tiles;
  widgets::onboarding::Segmented* week_choice = nullptr;
  widgets::onboarding::DayStrip* week_strip = nullptr;
  QLabel* week_note = nullptr;
  QComboBox* due_combo = nullptr;
  widgets::onboarding::DuePreview* due_preview = nullptr;
  QComboBox* length_combo = nullptr;
  QWidget* length_holder = nullptr;
  QLabel* length_note = nullptr;
  widgets::onboarding::Segmented* push_choice = nullptr;
  QWidget* push_holder = nullptr;
  QLabel* push_note = nullptr;
  widgets::onboarding::Finale* finale = nullptr;
  // By choice step, in step order.
  std::vector<std::pair<std::string_view, QLabel*>> summary;

 signals:
  void step_changed(int index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // True where a window's opacity is never animated (Qt's "offscreen" and "minimal").
  virtual bool _opacity_fixed() const;

 private:
  struct Transition;
  using Builder = ObPage* (OnboardingSheet::*)();
  static const std::array<Builder, 8>& builders();

  ObPage* _build_welcome();
  ObPage* _build_look();
  ObPage* _build_theme();
  ObPage* _build_week();
  ObPage* _build_due();
  ObPage* _build_length();
  ObPage* _build_push();
  ObPage* _build_done();
  // A counted step's frame; the builder ends it with a stretch so its parts sit at the top.
  ObPage* _choice_page(std::string_view step, const QString& title, const QString& body);
  // Arms `call` after `ms` on the sheet's scheduler, bound to the sheet.
  void later(int ms, const char* what, std::function<void()> call);

  app::Scheduler* scheduler_;
  std::optional<std::string> outcome_;
  int index_ = 0;
  std::shared_ptr<Transition> transition_;
  QPointer<QVariantAnimation> fade_;
  bool ended_ = false;  // the dialog reported its end since it was last shown
};

}  // namespace views
