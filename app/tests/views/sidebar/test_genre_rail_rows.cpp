// The sidebar's list of lists: the glide of hover and selection levels, driven tick by tick;
// task drops from synthetic drag events on the viewport; and the rows as the delegate paints
// them, probed on an image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <memory>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/views/sidebar/genre_rail_test_support.h"
#include "views/sidebar/genre_rail.h"
#include "views/sidebar/genre_rail_rows.h"
#include "views/tasks/task_card_text.h"
#include "widgets/plain.h"

namespace {

using genre_rail::GenreList;
using genre_rail::RailDelegate;
using look_test::near_color;
using rail_test::add_row;
using rail_test::paint_row;
using rail_test::settle;

// A shown list of three 34 px rows, a, b and c, 200 by 200.
struct Rows {
  Rows() {
    list.setItemDelegate(new RailDelegate(&list));
    list.setSpacing(1);
    list.resize(200, 200);
    for (const char* id : {"a", "b", "c"}) add_row(list, QString::fromLatin1(id), QString::fromLatin1(id).toUpper());
    list.show();
    QApplication::processEvents();
  }
  QPoint centre(int row) { return list.visualItemRect(list.item(row)).center(); }
  void move_to(QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(list.viewport()->mapToGlobal(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
  }
  GenreList list;
};

TEST(GenreListGlide, HoverRisesAndFallsByTheTick) {
  Rows rows;
  GenreList& list = rows.list;
  EXPECT_FALSE(list.glide()->isActive());
  EXPECT_EQ(list.glide()->interval(), 16);
  rows.move_to(rows.centre(0));
  EXPECT_EQ(list.hover_row, 0);
  ASSERT_TRUE(list.glide()->isActive());
  const double first[] = {0.28, 0.4816, 0.626752};
  for (double want : first) {
    list._step();
    EXPECT_NEAR(list.level(0, false), want, 1e-12);
  }
  for (int tick = 4; tick <= 14; ++tick) {
    list._step();
    EXPECT_LT(list.level(0, false), 1.0) << tick;
    EXPECT_TRUE(list.glide()->isActive()) << tick;
  }
  list._step();
  EXPECT_EQ(list.level(0, false), 1.0);
  EXPECT_FALSE(list.glide()->isActive());

  // Leaving the list: 0.72, 0.5184, … and gone on the 15th tick.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&list, &leave);
  EXPECT_EQ(list.hover_row, -1);
  ASSERT_TRUE(list.glide()->isActive());
  list._step();
  EXPECT_NEAR(list.level(0, false), 0.72, 1e-12);
  list._step();
  EXPECT_NEAR(list.level(0, false), 0.5184, 1e-12);
  for (int tick = 3; tick <= 14; ++tick) list._step();
  EXPECT_TRUE(list.hover_level.count(QStringLiteral("a")));
  list._step();
  EXPECT_FALSE(list.hover_level.count(QStringLiteral("a")));
  EXPECT_FALSE(list.glide()->isActive());
}

TEST(GenreListGlide, MovesThatKeepTheRowKickNothing) {
  Rows rows;
  GenreList& list = rows.list;
  rows.move_to(rows.centre(0));
  settle(list);
  rows.move_to(rows.centre(0) + QPoint(30, 3));
  EXPECT_FALSE(list.glide()->isActive());
  // Below the rows: one change of row (to none), then nothing.
  rows.move_to(QPoint(50, 180));
  EXPECT_EQ(list.hover_row, -1);
  EXPECT_TRUE(list.glide()->isActive());
  settle(list);
  rows.move_to(QPoint(120, 170));
  EXPECT_FALSE(list.glide()->isActive());
  // From one row to the next, both eased on the one timer.
  rows.move_to(rows.centre(1));
  settle(list);
  rows.move_to(rows.centre(2));
  list._step();
  EXPECT_NEAR(list.level(1, false), 0.72, 1e-12);
  EXPECT_NEAR(list.level(2, false), 0.28, 1e-12);
}

TEST(GenreListGlide, SelectionLandsOnTheSeventeenthTick) {
  Rows rows;
  GenreList& list = rows.list;
  list.setCurrentRow(0);
  list.kick();
  settle(list);
  ASSERT_EQ(list.level(0, true), 1.0);
  list.setCurrentRow(1);
  list.kick();
  for (int tick = 1; tick <= 16; ++tick) {
    list._step();
    EXPECT_LT(list.level(1, true), 1.0) << tick;
    EXPECT_GT(list.level(0, true), 0.0) << tick;
  }
  list._step();
  EXPECT_EQ(list.level(1, true), 1.0);
  EXPECT_EQ(list.level(0, true), 0.0);
  EXPECT_FALSE(list.select_level.count(QStringLiteral("a")));
  EXPECT_FALSE(list.glide()->isActive());

  // A moved row keeps its pill: levels follow the list id.
  list.model()->moveRow(QModelIndex(), 1, QModelIndex(), 3);
  ASSERT_EQ(list.item(2)->data(genre_rail::ROLE_ID).toString(), QStringLiteral("b"));
  EXPECT_EQ(list.level(2, true), 1.0);
  EXPECT_EQ(list.level(1, true), 0.0);

  // A current row that is not selected has no pill target.
  list.item(2)->setSelected(false);
  list.kick();
  settle(list);
  EXPECT_EQ(list.level(2, true), 0.0);
}

TEST(GenreListGlide, RowsWithoutAnIdNeverGetALevel) {
  GenreList list;
  list.setItemDelegate(new RailDelegate(&list));
  list.resize(200, 120);
  add_row(list, QString(), QStringLiteral("nothing"));
  list.show();
  QApplication::processEvents();
  list.setCurrentRow(0);
  list.hover_row = 0;
  list.kick();
  settle(list);
  EXPECT_TRUE(list.hover_level.empty());
  EXPECT_TRUE(list.select_level.empty());
  EXPECT_EQ(list.level(0, true), 0.0);
  EXPECT_EQ(list._key(5), std::nullopt);
  EXPECT_EQ(list._key(-1), std::nullopt);
}

// ---- Drops --------------------------------------------------------------------------------------

std::unique_ptr<QMimeData> task_drag(const QByteArray& payload) {
  auto data = std::make_unique<QMimeData>();
  data->setData(task_card::TASK_MIME, payload);
  data->setText(QStringLiteral("a task title"));
  return data;
}

struct RailRows {
  RailRows() {
    rail.resize(224, 500);
    rail.set_genres({rail_test::genre("work", "Work"), rail_test::genre("home", "Home")}, std::nullopt, {});
    rail.show();
    QApplication::processEvents();
  }
  GenreList& list() { return *rail.list(); }
  QPoint centre(int row) { return list().visualItemRect(list().item(row)).center(); }
  QPoint below() { return QPoint(60, list().viewport()->height() - 4); }
  // Enter and move at `pos`; answers whether the move was accepted.
  bool drag(const QMimeData& data, QPoint pos) {
    QDragEnterEvent enter(pos, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list().viewport(), &enter);
    QDragMoveEvent move(pos, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list().viewport(), &move);
    return enter.isAccepted() && move.isAccepted();
  }
  bool drop(const QMimeData& data, QPoint pos) {
    QDropEvent event(QPointF(pos), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list().viewport(), &event);
    return event.isAccepted();
  }
  genre_rail::GenreRail rail;
};

TEST(GenreListDrops, TheMarkFollowsTheRowUnderATask) {
  RailRows r;
  const auto data = task_drag("task-1");
  EXPECT_TRUE(r.drag(*data, r.centre(1)));
  EXPECT_EQ(r.list().drop_row, 1);
  EXPECT_TRUE(r.drag(*data, r.centre(0)));
  EXPECT_EQ(r.list().drop_row, 0);
  // Over empty space: no row marked, yet still taken.
  EXPECT_TRUE(r.drag(*data, r.below()));
  EXPECT_EQ(r.list().drop_row, -1);
  r.drag(*data, r.centre(0));
  QDragLeaveEvent leave;
  QApplication::sendEvent(r.list().viewport(), &leave);
  EXPECT_EQ(r.list().drop_row, -1);
}

TEST(GenreListDrops, ADropOnARowIsReportedOnce) {
  RailRows r;
  int drop_row_then = 99;
  std::vector<std::pair<QString, QString>> got;
  QObject::connect(&r.rail, &views::GenreRailBase::task_dropped, [&](const QString& task, const QString& genre) {
    drop_row_then = r.list().drop_row;
    got.emplace_back(task, genre);
  });
  const auto data = task_drag(QStringLiteral("tâsk-1").toUtf8());
  r.drag(*data, r.centre(1));
  EXPECT_TRUE(r.drop(*data, r.centre(1)));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, QStringLiteral("tâsk-1"));
  EXPECT_EQ(got[0].second, QStringLiteral("home"));
  EXPECT_EQ(drop_row_then, -1);

  r.drag(*data, r.below());
  EXPECT_FALSE(r.drop(*data, r.below()));
  EXPECT_EQ(got.size(), 1u);
  EXPECT_EQ(r.list().drop_row, -1);
}

TEST(GenreListDrops, OtherDragsGoToTheListItself) {
  struct Case {
    const char* what;
    std::unique_ptr<QMimeData> data;
  };
  std::vector<Case> cases;
  auto text = std::make_unique<QMimeData>();
  text->setText(QStringLiteral("task-1"));
  cases.push_back({"plain text", std::move(text)});
  cases.push_back({"empty payload", task_drag("")});
  cases.push_back({"bad UTF-8", task_drag(QByteArray("\xff\xfe\x80", 3))});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RailRows r;
    QSignalSpy dropped(&r.rail, &views::GenreRailBase::task_dropped);
    // The list's own row move takes only its own drags: a foreign one is not accepted.
    EXPECT_FALSE(r.drag(*c.data, r.centre(0)));
    EXPECT_EQ(r.list().drop_row, -1);
    r.drop(*c.data, r.centre(0));
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_EQ(r.list().count(), 2);
  }
}

// ---- Row painting ---------------------------------------------------------------------------

class RailRowPaint : public look_test::LookTest {};

QColor alpha_of(QColor c, double a) {
  c.setAlphaF(static_cast<float>(a));
  return c;
}

// The strongest pixel of the name's box (x 40 to `right`).
QColor name_ink(const QImage& image, int right = 120) {
  QColor best(0, 0, 0, 0);
  for (int y = 8; y < 26; ++y)
    for (int x = 40; x < right; ++x)
      if (image.pixelColor(x, y).alpha() > best.alpha()) best = image.pixelColor(x, y);
  return best;
}

// The columns where anything is painted along the row's middle band.
std::pair<int, int> ink_span(const QImage& image, int from, int to) {
  int first = -1, last = -1;
  for (int x = from; x < to; ++x)
    for (int y = 6; y < 28; ++y)
      if (image.pixelColor(x, y).alpha() > 40) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST_F(RailRowPaint, SelectedAndDropLooks) {
  for (bool tahoe : {true, false}) {
    theme::set_tahoe(tahoe);
    const theme::ThemeTokens& t = theme::current_tokens();
    const QColor accent(t.accent);
    GenreList list;
    list.setItemDelegate(new RailDelegate(&list));
    add_row(list, "a", "Work", "#81C784");
    const QColor dot(0x81, 0xC7, 0x84);

    // Fully selected: fill 0.24, outline 0.42 over it, halo radius 8, dot radius 5 at (22, 17).
    list.select_level["a"] = 1.0;
    QImage image = paint_row(list, 0, true);
    EXPECT_TRUE(near_color(image.pixelColor(150, 17), alpha_of(accent, 0.24), 5));
    EXPECT_NEAR(image.pixelColor(150, 1).alpha(), (0.42 + 0.24 * 0.58) * 255, 3);
    EXPECT_TRUE(near_color(image.pixelColor(22, 17), dot, 2));
    EXPECT_TRUE(near_color(image.pixelColor(22, 17 - 3), dot, 2));   // inside the dot
    EXPECT_NEAR(image.pixelColor(22 + 6, 17).alpha(), (0.3 + 0.24 * 0.7) * 255, 3);  // the halo
    EXPECT_NEAR(image.pixelColor(22 + 9, 17).alpha(), 0.24 * 255, 2);  // beyond the halo
    EXPECT_TRUE(near_color(name_ink(image), QColor(t.text), 8));

    // The drop row: the strong pill whatever the levels, no wash, the name bright.
    list.select_level.clear();
    list.hover_level["a"] = 1.0;
    list.drop_row = 0;
    image = paint_row(list, 0, false);
    EXPECT_TRUE(near_color(image.pixelColor(150, 17), alpha_of(accent, 0.3), 5));
    EXPECT_NEAR(image.pixelColor(150, 1).alpha(), (0.75 + 0.3 * 0.25) * 255, 3);
    EXPECT_NEAR(image.pixelColor(22 + 6, 17).alpha(), 0.3 * 255, 2);  // no halo when not selected
    EXPECT_TRUE(near_color(name_ink(image), QColor(t.text), 8));
  }
}

TEST_F(RailRowPaint, WashFollowsHoverAndSelection) {
  GenreList list;
  list.setItemDelegate(new RailDelegate(&list));
  add_row(list, "a", "Work");
  struct Case {
    double hov, sel;
    int wash;  // of 255, 0 for none
  };
  const Case cases[] = {{1.0, 0.0, 20}, {0.5, 0.0, 10}, {0.01, 0.0, 0}, {0.011, 0.0, 0}, {1.0, 0.5, 10},
                        {1.0, 0.99, 0}, {0.25, 0.0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hov << " " << c.sel);
    list.hover_level["a"] = c.hov;
    if (c.sel > 0) list.select_level["a"] = c.sel;
    else list.select_level.clear();
    const QImage image = paint_row(list, 0, false);
    list.hover_level.clear();
    const QImage without = paint_row(list, 0, false);
    const QColor with_wash = image.pixelColor(150, 17);
    const QColor base = without.pixelColor(150, 17);
    // White at `wash` laid over what the pill alone paints.
    const double a = c.wash / 255.0;
    const double base_a = base.alphaF();
    EXPECT_NEAR(with_wash.alphaF(), a + base_a * (1 - a), 1.5 / 255);
    if (c.sel == 0) {
      EXPECT_EQ(base.alpha(), 0);
    } else {
      EXPECT_NEAR(base.alphaF(), 0.24 * c.sel, 1.5 / 255);
    }
  }
}

TEST_F(RailRowPaint, NameBrightensAboveFourTenths) {
  const theme::ThemeTokens& t = theme::current_tokens();
  GenreList list;
  list.setItemDelegate(new RailDelegate(&list));
  add_row(list, "a", "Work");
  list.hover_level["a"] = 0.4;
  EXPECT_TRUE(near_color(name_ink(paint_row(list, 0, false)), QColor(t.text_muted), 10));
  list.hover_level["a"] = 0.41;
  EXPECT_TRUE(near_color(name_ink(paint_row(list, 0, false)), QColor(t.text), 10));
}

TEST_F(RailRowPaint, MenuRingAndArrivalOpacity) {
  GenreList list;
  list.setItemDelegate(new RailDelegate(&list));
  add_row(list, "a", "Work");
  const QColor accent(theme::current_tokens().accent);
  list.menu_row = 0;
  QImage image = paint_row(list, 0, false);
  EXPECT_TRUE(near_color(image.pixelColor(150, 1), accent, 30));  // the 1.8 px ring on the top edge
  EXPECT_NEAR(image.pixelColor(150, 17).alpha(), 0.08 * 255, 2);   // its wash inside
  list.menu_row = -1;

  // An arrival below p 0.15 hides dot and name; from 0.45 they are whole.
  list.arrival = std::make_pair(QStringLiteral("a"), 0.1);
  image = paint_row(list, 0, false);
  EXPECT_EQ(image.pixelColor(22, 17).alpha(), 0);
  EXPECT_EQ(name_ink(image).alpha(), 0);
  list.arrival = std::make_pair(QStringLiteral("a"), 0.6);
  image = paint_row(list, 0, false);
  EXPECT_EQ(image.pixelColor(22, 17).alpha(), 255);
  EXPECT_GT(name_ink(image).alpha(), 200);
  // Another list's arrival leaves the row alone.
  list.arrival = std::make_pair(QStringLiteral("b"), 0.1);
  EXPECT_EQ(paint_row(list, 0, false), (list.arrival.reset(), paint_row(list, 0, false)));
}

TEST_F(RailRowPaint, CountNameAndMarker) {
  const theme::ThemeTokens& t = theme::current_tokens();
  GenreList list;
  list.setItemDelegate(new RailDelegate(&list));
  add_row(list, "a", "Work", "#81C784", 0);
  add_row(list, "b", "Work", "#81C784", 7);
  add_row(list, "c", QString(200, QChar('W')), "#81C784", 12);
  add_row(list, "d", QStringLiteral("R&D <b>x</b>"));
  add_row(list, QString(), QStringLiteral("All"));
  add_row(list, "f", "Work", "not-a-colour");

  // A count of 0 draws nothing at the right; 7 does, in text_dim, ending 12 px in from r's right.
  const QImage none = paint_row(list, 0, false);
  EXPECT_EQ(ink_span(none, 120, 200).first, -1);
  const QImage seven = paint_row(list, 1, false);
  const auto [first, last] = ink_span(seven, 120, 200);
  ASSERT_GE(first, 0);
  EXPECT_LE(last, 186);
  EXPECT_GE(last, 180);

  // A long name is elided and stops 8 px before the count.
  const QImage long_name = paint_row(list, 2, false);
  QFont count_font(list.font());
  count_font.setPixelSize(12);
  count_font.setWeight(QFont::Medium);
  const int w = QFontMetrics(count_font).horizontalAdvance(QStringLiteral("12"));
  const auto [name_first, name_last] = ink_span(long_name, 38, 186 - w - 1);
  EXPECT_EQ(name_first, 40);
  EXPECT_LT(name_last, 186 - w - 8 + 1);
  EXPECT_GT(name_last, 186 - w - 8 - 15);  // the ellipsis reaches near the end

  // Drawn as written: no markup, no mnemonic.
  QFont name_font(list.font());
  name_font.setPixelSize(15);
  name_font.setWeight(QFont::Medium);
  const QFontMetrics m(name_font);
  const auto [d_first, d_last] = ink_span(paint_row(list, 3, false), 38, 200);
  EXPECT_NEAR(d_last - d_first, m.horizontalAdvance(QStringLiteral("R&D <b>x</b>")), 6);
  EXPECT_GT(d_last - d_first, m.horizontalAdvance(QStringLiteral("RD x")) + 20);

  // No list id: the grid glyph in text_muted, accent when selected; no dot at the centre.
  const QImage glyph = paint_row(list, 4, false);
  EXPECT_TRUE(near_color(glyph.pixelColor(19, 14), QColor(t.text_muted), 3));
  EXPECT_TRUE(near_color(glyph.pixelColor(25, 20), QColor(t.text_muted), 3));
  EXPECT_TRUE(near_color(paint_row(list, 4, true).pixelColor(19, 14), QColor(t.accent), 3));
  EXPECT_TRUE(near_color(paint_row(list, 0, false).pixelColor(19, 14), QColor(0x81, 0xC7, 0x84), 3));

  // A colour that does not read paints in the accent.
  EXPECT_TRUE(near_color(paint_row(list, 5, false).pixelColor(22, 17), QColor(t.accent), 2));
}

// A name the row cuts with "…" shows whole in its tooltip, as plain text; one that fits, beside
// its count or not, offers none and the hover goes on.
TEST(RailRowTip, ACutNameShowsWholeInItsTooltip) {
  Rows rows;
  GenreList& list = rows.list;
  const QString name = QStringLiteral("Household chores and weekly <b>errands</b>");
  add_row(list, "d", name, "#81C784", 12);
  add_row(list, "e", "Home", "#81C784", 12);
  QApplication::processEvents();
  const auto hover = [&](int row) {
    const QPoint at = rows.centre(row);
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &help);
    return help.isAccepted();
  };
  EXPECT_TRUE(hover(3));
  EXPECT_EQ(QToolTip::text(), plain::plain_tooltip(name));
  QToolTip::hideText();
  EXPECT_FALSE(hover(4));
  EXPECT_FALSE(hover(0));
  // Whole at a wider rail: no tooltip there either.
  list.resize(600, 200);
  QApplication::processEvents();
  EXPECT_FALSE(hover(3));
}

TEST(RailDelegateSize, HeightFromTheItemOrTheRow) {
  GenreList list;
  RailDelegate delegate(&list);
  auto* item = add_row(list, "a", "Work");
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 180, 10);
  const QModelIndex index = list.model()->index(0, 0);
  const std::pair<QVariant, int> cases[] = {
      {QSize(0, 1), 1}, {QSize(0, 21), 21}, {QSize(), 34}, {QSize(50, 0), 34}, {QVariant(), 34}};
  for (const auto& [hint, height] : cases) {
    item->setData(Qt::SizeHintRole, hint);
    EXPECT_EQ(delegate.sizeHint(option, index), QSize(180, height)) << height;
  }
}

TEST(RailDelegateParent, AnotherParentGivesTheDefaults) {
  // The pill follows the view's selection alone; nothing else is read.
  QListWidget plain;
  plain.setItemDelegate(new RailDelegate(&plain));
  auto* item = new QListWidgetItem(QStringLiteral("Work"));
  item->setData(genre_rail::ROLE_ID, QStringLiteral("a"));
  plain.addItem(item);
  QImage image(200, 34, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 200, 34);
  option.state = QStyle::State_Selected;
  {
    QPainter p(&image);
    plain.itemDelegate()->paint(&p, option, plain.model()->index(0, 0));
  }
  EXPECT_NEAR(image.pixelColor(150, 17).alpha(), 0.24 * 255, 2);
}

}  // namespace
