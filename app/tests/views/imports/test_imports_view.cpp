// The Imports page over the real controller and columns: which columns a draw makes and keeps,
// the over-limit notice, the add buttons and the verify bar, one draw per action and per
// finished download, the header tick, scrolling to an import and a theme change.
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

#include <stdexcept>

#include "core/binding/library_core.hpp"
#include "tests/look/look_test_support.h"
#include "tests/support/app_test_support.h"
#include "tests/views/imports/imports_view_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/imports/add_calendar_column.h"
#include "views/imports/import_column.h"
#include "widgets/controls.h"
#include "widgets/imports/add_calendar_button.h"

namespace {

using imports_view_testing::ImportsViewTest;
using imports_view_testing::Json;

// Imports as the core would list them, without a library behind them.
std::string listed(const std::vector<std::pair<std::string, bool>>& feeds) {
  Json out = Json::array();
  for (const auto& [id, held] : feeds)
    out.push_back({{"id", id}, {"name", "Course " + id}, {"host", "h.test"}, {"url", "https://h.test/" + id + ".ics"},
                   {"held", held}, {"fetch", Json::object()}});
  return out.dump();
}

// Gives the page a list of imports by canning the core's answers, so a test sets the number, order
// and held state exactly. A test that needs a real import leaves the answers alone or clears them
// first.
class PageTest : public ImportsViewTest {
 protected:
  // Every import gets the same empty items object. Nothing is drawn here: a test follows it with a
  // render or a signal, and the answers stay until they are replaced or cleared.
  void list_as(const std::vector<std::pair<std::string, bool>>& feeds) {
    core->canned["feeds.list"] = {listed(feeds)};
    core->canned["feeds.items"] = {"{}"};
  }
  // Reads the order from the layout, because the page's own columns are looked up by id and say
  // nothing of position. The cast passes over layout entries that are not import columns, such as
  // the Add calendar column.
  std::vector<ImportColumn*> in_order() const {
    std::vector<ImportColumn*> out;
    for (int i = 0; i < page->_layout->count(); ++i)
      if (auto* c = qobject_cast<ImportColumn*>(page->_layout->itemAt(i)->widget())) out.push_back(c);
    return out;
  }
};

// The Add calendar column needs an empty list and room for an import, while the header button
// needs at least one import and room for another. One of two therefore shows the button and no
// placeholder, and two of two shows neither.
TEST_F(PageTest, DrawsTheColumnsTheLimitAllows) {
  struct Case {
    const char* what;
    int imports, limit;
    bool placeholder, header_add, bar;
  };
  const Case cases[] = {
      {"none, room for one", 0, 1, true, false, false},
      {"none, no room", 0, 0, false, false, false},
      {"one of two", 1, 2, false, true, true},
      {"at the limit", 2, 2, false, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::pair<std::string, bool>> feeds;
    for (int i = 0; i < k.imports; ++i) feeds.push_back({"f" + std::to_string(i), false});
    list_as(feeds);
    controller->set_max_imports(k.limit);
    page->render();
    EXPECT_EQ(page->columns.size(), static_cast<std::size_t>(k.imports));
    EXPECT_EQ(page->placeholder != nullptr, k.placeholder);
    // One page goes through all the cases, so this count also catches leftovers. The first case
    // ends with a placeholder in the layout, and the second must bring the count back to 0.
    EXPECT_EQ(page->_layout->count(), k.imports + (k.placeholder ? 1 : 0));
    EXPECT_EQ(page->verify_bar->isVisible(), k.bar);
    EXPECT_FALSE(page->over_limit->isVisible());
    int shown_adds = 0;
    // isHidden asks about the button's own flag, where isVisible would also depend on the widgets
    // around it.
    for (ImportColumn* c : in_order()) shown_adds += c->add_button->isHidden() == false ? 1 : 0;
    EXPECT_EQ(shown_adds, k.header_add ? 1 : 0);
    // The one button shown must sit on the last column of the row, not just on some column.
    if (k.header_add) {
      EXPECT_TRUE(in_order().back()->add_button->isHidden() == false);
    }
    if (k.placeholder) {
      const std::vector<QString> texts = [&] {
        std::vector<QString> t;
        for (QLabel* l : page->placeholder->findChildren<QLabel*>()) t.push_back(l->text());
        return t;
      }();
      EXPECT_NE(std::find(texts.begin(), texts.end(), "Add calendar"), texts.end()) << "the first form";
    }
  }
}

// The wording turns on the limit, the number listed, the number held and whether there is an
// account service. With limit 2 and a, b and a held c, the notice says 3 calendars and "The extra
// one"; a held d as well makes it 4 and "The extra ones". With nothing held it drops the pause and
// asks only for a removal.
TEST_F(PageTest, TheNoticeCountsWhatThisComputerHolds) {
  struct Case {
    bool account;  // a copy with an account service
    int limit;
    std::vector<std::pair<std::string, bool>> feeds;
    const char* text;
  };
  const Case cases[] = {
      {true,
       2,
       {{"a", false}, {"b", false}, {"c", true}},
       "Your account can keep up to 2 calendars, and this computer has 3. The extra one is paused here. Remove a "
       "calendar to use it; everything else keeps syncing."},
      {true,
       2,
       {{"a", false}, {"b", false}, {"c", true}, {"d", true}},
       "Your account can keep up to 2 calendars, and this computer has 4. The extra ones are paused here. Remove a "
       "calendar to use them; everything else keeps syncing."},
      {true,
       2,
       {{"a", false}, {"b", false}, {"c", false}},
       "Your account can keep up to 2 calendars, and this computer has 3. Remove one so the others can sync to your "
       "account."},
      {true,
       1,
       {{"a", false}, {"b", true}},
       "Your account can keep up to 1 calendar, and this computer has 2. The extra one is paused here. Remove a "
       "calendar to use it; everything else keeps syncing."},
      {false,
       2,
       {{"a", false}, {"b", false}, {"c", true}},
       "Orvane can keep up to 2 calendars, and this computer has 3. The extra one is paused here. Remove a calendar "
       "to use it; everything else keeps syncing."},
      {false,
       2,
       {{"a", false}, {"b", false}, {"c", false}},
       "Orvane can keep up to 2 calendars, and this computer has 3. Remove one to stay within the limit."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // Declared inside the loop so that it lasts for one case, and before the render, which picks
    // the wording.
    const app_testing::ScopedAnswers copy({.account_service = k.account});
    list_as(k.feeds);
    controller->set_max_imports(k.limit);
    page->render();
    ASSERT_TRUE(page->over_limit->isVisible());
    EXPECT_EQ(page->over_limit->text(), k.text);
    // Plain text keeps the label from reading any of its words as markup.
    EXPECT_EQ(page->over_limit->textFormat(), Qt::PlainText);
    // Its words in the theme's danger colour.
    const QImage shot = page->over_limit->grab().toImage();
    const QColor danger = controls::_color(theme::current_tokens().danger);
    // Finds the pixel nearest to the danger colour. A pixel's distance is its largest channel
    // difference, starting from 255, the worst there can be. Against a danger of (200, 50, 50), a
    // pixel of (190, 60, 85) differs by 10, 10 and 35, so it scores 35 and passes. The allowance
    // of 40 is there because smoothed text edges blend with the background.
    int best = 255;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        best = std::min(best, std::max({std::abs(c.red() - danger.red()), std::abs(c.green() - danger.green()),
                                        std::abs(c.blue() - danger.blue())}));
      }
    EXPECT_LE(best, 40);
  }
  // The last case left the limit at 2, so a single import is within it and the notice has to go
  // away again.
  list_as({{"a", false}});
  page->render();
  EXPECT_FALSE(page->over_limit->isVisible());
}

// Compares widget pointers, not ids, so a page that rebuilt a column on each draw would fail even
// with the right order. The QPointers turn null when their widget is destroyed, which shows when a
// dropped column really goes.
TEST_F(PageTest, ColumnsStayMoveAndGo) {
  controller->set_max_imports(5);
  list_as({{"a", false}, {"b", false}, {"c", false}});
  page->render();
  QPointer<ImportColumn> a = page->columns.at("a"), b = page->columns.at("b"), c = page->columns.at("c");
  list_as({{"c", false}, {"a", false}, {"b", false}});
  page->render();
  EXPECT_EQ(in_order(), (std::vector<ImportColumn*>{c, a, b}));
  list_as({{"c", false}, {"b", false}});
  page->render();
  EXPECT_EQ(in_order(), (std::vector<ImportColumn*>{c, b}));
  // The dropped column is out of the layout at once but must outlive the render, since its
  // deletion is deferred. The assert also guards the call on the next line from a null pointer.
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->isVisible());
  flush_deletes();
  EXPECT_FALSE(a);
  EXPECT_TRUE(b && c);
}

// A theme change rebuilds the placeholder only on a visible page. The hidden page keeps the old
// widget, and the same call after showing replaces it.
TEST_F(PageTest, AThemeChangeReplacesTheAddCalendarColumnOnlyWhenShown) {
  controller->set_max_imports(2);
  list_as({});
  page->render();
  QPointer<AddCalendarColumn> first = page->placeholder;
  ASSERT_TRUE(first);
  page->render();
  EXPECT_EQ(page->placeholder, first.data()) << "an unchanged look keeps it";
  page->hide();
  // Changes the look itself, so the second apply_theme has something to react to. An unchanged
  // look would keep the column, as the repeated render above shows.
  theme::set_tahoe(true);
  forget_draws();
  page->apply_theme();
  EXPECT_EQ(page->placeholder, first.data());
  page->show();
  page->apply_theme();
  EXPECT_NE(page->placeholder, first.data());
  flush_deletes();
  EXPECT_FALSE(first);
}

TEST_F(PageTest, TheVerifyBarAndAddButtonsFollowTheDownloads) {
  controller->set_max_imports(2);
  // Both imports are held, so the bar is shown for them while its button stays disabled: there is
  // no active import to verify.
  list_as({{"a", true}, {"b", true}});
  page->render();
  EXPECT_TRUE(page->verify_bar->isVisible());
  EXPECT_FALSE(page->verify_button->isEnabled());
  EXPECT_EQ(page->verify_button->text(), "Verify dates");
  // From here the real core answers again, and the two canned imports are gone with their answers.
  core->canned.clear();

  // A real import: adding another, then verifying.
  const std::string id = add("https://h.test/a.ics");
  page->render();
  // Holds the network so that the next add stays unfinished and the busy state can be looked at.
  // let_go then releases it.
  net.held = true;
  forget_draws();
  controller->add("https://h.test/b.ics");
  EXPECT_EQ(draws(), 0) << "a download's start draws nothing";
  AddCalendarButton* header_add = page->columns.at(id)->add_button;
  // One import under a limit of 2 leaves room, so the button stays in view. It is only disabled,
  // because another add is still running.
  EXPECT_TRUE(header_add->isHidden() == false);
  EXPECT_FALSE(header_add->isEnabled());
  net.let_go();
  // The second import must be fully in before verifying starts, or the add would still be busy and
  // the button states below would be mixed up with it.
  ASSERT_TRUE(settle());
  page->render();

  net.held = true;
  page->verify_dates();
  EXPECT_TRUE(controller->verifying());
  EXPECT_EQ(page->verify_button->text(), "Checking\u2026");
  EXPECT_FALSE(page->verify_button->isEnabled());
  net.let_go();
  // Verifying ends through the event loop, so the test has to keep it turning, for ten seconds at
  // most. The button gets its words back and is enabled without a render being asked for here.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !controller->verifying(); }, 10000));
  EXPECT_EQ(page->verify_button->text(), "Verify dates");
  EXPECT_TRUE(page->verify_button->isEnabled());
}

// The core is not canned here, so the empty list is the real one and the placeholder shows. Its
// button is disabled by the running add but not hidden, as with the header button.
TEST_F(PageTest, TheAddCalendarColumnsButtonWaitsForAnAdd) {
  controller->set_max_imports(2);
  page->render();
  ASSERT_NE(page->placeholder, nullptr);
  net.held = true;
  controller->add("https://h.test/a.ics");
  EXPECT_TRUE(page->placeholder->add_button()->isHidden() == false);
  EXPECT_FALSE(page->placeholder->add_button()->isEnabled());
  net.let_go();
  // Lets the download finish inside the test, so that it does not end while the fixture is being
  // taken down.
  ASSERT_TRUE(settle());
}

// run holds renders back and makes one draw when the outermost call ends, however many were asked
// for. draws() counts from zero again after each reading, which is why 1 is expected step after
// step with no forget_draws between. With a single import listed, one page draw counts as 1.
TEST_F(PageTest, RunDrawsOnceWhenTheOutermostRunEnds) {
  controller->set_max_imports(5);
  list_as({{"a", false}});
  page->render();
  forget_draws();
  // ValueError is the failure that run turns into a warning and a false result. Any other type,
  // like the runtime_error further down, passes through to the caller.
  const auto refusal = [] { throw orvane_core::ValueError(ORVANE_ERR_VALUE, "That list no longer exists"); };

  // Nested, and asking for renders all along.
  EXPECT_TRUE(page->run([&] {
    page->render();
    page->run([&] { page->render(); });
    page->render();
  }));
  EXPECT_EQ(draws(), 1);
  EXPECT_EQ(page->_hold, 0);

  // Refused: a warning with its text, one draw, false.
  std::vector<imports_view_testing::Shown> shown = imports_view_testing::notices_of([&] {
    EXPECT_FALSE(page->run([&] {
      page->render();
      refusal();
    }));
  });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "That list no longer exists");
  EXPECT_EQ(shown[0].icon, QMessageBox::Warning);
  EXPECT_EQ(draws(), 1);

  // Another failure goes on, the hold given back and the held-back draw made.
  EXPECT_THROW(page->run([&] {
    page->render();
    throw std::runtime_error("boom");
  }),
               std::runtime_error);
  // A hold left above zero after an exception would keep every later render back, so the page
  // would stop drawing. The count must be given back on this way out too.
  EXPECT_EQ(page->_hold, 0);
  EXPECT_FALSE(page->_pending);
  EXPECT_EQ(draws(), 1);

  // Nothing changed: one draw, shown or hidden.
  page->run([] {});
  EXPECT_EQ(draws(), 1);
  page->hide();
  page->run([] {});
  EXPECT_EQ(draws(), 1);
  // A render asked for while hidden: nothing drawn, nothing left pending.
  page->run([&] { page->render(); });
  EXPECT_EQ(draws(), 0);
  EXPECT_FALSE(page->_pending);
}

// Store changes are wired to render, so taking in a download asks for draws from the store's
// signal as well as the controller's. They must come to a single draw with the new column in it.
TEST_F(PageTest, ADownloadTakenInDrawsOnceAfterItsStoreSignals) {
  controller->set_max_imports(5);
  QObject::connect(store.get(), &store::Store::changed, page, [this] { page->render(); });
  page->render();
  forget_draws();
  add("https://h.test/a.ics");
  EXPECT_EQ(draws(), 1);
  EXPECT_EQ(page->columns.size(), 1u);
  // Hidden, `changed` draws nothing and drops what was due.
  page->hide();
  // Set by hand so the check below can tell a due draw that was dropped from one that was never
  // due.
  page->_pending = true;
  emit controller->changed();
  EXPECT_EQ(draws(), 0);
  EXPECT_FALSE(page->_pending);
}

// The count is of columns reading their items, so 0 means the busy signal left the items alone.
TEST_F(PageTest, TheBusySignalRedoesHeadersNotThePage) {
  controller->set_max_imports(5);
  list_as({{"a", false}});
  page->render();
  forget_draws();
  emit controller->busy_changed();
  EXPECT_EQ(draws(), 0);
}

TEST_F(PageTest, TheTickRunsOnlyWhileShownAndChangesOnlyWords) {
  controller->set_max_imports(5);
  const std::string id = add("https://h.test/a.ics");
  page->render();
  EXPECT_TRUE(page->_tick->isActive());
  EXPECT_EQ(page->_tick->interval(), 1000);
  page->hide();
  EXPECT_FALSE(page->_tick->isActive());
  page->show();
  EXPECT_TRUE(page->_tick->isActive());
  // A timer that had kept running while the page was hidden could have any time left. More than
  // 900 of the 1000 ms shows that it was started afresh, with 100 ms allowed for a slow run.
  EXPECT_GT(page->_tick->remainingTime(), 900) << "the first tick a second after showing";
  ImportColumn* column = page->columns.at(id);
  widget_test::EventCounter styles(QEvent::StyleChange);
  column->installEventFilter(&styles);
  // The filter goes on the column and on each widget inside it at this moment, so a restyle
  // anywhere in the column is counted. Styling again on every tick would be wasted work when only
  // the words change.
  for (QWidget* w : column->findChildren<QWidget*>()) w->installEventFilter(&styles);
  page->_refresh_headers(false);
  EXPECT_EQ(styles.count, 0);
}

TEST_F(PageTest, RevealScrollsToTheColumn) {
  controller->set_max_imports(5);
  list_as({{"a", false}, {"b", false}, {"c", false}, {"d", false}});
  window->resize(500, 600);
  page->render();
  // The layout must have settled before the scroll range means anything. The assert then makes
  // sure that four columns really overflow the narrow window, or there would be nothing to scroll.
  QApplication::processEvents();
  ASSERT_GT(page->horizontalScrollBar()->maximum(), 0);
  page->hide();
  forget_draws();
  // On a hidden page a reveal reads no items.
  page->reveal("d");
  EXPECT_EQ(draws(), 0);
  page->show();
  // An id that is not listed still costs one draw, together with the showing before it, but leaves
  // the row where it was.
  page->reveal("nope");
  EXPECT_EQ(draws(), static_cast<int>(page->columns.size())) << "one draw of the columns in view";
  EXPECT_EQ(page->horizontalScrollBar()->value(), 0);
  page->reveal("c");
  QWidget* c = page->columns.at("c");
  // The column's right edge in the viewport's coordinates. reveal scrolls just far enough to leave
  // 20 pixels beside it: in a viewport 480 wide the edge lands at 460. Column d follows c, so the
  // end of the row does not stop the scroll short.
  const int right = c->mapTo(page->viewport(), QPoint(c->width(), 0)).x();
  EXPECT_EQ(right, page->viewport()->width() - 20);
}

}  // namespace

namespace {

// A finished download taken in while a refusal's notice is up drops the column whose action
// was refused; the notice's loop must not leave the page holding it.
TEST_F(PageTest, AColumnDroppedDuringARefusalsNoticeIsLetGo) {
  controller->set_max_imports(5);
  list_as({{"a", false}, {"b", false}});
  page->render();
  QPointer<ImportColumn> a = page->columns.at("a");
  forget_draws();
  bool dropped = false;
  // The warning runs its own event loop inside run, so the test can act only from a timer that
  // fires within that loop. It polls because the box may not be up at the first tick.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    // Drops the column only once, even if another tick comes before the box has closed.
    if (!dropped) {
      dropped = true;
      list_as({{"b", false}});
      emit controller->changed();
      // Carries out the deferred deletes while the notice is still up, the moment at which a
      // pointer kept across the notice's loop would go stale.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    box->accept();
  });
  poll.start();
  // The run is started through the view of column a, the very column that disappears before this
  // call returns.
  const bool done = a->_view.run([] { throw orvane_core::ValueError(ORVANE_ERR_VALUE, "That list no longer exists"); });
  EXPECT_FALSE(done);
  EXPECT_TRUE(dropped);
  flush_deletes();
  EXPECT_FALSE(a);
  EXPECT_EQ(page->columns.count("a"), 0u);
  EXPECT_EQ(page->_hold, 0);
  EXPECT_EQ(draws(), 2) << "the visible page drawn at once on changed, and once as the run ends";
}

}  // namespace

namespace {

// Thirty imports in a row wider than the page: the columns outside it stand as slots of their
// size, their items unread, until the row scrolls to them.
TEST_F(PageTest, ColumnsOutsideThePageComeWhenScrolledTo) {
  // The limit equals the number of imports, so nothing is held and no add button has room to show.
  controller->set_max_imports(30);
  std::vector<std::pair<std::string, bool>> thirty;
  for (int i = 0; i < 30; ++i) thirty.push_back({"f" + std::to_string(i), false});
  list_as(thirty);
  forget_draws();
  page->render();
  const int built = static_cast<int>(page->columns.size());
  // How many columns are built depends on the width of the page, so only a range is checked. The
  // sum below is exact: each import is either a column or a slot.
  EXPECT_GE(built, 1);
  EXPECT_LT(built, 10);
  EXPECT_EQ(built + static_cast<int>(page->_slots.size()), 30);
  EXPECT_EQ(draws(), built) << "only built columns read their items";
  EXPECT_EQ(page->_layout->count(), 30);
  QApplication::processEvents();
  // A slot takes a column's room: the row is as wide as thirty columns.
  const int column = page->columns.begin()->second->width();
  EXPECT_EQ(page->_slots.begin()->second->width(), column);
  QScrollBar* bar = page->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // The column must be there as soon as the bar's value changes, as no events are processed before
  // the checks.
  bar->setValue(bar->maximum());
  EXPECT_TRUE(page->columns.count("f29"));
  EXPECT_FALSE(page->_slots.count("f29"));
  EXPECT_TRUE(page->columns.at("f29")->add_button->isHidden()) << "no room left for an import";
  // Revealed: built, then scrolled to.
  bar->setValue(0);
  // Whether f20 was built on the way is left open, but it must not be a column and a slot at once.
  EXPECT_FALSE(page->columns.count("f20") && page->_slots.count("f20"));
  page->reveal("f15");
  EXPECT_TRUE(page->columns.count("f15"));
  // A draw of the same imports keeps every column built so far and reads only theirs.
  const int now_built = static_cast<int>(page->columns.size());
  forget_draws();
  page->render();
  EXPECT_EQ(draws(), now_built);
  EXPECT_EQ(static_cast<int>(page->columns.size()), now_built);
}

}  // namespace
