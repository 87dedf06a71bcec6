// Every Tab stop of the window's pages and sheets shows where the keyboard is, over the real
// views and sheets at a laptop's size, in both looks and in a theme whose accent is near white:
// Tab, pressed as a person presses it, walks each page round the window (its sidebar and header
// too) and each sheet round, page by page, and at each stop the picture with the keyboard there
// stands visibly apart, round the stop, from the one without.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "dialogs/account_dialog.h"
#include "dialogs/imports/link_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "dialogs/sheet_factory.h"
#include "look/anim.h"
#include "look/focus_style.h"
#include "shell/onboarding.h"
#include "tests/support/app_test_support.h"
#include "tests/support/library_fixture.h"
#include "tests/support/recording_cloud.h"
#include "tests/support/tab_focus.h"
#include "tests/windows/answered_imports.h"
#include "tests/windows/window_test_support.h"
#include "updates/release_notes.h"
#include "views/imports/imports_view.h"
#include "views/onboarding/onboarding_sheet.h"

namespace {

// A ring's line round the smallest stop (a day's date, a chip) sets more pixels apart than this,
// and so does a field's border; a text cursor alone sets far fewer.
constexpr int RING_LEAST = 100;

// What the person sees round `w`, once the repaints a focus change asked for are done: a ring
// drawn over a stop by a sibling follows the stop's own paint a turn later.
QImage seen(QWidget* w) {
  QApplication::processEvents();
  return app_testing::seen_of(w);
}

bool tab_stop(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled() && !w->focusProxy();
}

// The first stop Tab reaches inside `root`.
QWidget* first_stop(QWidget* root) {
  for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
    if (root->isAncestorOf(w) && tab_stop(w)) return w;
  return nullptr;
}

// Where the keyboard's widget shows that it has it: the painted item wearing the ring round a
// part that holds the keyboard (a card round its check), the field drawn round an editor that is
// its only stop (a stepper's number), else the widget itself.
QWidget* ring_place(QWidget* focus, QWidget* root) {
  for (QWidget* w = focus; w && w != root && !w->isWindow(); w = w->parentWidget())
    if (w->property(focus_style::WEARS_RING).toBool() && !qobject_cast<QAbstractScrollArea*>(w)) return w;
  const bool editor = qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
  QWidget* field = focus->parentWidget();
  if (!editor || !field || field == root || field->isWindow() || field->height() > 3 * focus->height()) return focus;
  const QList<QWidget*> inside = field->findChildren<QWidget*>();
  const bool alone = std::none_of(inside.begin(), inside.end(), [&](QWidget* w) { return w != focus && tab_stop(w); });
  return alone ? field : focus;
}

QString described(const QWidget* w) {
  return app_testing::stop_name(w) + QStringLiteral(" (") + w->metaObject()->className() + QStringLiteral(")");
}

struct Walked {
  QStringList stops;
  QStringList unringed;
};

// Tab's road from `start` round `root` (a window or a sheet), pressed until it comes back to
// `start` or leaves `root`: each stop as Tab reached it, and those that look, round their place,
// as they do without the keyboard.
Walked walk(QWidget* root, QWidget* start) {
  constexpr int MOST = 300;
  Walked out;
  app_testing::focus_by_tab(start);
  QWidget* last = nullptr;
  for (int i = 0; i < MOST; ++i) {
    QWidget* at = QApplication::focusWidget();
    if (!at || !(at == root || root->isAncestorOf(at)) || (i > 0 && at == start)) return out;
    // A stop that Tab walks inside itself (a plan's weekdays) is looked at once, as Tab came.
    if (std::exchange(last, at) != at) {
      QWidget* place = ring_place(at, root);
      const QImage with = seen(place);
      at->clearFocus();
      const int apart = app_testing::pixels_apart(with, seen(place));
      out.stops << described(at);
      if (apart <= RING_LEAST) out.unringed << QStringLiteral("%1, %2 px apart").arg(described(at)).arg(apart);
      app_testing::focus_by_tab(at);
    }
    QTest::keyClick(at, Qt::Key_Tab);
    QApplication::processEvents();
  }
  out.unringed << QStringLiteral("Tab never came back");
  return out;
}

// Three items of a course, due on the given days at 17:00 UTC.
std::string course(const char* essay, const char* lab, const char* quiz) {
  std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Course\r\n";
  for (const auto& [uid, summary, day] : {std::tuple{"essay", "Essay", essay}, std::tuple{"lab", "Lab", lab},
                                          std::tuple{"quiz", "Quiz", quiz}})
    out += std::string("BEGIN:VEVENT\r\nUID:") + uid + "@course\r\nSUMMARY:" + summary + "\r\nDTSTART:" + day +
           "T170000Z\r\nEND:VEVENT\r\n";
  return out + "END:VCALENDAR\r\n";
}

class TabRings;

// A page of the window, or a sheet it opens, with the pages of its own a sheet shows in turn.
struct Case {
  const char* name;
  // What the library needs first, once.
  std::function<void(TabRings&)> setup;
  // Shows the page; or opens the sheet, waiting in its loop while it is open.
  std::function<void(TabRings&)> open;
  bool sheet = false;
  // Shows the sheet's page `index`; false past its last. None: the sheet as it opens.
  std::function<bool(QWidget* sheet, int index)> page = {};
  // The window over a signed-in account.
  bool cloud = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct Look {
  const char* name;
  bool tahoe;
  const char* theme;
};
const Look LOOKS[] = {{"minimal, Moonlight", false, "moonlight"},
                      {"glass, Moonlight", true, "moonlight"},
                      {"minimal, Graphite", false, "graphite"}};

class TabRings : public window_testing::LookRestoringFixture, public ::testing::WithParamInterface<Case> {
 protected:
  // The program's own sheets too.
  struct Parts : window_testing::AnsweredImports {
    using AnsweredImports::AnsweredImports;
    settings_dialog::SettingsDialogBase* settings_dialog(QWidget* parent,
                                                         const settings_dialog::SettingsOptions& options) override {
      return inner->settings_dialog(parent, options);
    }
    views::OnboardingSheetBase* onboarding_sheet(QWidget* parent, views::MetaReader read,
                                                 app::Scheduler* scheduler) override {
      return inner->onboarding_sheet(parent, std::move(read), scheduler);
    }
    QDialog* release_notes_dialog(QWidget* parent) override { return inner->release_notes_dialog(parent); }
  };

  void SetUp() override {
    LookRestoringFixture::SetUp();
    // As the program starts: its style and theme, in the look a fresh Linux library opens in.
    theme::set_tahoe(false);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    parts_ = std::make_unique<Parts>(net);
    library_fixture::fill(*store, {3, 12});
    // Opened here when a case asks for it, not on arrival.
    onboarding::mark_done(*store);
    sheets_.emplace([this] { return store->genres(); });
  }
  void TearDown() override {
    static_cast<Parts*>(parts_.get())->finish();
    sheets_.reset();
    LookRestoringFixture::TearDown();
  }

 public:
  imports_testing::Probe* imports() { return static_cast<Parts*>(parts_.get())->made; }
  ImportsView* imports_page() { return dynamic_cast<ImportsView*>(window->imports_view()); }

  void show_window(bool signed_in) {
    if (signed_in) {
      cloud.signed_in_now = true;
      cloud.email_now = QStringLiteral("ada@example.com");
      window = std::make_unique<main_window::MainWindow>(
          *store, &cloud, main_window::MainWindowOptions{.require_login = false, .parts = parts_.get()});
    } else {
      open();
    }
    window->show();
    window->resize(1126, 760);
    window_testing::activate(*window);
    settle();
  }
  void settle() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->app_root()->graphicsEffect() == nullptr; }, 5000));
    QTest::qWait(50);
  }

  // A calendar on the Imports page: two of its items linked to tasks, whose dues the person then
  // moved while the course moved them too, so Verify dates has something to review; one still new.
  void import_calendar() {
    net.answer = [] { return feed_fetch::FetchResult{course("20300310", "20300311", "20300312"), std::nullopt, std::nullopt}; };
    imports()->add("https://school.example/course.ics");
    ASSERT_TRUE(QTest::qWaitFor([this] { return imports()->idle(); }, 10000));
    const std::string id = feed()["id"].get<std::string>();
    const auto own = timefmt::parse_iso(std::string_view("2030-04-01T12:00:00+00:00"));
    const corebridge::Json view = imports()->view(id);
    for (const corebridge::Json& item : view["new"]) {
      if (item["key"].get<std::string>().find("quiz") != std::string::npos) continue;
      const std::string task = imports()->link_new(id, item["key"].get<std::string>())["task"]["id"].get<std::string>();
      store_core::TaskEdit edit;
      edit.due_at = store_core::DueEdit::set(*own);
      store->update_task(task, edit);
    }
    net.answer = [] { return feed_fetch::FetchResult{course("20300320", "20300321", "20300312"), std::nullopt, std::nullopt}; };
    window->show_imports();
    imports_page()->render();
    settle();
  }
  corebridge::Json feed() { return imports()->feeds().at(0); }
  corebridge::Json new_item() { return imports()->view(feed()["id"].get<std::string>())["new"].at(0); }
  // An open task with a due date, a project or not.
  std::string task_of(bool project) {
    for (const auto& t : store->tasks())
      if (t.is_project == project && !t.is_work_session() && !t.completed && t.due_at) return t.id;
    ADD_FAILURE() << "no such task";
    return {};
  }

  // Walks the window round from the first stop of the page shown.
  Walked walk_page() {
    QWidget* start = first_stop(window->stack()->currentWidget());
    if (!start) return {{}, {QStringLiteral("no stop")}};
    return walk(window.get(), start);
  }

  // Opens the sheet, walks each of its pages, and closes it.
  Walked walk_sheet(const Case& c) {
    Walked all;
    bool walking = false, walked = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* sheet = QApplication::activeModalWidget();
      if (walking || !sheet || sheet == window.get() || !sheet->isVisible()) return;
      walking = true;
      poll.stop();
      QTest::qWait(100);
      for (int index = 0; c.page ? c.page(sheet, index) : index == 0; ++index) {
        QTest::qWait(50);
        QWidget* start = QApplication::focusWidget();
        if (!start || start->window() != sheet) start = first_stop(sheet);
        if (!start) {
          all.unringed << QStringLiteral("page %1: no stop").arg(index);
          continue;
        }
        const Walked road = walk(sheet, start);
        all.stops << road.stops;
        for (const QString& stop : road.unringed) all.unringed << QStringLiteral("page %1: %2").arg(index).arg(stop);
      }
      walked = true;
      if (auto* d = qobject_cast<QDialog*>(sheet)) d->reject();
    });
    poll.start();
    c.open(*this);
    EXPECT_TRUE(QTest::qWaitFor([&] { return walked; }, 10000)) << "the sheet opened";
    QTest::qWait(50);
    return all;
  }

  imports_testing::FakeNet net;
  app_testing::RecordingCloud cloud;
  // A copy with a web site: Settings shows its help video and terms too.
  const app_testing::ScopedSite site_{"orvane.test"};
  const app_testing::ScopedEnv still_{anim::REDUCE_MOTION_ENV, "1"};
  std::optional<dialogs::InstalledSheets> sheets_;
};

TEST_P(TabRings, EveryStopShowsWhereTheKeyboardIs) {
  const Case& c = GetParam();
  show_window(c.cloud);
  if (HasFatalFailure()) return;
  if (c.setup) c.setup(*this);
  if (HasFatalFailure()) return;
  for (const Look& look : LOOKS) {
    SCOPED_TRACE(look.name);
    window->set_tahoe_look(look.tahoe);
    window->apply_theme_id(look.theme, false);
    settle();
    Walked road;
    if (c.sheet) {
      road = walk_sheet(c);
    } else {
      c.open(*this);
      settle();
      road = walk_page();
    }
    EXPECT_TRUE(road.unringed.isEmpty()) << "no ring on " << road.unringed.join("; ").toStdString() << "\nthe road: "
                                         << road.stops.join(" | ").toStdString();
  }
}

bool settings_tab(QWidget* sheet, int index) {
  const QString tabs[] = {settings_dialog::GENERAL, settings_dialog::APPEARANCE, settings_dialog::LISTS,
                          settings_dialog::ACCOUNT};
  if (index >= static_cast<int>(std::size(tabs))) return false;
  auto* settings = static_cast<settings_dialog::SettingsDialog*>(sheet);
  // The Account tab shows only where there is an account service.
  if (tabs[index] == settings_dialog::ACCOUNT && !settings->_cloud) return false;
  settings->show_tab(tabs[index]);
  return QTest::qWaitFor([&] { return !settings->_pages->currentWidget()->graphicsEffect(); });
}

// A new task or project from the item, then a task the person has.
bool link_page(QWidget* sheet, int index) {
  if (index > 1) return false;
  if (index == 1) static_cast<dialogs::LinkDialog*>(sheet)->_show_existing();
  return true;
}

bool onboarding_step(QWidget* sheet, int index) {
  auto* onboarding = static_cast<views::OnboardingSheet*>(sheet);
  if (index >= static_cast<int>(onboarding->pages.size())) return false;
  onboarding->_show_step(index, false);
  return true;
}

INSTANTIATE_TEST_SUITE_P(
    PagesAndSheets, TabRings,
    ::testing::Values(
        Case{"Board", {}, [](TabRings& t) { t.window->_on_rail_genre(std::nullopt); }},
        Case{"ListPage", {}, [](TabRings& t) { t.window->_on_rail_genre(t.first_genre()); }},
        Case{"CalendarWeek", {}, [](TabRings& t) { t.window->show_calendar_in("week"); }},
        Case{"CalendarMonth", {}, [](TabRings& t) { t.window->show_calendar_in("month"); }},
        Case{"Insights", {}, [](TabRings& t) { t.window->show_insights(); }},
        Case{"Projects", {}, [](TabRings& t) { t.window->show_projects(); }},
        Case{"ImportsEmpty", {}, [](TabRings& t) { t.window->show_imports(); }},
        Case{"Imports", &TabRings::import_calendar, [](TabRings& t) { t.window->show_imports(); }},
        Case{"WhatsNew", {},
             [](TabRings& t) {
               t.window->show_whats_new({{"9.9.0", QStringLiteral("## New\n- Rings round every stop\n")}}, "9.8.0", {});
               QTest::qWait(400);
             }},
        Case{"Settings", {}, [](TabRings& t) { t.window->open_settings(); }, true, &settings_tab},
        Case{.name = "SettingsSignedIn",
             .open = [](TabRings& t) { t.window->open_settings(); },
             .sheet = true,
             .page = &settings_tab,
             .cloud = true},
        // What the Account page opens: the account's sheet and its last question about deleting.
        Case{.name = "ManageAccount",
             .open =
                 [](TabRings& t) {
                   QPointer<dialogs::ManageAccountDialog> sheet = new dialogs::ManageAccountDialog(t.window.get(), t.cloud);
                   sheet->exec();
                   delete sheet.data();
                 },
             .sheet = true,
             .cloud = true},
        Case{"DeleteAccountQuestion", {},
             [](TabRings& t) { dialogs::DeleteConfirmDialog(t.window.get(), QStringLiteral("ada@example.com")).exec(); },
             true},
        // The window adds tasks through its composers; the sheet for a new one is the actions'.
        Case{"NewTask", {},
             [](TabRings& t) {
               (void)project_dialogs::factory()
                   .task_dialog(t.window.get(), t.store->genres(), std::nullopt, t.first_genre(), false)
                   ->exec();
             },
             true},
        Case{"EditTask", {}, [](TabRings& t) { t.window->edit_task(t.task_of(false)); }, true},
        Case{"NewList", {}, [](TabRings& t) { t.window->add_genre(); }, true},
        Case{"EditList", {}, [](TabRings& t) { t.window->edit_genre(t.first_genre()); }, true},
        Case{"DeleteList", {}, [](TabRings& t) { t.window->delete_genre(t.first_genre()); }, true},
        Case{"DeleteTaskQuestion", {}, [](TabRings& t) { t.window->delete_task(t.task_of(false)); }, true},
        Case{"NewProject", {}, [](TabRings& t) { t.window->new_project(); }, true},
        Case{"ProjectPlan", {}, [](TabRings& t) { t.window->plan_project(t.task_of(true)); }, true},
        Case{"Shortcuts", {}, [](TabRings& t) { t.window->show_shortcuts(); }, true},
        Case{"ReleaseNotes", {}, [](TabRings& t) { t.window->show_release_notes(); }, true},
        Case{"About", {}, [](TabRings& t) { t.window->_about(); }, true},
        Case{"Onboarding", {}, [](TabRings& t) { t.window->open_onboarding(); }, true, &onboarding_step},
        Case{"CalendarAddress", {}, [](TabRings& t) { t.imports_page()->add_calendar(); }, true},
        Case{"CalendarNewAddress", &TabRings::import_calendar,
             [](TabRings& t) { t.imports_page()->change_url(t.feed()); }, true},
        Case{"CalendarLink", &TabRings::import_calendar,
             [](TabRings& t) { t.imports_page()->link(t.feed(), t.new_item()); }, true, &link_page},
        Case{"CalendarRename", &TabRings::import_calendar, [](TabRings& t) { t.imports_page()->rename(t.feed()); },
             true},
        Case{"CalendarRemove", &TabRings::import_calendar, [](TabRings& t) { t.imports_page()->remove(t.feed()); },
             true},
        Case{"VerifyDates", &TabRings::import_calendar, [](TabRings& t) { t.imports_page()->verify_dates(); },
             true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
