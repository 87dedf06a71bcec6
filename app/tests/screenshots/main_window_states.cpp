// The main window over a used library of six lists and sixty tasks: the board (in every theme),
// one list, the list layout, each page, and the window with the "Keep at least one list." sheet,
// the shortcuts sheet and an undo toast over it.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <memory>

#include "views/onboarding/onboarding_sheet.h"
#include "look/app_icon.h"
#include "look/theme.h"
#include "seam/store.h"
#include "system/identity.h"
#include "system/prefs.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/library_fixture.h"
#include "views/sidebar/genre_rail.h"
#include "views/sidebar/genre_rail_paint.h"
#include "views/tasks/genre_column.h"
#include "views/tasks/task_board.h"
#include "views/tasks/task_card_text.h"
#include "widgets/overview.h"
#include "widgets/sheet.h"
#include "widgets/sheet_messages.h"
#include "widgets/shortcuts_dialog.h"
#include "widgets/toast.h"
#include "windows/main_window.h"
#include "dialogs/notes_dialog.h"
#include "dialogs/settings/settings_dialog.h"

namespace shots {

namespace {

// A fresh library file for each picture, in one folder that lasts the run.
std::string next_library() {
  static QTemporaryDir folder;
  static int n = 0;
  return QDir(folder.path()).filePath(QStringLiteral("library-%1.db").arg(++n)).toStdString();
}

// Pictures show the end of every fade: the window fades its page in when it opens.
void finish_fades(QWidget* window) {
  for (auto* widget : window->findChildren<QWidget*>())
    if (qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect())) widget->setGraphicsEffect(nullptr);
}

// The header's rings at the end of the sweep a page switch starts, as they stand a moment later.
void finish_ring_sweeps(QWidget* window) {
  for (auto* animation : window->findChildren<QVariantAnimation*>())
    if (animation->state() == QAbstractAnimation::Running && animation->parent() &&
        animation->parent()->inherits("ActivityRings"))
      animation->setCurrentTime(animation->totalDuration());
}

// A window over its own filled library; the store is the window's child and goes with it.
main_window::MainWindow* window_over(const std::function<void(store::Store&)>& prepare) {
  const std::string path = next_library();
  store::set_database_path([path] { return std::filesystem::path(path); });
  auto* store = new store::Store;
  library_fixture::fill(*store, {6, 60});
  prefs::set_reader([store](const std::string& key) { return store->get_meta(key); });
  if (prepare) prepare(*store);
  auto* window = new main_window::MainWindow(*store);
  store->setParent(window);
  QObject::connect(window, &QObject::destroyed, [] { prefs::set_reader({}); });
  QTimer::singleShot(0, window, [window] { finish_fades(window); });
  return window;
}

// Once the window shows, `open` makes a floating sheet, whose picture is laid over the window.
void lay_over_when_shown(QWidget* window, std::function<QWidget*(QWidget*)> open) {
  QTimer::singleShot(0, window, [window, open = std::move(open)] { lay_over(window, open(window)); });
}

QWidget* on_page(void (main_window::MainWindow::*show)()) {
  auto* w = window_over({});
  (w->*show)();
  return w;
}

// The board after the window's own setters ran; the look and the card size they change for the
// whole process come back when the window goes.
QWidget* through_setters(const std::function<void(main_window::MainWindow&)>& set) {
  auto* w = window_over({});
  const bool tahoe = theme::tahoe();
  QObject::connect(w, &QObject::destroyed, [tahoe] {
    task_card::set_density(std::nullopt);
    theme::set_tahoe(tahoe);
    theme::apply_theme(qApp);
  });
  set(*w);
  return w;
}

}  // namespace

QWidget* window_over_library(const std::function<void(store::Store&)>& prepare) { return window_over(prepare); }

void add_main_window_states(Registry& states) {
  // ---- Preferences applied through the window's setters ----
  states.push_back({"window-set-tahoe", false, [] { return through_setters([](auto& w) { w.set_tahoe_look(true); }); }});
  states.push_back(
      {"window-set-minimal", false, [] { return through_setters([](auto& w) { w.set_tahoe_look(false); }); }});
  states.push_back(
      {"window-set-compact", false, [] { return through_setters([](auto& w) { w.set_card_density("compact"); }); }});
  states.push_back(
      {"window-set-adaptive", false, [] { return through_setters([](auto& w) { w.set_board_layout("adaptive"); }); }});
  states.push_back(
      {"window-set-list", false, [] { return through_setters([](auto& w) { w.set_board_layout("list"); }); }});

  states.push_back({"window-board", true, [] { return window_over({}); }});
  // A list named longer than its sidebar row and its column: both cut it with "…", and a hover
  // over either shows it whole.
  for (const bool tahoe : {true, false}) {
    auto shown = std::make_shared<QPointer<main_window::MainWindow>>();
    State state;
    state.name = QStringLiteral("window-long-list-name%1").arg(tahoe ? "" : "-minimal");
    state.per_theme = false;
    state.settle_ms = 700;
    state.build = [tahoe, shown] {
      auto* w = window_over([](store::Store& s) {
        s.update_genre(s.genres().at(1).id, {.name = std::string("Household chores and weekly errands for the family")});
      });
      restore_look_when_gone(w);
      w->set_tahoe_look(tahoe);
      w->resize(1280, 760);
      *shown = w;
      return w;
    };
    state.check = [shown] {
      main_window::MainWindow* w = *shown;
      if (!w) return QStringLiteral("no window");
      const std::string id = w->store().genres().at(1).id;
      auto* rail = dynamic_cast<genre_rail::GenreRail*>(w->rail());
      auto* board = dynamic_cast<board::TaskBoard*>(w->board());
      if (!rail || !board || !board->columns().count(id)) return QStringLiteral("no rail or column of the list");
      auto* column = static_cast<board::GenreColumn*>(board->columns().at(id));
      QListWidget* rows = rail->list();
      QListWidgetItem* row = nullptr;
      for (int i = 0; i < rows->count(); ++i)
        if (rows->item(i)->data(genre_rail::ROLE_ID).toString() == QString::fromStdString(id)) row = rows->item(i);
      if (!row) return QStringLiteral("no sidebar row of the list");
      QString wrong = lay_tooltip_over(w, rows->viewport(), rows->visualItemRect(row).center());
      if (wrong.isEmpty()) wrong = lay_tooltip_over(w, column->title());
      return wrong;
    };
    states.push_back(state);
  }
  // The board drawn, then another theme picked as a person picks it: every card comes back in it.
  for (const char* theme_id : {"graphite", "midnight", "honey"}) {
    states.push_back({QStringLiteral("window-theme-switched-%1").arg(QLatin1String(theme_id)), false, [theme_id] {
                        auto* w = window_over({});
                        QObject::connect(w, &QObject::destroyed, [] { theme::apply_theme(qApp); });
                        QTimer::singleShot(0, w, [w, theme_id] {
                          w->apply_theme_id(theme_id, false);
                          finish_fades(w);
                          finish_ring_sweeps(w);
                        });
                        return w;
                      }});
  }
  // The first window as a new user sees it: at its first size, framed by a window manager.
  states.push_back({"window-first-size", false, [] { return window_over({}); }, true});
  states.push_back({"window-one-list", false, [] {
                      auto* w = window_over({});
                      w->_on_rail_genre(w->store().genres().at(1).id);
                      QTimer::singleShot(0, w, [w] { finish_ring_sweeps(w); });
                      return w;
                    }});
  // The board shown again after a list's page, once the window shows: its columns keep their
  // cards in place.
  states.push_back({"window-board-again", false, [] {
                      auto* w = window_over({});
                      QTimer::singleShot(0, w, [w] {
                        w->_on_rail_genre(w->store().genres().at(1).id);
                        w->_on_rail_genre(std::nullopt);
                        finish_fades(w);
                        finish_ring_sweeps(w);
                      });
                      return w;
                    }});
  states.push_back(
      {"window-list-layout", false,
       [] { return window_over([](store::Store& s) { s.set_meta(std::string(prefs::BOARD_LAYOUT_KEY), "list"); }); }});
  states.push_back({"window-calendar", false, [] { return on_page(&main_window::MainWindow::show_calendar); }});
  states.push_back({"window-projects", false, [] { return on_page(&main_window::MainWindow::show_projects); }});
  states.push_back({"window-insights", false, [] { return on_page(&main_window::MainWindow::show_insights); }});
  states.push_back({"window-imports", false, [] { return on_page(&main_window::MainWindow::show_imports); }});
  // ---- Backups and settings files: the sheets the window shows (their texts as it words them) ----
  struct Said {
    const char* state;
    QMessageBox::Icon icon;
    const char* title;
    const char* text;
    bool choice;
  };
  for (const Said& said : {
           Said{"window-import-question", QMessageBox::Question, "Import Backup",
                "Import 6 lists \u00B7 60 tasks?", true},
           Said{"window-import-replace", QMessageBox::Warning, "Replace everything?",
                "This permanently replaces your current lists and tasks with the backup.\n\nContinue?", false},
           Said{"window-imported", QMessageBox::Information, "Imported",
                "Merge complete.\n\n6 lists \u00B7 12 tasks \u00B7 3 strikes.\nSkipped 48 tasks that already existed.",
                false},
           Said{"window-settings-imported", QMessageBox::Information, "Settings imported",
                "4 settings applied.\n\nSkipped (values Orvane couldn't read): Task cards, Start on.\n\n"
                "Search shortcut: its keys are already used by New Task.",
                false}}) {
    states.push_back({QString::fromLatin1(said.state), false, [said] {
                        auto* w = window_over({});
                        lay_over_when_shown(w, [said](QWidget* parent) {
                          QMessageBox* box =
                              said.choice
                                  ? sheet::choice_box(
                                        parent, said.icon, QString::fromUtf8(said.title), QString::fromUtf8(said.text),
                                        QStringLiteral("Replace everything: wipe current data and restore this "
                                                       "backup.\nMerge: keep what you have and add missing lists/tasks."),
                                        {{QStringLiteral("Replace everything"), QMessageBox::DestructiveRole},
                                         {QStringLiteral("Merge"), QMessageBox::AcceptRole},
                                         {QStringLiteral("Cancel"), QMessageBox::RejectRole}})
                                  : sheet::message_box(parent, said.icon, QString::fromUtf8(said.title),
                                                       QString::fromUtf8(said.text),
                                                       said.icon == QMessageBox::Warning
                                                           ? QMessageBox::Yes | QMessageBox::No
                                                           : QMessageBox::Ok,
                                                       said.icon == QMessageBox::Warning ? QMessageBox::No
                                                                                         : QMessageBox::NoButton);
                          box->show();
                          return box;
                        });
                        return w;
                      }});
  }
  states.push_back({"window-keep-one-list", false, [] {
                      auto* w = window_over({});
                      lay_over_when_shown(w, [](QWidget* parent) {
                        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Orvane"),
                                                    QStringLiteral("Keep at least one list."), QMessageBox::Ok, parent);
                        box->setTextFormat(Qt::PlainText);
                        sheet::as_sheet(box);
                        box->show();
                        return box;
                      });
                      return w;
                    }});
  states.push_back({"window-shortcuts", false, [] {
                      auto* w = window_over({});
                      lay_over_when_shown(w, [](QWidget* parent) {
                        auto* d = new ShortcutsDialog(parent);
                        d->show();
                        return d;
                      });
                      return w;
                    }});
  // ---- The window's own life: the About sheet, a stored place far off the screen pulled back ----
  states.push_back({"window-about", false, [] {
                      auto* w = window_over({});
                      lay_over_when_shown(w, [](QWidget* parent) {
                        // The application's icon, as the application object sets it at start.
                        const QIcon saved = QGuiApplication::windowIcon();
                        QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(app_icon::paint_icon(256))));
                        QMessageBox* box = sheet::about_box(parent, QStringLiteral("About Orvane"),
                                                            main_window::about_text(identity::VERSION));
                        QGuiApplication::setWindowIcon(saved);
                        box->show();
                        return box;
                      });
                      return w;
                    }});
  states.push_back({"window-restored-clamped", false,
                    [] {
                      return window_over([](store::Store& s) {
                        s.set_window_state({{"geometry", {5000, 4000, 1100, 760}}});
                      });
                    },
                    true});
  // ---- Arrival: What's new laid over the app, the release notes and set-up sheets ----
  states.push_back({"window-whats-new", false, [] {
                      auto* w = window_over({});
                      w->show_whats_new(shots::sample_notes(), "1.6.2");
                      return w;
                    }});
  // The release notes sheet over the window, in the default theme and a light-text one.
  for (const QString& theme_id : {QString(), QStringLiteral("ember")}) {
    states.push_back({theme_id.isEmpty() ? QStringLiteral("window-release-notes") : "window-release-notes-" + theme_id, false,
                      [theme_id] {
                        const QString saved = theme::active_theme();
                        if (!theme_id.isEmpty()) theme::apply_theme(qApp, theme_id);
                        auto* w = window_over({});
                        QObject::connect(w, &QObject::destroyed, [saved] { theme::apply_theme(qApp, saved); });
                        lay_over_when_shown(w, [](QWidget* parent) {
                          auto* d = new ReleaseNotesDialog(parent, shots::sample_notes());
                          d->show();
                          return d;
                        });
                        return w;
                      }});
  }
  // Sheets opened over Settings: What's new and the update check's answer each cover it whole.
  for (const char* over : {"whats-new", "update-answer"}) {
    states.push_back({QStringLiteral("window-settings-") + QLatin1String(over), false, [over] {
                        auto* w = window_over({});
                        QTimer::singleShot(0, w, [w, over] {
                          auto* settings = new settings_dialog::SettingsDialog(w, {});
                          settings->show();
                          QDialog* top = nullptr;
                          if (QLatin1String(over) == QLatin1String("whats-new")) {
                            top = new ReleaseNotesDialog(settings, shots::sample_notes());
                          } else {
                            top = sheet::message_box(settings, QMessageBox::Warning, QStringLiteral("Updates"),
                                                     QStringLiteral("Could not check for updates.\n\nCould not reach the "
                                                                    "update feed. Check your network and try again."));
                          }
                          top->show();
                          lay_over(w, settings);
                          lay_over(w, top, 0);
                        });
                        return w;
                      }});
  }
  states.push_back({"window-onboarding", false, [] {
                      auto* w = window_over({});
                      lay_over_when_shown(w, [w](QWidget*) -> QWidget* {
                        auto* sheet = w->open_onboarding();
                        // Pictured at rest: the welcome in, the sheet's fade done.
                        if (auto* real = dynamic_cast<views::OnboardingSheet*>(sheet)) {
                          QApplication::processEvents();
                          real->_show_step(0, false);
                          real->_finish_animations();
                          real->setWindowOpacity(1.0);
                        }
                        return sheet;
                      });
                      return w;
                    }});
  states.push_back({"window-undo-toast", false, [] {
                      auto* w = window_over({});
                      store::NewTask task;
                      task.genre_id = w->store().genres().front().id;
                      task.title = "Water the plants";
                      w->store().add_task(task);
                      // The toast places itself by the laid-out window: undo once it shows.
                      QTimer::singleShot(0, w, [w] {
                        w->undo();
                        finish_fades(w);
                        if (auto a = w->toast()->animation()) a->setCurrentTime(a->duration());
                      });
                      return w;
                    }});
}

}  // namespace shots
