// The sign-in gate: which page of the window's stack shows before the app is usable, and when.
// It reads two facts of the cloud controller (has it restored, does it hold a sign-in) on every
// state change and moves through eight states, from the log-in page through the success hold and
// the due steps (terms, name, What's new) into the app. It only switches pages: its own
// decisions never write the library; the three meta values of the steps are the only writes.
#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/controller/cloud_api.h"
#include "seam/store.h"
#include "shell/scheduler.h"
#include "updates/whats_new.h"
#include "views/sign_in/whats_new_page_base.h"
#include "views/sign_in_gate_base.h"

class HandOff;
class LoginView;
class NamePage;
class TermsPage;

namespace views {
class GenreRailBase;
}

namespace gate {

inline constexpr std::string_view RESTORING = "restoring";
inline constexpr std::string_view LOGIN = "login";
inline constexpr std::string_view SUCCESS = "success";
inline constexpr std::string_view TERMS = "terms";
inline constexpr std::string_view CHECKING = "checking";
inline constexpr std::string_view NAME = "name";
inline constexpr std::string_view WHATS_NEW = "whats_new";
inline constexpr std::string_view APP = views::GATE_APP;

// The state the controller's facts call for: RESTORING until it has restored, then APP while it
// holds a sign-in, else LOGIN. `restore_timed_out` changes no answer: until the controller has
// restored, the log-in page shows its restoring panel by itself.
std::string_view wanted_state(const app::CloudApi& cloud, bool restore_timed_out = false);

// The gate's delays, in milliseconds.
struct Timing {
  int restore_min_ms = 0;
  int restore_timeout_ms = 3500;
  int success_hold_ms = 1500;
  int fade_ms = 420;
  int safe_retry_ms = 1000;
  int name_check_ms = 3500;
};

using DueNotesFn = std::function<std::optional<release_notes::DueNotes>(store::Store&)>;

// What the window hands the gate besides the controller and its pages.
struct GateOptions {
  // Without a store the three pages are dropped and every sign-in goes straight to the app.
  store::Store* store = nullptr;
  TermsPage* terms_page = nullptr;
  NamePage* name_page = nullptr;
  views::WhatsNewPageBase* whats_new_page = nullptr;
  // The window's; Qt's own single shots when null.
  app::Scheduler* scheduler = nullptr;
  // release_notes::due_notes when empty.
  DueNotesFn due_notes;
  Timing timing;
  // Monotonic seconds; the steady clock when empty.
  std::function<double()> clock;
};

class AuthGate : public views::SignInGateBase {
  Q_OBJECT
 public:
  using Options = GateOptions;

  AuthGate(app::CloudApi& cloud, QStackedWidget* stack, QWidget* app_page, LoginView* login_page, QObject* parent,
           Options options = {});

  std::string state() const override { return std::string(state_); }
  bool handing_off() const override { return !handoff.isNull(); }
  bool usable() const { return state_ == APP; }

  // The gate's one decision: the controller's facts against the current state.
  void evaluate();
  void _timeout();
  void _set(std::string_view state);

  void _lock(std::string_view state);
  void _celebrate();
  void _after_success(int seq);
  void _enter_when_ready();
  void _enter_if_still_wanted();
  void _enter();
  std::vector<QWidget*> _gate_pages() const;
  std::string_view next_step();
  void _advance();
  QWidget* _page_for(std::string_view step) const;
  void _show_step(std::string_view step);
  void _open_app();
  void _hand_off();
  views::GenreRailBase* _rail() const;
  void _handoff_done(HandOff* overlay);
  // Rejects the stacked modal dialogs, at most eight; stops at a modal widget that is no dialog.
  static void _close_modals();

  // The name check, once per sign-in: the server is asked whether the account has a name, and
  // the gate waits on the log-in page at most NAME_CHECK_MS for the answer.
  void _ask_for_the_name();
  void _wait_for_the_name();
  // The answer or the limit, whichever comes first, ends the wait.
  void _name_check_over();
  void _end_name_wait();
  void _on_profile_checked(bool has_name);
  void _on_whats_new_read();
  void _on_terms_accepted();
  void _on_name(const QString& name);
  void _on_profile_changed(const QString& name);
  void _on_terms_required();
  // Newer terms come forward only when nothing else holds the window: no hand-off, no modal
  // widget, no critical update and no update panel; else it tries again after safe_retry_ms.
  void _show_terms_when_quiet();
  bool _window_busy() const;
  void _sign_out();

  app::CloudApi& cloud;
  QStackedWidget* stack;
  QWidget* app_page;
  LoginView* login_page;
  store::Store* store;
  TermsPage* terms_page = nullptr;
  NamePage* name_page = nullptr;
  views::WhatsNewPageBase* whats_new_page = nullptr;
  const Timing timing;

  bool _terms_wanted = false;
  std::optional<release_notes::DueNotes> _whats_new;
  bool _whats_new_decided = false;
  std::string _name_check;
  double _born = 0.0;
  bool _timed_out = false;
  // The two time limits, stopped once their question is answered so they wake nobody later.
  std::unique_ptr<app::Timer> _restore_limit;
  std::unique_ptr<app::Timer> _name_limit;
  int _seq = 0;
  bool _entering = false;
  // The running overlay; it deletes itself, so the gate only watches it.
  QPointer<HandOff> handoff;

 private:
  app::Scheduler& scheduler_;
  DueNotesFn due_notes_;
  std::function<double()> clock_;
  // Always one of the constants above.
  std::string_view state_ = RESTORING;
};

}  // namespace gate
