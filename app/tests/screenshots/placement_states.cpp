// Where sheets and their pop-ups stand over the window, as the window manager shows them: the
// Settings, New project and shortcuts sheets at 1126 and 1600 px, each below the window's menu
// bar; the Plan sheet at 1126, 1040 and 1600 px in a dark and the palest theme, inside the
// window with its buttons in view; and onboarding's look step with its Preview card open, across
// inside the sheet and down inside the window, clear of the heading. Shot as the whole screen;
// each checks what it shows.
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "dialogs/new_project_dialog.h"
#include "dialogs/project_plan_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/onboarding/onboarding_sheet.h"
#include "widgets/settings/setting_preview.h"
#include "widgets/shortcuts_dialog.h"
#include "windows/main_window.h"

namespace shots {

namespace {

using Open = std::function<QDialog*(QWidget* window)>;

// A sheet as the window runs it with exec(), without the nested loop.
QDialog* as_run(QDialog* sheet) {
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::ApplicationModal);
  sheet->show();
  return sheet;
}

QRect on_screen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

QString sheet_below_menus(const QWidget* window, const QDialog* sheet) {
  if (!sheet || !sheet->isVisible()) return QStringLiteral("the sheet is not open");
  const QWidget* bars = static_cast<const QMainWindow*>(window)->menuWidget();
  const int bottom = on_screen(bars).bottom();
  if (sheet->geometry().top() <= bottom)
    return QStringLiteral("the sheet's top at %1 is on the menu bar (to %2)").arg(sheet->geometry().top()).arg(bottom);
  return QString();
}

// Below the menu bar, above the window's bottom edge, its buttons in view inside it.
QString sheet_in_window(const QWidget* window, const QDialog* sheet) {
  if (QString wrong = sheet_below_menus(window, sheet); !wrong.isEmpty()) return wrong;
  const QRect in = window->geometry();
  if (sheet->geometry().bottom() > in.bottom())
    return QStringLiteral("the sheet's bottom at %1 is below the window's (%2)").arg(sheet->geometry().bottom()).arg(in.bottom());
  for (const QPushButton* button : sheet->findChildren<QPushButton*>())
    if (button->objectName() == QLatin1String("primary") &&
        (!sheet->geometry().contains(on_screen(button)) || button->visibleRegion().boundingRect() != button->rect()))
      return QStringLiteral("the sheet's %1 button is out of sight").arg(button->text());
  return QString();
}

// What is wrong with the Preview card of the look step, or nothing: it stands within the sheet's
// sides, inside the window, and clear of the step's heading.
QString preview_in_sheet(const views::OnboardingSheet* sheet) {
  const PreviewButton* link = sheet ? sheet->tahoe_clip : nullptr;
  if (!link || !link->popover || !link->popover->isVisible()) return QStringLiteral("the Preview card is not open");
  const QRect card = link->popover->geometry();
  const QRect sides = sheet->geometry();
  if (card.left() < sides.left() || card.right() > sides.right() ||
      !sheet->parentWidget()->window()->geometry().contains(card))
    return QStringLiteral("the card %1,%2 %3x%4 leaves the sheet's sides or the window")
        .arg(card.x())
        .arg(card.y())
        .arg(card.width())
        .arg(card.height());
  for (const QLabel* label : sheet->findChildren<QLabel*>())
    if (label->isVisible() && label->text() == QStringLiteral("Choose your look") && card.intersects(on_screen(label)))
      return QStringLiteral("the card covers the step's heading");
  return QString();
}

State screen_state(const QString& name, QSize size, std::function<QString(QWidget*)> open_and_check) {
  auto check = std::make_shared<QString>(QStringLiteral("nothing was opened"));
  State state;
  state.name = name;
  state.per_theme = false;
  state.screen = true;
  state.settle_ms = 2200;
  state.build = [size, open_and_check, check] {
    QWidget* window = window_over_library({});
    window->resize(size);
    // Once the window manager has framed and placed the window, as a person opens the sheet.
    QTimer::singleShot(900, window, [window, open_and_check, check] { *check = open_and_check(window); });
    return window;
  };
  state.check = [check] { return *check; };
  return state;
}

}  // namespace

void add_placement_states(Registry& states) {
  const std::pair<const char*, Open> sheets[] = {
      {"settings",
       [](QWidget* w) {
         settings_dialog::SettingsOptions options;
         options.theme_id = "moonlight";
         return as_run(new settings_dialog::SettingsDialog(w, options));
       }},
      {"new-project",
       [](QWidget* w) {
         return as_run(new new_project_dialog::NewProjectDialog(
             w, {list("g1", "Personal", "#4A9FFF"), list("g2", "School", "#81C784")}, std::string("g1")));
       }},
      {"shortcuts", [](QWidget* w) { return as_run(new ShortcutsDialog(w)); }},
  };
  for (const QSize size : {QSize(1126, 760), QSize(1600, 940)}) {
    const QString width = QString::number(size.width());
    for (const auto& [name, open] : sheets)
      states.push_back(screen_state(QStringLiteral("placed-%1-sheet-%2").arg(QLatin1String(name), width), size,
                                    [open = open](QWidget* w) {
                                      QDialog* sheet = open(w);
                                      // Told once the window manager has had its say.
                                      QEventLoop wait;
                                      QTimer::singleShot(600, &wait, &QEventLoop::quit);
                                      wait.exec();
                                      return sheet_below_menus(w, sheet);
                                    }));
    states.push_back(screen_state(QStringLiteral("placed-onboarding-preview-%1").arg(width), size, [](QWidget* w) {
      auto* sheet = dynamic_cast<views::OnboardingSheet*>(static_cast<main_window::MainWindow*>(w)->open_onboarding());
      if (!sheet) return QStringLiteral("no onboarding sheet");
      sheet->go_to(1);
      sheet->_finish_animations();
      QEventLoop wait;
      QTimer::singleShot(600, &wait, &QEventLoop::quit);
      wait.exec();
      if (!sheet->tahoe_clip) return QStringLiteral("the look step offers no Preview");
      sheet->tahoe_clip->open_preview();
      QTimer::singleShot(600, &wait, &QEventLoop::quit);
      wait.exec();
      return preview_in_sheet(sheet);
    }));
  }
  // Taller than the room a small window leaves under its bar: its body scrolls there.
  for (const QSize size : {QSize(1126, 760), QSize(1040, 700), QSize(1600, 940)})
    for (const char* theme_id : {"moonlight", "graphite"})
      states.push_back(screen_state(
          QStringLiteral("placed-plan-sheet-%1-%2").arg(size.width()).arg(QLatin1String(theme_id)), size,
          [theme_id](QWidget* w) {
            static_cast<main_window::MainWindow*>(w)->apply_theme_id(theme_id, false);
            QDialog* sheet = as_run(new dialogs::ProjectPlanDialog(
                w, {.title = "Thesis", .total_minutes = 600, .due_at = std::nullopt, .completed_minutes = 90}));
            QEventLoop wait;
            QTimer::singleShot(600, &wait, &QEventLoop::quit);
            wait.exec();
            return sheet_in_window(w, sheet);
          }));
}

}  // namespace shots
