// Sheets over sheets and the drop-down lists inside sheets, on a real X server under a real
// window manager (openbox; scripts/stacking_test.sh starts both): each newer sheet or message
// stands above the sheet it was opened from, covers it (a message its width), is transient for
// it and has the keyboard; each list opens right under (or over) its box, inside the screen,
// above its sheet; keys do what the focused control says and its ring shows, across sheets and
// along an import's rows.
// Clicks and keys go through the X server as a person's do (xdotool); what shows is read from
// the X server.
#include <gtest/gtest.h>
#include <own_folders.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWindow>
#include <QFontDatabase>
#include <QLineEdit>
#include <QGraphicsEffect>
#include <QScreen>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "dialogs/account_dialog.h"
#include "dialogs/imports/add_calendar_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "dialogs/sheet_factory.h"
#include "dialogs/task_dialog.h"
#include "look/theme.h"
#include "seam/store.h"
#include "system/prefs.h"
#include "tests/stacking/step_script.h"
#include "tests/stacking/x_windows.h"
#include "tests/support/library_fixture.h"
#include "tests/support/recording_cloud.h"
#include "tests/support/tab_focus.h"
#include "views/calendar/calendar_day_cell.h"
#include "views/calendar/calendar_view.h"
#include "views/imports/add_calendar_column.h"
#include "views/imports/import_column.h"
#include "views/imports/import_item_row.h"
#include "views/imports/imports_view.h"
#include "views/sidebar/genre_rail.h"
#include "views/tasks/genre_column.h"
#include "views/tasks/task_board.h"
#include "views/tasks/task_card.h"
#include "views/tasks/close_hint.h"
#include "views/tasks/task_composer.h"
#include "views/tasks/trash_button.h"
#include "views/onboarding/onboarding_sheet.h"
#include "widgets/forms/days_field.h"
#include "widgets/forms/round_combo.h"
#include "widgets/forms/weekday_bar.h"
#include "widgets/imports/add_calendar_button.h"
#include "widgets/key_focus.h"
#include "widgets/check.h"
#include "widgets/sheet_messages.h"
#include "widgets/switch.h"
#include "windows/genre_window.h"
#include "windows/main_window.h"
#include "windows/update/update_threads.h"

namespace {

using step_script::Step;

// Generous: the debug build runs under the sanitizers on a busy machine. A step that is ready
// goes on at once.
constexpr int STEP_DEADLINE_MS = 30'000;

x_windows::Server& x() {
  static x_windows::Server server;
  return server;
}

x_windows::Window x_id(const QWidget* widget) { return static_cast<x_windows::Window>(widget->window()->winId()); }

// Shown by Qt and mapped on the screen.
bool mapped(const QWidget* widget) { return widget && widget->isVisible() && x().viewable(x_id(widget)); }

// Where the widget stands on the screen, in the X server's pixels: its window's place as the
// server has it, plus the widget's place inside its window (Qt's pixels, scaled).
QRect on_screen(const QWidget* widget) {
  const std::optional<QRect> window = x().geometry(x_id(widget));
  if (!window) return {};
  const qreal scale = widget->devicePixelRatioF();
  const QPointF inside = QPointF(widget->mapTo(widget->window(), QPoint(0, 0))) * scale;
  return QRect(window->topLeft() + inside.toPoint(), (QSizeF(widget->size()) * scale).toSize());
}

// The keyboard is in the widget's window.
bool has_keyboard(const QWidget* widget) {
  const x_windows::Window top = x().top_level(x_id(widget));
  return top != 0 && x().top_level(x().focus()) == top;
}

void xdotool(const QStringList& arguments) {
  const int status = QProcess::execute(QStringLiteral("xdotool"), arguments);
  if (status != 0) ADD_FAILURE() << "xdotool " << arguments.join(' ').toStdString() << " answered " << status;
}

// A click in the middle of what the screen shows of the widget.
void click(const QWidget* widget) {
  const QPoint at = on_screen(widget).center();
  xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
           QStringLiteral("click"), QStringLiteral("1")});
}

// A click on a box's arrow: a typeable box takes a click on its text as a place for the caret.
void click_arrow(const QWidget* box) {
  const QRect at = on_screen(box);
  xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.right() - 14),
           QString::number(at.center().y()), QStringLiteral("click"), QStringLiteral("1")});
}

void press(const QString& key) { xdotool({QStringLiteral("key"), key}); }

// A widget a person can click: shown on a mapped window and not scrolled out of sight.
bool clickable(const QWidget* widget) {
  return widget && mapped(widget) && widget->isEnabled() && widget->visibleRegion().boundingRect() == widget->rect();
}

QWidget* top_sheet() { return QApplication::activeModalWidget(); }

// The window manager starts beside this program: polled, not waited for a fixed time.
bool wait_for_window_manager() {
  QElapsedTimer since;
  since.start();
  while (!x().window_manager_running()) {
    if (since.elapsed() > STEP_DEADLINE_MS) return false;
    QThread::msleep(20);
  }
  return true;
}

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

// A library, a signed-in account (so Settings has its Account page) and the main window,
// shown and left to the window manager.
class OverWindow : public ::testing::Test {
 public:  // the rows of a table reach the window through the fixture
  void SetUp() override {
    ASSERT_TRUE(x().ok()) << "no X display";
    ASSERT_TRUE(wait_for_window_manager()) << "no window manager took the screen";
    ASSERT_TRUE(folder.isValid());
    const std::string path = QDir(folder.path()).filePath(QStringLiteral("library.db")).toStdString();
    store::set_database_path([path] { return std::filesystem::path(path); });
    store = std::make_unique<store::Store>();
    library_fixture::fill(*store, {3, 12});
    prefs::set_reader([this](const std::string& key) { return store->get_meta(key); });
    cloud.signed_in_now = true;
    cloud.email_now = QStringLiteral("sam@example.com");
    cloud.primary_now = QStringLiteral("google");
    cloud.connected_now = {QStringLiteral("google")};
    window = std::make_unique<main_window::MainWindow>(*store, &cloud,
                                                       main_window::MainWindowOptions{.require_login = false});
    // The launch check would make a manual check in this test a refused second one.
    for (QTimer* timer : window->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
      if (timer->isSingleShot() && timer->interval() == main_window::MainWindow::LAUNCH_UPDATE_MS) timer->stop();
    window->resize(1100, 760);
    window->show();
  }

  void TearDown() override {
    window.reset();
    update_dialog::wait_for_threads(3000);
    prefs::set_reader({});
    store.reset();
  }

  void run(const std::vector<Step>& steps) {
    const QString failure = step_script::run(steps, STEP_DEADLINE_MS);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString() << "; " << x().describe().toStdString();
  }

  // The main window on the screen with the keyboard, then `then`.
  Step window_shown(std::function<void()> then) {
    return {QStringLiteral("the main window on the screen"),
            [this] { return mapped(window.get()) && has_keyboard(window.get()); }, std::move(then)};
  }

  QTemporaryDir folder;
  std::unique_ptr<store::Store> store;
  app_testing::RecordingCloud cloud;
  std::unique_ptr<main_window::MainWindow> window;
};

// ---- Sheets over Settings ---------------------------------------------------------------------

// A sheet or message newer than `older`, mapped with the keyboard on it.
std::function<bool()> newer_shown(QPointer<QWidget>& newer, const QPointer<QWidget>& older) {
  return [&newer, &older] {
    QWidget* top = top_sheet();
    if (!top || top == older) return false;
    newer = top;
    return mapped(top) && has_keyboard(top);
  };
}

std::function<bool()> back_to(const QPointer<QWidget>& sheet) {
  return [&sheet] { return sheet && top_sheet() == sheet && has_keyboard(sheet); };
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

// ---- Drop-down lists inside sheets ------------------------------------------------------------

struct DropDown {
  const char* name;
  // Opens the sheet (it may run its loop) over the window.
  std::function<void(main_window::MainWindow&)> open;
  // Brings the step or tab that holds the box into view; nothing when the sheet opens on it.
  std::function<void(QWidget* sheet)> show;
  // The box, once it is there.
  std::function<RoundCombo*(QWidget* sheet)> box;
};

// Where the open list stands against its box, or an empty text when right: under it (or over
// it) by the gap, at its left edge, inside the screen, above the sheet.
QString misplaced(const RoundCombo* box, const QWidget* sheet) {
  const QWidget* list = box->view()->window();
  const std::optional<QRect> at = x().geometry(x_id(list));
  const QRect under = on_screen(box);
  if (!at) return QStringLiteral("the list has no place");
  const bool below = at->top() == under.bottom() + 1 + RoundCombo::POPUP_GAP;
  const bool above = at->bottom() + 1 == under.top() - RoundCombo::POPUP_GAP;
  QStringList wrong;
  if ((!below && !above) || at->left() != under.left())
    wrong << QStringLiteral("the list stands at %1,%2 and its box at %3,%4 (%5 high)")
                 .arg(at->x())
                 .arg(at->y())
                 .arg(under.x())
                 .arg(under.y())
                 .arg(under.height());
  if (!x().screen().contains(*at)) wrong << QStringLiteral("the list leaves the screen");
  if (x().stack_index(x_id(list)) <= x().stack_index(x_id(sheet)))
    wrong << QStringLiteral("the list is under its sheet");
  return wrong.join(QStringLiteral("; "));
}

const std::vector<DropDown>& drop_downs() {
  static const std::vector<DropDown> all = {
      {"onboarding: A default due time", [](main_window::MainWindow& w) { w.open_onboarding(); },
       [](QWidget* sheet) {
         auto* onboarding = qobject_cast<views::OnboardingSheet*>(sheet);
         onboarding->go_to(4);
         onboarding->_finish_animations();
       },
       [](QWidget* sheet) {
         auto* onboarding = qobject_cast<views::OnboardingSheet*>(sheet);
         return onboarding && onboarding->step() == "due" ? qobject_cast<RoundCombo*>(onboarding->due_combo) : nullptr;
       }},
      {"Settings: Week starts on", [](main_window::MainWindow& w) { w.open_settings(); },
       [](QWidget* sheet) { qobject_cast<settings_dialog::SettingsDialog*>(sheet)->show_tab(settings_dialog::LISTS); },
       [](QWidget* sheet) -> RoundCombo* {
         auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(sheet);
         return settings ? settings->week_start_combo : nullptr;
       }},
      {"Edit task: List",
       [](main_window::MainWindow& w) {
         models::Task task;
         task.id = "t-stacking";
         task.title = "Write the report";
         task.genre_id = w.store().genres().front().id;
         task.minutes = 45;
         QPointer<dialogs::TaskDialog> sheet = new dialogs::TaskDialog(&w, w.store().genres(), {.task = task});
         sheet->exec();
         delete sheet.data();
       },
       {},
       [](QWidget* sheet) -> RoundCombo* {
         auto* task = qobject_cast<dialogs::TaskDialog*>(sheet);
         return task ? task->genre_combo : nullptr;
       }},
  };
  return all;
}

TEST_F(OverWindow, DropDownListsOpenUnderTheirBoxAboveTheirSheet) {
  for (const DropDown& d : drop_downs()) {
    SCOPED_TRACE(d.name);
    QPointer<QWidget> main = window.get();
    QPointer<QWidget> sheet;
    QPointer<RoundCombo> box;
    auto list_open = [&] {
      if (!box) return false;
      const QWidget* list = box->view()->window();
      const auto fade = box->popup_animation();
      return list != box->window() && mapped(list) && !(fade && fade->state() == QAbstractAnimation::Running);
    };
    run({
        window_shown([&] { d.open(*window); }),
        {QStringLiteral("the sheet"), newer_shown(sheet, main),
         [&] {
           if (d.show) d.show(sheet);
         }},
        {QStringLiteral("the box in sight"),
         [&] {
           box = d.box(sheet);
           if (!box) return false;
           for (QWidget* w = box->parentWidget(); w; w = w->parentWidget())
             if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(box);
           return clickable(box);
         },
         [&] { click_arrow(box); }},
        {QStringLiteral("the list open"), list_open,
         [&] {
           const QString wrong = misplaced(box, sheet);
           EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString() << "; " << x().describe().toStdString();
           press(QStringLiteral("Escape"));
         }},
        {QStringLiteral("the list closed"), [&] { return !box || !box->view()->window()->isVisible(); },
         [&] {
           if (sheet) qobject_cast<QDialog*>(sheet.data())->reject();
         }},
        {QStringLiteral("the sheet closed"), [] { return top_sheet() == nullptr; }},
    });
    window->activateWindow();
  }
}

// ---- The main window by keyboard alone ------------------------------------------------------

// What the screen shows of `widget` and a few pixels round it, where its ring is drawn.
QImage seen_on_screen(const QWidget* widget) {
  // Qt grabs in its own pixels.
  const qreal scale = widget->devicePixelRatioF();
  const QRectF native = on_screen(widget);
  const QRect at = QRectF(native.topLeft() / scale, native.size() / scale).toRect().adjusted(-4, -4, 4, 4);
  return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
}

// Waits until Tab has brought the keyboard to a stop other than `last`, its ring given time to
// paint, then hands that stop to `reached`; ready at once, doing nothing, once `done`.
Step at_next_stop(const QPointer<QWidget>& last, QElapsedTimer& since, const bool& done,
                  std::function<void(QWidget*)> reached) {
  return Step{QStringLiteral("the next stop"),
              [&last, &since, &done] {
                if (done) return true;
                QWidget* at = QApplication::focusWidget();
                if (!at || at == last) return false;
                if (!since.isValid()) since.start();
                return since.elapsed() > 150;
              },
              [&since, &done, reached = std::move(reached)] {
                if (done) return;
                since.invalidate();
                reached(QApplication::focusWidget());
              }};
}

// Tab, pressed through the X server, walks the sidebar's pages, New List, the header's buttons
// and each card, every stop ringed on the screen and none a board or a list column; Return on a
// card opens its task sheet; Down from the last page reaches the first list and Return opens it.
TEST_F(OverWindow, TheWindowsTabRoadIsRingedAndItsKeysDoWhatTheControlsSay) {
  // The program's sheets, as the application installs them.
  const dialogs::InstalledSheets sheets([this] { return store->genres(); });
  auto* rail = dynamic_cast<genre_rail::GenreRail*>(window->rail());
  ASSERT_TRUE(rail);
  struct Stop {
    QPointer<QWidget> widget;
    QString name;
    QImage with;
  };
  std::vector<Stop> road;
  QElapsedTimer since;
  QPointer<QWidget> last, sheet;
  bool round = false;
  // Tab, then the stop it reached, once its ring had time to paint.
  const auto next_stop = [&] {
    return at_next_stop(last, since, round, [&](QWidget* at) {
      last = at;
      if (!road.empty() && last == road.front().widget) {
        round = true;
        return;
      }
      road.push_back({last, app_testing::stop_name(last), seen_on_screen(last)});
      press(QStringLiteral("Tab"));
    });
  };
  std::vector<Step> steps{
      window_shown([] { press(QStringLiteral("Tab")); }),
      {QStringLiteral("the page faded in, the keyboard in the window"),
       [this] { return window->app_root()->graphicsEffect() == nullptr && QApplication::focusWidget(); },
       [rail] { rail->nav("all")->setFocus(Qt::TabFocusReason); }},
  };
  for (int i = 0; i < 30; ++i) steps.push_back(next_stop());
  QPointer<QWidget> card_check;
  steps.push_back({QStringLiteral("the keyboard gone from the window"),
                   [&] {
                     if (QWidget* focus = window->focusWidget()) focus->clearFocus();
                     if (!since.isValid()) since.start();
                     return since.elapsed() > 300;
                   },
                   [&] {
                     EXPECT_TRUE(round) << "Tab came back to All tasks";
                     QStringList names, unmarked;
                     for (const Stop& stop : road) {
                       names << stop.name;
                       if (stop.widget && seen_on_screen(stop.widget) == stop.with) unmarked << stop.name;
                       if (stop.widget && stop.widget->parentWidget() && qobject_cast<TaskCard*>(stop.widget->parentWidget()))
                         card_check = stop.widget;
                     }
                     const QString walked = names.join(QStringLiteral(" | "));
                     EXPECT_TRUE(walked.startsWith(QStringLiteral("All tasks | Calendar | Projects | Insights | Imports | "
                                                                  "New List | Hide completed tasks | Search | Insights  \u203A | CircleCheck")))
                         << walked.toStdString();
                     EXPECT_FALSE(walked.contains(QStringLiteral("TaskBoard")) || walked.contains(QStringLiteral("TaskListView")))
                         << walked.toStdString();
                     EXPECT_TRUE(unmarked.isEmpty()) << "no ring on " << unmarked.join(", ").toStdString();
                     ASSERT_TRUE(card_check);
                     card_check->setFocus(Qt::TabFocusReason);
                     press(QStringLiteral("Return"));
                   }});
  steps.push_back({QStringLiteral("the card's task sheet"),
                   [&] {
                     sheet = qobject_cast<dialogs::TaskDialog*>(top_sheet());
                     return sheet && mapped(sheet) && has_keyboard(sheet);
                   },
                   [] { press(QStringLiteral("Escape")); }});
  QImage row_unmarked;
  steps.push_back({QStringLiteral("the sheet closed"), [this] { return top_sheet() == nullptr && has_keyboard(window.get()); },
                   [&] {
                     row_unmarked = seen_on_screen(rail->list());
                     since.invalidate();
                     rail->nav("imports")->setFocus(Qt::TabFocusReason);
                     press(QStringLiteral("Down"));
                   }});
  steps.push_back({QStringLiteral("the first list's row"),
                   [&] {
                     if (QApplication::focusWidget() != rail->list() || rail->list()->key_row != 0) return false;
                     if (!since.isValid()) since.start();
                     return since.elapsed() > 150;
                   },
                   [&] {
                     EXPECT_NE(seen_on_screen(rail->list()), row_unmarked) << "the row's ring";
                     press(QStringLiteral("Return"));
                   }});
  const std::string first = store->genres().front().id;
  steps.push_back({QStringLiteral("the first list open"), [&] { return window->selected_genre_id() == first; }, [] {}});
  run(steps);
}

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

// The accent's ring in a picture from seen_on_screen: accent pixels all round its edge, where
// the style's dark focus box would show none.
bool accent_ringed(const QImage& seen) {
  const QColor accent(theme::current_tokens().accent);
  const auto near = [&](int x, int y) {
    const QColor c = seen.pixelColor(x, y);
    return std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
               std::abs(c.blue() - accent.blue()) < 90;
  };
  // Along the middle row and column, from each side in to the widget's inside.
  const int w = seen.width(), h = seen.height();
  const auto found = [&](auto at, int from, int to, int step) {
    for (int i = from; i != to; i += step)
      if (at(i)) return true;
    return false;
  };
  return found([&](int x) { return near(x, h / 2); }, 0, w / 3, 1) &&
         found([&](int x) { return near(x, h / 2); }, w - 1, 2 * w / 3, -1) &&
         found([&](int y) { return near(w / 2, y); }, 0, h / 3, 1) &&
         found([&](int y) { return near(w / 2, y); }, h - 1, 2 * h / 3, -1);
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

// ---- Keys across sheets and pages, and where the keyboard comes back -----------------------

// A task's title as the library file holds it, read over a connection of its own.
std::string title_in_file(const std::string& path, const std::string& id) {
  sqlite3* db = nullptr;
  std::string title = "<none>";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT title FROM tasks WHERE id = ?", -1, &query, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(query, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(query) == SQLITE_ROW) title = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    }
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return title;
}

// How many rows of `table` the library file holds that meet `where` (a deleted task keeps its
// row, marked).
int rows_in_file(const std::string& path, const char* table, const char* where = "1") {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    const std::string sql = std::string("SELECT count(*) FROM ") + table + " WHERE " + where;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
      count = sqlite3_column_int(query, 0);
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return count;
}

int live_tasks(const std::string& path) { return rows_in_file(path, "tasks", "deleted_at IS NULL"); }

// A ring in the first picture that the second lacks: a line of pixels that stand apart (the
// accent's ring, or on an accent fill the ink's). Round the smallest control, a chip or a day's
// pill, it is still more than this.
constexpr int RING_LEAST = 100;
bool ring_between(const QImage& ringed, const QImage& bare) {
  if (ringed.size() != bare.size()) return false;
  int n = 0;
  for (int y = 0; y < ringed.height(); ++y)
    for (int x = 0; x < ringed.width(); ++x) {
      const QColor a = ringed.pixelColor(x, y), b = bare.pixelColor(x, y);
      n += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60;
    }
  return n > RING_LEAST;
}

// The footer button of the top sheet that carries the mark ("sheetCancel", "sheetAccept").
QPushButton* footer_button(const char* mark) {
  QWidget* top = top_sheet();
  if (!top || !mapped(top) || !has_keyboard(top)) return nullptr;
  for (auto* button : top->findChildren<QPushButton*>())
    if (button->property(mark).toBool() && button->isVisible()) return button;
  return nullptr;
}

std::string calendar_of(const std::string& name, int count);

// The Imports page's Add a calendar button: the empty page's, else the last column's.
QWidget* add_calendar_button(main_window::MainWindow& w) {
  for (auto* column : w.findChildren<AddCalendarColumn*>())
    if (column->isVisible()) return column->add_button();
  for (auto* button : w.findChildren<AddCalendarButton*>())
    if (button->isVisible()) return button;
  return nullptr;
}

// The Show more button of the Imports page's first column, once the page has laid it out (below
// the rows in view: Tab scrolls to it).
QPushButton* show_more_of(main_window::MainWindow& w) {
  auto* page = dynamic_cast<ImportsView*>(w.imports_view());
  if (!page || !page->isVisible() || page->columns.empty()) return nullptr;
  ImportColumn* column = page->columns.begin()->second;
  for (int i = 0; column->_slots.empty() && i < column->sections->count(); ++i)
    if (auto* more = qobject_cast<QPushButton*>(column->sections->itemAt(i)->widget());
        more && mapped(more) && more->isEnabled())
      return more;
  return nullptr;
}

// One row: where the keyboard starts, what is done then (keys pressed through the X server, or
// a sheet's field filled as typing would), what must have acted, and where the keyboard must be
// afterwards, ringed on the screen.
struct KeyRoad {
  const char* name;
  std::function<void(OverWindow&)> open;  // the page or window the row starts on
  std::function<QWidget*(OverWindow&)> start;
  struct Act {
    QString key;                                // pressed, or
    std::function<void(OverWindow&)> run = {};  // run, once the keyboard settled
    std::function<bool(OverWindow&)> until = {};  // the key pressed again until true
    std::function<bool()> when = {};  // waited for too, before acting (a sheet up)
  };
  std::vector<Act> acts;
  std::function<bool(OverWindow&)> acted;
  std::function<QWidget*(OverWindow&)> lands;
  // The item that wears the ring for the widget the keyboard landed on (a card for its tick).
  std::function<QWidget*(QWidget*)> ring = [](QWidget* w) { return w; };
};

KeyRoad::Act key(const char* name) { return {QString::fromLatin1(name)}; }
KeyRoad::Act run_(std::function<void(OverWindow&)> f) { return {QString(), std::move(f)}; }

// The top sheet is mapped and has the keyboard, on a control of its own: a sheet just asked
// for has come.
bool sheet_has_keyboard() {
  QWidget* top = top_sheet();
  QWidget* focus = QApplication::focusWidget();
  return top && mapped(top) && has_keyboard(top) && focus && focus->window() == top;
}

// `f` run once a sheet has the keyboard.
KeyRoad::Act in_sheet(std::function<void(OverWindow&)> f) { return {QString(), std::move(f), {}, sheet_has_keyboard}; }
// `name` pressed once a sheet has the keyboard.
KeyRoad::Act key_in_sheet(const char* name) { return {QString::fromLatin1(name), {}, {}, sheet_has_keyboard}; }

QWidget* card_of(QWidget* w) {
  for (QWidget* at = w; at; at = at->parentWidget())
    if (qobject_cast<TaskCard*>(at)) return at;
  return w;
}

// The topmost card shown in `root` with its tick in view: where Tab enters a list.
TaskCard* first_card(QWidget* root) {
  TaskCard* top = nullptr;
  for (TaskCard* card : root->findChildren<TaskCard*>())
    if (clickable(card) && clickable(card->check()) &&
        (!top || card->mapTo(root, QPoint(0, 0)).y() < top->mapTo(root, QPoint(0, 0)).y()))
      top = card;
  return top;
}

TEST_F(OverWindow, KeysActAndTheKeyboardComesBackRinged) {
  const dialogs::InstalledSheets sheets([this] { return store->genres(); });
  const std::string path = QDir(folder.path()).filePath(QStringLiteral("library.db")).toStdString();
  const QString shots = qEnvironmentVariable("ORVANE_STACKING_SHOTS");
  window->resize(1126, 760);
  std::string task_id, original;
  int tasks_before = 0;
  views::Day anchor_before{};
  QPointer<QWidget> opener;
  QPointer<genre_window::GenreWindow> list_window;
  QPointer<ImportColumn> more_column;
  int first_shown = -1;
  const auto remember_card = [&](QWidget* check) {
    if (auto* card = qobject_cast<TaskCard*>(card_of(check))) {
      task_id = card->task_id().toStdString();
      original = title_in_file(path, task_id);
    }
    tasks_before = live_tasks(path);
    opener = check;
    return check;
  };
  const auto on_card = [&](OverWindow& t) -> QWidget* {
    TaskCard* card = first_card(t.window.get());
    return card ? remember_card(card->check()) : nullptr;
  };
  const auto back_on_opener = [&](OverWindow& t) -> QWidget* {
    if (top_sheet() || !has_keyboard(t.window.get())) return nullptr;
    QWidget* focus = QApplication::focusWidget();
    // The card may be built anew: the same task's card is the opener still.
    auto* card = qobject_cast<TaskCard*>(card_of(focus));
    if (card && card->task_id().toStdString() == task_id) return focus;
    return focus == opener ? focus : nullptr;
  };
  const auto fill_title = [](const char* text) {
    return in_sheet([text](OverWindow&) {
      if (auto* sheet = qobject_cast<dialogs::TaskDialog*>(top_sheet())) sheet->title_edit->setText(QString::fromLatin1(text));
    });
  };
  const auto focus_footer = [](const char* mark) {
    // As Tab brings it: a Tab was pressed at the row's start.
    return in_sheet([mark](OverWindow&) {
      if (QPushButton* button = footer_button(mark)) button->setFocus(Qt::TabFocusReason);
    });
  };
  const auto calendar = [](OverWindow& t) { return dynamic_cast<CalendarView*>(t.window->calendar_view()); };
  const auto settings_tabs = []() -> QWidget* {
    auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
    return settings && mapped(settings) && has_keyboard(settings) ? settings->findChild<QFrame*>(QStringLiteral("settingsTabs"))
                                                                   : nullptr;
  };
  const auto composer_of_first_column = [](OverWindow& t) -> TaskComposer* {
    auto* board = dynamic_cast<board::TaskBoard*>(t.window->board());
    if (!board || board->order().empty()) return nullptr;
    board::GenreColumn* column = board->column(board->order().front());
    return column ? dynamic_cast<TaskComposer*>(column->composer()) : nullptr;
  };
  // Tab, pressed until the keyboard leaves the first column's composer.
  const KeyRoad::Act tab_out_of_composer{QStringLiteral("Tab"), {}, [&](OverWindow& t) {
                                           TaskComposer* composer = composer_of_first_column(t);
                                           return composer && !composer->isAncestorOf(QApplication::focusWidget());
                                         }};
  // The first list in a window of its own, as the application opens one.
  const auto open_list_window = [&](OverWindow& t) {
    list_window = new genre_window::GenreWindow(*t.store, t.store->genres().front().id);
    list_window->setAttribute(Qt::WA_DeleteOnClose);
    list_window->resize(520, 700);
    list_window->show();
  };
  const auto list_window_has_keyboard = [&] { return list_window && mapped(list_window) && has_keyboard(list_window); };
  QObject::connect(window.get(), &main_window::MainWindow::open_genre_window, window.get(),
                   [&] { open_list_window(*this); });
  const std::vector<KeyRoad> roads = {
      {"Edit task: Return on a focused Cancel stores nothing", {}, on_card,
       {key("Return"), fill_title("Changed by the keys"), focus_footer("sheetCancel"), key("Return")},
       [&](OverWindow&) { return !top_sheet() && title_in_file(path, task_id) == original; }, back_on_opener, card_of},
      {"Edit task: Return on Save stores the title", {}, on_card,
       {key("Return"), fill_title("Saved by the keys"), focus_footer("sheetAccept"), key("Return")},
       [&](OverWindow&) { return !top_sheet() && title_in_file(path, task_id) == "Saved by the keys"; }, back_on_opener,
       card_of},
      {"Plan: Return on a focused Cancel plans nothing", {}, on_card,
       {run_([&](OverWindow& t) { t.window->plan_project(task_id); }), focus_footer("sheetCancel"), key("Return")},
       [&](OverWindow&) { return !top_sheet() && live_tasks(path) == tasks_before; }, back_on_opener, card_of},
      {"Plan: Space toggles a weekday pill", {}, on_card,
       {run_([&](OverWindow& t) { t.window->plan_project(task_id); }),
        in_sheet([](OverWindow&) {
          if (auto* bar = top_sheet() ? top_sheet()->findChild<WeekdayBar*>() : nullptr) bar->setFocus(Qt::TabFocusReason);
        }),
        key("Tab"), key("space")},
       [](OverWindow&) {
         auto* bar = top_sheet() ? top_sheet()->findChild<WeekdayBar*>() : nullptr;
         auto* days = top_sheet() ? top_sheet()->findChild<DaysField*>() : nullptr;
         return bar && days && bar->key_index() == 1 && days->off_weekdays.count(1) == 1;
       },
       [](OverWindow&) -> QWidget* {
         auto* bar = top_sheet() ? top_sheet()->findChild<WeekdayBar*>() : nullptr;
         return bar && bar->hasFocus() ? bar : nullptr;
       }},
      {"Add a calendar: Return on a focused Cancel adds nothing", [](OverWindow& t) { t.window->show_imports(); },
       [&](OverWindow& t) -> QWidget* {
         QWidget* add = add_calendar_button(*t.window);
         return add && clickable(add) ? (opener = add) : nullptr;
       },
       {key("Return"),
        in_sheet([](OverWindow&) {
          if (auto* sheet = qobject_cast<dialogs::AddCalendarDialog*>(top_sheet()))
            sheet->url->setText(QStringLiteral("https://school.example/cal.ics"));
        }),
        focus_footer("sheetCancel"), key("Return")},
       [&](OverWindow&) { return !top_sheet() && rows_in_file(path, "feeds") == 0; },
       [](OverWindow& t) -> QWidget* {
         QWidget* add = add_calendar_button(*t.window);
         return add && QApplication::focusWidget() == add && !top_sheet() && has_keyboard(t.window.get()) ? add : nullptr;
       }},
      {"The composer: Ctrl+N, Tab through its controls to the column's first card", {}, on_card,
       {key("ctrl+n"),
        tab_out_of_composer},
       [&](OverWindow& t) {
         TaskComposer* composer = composer_of_first_column(t);
         return composer && composer->is_expanded() && clickable(composer->title());
       },
       [&](OverWindow& t) -> QWidget* {
         auto* board = dynamic_cast<board::TaskBoard*>(t.window->board());
         board::GenreColumn* column = board ? board->column(board->order().front()) : nullptr;
         TaskCard* card = column ? first_card(column) : nullptr;
         return card && QApplication::focusWidget() == card->check() ? card->check() : nullptr;
       },
       card_of},
      {"The composer: Shift+Tab back to its close, Escape back to the card", {}, on_card,
       {key("ctrl+n"),
        tab_out_of_composer,
        key("shift+Tab"),
        run_([&](OverWindow& t) {
          TaskComposer* composer = composer_of_first_column(t);
          EXPECT_TRUE(composer && QApplication::focusWidget() == static_cast<QWidget*>(composer->close_hint())) << "Shift+Tab to the close";
        }),
        key("Escape")},
       [&](OverWindow& t) {
         TaskComposer* composer = composer_of_first_column(t);
         return composer && !composer->is_expanded();
       },
       back_on_opener, card_of},
      {"Week | Month: Right chooses Month and pages nothing", [](OverWindow& t) { t.window->show_calendar_in("week"); },
       [&](OverWindow& t) -> QWidget* {
         CalendarView* view = calendar(t);
         if (!view || !clickable(view->mode_switch())) return nullptr;
         anchor_before = view->anchor;
         return opener = view->mode_switch();
       },
       {key("Right")},
       [&](OverWindow& t) { return calendar(t)->mode == "month" && calendar(t)->anchor == anchor_before; },
       [&](OverWindow& t) -> QWidget* {
         QWidget* at = calendar(t)->mode_switch();
         return QApplication::focusWidget() == at ? at : nullptr;
       }},
      {"A month's day by Return: the week opens with the keyboard on that day",
       [](OverWindow& t) { t.window->show_calendar_in("month"); },
       [&](OverWindow& t) -> QWidget* {
         CalendarView* view = calendar(t);
         if (!view || view->cells().size() < 20) return nullptr;
         for (auto* button : view->cells()[15]->findChildren<calendar_view::CellButton*>())
           if (button->role() == calendar_view::CellButton::Role::Number && clickable(button)) return button;
         return nullptr;
       },
       {key("Return")}, [&](OverWindow& t) { return calendar(t)->mode == "week"; },
       [&](OverWindow& t) -> QWidget* {
         QWidget* focus = QApplication::focusWidget();
         auto* cell = focus ? qobject_cast<DayCell*>(focus->parentWidget()) : nullptr;
         return cell && focus == cell->add_button() && calendar(t)->mode == "week" ? focus : nullptr;
       }},
      {"Settings' tabs: Right twice, then Home", [](OverWindow& t) { t.window->open_settings(); },
       [&](OverWindow&) -> QWidget* { return settings_tabs(); },
       {key("Right"), key("Right"),
        run_([](OverWindow&) {
          auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
          EXPECT_TRUE(settings && settings->current_tab() == settings_dialog::LISTS);
        }),
        key("Home")},
       [](OverWindow&) {
         auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
         return settings && settings->current_tab() == settings_dialog::GENERAL;
       },
       [&](OverWindow&) -> QWidget* {
         QWidget* tabs = settings_tabs();
         return tabs && QApplication::focusWidget() == tabs ? tabs : nullptr;
       }},
      {"The quick search: Escape gives the keyboard back to the card", {}, on_card,
       {run_([](OverWindow& t) { t.window->toggle_search(); }), key("Escape")},
       [](OverWindow& t) { return t.window->spotlight() && !t.window->spotlight()->isVisible(); }, back_on_opener,
       card_of},
      {"A list's window: Tab reaches a card's trash, Delete asks, Return deletes the card",
       open_list_window,
       [&](OverWindow&) -> QWidget* {
         if (!list_window || !mapped(list_window) || !has_keyboard(list_window)) return nullptr;
         TaskCard* card = first_card(list_window);
         return card ? remember_card(card->check()) : nullptr;
       },
       {key("Tab"),
        run_([&](OverWindow&) {
          auto* card = qobject_cast<TaskCard*>(card_of(QApplication::focusWidget()));
          EXPECT_TRUE(card && QApplication::focusWidget() == static_cast<QWidget*>(card->delete_button())) << "the trash after the tick";
        }),
        key("Delete"), key_in_sheet("Return")},
       [&](OverWindow&) { return live_tasks(path) == tasks_before - 1; },
       [&](OverWindow&) -> QWidget* {
         QWidget* focus = QApplication::focusWidget();
         return list_window && focus && list_window->isAncestorOf(focus) ? focus : nullptr;
       }},
      {"A list's window: Ctrl+O opens it; Ctrl+N its composer, Escape closes that, Ctrl+W the window",
       [](OverWindow& t) { t.window->_on_rail_genre(t.store->genres().front().id); }, on_card,
       {key("ctrl+o"),
        {QStringLiteral("shift+Tab"), {}, [&](OverWindow&) { return list_window && list_window->composer()->hasFocus(); },
         list_window_has_keyboard},
        key("ctrl+n"),
        run_([&](OverWindow&) {
          auto* composer = list_window ? dynamic_cast<TaskComposer*>(list_window->composer()) : nullptr;
          EXPECT_TRUE(composer && composer->is_expanded() && composer->title()->hasFocus()) << "Ctrl+N";
        }),
        key("Escape"),
        run_([&](OverWindow&) {
          auto* composer = list_window ? dynamic_cast<TaskComposer*>(list_window->composer()) : nullptr;
          EXPECT_TRUE(composer && !composer->is_expanded() && composer->hasFocus()) << "back on Add a task";
        }),
        key("ctrl+w")},
       [&](OverWindow&) { return !list_window; }, back_on_opener, card_of},
      {"Imports: Return on Show more goes on at the first row shown, in view",
       [&](OverWindow& t) {
         if (rows_in_file(path, "feeds") == 0)
           t.store->_call("feeds.add", {{"url", "https://course.example/cal.ics"},
                                        {"max_feeds", 5},
                                        {"now", imports::_now()},
                                        {"ics", calendar_of("course", 45)}});
         t.window->show_imports();
       },
       [&](OverWindow& t) -> QWidget* {
         QPushButton* more = show_more_of(*t.window);
         for (QWidget* w = more; w && !more_column; w = w->parentWidget()) more_column = qobject_cast<ImportColumn*>(w);
         // The first row the press shows takes the button's place.
         if (more_column) first_shown = more_column->sections->indexOf(more);
         return opener = more;
       },
       {key("Return")},
       [&](OverWindow&) {
         QLayoutItem* at = more_column ? more_column->sections->itemAt(first_shown) : nullptr;
         auto* row = at ? qobject_cast<ItemRow*>(at->widget()) : nullptr;
         return row && row->isAncestorOf(QApplication::focusWidget());
       },
       [](OverWindow&) -> QWidget* {
         QWidget* focus = QApplication::focusWidget();
         return focus && clickable(focus) ? focus : nullptr;
       }},
  };
  for (const KeyRoad& road : roads) {
    SCOPED_TRACE(road.name);
    QPointer<QWidget> started, landed;
    QElapsedTimer since;
    QPointer<QWidget> settled_on;
    // The keyboard has stayed on one widget a moment, in a window that has it.
    const auto settled = [&] {
      QWidget* focus = QApplication::focusWidget();
      if (!focus || !has_keyboard(focus) || focus != settled_on) {
        settled_on = focus;
        since.start();
        return false;
      }
      return since.elapsed() > 250;
    };
    std::vector<Step> steps{
        window_shown([&] {
          if (QWidget* focus = window->focusWidget()) focus->clearFocus();
          window->activateWindow();
          if (road.open) road.open(*this);
        }),
        {QStringLiteral("the start"), [&] { return (started = road.start(*this)) != nullptr; },
         [] { press(QStringLiteral("Tab")); }},
        // Once the Tab is taken, the keyboard to the start as Tab brings it.
        {QStringLiteral("the Tab taken"), settled, [&] {
           if (started) started->setFocus(Qt::TabFocusReason);
         }},
    };
    for (const KeyRoad::Act& act : road.acts) {
      // The keyboard settled, and what the act waits for there.
      const auto may_act = [&] {
        const bool calm = settled();
        return calm && (!act.when || act.when());
      };
      if (act.until) {
        for (int i = 0; i < 12; ++i)
          steps.push_back({QStringLiteral("the keyboard settled"), [&, i, may_act] { return i > 0 && act.until(*this) ? true : may_act(); },
                           [&] {
                             if (!act.until(*this)) press(act.key);
                           }});
        continue;
      }
      steps.push_back({QStringLiteral("the keyboard settled before ") + (act.key.isEmpty() ? QStringLiteral("a step") : act.key),
                       may_act, [&] {
                         if (act.run) act.run(*this);
                         else press(act.key);
                       }});
    }
    steps.push_back({QStringLiteral("what the keys do"), [&] { return road.acted(*this); }});
    steps.push_back({QStringLiteral("the keyboard where it belongs"),
                     [&] { return settled() && (landed = road.lands(*this)) != nullptr; },
                     [&] {
                       QWidget* holder = road.ring(landed);
                       EXPECT_TRUE(key_focus::ring_shown(holder)) << "the keyboard's ring";
                       const QImage ringed = seen_on_screen(holder);
                       if (!shots.isEmpty())
                         QProcess::execute(QStringLiteral("import"),
                                           {QStringLiteral("-window"), QStringLiteral("root"),
                                            QDir(shots).filePath(QString::fromLatin1(road.name).left(40) + ".png")});
                       landed->clearFocus();
                       QTimer::singleShot(300, holder, [&, holder = QPointer<QWidget>(holder), ringed] {
                         if (holder) {
                           EXPECT_TRUE(ring_between(ringed, seen_on_screen(holder))) << "the ring on the screen";
                         }
                       });
                     }});
    steps.push_back({QStringLiteral("the ring looked at"), [&, at = QElapsedTimer()]() mutable {
                       if (!at.isValid()) at.start();
                       return at.elapsed() > 500;
                     }});
    steps.push_back({QStringLiteral("every sheet closed"), [] {
                       if (QWidget* top = top_sheet()) qobject_cast<QDialog*>(top)->reject();
                       return top_sheet() == nullptr;
                     }});
    run(steps);
    if (list_window) list_window->close();
    if (window->spotlight()) window->spotlight()->hide();
    window->_on_rail_genre(std::nullopt);
  }
}

// ---- Imports by keyboard ---------------------------------------------------------------------

// A calendar of `count` events a day apart, as a download brings it.
std::string calendar_of(const std::string& name, int count) {
  std::string ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:" + name + "\r\n";
  for (int i = 0; i < count; ++i) {
    const int day = 1 + i % 28, month = 3 + i / 28;
    char start[32];
    std::snprintf(start, sizeof start, "2030%02d%02dT170000Z", month, day);
    ics += "BEGIN:VEVENT\r\nUID:" + std::to_string(i) + "@" + name + "\r\nSUMMARY:" + name + " item " +
           std::to_string(i) + "\r\nDTSTART:" + start + "\r\nEND:VEVENT\r\n";
  }
  return ics + "END:VCALENDAR\r\n";
}

// The Imports page as the window shows it: Tab walks the first column's rows in the order they
// stand, top to bottom, each in view and ringed on the screen, then its Show more, then the
// next column.
TEST_F(OverWindow, TabWalksAnImportsRowsInTheOrderShown) {
  for (const auto& [name, count] : {std::pair{std::string("course"), 45}, std::pair{std::string("club"), 2}})
    store->_call("feeds.add", {{"url", "https://" + name + ".example/cal.ics"},
                               {"max_feeds", 5},
                               {"now", imports::_now()},
                               {"ics", calendar_of(name, count)}});
  std::vector<ImportColumn*> shown;  // left to right
  std::vector<QPointer<ItemRow>> rows;
  QPointer<QPushButton> more;
  struct Stop {
    int row;  // in the first column, -1 for Show more
    bool in_view, ringed;
  };
  std::vector<Stop> walked;
  QPointer<QWidget> last;
  QElapsedTimer since;
  bool left = false;
  const auto columns_ready = [&] {
    auto* page = dynamic_cast<ImportsView*>(window->imports_view());
    if (!page || !page->isVisible() || page->columns.size() != 2) return false;
    shown.clear();
    for (const auto& [id, column] : page->columns) {
      if (!clickable(column->target) || !column->_slots.empty()) return false;
      shown.push_back(column);
    }
    std::sort(shown.begin(), shown.end(), [](ImportColumn* a, ImportColumn* b) { return a->x() < b->x(); });
    rows.clear();
    for (int i = 0; i < shown[0]->sections->count(); ++i) {
      QWidget* w = shown[0]->sections->itemAt(i)->widget();
      if (auto* row = qobject_cast<ItemRow*>(w)) rows.emplace_back(row);
      else if (auto* button = qobject_cast<QPushButton*>(w)) more = button;
    }
    return true;
  };
  // Tab, then the stop it reached, once its ring had time to paint.
  const auto next_stop = [&] {
    return at_next_stop(last, since, left, [&](QWidget* at) {
      if (!shown[0]->isAncestorOf(at)) {
        left = true;
        EXPECT_TRUE(shown[1]->isAncestorOf(at)) << "the next column comes next";
        return;
      }
      const auto row = std::find_if(rows.begin(), rows.end(),
                                    [at](const QPointer<ItemRow>& r) { return r && r->isAncestorOf(at); });
      walked.push_back({at == more ? -1 : row == rows.end() ? -2 : static_cast<int>(row - rows.begin()),
                        clickable(at), accent_ringed(seen_on_screen(at))});
      last = at;
      press(QStringLiteral("Tab"));
    });
  };
  std::vector<Step> steps{
      window_shown([this] { window->show_imports(); }),
      {QStringLiteral("the Imports page with both columns built"), columns_ready,
       [] { press(QStringLiteral("Tab")); }},
      {QStringLiteral("a Tab pressed"), [&] { return true; },
       [&] {
         shown[0]->target->setFocus(Qt::TabFocusReason);
         last = shown[0]->target;
         press(QStringLiteral("Tab"));
       }},
  };
  for (int i = 0; i < 100; ++i) steps.push_back(next_stop());
  run(steps);
  ASSERT_TRUE(left) << "Tab left the first column";
  ASSERT_FALSE(walked.empty());
  std::vector<int> order;
  for (const Stop& stop : walked) {
    order.push_back(stop.row);
    EXPECT_TRUE(stop.in_view) << "stop at row " << stop.row << " out of view";
    EXPECT_TRUE(stop.ringed) << "stop at row " << stop.row << " without a ring";
  }
  ASSERT_EQ(order.back(), -1) << "Show more last";
  order.pop_back();
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "top to bottom";
  EXPECT_EQ(order.front(), 0);
  EXPECT_EQ(order.back(), static_cast<int>(rows.size()) - 1);
}

}  // namespace

int main(int argc, char** argv) {
  tests_support::use_own_folders();
  qputenv("QT_QPA_PLATFORM", "xcb");
  // A check that fails at once, without reaching any network.
  qputenv("ORVANE_UPDATE_FEED", "file:///nonexistent/orvane-stacking-feed.json");
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_STACKING_CORE_LIBRARY);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  theme::apply_theme(&app, QStringLiteral("moonlight"));
  const int result = RUN_ALL_TESTS();
  update_dialog::wait_for_threads_at_exit(3000);
  return result;
}
