// What a finished check shows, the offer and its answers, the panel's keys, and the panel's
// hosting under sheets with the 400 ms watch that brings it back on top.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "tests/support/app_test_support.h"
#include "tests/support/url_catcher.h"
#include "tests/windows/update/update_controller_test_support.h"
#include "updates/feed_document.h"
#include "updates/release_config.h"

namespace {

using namespace update_controller_test;
using update_dialog::ControllerOptions;
using update_dialog::UpdateController;
using updates::UpdateInfo;
namespace panel_keys = update_panel;

// The metadata key is written out here, so these tests both seed and read the same stored entry
// that the controller uses. They break if the controller starts keeping the skipped version under
// another key.
const std::string SKIPPED = "skipped_update_version";
const QString AVAILABLE = QStringLiteral(
    "Orvane 1.8.0 is available.\n\nClose this sheet to see it in the Orvane window.");
const QString UP_TO_DATE = QStringLiteral("Orvane is up to date.\n\nYou’re on 1.7.6.");
// Differs from UP_TO_DATE, which answers an entry that isn't newer. This text answers a manual
// check that found no entry at all, or a newer one with nothing to download on this platform.
const QString NO_NEWER = no_newer(QStringLiteral("1.7.6"));

// A feed entry this copy must install: newer, the copy below the floor, a usable Mac zip.
UpdateInfo mandatory(const std::string& version = "1.8.0") {
  // The last argument is the floor and stays at 1.8.0 whatever version is asked for. So
  // mandatory("1.9.0") and mandatory("1.8.1") also bind a copy at 1.7.6, which is below 1.8.0.
  return UpdateInfo(version, "# Orvane " + version, "https://example.com/Orvane-critical.dmg", "", "", {},
                    "https://example.com/Orvane.zip", std::string(64, 'a'), "1.8.0");
}

// An entry with only a disk image: no zip and no floor, so it is never mandatory. Rows pass an
// empty or plain http address for an entry that has no usable installer here.
UpdateInfo with_dmg(const std::string& version, const std::string& dmg) { return UpdateInfo(version, "", dmg); }

// A packaged Mac build of 1.7.6.
updates::AppFacts mac_facts() { return {"1.7.6", "macos", [] { return true; }, [] { return false; }}; }

// Records the calls that leave this file's part of the controller; the critical start can go on
// to the real one.
class Offers : public UpdateController {
 public:
  using UpdateController::UpdateController;
  using UpdateController::_ask;
  using UpdateController::_check_sheets;
  using UpdateController::_dialog_parent;
  using UpdateController::_hide_panel;
  using UpdateController::_on_failed;
  using UpdateController::_on_finished;
  using UpdateController::_on_panel_action;
  using UpdateController::_panel;
  using UpdateController::_prompt;
  using UpdateController::_watch_sheets;

  // While this is false a critical start is only noted, so a test sees the decision without its
  // effects. Only the test of the critical start itself turns it on.
  bool real_critical = false;
  std::vector<std::string> criticals, installs, asked;
  std::vector<QString> store_keys;
  int cancels = 0, retries = 0, finishes = 0, store_finishes = 0;

 protected:
  // The version is noted before the real method runs, so `criticals` counts every request,
  // including one that the real method then ignores because a critical update is already under
  // way.
  void _start_critical(const UpdateInfo& info) override {
    criticals.push_back(info.version());
    if (real_critical) UpdateController::_start_critical(info);
  }
  // Stops at the note: no download begins, and the panel stays as the controller left it. The four
  // overrides below count or note calls in the same way and carry nothing out.
  void _install(const UpdateInfo& info) override { installs.push_back(info.version()); }
  void _cancel_install() override { ++cancels; }
  void _retry_critical() override { ++retries; }
  void _finish_install() override { ++finishes; }
  void _finish_store_critical() override { ++store_finishes; }
  void _on_store_action(const QString& key) override { store_keys.push_back(key); }
  // Unlike the install overrides this one goes on to the real method, so the panel really appears.
  // The size of `asked` is therefore the number of offers made, which the tests use to rule out a
  // second one.
  std::optional<QString> _ask(const UpdateInfo& info) override {
    asked.push_back(info.version());
    return UpdateController::_ask(info);
  }
};

// Each make_offers call replaces the controller, library and window together, so a reference or
// pointer from an earlier call dangles afterwards. The options capture the fixture, so a change to
// `now` or `installable` reaches a controller that already exists.
class UpdateOffers : public ControllerTest {
 protected:
  // A controller over a shown window of the test's own, on a packaged Mac build of 1.7.6 whose
  // in-place install is possible while `installable` holds; `tune` changes the options last.
  template <class C = Offers>
  C& make_offers(const std::function<void(ControllerOptions&)>& tune = {}) {
    // The old controller goes first, because it was built on the window and the library that the
    // next lines replace. Destroying those under a living controller would leave it with dangling
    // references.
    controller.reset();
    leaves = 0;
    library = std::make_unique<store::Store>();
    window = std::make_unique<QWidget>();
    window->resize(800, 600);
    // Owned by the window. It stands in for ordinary window content that can lie over the panel,
    // which cover_panel uses.
    page = new QWidget(window.get());
    page->resize(800, 600);
    window->show();
    // QApplication::focusWidget() reports the focus of the active window, so the check that the
    // Install button gets the focus needs this window to be active.
    QApplication::setActiveWindow(window.get());
    ControllerOptions options;
    // A clock that moves only when the test moves it lets `_last_check` be compared with `now`
    // exactly.
    options.clock = [this] { return now; };
    options.resolve_feed = [] { return std::string("file:///nonexistent/feed.json"); };
    options.facts = mac_facts();
    options.running_bundle = [] { return std::optional<std::filesystem::path>("/Applications/Orvane.app"); };
    // Asks for the expected bundle as well as the flag, so Install is offered only if the
    // controller hands over the path that running_bundle returned. `installable` is read at each
    // call, not when the options are made.
    options.can_install = [this](const UpdateInfo&, const std::optional<std::filesystem::path>& bundle) {
      return installable && bundle == std::filesystem::path("/Applications/Orvane.app");
    };
    options.leave = [this] { ++leaves; };
    // Runs after the defaults, so a test can replace any of them, as the Linux test does with the
    // facts, the bundle and the install question.
    if (tune) tune(options);
    auto* c = new C(window.get(), *library, std::move(options));
    controller.reset(c);
    return *c;
  }
  // A window-modal sheet over `over`, left open; freed with the window.
  QDialog* open_sheet(QWidget* over) {
    // open() makes the sheet modal to its parent window and returns at once, unlike exec(). The
    // test can go on with the sheet still up and close it later with reject().
    auto* sheet = new QDialog(over);
    sheet->resize(300, 200);
    sheet->open();
    return sheet;
  }
  std::optional<std::string> skipped() { return library->get_meta(SKIPPED); }
  // The window's page raised over the panel, as a page shown meanwhile would be. (A child added
  // to the window would make the panel rise by itself.)
  void cover_panel() { page->raise(); }
  // Qt keeps a widget's children in stacking order, and raise() moves a child to the end of that
  // list, so the last child is the topmost one. Sheets opened over the window are its children too
  // and count here.
  bool panel_on_top(Offers& c) { return c.panel() && window->children().last() == c.panel(); }
  // Emits the timer's signal by name, since QTimer::timeout is private to Qt and can't be emitted
  // directly. The slots run before this returns, so a tick needs neither a 400 ms wait nor the
  // event loop.
  void tick(Offers& c) { QMetaObject::invokeMethod(c._sheet_timer, "timeout"); }

  // Decides whether the offer has Install or Download, so a test sets it before the offer is made.
  bool installable = true;
  int leaves = 0;
  QWidget* page = nullptr;
};

// ---- A finished check ----------------------------------------------------------------------------

struct FinishedCase {
  const char* name;
  // Puts the fresh controller or its library into the state the row is about, just before the
  // check finishes.
  std::function<void(Offers&, store::Store&)> before;
  std::optional<UpdateInfo> info;
  bool manual;
  QString box;  // the one box's text; empty: none
  QMessageBox::Icon icon;
  bool critical;  // the critical start was asked for
  bool offered;   // the offer is on screen
  // Matters only when `info` is empty. It picks the text of a manual check's box; an automatic
  // check stays silent whatever the reason.
  updates::FeedMiss miss = updates::FeedMiss::Unreachable;  // why there is no entry
};

// The rows pin the order of the rules. A mandatory entry wins over a skipped or offered version,
// an open offer and a running critical update. Next, a running critical update or install silences
// everything else, even a manual check. Only then does a manual check get past a skipped, offered
// or prompting state that stops an automatic one.
TEST_F(UpdateOffers, AFinishedCheckTakesTheFirstRuleThatApplies) {
  const auto nothing = [](Offers&, store::Store&) {};
  const auto skipped = [](Offers&, store::Store& s) { s.set_meta(SKIPPED, "1.8.0"); };
  // The version is the one entry() has by default, so the row meets its own version as already
  // offered.
  const auto offered = [](Offers& c, store::Store&) { c._offered.insert("1.8.0"); };
  const auto prompting = [](Offers& c, store::Store&) { c._prompting = true; };
  const auto critical = [](Offers& c, store::Store&) { c._critical = mandatory("1.9.0"); };
  // A different version from the 1.8.0 being checked, which shows that any running install
  // silences the offer and not only an install of the same version.
  const auto installing = [](Offers& c, store::Store&) { c._installing = entry("1.8.5"); };
  using Icon = QMessageBox::Icon;
  // As an example, "skipped, manual" stores 1.8.0 as skipped and finishes a manual check with
  // 1.8.0: no box, no critical start, and the offer on screen. The automatic row with the same
  // state shows nothing at all.
  const FinishedCase cases[] = {
      {"none, automatic", nothing, std::nullopt, false, "", Icon::NoIcon, false, false},
      {"none, manual", nothing, std::nullopt, true, UNREACHABLE, Icon::Warning, false, false},
      {"an answer too large, automatic", nothing, std::nullopt, false, "", Icon::NoIcon, false, false,
       updates::FeedMiss::TooLarge},
      {"an answer too large, manual", nothing, std::nullopt, true, TOO_LARGE, Icon::Warning, false, false,
       updates::FeedMiss::TooLarge},
      {"a page, manual", nothing, std::nullopt, true, NOT_A_FEED, Icon::Warning, false, false,
       updates::FeedMiss::NotAFeed},
      {"an error status, manual", nothing, std::nullopt, true, REFUSED, Icon::Warning, false, false,
       updates::FeedMiss::Refused},
      {"a feed without an entry, automatic", nothing, std::nullopt, false, "", Icon::NoIcon, false, false,
       updates::FeedMiss::NoEntry},
      {"a feed without an entry, manual", nothing, std::nullopt, true, NO_NEWER, Icon::Information, false, false,
       updates::FeedMiss::NoEntry},
      {"newer with no installer here, automatic", nothing, with_dmg("1.8.0", ""), false, "", Icon::NoIcon, false,
       false},
      {"newer with no installer here, manual", nothing, with_dmg("1.8.0", "http://d"), true, NO_NEWER,
       Icon::Information, false, false},
      {"same version, automatic", nothing, entry("1.7.6"), false, "", Icon::NoIcon, false, false},
      {"same version, manual", nothing, entry("1.7.6"), true, UP_TO_DATE, Icon::Information, false, false},
      {"older, manual", nothing, entry("1.7.0"), true, UP_TO_DATE, Icon::Information, false, false},
      {"another platform's newer build, manual", nothing, entry("1.9.0-android"), true, UP_TO_DATE, Icon::Information,
       false, false},
      {"mandatory, automatic", nothing, mandatory(), false, "", Icon::NoIcon, true, false},
      {"mandatory, manual", nothing, mandatory(), true, "", Icon::NoIcon, true, false},
      {"mandatory and skipped", skipped, mandatory(), false, "", Icon::NoIcon, true, false},
      {"mandatory and offered", offered, mandatory(), false, "", Icon::NoIcon, true, false},
      {"mandatory while an offer is up", prompting, mandatory(), false, "", Icon::NoIcon, true, false},
      {"mandatory during a critical update", critical, mandatory(), false, "", Icon::NoIcon, true, false},
      {"critical running, automatic", critical, entry(), false, "", Icon::NoIcon, false, false},
      {"critical running, manual", critical, entry(), true, "", Icon::NoIcon, false, false},
      {"installing, automatic", installing, entry(), false, "", Icon::NoIcon, false, false},
      {"installing, manual", installing, entry(), true, "", Icon::NoIcon, false, false},
      {"skipped, automatic", skipped, entry(), false, "", Icon::NoIcon, false, false},
      {"skipped, manual", skipped, entry(), true, "", Icon::NoIcon, false, true},
      {"offered, automatic", offered, entry(), false, "", Icon::NoIcon, false, false},
      {"offered, manual", offered, entry(), true, "", Icon::NoIcon, false, true},
      {"prompting, automatic", prompting, entry(), false, "", Icon::NoIcon, false, false},
      {"prompting, manual", prompting, entry(), true, "", Icon::NoIcon, false, true},
      {"otherwise, automatic", nothing, entry(), false, "", Icon::NoIcon, false, true},
      {"otherwise, manual", nothing, entry(), true, "", Icon::NoIcon, false, true},
  };
  for (const FinishedCase& t : cases) {
    SCOPED_TRACE(t.name);
    Offers& c = make_offers();
    // A new Store still finds what an earlier one wrote, which the test across launches relies on.
    // Without this line the version skipped in one row would silence the automatic rows after it.
    library->set_meta(SKIPPED, std::nullopt);
    t.before(c, *library);
    // Both states are read before the check, because a row's setup may have set them already. A
    // check that offers nothing has to leave them as they were, not clear them.
    const bool was_prompting = c._prompting;
    const bool was_offered = t.info && c._offered.contains(t.info->version());
    const std::vector<Box> boxes = boxes_of([&] { c._on_finished(t.info, t.manual, t.miss); });
    if (t.box.isEmpty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      // ASSERT rather than EXPECT, since the lines below index the first box and would read past
      // the end of an empty list.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, t.box);
      EXPECT_EQ(boxes[0].title, "Updates");
      EXPECT_EQ(boxes[0].icon, t.icon);
      // With no sheet open the box belongs to the window itself. Under a sheet it belongs to the
      // sheet, which later tests cover.
      EXPECT_EQ(boxes[0].parent, window.get());
    }
    EXPECT_EQ(c.criticals, t.critical ? std::vector<std::string>{t.info->version()} : std::vector<std::string>{});
    EXPECT_FALSE(c._pending);  // an automatic offer with no sheet up is shown at once
    if (t.offered) {
      ASSERT_NE(c.panel(), nullptr);
      EXPECT_TRUE(c.panel()->isVisible());
      EXPECT_EQ(c.panel()->mode(), panel_keys::OFFER);
      // The controller keeps the whole entry and not just its version, because the answer comes
      // later, from a click, and still needs the entry's download address.
      EXPECT_EQ(c._offer, t.info);
      EXPECT_TRUE(c._prompting);
      EXPECT_EQ(c.asked, std::vector<std::string>{t.info->version()});
      // The watch starts with the offer even when no sheet is open, so that it notices one opened
      // later.
      EXPECT_TRUE(c._sheet_timer->isActive());
    } else {
      EXPECT_EQ(c.panel(), nullptr);
      EXPECT_TRUE(c.asked.empty());
      EXPECT_EQ(c._prompting, was_prompting);
    }
    // Offered once is offered for the run; nothing else is noted.
    if (t.info) {
      EXPECT_EQ(c._offered.contains(t.info->version()), was_offered || t.offered);
    }
  }
}

TEST_F(UpdateOffers, AManualCheckReportsAFailureAndAnAutomaticOneStaysSilent) {
  for (const bool manual : {false, true}) {
    SCOPED_TRACE(manual);
    Offers& c = make_offers();
    // `_on_failed` is given only the message, so whether the failed check was manual has to come
    // from this field. A real check isn't run here, so the test sets it by hand.
    c._manual = manual;
    const std::vector<Box> boxes = boxes_of([&] { c._on_failed(QStringLiteral("The feed is not an object.")); });
    if (!manual) {
      EXPECT_TRUE(boxes.empty());
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not check for updates.\n\nThe feed is not an object.");
    EXPECT_EQ(boxes[0].title, "Updates");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(c.panel(), nullptr);
  }
}

TEST_F(UpdateOffers, AReleaseFileThatCannotBeReadIsShownAndStartsNoQuietGap) {
  app_testing::TempDir dir;
  const std::filesystem::path toml = dir.file("release.toml");
  // The bytes FF and FE can't occur in UTF-8, so the reader fails on the file's text before there
  // is any feed address to fetch.
  app_testing::write_file(toml, "update_feed_url = \"\xff\xfe\"\n");
  int fetches = 0;
  Offers& c = make_offers([&](ControllerOptions& options) {
    // The real reader over the build's file; no environment and no backend.
    options.resolve_feed = [toml] { return updates::resolve_feed_url("", {toml}, [] { return std::string(); }); };
    // Counts how often the feed is really asked. The default answer has no entry and keeps the
    // default reason, which is why the last box says the feed was unreachable.
    options.fetch = [&fetches](const std::string&, std::stop_token) {
      ++fetches;
      return updates::FeedAnswer{};
    };
  });
  std::vector<Box> boxes = boxes_of([&] { c.check(true); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Could not check for updates.\n\nrelease.toml isn't UTF-8 text");
  EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
  EXPECT_FALSE(c.busy());
  // The time of the last check is noted only for a check that got as far as having an address.
  // Noting it here would start the quiet gap although nothing had been asked.
  EXPECT_EQ(c._last_check, 0.0);
  // An automatic check says nothing of it.
  EXPECT_TRUE(boxes_of([&] { c.check(false); }).empty());
  EXPECT_EQ(c._last_check, 0.0);
  // A second manual check at once reads the file again, and runs once it reads.
  app_testing::write_file(toml, "update_feed_url = file:///nonexistent/feed.json\n");
  // The fetch runs on a worker, so check() returns while the controller is still busy. The wait
  // has to be inside boxes_of, because the box only comes once the answer is back.
  boxes = boxes_of([&] {
    c.check(true);
    EXPECT_TRUE(c.busy());
    settle([&] { return !c.busy(); });
  });
  // One fetch in all: neither of the two checks over the unreadable file reached the feed.
  EXPECT_EQ(fetches, 1);
  EXPECT_EQ(c._last_check, now);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, UNREACHABLE);
}

TEST_F(UpdateOffers, AManualCheckWhoseFeedRaisesShowsTheErrorOverTheOpenSheet) {
  // The real check, its fetch failing on the worker's thread.
  Offers& c = make_offers([](ControllerOptions& options) {
    // The exception is thrown on the worker's thread, so it has to be caught there and its text
    // carried back to the thread that shows the box.
    options.fetch = [](const std::string&, std::stop_token) -> updates::FeedAnswer {
      throw updates::FeedError("The feed is not an object.");
    };
  });
  QDialog* settings = open_sheet(window.get());
  const std::vector<Box> boxes = boxes_of([&] {
    c.check(true);
    settle([&] { return !c.busy(); });
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Could not check for updates.\n\nThe feed is not an object.");
  // The box hangs on the open sheet, not on the window beneath it.
  EXPECT_EQ(boxes[0].parent, settings);
}

// ---- The offer under a sheet ----------------------------------------------------------------------

TEST_F(UpdateOffers, AManualCheckFromASheetOffersBeneathItAndTheWatchBringsThePanelUpAfterBoth) {
  Offers& c = make_offers();
  QDialog* settings = open_sheet(window.get());
  ASSERT_EQ(QApplication::activeModalWidget(), settings);
  // The second function runs while the box is up, the only moment at which the panel can be seen
  // beneath two sheets.
  const std::vector<Box> boxes = boxes_of([&] { c._on_finished(entry(), true); }, [&](QMessageBox*) {
    // The panel is set up beneath both sheets while the box is up.
    ASSERT_NE(c.panel(), nullptr);
    EXPECT_TRUE(c.panel()->isVisible());
    EXPECT_EQ(c.panel()->window(), window.get());
    EXPECT_EQ(c.panel()->mode(), panel_keys::OFFER);
    EXPECT_TRUE(c._sheet_timer->isActive());
    tick(c);  // a tick under the box raises nothing
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, AVAILABLE);
  EXPECT_EQ(boxes[0].title, "Updates");
  EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
  EXPECT_EQ(boxes[0].parent, settings);

  // Puts the page over the panel, so the later check can tell a panel that was raised from one
  // that had been on top all along.
  cover_panel();
  tick(c);  // Settings is still up
  EXPECT_FALSE(panel_on_top(c));
  settings->reject();
  // Closing the sheet and handling its events isn't enough to raise the panel: only a tick of the
  // watch does that, as the check before and after the next tick shows.
  QApplication::setActiveWindow(window.get());
  QCoreApplication::processEvents();
  EXPECT_FALSE(panel_on_top(c));
  tick(c);
  EXPECT_TRUE(panel_on_top(c));
  // Coming back on top also moves the focus to the offer's main button, so the keyboard works at
  // once after the sheets are gone.
  EXPECT_EQ(QApplication::focusWidget(), c.panel()->button(panel_keys::INSTALL));
  EXPECT_EQ(c.panel()->button(panel_keys::INSTALL)->text(), "Install and Relaunch");
  // Cleared together with the raise. Left set, it would raise the panel again at each later tick.
  EXPECT_FALSE(c._sheet_seen);
  EXPECT_TRUE(c._sheet_timer->isActive());  // the panel is still up
}

TEST_F(UpdateOffers, AnAutomaticOfferWaitsForTheLastSheetAndIsAskedAgainEvery400Ms) {
  Offers& c = make_offers();
  QDialog* project = open_sheet(window.get());
  // Started just before the offer is put off, so it measures the whole wait up to the panel's
  // appearance.
  QElapsedTimer clock;
  clock.start();
  c._on_finished(entry(), false);
  // Under a sheet an automatic offer is only kept, with no panel and no box. A manual one in the
  // same place is set up at once.
  EXPECT_EQ(c._pending, entry());
  EXPECT_FALSE(c._prompting);
  EXPECT_EQ(c.panel(), nullptr);
  project->reject();
  QCoreApplication::processEvents();
  EXPECT_EQ(c.panel(), nullptr);  // not before the next look
  ASSERT_TRUE(settle([&] { return c.panel() && c.panel()->isVisible(); }, 2000));
  // The next look comes 400 ms after the check. The bound of 350 leaves room for Qt's coarse
  // timers, which may fire up to 5% early, here at 380 ms.
  EXPECT_GE(clock.elapsed(), 350);
  EXPECT_EQ(c.asked, std::vector<std::string>{"1.8.0"});
  EXPECT_FALSE(c._pending);
  EXPECT_TRUE(c._prompting);
}

TEST_F(UpdateOffers, TwoWaitingChainsShowOneOfferOfTheNewestEntry) {
  Offers& c = make_offers();
  QDialog* project = open_sheet(window.get());
  c._on_finished(entry("1.8.0"), false);
  // Staggers the two chains. The first looks at about 400 ms and the second at about 600 ms, so
  // the first look finds the sheet gone and shows the waiting entry, by then 1.9.0. The second
  // look finds nothing waiting.
  QTest::qWait(200);
  c._on_finished(entry("1.9.0"), false);
  EXPECT_EQ(c._pending, entry("1.9.0"));
  project->reject();
  ASSERT_TRUE(settle([&] { return !c.asked.empty(); }, 2000));
  // Longer than one 400 ms step, so a second offer from the other chain would have shown up in
  // `asked` by now.
  QTest::qWait(600);  // the second chain has looked too
  EXPECT_EQ(c.asked, std::vector<std::string>{"1.9.0"});
  EXPECT_EQ(c._offer, entry("1.9.0"));
  // A version counts as offered once its check decides to offer it, not once it is seen. So 1.8.0
  // is in the set although 1.9.0 took its place before the panel appeared.
  EXPECT_EQ(c._offered, (std::set<std::string>{"1.8.0", "1.9.0"}));
}

TEST_F(UpdateOffers, AManualCheckDropsTheWaitingOffer) {
  Offers& c = make_offers();
  QDialog* project = open_sheet(window.get());
  c._on_finished(entry(), false);
  ASSERT_TRUE(c._pending);
  const std::vector<Box> boxes = boxes_of([&] { c._on_finished(entry(), true); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, AVAILABLE);
  // The manual check has set the offer up beneath the sheet, so the waiting one is dropped.
  // Otherwise the same version would be asked about twice.
  EXPECT_FALSE(c._pending);
  EXPECT_EQ(c.asked, std::vector<std::string>{"1.8.0"});
  project->reject();
  // Covers two 400 ms looks with the sheet gone, time enough for a waiting offer that hadn't been
  // dropped to appear.
  QTest::qWait(900);
  EXPECT_EQ(c.asked, std::vector<std::string>{"1.8.0"});  // no second offer
}

TEST_F(UpdateOffers, TheOfferNeverShowsAHiddenWindow) {
  Offers& c = make_offers();
  // The panel is a child of the window, so it can be set up for its offer while the window is
  // hidden. The check must not bring the window up to show it.
  window->hide();
  c._on_finished(entry(), true);
  EXPECT_FALSE(window->isVisible());
  ASSERT_NE(c.panel(), nullptr);
  EXPECT_EQ(c.panel()->mode(), panel_keys::OFFER);
}

// ---- The answers and the skipped version --------------------------------------------------------

struct AnswerCase {
  // The button that is clicked. `installable` decides which buttons the offer has: "install" needs
  // it true and "download" needs it false.
  const char* key;
  bool installable;
  std::optional<std::string> skipped_before, skipped_after;
  bool installs, opens, panel_stays;
};

// Installing or downloading forgets the skipped version, skipping replaces it, and later leaves it
// alone. For example, skip with 1.7.9 stored leaves 1.8.0, since only one version is kept at a
// time.
TEST_F(UpdateOffers, EachAnswerCarriesOutAndKeepsOrForgetsTheSkippedVersion) {
  const AnswerCase cases[] = {
      {"install", true, "1.8.0", std::nullopt, true, false, true},
      {"download", false, "1.8.0", std::nullopt, false, true, false},
      {"skip", true, "1.7.9", "1.8.0", false, false, false},
      {"skip", true, std::nullopt, "1.8.0", false, false, false},
      {"later", true, "1.8.0", "1.8.0", false, false, false},
      {"later", true, std::nullopt, std::nullopt, false, false, false},
  };
  for (const AnswerCase& t : cases) {
    SCOPED_TRACE(std::string(t.key) + " from " + t.skipped_before.value_or("none"));
    installable = t.installable;
    app_testing::UrlCatcher browser;
    Offers& c = make_offers();
    library->set_meta(SKIPPED, t.skipped_before);
    // A manual check, because several rows have 1.8.0 stored as skipped and an automatic check
    // would then offer nothing to click.
    c._on_finished(with_dmg("1.8.0", "https://example.com/Orvane-1.8.0.dmg"), true);
    ASSERT_EQ(c.panel()->mode(), panel_keys::OFFER);
    QPushButton* button = c.panel()->button(t.key);
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(skipped(), t.skipped_after);
    EXPECT_EQ(c.installs, t.installs ? std::vector<std::string>{"1.8.0"} : std::vector<std::string>{});
    EXPECT_EQ(browser.opened, t.opens ? QList<QUrl>{QUrl("https://example.com/Orvane-1.8.0.dmg")} : QList<QUrl>{});
    // Only Install keeps the panel, which goes on to show the update's progress. The other answers
    // are finished once they have been carried out.
    EXPECT_EQ(c.panel()->isVisible(), t.panel_stays);
    EXPECT_FALSE(c._offer);
    EXPECT_FALSE(c._prompting);
    EXPECT_TRUE(c._offered.contains("1.8.0"));
    // Answered: an automatic check of the version offers nothing more this run.
    c._on_finished(with_dmg("1.8.0", "https://example.com/Orvane-1.8.0.dmg"), false);
    EXPECT_EQ(c.asked.size(), 1u);
  }
}

TEST_F(UpdateOffers, ASkippedVersionIsLeftOutOfAutomaticChecksOnlyAcrossLaunches) {
  // This reference dies when make_offers runs again below. The second controller also gets a Store
  // object of its own, so the skip has to come back from what the first one saved.
  Offers& first = make_offers();
  library->set_meta(SKIPPED, std::nullopt);
  first._on_finished(entry(), false);
  first.panel()->button(panel_keys::SKIP)->click();
  ASSERT_EQ(skipped(), "1.8.0");

  // The next launch, over the same library.
  Offers& next = make_offers();
  next._on_finished(entry(), false);
  EXPECT_EQ(next.panel(), nullptr);
  // Leaving out a skipped version doesn't note it as offered. Only the stored skip held it back,
  // not the record of this run.
  EXPECT_FALSE(next._offered.contains("1.8.0"));
  next._on_finished(entry("1.8.1"), false);  // a newer one is offered as usual
  EXPECT_EQ(next.asked, std::vector<std::string>{"1.8.1"});
  next.panel()->button(panel_keys::LATER)->click();
  // A manual check offers the version in spite of the skip. Showing it doesn't forget the skip, as
  // the last check says: only an answer changes what is stored.
  next._on_finished(entry(), true);
  EXPECT_EQ(next.asked, (std::vector<std::string>{"1.8.1", "1.8.0"}));
  EXPECT_EQ(next.panel()->mode(), panel_keys::OFFER);
  EXPECT_EQ(skipped(), "1.8.0");
}

TEST_F(UpdateOffers, AnAnswerGivenAtOnceIsCarriedOutWithoutThePanel) {
  class Answering : public Offers {
   public:
    using Offers::Offers;

   protected:
    // Returns the answer directly and doesn't call the real method, so no panel is made. The
    // controller has to carry the answer out just like a click and clear its offer state on this
    // path too.
    std::optional<QString> _ask(const UpdateInfo& info) override {
      asked.push_back(info.version());
      return SKIP;
    }
  };
  Answering& c = make_offers<Answering>();
  library->set_meta(SKIPPED, std::nullopt);
  c._on_finished(entry(), false);
  EXPECT_EQ(c.asked, std::vector<std::string>{"1.8.0"});
  EXPECT_EQ(skipped(), "1.8.0");
  EXPECT_FALSE(c._prompting);
  EXPECT_FALSE(c._offer);
  EXPECT_EQ(c.panel(), nullptr);
}

// ---- The panel's keys ------------------------------------------------------------------------------

enum class On { Store, Offer, OfferGone, Progress, Failed, FailedCritical, Blocked, BlockedCritical };

// One key pressed on one screen. The three counts and the noted keys show which path took it, and
// the last three flags show what is left of the panel, the failed entry and the offer.
struct KeyCase {
  const char* name;
  On screen;
  QString key;
  std::vector<QString> store_keys;
  int cancels, retries, leaves;
  QString opened;  // the address handed to the browser; empty: none
  // `failed_kept` only matters on a screen that sets a failed entry. Elsewhere there is none to
  // keep, and the flag has no effect.
  bool panel_stays, failed_kept, offer_kept;
};

// The screen decides first: a Store screen passes every key on to the Store's own handler, and a
// live offer takes only its answers. With the offer gone the same screen falls through to the
// general keys, so cancel reaches the install. During a critical update neither installer nor
// later closes the panel.
TEST_F(UpdateOffers, EveryKeyDoesWhatTheScreenAndTheStateSay) {
  // The failed and the critical entry have different addresses, so the one that is opened shows
  // which entry was used. With both set, it is the critical one.
  const UpdateInfo failed = with_dmg("1.8.0", "https://example.com/failed.dmg");
  const UpdateInfo critical(mandatory("1.9.0"));
  const QString critical_url = "https://example.com/Orvane-critical.dmg";
  const QString failed_url = "https://example.com/failed.dmg";
  const KeyCase cases[] = {
      {"a Store screen takes an offer key", On::Store, "install", {"install"}, 0, 0, 0, "", true, true, false},
      {"a Store screen takes its own key", On::Store, "later", {"later"}, 0, 0, 0, "", true, true, false},
      {"an offer ignores cancel", On::Offer, "cancel", {}, 0, 0, 0, "", true, true, true},
      {"an offer ignores quit", On::Offer, "quit", {}, 0, 0, 0, "", true, true, true},
      {"an offer ignores installer", On::Offer, "installer", {}, 0, 0, 0, "", true, true, true},
      {"an offer ignores ok", On::Offer, "ok", {}, 0, 0, 0, "", true, true, true},
      {"an offer takes later", On::Offer, "later", {}, 0, 0, 0, "", false, true, false},
      {"an offer screen whose offer is gone: cancel", On::OfferGone, "cancel", {}, 1, 0, 0, "", true, true, false},
      {"cancel", On::Progress, "cancel", {}, 1, 0, 0, "", true, true, false},
      {"retry", On::FailedCritical, "retry", {}, 0, 1, 0, "", true, true, false},
      {"quit", On::FailedCritical, "quit", {}, 0, 0, 1, "", true, true, false},
      {"quit, blocked", On::BlockedCritical, "quit", {}, 0, 0, 1, "", true, true, false},
      {"installer after a failure", On::Failed, "installer", {}, 0, 0, 0, failed_url, false, false, false},
      {"installer during a critical update", On::FailedCritical, "installer", {}, 0, 0, 0, critical_url, true, true,
       false},
      {"installer with nothing to open", On::Blocked, "installer", {}, 0, 0, 0, "", false, false, false},
      {"later after a failure", On::Failed, "later", {}, 0, 0, 0, "", false, false, false},
      {"later during a critical update", On::FailedCritical, "later", {}, 0, 0, 0, "", true, true, false},
      {"update outside the Store", On::Failed, "update", {}, 0, 0, 0, "", true, true, false},
      {"restart outside the Store", On::Failed, "restart", {}, 0, 0, 0, "", true, true, false},
      {"ok outside the Store", On::Failed, "ok", {}, 0, 0, 0, "", true, true, false},
  };
  for (const KeyCase& t : cases) {
    SCOPED_TRACE(t.name);
    app_testing::UrlCatcher browser;
    Offers& c = make_offers();
    update_panel::UpdatePanel* panel = c._panel();
    // The screens are put straight on the panel and the fields set by hand, so no download has to
    // fail first. `On::Blocked` leaves `_failed` empty although the panel shows that entry, which
    // is why installer has nothing to open there.
    switch (t.screen) {
      case On::Store: panel->show_store("optional", "1.8.0.0"); break;
      case On::Offer: c._prompt(entry()); break;
      case On::OfferGone:
        c._prompt(entry());
        // Leaves the panel in its offer mode with no offer behind it, to show that the keys go by
        // the controller's state as well as by the screen.
        c._offer.reset();
        break;
      case On::Progress: panel->show_progress(entry(), false); break;
      case On::Failed:
        c._failed = failed;
        panel->show_failure(failed, "It broke.", false);
        break;
      case On::FailedCritical:
        c._failed = failed;
        c._critical = critical;
        panel->show_failure(critical, "It broke.", true);
        break;
      case On::Blocked: panel->show_blocked(failed); break;
      case On::BlockedCritical:
        c._critical = critical;
        panel->show_blocked(critical);
        break;
    }
    // Screens put straight on the panel don't go through the controller, so the watch is started
    // here. The checks below then see it stop exactly when the key hides the panel.
    c._watch_sheets();
    // Read before the key is handled, since the key may clear the entry.
    const bool had_failed = c._failed.has_value();
    c._on_panel_action(t.key);
    EXPECT_EQ(c.store_keys, t.store_keys);
    EXPECT_EQ(c.cancels, t.cancels);
    EXPECT_EQ(c.retries, t.retries);
    EXPECT_EQ(leaves, t.leaves);
    EXPECT_EQ(browser.opened, t.opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(t.opened)});
    EXPECT_EQ(panel->isVisible(), t.panel_stays);
    EXPECT_EQ(c._sheet_timer->isActive(), t.panel_stays);
    EXPECT_EQ(c._failed.has_value(), had_failed && t.failed_kept);
    EXPECT_EQ(c._offer.has_value(), t.offer_kept);
    // Holds for the Store's "install" as well: it goes to the Store's handler and must not start
    // an install of this copy's own.
    EXPECT_TRUE(c.installs.empty());
  }
}

// ---- The sheet watch ---------------------------------------------------------------------------------

TEST_F(UpdateOffers, TwoStackedSheetsBringThePanelBackOnlyAfterTheLast) {
  Offers& c = make_offers();
  c._on_finished(entry(), true);
  ASSERT_TRUE(panel_on_top(c));
  QDialog* settings = open_sheet(window.get());
  tick(c);
  // Opened over the first sheet and not over the window, which makes a real stack: closing it
  // leaves the first one up.
  QDialog* box = open_sheet(settings);
  tick(c);
  cover_panel();
  box->reject();
  tick(c);
  EXPECT_FALSE(panel_on_top(c));
  // The tick between the two closings still finds a sheet, so the panel stays down and the
  // controller remembers that it has yet to be raised.
  EXPECT_TRUE(c._sheet_seen);
  settings->reject();
  tick(c);
  EXPECT_TRUE(panel_on_top(c));
  EXPECT_FALSE(c._sheet_seen);
  // Raised once: a later cover stays over it until a sheet comes and goes again.
  cover_panel();
  tick(c);
  EXPECT_FALSE(panel_on_top(c));
}

// The raise depends on a sheet having been seen at an earlier tick. Without that condition the
// panel would climb over the window's other content every 400 ms.
TEST_F(UpdateOffers, WithNoSheetTheWatchTicksButRaisesNothing) {
  Offers& c = make_offers();
  c._on_finished(entry(), true);
  EXPECT_FALSE(c._sheet_seen);
  cover_panel();
  for (int i = 0; i < 3; ++i) tick(c);
  EXPECT_FALSE(panel_on_top(c));
  EXPECT_TRUE(c._sheet_timer->isActive());
  EXPECT_EQ(c._sheet_timer->interval(), 400);
  // With no download and no Store restart waiting, a clear tick must not try to finish either.
  EXPECT_EQ(c.finishes + c.store_finishes, 0);
}

TEST_F(UpdateOffers, AHiddenPanelWithNothingWaitingEndsTheWatch) {
  for (const bool under_sheet : {false, true}) {
    SCOPED_TRACE(under_sheet);
    Offers& c = make_offers();
    c._on_finished(entry(), true);
    if (under_sheet) open_sheet(window.get());
    // Hides the panel without the controller's help, so the timer is still running. The next tick
    // has to notice this and stop, even with a sheet open.
    c.panel()->close_panel();
    ASSERT_TRUE(c._sheet_timer->isActive());
    tick(c);
    EXPECT_FALSE(c._sheet_timer->isActive());
  }
}

TEST_F(UpdateOffers, WhatWaitsForTheSheetsGoesOnAtEveryClearTick) {
  Offers& c = make_offers();
  // A finished download that waits to be put in place. It is set by hand, with no panel, to show
  // that the waiting work alone keeps the watch running.
  c._ready_install = update_dialog::ReadyInstall{"/tmp/new/Orvane.app", "/Applications/Orvane.app", entry()};
  c._watch_sheets();
  QDialog* sheet = open_sheet(window.get());
  tick(c);
  EXPECT_EQ(c.finishes, 0);
  EXPECT_TRUE(c._sheet_timer->isActive());  // no panel, but a download waits
  sheet->reject();
  tick(c);
  tick(c);
  // The override only counts and leaves `_ready_install` set, so both clear ticks call it. A
  // finish that can't go ahead at one tick is thus tried again at the next.
  EXPECT_EQ(c.finishes, 2);
  c._ready_install.reset();
  // The Store's restart waits on a flag of its own and leads to a finish of its own. The other
  // count stays at 2, which shows that the two aren't mixed up.
  c._store_restart_pending = true;
  tick(c);
  EXPECT_EQ(c.finishes, 2);
  EXPECT_EQ(c.store_finishes, 1);
  c._store_restart_pending = false;
  tick(c);
  // With neither panel nor waiting work the watch stops itself. Whatever sets one of these up
  // again also has to start the watch again.
  EXPECT_FALSE(c._sheet_timer->isActive());
}

TEST_F(UpdateOffers, BeforeAnyScreenThereIsNoPanelAndNoWatch) {
  Offers& c = make_offers();
  // panel() only looks and may return null, while _panel() makes the panel on first use. Code that
  // merely asks about the panel has to use the first.
  EXPECT_EQ(c.panel(), nullptr);
  EXPECT_FALSE(c._sheet_timer->isActive());
  // Hiding before there is a panel must do nothing, and in particular must not make one just to
  // hide it.
  c._hide_panel();
  EXPECT_EQ(c.panel(), nullptr);
  EXPECT_FALSE(c._sheet_timer->isActive());
  EXPECT_EQ(c._dialog_parent(), window.get());
  QDialog* settings = open_sheet(window.get());
  EXPECT_EQ(c._dialog_parent(), settings);
  // The panel is made once and kept.
  update_panel::UpdatePanel* panel = c._panel();
  EXPECT_EQ(panel->parentWidget(), window.get());
  EXPECT_EQ(c._panel(), panel);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(c.panel(), panel);
}

// ---- With the critical start ------------------------------------------------------------------------

TEST_F(UpdateOffers, AManualCheckOfAMandatoryEntryLocksTheMenusOnceAndDropsTheOffer) {
  *answer = mandatory("1.8.1");
  gate->open();
  Offers& c = make_offers([this](ControllerOptions& options) {
    options.fetch = [held = answer](const std::string&, std::stop_token) { return updates::FeedAnswer{*held}; };
  });
  // From here a critical start is noted and then really carried out, so the lock and the dropped
  // offer can be seen. The install it leads to is still only noted.
  c.real_critical = true;
  QSignalSpy locks(&c, &UpdateController::critical_changed);
  // Gives the critical start something to clear away: an offer left standing could still be
  // answered in the middle of the critical update.
  c._on_finished(entry(), false);  // an ordinary offer on screen
  ASSERT_TRUE(c._prompting);

  const std::vector<Box> boxes = boxes_of([&] {
    c.check(true);
    settle([&] { return !c.busy(); });
  });
  EXPECT_TRUE(boxes.empty());
  // One signal with true, however the critical start is reached. Its listeners would otherwise
  // have to cope with being locked twice.
  ASSERT_EQ(locks.size(), 1);
  EXPECT_EQ(locks[0][0].toBool(), true);
  EXPECT_TRUE(c.critical_active());
  EXPECT_EQ(c._critical, mandatory("1.8.1"));
  EXPECT_FALSE(c._offer);
  EXPECT_FALSE(c._prompting);
  EXPECT_EQ(c.installs, std::vector<std::string>{"1.8.1"});
  EXPECT_TRUE(c._sheet_timer->isActive());

  // A second mandatory entry changes nothing.
  c._on_finished(mandatory("1.8.2"), true);
  // Both requests are noted, because the override notes before it calls the real method. The real
  // one then keeps 1.8.1, sends no second signal and starts no second install.
  EXPECT_EQ(c.criticals, (std::vector<std::string>{"1.8.1", "1.8.2"}));
  EXPECT_EQ(locks.size(), 1);
  EXPECT_EQ(c._critical, mandatory("1.8.1"));
  EXPECT_EQ(c.installs, std::vector<std::string>{"1.8.1"});
}

// ---- Another platform ------------------------------------------------------------------------------

TEST_F(UpdateOffers, OnLinuxAMacCriticalEntryIsAnOfferWhoseDownloadOpensTheDownloadPageWhereThereIsOne) {
  // Has a Mac image, a Mac zip and a floor above 1.7.6, but only a Windows address among the other
  // platforms, so nothing in the entry itself fits Linux.
  const UpdateInfo critical("1.8.0", "", "https://example.com/Orvane.dmg", "", "",
                           {{"windows", "https://example.com/Orvane.exe"}}, "https://example.com/Orvane.zip",
                           std::string(64, 'a'), "1.8.0");
  // Makes sure of the premise: the same entry is mandatory for a Mac copy. That it isn't one below
  // is then due to the platform and not to a faulty entry.
  ASSERT_TRUE(critical.is_mandatory(mac_facts()));
  const UpdateInfo with_linux("1.8.0", "", "https://example.com/Orvane.dmg", "", "",
                              {{"linux", "https://example.com/Orvane.tar.gz"}});
  // The entry's own Linux installer comes first, then the download page, and with neither there is
  // no offer. The third row has both and opens the tar.gz, which shows the order.
  const struct {
    const char* name;
    UpdateInfo info;
    std::string page;
    std::string opened;  // what Download opens; empty: no offer
  } cases[] = {
      {"the build's page", critical, "https://site.example/download", "https://site.example/download"},
      {"the entry's own Linux installer", with_linux, "", "https://example.com/Orvane.tar.gz"},
      {"its installer before the page", with_linux, "https://site.example/download",
       "https://example.com/Orvane.tar.gz"},
      {"neither: no offer", critical, "", ""},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    app_testing::UrlCatcher browser;
    // This copy's own install question, and no application bundle here.
    Offers& linux_copy = make_offers([&](ControllerOptions& options) {
      options.facts = updates::AppFacts{"1.7.6", "linux", [] { return true; }, [] { return false; }, t.page};
      options.running_bundle = [] { return std::optional<std::filesystem::path>(); };
      options.can_install = nullptr;
    });
    linux_copy._on_finished(t.info, false);
    EXPECT_TRUE(linux_copy.criticals.empty());
    if (t.opened.empty()) {
      EXPECT_EQ(linux_copy.panel(), nullptr);
      // The version isn't noted as offered either, because nothing was shown.
      EXPECT_TRUE(linux_copy._offered.empty());
      continue;
    }
    ASSERT_NE(linux_copy.panel(), nullptr);
    // Download takes the place of Install, since this copy can't replace itself without a bundle.
    // The list also fixes the order of the buttons.
    EXPECT_EQ(linux_copy.panel()->button_keys(), (QStringList{"skip", "later", "download"}));
    linux_copy.panel()->button(panel_keys::DOWNLOAD)->click();
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QString::fromStdString(t.opened))});
  }
}

}  // namespace
