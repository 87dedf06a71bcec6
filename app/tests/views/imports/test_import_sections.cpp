// An import column's sections over page data written here: what each layout shows, which rows a
// new draw keeps, builds or releases, the pages and their Show more buttons, an item's row built
// on demand, and the scroll place kept.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/binding/library_core.hpp"
#include "tests/support/tab_focus.h"
#include "tests/views/imports/import_column_test_support.h"
#include "views/imports/import_item_row.h"
#include "widgets/controls.h"
#include "widgets/forms/round_combo.h"

namespace {

using corebridge::Json;
using import_column_testing::ImportColumnTest;

Json items(const char* prefix, int count, const char* state) {
  Json out = Json::array();
  for (int i = 0; i < count; ++i)
    out.push_back({{"key", std::string(prefix) + std::to_string(i)},
                   {"title", std::string(prefix) + " item " + std::to_string(i)},
                   {"kind", "assignment"},
                   {"due", "2030-03-10T17:00:00+00:00"},
                   {"state", state}});
  return out;
}

Json page_data(int fresh, int linked, int elsewhere, int ignored) {
  return {{"new", items("n", fresh, "new")},
          {"linked", items("l", linked, "linked")},
          {"elsewhere", items("e", elsewhere, "elsewhere")},
          {"ignored", items("i", ignored, "ignored")},
          {"downloaded", true},
          {"counts", {{"hidden", 0}}}};
}

// What the sections hold, top to bottom, once every row of their pages is built: rows by title,
// other texts as they read.
std::vector<QString> shown(ImportColumn& c) {
  c._finish_rows();
  std::vector<QString> out;
  for (int i = 0; i < c.sections->count(); ++i) {
    QWidget* w = c.sections->itemAt(i)->widget();
    if (auto* row = qobject_cast<ItemRow*>(w)) out.push_back("row " + row->title_text());
    else if (auto* label = qobject_cast<QLabel*>(w)) out.push_back(label->text());
    else if (auto* button = qobject_cast<QPushButton*>(w)) out.push_back("[" + button->text() + "]");
    else if (w) {
      for (QLabel* l : w->findChildren<QLabel*>()) out.push_back("> " + l->text());
    }
  }
  return out;
}

std::vector<QPointer<ItemRow>> rows_of(ImportColumn& c) {
  c._finish_rows();
  std::vector<QPointer<ItemRow>> out;
  for (int i = 0; i < c.sections->count(); ++i)
    if (auto* row = qobject_cast<ItemRow*>(c.sections->itemAt(i)->widget())) out.emplace_back(row);
  return out;
}

QPushButton* more_of(const ImportColumn& c) {
  for (int i = 0; i < c.sections->count(); ++i)
    if (auto* b = qobject_cast<QPushButton*>(c.sections->itemAt(i)->widget())) return b;
  return nullptr;
}

void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

models::Genre list(const std::string& id, const std::string& name) {
  models::Genre g;
  g.id = id;
  g.name = name;
  return g;
}

TEST_F(ImportColumnTest, EachSectionShowsItsCaptionRowsAndTexts) {
  Json feed = record();
  feed["include_events"] = false;
  ImportColumn c(*page, feed);
  Json data = page_data(1, 2, 1, 3);
  data["counts"]["hidden"] = 7;
  c.set_data(feed, data, {});
  EXPECT_EQ(shown(c), (std::vector<QString>{QString::fromUtf8("New · 1"), "row n item 0", QString::fromUtf8("Linked · 2"),
                                            "row l item 0", "row l item 1", QString::fromUtf8("Linked elsewhere · 1"),
                                            "row e item 0", QString::fromUtf8("> Ignored · 3"),
                                            "7 more not shown: older, cleared, or calendar events."}));
  auto* chevron = c.content->findChild<ChevronButton*>();
  ASSERT_TRUE(chevron);
  EXPECT_EQ(chevron->accessibleName(), "Show ignored items");
  EXPECT_EQ(chevron->focusPolicy(), Qt::TabFocus);
  chevron->click();
  EXPECT_EQ(page->renders, 1);
  c.set_data(feed, data, {});
  EXPECT_EQ(c.content->findChild<ChevronButton*>(QString(), Qt::FindDirectChildrenOnly), nullptr);
  const std::vector<QString> open = shown(c);
  EXPECT_EQ(std::count(open.begin(), open.end(), "row i item 2"), 1);
  settle();
  // Open, then closed again: the Ignored rows go at that layout.
  std::vector<QPointer<ItemRow>> before = rows_of(c);
  c._toggle_ignored();
  c.set_data(feed, data, {});
  settle();
  EXPECT_EQ(std::count_if(before.begin(), before.end(), [](const QPointer<ItemRow>& r) { return r.isNull(); }), 3);

  // Events included: the note leaves them out; no hidden items, no note.
  feed["include_events"] = true;
  c.set_data(feed, data, {});
  EXPECT_EQ(shown(c).back(), "7 more not shown: older, cleared.");
  data.erase("counts");
  c.set_data(feed, data, {});
  EXPECT_EQ(shown(c).back(), "> " + QString::fromUtf8("Ignored · 3"));

  // The inbox's texts.
  Json empty = page_data(0, 0, 0, 0);
  c.set_data(feed, empty, {});
  EXPECT_EQ(shown(c), (std::vector<QString>{"New", "Nothing new. You're all caught up."}));
  empty["downloaded"] = false;
  c.set_data(feed, empty, {});
  EXPECT_EQ(shown(c), (std::vector<QString>{"New", "Press Sync to download this calendar on this computer."}));
}

TEST_F(ImportColumnTest, ADrawKeepsTheRowsOfUnchangedItemsAndBuildsOnlyTheChanged) {
  const Json feed = record();
  ImportColumn c(*page, feed);
  Json data = page_data(3, 2, 0, 0);
  c.set_data(feed, data, {});
  const std::vector<QPointer<ItemRow>> first = rows_of(c);
  ASSERT_EQ(first.size(), 5u);
  QLabel* caption = qobject_cast<QLabel*>(c.sections->itemAt(0)->widget());
  c.set_data(feed, data, {});
  EXPECT_EQ(rows_of(c), first);
  EXPECT_EQ(c.sections->itemAt(0)->widget(), caption) << "an equal draw lays nothing out";

  // One due changed: one new row, the rest the same widgets.
  data["new"][1]["due"] = "2030-04-01T17:00:00+00:00";
  c.set_data(feed, data, {});
  settle();
  const std::vector<QPointer<ItemRow>> second = rows_of(c);
  EXPECT_TRUE(first[1].isNull());
  EXPECT_EQ(second[0], first[0]);
  EXPECT_EQ(second[2], first[2]);
  EXPECT_EQ(second[3], first[3]);

  // Linked from New: a new row in Linked; the New one goes.
  Json moved = data;
  Json item = moved["new"][0];
  moved["new"].erase(0);
  item["state"] = "linked";
  moved["linked"].push_back(item);
  c.set_data(feed, moved, {});
  settle();
  EXPECT_TRUE(second[0].isNull());
  EXPECT_EQ(rows_of(c).size(), 5u);

  // A theme switch builds every row anew.
  const std::vector<QPointer<ItemRow>> third = rows_of(c);
  theme::apply_theme(qApp, QStringLiteral("sakura"));
  c.set_data(feed, moved, {});
  settle();
  for (const auto& r : third) EXPECT_TRUE(r.isNull());
  EXPECT_EQ(rows_of(c).size(), 5u);

  // Held: nothing shown, every row released, and new data lays nothing out.
  Json held = feed;
  held["held"] = true;
  const std::vector<QPointer<ItemRow>> last = rows_of(c);
  c.set_data(held, moved, {});
  settle();
  EXPECT_EQ(c.sections->count(), 0);
  EXPECT_FALSE(c._restoring);
  for (const auto& r : last) EXPECT_TRUE(r.isNull());
  c.set_data(held, page_data(9, 9, 9, 9), {});
  EXPECT_EQ(c.sections->count(), 0);
  EXPECT_EQ(c.data, Json::object());
}

TEST_F(ImportColumnTest, ANewListNameOrTargetRefillsOnlyTheBox) {
  const Json feed = record();
  ImportColumn c(*page, feed);
  const Json data = page_data(2, 1, 0, 0);
  c.set_data(feed, data, {list("home", "Home"), list("gym", "Gym")});
  const std::vector<QPointer<ItemRow>> rows = rows_of(c);
  ASSERT_EQ(rows.size(), 3u);
  const QPointer<QWidget> caption = c.sections->itemAt(0)->widget();
  Json retargeted = feed;
  retargeted["target_genre_id"] = "gym";
  const struct {
    const char* what;
    Json feed;
    std::vector<models::Genre> genres;
    std::vector<QString> box;
    QString current;
  } draws[] = {
      {"a list renamed", feed, {list("home", "House"), list("gym", "Gym")}, {"House", "Gym"}, "House"},
      {"a new target", retargeted, {list("home", "House"), list("gym", "Gym")}, {"House", "Gym"}, "Gym"},
  };
  for (const auto& d : draws) {
    SCOPED_TRACE(d.what);
    c.set_data(d.feed, data, d.genres);
    settle();
    std::vector<QString> box;
    for (int i = 0; i < c.target->count(); ++i) box.push_back(c.target->itemText(i));
    EXPECT_EQ(box, d.box);
    EXPECT_EQ(c.target->currentText(), d.current);
    EXPECT_EQ(rows_of(c), rows);
    EXPECT_EQ(c.sections->itemAt(0)->widget(), caption.data()) << "the sections are not laid out again";
  }
  // The events switch lays the sections out again from equal page data, and reuses the rows.
  Json with_events = retargeted;
  with_events["include_events"] = !imports_view::truthy(imports_view::field(feed, "include_events"));
  c.set_data(with_events, data, {list("home", "House"), list("gym", "Gym")});
  settle();
  EXPECT_TRUE(caption.isNull());
  EXPECT_EQ(rows_of(c), rows);
}

TEST_F(ImportColumnTest, APressWhoseLayoutReleasesItsOwnButtonTouchesNothingFreed) {
  const Json feed = record();
  ImportColumn c(*page, feed);
  c.resize(340, 600);
  c.show();
  const Json data = page_data(45, 0, 0, 3);
  c.set_data(feed, data, {});
  // Show more lays the column out at once, which retires the very button being released.
  const QPointer<QPushButton> more = more_of(c);
  ASSERT_TRUE(more);
  QTest::mouseClick(more.data(), Qt::LeftButton);
  EXPECT_EQ(c._limits[0], 80);
  EXPECT_EQ(more_of(c), nullptr);
  settle();
  EXPECT_TRUE(more.isNull());
  EXPECT_EQ(rows_of(c).size(), 45u);

  // The chevron asks the page for a draw, and the draw lays the column out anew inside the press.
  page->on_render = [&] { c.set_data(feed, data, {}); };
  const QPointer<ChevronButton> chevron = c.content->findChild<ChevronButton*>();
  ASSERT_TRUE(chevron);
  QTest::mouseClick(chevron.data(), Qt::LeftButton);
  EXPECT_TRUE(c.ignored_open);
  EXPECT_EQ(rows_of(c).size(), 48u);
  settle();
  EXPECT_TRUE(chevron.isNull());
  // And folded again through the chevron that layout made.
  const QPointer<ChevronButton> again = c.content->findChild<ChevronButton*>();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->accessibleName(), "Hide ignored items");
  QTest::mouseClick(again.data(), Qt::LeftButton);
  page->on_render = {};
  settle();
  EXPECT_TRUE(again.isNull());
  EXPECT_FALSE(c.ignored_open);
  EXPECT_EQ(rows_of(c).size(), 45u);
  EXPECT_EQ(page->renders, 2);
}

TEST_F(ImportColumnTest, RowsComeAPageAtATimeAndAnItemsRowOnDemand) {
  const Json feed = record();
  ImportColumn c(*page, feed);
  c.set_data(feed, page_data(0, 95, 41, 0), {});
  std::vector<QString> s = shown(c);
  EXPECT_EQ(s[2], QString::fromUtf8("Linked · 95"));
  EXPECT_EQ(std::count(s.begin(), s.end(), "[Show 40 more of 55]"), 1);
  EXPECT_EQ(std::count(s.begin(), s.end(), "[Show 1 more]"), 1);
  EXPECT_EQ(rows_of(c).size(), 80u);
  QPushButton* more = more_of(c);
  ASSERT_TRUE(more);
  EXPECT_EQ(more->accessibleName(), "Show 40 more linked items");
  {
    // Exactly a page: no Show more.
    ImportColumn whole(*page, feed);
    whole.set_data(feed, page_data(40, 0, 0, 0), {});
    EXPECT_EQ(rows_of(whole).size(), 40u);
    EXPECT_EQ(more_of(whole), nullptr);
  }
  const std::vector<QPointer<ItemRow>> kept = rows_of(c);
  more->click();
  settle();
  EXPECT_EQ(c._limits[1], 80);
  s = shown(c);
  EXPECT_EQ(std::count(s.begin(), s.end(), "[Show 15 more]"), 1);
  EXPECT_EQ(rows_of(c)[0], kept[0]) << "built rows stay";
  std::vector<QString> names;
  for (int i = 0; i < c.sections->count(); ++i)
    if (auto* b = qobject_cast<QPushButton*>(c.sections->itemAt(i)->widget())) names.push_back(b->accessibleName());
  EXPECT_EQ(names, (std::vector<QString>{"Show 15 more linked items", "Show 1 more elsewhere items"}));
  more_of(c)->click();
  EXPECT_EQ(c._limits[1], 120);
  s = shown(c);
  EXPECT_EQ(std::count(s.begin(), s.end(), "[Show 15 more]"), 0);
  // Within the limit, one page more all the same.
  c.show_more(Section::Elsewhere, 10);
  EXPECT_EQ(c._limits[2], 80);

  // An item's row: a built one starts no layout, position 129 raises the limit to 160.
  ImportColumn d(*page, feed);
  d.set_data(feed, page_data(200, 0, 0, 0), {});
  ItemRow* built = d._row_for({Section::New, "n3"});
  EXPECT_EQ(built->title_text(), "n item 3");
  EXPECT_EQ(d._limits[0], 40);
  ItemRow* far = d._row_for({Section::New, "n129"});
  EXPECT_EQ(far->title_text(), "n item 129");
  EXPECT_EQ(d._limits[0], 160);
  EXPECT_THROW(d._row_for({Section::Ignored, "n1"}), orvane_core::KeyError);
  // The index: counting and membership build nothing; values() builds every row.
  EXPECT_EQ(d.item_rows.size(), 200u);
  EXPECT_TRUE(d.item_rows.contains({Section::New, "n199"}));
  EXPECT_FALSE(d.item_rows.contains({Section::Linked, "n1"}));
  EXPECT_EQ(d.item_rows.keys().front(), (RowKey{Section::New, "n0"}));
  EXPECT_EQ(d._limits[0], 160);
  EXPECT_EQ(d.item_rows.values().size(), 200u);
  EXPECT_EQ(rows_of(d).size(), 200u);
  // Folded, an ignored item is not held; held or before any data, nothing is.
  ImportColumn e(*page, feed);
  EXPECT_EQ(e.item_rows.size(), 0u);
  e.set_data(feed, page_data(0, 0, 0, 3), {});
  EXPECT_FALSE(e.item_rows.contains({Section::Ignored, "i0"}));
  EXPECT_THROW(e.item_rows.row({Section::Ignored, "i0"}), orvane_core::KeyError);
  EXPECT_THROW(d._row_for({Section::New, "nope"}), orvane_core::KeyError);
}

TEST_F(ImportColumnTest, TheScrollPlaceComesBackAfterALayout) {
  const Json feed = record();
  ImportColumn c(*page, feed);
  c.resize(340, 500);
  c.show();
  c.set_data(feed, page_data(40, 0, 0, 0), {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c._restoring; }, 2000));
  QScrollBar* bar = c.scroll->verticalScrollBar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 300; }, 2000)) << bar->maximum();
  bar->setValue(300);
  EXPECT_EQ(c._scroll_value, 300);
  Json changed = page_data(40, 0, 0, 0);
  changed["new"][5]["title"] = "Renamed";
  c.set_data(feed, changed, {});
  EXPECT_TRUE(c._restoring);
  // A move while the layout settles is the layout's, not the person's.
  bar->setValue(10);
  EXPECT_EQ(c._scroll_value, 300);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c._restoring; }, 2000));
  EXPECT_EQ(bar->value(), 300);
  // Past the content: clamped and remembered once the attempts end.
  c._scroll_value = 100000;
  c.show_more(Section::New);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c._restoring; }, 2000));
  EXPECT_EQ(c._scroll_value, bar->maximum());

  // Destroyed with a restore pending: the attempt goes with it.
  auto* gone = new ImportColumn(*page, feed);
  gone->set_data(feed, page_data(3, 0, 0, 0), {});
  EXPECT_TRUE(gone->_restoring);
  delete gone;
  QCoreApplication::processEvents();
}

}  // namespace

namespace {

TEST_F(ImportColumnTest, RowsOnScreenComeAtTheDrawAndTheRestOnceIdle) {
  const Json feed = record();
  // The same column with every row built at once, for its heights.
  ImportColumn whole(*page, feed);
  whole.resize(340, 500);
  whole.show();
  whole.set_data(feed, page_data(40, 0, 0, 0), {});
  whole._finish_rows();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&whole));
  QCoreApplication::processEvents();

  ImportColumn c(*page, feed);
  c.resize(340, 500);
  c.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
  c.set_data(feed, page_data(40, 0, 0, 0), {});
  // The draw builds the rows the column shows; the others hold their room.
  EXPECT_GT(c._rows.size(), 2u);
  EXPECT_LT(c._rows.size(), 40u);
  EXPECT_EQ(c._rows.size() + c._slots.size(), 40u);
  EXPECT_TRUE(c._rows.count({Section::New, "n0"}));
  EXPECT_FALSE(c._rows.count({Section::New, "n39"}));
  // Once a row is laid out, the room kept for the others is theirs: the scroll range is that of
  // the whole column before they are built.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  c._fill_near();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QScrollBar* bar = c.scroll->verticalScrollBar();
  ASSERT_FALSE(c._slots.empty());
  EXPECT_EQ(bar->maximum(), whole.scroll->verticalScrollBar()->maximum());
  // Scrolled to the end before the rest is built: the rows there are built at once.
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  EXPECT_TRUE(c._rows.count({Section::New, "n39"}));
  // Once idle, every row of the page stands in its item's place, as laid out whole.
  ASSERT_TRUE(QTest::qWaitFor([&] { return c._slots.empty(); }, 5000));
  const std::vector<QPointer<ItemRow>> rows = rows_of(c);
  ASSERT_EQ(rows.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)]->title_text(), "n item " + QString::number(i));
  QCoreApplication::processEvents();
  EXPECT_EQ(c.content->height(), whole.content->height());
  EXPECT_EQ(bar->maximum(), whole.scroll->verticalScrollBar()->maximum());
}

}  // namespace

namespace {

// The Show more button of `section`, found by the name it gives its section.
QPushButton* more_of(const ImportColumn& c, Section section) {
  const QString tail = QStringLiteral(" %1 items").arg(QString::fromUtf8(section_key(section)));
  for (int i = 0; i < c.sections->count(); ++i)
    if (auto* b = qobject_cast<QPushButton*>(c.sections->itemAt(i)->widget()); b && b->accessibleName().endsWith(tail))
      return b;
  return nullptr;
}

std::vector<QString> button_names(const ImportColumn& c) {
  std::vector<QString> out;
  for (int i = 0; i < c.sections->count(); ++i)
    if (auto* b = qobject_cast<QPushButton*>(c.sections->itemAt(i)->widget())) out.push_back(b->accessibleName());
  return out;
}

// The rows not built yet, as the layout holds their spacers, top to bottom.
std::vector<RowKey> spaced_in_layout(const ImportColumn& c) {
  std::vector<RowKey> out;
  for (int i = 0; i < c.sections->count(); ++i)
    for (const ImportColumn::Slot& slot : c._slots)
      if (c.sections->itemAt(i) == slot.spacer) out.push_back(slot.key);
  return out;
}

std::vector<RowKey> slot_keys(const ImportColumn& c) {
  std::vector<RowKey> out;
  for (const ImportColumn::Slot& slot : c._slots) out.push_back(slot.key);
  return out;
}

TEST_F(ImportColumnTest, ShowMorePressesLayOutWhatAColumnBuiltWithThoseLimitsShows) {
  const Json feed = record();
  // A step presses a section's button; a redraw changes one title and lays the column out anew.
  constexpr std::optional<Section> REDRAW;
  const struct {
    const char* what;
    std::array<int, 4> counts;
    bool ignored_open;
    std::vector<std::optional<Section>> steps;
  } cases[] = {
      {"one section to its end", {130, 0, 0, 0}, false, {Section::New, Section::New, Section::New}},
      {"a page in the middle moves the sections below",
       {45, 95, 41, 0},
       false,
       {Section::Linked, Section::New, Section::Elsewhere, Section::Linked}},
      {"the open fold's rows", {0, 50, 0, 130}, true, {Section::Ignored, Section::Linked, Section::Ignored}},
      {"presses on the buttons of a new layout",
       {90, 85, 0, 0},
       false,
       {Section::New, REDRAW, Section::Linked, REDRAW, Section::New, Section::Linked}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Json data = page_data(k.counts[0], k.counts[1], k.counts[2], k.counts[3]);
    ImportColumn c(*page, feed);
    c.ignored_open = k.ignored_open;
    c.set_data(feed, data, {});
    for (const std::optional<Section> step : k.steps) {
      if (!step) {
        data["new"][0]["title"] = data["new"][0]["title"] == "Renamed" ? "n item 0" : "Renamed";
        c.set_data(feed, data, {});
        continue;
      }
      QPushButton* more = more_of(c, *step);
      ASSERT_TRUE(more) << section_key(*step);
      more->click();
      // Unbuilt rows stay in layout order, the order the rows near the screen are found in.
      EXPECT_EQ(slot_keys(c), spaced_in_layout(c));
    }
    ImportColumn fresh(*page, feed);
    fresh._limits = c._limits;
    fresh.ignored_open = k.ignored_open;
    fresh.set_data(feed, data, {});
    EXPECT_EQ(slot_keys(c), slot_keys(fresh)) << "the same rows wait to be built";
    EXPECT_EQ(button_names(c), button_names(fresh));
    EXPECT_EQ(shown(c), shown(fresh));
    settle();
  }
}

TEST_F(ImportColumnTest, AShowMorePressKeepsWhatIsPlacedAndTheScrollPlace) {
  const Json feed = record();
  ImportColumn c(*page, feed);
  c.resize(340, 500);
  c.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
  const Json data = page_data(130, 50, 0, 0);
  c.set_data(feed, data, {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return c._slots.empty() && !c._restoring; }, 5000));
  const std::vector<QPointer<ItemRow>> before = rows_of(c);
  std::vector<int> places;
  for (const auto& row : before) places.push_back(c.sections->indexOf(row.data()));
  const QPointer<QWidget> new_caption = c.sections->itemAt(0)->widget();
  const QPointer<QPushButton> more = more_of(c, Section::New);
  ASSERT_TRUE(more);
  QPointer<QLabel> linked_caption;
  for (int i = c.sections->indexOf(more); i < c.sections->count() && !linked_caption; ++i)
    linked_caption = qobject_cast<QLabel*>(c.sections->itemAt(i)->widget());
  ASSERT_TRUE(linked_caption);
  ASSERT_EQ(linked_caption->text(), QString::fromUtf8("Linked · 50"));
  const int caption_below_button = c.sections->indexOf(linked_caption) - c.sections->indexOf(more);

  // Scrolled to the button, as a person presses it.
  QScrollBar* bar = c.scroll->verticalScrollBar();
  c.scroll->ensureWidgetVisible(more);
  QCoreApplication::processEvents();
  const int place = bar->value();
  ASSERT_GT(place, 0);
  QTest::mouseClick(more.data(), Qt::LeftButton);
  // The rows now where the button stood are built at the press.
  EXPECT_TRUE(c._rows.count({Section::New, "n40"}));
  EXPECT_EQ(more_of(c, Section::New), more.data()) << "the same button, worded for what is left";
  EXPECT_EQ(more->text(), "Show 40 more of 50");
  EXPECT_EQ(more->accessibleName(), "Show 40 more new items");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c._restoring; }, 2000));
  EXPECT_EQ(bar->value(), place);
  EXPECT_EQ(c._scroll_value, place);
  settle();
  // Above the button every row stands where it stood; below it, a page further down.
  const int button_place = places[39] + 1;
  for (std::size_t i = 0; i < before.size(); ++i) {
    ASSERT_TRUE(before[i]) << "row " << i << " rebuilt";
    EXPECT_EQ(c.sections->indexOf(before[i].data()), places[i] + (places[i] > button_place ? 40 : 0)) << "row " << i;
  }
  EXPECT_TRUE(new_caption);
  EXPECT_TRUE(linked_caption);
  EXPECT_EQ(c.sections->indexOf(linked_caption) - c.sections->indexOf(more), caption_below_button);
  // A draw of the same data finds the layout as it stands.
  c.set_data(feed, data, {});
  settle();
  EXPECT_EQ(c.sections->itemAt(0)->widget(), new_caption.data());

  // The last page retires the button; the Linked one is left.
  ASSERT_TRUE(more);
  more->click();
  EXPECT_EQ(more->text(), "Show 10 more");
  QTest::mouseClick(more.data(), Qt::LeftButton);
  EXPECT_EQ(more_of(c, Section::New), nullptr);
  settle();
  EXPECT_TRUE(more.isNull());
  EXPECT_EQ(rows_of(c).size(), 170u);
  EXPECT_EQ(button_names(c), (std::vector<QString>{"Show 10 more linked items"}));
  EXPECT_TRUE(linked_caption);
}

}  // namespace

namespace {

// A long column pressed at its end, page after page: the button stays right under the last row
// with nothing below it, and the rows shown before stay where they stood.
TEST_F(ImportColumnTest, ShowMoreStaysRightUnderTheLastRowAtEveryPress) {
  const Json feed = record();
  ImportColumn c(*page, feed);
  c.resize(340, 700);
  c.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
  c.set_data(feed, page_data(600, 0, 0, 0), {});
  QScrollBar* bar = c.scroll->verticalScrollBar();
  const auto settled = [&] {
    return QTest::qWaitFor([&] { return c._slots.empty() && !c._restoring; }, 10000);
  };
  ASSERT_TRUE(settled());
  for (int press = 1; press <= 7; ++press) {
    SCOPED_TRACE(press);
    QCoreApplication::processEvents();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const QPointer<QPushButton> more = more_of(c, Section::New);
    ASSERT_TRUE(more);
    const std::vector<QPointer<ItemRow>> before = rows_of(c);
    std::vector<int> tops;
    for (const auto& row : before) tops.push_back(row->y());
    // Where a person sees it: in the visible part, at the end.
    const QRect seen = QRect(more->mapTo(c.scroll->viewport(), QPoint()), more->size());
    ASSERT_TRUE(c.scroll->viewport()->rect().contains(seen)) << seen.y() << " in " << c.scroll->viewport()->height();
    QTest::mouseClick(more.data(), Qt::LeftButton);
    ASSERT_TRUE(settled());
    QCoreApplication::processEvents();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    ASSERT_TRUE(more);
    // The column's content ends with the button: no empty band under it.
    EXPECT_EQ(more->geometry().bottom() + 1 + c.sections->contentsMargins().bottom(), c.content->height());
    const QRect after = QRect(more->mapTo(c.scroll->viewport(), QPoint()), more->size());
    EXPECT_EQ(after.bottom(), std::min(c.scroll->viewport()->height(), c.content->height()) - 1 -
                                  c.sections->contentsMargins().bottom());
    for (std::size_t i = 0; i < before.size(); ++i) {
      ASSERT_TRUE(before[i]) << "row " << i << " rebuilt";
      EXPECT_EQ(before[i]->y(), tops[i]) << "row " << i;
    }
  }
}

// Tab walks a column's rows in the order they stand, top to bottom, whichever order they were
// built in, each stop brought into view; then its Show more, then the next column. The same
// once Show more placed a page more.
TEST_F(ImportColumnTest, TabWalksTheRowsInTheirOrderThenShowMoreThenTheNextColumn) {
  const Json feed = record();
  QWidget window;
  window.resize(760, 600);
  auto* side_by_side = new QHBoxLayout(&window);
  auto* first = new ImportColumn(*page, feed, &window);
  auto* second = new ImportColumn(*page, feed, &window);
  side_by_side->addWidget(first);
  side_by_side->addWidget(second);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  for (ImportColumn* c : {first, second}) c->set_data(feed, page_data(50, 0, 0, 0), {});
  const auto settled = [&] {
    return QTest::qWaitFor([&] { return first->_slots.empty() && second->_slots.empty(); }, 10000);
  };
  ASSERT_TRUE(settled());
  for (const bool paged : {false, true}) {
    SCOPED_TRACE(paged ? "a page more" : "the first page");
    const std::vector<QPointer<ItemRow>> rows = rows_of(*first);
    ASSERT_EQ(rows.size(), paged ? 50u : 40u);
    app_testing::focus_by_tab(first->target);
    std::vector<int> walked;  // the row of each stop, -1 for Show more
    for (int i = 0; i < 400; ++i) {
      app_testing::press_key(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* at = QApplication::focusWidget();
      ASSERT_TRUE(at);
      EXPECT_EQ(qobject_cast<QScrollArea*>(at), nullptr) << "a scroll area is no stop";
      if (!first->isAncestorOf(at)) {
        EXPECT_TRUE(second->isAncestorOf(at)) << "the next column comes next";
        break;
      }
      const QRect seen(at->mapTo(first->scroll->viewport(), QPoint()), at->size());
      EXPECT_TRUE(first->scroll->viewport()->rect().contains(seen)) << "stop " << i << " out of view";
      if (at == more_of(*first)) {
        walked.push_back(-1);
        continue;
      }
      const auto row = std::find_if(rows.begin(), rows.end(), [at](const auto& r) { return r->isAncestorOf(at); });
      ASSERT_NE(row, rows.end()) << app_testing::stop_name(at).toStdString();
      walked.push_back(static_cast<int>(row - rows.begin()));
    }
    ASSERT_FALSE(walked.empty());
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end() - (paged ? 0 : 1))) << "top to bottom";
    EXPECT_EQ(walked.front(), 0);
    EXPECT_EQ(walked.back(), paged ? 49 : -1) << "Show more last";
    if (!paged) {
      EXPECT_EQ(walked[walked.size() - 2], 39);
      more_of(*first)->click();
      settle();
      ASSERT_TRUE(settled());
    }
  }
}

}  // namespace
