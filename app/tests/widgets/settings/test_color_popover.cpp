// The colour popover: the ring on the present colour in any letter case, the swatches' texts,
// its size, a pick sent as the palette writes it, Escape closing it without one, the focus it
// gives, and its place under an anchor near each edge of the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "seam/models.h"
#include "tests/look/look_test_support.h"
#include "widgets/settings/color_dot.h"
#include "widgets/settings/color_popover.h"

using color_popover::ColorPopover;

namespace {

// Opens ColorPopover cards over a shown owner window and checks what they ring, focus, send and
// where they land. A test builds a card on the heap, opens it with show_under and then picks,
// presses Escape or closes it. The card deletes itself on closing, but that deletion is only
// posted, so a test that wants to see the card gone has to send the DeferredDelete events itself
// before its QPointer reads null. The owner window parents the cards and the usual anchor, while
// the placement test hangs its cards under small windows of its own.
class ColorPopoverTest : public look_test::LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    owner.resize(300, 200);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    anchor = new QWidget(&owner);
    anchor->setGeometry(100, 40, 22, 22);
    // A child made after its parent is on screen stays hidden until it is shown itself.
    anchor->show();
  }
  void TearDown() override {
    // No event loop runs between tests, so deletions posted by closed cards are carried out here,
    // while the theme and the owner are still in place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LookTest::TearDown();
  }

  // Owns the anchor and any card still alive, and frees them with the fixture after TearDown.
  QWidget owner;
  QWidget* anchor = nullptr;
};

// The index of the one ringed swatch, or -1.
int ringed_at(const ColorPopover& card) {
  int at = -1;
  for (std::size_t i = 0; i < card.swatches.size(); ++i) {
    if (card.swatches[i]->ringed) {
      // A second ring finds `at` already set and fails here; the loop still goes on and returns
      // the last ringed index.
      EXPECT_EQ(at, -1) << "one ring at most";
      at = static_cast<int>(i);
    }
  }
  return at;
}

TEST_F(ColorPopoverTest, RingsThePresentColourInAnyCaseAndFocusesIt) {
  struct Case {
    const char* current;
    int ringed;  // -1: none, and the first swatch takes the focus
  };
  // The second entry differs from the palette's first only in letter case and must still ring it;
  // a colour outside the palette and an empty text ring nothing.
  const Case cases[] = {{"#4A9FFF", 0}, {"#4a9fff", 0}, {"#f06292", 1}, {"#AED581", 9}, {"#123456", -1}, {"", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    QPointer<ColorPopover> card = new ColorPopover(QString::fromLatin1(c.current), &owner);
    EXPECT_EQ(ringed_at(*card), c.ringed);
    card->show_under(anchor);
    EXPECT_TRUE(card->isVisible());
    // Without a ring the index -1 becomes 0: "#123456" expects swatches[0], while "#AED581"
    // expects swatches[9].
    EXPECT_EQ(QApplication::focusWidget(), card->swatches[static_cast<std::size_t>(std::max(0, c.ringed))]);
    card->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(card.isNull()) << "deleted on closing";
  }
}

TEST_F(ColorPopoverTest, TwoRowsOfFiveAt186By84WithTheirTexts) {
  ColorPopover* card = new ColorPopover(QStringLiteral("#4a9fff"), &owner);
  card->show_under(anchor);
  // Five 26 px dots with 8 px between them and 12 px at either side make 12 + 130 + 32 + 12 = 186;
  // two rows make 12 + 52 + 8 + 12 = 84.
  EXPECT_EQ(card->size(), QSize(186, 84));
  EXPECT_EQ(card->windowFlags() & Qt::Popup, Qt::Popup);
  EXPECT_TRUE(card->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_TRUE(card->testAttribute(Qt::WA_TranslucentBackground));
  // Stops the test on a mismatch, as the loop below reads the palette at the swatches' indices.
  ASSERT_EQ(card->swatches.size(), models::GENRE_PALETTE.size());
  for (std::size_t i = 0; i < card->swatches.size(); ++i) {
    const ColorDot* dot = card->swatches[i];
    EXPECT_EQ(dot->colour.toStdString(), models::GENRE_PALETTE[i]);
    EXPECT_EQ(dot->size(), QSize(26, 26));
    const int col = static_cast<int>(i) % 5, row = static_cast<int>(i) / 5;
    // The step of 34 is a dot's 26 plus the gap of 8. Swatch 7 is in column 2 of row 1, so it sits
    // at (12 + 68, 12 + 34) = (80, 46).
    EXPECT_EQ(dot->pos(), QPoint(12 + col * 34, 12 + row * 34)) << i;
  }
  EXPECT_EQ(card->swatches[0]->accessibleName(), "Colour 1 of 10, current");
  EXPECT_EQ(card->swatches[0]->toolTip(), "Current colour");
  EXPECT_EQ(card->swatches[9]->accessibleName(), "Colour 10 of 10");
  EXPECT_EQ(card->swatches[9]->toolTip(), "Use this colour");
  card->close();
}

TEST_F(ColorPopoverTest, APickIsSentAsThePaletteWritesItThenTheCardCloses) {
  QPointer<ColorPopover> card = new ColorPopover(QStringLiteral("#4a9fff"), &owner);
  QSignalSpy picked(card.data(), &ColorPopover::picked);
  bool open_while_heard = false;
  // Notes whether the card is still up at the moment of the signal, which fixes the order: the
  // pick is sent first and the closing follows, so a listener may still use the card.
  QObject::connect(card.data(), &ColorPopover::picked, [&] { open_while_heard = card && card->isVisible(); });
  card->show_under(anchor);
  QTest::mouseClick(card->swatches[0], Qt::LeftButton);
  ASSERT_EQ(picked.count(), 1);
  EXPECT_EQ(picked.at(0).at(0).toString(), "#4A9FFF") << "the palette's text, not the one given";
  EXPECT_TRUE(open_while_heard);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(card.isNull());

  // The keyboard picks the focused swatch.
  QPointer<ColorPopover> second = new ColorPopover(QStringLiteral("#F06292"), &owner);
  QSignalSpy again(second.data(), &ColorPopover::picked);
  second->show_under(anchor);
  // The ringed swatch took the focus in show_under, so Space reaches "#F06292" without any Tab
  // before it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  ASSERT_EQ(again.count(), 1);
  EXPECT_EQ(again.at(0).at(0).toString(), "#F06292");
}

TEST_F(ColorPopoverTest, EscapeClosesWithoutAPick) {
  QPointer<ColorPopover> card = new ColorPopover(QStringLiteral("#4A9FFF"), &owner);
  QSignalSpy picked(card.data(), &ColorPopover::picked);
  card->show_under(anchor);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(card.isNull());
  // The spy keeps its own record and can be read after the card it watched is gone.
  EXPECT_EQ(picked.count(), 0);
}

TEST_F(ColorPopoverTest, HangsUnderTheAnchorInsideTheScreen) {
  const QRect area = owner.screen()->availableGeometry();
  const QSize card_size(186, 84);
  struct Case {
    const char* what;
    QPoint anchor_at;  // on the screen
    QPoint expected;
  };
  // On an area of 1920 by 1080 at the origin: the card starts 12 px left of its anchor, so the
  // first swatch lines up with it, and 6 px below. An anchor at x 3 would give -9 and is held at
  // 4. One at x 1889 would end past the edge and is held at 1920 - 4 - 186 = 1730. One at y 1019
  // would start at 1047 and is held at 1080 - 4 - 84 = 992. QRect's right and bottom are the last
  // pixel inside, hence the + 1.
  const Case cases[] = {
      {"room all round", area.topLeft() + QPoint(200, 100), area.topLeft() + QPoint(200 - 12, 100 + 22 + 6)},
      {"near the left edge", area.topLeft() + QPoint(3, 100), QPoint(area.left() + 4, area.top() + 128)},
      {"near the right edge", QPoint(area.right() - 30, area.top() + 100),
       QPoint(area.right() + 1 - 4 - card_size.width(), area.top() + 128)},
      {"near the bottom: as low as it fits, over its anchor rather than what is above",
       QPoint(area.left() + 200, area.bottom() - 60), QPoint(area.left() + 188, area.bottom() + 1 - 4 - card_size.height())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a frame the geometry set is that of the widget itself, so its corner lands on
    // anchor_at and not below a title bar.
    QWidget holder(nullptr, Qt::FramelessWindowHint);
    holder.setGeometry(QRect(c.anchor_at, QSize(22, 22)));
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    // A window manager may move a window; the expected places hold only if this one stayed where
    // it was put.
    ASSERT_EQ(holder.mapToGlobal(QPoint(0, 0)), c.anchor_at);
    auto* card = new ColorPopover(QStringLiteral("#4A9FFF"), &owner);
    card->show_under(&holder);
    EXPECT_EQ(card->pos(), c.expected);
    card->close();
  }
}

}  // namespace
