// The sidebar itself: its build, the home order of the destinations, lists kept or rebuilt by
// set_genres, choices and their signals, reordering, the row menu answered inside its loop, the
// panel and hairline, the staggered entrance and a new list's arrival (animations moved by
// hand; one test waits for the real safety timer).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/views/sidebar/genre_rail_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/sidebar/genre_rail.h"

namespace {

using genre_rail::GenreRail;
using look_test::near_color;
using rail_test::genre;

// Three lists whose ids w, h and s stand in rows 0, 1 and 2; the tests below address them by those
// row numbers, so the order here matters. Each call builds a fresh vector, which a test may alter
// without touching the next one's data.
std::vector<models::Genre> three() {
  return {genre("w", "Work", "#81C784"), genre("h", "Home", "#F06292"), genre("s", "Study", "#64B5F6")};
}

// Reduces the buttons to their labels, so that an order can be compared with a plain list and a
// failure prints readable names.
std::vector<QString> texts(const std::vector<genre_rail::NavButton*>& buttons) {
  std::vector<QString> out;
  for (auto* b : buttons) out.push_back(b->text());
  return out;
}

// The widgets of the body in layout order, captions and gaps left out.
std::vector<QString> body_buttons(GenreRail& rail) {
  // A gap has no widget and a caption is another class; the cast gives null for both, so they drop
  // out without a test of their own.
  std::vector<QString> out;
  for (int i = 0; i < rail.body()->count(); ++i)
    if (auto* b = qobject_cast<genre_rail::NavButton*>(rail.body()->itemAt(i)->widget())) out.push_back(b->text());
  return out;
}

class Rail : public look_test::LookTest {};

// Checks the state before any data arrives: no destination checked, no rows, no current row.
// Heights of rows can be read only after set_genres, since an empty list has no item to measure.
TEST_F(Rail, Construction) {
  GenreRail rail;
  EXPECT_EQ(rail.width(), 224);
  EXPECT_EQ(rail.objectName(), QStringLiteral("Rail"));
  // Taken from the theme in force instead of a literal, so the caption checks hold whichever
  // palette the fixture leaves active.
  const QString dim = theme::current_tokens().text_dim;
  for (QLabel* caption : {rail.overview_title(), rail.lists_title()}) {
    EXPECT_EQ(caption->styleSheet(),
              QStringLiteral("color: ") + dim + QStringLiteral("; font-weight: 700; font-size: 12px; background: transparent;"));
    // The rail is not shown here, and Qt puts a style sheet's colour and font into a widget when
    // it is polished. Without this call palette() and font() could still answer with the values
    // from before the sheet.
    caption->ensurePolished();
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(dim));
    EXPECT_EQ(caption->font().pixelSize(), 12);
    EXPECT_EQ(caption->font().weight(), QFont::Bold);
  }
  EXPECT_EQ(rail.overview_title()->text(), QStringLiteral("Overview"));
  EXPECT_EQ(rail.lists_title()->text(), QStringLiteral("Lists"));
  EXPECT_EQ(texts(rail.nav_buttons()),
            (std::vector<QString>{"All tasks", "Calendar", "Projects", "Insights", "Imports"}));
  for (auto* b : rail.nav_buttons()) {
    EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(b->height(), 34);
  }
  EXPECT_EQ(rail.new_button()->height(), 36);
  EXPECT_EQ(rail.list()->count(), 0);
  EXPECT_EQ(rail.list()->currentRow(), -1);
  EXPECT_EQ(rail.list()->dragDropMode(), QAbstractItemView::InternalMove);
  EXPECT_EQ(rail.list()->focusPolicy(), Qt::NoFocus);
  rail.set_genres(three(), std::string("h"), {});
  EXPECT_EQ(rail.list()->visualItemRect(rail.list()->item(0)).height(), 34);
  // Filling the list does not start the entrance; that takes prepare_entrance.
  EXPECT_FALSE(rail.entering());
}

// One rail runs through all the cases, so each starts from the order the one before left behind. A
// home therefore has to be placed against the default order: after insights and then projects,
// Insights is back in fourth place instead of staying second. An empty or unknown view gives the
// default order.
TEST_F(Rail, HomeOrder) {
  GenreRail rail;
  struct Case {
    std::vector<std::string> calls;
    std::vector<QString> order;
  };
  const std::vector<Case> cases = {
      {{"calendar"}, {"Calendar", "All tasks", "Projects", "Insights", "Imports"}},
      {{"imports"}, {"Imports", "All tasks", "Calendar", "Projects", "Insights"}},
      {{"insights", "projects"}, {"Projects", "All tasks", "Calendar", "Insights", "Imports"}},
      {{"imports", ""}, {"All tasks", "Calendar", "Projects", "Insights", "Imports"}},
      {{"imports", "nope"}, {"All tasks", "Calendar", "Projects", "Insights", "Imports"}},
  };
  for (const Case& c : cases) {
    // The last call alone decides the expected order, so it names the case.
    SCOPED_TRACE(c.calls.back());
    for (const auto& view : c.calls) rail.set_home(view);
    // The order is kept twice, in the vector that nav_buttons() answers and in the layout; both
    // must change together.
    EXPECT_EQ(texts(rail.nav_buttons()), c.order);
    EXPECT_EQ(body_buttons(rail), c.order);
    // Still between the Overview caption (index 0) and the gap.
    EXPECT_EQ(rail.body()->indexOf(rail.nav_buttons().front()), 1);
    // Index 0 is the caption and 1 to 5 are the destinations, so the gap must be at 6. A button
    // put back in the wrong place would push it away.
    EXPECT_NE(rail.body()->itemAt(6)->spacerItem(), nullptr);
  }
  // The same order again touches no layout.
  rail.set_home("projects");
  // Compares the layout item, not the button: the button would be the same object even if it had
  // been taken out and inserted again.
  auto* first = rail.body()->itemAt(1);
  rail.set_home("projects");
  EXPECT_EQ(rail.body()->itemAt(1), first);
}

// Follows one rail through a chain of set_genres calls. Both spies are set before the first call
// and read at the very end, so a signal from any step in between fails the test.
TEST_F(Rail, KeptOrRebuilt) {
  GenreRail rail;
  QSignalSpy selected(&rail, &views::GenreRailBase::genre_selected);
  QSignalSpy ordered(&rail, &views::GenreRailBase::order_changed);
  // The key without a value holds the count for All tasks. The list s has no entry on purpose: its
  // row must show 0.
  views::OpenCounts counts{{std::nullopt, 9}, {std::string("w"), 4}, {std::string("h"), 2}};
  rail.set_genres(three(), std::string("w"), counts);
  ASSERT_EQ(rail.list()->count(), 3);
  EXPECT_EQ(rail.list()->currentRow(), 0);
  EXPECT_EQ(rail.nav("all")->count(), 9);
  EXPECT_EQ(rail.list()->item(0)->data(genre_rail::ROLE_COUNT).toInt(), 4);
  EXPECT_EQ(rail.list()->item(2)->data(genre_rail::ROLE_COUNT).toInt(), 0);
  // The item's address tells the two paths apart: it stays the same when the rows are kept and
  // differs after a rebuild.
  QListWidgetItem* first = rail.list()->item(0);

  // The same data: the same items, no signal, no caption restyled.
  const QString sheet = rail.overview_title()->styleSheet();
  // Counts StyleChange events on the caption. Setting the same sheet again would leave its text
  // equal yet still restyle the widget, which comparing the text alone would miss.
  int polish = 0;
  struct Polish : QObject {
    int* n;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::StyleChange) ++*n;
      // False lets the event go on to the label; the filter just watches.
      return false;
    }
  } filter;
  filter.n = &polish;
  rail.overview_title()->installEventFilter(&filter);
  rail.set_genres(three(), std::string("w"), counts);
  EXPECT_EQ(rail.list()->item(0), first);
  EXPECT_EQ(polish, 0);
  EXPECT_EQ(rail.overview_title()->styleSheet(), sheet);

  // Another selection: kept, the current row moved quietly, the pill glides.
  rail.list()->_step();
  while (rail.list()->glide()->isActive()) rail.list()->_step();
  // The glide has been run to its end first, so the movement seen from here on belongs to this
  // change of selection.
  rail.set_genres(three(), std::string("s"), counts);
  EXPECT_EQ(rail.list()->item(0), first);
  EXPECT_EQ(rail.list()->currentRow(), 2);
  EXPECT_TRUE(rail.list()->glide()->isActive());
  rail.list()->_step();
  // One tick brings the newly selected row to 0.24: the pill has set off from rest and has not
  // jumped to its place.
  EXPECT_NEAR(rail.list()->level(2, true), 0.24, 1e-12);

  // Another field only: kept.
  auto others = three();
  // The sort order is not something a row shows, so a change in it alone must not cost a rebuild;
  // the position in the vector is what counts.
  others[1].sort_order = 40;
  rail.set_genres(others, std::string("s"), counts);
  EXPECT_EQ(rail.list()->item(0), first);

  // Renamed, recoloured, moved, added, removed: rebuilt on the selected id.
  std::vector<std::vector<models::Genre>> changes(5, three());
  // Each copy differs from three() in one way, and each still contains s, which ends up in row 2,
  // 2, 0, 2 and 1. The selection must therefore be found by id, not by its former row.
  changes[0][1].name = "House";
  changes[1][1].color = "#000000";
  std::swap(changes[2][0], changes[2][2]);
  changes[3].push_back(genre("e", "Errands"));
  changes[4].erase(changes[4].begin());
  for (const auto& lists : changes) {
    // Goes back to the plain three before each change, so that one difference alone causes the
    // rebuild. The first item has to be read again after this, as this call may itself replace the
    // rows.
    rail.set_genres(three(), std::string("s"), counts);
    first = rail.list()->item(0);
    rail.set_genres(lists, std::string("s"), counts);
    EXPECT_NE(rail.list()->item(0), first);
    ASSERT_GE(rail.list()->currentRow(), 0);
    EXPECT_EQ(rail.list()->currentItem()->data(genre_rail::ROLE_ID).toString(), QStringLiteral("s"));
    EXPECT_TRUE(rail.list()->currentItem()->isSelected());
  }

  // None: All tasks checked, no current row, on both paths; empty counts give 0.
  for (bool rebuild : {false, true}) {
    // Makes w current first, so there is a selection for the empty choice to clear; the renamed
    // list in changes[0] then forces the rebuild.
    if (rebuild) rail.set_genres(three(), std::string("w"), counts);
    rail.set_genres(rebuild ? changes[0] : three(), std::nullopt, {});
    EXPECT_TRUE(rail.nav("all")->isChecked());
    EXPECT_EQ(rail.list()->currentRow(), -1);
    EXPECT_TRUE(rail.list()->selectedItems().isEmpty());
    EXPECT_EQ(rail.nav("all")->count(), 0);
    for (int row = 0; row < rail.list()->count(); ++row)
      EXPECT_EQ(rail.list()->item(row)->data(genre_rail::ROLE_COUNT).toInt(), 0);
  }
  // A new order is reported from the event loop and not inside the move, so pending events must
  // run before a count of zero means anything.
  QApplication::processEvents();
  EXPECT_EQ(selected.count(), 0);
  EXPECT_EQ(ordered.count(), 0);
}

TEST_F(Rail, ChoicesAndPages) {
  GenreRail rail;
  rail.set_genres(three(), std::string("h"), {});
  QSignalSpy selected(&rail, &views::GenreRailBase::genre_selected);
  rail.nav("all")->click();
  ASSERT_EQ(selected.count(), 1);
  // All tasks has no id; it is reported as an empty string.
  EXPECT_EQ(selected.takeFirst().at(0).toString(), QString());
  EXPECT_EQ(rail.list()->currentRow(), -1);
  EXPECT_TRUE(rail.list()->selectedItems().isEmpty());
  EXPECT_TRUE(rail.nav("all")->isChecked());
  // A second click asks again, so the count goes from 0 back to 1, and the button stays checked
  // where an ordinary checkable button would turn off.
  rail.nav("all")->click();
  EXPECT_EQ(selected.count(), 1);
  EXPECT_TRUE(rail.nav("all")->isChecked());
  // Drops the report of that second click, so the next count starts at zero.
  selected.clear();

  // A row chosen by the person reports its id and unchecks All tasks.
  rail.list()->setCurrentRow(2);
  // A current row set on the list itself reports as a click would, while set_genres moves the same
  // current row in silence.
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.takeFirst().at(0).toString(), QStringLiteral("s"));
  EXPECT_FALSE(rail.nav("all")->isChecked());

  rail.set_calendar_active(true);
  EXPECT_TRUE(rail.nav("calendar")->isChecked());
  EXPECT_EQ(rail.list()->currentRow(), -1);
  // The page flags are independent: turning Projects on leaves Calendar checked, so whoever
  // changes pages has to turn the old one off.
  rail.set_projects_active(true);
  EXPECT_TRUE(rail.nav("calendar")->isChecked());
  EXPECT_TRUE(rail.nav("projects")->isChecked());
  rail.set_genres(three(), std::string("w"), {});
  // Calendar alone is turned off, Projects still being on. The list w given in the meantime is the
  // current row afterwards, and All tasks stays unchecked.
  rail.set_calendar_active(false);
  EXPECT_FALSE(rail.nav("calendar")->isChecked());
  EXPECT_EQ(rail.list()->currentRow(), 0);
  EXPECT_FALSE(rail.nav("all")->isChecked());
  // None of the calls that set a page or the lists may report a choice, or the receiver would
  // answer its own update.
  EXPECT_EQ(selected.count(), 0);

  // Page buttons only ask.
  QSignalSpy calendar(&rail, &views::GenreRailBase::calendar_requested);
  QSignalSpy imports(&rail, &views::GenreRailBase::imports_requested);
  QSignalSpy add(&rail, &views::GenreRailBase::add_requested);
  rail.nav("calendar")->click();
  rail.nav("imports")->click();
  rail.new_button()->click();
  EXPECT_EQ(calendar.count(), 1);
  EXPECT_EQ(imports.count(), 1);
  EXPECT_EQ(add.count(), 1);
}

TEST_F(Rail, ReorderReportsTheIdsTopToBottom) {
  GenreRail rail;
  rail.set_genres(three(), std::nullopt, {});
  QSignalSpy ordered(&rail, &views::GenreRailBase::order_changed);
  // Stands in for a drag. Qt counts the destination as the row to insert before, numbered as
  // before the move, so 3 means after the last row: w, h, s becomes h, s, w.
  rail.list()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3);
  QApplication::processEvents();
  ASSERT_EQ(ordered.count(), 1);
  EXPECT_EQ(ordered.takeFirst().at(0).toStringList(), (QStringList{"h", "s", "w"}));
  // A rebuild emits nothing, and leaves one connection.
  rail.set_genres(three(), std::nullopt, {});
  QApplication::processEvents();
  EXPECT_EQ(ordered.count(), 0);
  rail.list()->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0);
  QApplication::processEvents();
  // From w, h, s this move gives s, w, h. Exactly one report shows that the rebuild before it did
  // not connect the model a second time.
  EXPECT_EQ(ordered.count(), 1);
  ordered.clear();

  // A receiver that writes the order and refreshes at once rebuilds the rows after the move is
  // over, not inside the model's own move.
  QObject::connect(&rail, &views::GenreRailBase::order_changed, &rail, [&rail](const QStringList& ids) {
    // Puts the lists in the order of the reported ids, as a store would after saving it, then
    // refreshes the rail from inside the signal.
    std::vector<models::Genre> now;
    for (const QString& id : ids)
      for (const auto& g : three())
        if (QString::fromStdString(g.id) == id) now.push_back(g);
    rail.set_genres(now, std::nullopt, {});
  });
  rail.list()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3);
  // The receiver has not run yet: the move has returned with its three rows, and the report waits
  // for the events processed next.
  EXPECT_EQ(rail.list()->count(), 3);
  QApplication::processEvents();
  ASSERT_EQ(ordered.count(), 1);
  const QStringList after = ordered.takeFirst().at(0).toStringList();
  ASSERT_EQ(rail.list()->count(), 3);
  // Report and rows must agree after the refresh. Moving the first of s, w, h to the end gives w,
  // h, s in both.
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(rail.list()->item(row)->data(genre_rail::ROLE_ID).toString(), after.at(row));
  QApplication::processEvents();
  EXPECT_EQ(ordered.count(), 0);  // the rebuild reports nothing
}

// Replaces the function that runs the menu, so no popup blocks the test and each click is answered
// at once with a chosen entry or none.
TEST_F(Rail, RowMenuAnsweredInsideItsLoop) {
  GenreRail rail;
  rail.resize(224, 500);
  rail.set_genres(three(), std::string("w"), {});
  // The rail has to be on screen and laid out, as the clicks are mapped from the viewport through
  // global coordinates.
  rail.show();
  QApplication::processEvents();
  auto* list = rail.list();
  QSignalSpy deleted(&rail, &views::GenreRailBase::delete_requested);
  QSignalSpy edited(&rail, &views::GenreRailBase::edit_requested);
  QSignalSpy windowed(&rail, &views::GenreRailBase::open_window_requested);

  // Set anew before a click to decide which entry that click picks; the runner below calls
  // whatever it holds at that moment.
  std::function<QAction*(QMenu&)> answer;
  std::vector<QString> entries;
  // No row has this value, and -1 already means no ring, so a -2 that remains shows that the
  // runner was not called.
  int ring = -2;
  const auto previous = GenreRail::set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
    entries.clear();
    for (QAction* a : menu.actions()) entries.push_back(a->text());
    // Read while the menu counts as open, the one time the ring should be on the clicked row.
    ring = list->menu_row;
    return answer(menu);
  });
  auto right_click = [&](QPoint in_viewport) {
    const QPoint global = list->viewport()->mapToGlobal(in_viewport);
    // The event goes to the rail, not to the list, so its local position is in rail coordinates;
    // the global one must name the same point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, rail.mapFromGlobal(global), global);
    QApplication::sendEvent(&rail, &event);
  };
  const QPoint row1 = list->visualItemRect(list->item(1)).center();
  // Entry 2 is Delete list, 1 is List settings and 0 is Open in window. The menu holds no
  // separators, which would shift these numbers.
  answer = [](QMenu& menu) { return menu.actions().at(2); };
  right_click(row1);
  EXPECT_EQ(entries, (std::vector<QString>{"Open in window", QStringLiteral("List settings\u2026"), "Delete list"}));
  EXPECT_EQ(ring, 1);
  EXPECT_EQ(list->menu_row, -1);
  ASSERT_EQ(deleted.count(), 1);
  EXPECT_EQ(deleted.takeFirst().at(0).toString(), QStringLiteral("h"));  // the row's, not the current one's

  answer = [](QMenu& menu) { return menu.actions().at(0); };
  right_click(row1);
  answer = [](QMenu& menu) { return menu.actions().at(1); };
  right_click(list->visualItemRect(list->item(2)).center());
  EXPECT_EQ(windowed.count(), 1);
  ASSERT_EQ(edited.count(), 1);
  EXPECT_EQ(edited.takeFirst().at(0).toString(), QStringLiteral("s"));

  deleted.clear();
  edited.clear();
  windowed.clear();
  // Dismissed: nothing, and the ring is gone; a refresh inside the loop changes nothing of that.
  answer = [&](QMenu&) -> QAction* {
    // Swaps all three rows for a single new one while the menu is open, so the clicked row no
    // longer exists when the menu returns.
    rail.set_genres({genre("x", "Other")}, std::nullopt, {});
    return nullptr;
  };
  right_click(row1);
  EXPECT_EQ(list->menu_row, -1);
  EXPECT_EQ(deleted.count() + edited.count() + windowed.count(), 0);

  // Below the rows: no menu.
  entries.clear();
  ring = -2;
  // One row is left after that refresh, so a point 3 px above the viewport's bottom lies far below
  // it.
  right_click(QPoint(40, list->viewport()->height() - 3));
  EXPECT_EQ(ring, -2);
  // The runner is shared by all rails and captures this test's locals by reference, so it must be
  // put back before they go out of scope.
  GenreRail::set_menu_runner(previous);
}

// A shot exists only for a known id in a visible rail. Its rectangle is the row's own, moved to
// global coordinates.
TEST_F(Rail, RowShot) {
  GenreRail rail;
  rail.resize(224, 500);
  rail.set_genres(three(), std::string("w"), {});
  EXPECT_EQ(rail.row_shot("h"), std::nullopt);  // hidden
  rail.show();
  QApplication::processEvents();
  EXPECT_EQ(rail.row_shot("nope"), std::nullopt);
  const auto shot = rail.row_shot("h");
  ASSERT_TRUE(shot);
  const QRect row = rail.list()->visualItemRect(rail.list()->item(1));
  EXPECT_EQ(shot->rect.size(), row.size());
  EXPECT_EQ(shot->rect.topLeft(), rail.list()->viewport()->mapToGlobal(row.topLeft()));
}

TEST_F(Rail, PanelAndHairline) {
  for (const char* theme_id : {"moonlight", "ember"}) {
    for (bool tahoe : {true, false}) {
      SCOPED_TRACE(std::string(theme_id) + (tahoe ? " glass" : " minimal"));
      // Set before the rail is built, and the theme is applied to the application before the rail,
      // so the rail reads the new tokens when it restyles itself.
      theme::set_tahoe(tahoe);
      GenreRail rail;
      theme::apply_theme(qApp, QString::fromLatin1(theme_id));
      rail.apply_theme();
      rail.resize(224, 300);
      const QImage image = widget_test::paint(rail);
      const QColor line(theme::current_tokens().line);
      // Column 223 is the last of 224. The hairline must reach the first and last pixel rows, not
      // stop short at a rounded corner.
      for (int y : {0, 1, 150, 298, 299}) EXPECT_TRUE(near_color(image.pixelColor(223, y), line, 3)) << y;
      // No edge of the panel at the left, top or bottom: the outer pixels go on as those 3 px in.
      const std::pair<QPoint, QPoint> beside[] = {{{0, 150}, {3, 150}}, {{100, 0}, {100, 3}},
                                                 {{100, 299}, {100, 296}}, {{0, 0}, {3, 3}}};
      // Compares the image with itself instead of a fixed colour, so the same check serves both
      // looks and both themes; 6 leaves room for a soft gradient.
      for (const auto& [edge, in] : beside)
        EXPECT_TRUE(near_color(image.pixelColor(edge), image.pixelColor(in), 6)) << edge.x() << "," << edge.y();
      EXPECT_EQ(rail.overview_title()->styleSheet().contains(theme::current_tokens().text_dim), true);
    }
  }
}

// ---- Entrance -------------------------------------------------------------------------------------

std::vector<double> pops(GenreRail& rail) {
  // Brings three ways of storing progress to one number per item: rows in the list's map, captions
  // as the opacity of an effect, buttons in their own pop. An absent map entry or effect counts as
  // 1, meaning fully shown.
  std::vector<double> out;
  for (const auto& item : rail._entrance_items()) {
    if (item.row >= 0) {
      const auto it = rail.list()->pops.find(item.row);
      out.push_back(it == rail.list()->pops.end() ? 1.0 : it->second);
    } else if (auto* label = qobject_cast<QLabel*>(item.widget)) {
      auto* effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
      out.push_back(effect ? effect->opacity() : 1.0);
    } else {
      // Takes anything that is neither a row nor a label to be a RailButton. A new kind of
      // entrance item needs its own branch above, because this cast does not check.
      out.push_back(static_cast<genre_rail::RailButton*>(item.widget)->pop());
    }
  }
  return out;
}

// Exact comparison is right here, as it is used for the two end values 0 and 1, which are set and
// not computed.
bool all_at(GenreRail& rail, double value) {
  for (double p : pops(rail))
    if (p != value) return false;
  return true;
}

// Each item takes 200 ms and starts one stagger after the one before; the stagger is 14 ms, or
// less so that all starts fit in 120 ms. Without lists there are 8 items: 200 + 7 × 14 = 298. With
// one list it is 200 + 8 × 14 = 312. From two lists on 14 is too much, so the total stays 320.
TEST_F(Rail, EntranceLengthFollowsTheItems) {
  const std::pair<int, int> cases[] = {{0, 298}, {1, 312}, {2, 320}, {10, 320}};
  for (const auto& [lists, total] : cases) {
    SCOPED_TRACE(lists);
    GenreRail rail;
    std::vector<models::Genre> genres;
    for (int i = 0; i < lists; ++i) genres.push_back(genre("g" + std::to_string(i), "L"));
    rail.set_genres(genres, std::nullopt, {});
    rail.show();
    rail.prepare_entrance();
    EXPECT_TRUE(rail.entering());
    EXPECT_TRUE(all_at(rail, 0.0));
    EXPECT_EQ(rail._entrance_items().size(), static_cast<std::size_t>(8 + lists));
    rail.play_entrance();
    ASSERT_TRUE(rail.entrance_animation());
    EXPECT_EQ(rail.entrance_animation()->duration(), total);
    // Item 1 (the first destination) starts 14 ms (or the shrunk stagger) after the caption.
    rail.entrance_animation()->setCurrentTime(100);
    const auto mid = pops(rail);
    EXPECT_NEAR(mid[0], 0.9, 1e-9);  // the caption at pop 0.5 fades to 1.8 × 0.5
    const double stagger = std::min(14.0, 120.0 / std::max(1, 8 + lists - 1));
    // The button holds plain elapsed time, not an eased value: without lists (100 − 14) / 200 =
    // 0.43, with ten lists the stagger is 120 / 17 and the result about 0.465.
    EXPECT_NEAR(rail.nav_buttons()[0]->pop(), (100 - stagger) / 200, 1e-9);
    // Reaching the full duration stops the animation inside this call, so the clean-up can be
    // checked at once without running events.
    rail.entrance_animation()->setCurrentTime(total);
    EXPECT_FALSE(rail.entering());
    EXPECT_TRUE(rail.list()->pops.empty());
    EXPECT_EQ(rail.overview_title()->graphicsEffect(), nullptr);
    EXPECT_TRUE(all_at(rail, 1.0));
  }
}

TEST_F(Rail, EntranceEdges) {
  GenreRail rail;
  rail.set_genres(three(), std::nullopt, {});
  // Without prepare: nothing.
  rail.show();
  rail.play_entrance();
  EXPECT_FALSE(rail.entrance_animation());
  EXPECT_TRUE(all_at(rail, 1.0));

  // Hidden: ends at once.
  rail.hide();
  rail.prepare_entrance();
  // With the rail hidden there is nothing to watch, so play drops the hidden state itself;
  // otherwise the items would still be invisible when the rail is next shown.
  rail.play_entrance();
  EXPECT_FALSE(rail.entering());
  EXPECT_FALSE(rail.entrance_animation());
  EXPECT_TRUE(rail.list()->pops.empty());
  EXPECT_TRUE(all_at(rail, 1.0));

  // Prepare mid-play hides again and stops the animation without its end.
  rail.show();
  rail.prepare_entrance();
  rail.play_entrance();
  // A QPointer turns null if the rail deletes the animation, so the test holds no dangling
  // address.
  QPointer<QVariantAnimation> first = rail.entrance_animation();
  first->setCurrentTime(150);
  rail.prepare_entrance();
  EXPECT_TRUE(rail.entering());
  EXPECT_FALSE(rail.entrance_animation());
  EXPECT_TRUE(all_at(rail, 0.0));

  // A second play while one runs is ignored.
  rail.play_entrance();
  QPointer<QVariantAnimation> running = rail.entrance_animation();
  running->setCurrentTime(100);
  const auto before = pops(rail);
  // Were the second call to start over, the items would fall back from their 100 ms values; both
  // the animation and the values must be unchanged.
  rail.play_entrance();
  EXPECT_EQ(rail.entrance_animation(), running);
  EXPECT_EQ(pops(rail), before);
  running->setCurrentTime(running->duration());
  EXPECT_FALSE(rail.entering());
  // After the end: nothing.
  rail.play_entrance();
  EXPECT_FALSE(rail.entrance_animation());
}

// Nobody calls play_entrance here: the rail must play by itself so that its items do not stay
// hidden. This one runs in real time and takes about 3 s.
TEST_F(Rail, SafetyTimerPlaysTheEntrance) {
  GenreRail rail;
  rail.set_genres(three(), std::nullopt, {});
  rail.show();
  QElapsedTimer clock;
  clock.start();
  rail.prepare_entrance();
  // A second prepare 2 s later: the first timer plays it 1 s after that.
  while (clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  rail.prepare_entrance();
  const qint64 second = clock.elapsed();
  while (!rail.entrance_animation() && clock.elapsed() < 6000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(rail.entrance_animation());
  // Armed by the first call, not the second: 3 s after the first.
  EXPECT_GE(second, 2000);
  // 10 ms of slack below the 3 s for a timer that fires slightly early.
  EXPECT_GE(clock.elapsed(), 2990);
  // A timer armed again by the second call would fire 3 s after it, beyond this limit of 2.5 s;
  // the first one is due about 1 s after it.
  EXPECT_LT(clock.elapsed(), second + 2500);
}

// ---- Arrival --------------------------------------------------------------------------------------

int height_of(GenreRail& rail, int row) { return rail.list()->item(row)->sizeHint().height(); }

// The height is 34 × ease_out(ms / 315), cut to a whole number and at least 1. At 90 ms that is 34
// × 0.636 = 21.6, so 21; from 315 ms the row is fully open while the arrival itself goes on to 900
// ms.
TEST_F(Rail, ArrivalOpensTheRow) {
  GenreRail rail;
  rail.set_genres(three(), std::string("s"), {});
  rail.show();
  rail.animate_arrival("s");
  EXPECT_EQ(height_of(rail, 2), 1);
  ASSERT_TRUE(rail.list()->arrival);
  EXPECT_EQ(*rail.list()->arrival, std::make_pair(QStringLiteral("s"), 0.0));
  auto animation = rail.arrival_animation();
  const std::pair<int, int> steps[] = {{45, 12}, {90, 21}, {180, 31}, {270, 33}, {315, 34}, {600, 34}};
  for (const auto& [ms, height] : steps) {
    animation->setCurrentTime(ms);
    EXPECT_EQ(height_of(rail, 2), height) << ms;
  }
  // A refresh keeps the opening row as it is.
  animation->setCurrentTime(90);
  // Just a count changes, so the rows are kept and the size in progress with them. A height reset
  // to 34 here would make the row jump open.
  rail.set_genres(three(), std::string("s"), {{std::nullopt, 3}});
  EXPECT_EQ(height_of(rail, 2), 21);
  animation->setCurrentTime(900);
  EXPECT_FALSE(rail.list()->arrival);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(height_of(rail, row), 34);
}

TEST_F(Rail, ASecondArrivalCutsTheFirstShort) {
  GenreRail rail;
  rail.set_genres(three(), std::string("s"), {});
  rail.show();
  rail.animate_arrival("w");
  QPointer<QVariantAnimation> first = rail.arrival_animation();
  first->setCurrentTime(200);
  const int reached = height_of(rail, 0);
  // 200 ms gives 34 × 0.951 = 32.3, cut to 32, so the row is caught just before it is fully open.
  EXPECT_EQ(reached, 32);
  rail.animate_arrival("h");
  EXPECT_NE(rail.arrival_animation(), first);
  // The interrupted row stays at the height it had reached; the end of the second arrival brings
  // every row to 34.
  EXPECT_EQ(height_of(rail, 0), reached);
  EXPECT_EQ(rail.list()->arrival->first, QStringLiteral("h"));
  EXPECT_EQ(height_of(rail, 1), 1);
  // Delivers deferred deletions now, since no event loop runs here to do it. The null pointer
  // afterwards shows that the replaced animation is not left behind.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  rail.arrival_animation()->setCurrentTime(900);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(height_of(rail, row), 34);

  // An id without a row changes nothing and still ends.
  rail.animate_arrival("nope");
  for (int row = 0; row < 3; ++row) EXPECT_EQ(height_of(rail, row), 34);
  // The animation runs even without a row to open, and its end must still clear the arrival.
  rail.arrival_animation()->setCurrentTime(900);
  EXPECT_FALSE(rail.list()->arrival);
}

}  // namespace
