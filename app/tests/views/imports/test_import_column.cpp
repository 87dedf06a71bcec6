// An import's column over the real controller and core: what construction builds, the header in
// each of its states, the Sync countdown, which refreshes restyle, the "Link to" box, Sync, the
// options menu and the Ignored fold, calendar text shown as text, the address shown nowhere, and
// the column ending while its menu or one of the page's sheets runs.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/binding/library_core.hpp"
#include "rules/imports_texts.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/stand_in_views.h"
#include "tests/views/imports/import_column_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/tasks/card_drag.h"
#include "widgets/forms/round_combo.h"
#include "widgets/gear_button.h"
#include "widgets/imports/add_calendar_button.h"
#include "widgets/imports/imports_parts.h"
#include "widgets/plain.h"

namespace {

using corebridge::Json;
using import_column_menu::Entry;
using import_column_testing::ImportColumnTest;

// Drives the column through the fixture's library, controller and recording page. A test usually
// copies the stored record, changes the copy and hands it to column(), so it can draw states the
// library does not hold. It then reads the widgets, the operations and draws the page recorded,
// and the commands the core logged. The net's latch, the clock and the press rests steer the
// result, and a test that runs several cases has to clear them in between. Menu choices come from
// a swapped-in runner, so no person is needed.
const QString kNeedsAddress = QStringLiteral(
    "This calendar needs its address again. Choose Change URL in its options and paste the link.");
// The list id the box prefers when the record's own target is not among the lists it is given.
const QString kSchool = QStringLiteral("ae257e47-3d9d-507e-aa90-13888079976e");

// Made in memory and never stored, which is enough where a test only fills the box.
models::Genre list(const std::string& id, const std::string& name) {
  models::Genre g;
  g.id = id;
  g.name = name;
  return g;
}

// Compares whole log entries, so a command whose name merely begins alike is not counted. To count
// what one step sends, clear fake.control.log just before it.
int sent_count(const std::string& method) {
  const auto all = store_testing::calls();
  return static_cast<int>(std::count(all.begin(), all.end(), "call " + method));
}

// Gives each entry as text=data, for example "House=home", so that one comparison covers names,
// ids and order.
std::vector<QString> entries(const RoundCombo& box) {
  std::vector<QString> out;
  for (int i = 0; i < box.count(); ++i) out.push_back(box.itemText(i) + "=" + box.itemData(i).toString());
  return out;
}

// Swaps in a menu runner for the scope of the test.
struct Runner {
  // set_menu_runner() hands back the runner it replaces. The destructor puts that one back, also
  // when a failed ASSERT leaves the test early, so no later test inherits this menu choice.
  explicit Runner(card_drag::MenuRunner r) : before(card_drag::set_menu_runner(std::move(r))) {}
  ~Runner() { card_drag::set_menu_runner(before); }
  card_drag::MenuRunner before;
};

// The action of the menu named `text`.
QAction* item(QMenu& menu, const QString& text) {
  // The text must match exactly, ellipsis character included. A miss gives nullptr, the same
  // answer as a menu closed without a choice, so a misspelt text shows up as a missing operation
  // on the page.
  for (QAction* a : menu.actions())
    if (a->text() == text) return a;
  return nullptr;
}

// Uses the constructor without set_data(), so what is read here is what construction alone sets
// up; the labels are still empty.
TEST_F(ImportColumnTest, ConstructionBuildsAnEmptyHeaderAndRefusesARecordWithoutAnId) {
  ImportColumn c(*page, record());
  EXPECT_EQ(c.objectName(), "ImportColumn");
  EXPECT_EQ(c.radius(), 26.0);
  EXPECT_EQ(c.minimumWidth(), 300);
  EXPECT_EQ(c.body()->contentsMargins(), QMargins(14, 14, 10, 12));
  EXPECT_EQ(c.body()->spacing(), 8);
  EXPECT_EQ(c.feed_id, feed_id);
  EXPECT_FALSE(c.ignored_open);
  for (QLabel* l : {c.name, c.host, c.status, c.error}) {
    EXPECT_TRUE(l->text().isEmpty());
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
  }
  // isHidden() is asked because the column itself is never shown, and isVisible() would therefore
  // be false for every one of these widgets.
  EXPECT_TRUE(c.add_button->isHidden());
  EXPECT_TRUE(c.held_panel->isHidden());
  for (QWidget* w : std::initializer_list<QWidget*>{c.menu_button, c.sync_holder, c.sync_button, c.status, c.error,
                                                    c.target_holder, c.scroll})
    EXPECT_FALSE(w->isHidden());
  EXPECT_EQ(c.sync_button->text(), "Sync");
  EXPECT_TRUE(c.sync_button->isEnabled());
  EXPECT_EQ(c.sync_button->objectName(), "primary");
  EXPECT_EQ(c.held_remove->objectName(), "danger");
  EXPECT_EQ(c.held_remove->text(), QString::fromUtf8("Remove…"));
  EXPECT_EQ(c.target_caption->text(), "Link to");
  EXPECT_EQ(c.held_title->text(), "Paused on this computer");
  EXPECT_EQ(c.menu_button->accessibleName(), "Calendar options");
  EXPECT_EQ(c.target->accessibleName(), "The list new tasks from this calendar go to");
  EXPECT_EQ(c.held_remove->accessibleName(), "Remove this calendar");
  EXPECT_EQ(c.name->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
  EXPECT_EQ(c.scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(c.scroll->widgetResizable());
  EXPECT_EQ(c.scroll->widget(), c.content);
  EXPECT_EQ(c.scroll->viewport()->objectName(), "importViewport");
  EXPECT_EQ(c.content->objectName(), "importSections");
  EXPECT_EQ(c.sections->contentsMargins(), QMargins(0, 2, 4, 4));
  // The holders take their look from the application's sheet alone.
  for (QWidget* w : {static_cast<QWidget*>(c.scroll), c.scroll->viewport(), c.content, c.sync_holder,
                     c.target_holder, c.held_panel})
    EXPECT_TRUE(w->styleSheet().isEmpty()) << w->objectName().toStdString();
  EXPECT_TRUE(store_testing::calls().empty() || sent_count("feeds.update") == 0);

  Json no_id = record();
  no_id.erase("id");
  EXPECT_THROW(ImportColumn(*page, no_id), orvane_core::KeyError);
  // An id that is no string is refused just like a missing one, with the same error out of the
  // constructor, so no column comes into being without a usable feed_id.
  no_id["id"] = 7;
  EXPECT_THROW(ImportColumn(*page, no_id), orvane_core::KeyError);
}

TEST_F(ImportColumnTest, TheHeaderFollowsTheFirstStateThatApplies) {
  // Read once before any case runs. The busy case completes a real sync, and the records and
  // last_sync, being copies, do not move with what that stores.
  const Json stored = record();
  const QString last_sync = imports_view::synced_text(stored["fetch"]["fetched_at"]);
  auto with = [&](const std::function<void(Json&)>& change) {
    Json r = stored;
    change(r);
    return r;
  };
  // The order is the order of precedence. The held and busy records carry a fetch error too, yet
  // expect an empty error line, which is what proves that those states win over "failed".
  const struct {
    const char* state;
    Json feed;
    // Sets up what the record cannot express: a running download or a rest. It has to run before
    // column(), which draws the header once.
    std::function<void()> before;
    bool held;
    QString sync_text;
    bool sync_on;
    QString status;
    QString error;  // empty: the line is hidden
  } cases[] = {
      {"held", with([](Json& r) {
         r["held"] = true;
         r["held_reason"] = "Paused here.";
         r["fetch"]["error"] = "Couldn't reach course.example";
       }),
       [] {}, true, "Sync", false, last_sync, ""},
      {"busy", with([](Json& r) { r["fetch"]["error"] = "Couldn't reach course.example"; }),
       [&] {
         // The latch is closed before the sync starts; otherwise the download could be over by the
         // time the column is drawn.
         net.held = true;
         // On failure ASSERT_TRUE leaves only this lambda, not the test, so the checks of the case
         // would still run and fail as well.
         ASSERT_TRUE(controller->sync(feed_id));
       },
       false, QString::fromUtf8("Syncing…"), false, QString::fromUtf8("Downloading…"), ""},
      {"no address", with([](Json& r) { r["url"] = ""; }), [] {}, false, "Sync", false, last_sync, kNeedsAddress},
      {"cooling", with([](Json&) {}),
       [&] {
         // The rest lasts 30 seconds and begins at the clock's present time, which is still its
         // start here. At 23 seconds, 30 - 23 leaves the 7 in the expected text. A case placed
         // earlier that moves the clock would change this sum.
         imports_view::_press_cooldown(QString::fromStdString(feed_id));
         at(23);
       },
       false, "Sync again in 7s", false, last_sync, ""},
      {"failed", with([](Json& r) { r["fetch"]["error"] = "Couldn't reach course.example"; }), [] {}, false, "Sync",
       true, last_sync, "Last sync failed. Couldn't reach course.example"},
      {"ready", stored, [] {}, false, "Sync", true, last_sync, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.state);
    k.before();
    auto c = column(k.feed);
    EXPECT_EQ(c->held(), k.held);
    EXPECT_EQ(c->sync_holder->isHidden(), k.held);
    EXPECT_EQ(c->target_holder->isHidden(), k.held);
    EXPECT_EQ(c->scroll->isHidden(), k.held);
    EXPECT_EQ(c->held_panel->isHidden(), !k.held);
    EXPECT_EQ(c->sync_button->text(), k.sync_text);
    EXPECT_EQ(c->sync_button->isEnabled(), k.sync_on);
    if (!k.held) {
      EXPECT_EQ(c->status->text(), k.status);
    }
    EXPECT_EQ(c->error->isHidden(), k.error.isEmpty());
    if (!k.error.isEmpty()) {
      EXPECT_EQ(c->error->text(), k.error);
    }
    if (k.held) {
      EXPECT_EQ(c->held_reason->text(), "Paused here.");
    }
    // The steps depend on their order: release the download, wait until the controller is idle,
    // then clear the rests and open the latch. The next case would otherwise begin with this one's
    // download or rest still in force.
    net.let_go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->idle(); }, 5000));
    press_cooldown::_reset();
    net.held = false;
  }
}

TEST_F(ImportColumnTest, NamesHeldReasonsAndAFailureHiddenWhileBusy) {
  const Json stored = record();
  const struct {
    const char* name;
    const char* host;
    const char* shown;
  } names[] = {{"Biology", "course.example", "Biology"}, {"", "course.example", "course.example"}, {"", "", "Calendar"}};
  // The heading falls back from the name to the host and then to the fixed word "Calendar". The
  // host label does not fall back and stays empty for an empty host.
  for (const auto& n : names) {
    SCOPED_TRACE(n.shown);
    Json r = stored;
    r["name"] = n.name;
    r["host"] = n.host;
    auto c = column(r);
    EXPECT_EQ(c->name->text(), n.shown);
    EXPECT_EQ(c->host->text(), n.host);
    // The tooltip follows the stored name and not the fallback on show: for the second row the
    // label reads "course.example" while the tooltip is that of an empty name.
    EXPECT_EQ(c->name->toolTip(), plain::plain_tooltip(n.name));
  }
  Json no_keys = stored;
  // Missing keys must draw like empty values and not throw. Without "fetch" there is no time to
  // show, hence the text for a calendar that was never synced here.
  no_keys.erase("name");
  no_keys.erase("host");
  no_keys.erase("fetch");
  auto bare = column(no_keys);
  EXPECT_EQ(bare->name->text(), "Calendar");
  EXPECT_EQ(bare->status->text(), "Not synced on this computer yet");

  // Held: the fixed reason for an empty one; no address asked for, only the panel.
  Json held = stored;
  held["held"] = true;
  held["held_reason"] = "";
  held["url"] = "";
  auto paused = column(held);
  EXPECT_EQ(paused->held_reason->text(),
            "This calendar is paused on this computer. Remove a calendar to use it.");
  EXPECT_TRUE(paused->error->isHidden());
  EXPECT_TRUE(paused->sync_holder->isHidden());
  EXPECT_FALSE(paused->held_panel->isHidden());

  // A stored failure hides while the download runs and shows again at the refresh after.
  Json failed = stored;
  failed["fetch"]["error"] = "Couldn't reach course.example";
  auto c = column(failed);
  EXPECT_FALSE(c->error->isHidden());
  net.held = true;
  ASSERT_TRUE(controller->sync(feed_id));
  c->refresh_header(false);
  EXPECT_TRUE(c->error->isHidden());
  net.let_go();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->idle(); }, 5000));
  // The column was given no new record in between, so its own copy still has the error. The
  // refresh asks only whether the controller is busy now, and the same text comes back.
  c->refresh_header(false);
  EXPECT_FALSE(c->error->isHidden());
  EXPECT_EQ(c->error->text(), "Last sync failed. Couldn't reach course.example");
}

TEST_F(ImportColumnTest, TheCountdownMovesAtEachTick) {
  auto c = column(record());
  imports_view::_press_cooldown(QString::fromStdString(feed_id));
  at(23);
  c->refresh_header(false);
  EXPECT_EQ(c->sync_button->text(), "Sync again in 7s");
  EXPECT_FALSE(c->sync_button->isEnabled());
  at(24);
  c->refresh_header(false);
  EXPECT_EQ(c->sync_button->text(), "Sync again in 6s");
  // The rest is over exactly at 30 seconds: nothing is left, so the button returns to "Sync" and
  // can be pressed, with no "0s" step before it.
  at(30);
  c->refresh_header(false);
  EXPECT_EQ(c->sync_button->text(), "Sync");
  EXPECT_TRUE(c->sync_button->isEnabled());
}

TEST_F(ImportColumnTest, OnlyARestyleShowsANewNameAndAnUnchangedOneRestylesNothing) {
  Json r = record();
  r["name"] = "Biology";
  r["fetch"]["error"] = "Couldn't reach course.example";
  auto c = column(r);
  c->show();
  // Waiting for the window lets the first round of polishing pass before the event counters are
  // attached; those events would otherwise be counted against the refreshes.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(c.get()));
  c->feed["name"] = "Chemistry";
  // The record was changed in place, without set_data(), so the argument alone decides: false
  // leaves the old name standing, true takes up the new one.
  c->refresh_header(false);
  EXPECT_EQ(c->name->text(), "Biology");
  c->refresh_header(true);
  EXPECT_EQ(c->name->text(), "Chemistry");

  widget_test::EventCounter styled(QEvent::StyleChange);
  widget_test::EventCounter polished(QEvent::Polish);
  QList<QWidget*> all = c->findChildren<QWidget*>();
  // findChildren() leaves out the widget it is called on, so the column is added by hand.
  all.push_back(c.get());
  for (QWidget* w : all) {
    w->installEventFilter(&styled);
    w->installEventFilter(&polished);
  }
  // With name and colours unchanged, even the refresh that may restyle has to send no style or
  // polish event to any widget of the column.
  c->refresh_header(false);
  c->refresh_header(true);
  // Lets posted events arrive before the counts are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(styled.count, 0);
  EXPECT_EQ(polished.count, 0);
  for (QWidget* w : all) {
    w->removeEventFilter(&styled);
    w->removeEventFilter(&polished);
  }

  const theme::ThemeTokens& t = theme::current_tokens();
  for (QLabel* l : {c->name, c->host, c->status, c->error}) l->ensurePolished();
  EXPECT_EQ(c->name->palette().color(QPalette::WindowText), QColor(t.text));
  EXPECT_EQ(c->host->palette().color(QPalette::WindowText), QColor(t.text_muted));
  EXPECT_EQ(c->status->palette().color(QPalette::WindowText), QColor(t.text_muted));
  EXPECT_EQ(c->error->palette().color(QPalette::WindowText), QColor(t.danger));
  EXPECT_EQ(c->name->font().pixelSize(), 17);
}

TEST_F(ImportColumnTest, CalendarTextIsShownAsTextAndTheAddressNowhere) {
  const QString markup = QStringLiteral("<b>x</b><img src=x>");
  Json r = record();
  r["name"] = markup.toStdString();
  r["fetch"]["error"] = markup.toStdString();
  auto c = column(r);
  EXPECT_EQ(c->name->text(), markup);
  EXPECT_EQ(c->name->toolTip(), plain::plain_tooltip(markup));
  // Qt shows a tooltip that looks like markup as rich text, so the raw tag must not survive in it.
  // The labels are compared with the markup itself, as they are set to plain text.
  EXPECT_FALSE(c->name->toolTip().contains("<b>"));
  EXPECT_EQ(c->error->text(), "Last sync failed. " + markup);
  Json held = r;
  held["held"] = true;
  held["held_reason"] = markup.toStdString();
  auto paused = column(held);
  EXPECT_EQ(paused->held_reason->text(), markup);

  // The address is a credential: no text, tooltip or accessible text of any state holds it.
  ASSERT_NE(r["url"].get<std::string>().find("SECRET-TOKEN"), std::string::npos);
  Json no_address = r;
  no_address["url"] = "";
  // The three records give a failed header, a held panel and the request for an address. One list
  // is passed along so that the box has an entry whose text and data are searched too.
  for (const Json& shown : {r, held, no_address}) {
    auto col = column(shown, {list("g1", "Home")});
    QList<QWidget*> all = col->findChildren<QWidget*>();
    all.push_back(col.get());
    // The search takes in hidden widgets as well, so an address left in a label that is not on
    // show would also fail.
    for (QWidget* w : all) {
      QStringList texts{w->toolTip(), w->accessibleName(), w->accessibleDescription(), w->windowTitle()};
      if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
      if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
      if (auto* box = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i) << box->itemData(i).toString();
      for (const QString& s : texts) EXPECT_FALSE(s.contains("SECRET-TOKEN")) << s.toStdString();
    }
  }
}

TEST_F(ImportColumnTest, TheLinkToBoxFillsWithoutWritingAndStoresOnlyAPick) {
  // No lists: empty, nothing current, and a change reads nothing to store.
  auto empty = column(record());
  EXPECT_EQ(empty->target->count(), 0);
  EXPECT_EQ(empty->target->currentIndex(), -1);
  fake.control.log.clear();
  // Called directly, because an empty box is already at -1 and setting that index again would send
  // no signal.
  empty->_target_changed(-1);
  EXPECT_EQ(sent_count("feeds.update"), 0);
  EXPECT_EQ(page->renders, 0);

  // A stored list that is gone: School, else the first; refills never write.
  Json gone = record();
  gone["target_genre_id"] = "gone";
  // The preferred id stands second and under the name "Uni", so its selection cannot come from
  // position or text. The next fill leaves it out, and the first entry, "home", is taken.
  auto c = column(gone, {list("home", "Home"), list(kSchool.toStdString(), "Uni"), list("gym", "Gym")});
  EXPECT_EQ(c->target->currentData().toString(), kSchool);
  c->set_data(gone, controller->view(feed_id), {list("home", "Home"), list("gym", "Gym")});
  EXPECT_EQ(c->target->currentData().toString(), "home");
  // The ids are the same and only a name differs; that alone has to refill the box, or it would go
  // on showing "Home".
  c->set_data(gone, controller->view(feed_id), {list("home", "House"), list("gym", "Gym")});
  EXPECT_EQ(entries(*c->target), (std::vector<QString>{"House=home", "Gym=gym"}));
  EXPECT_EQ(sent_count("feeds.update"), 0);
  EXPECT_EQ(page->renders, 0);
  // Equal lists and target: the box and the person's current entry are left alone.
  {
    const QSignalBlocker quiet(c->target);
    // With signals blocked this change never reaches _target_changed(), so the box stands at 1
    // while nothing was stored. A refill would move it back to 0, which is how the check below
    // tells that none took place.
    c->target->setCurrentIndex(1);
  }
  c->set_data(gone, controller->view(feed_id), {list("home", "House"), list("gym", "Gym")});
  EXPECT_EQ(c->target->currentIndex(), 1);

  // A pick stores the list through one run and one draw; the stored one stores nothing.
  const models::Genre home = store->add_genre("Home");
  const models::Genre gym = store->add_genre("Gym");
  // Both lists are in the library this time, because a pick is stored through the core, which
  // refuses a list it does not have, as the end of this test shows.
  auto real = column(record(), {home, gym});
  EXPECT_EQ(real->target->currentData().toString(), QString::fromStdString(home.id));
  fake.control.log.clear();
  real->target->setCurrentIndex(1);
  EXPECT_EQ(sent_count("feeds.update"), 1);
  // The logged arguments are searched as text, so the pattern must have the same quotes and the
  // space after the colon.
  EXPECT_NE(fake_core::last_args("feeds.update").find("\"target_genre_id\": \"" + gym.id + "\""), std::string::npos);
  EXPECT_EQ(page->renders, 1);
  EXPECT_EQ(record()["target_genre_id"], gym.id);
  // Hands over the record as it is stored now. Entry 1 and the record's target then agree, which
  // is why the direct call further down has nothing to send.
  real->set_data(record(), controller->view(feed_id), {home, gym});
  EXPECT_EQ(real->target->currentIndex(), 1);
  fake.control.log.clear();
  real->_target_changed(1);
  EXPECT_EQ(sent_count("feeds.update"), 0);
  EXPECT_EQ(page->renders, 1);

  // The list deleted meanwhile: the refusal is a notice, and the page draws once.
  store->delete_genre(home.id);
  page->show();
  // The column has not been given the lists again, so entry 0 is still the deleted "Home". Picking
  // it is refused: one notice, renders going from 1 to 2, and the stored target staying at gym.
  const std::vector<QString> shown = dialog_testing::warnings_of([&] { real->target->setCurrentIndex(0); });
  EXPECT_EQ(shown, (std::vector<QString>{"That list no longer exists"}));
  EXPECT_EQ(page->notices, (std::vector<QString>{"That list no longer exists"}));
  EXPECT_EQ(page->renders, 2);
  EXPECT_EQ(record()["target_genre_id"], gym.id);
}

TEST_F(ImportColumnTest, SyncStartsOnlyWhenNothingForbidsIt) {
  const QString key = QString::fromStdString(feed_id);
  Json held = record();
  held["held"] = true;
  auto paused = column(held);
  paused->_sync();
  // Nothing left means that no rest was begun, so a held column has to turn back before it counts
  // the press.
  EXPECT_EQ(imports_view::_cooldown_left(key), 0);
  EXPECT_TRUE(net.urls.empty());

  // Cooling: nothing, and the rest is not begun again.
  auto c = column(record());
  imports_view::_press_cooldown(key);
  at(10);
  c->_sync();
  // Ten of the 30 seconds have passed. If the refused press had begun the rest anew, this would
  // read 30.
  EXPECT_EQ(imports_view::_cooldown_left(key), 20);
  EXPECT_TRUE(net.urls.empty());
  press_cooldown::_reset();

  // Started: the header shows it at once.
  net.held = true;
  c->_sync();
  EXPECT_TRUE(controller->busy(feed_id));
  EXPECT_EQ(c->sync_button->text(), QString::fromUtf8("Syncing…"));
  EXPECT_EQ(c->status->text(), QString::fromUtf8("Downloading…"));
  ASSERT_TRUE(net.wait_asked(1));
  // Busy: a second press asks for nothing and leaves the rest as it was.
  at(15);
  c->_sync();
  // The clock stood at 10 when the download was started, so at 15 five seconds are used and 25
  // remain. A rest begun by the second press would again give 30.
  EXPECT_EQ(imports_view::_cooldown_left(key), 25);
  net.let_go();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->idle(); }, 5000));
  EXPECT_EQ(net.urls.size(), 1u);

  // Declined (held in the library meanwhile): the rest runs and the header shows it.
  press_cooldown::_reset();
  // A limit of 0 makes the library hold this import, while the column's own record still says it
  // is not held. The press therefore passes the column's check and is declined further in, after
  // which a full 30 seconds are left and no further address was asked for.
  controller->set_max_imports(0);
  c->_sync();
  EXPECT_FALSE(controller->busy(feed_id));
  EXPECT_EQ(imports_view::_cooldown_left(key), 30);
  EXPECT_EQ(c->sync_button->text(), "Sync again in 30s");
  EXPECT_EQ(net.urls.size(), 1u);
}

TEST_F(ImportColumnTest, TheMenuOffersWhatTheRecordAllowsAndHandsTheRecordOfTheChoice) {
  QWidget parent;
  auto texts = [](const import_column_menu::ColumnMenu& m) {
    std::vector<QString> out;
    for (QAction* a : m.menu->actions()) out.push_back(a->isSeparator() ? QStringLiteral("--") : a->text());
    return out;
  };
  for (const bool events : {false, true}) {
    // The second argument tells whether the import is held, the third whether its events are
    // shown. For an import that is not held, the third changes only the tick and not the list of
    // items.
    const auto open = import_column_menu::build(&parent, false, events);
    EXPECT_EQ(texts(open), (std::vector<QString>{QString::fromUtf8("Rename…"), QString::fromUtf8("Change URL…"),
                                                 "Show calendar events", "--", QString::fromUtf8("Remove…")}));
    QAction* shown = open.action(Entry::Events);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isCheckable());
    EXPECT_EQ(shown->isChecked(), events);
    for (QAction* a : open.menu->actions()) EXPECT_TRUE(a->isEnabled());
  }
  // Events are on here, so the shorter list shows that being held removes the item itself, and
  // "Change URL…" with it.
  const auto held = import_column_menu::build(&parent, true, true);
  EXPECT_EQ(texts(held), (std::vector<QString>{QString::fromUtf8("Rename…"), "--", QString::fromUtf8("Remove…")}));
  EXPECT_EQ(held.entry_of(held.menu->actions().front()), Entry::Rename);

  // A choice reaches the page with the record the column holds at the choice.
  auto c = column(record());
  Json newer = record();
  newer["name"] = "Renamed meanwhile";
  for (const char* chosen : {"Rename…", "Change URL…", "Remove…"}) {
    SCOPED_TRACE(chosen);
    page->ops.clear();
    c->feed = record();
    Runner runner([&](QMenu& menu, const QPoint&) {
      // The record is exchanged while the menu is up. The page must receive the newer one, so the
      // column may read feed only after the runner has answered; a copy taken when the menu opened
      // would fail here.
      c->feed = newer;
      return item(menu, QString::fromUtf8(chosen));
    });
    c->menu_button->click();
    ASSERT_EQ(page->ops.size(), 1u);
    EXPECT_EQ(page->ops[0].feed, newer);
  }
  // ops is cleared at the start of each turn, so only the last choice is left in it.
  EXPECT_EQ(page->names(), std::vector<std::string>{"remove"});
  {
    page->ops.clear();
    Runner nothing([](QMenu&, const QPoint&) -> QAction* { return nullptr; });
    c->_open_menu();
    EXPECT_TRUE(page->ops.empty());
  }

  // The events item sends the opposite of the record's value, through one run.
  for (int turn = 0; turn < 2; ++turn) {
    // Read again on each turn, because the first turn flips the stored value. Two turns thus cover
    // both directions, and the setting ends as it began.
    Json r = record();
    const bool on = r["include_events"].get<bool>();
    c->feed = r;
    Runner runner([](QMenu& menu, const QPoint&) { return item(menu, "Show calendar events"); });
    const int renders = page->renders;
    fake.control.log.clear();
    c->_open_menu();
    EXPECT_EQ(sent_count("feeds.update"), 1);
    EXPECT_NE(fake_core::last_args("feeds.update").find(std::string("\"include_events\": ") + (on ? "false" : "true")),
              std::string::npos);
    EXPECT_EQ(page->renders, renders + 1);
    EXPECT_EQ(record()["include_events"].get<bool>(), !on);
  }
  // Where the menu opens: under the options button's bottom-left corner.
  {
    QPoint at;
    Runner runner([&](QMenu&, const QPoint& p) -> QAction* {
      at = p;
      return nullptr;
    });
    c->_open_menu();
    EXPECT_EQ(at, c->menu_button->mapToGlobal(QPoint(0, c->menu_button->height())));
  }
}

TEST_F(ImportColumnTest, TheIgnoredFoldFlipsAndAsksForADrawEachTime) {
  auto c = column(record());
  c->_toggle_ignored();
  EXPECT_TRUE(c->ignored_open);
  c->_toggle_ignored();
  EXPECT_FALSE(c->ignored_open);
  EXPECT_EQ(page->renders, 2);
  // The fold is a state of the column alone: flipping it asks the page for a draw but changes
  // nothing in the stored import.
  EXPECT_EQ(sent_count("feeds.update"), 0);
  QLabel* caption = c->_caption(QString());
  caption->ensurePolished();
  EXPECT_EQ(caption->contentsMargins(), QMargins(2, 2, 0, 0));
  EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(theme::current_tokens().text_dim));
  EXPECT_FALSE(caption->wordWrap());
  delete caption;
}

TEST_F(ImportColumnTest, RemoveAndTheAddButtonCallThePageWithTheRecordOfThePress) {
  Json r = record();
  r["held"] = true;
  auto c = column(record());
  // Construction got the record that is not held and this call the held one, so a handler that
  // kept the first record would hand the page the wrong one.
  c->set_data(r, controller->view(feed_id), {});
  c->held_remove->click();
  c->add_button->click();
  EXPECT_EQ(page->names(), (std::vector<std::string>{"remove", "add_calendar"}));
  EXPECT_EQ(page->ops[0].feed, r);
}

TEST_F(ImportColumnTest, AColumnEndedDuringItsMenuOrAPageSheetDoesNothingMore) {
  // A bare pointer, because the column is deleted in the middle of its own call; an owning pointer
  // would delete it a second time at the end of the test.
  auto* c = new ImportColumn(*page, record());
  c->set_data(record(), controller->view(feed_id), {});
  {
    Runner runner([&](QMenu& menu, const QPoint&) {
      // Looked up before the delete, which may take the menu along. The runner still answers with
      // a choice, so the empty ops below show that the column noticed its own end and did not act
      // on it.
      QAction* rename = item(menu, QString::fromUtf8("Rename…"));
      delete c;
      return rename;
    });
    c->_open_menu();
  }
  EXPECT_TRUE(page->ops.empty());

  // The page's rename sheet runs its loop; the column goes meanwhile; the page keeps its copy.
  auto* d = new ImportColumn(*page, record());
  d->set_data(record(), controller->view(feed_id), {});
  // Copied beforehand, since d no longer exists when the page's record is compared.
  const Json held_then = d->feed;
  page->during = [&](const imports_testing::TestImportsPage::Op&) { delete d; };
  Runner runner([](QMenu& menu, const QPoint&) { return item(menu, QString::fromUtf8("Rename…")); });
  d->_open_menu();
  // The hook would run the delete again at the next operation on the page, so it is taken off as
  // soon as the column is gone.
  page->during = {};
  ASSERT_EQ(page->names(), std::vector<std::string>{"rename"});
  EXPECT_EQ(page->ops[0].feed, held_then);

  // The same for Remove on a held column.
  Json held = record();
  held["held"] = true;
  auto* e = new ImportColumn(*page, held);
  e->set_data(held, controller->view(feed_id), {});
  page->during = [&](const imports_testing::TestImportsPage::Op&) { delete e; };
  e->held_remove->click();
  page->during = {};
  // The rename from before is still in the list, so the removal is the second entry, at index 1.
  ASSERT_EQ(page->ops.size(), 2u);
  EXPECT_EQ(page->ops[1].feed, held);
}

}  // namespace

namespace {

// The stand-in page holds its draws while a run lasts, shows a refusal and draws once at the end.
TEST_F(ImportColumnTest, TheStandInPageDrawsOnceForEachOutermostRun) {
  stand_ins::ImportsPage stand_in(controller.get());
  stand_in.show();
  EXPECT_EQ(&stand_in.controller(), controller.get());
  EXPECT_TRUE(stand_in.run([&] {
    stand_in.render();
    // A nested run must not draw when it ends. Both render() calls are held back, renders is still
    // 0 after the inner run, and the outer end turns them into one draw.
    EXPECT_TRUE(stand_in.run([&] { stand_in.render(); }));
    EXPECT_EQ(stand_in.renders, 0);
  }));
  EXPECT_EQ(stand_in.renders, 1);
  bool done = true;
  const std::vector<QString> shown = dialog_testing::warnings_of([&] {
    // A ValueError counts as a refusal: run() shows its text, answers false and still draws once,
    // which takes renders from 1 to 2.
    done = stand_in.run([] { throw orvane_core::ValueError(ORVANE_ERR_VALUE, "Calendar name is required"); });
  });
  EXPECT_FALSE(done);
  EXPECT_EQ(shown, (std::vector<QString>{"Calendar name is required"}));
  EXPECT_EQ(stand_in.renders, 2);
  // An exception of another kind passes through run() to the caller. The plain render() after it
  // brings renders from 2 to exactly 3, so the failed run neither drew nor left later draws held
  // back.
  EXPECT_THROW(stand_in.run([] { throw std::runtime_error("other"); }), std::runtime_error);
  stand_in.render();
  EXPECT_EQ(stand_in.renders, 3);
}

}  // namespace
