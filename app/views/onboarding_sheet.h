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
#include "widgets/finale.h"
#include "widgets/step_dots.h"
#include "widgets/welcome_mark.h"

class TaskCard;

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

struct PageOptions {
  bool synced = false;      // the step line carries the Synced tag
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

  // ---- Filled by the steps and the styling ----
  void load(const QStringList& keys = {}, bool animate = false);
  void restyle();
  void _show_summary();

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
  QPushButton* setup_button = nullptr;
  widgets::onboarding::Finale* finale = nullptr;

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
  // A counted step's frame, its parts at the top of the page.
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
