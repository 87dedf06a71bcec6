// A window that asks for a sign-in, over a recording controller: it builds the log-in page, the
// step pages and the real gate, keeps the menus off until the app is reached, lets Tab round the
// page on show alone, quits from the terms page, and locks again on a sign-out with a sheet open.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <memory>

#include "cloud/sign_in/profile.h"
#include "shell/terms.h"
#include "tests/program/recording_scheduler.h"
#include "tests/support/event_loop_checks.h"
#include "tests/support/app_test_support.h"
#include "tests/support/recording_cloud.h"
#include "tests/support/tab_focus.h"
#include "tests/windows/window_test_support.h"
#include "views/sign_in/login_view.h"
#include "views/sign_in/name_page.h"
#include "views/sign_in/terms_page.h"
#include "windows/auth_gate.h"
#include "windows/main_window.h"

namespace {

using app_testing::RecordingCloud;
using main_window::MainWindow;

class GateParts : public window_testing::ForwardingParts {
 public:
  views::SignInGateBase* sign_in_gate(app::CloudApi& cloud, QStackedWidget* stack, QWidget* app_page,
                                      LoginView* login_page, QObject* parent, gate::GateOptions options) override {
    options.timing.fade_ms = 0;
    return new gate::AuthGate(cloud, stack, app_page, login_page, parent, std::move(options));
  }
};

class GatedWindow : public window_testing::LookRestoringFixture {
 protected:
  MainWindow& open_gated() {
    window = std::make_unique<MainWindow>(
        *store, &cloud, main_window::MainWindowOptions{.require_login = true, .scheduler = &shots, .parts = &parts});
    return *window;
  }
  int enabled() const {
    int on = 0;
    for (QAction* a : window->_lockable_actions()) on += a->isEnabled();
    return on;
  }
  void settle() {
    terms::mark_accepted(*store, "2026-12-01T09:00:00+00:00");
    profile::set_pending(*store, "Ada");
  }

  RecordingCloud cloud;
  app_testing::RecordingScheduler shots;
  GateParts parts;
};

TEST_F(GatedWindow, BuildsFivePagesWithTheLogInPageCurrentAndTheMenusOff) {
  settle();
  MainWindow& w = open_gated();
  QStackedWidget* stack = w.stack();
  ASSERT_EQ(stack->count(), 5);
  EXPECT_EQ(stack->widget(0), w.app_root());
  EXPECT_EQ(stack->widget(1), w.login());
  EXPECT_EQ(stack->widget(2), w.whats_new_page());
  EXPECT_EQ(stack->widget(3), w.terms_page());
  EXPECT_EQ(stack->widget(4), w.name_page());
  EXPECT_EQ(stack->currentWidget(), w.login());
  ASSERT_TRUE(qobject_cast<gate::AuthGate*>(w.gate()));
  EXPECT_FALSE(w.usable());
  EXPECT_EQ(enabled(), 0);

  cloud.change([](RecordingCloud& c) { c.signed_in_now = true; });
  shots.fire_once("gate success");
  EXPECT_TRUE(w.usable());
  EXPECT_EQ(stack->currentWidget(), w.app_root());
  EXPECT_GT(enabled(), 0);
}

// In the window as a person meets it, Tab goes round the page on show only, each stop marked:
// nothing else of the window takes the keyboard behind the gate.
TEST_F(GatedWindow, TabGoesRoundThePageOnShowOnlyEachStopMarked) {
  const app_testing::ScopedSite site("orvane.test");
  const app_testing::ScopedAnswers copy({.reviewer_door = true});
  const struct {
    bool signed_in;
    QStringList road;
  } rows[] = {
      {false, {"Continue with Google", "Continue with Apple", "link Privacy policy", "App Reviewer Only"}},
      {true, {terms_page::AGREE, "Sign out", "Quit Orvane", "link Read the RID-AR", "link Full terms", "link Privacy"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.signed_in ? "terms" : "log-in");
    cloud.signed_in_now = row.signed_in;
    MainWindow& w = open_gated();
    w.resize(1126, 760);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    if (row.signed_in) {
      ASSERT_EQ(w.gate()->state(), gate::TERMS);
      w.terms_page()->focus_primary();
    } else {
      // The entrance played out: the card is on show.
      for (login_parts::Reveal* reveal : w.login()->_reveals) reveal->finish_now();
    }
    const app_testing::TabRoad road = app_testing::tab_road();
    EXPECT_EQ(road.stops.join(" | ").toStdString(), row.road.join(" | ").toStdString());
    EXPECT_TRUE(road.unmarked.isEmpty()) << road.unmarked.join(", ").toStdString();
    window.reset();
  }
}

TEST_F(GatedWindow, QuitOnTheTermsPageQuits) {
  cloud.signed_in_now = true;
  MainWindow& w = open_gated();
  ASSERT_EQ(w.gate()->state(), gate::TERMS);
  // Qt quits only a running loop: the click comes from inside one.
  QTimer::singleShot(0, &w, [&w] { w.terms_page()->quit_button->click(); });
  EXPECT_EQ(app_testing::run_application_until_quit(5000), std::optional<int>(0));
}

TEST_F(GatedWindow, ASignOutWithASheetOpenClosesItAndLocksTheMenus) {
  settle();
  cloud.signed_in_now = true;
  MainWindow& w = open_gated();
  ASSERT_TRUE(w.usable());
  QDialog sheet(&w);
  bool rejected = false;
  QObject::connect(&sheet, &QDialog::rejected, [&] { rejected = true; });
  QTimer::singleShot(0, &sheet, [&] {
    cloud.change([](RecordingCloud& c) { c.signed_in_now = false; });
    if (sheet.isVisible()) sheet.reject();
  });
  sheet.exec();
  EXPECT_TRUE(rejected);
  EXPECT_FALSE(w.usable());
  EXPECT_EQ(w.stack()->currentWidget(), w.login());
  EXPECT_EQ(enabled(), 0);
}

}  // namespace
