// Sheets over sheets under a real window manager: each newer sheet or message stands above the
// sheet it was opened from, covers it (a message its width, from its top edge), is transient for
// it and has the keyboard; a sheet the window asks for while a sheet is up belongs to that sheet.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPointer>

#include "dialogs/account_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "dialogs/task_dialog.h"
#include "tests/stacking/over_window.h"
#include "tests/stacking/screen_input.h"
#include "views/onboarding/onboarding_sheet.h"
#include "widgets/sheet_messages.h"

namespace {

using namespace stacking;
using step_script::Step;

// The newest sheet: transient for the sheet it came from and stacked above it.
void expect_over(const QWidget* newer, const QWidget* older, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(x().transient_for(x_id(newer)), x_id(older)) << "transient for the sheet it was opened from";
  EXPECT_GT(x().stack_index(x_id(newer)), x().stack_index(x_id(older)))
      << what << " stands under the sheet it came from; " << x().describe().toStdString();
}

// A sheet over another sheet covers it whole: nothing of the older one shows beside it (a second
// Done under a shorter sheet, tabs beside a message).
void expect_covers(const QWidget* newer, const QWidget* older, const char* what) {
  SCOPED_TRACE(what);
  const std::optional<QRect> top = x().geometry(x_id(newer));
  const std::optional<QRect> under = x().geometry(x_id(older));
  ASSERT_TRUE(top && under);
  EXPECT_TRUE(top->contains(*under)) << what << " stands at " << top->x() << "," << top->y() << " " << top->width()
                                     << "x" << top->height() << " over " << under->x() << "," << under->y() << " "
                                     << under->width() << "x" << under->height();
}

// A message over a sheet covers its width from its top edge, over its heading and tabs, and is
// only as tall as its text needs.
void expect_heads(const QWidget* message, const QWidget* older, const char* what) {
  SCOPED_TRACE(what);
  const std::optional<QRect> top = x().geometry(x_id(message));
  const std::optional<QRect> under = x().geometry(x_id(older));
  ASSERT_TRUE(top && under);
  EXPECT_TRUE(top->left() <= under->left() && top->right() >= under->right() && top->top() == under->top())
      << what << " stands at " << top->x() << "," << top->y() << " " << top->width() << "x" << top->height()
      << " over " << under->x() << "," << under->y() << " " << under->width() << "x" << under->height();
  EXPECT_LT(top->height(), under->height() / 2) << "a height fitted to its text";
}

TEST_F(OverWindow, SheetsAndMessagesOpenedFromSettingsStandAboveIt) {
  QPointer<QWidget> main = window.get();
  QPointer<QWidget> settings, notes, manage, question, warning, notice;
  auto as_settings = [&] { return qobject_cast<settings_dialog::SettingsDialog*>(settings.data()); };
  run({
      window_shown([this] { window->open_settings(); }),
      {QStringLiteral("Settings"), newer_shown(settings, main),
       [&] {
         expect_over(settings, main, "Settings");
         click(as_settings()->notes_button);
       }},
      {QStringLiteral("What's new over Settings"), newer_shown(notes, settings),
       [&] {
         expect_over(notes, settings, "What's new");
         expect_covers(notes, settings, "What's new");
         press(QStringLiteral("Escape"));
       }},
      {QStringLiteral("Settings again after What's new"), back_to(settings),
       [&] { as_settings()->show_tab(settings_dialog::ACCOUNT); }},
      {QStringLiteral("the Manage account button"), [&] { return clickable(as_settings()->_manage_btn); },
       [&] { click(as_settings()->_manage_btn); }},
      {QStringLiteral("Manage account over Settings"), newer_shown(manage, settings),
       [&] {
         expect_over(manage, settings, "Manage account");
         expect_covers(manage, settings, "Manage account");
         click(qobject_cast<dialogs::ManageAccountDialog*>(manage.data())->delete_button);
       }},
      {QStringLiteral("the question over Manage account"), newer_shown(question, manage),
       [&] {
         expect_over(question, manage, "the question of Manage account");
         EXPECT_GT(x().stack_index(x_id(question)), x().stack_index(x_id(settings)));
         press(QStringLiteral("Escape"));
       }},
      {QStringLiteral("Manage account again after the question"), back_to(manage),
       [&] { press(QStringLiteral("Escape")); }},
      {QStringLiteral("Settings again after Manage account"), back_to(settings),
       [&] { as_settings()->show_tab(settings_dialog::GENERAL); }},
      {QStringLiteral("the Check for updates button"), [&] { return clickable(as_settings()->updates_button); },
       [&] { click(as_settings()->updates_button); }},
      {QStringLiteral("the failed check's warning over Settings"), newer_shown(warning, settings),
       [&] {
         expect_over(warning, settings, "the update check's warning");
         expect_heads(warning, settings, "the update check's warning");
         EXPECT_NE(qobject_cast<QMessageBox*>(warning.data()), nullptr);
         press(QStringLiteral("Return"));
       }},
      // A notice the window gives while Settings is up (a page's or a worker's, asked for over
      // the window): it belongs to Settings too.
      {QStringLiteral("Settings again after the warning"), back_to(settings),
       [&] { sheet::information(window.get(), QStringLiteral("Imports"), QStringLiteral("The calendar was added.")); }},
      {QStringLiteral("the window's notice over Settings"), newer_shown(notice, settings),
       [&] {
         expect_over(notice, settings, "a notice asked for over the window");
         expect_heads(notice, settings, "a notice asked for over the window");
         press(QStringLiteral("Return"));
       }},
      {QStringLiteral("Settings again after the notice"), back_to(settings), [&] { press(QStringLiteral("Escape")); }},
      {QStringLiteral("Settings closed"), [] { return top_sheet() == nullptr; }},
  });
}

// The onboarding sheet runs without a loop of its own (window-modal): a sheet the window asks
// for meanwhile belongs to it.
TEST_F(OverWindow, SheetAskedForOverTheWindowStandsAboveTheOnboardingSheet) {
  QPointer<QWidget> main = window.get();
  QPointer<QWidget> onboarding, task;
  run({
      window_shown([this] { window->open_onboarding(); }),
      {QStringLiteral("the onboarding sheet"), newer_shown(onboarding, main),
       [&] {
         QPointer<dialogs::TaskDialog> sheet = new dialogs::TaskDialog(window.get(), window->store().genres(), {});
         sheet->exec();
         delete sheet.data();
       }},
      {QStringLiteral("New task over the onboarding sheet"), newer_shown(task, onboarding),
       [&] {
         expect_over(task, onboarding, "a sheet asked for over the window");
         press(QStringLiteral("Escape"));
       }},
      {QStringLiteral("the onboarding sheet again"), back_to(onboarding)},
  });
}

}  // namespace
