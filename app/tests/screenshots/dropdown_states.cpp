// Every sheet's drop-down list open over the main window, on a real X server with a window
// manager framing and placing the windows: the list must open right under its box, above the
// sheet, the first time in a run as every time after. Each state checks what the screen shows.
#include <QAbstractItemView>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include <functional>
#include <memory>

#include "dialogs/delete_genre_dialog.h"
#include "dialogs/new_project_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "dialogs/task_dialog.h"
#include "views/onboarding/onboarding_sheet.h"
#include "windows/main_window.h"
#include "tests/screenshots/screenshot_states.h"
#include "widgets/forms/round_combo.h"

namespace shots {

namespace {

// A sheet over the window and the box whose list is opened.
struct Opened {
  QDialog* sheet = nullptr;
  RoundCombo* box = nullptr;
};

using Open = std::function<Opened(QWidget* window)>;

struct Dropdown {
  const char* name;
  Open open;
};

// A sheet as the window runs it with exec(), without the nested loop: application-modal and shown.
Opened as_run(QDialog* sheet, RoundCombo* box) {
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::ApplicationModal);
  sheet->show();
  return {sheet, box};
}

Opened settings(QWidget* window, const QString& tab, RoundCombo* settings_dialog::SettingsDialog::*box) {
  settings_dialog::SettingsOptions options;
  options.theme_id = "moonlight";
  auto* sheet = new settings_dialog::SettingsDialog(window, options);
  sheet->show_tab(tab);
  return as_run(sheet, sheet->*box);
}

std::vector<models::Genre> lists() {
  return {list("g1", "Personal", "#4A9FFF"), list("g2", "School", "#81C784"), list("g3", "Work", "#F06292")};
}

const std::vector<Dropdown>& dropdowns() {
  using settings_dialog::SettingsDialog;
  static const std::vector<Dropdown> all = {
      {"onboarding-due-time",
       [](QWidget* w) {
         // Opened as the window opens it: window-modal, with no loop of its own.
         auto* sheet = static_cast<views::OnboardingSheet*>(
             static_cast<main_window::MainWindow*>(w)->open_onboarding());
         sheet->go_to(4);
         sheet->_finish_animations();
         return Opened{sheet, qobject_cast<RoundCombo*>(sheet->due_combo)};
       }},
      {"settings-start-on",
       [](QWidget* w) { return settings(w, settings_dialog::APPEARANCE, &SettingsDialog::home_view_combo); }},
      {"settings-card-size",
       [](QWidget* w) { return settings(w, settings_dialog::APPEARANCE, &SettingsDialog::card_density_combo); }},
      {"settings-board-layout",
       [](QWidget* w) { return settings(w, settings_dialog::APPEARANCE, &SettingsDialog::board_layout_combo); }},
      {"settings-length", [](QWidget* w) { return settings(w, settings_dialog::LISTS, &SettingsDialog::length_combo); }},
      {"settings-push", [](QWidget* w) { return settings(w, settings_dialog::LISTS, &SettingsDialog::push_combo); }},
      {"settings-due-time",
       [](QWidget* w) { return settings(w, settings_dialog::LISTS, &SettingsDialog::due_time_combo); }},
      {"settings-week-start",
       [](QWidget* w) { return settings(w, settings_dialog::LISTS, &SettingsDialog::week_start_combo); }},
      {"edit-task-list",
       [](QWidget* w) {
         models::Task task;
         task.id = "t1";
         task.title = "Write the report";
         task.genre_id = "g2";
         task.minutes = 45;
         auto* sheet = new dialogs::TaskDialog(w, lists(), {.task = task});
         return as_run(sheet, sheet->genre_combo);
       }},
      {"new-project-list",
       [](QWidget* w) {
         auto* sheet = new new_project_dialog::NewProjectDialog(w, lists(), std::string("g1"));
         return as_run(sheet, sheet->genre_box());
       }},
      {"delete-list-move-to",
       [](QWidget* w) {
         const auto all_lists = lists();
         auto* sheet = new dialogs::DeleteGenreDialog(w, all_lists[0], {all_lists[1], all_lists[2]});
         return as_run(sheet, sheet->move_combo);
       }},
  };
  return all;
}

// What is wrong with the open list on the screen, or nothing: it stands right under its box (or
// right above it), and the screen shows it, not the sheet, where it stands.
QString misplaced(const Opened& o) {
  QWidget* popup = o.box->view()->window();
  if (!popup->isVisible()) return QStringLiteral("the list is not open");
  const QRect box(o.box->mapToGlobal(QPoint(0, 0)), o.box->size());
  const QRect list = popup->geometry();
  const bool under = list.top() == box.bottom() + 1 + RoundCombo::POPUP_GAP;
  const bool over = list.bottom() + 1 == box.top() - RoundCombo::POPUP_GAP;
  if ((!under && !over) || list.left() != box.left())
    return QStringLiteral("the list stands at %1,%2, its box at %3,%4")
        .arg(list.x())
        .arg(list.y())
        .arg(box.x())
        .arg(box.y());
  // The box's own idea of where it is must be the screen's: its picture is found there.
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QImage shown = popup->grab().toImage();
  int same = 0, probed = 0;
  for (int y = 8; y < shown.height() - 8; y += 4)
    for (int x = 8; x < shown.width() - 8; x += 4) {
      ++probed;
      const QPoint at = list.topLeft() + QPoint(x, y);
      if (!screen.rect().contains(at)) continue;
      const QRgb a = screen.pixel(at), b = shown.pixel(x, y);
      same += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 24;
    }
  if (same * 10 < probed * 9) return QStringLiteral("the screen shows the list in %1 of %2 places").arg(same).arg(probed);
  return QString();
}

}  // namespace

void add_dropdown_states(Registry& states) {
  for (const Dropdown& d : dropdowns()) {
    struct Run {
      Opened opened;
      QString first;  // what the first opening showed wrong
    };
    auto run = std::make_shared<Run>();
    State state;
    state.name = QStringLiteral("dropdown-") + QString::fromLatin1(d.name);
    state.per_theme = false;
    state.screen = true;
    state.settle_ms = 3400;
    state.build = [open = d.open, run] {
      QWidget* window = window_over_library({});
      window->resize(1100, 760);
      // Once the window manager has framed and placed the window, as a person opens a sheet,
      // scrolls to the box, points at it (the window manager may focus what is under the
      // pointer) and opens its list; then closes it and opens it again.
      QTimer::singleShot(900, window, [window, open, run] {
        run->opened = open(window);
        RoundCombo* box = run->opened.box;
        QTimer::singleShot(500, box, [box] {
          for (QWidget* w = box->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(box);
          QCursor::setPos(box->mapToGlobal(box->rect().center()));
        });
        auto show_list = [box] {
          box->showPopup();
          if (auto fade = box->popup_animation()) fade->setCurrentTime(fade->duration());
        };
        QTimer::singleShot(900, box, show_list);
        QTimer::singleShot(1700, box, [box, run, show_list] {
          run->first = misplaced(run->opened);
          box->hidePopup();
          show_list();
        });
      });
      return window;
    };
    state.check = [run] {
      if (!run->opened.box) return QStringLiteral("no sheet opened");
      if (!run->first.isEmpty()) return QStringLiteral("at the first opening, ") + run->first;
      const QString again = misplaced(run->opened);
      return again.isEmpty() ? again : QStringLiteral("at the second opening, ") + again;
    };
    states.push_back(std::move(state));
  }
}

}  // namespace shots
