// The flow layout's walk, sizes and item bookkeeping, without a window.
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include "widgets/controls.h"

namespace {

// A layout item of a fixed size that can report itself empty, as a hidden widget does.
class Box : public QLayoutItem {
 public:
  Box(int w, int h, bool empty = false) : size_(w, h), empty_(empty) {}
  QSize sizeHint() const override { return size_; }
  QSize minimumSize() const override { return size_; }
  QSize maximumSize() const override { return size_; }
  Qt::Orientations expandingDirections() const override { return {}; }
  // Only records the rectangle, so a test can read where the layout put the item.
  void setGeometry(const QRect& r) override { geometry_ = r; }
  QRect geometry() const override { return geometry_; }
  bool isEmpty() const override { return empty_; }

 private:
  QSize size_;
  bool empty_;
  QRect geometry_;
};

TEST(FlowLayout, WrapsAtTheRightEdge) {
  FlowLayout flow;
  auto* a = new Box(45, 10);
  auto* b = new Box(45, 10);
  auto* c = new Box(10, 10);
  for (Box* box : {a, b, c}) flow.addItem(box);
  flow.setGeometry(QRect(0, 0, 100, 100));
  EXPECT_EQ(a->geometry(), QRect(0, 0, 45, 10));
  // The default gap across is 10, so 45 + 10 + 45 fills the 100 exactly. Only an item going past
  // the edge wraps.
  EXPECT_EQ(b->geometry(), QRect(55, 0, 45, 10)) << "ends exactly on the edge and stays";
  // The second line starts below the first one's height of 10 and a gap of 2; with its own 10 that
  // makes the 22 below.
  EXPECT_EQ(c->geometry(), QRect(0, 12, 10, 10));
  EXPECT_EQ(flow.heightForWidth(100), 22);
}

TEST(FlowLayout, LineHeightsAndGaps) {
  FlowLayout flow;
  flow.addItem(new Box(40, 20));
  flow.addItem(new Box(40, 30));
  auto* next = new Box(40, 24);
  flow.addItem(next);
  flow.setGeometry(QRect(0, 0, 100, 0));
  // The tallest item sets the line's height: 30 + 2 = 32, and the last line's 24 brings the total
  // to 56.
  EXPECT_EQ(next->geometry().top(), 32);
  EXPECT_EQ(flow.heightForWidth(100), 56);
  flow.setContentsMargins(3, 4, 5, 6);
  // The side margins take 8 of the 108, leaving the same 100 to wrap in; top and bottom add 10 to
  // the 56.
  EXPECT_EQ(flow.heightForWidth(108), 66);
  // The minimum is the largest item plus the margins, since each item may end up on a line of its
  // own.
  EXPECT_EQ(flow.minimumSize(), QSize(40 + 8, 30 + 10));
}

TEST(FlowLayout, AWideItemTakesItsOwnLine) {
  FlowLayout flow;
  auto* wide = new Box(150, 10);
  auto* after = new Box(10, 10);
  flow.addItem(wide);
  flow.addItem(after);
  // An item that starts a line is never wrapped, however wide, so no empty line appears above it.
  flow.setGeometry(QRect(0, 0, 100, 0));
  EXPECT_EQ(wide->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(after->geometry().topLeft(), QPoint(0, 12));
}

TEST(FlowLayout, EmptyAndHiddenItems) {
  FlowLayout flow;
  EXPECT_EQ(flow.minimumSize(), QSize(-1, -1));
  EXPECT_EQ(flow.sizeHint(), QSize(-1, -1));
  EXPECT_EQ(flow.heightForWidth(200), 0);
  EXPECT_TRUE(flow.hasHeightForWidth());
  EXPECT_EQ(flow.expandingDirections(), Qt::Orientations());

  auto* hidden = new Box(80, 40, true);
  auto* shown = new Box(20, 10);
  flow.addItem(hidden);
  flow.addItem(shown);
  EXPECT_EQ(flow.count(), 2);
  EXPECT_EQ(flow.itemAt(0), hidden);
  flow.setGeometry(QRect(0, 0, 100, 0));
  EXPECT_EQ(shown->geometry().topLeft(), QPoint(0, 0)) << "no room and no gap for the hidden one";
  EXPECT_EQ(flow.heightForWidth(100), 10);
  EXPECT_EQ(flow.minimumSize(), QSize(80, 40)) << "the hidden one still counts here";

  // An index out of range gives null and leaves the items alone, as Qt expects of a layout: its
  // own loops stop at the first null.
  EXPECT_EQ(flow.itemAt(-1), nullptr);
  EXPECT_EQ(flow.itemAt(2), nullptr);
  EXPECT_EQ(flow.takeAt(-1), nullptr);
  EXPECT_EQ(flow.takeAt(flow.count()), nullptr);
  EXPECT_EQ(flow.count(), 2);
  QLayoutItem* taken = flow.takeAt(0);
  EXPECT_EQ(taken, hidden);
  EXPECT_EQ(flow.count(), 1);
  // takeAt hands the item over to the caller, while the one still in the layout is left for the
  // layout to delete.
  delete taken;
}

TEST(FlowLayout, HiddenWidgetTakesNoRoomAndTheLayoutDeletesItsItems) {
  QWidget host;
  auto* flow = new FlowLayout(&host, 6, 6);
  auto* a = new QWidget(&host);
  auto* b = new QWidget(&host);
  a->setFixedSize(30, 10);
  b->setFixedSize(30, 10);
  flow->addWidget(a);
  flow->addWidget(b);
  b->show();  // not shown yet with its parent, a widget counts as hidden
  a->hide();
  EXPECT_EQ(flow->count(), 2);
  flow->setGeometry(QRect(0, 0, 100, 0));
  // The hidden widget comes first, so its neighbour at the origin shows that it took neither room
  // nor gap.
  EXPECT_EQ(b->geometry().topLeft(), QPoint(0, 0));
  QPointer<QWidget> kept(a);
  delete flow;  // the items go, the widgets stay with their parent
  EXPECT_TRUE(kept);
}

}  // namespace
