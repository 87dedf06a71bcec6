// Keys on the focused control across sheets, through the X server: the keyboard reaches the
// control, which wears its ring on the screen, and the key makes it do what it says; a card's
// sheet, closed, gives the keyboard back to the card, ringed again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

#include "dialogs/settings/settings_dialog.h"
#include "dialogs/sheet_factory.h"
#include "dialogs/task_dialog.h"
#include "tests/stacking/over_window.h"
#include "tests/stacking/screen_input.h"
#include "views/onboarding/onboarding_sheet.h"
#include "views/tasks/task_card.h"
#include "widgets/check.h"
#include "widgets/sheet_messages.h"
#include "widgets/switch.h"

namespace {

using namespace stacking;
using step_script::Step;

// ---- Keys on the focused control, and its ring, across sheets ----------------------------

// One row of the table: where the control is, how the keyboard reaches it, the key that makes
// it act and what acting shows.
struct KeyCase {
  const char* name;
  // Opens what holds the control (it may run a sheet's loop) over the window.
  std::function<void(main_window::MainWindow&)> open;
  // The control, once it is there to be reached; nullptr until then.
  std::function<QWidget*(main_window::MainWindow&)> control;
  QString reach;  // pressed until the keyboard is on the control
  QString act;    // then pressed once
  // True once the control (nullptr once gone) has done what it says (or, for a card, once its
  // sheet is up).
  std::function<bool(main_window::MainWindow&, QWidget* control)> acted;
  // After the card's sheet: the key that closes it; the keyboard must come back to the card.
  QString close_sheet = {};
};

views::OnboardingSheet* onboarding_at(int step) {
  auto* sheet = qobject_cast<views::OnboardingSheet*>(top_sheet());
  if (!sheet || !mapped(sheet) || !has_keyboard(sheet)) return nullptr;
  if (sheet->index() != step && !sheet->_closing) {
    sheet->go_to(step);
    sheet->_finish_animations();
  }
  return sheet->index() == step ? sheet : nullptr;
}

// The card the keyboard opens a sheet from: the first card's tick, given the focus as Tab gives
// it once a Tab was pressed.
QWidget* first_card_check(main_window::MainWindow& w) {
  for (TaskCard* card : w.findChildren<TaskCard*>())
    if (clickable(card) && clickable(card->check())) return card->check();
  return nullptr;
}

const std::vector<KeyCase>& key_cases() {
  using Control = std::function<QWidget*(main_window::MainWindow&)>;
  const auto open_onboarding = [](main_window::MainWindow& w) { w.open_onboarding(); };
  // The onboarding button at `step`, once the sheet shows that step with the keyboard.
  const auto onboarding_button = [](int step, QPushButton* views::OnboardingSheet::*button) -> Control {
    return [step, button](main_window::MainWindow&) -> QWidget* {
      auto* sheet = onboarding_at(step);
      return sheet ? sheet->*button : nullptr;
    };
  };
  const auto onboarding_of = [](QWidget* control) {
    return control ? qobject_cast<views::OnboardingSheet*>(control->window()) : nullptr;
  };
  const auto message_ok = [](main_window::MainWindow&) -> QWidget* {
    auto* box = qobject_cast<QMessageBox*>(top_sheet());
    return box && mapped(box) && has_keyboard(box) ? box->button(QMessageBox::Ok) : nullptr;
  };
  const auto task_sheet_up = [](main_window::MainWindow&, QWidget*) {
    auto* sheet = qobject_cast<dialogs::TaskDialog*>(top_sheet());
    return sheet && mapped(sheet) && has_keyboard(sheet);
  };
  static const std::vector<KeyCase> all = {
      {"onboarding: Back by Return on the look step", open_onboarding,
       onboarding_button(1, &views::OnboardingSheet::back_button), QStringLiteral("shift+Tab"), QStringLiteral("Return"),
       [onboarding_of](main_window::MainWindow&, QWidget* back) {
         auto* sheet = onboarding_of(back);
         return sheet && sheet->index() == 0;
       }},
      {"onboarding: Skip for now by Return on the length step", open_onboarding,
       onboarding_button(5, &views::OnboardingSheet::skip_button), QStringLiteral("shift+Tab"), QStringLiteral("Return"),
       [onboarding_of](main_window::MainWindow&, QWidget* skip) {
         auto* sheet = onboarding_of(skip);
         return sheet && sheet->outcome() == std::optional<std::string>("skipped");
       }},
      {"a message's OK by Return",
       [](main_window::MainWindow& w) {
         sheet::warning(&w, QStringLiteral("Updates"),
                        QStringLiteral("Could not check for updates.\n\nCould not reach the update feed."));
       },
       message_ok, QStringLiteral("Tab"), QStringLiteral("Return"),
       [](main_window::MainWindow&, QWidget*) { return top_sheet() == nullptr; }},
      {"the header's Completed switch by Tab and Space", [](main_window::MainWindow&) {},
       [](main_window::MainWindow& w) -> QWidget* { return clickable(w.hide_switch()) ? w.hide_switch() : nullptr; },
       QStringLiteral("Tab"), QStringLiteral("space"),
       [](main_window::MainWindow& w, QWidget*) { return w.hide_switch()->isChecked(); }},
      {"What's new in Settings, scrolled into view", [](main_window::MainWindow& w) { w.open_settings(); },
       [](main_window::MainWindow&) -> QWidget* {
         auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
         return settings && mapped(settings) && has_keyboard(settings) ? settings->notes_button : nullptr;
       },
       QStringLiteral("Tab"), QStringLiteral("Return"),
       [](main_window::MainWindow&, QWidget* notes) {
         return notes && top_sheet() && top_sheet() != notes->window() && mapped(top_sheet());
       }},
      {"a card after Edit task's Escape", [](main_window::MainWindow&) {}, first_card_check, QString(),
       QStringLiteral("Return"), task_sheet_up, QStringLiteral("Escape")},
      {"a card after Edit task's Save", [](main_window::MainWindow&) {}, first_card_check, QString(),
       QStringLiteral("Return"), task_sheet_up, QStringLiteral("Return")},
  };
  return all;
}

// Each row: the keyboard reaches the control, which then wears its ring on the screen; the key
// makes it do what it says; a card's sheet, closed, gives the keyboard back to the card (built
// anew by a save or not), ringed again.
TEST_F(OverWindow, KeysDoWhatTheFocusedControlSaysAndTheRingFollowsTheKeyboard) {
  // The program's sheets, as the application installs them.
  const dialogs::InstalledSheets sheets([this] { return store->genres(); });
  for (const KeyCase& c : key_cases()) {
    SCOPED_TRACE(c.name);
    QPointer<QWidget> control;
    QString card_id;
    QImage bare;
    QElapsedTimer found, since, pressed;
    int presses = 0;
    // The keyboard on the control, its ring painted: a picture unlike the one before it came.
    const auto ringed_on = [&](const std::function<QWidget*()>& find) {
      return [&, find] {
        control = find();
        if (!control) return false;
        // Its picture before the keyboard came, once its window has painted it.
        if (!found.isValid()) found.start();
        if (bare.isNull()) {
          if (found.elapsed() < 300) return false;
          bare = seen_on_screen(control);
        }
        if (QApplication::focusWidget() != control || presses == 0) {
          since.invalidate();
          if (c.reach.isEmpty()) {
            // A card: a Tab pressed, then Tab's reason, as the road reaches it.
            if (presses++ == 0) press(QStringLiteral("Tab"));
            else control->setFocus(Qt::TabFocusReason);
          } else if (presses < 60 && (!pressed.isValid() || pressed.elapsed() > 60)) {
            press(c.reach);
            pressed.start();
            ++presses;
          }
          return false;
        }
        if (!since.isValid()) since.start();
        return since.elapsed() > 200;
      };
    };
    std::vector<Step> steps{
        window_shown([&] {
          // No ring left from the row before.
          if (QWidget* focus = window->focusWidget()) focus->clearFocus();
          window->activateWindow();
          c.open(*window);
        }),
        {QStringLiteral("the keyboard on the control"), ringed_on([&] { return c.control(*window); }),
         [&] {
           EXPECT_TRUE(clickable(control)) << "in view on the screen";
           // A sheet's first focus comes with Tab's reason: after a Tab it is ringed at once.
           const QImage seen = seen_on_screen(control);
           EXPECT_TRUE(seen != bare || accent_ringed(seen)) << "the ring";
           for (QWidget* w = control; w; w = w->parentWidget())
             if (auto* card = qobject_cast<TaskCard*>(w)) card_id = card->task_id();
           press(c.act);
         }},
        {QStringLiteral("the control acted"), [&] { return c.acted(*window, control.data()); },
         [&] {
           if (!c.close_sheet.isEmpty()) press(c.close_sheet);
         }},
    };
    if (!c.close_sheet.isEmpty()) {
      const auto card_check = [&]() -> QWidget* {
        if (top_sheet() || !has_keyboard(window.get())) return nullptr;
        QWidget* focus = QApplication::focusWidget();
        for (QWidget* w = focus; w; w = w->parentWidget())
          if (auto* card = qobject_cast<TaskCard*>(w)) return card->task_id() == card_id ? focus : nullptr;
        return nullptr;
      };
      steps.push_back({QStringLiteral("the keyboard back on the card, ringed"),
                       [&, card_check] {
                         QWidget* at = card_check();
                         if (!at) return false;
                         if (!since.isValid()) since.start();
                         return since.elapsed() > 200;
                       },
                       [&, card_check] {
                         QWidget* at = card_check();
                         ASSERT_TRUE(at);
                         EXPECT_NE(seen_on_screen(at), bare) << "the ring on the card";
                       }});
    }
    steps.push_back({QStringLiteral("every sheet closed"), [] {
                       if (QWidget* top = top_sheet()) qobject_cast<QDialog*>(top)->reject();
                       return top_sheet() == nullptr;
                     }});
    run(steps);
    window->hide_switch()->setChecked(false);
  }
}

}  // namespace
