/*
 * Tests one board column on its own: what each mode shows, how the header treats names and
 * colours, how drags start and land, and how the column paints. Most tests build the column from
 * the support code's parts, whose list and composer record what they were given, and the cards
 * test puts a real task list in. Mouse and drag events are made by hand and passed straight to the
 * column. The theme and the look belong to the whole application, so tests that depend on them
 * apply them first, and the border test ends by setting the glass look again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QHBoxLayout>
#include <functional>

#include "look/theme.h"
#include "tests/views/tasks/board_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/tasks/board_plan.h"
#include "views/tasks/genre_drag.h"
#include "views/tasks/task_card_text.h"
#include "views/tasks/task_list_view.h"
#include "widgets/overview.h"
#include "widgets/plain.h"

namespace {

using board::GenreColumn;
using board_test::genre;
using board_test::parts;

// The cases run in turn on one column, so each mode must also undo what the one before it set:
// "list" comes once after "adaptive" and once after "board", and the badges go away and come back.
TEST(GenreColumnModes, EachModeShowsItsHeaderWidthAndFit) {
  struct Case {
    const char* mode;
    bool badges;
    int min_width;
    bool fit;
    // What mode() answers afterwards; it differs from the name given only for "grid".
    const char* reported;
  };
  const std::vector<Case> cases = {
      {"adaptive", true, 240, false, "adaptive"}, {"list", true, 250, true, "list"},
      {"board", false, 250, false, "board"},      {"list", true, 250, true, "list"},
      {"grid", false, 250, false, "board"},  // unknown names are the board
  };
  GenreColumn column(genre("A"), parts());
  EXPECT_EQ(column.mode(), "board");
  EXPECT_EQ(column.count(), 0);
  EXPECT_FALSE(column.fit());
  for (const auto& c : cases) {
    column.set_mode(c.mode);
    EXPECT_EQ(column.mode(), c.reported) << c.mode;
    // The column is never shown, so isVisible() would be false in each case. isVisibleTo() asks
    // whether the badge would show if the column did.
    EXPECT_EQ(column.dot()->isVisibleTo(&column), c.badges) << c.mode;
    EXPECT_EQ(column.count_label()->isVisibleTo(&column), c.badges) << c.mode;
    EXPECT_EQ(column.minimumWidth(), c.min_width) << c.mode;
    EXPECT_EQ(column.fit(), c.fit) << c.mode;
    EXPECT_EQ(column.sizePolicy().verticalPolicy(), c.fit ? QSizePolicy::Fixed : QSizePolicy::Expanding) << c.mode;
  }
}

TEST(GenreColumnModes, FittedListIsAsTallAsItsContent) {
  GenreColumn column(genre("A"), parts());
  column.resize(300, 600);
  column.set_mode("list");
  QWidget* content = column.tasks()->widget();
  // A content whose height depends on its width is measured at the viewport's width, the room it
  // really gets. Qt answers -1 for a height it has no hint for, hence the floor of 0.
  const int want = std::max(0, content->hasHeightForWidth()
                                   ? content->heightForWidth(column.tasks()->viewport()->width())
                                   : content->sizeHint().height());
  // Equal minimum and maximum pin the height, so the fitted list neither scrolls nor stretches.
  EXPECT_EQ(column.tasks()->minimumHeight(), want);
  EXPECT_EQ(column.tasks()->maximumHeight(), want);
  // Leaving "list" has to lift both limits, or the list would keep its fitted height in the board.
  column.set_mode("board");
  EXPECT_EQ(column.tasks()->minimumHeight(), 0);
  EXPECT_EQ(column.tasks()->maximumHeight(), board::LIST_HEIGHT_MAX);
}

TEST(GenreColumnHeader, UntrustedTextStaysText) {
  // Pasted into a style sheet, this text would close its rule and open one for QLabel.
  auto g = genre("A", "red; } QLabel { background: url(x)");
  g.name = "<b>bold</b>";
  GenreColumn column(g, parts());
  // text() gives the same string back in either format, so only the format tells that the tags are
  // shown and not rendered.
  EXPECT_EQ(column.title()->textFormat(), Qt::PlainText);
  EXPECT_EQ(column.title()->text(), QStringLiteral("<b>bold</b>"));
  // The colour text is read as a colour and painted; it never reaches a style sheet.
  EXPECT_TRUE(column.dot()->styleSheet().isEmpty());
  column.set_genre(genre("A", "#1E88E5"));
  EXPECT_EQ(column.dot()->color(), QColor("#1e88e5"));
  // The dot is round: its middle has the list's colour, and its corner pixel stays transparent.
  const QImage dot = widget_test::paint(*column.dot());
  EXPECT_EQ(dot.pixelColor(5, 5), QColor("#1e88e5"));
  EXPECT_EQ(dot.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(board_test::composer_of(&column)->genre_id, std::optional<std::string>("A"));
  EXPECT_TRUE(board_test::composer_of(&column)->lock_list);
}

// A name longer than the column's header ends in "…" and shows whole in its tooltip, as the
// sidebar's row cuts it; a name that fits shows whole, with no tooltip; in each mode, in the
// title's own font.
TEST(GenreColumnHeader, ALongNameIsCutWithAnEllipsisAndWholeInItsTooltip) {
  theme::apply_theme(qApp);
  const std::string long_name = "Household chores and weekly errands for the whole family";
  for (const char* mode : {"board", "adaptive", "list"}) {
    SCOPED_TRACE(mode);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* column = new GenreColumn(genre("A"), parts());
    row->addWidget(column);
    column->set_mode(mode);
    window.resize(board::BOARD_MIN_WIDTH + 24, 500);
    window.show();
    // The title has its real width only after the layout has run, and the cut depends on that
    // width.
    QApplication::processEvents();
    ElidedLabel* title = column->title();
    ASSERT_EQ(title->font().pixelSize(), 17);
    EXPECT_EQ(title->shown(), "List A");
    EXPECT_TRUE(title->tip().isEmpty());
    auto g = genre("A");
    g.name = long_name;
    column->set_genre(g);
    QApplication::processEvents();
    // Makes sure the name really is too long here; otherwise the checks on the cut text would
    // prove nothing.
    EXPECT_GT(title->whole_width(), title->width());
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->shown()), title->width());
    EXPECT_TRUE(title->shown().endsWith(QChar(0x2026))) << title->shown().toStdString();
    EXPECT_EQ(title->tip(), plain::plain_tooltip(QString::fromStdString(long_name)));
    EXPECT_LE(column->width(), window.width()) << "the name never widens its column";
  }
}

TEST(GenreColumnHeader, AColourThatDoesNotReadAsOneGivesTheAccentDot) {
  const QColor accent(theme::colors().TODAY);
  // Style sheet notation such as rgba(...) counts as unreadable too, and gets the accent just as
  // plain words do.
  const struct {
    const char* stored;
    QColor shown;
  } cases[] = {{"#1E88E5", QColor("#1e88e5")}, {"", accent}, {"not a colour", accent}, {"rgba(1, 2, 3, 0.5)", accent}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    GenreColumn column(genre("A", c.stored), parts());
    EXPECT_EQ(column.dot()->grab().toImage().pixelColor(5, 5), c.shown);
  }
}

// The title arms a list drag on a left press and starts it at the platform's drag distance.
bool move_starts_drag(GenreColumn& column, Qt::MouseButton button, int distance, bool release_first) {
  QLabel* title = column.title();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button, button, Qt::NoModifier);
  // The column watches its title through an event filter, so calling the filter directly stands
  // for a real press on the title.
  column.eventFilter(title, &press);
  if (release_first) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), button, Qt::NoButton, Qt::NoModifier);
    column.eventFilter(title, &release);
  }
  // The pointer moves along x only, so the path is exactly `distance` long however it is measured:
  // a distance of 10 goes from (5, 5) to (15, 5).
  const QPointF to(5 + distance, 5);
  // As in Qt's own move events, no button caused the move, and the held one is given in the list
  // of pressed buttons.
  QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, button, Qt::NoModifier);
  // True means the filter consumed the move, which it does when the move starts the drag.
  return column.eventFilter(title, &move);
}

// The limit is inclusive: d - 1 does nothing and d starts the drag. The right button and a
// released left one stay without effect even at ten times the distance. Each call begins with its
// own press, so nothing carries over from the call before.
TEST(GenreColumnHeader, DragStartsAtExactlyTheStartDistance) {
  GenreColumn column(genre("A"), parts());
  const int d = QApplication::startDragDistance();
  EXPECT_FALSE(move_starts_drag(column, Qt::LeftButton, d - 1, false));
  EXPECT_TRUE(move_starts_drag(column, Qt::LeftButton, d, false));
  EXPECT_FALSE(move_starts_drag(column, Qt::RightButton, 10 * d, false));
  EXPECT_FALSE(move_starts_drag(column, Qt::LeftButton, 10 * d, true));
  // After a drag the header is disarmed.
  EXPECT_TRUE(move_starts_drag(column, Qt::LeftButton, d, false));
  // No press comes before this move. It lies 45 px from the last press with the left button still
  // held, so a header that was still armed would start a second drag at the usual distance.
  QMouseEvent move(QEvent::MouseMove, QPointF(50, 5), QPointF(50, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  EXPECT_FALSE(column.eventFilter(column.title(), &move));
}

// A refresh inside the drag's own loop may delete the column; the header touches nothing after.
class ColumnEndedByItsDrag : public GenreColumn {
 public:
  using GenreColumn::GenreColumn;
  // Points to a function the test owns. Held by value, the function would be destroyed together
  // with the column while it was still running.
  std::function<void()>* during_drag = nullptr;

 protected:
  // The base's drag runs first, then the hook, which may delete this object. Nothing here may
  // touch a member after that call, and neither may the event filter that called this.
  void _start_genre_drag() override {
    GenreColumn::_start_genre_drag();
    (*during_drag)();
  }
};

TEST(GenreColumnHeader, ColumnDeletedDuringItsDrag) {
  auto* column = new ColumnEndedByItsDrag(genre("A"), parts());
  // Becomes null when the column is destroyed, so it can be asked after the plain pointer has gone
  // stale.
  QPointer<GenreColumn> alive(column);
  std::function<void()> end = [&] { delete column; };
  column->during_drag = &end;
  EXPECT_TRUE(move_starts_drag(*column, Qt::LeftButton, QApplication::startDragDistance(), false));
  EXPECT_TRUE(alive.isNull());
}

TEST(GenreDrag, CarriesOnlyTheListIdAndASmallPicture) {
  std::unique_ptr<QMimeData> data(genre_drag::drag_data("lïst-1"));
  EXPECT_EQ(data->formats(), QStringList{QString::fromLatin1(board::GENRE_MIME)});
  // The id travels as UTF-8: "ï" takes the two bytes c3 af, so six characters become seven bytes.
  EXPECT_EQ(data->data(QString::fromLatin1(board::GENRE_MIME)), QByteArray("l\xc3\xafst-1"));
  EXPECT_FALSE(data->hasText());

  for (int width : {200, 220, 600}) {
    QWidget widget;
    widget.resize(width, 300);
    QDrag* drag = genre_drag::make_drag(&widget, "A");
    const int expect = std::min(width, genre_drag::MAX_IMAGE_WIDTH);
    EXPECT_EQ(drag->pixmap().width(), expect) << width;
    // The picture hangs centred under the pointer, so x is half the picture's width after the
    // limit, not half the widget's.
    EXPECT_EQ(drag->hotSpot(), QPoint(expect / 2, 24)) << width;
  }
}

// Sends a drag of `data` over the column and drops it; answers whether each step was accepted.
struct DragSteps {
  bool enter, move, drop;
  // The column's "dropTarget" property, which its painting follows: read once during the drag and
  // once after it ended.
  QString look_while_over, look_after;
};

DragSteps drag_over(GenreColumn& column, QMimeData& data, bool drop = true) {
  // Zeroed, so `drop` stays false when the drag leaves without dropping.
  DragSteps steps{};
  const QPoint at(20, 20);
  // The enter must come first, as Qt passes the later drag events to the widget that accepted it.
  QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&column, &enter);
  steps.enter = enter.isAccepted();
  QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&column, &move);
  steps.move = move.isAccepted();
  // Read before the drop or the leave, since either one ends the look.
  steps.look_while_over = column.property("dropTarget").toString();
  if (drop) {
    QDropEvent dropped(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&column, &dropped);
    steps.drop = dropped.isAccepted();
  } else {
    QDragLeaveEvent leave;
    QApplication::sendEvent(&column, &leave);
  }
  steps.look_after = column.property("dropTarget").toString();
  return steps;
}

TEST(GenreColumnDrops, TasksAndListsBecomeRequests) {
  GenreColumn column(genre("A"), parts());
  QSignalSpy moves(&column, &GenreColumn::move_requested);
  QSignalSpy reorders(&column, &GenreColumn::reorder_drag);

  QMimeData task;
  task.setData(task_card::TASK_MIME, "t1");
  auto steps = drag_over(column, task);
  EXPECT_TRUE(steps.enter && steps.move && steps.drop);
  EXPECT_EQ(steps.look_while_over, "true");
  EXPECT_EQ(steps.look_after, "false");
  ASSERT_EQ(moves.count(), 1);
  // The task's id comes first, then the id of the list it was dropped on.
  EXPECT_EQ(moves[0], (QVariantList{QStringLiteral("t1"), QStringLiteral("A")}));

  // Data with both kinds counts as a list: one reorder is asked for, and the count of moves stays
  // at the 1 from the drop before.
  QMimeData both;
  both.setData(task_card::TASK_MIME, "t1");
  both.setData(board::GENRE_MIME, "B");
  steps = drag_over(column, both);
  EXPECT_TRUE(steps.drop);
  ASSERT_EQ(reorders.count(), 1);
  EXPECT_EQ(reorders[0][0].toString(), "B");
  EXPECT_EQ(moves.count(), 1);

  // A drag that leaves without dropping must clear the look as well.
  QMimeData list;
  list.setData(board::GENRE_MIME, "A");
  steps = drag_over(column, list, false);
  EXPECT_EQ(steps.look_while_over, "true");
  EXPECT_EQ(steps.look_after, "false");
}

TEST(GenreColumnDrops, RefusesOtherKindsAndBrokenIds) {
  GenreColumn column(genre("A"), parts());
  QSignalSpy moves(&column, &GenreColumn::move_requested);
  QSignalSpy reorders(&column, &GenreColumn::reorder_drag);

  QMimeData text;
  text.setText("t1");
  auto steps = drag_over(column, text);
  EXPECT_FALSE(steps.enter || steps.move || steps.drop);
  EXPECT_EQ(steps.look_while_over, "");  // never shown

  for (const char* type : {task_card::TASK_MIME, board::GENRE_MIME}) {
    QMimeData broken;
    // These two bytes are not valid UTF-8. The format is one the column takes, so only reading the
    // id can refuse the drop, and the look must be cleared all the same.
    broken.setData(type, QByteArray("\xff\xfe", 2));
    steps = drag_over(column, broken);
    EXPECT_FALSE(steps.drop) << type;
    EXPECT_EQ(steps.look_after, "false") << type;
  }
  EXPECT_EQ(moves.count(), 0);
  EXPECT_EQ(reorders.count(), 0);
}

// The list colour's border: red at the left edge, on the glass look's round corner or the
// minimal look's tighter one, and gone while the drop look shows.
TEST(GenreColumnPaint, BorderInTheListColour) {
  // The border is translucent, so exact red cannot be expected: red has to lead both other
  // channels by more than 40.
  auto reddish = [](QRgb p) { return qAlpha(p) > 0 && qRed(p) > qGreen(p) + 40 && qRed(p) > qBlue(p) + 40; };
  for (bool tahoe : {true, false}) {
    theme::set_tahoe(tahoe);
    theme::apply_theme(qApp);
    GenreColumn column(genre("A", "#ff0000"), parts());
    column.resize(300, 400);
    auto render = [&] {
      QImage image(column.size(), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      column.render(&image);
      return image;
    };
    // Radius r - 0.5 around a rect inset by 1: the arc's 45° point lies 1 + (r - 0.5)(1 - 1/√2) in.
    const int corner_in = tahoe ? 8 : 4;
    // The offset follows from the formula above: a radius of 24, for example, gives 1 + 23.5 ×
    // 0.293, about 7.9, so the arc crosses the diagonal near pixel 8.
    QImage image = render();
    // Half way down the 400 px height, clear of both corners.
    EXPECT_TRUE(reddish(image.pixel(1, 200))) << tahoe;
    EXPECT_TRUE(reddish(image.pixel(corner_in, corner_in))) << tahoe;
    if (tahoe) {
      // On the glass look this pixel lies outside the rounder arc; on the minimal look the border
      // runs through it. That tells the two corners apart.
      EXPECT_FALSE(reddish(image.pixel(4, 4)));
    }
    // α 150 over the panel: not full red.
    EXPECT_LT(qRed(image.pixel(1, 200)), 250) << tahoe;

    // Setting the property is enough to switch the look, without a drag.
    column.setProperty("dropTarget", QStringLiteral("true"));
    image = render();
    EXPECT_FALSE(reddish(image.pixel(1, 200))) << tahoe;
    EXPECT_FALSE(reddish(image.pixel(corner_in, corner_in))) << tahoe;
  }
  // The look outlives this test, so the glass one is set again for whatever runs next.
  theme::set_tahoe(true);
  theme::apply_theme(qApp);
}

// The header takes the theme from the application's sheet, and the cards keep theirs: they
// paint in the colours of the moment.
QImage paint_part(GenreColumn& column, const QRegion& part) {
  // As large as the whole column even for a small part, so both paintings can be compared at the
  // same x and y.
  QImage image(column.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // The region's top left lands at the offset given: where it stands in the column.
  column.render(&image, part.boundingRect().topLeft(), part, QWidget::DrawChildren);
  return image;
}

// A part of a column repainted alone (a card's hover) skips the outline only where the outline
// cannot reach: near the edges and in the corners it is painted as the whole painting has it.
TEST(GenreColumnPaint, APartRepaintedAloneShowsWhatTheWholePaintingShowsThere) {
  theme::apply_theme(qApp);
  GenreColumn column(genre("A"), parts());
  column.resize(260, 400);
  const QImage whole = paint_part(column, column.rect());
  const QRect all = column.rect();
  // One part lies well inside, the others near an edge, in a corner or almost over everything.
  // QRect's right() is the last pixel inside, 259 for a width of 260, so the part at right() - 22
  // covers x from 237 to 256.
  for (const QRect part : {QRect(20, 120, 200, 60), QRect(2, 150, 20, 10), QRect(all.right() - 22, 150, 20, 10),
                           QRect(4, 4, 8, 8), QRect(all.right() - 12, all.bottom() - 12, 8, 8),
                           QRect(30, all.bottom() - 3, 40, 3), QRect(3, 3, all.width() - 6, all.height() - 6)}) {
    SCOPED_TRACE(testing::Message() << part.x() << "," << part.y() << " " << part.width() << "x" << part.height());
    const QImage piece = paint_part(column, part);
    // The bounds are inclusive because right() and bottom() are. The first differing pixel ends
    // the test, which spares thousands of repeated failures.
    for (int y = part.top(); y <= part.bottom(); ++y)
      for (int x = part.left(); x <= part.right(); ++x)
        ASSERT_EQ(piece.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
  }
}

TEST(GenreColumnTheme, TheHeaderFollowsTheThemeAndTheCardsStay) {
  theme::apply_theme(qApp, QStringLiteral("ember"));
  GenreColumn column(genre("A"), parts());
  column.set_mode("list");
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  // Taken after the application's theme changed and before the column's own call, so only what
  // that call does to the list is counted.
  const int before = board_test::list_of(&column)->invalidations;
  column.apply_theme();
  // A widget that was never shown gets the application sheet's font and colours only once it is
  // polished.
  column.title()->ensurePolished();
  EXPECT_TRUE(column.title()->styleSheet().isEmpty());
  EXPECT_EQ(column.title()->palette().color(QPalette::WindowText), QColor(theme::colors().TEXT));
  EXPECT_EQ(column.count_label()->palette().color(QPalette::WindowText), QColor(theme::colors().TEXT_DIM));
  EXPECT_EQ(column.title()->font().pixelSize(), 17);
  EXPECT_EQ(column.title()->font().weight(), QFont::Bold);
  EXPECT_EQ(board_test::list_of(&column)->invalidations, before);
  // The composer is told of the theme exactly once.
  EXPECT_EQ(board_test::composer_of(&column)->themes, 1);
}

}  // namespace

namespace {

// Cards end where the composer does in every column, whether its list scrolls or not: the bar
// lies over the column's margin and its strip stays free while it is away.
TEST(GenreColumnCards, AsWideAsTheComposerWhetherTheListScrollsOrNot) {
  theme::apply_theme(qApp);
  const board::ColumnParts real{[] { return new task_list::TaskListView; },
                                [] { return new board_test::OpeningComposer; }};
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* few = new GenreColumn(genre("A"), real);
  auto* many = new GenreColumn(genre("B"), real);
  row->addWidget(few);
  row->addWidget(many);
  window.resize(700, 500);
  window.show();
  // One card fits into the 500 px window and forty do not, so just the second column scrolls.
  few->set_tasks(board_test::tasks_in("A", 1), false);
  many->set_tasks(board_test::tasks_in("B", 40), false);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  // Without one column of each kind, the comparison below would say nothing about the bar.
  ASSERT_TRUE(many->tasks()->verticalScrollBar()->isVisible());
  ASSERT_FALSE(few->tasks()->verticalScrollBar()->isVisible());
  for (GenreColumn* column : {few, many}) {
    // The cast holds because `real` makes each column's list a TaskListView.
    auto* list = static_cast<task_list::TaskListView*>(column->tasks());
    TaskCard* card = list->card_for(column == few ? "A-0" : "B-0");
    ASSERT_TRUE(card);
    // Card and composer have different parents, so both right edges are mapped into the column's
    // coordinates before they are compared.
    const int card_right = card->mapTo(column, QPoint(card->width(), 0)).x();
    const int composer_right = column->composer()->mapTo(column, QPoint(column->composer()->width(), 0)).x();
    EXPECT_EQ(card_right, composer_right) << column->genre().id;
    // The bar, where there is one, stays inside the column's own margin.
    QScrollBar* bar = list->verticalScrollBar();
    if (bar->isVisible()) {
      EXPECT_LE(bar->mapTo(column, QPoint(bar->width(), 0)).x(), column->width());
    }
  }
}

}  // namespace
