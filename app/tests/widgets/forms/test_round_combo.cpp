// The rounded dropdown: the list's size and place (below, above near the screen's bottom, kept
// inside the screen sideways), the dressing done once, the fade that restarts, and the rows.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "widgets/controls.h"
#include "widgets/forms/round_combo.h"
#include "widgets/sheet_paint.h"

namespace {

class Combo : public look_test::LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    avail_ = QGuiApplication::primaryScreen()->availableGeometry();
    // The list of ten rows has to fit below the box in a window near the top: 20 + 10 + 30 + 4 +
    // 330 is 394, before any window frame.
    ASSERT_GE(avail_.height(), 500);
    // The window owns the combo and deletes it, so `TearDown` only closes the list.
    combo_ = new RoundCombo(&window_);
    combo_->setGeometry(10, 10, 200, 30);
    window_.resize(260, 60);
  }
  void TearDown() override {
    // The list is a window of its own and would stay on the screen, so it is closed before the
    // base class cleans up.
    combo_->hidePopup();
    LookTest::TearDown();
  }
  void fill(int n, const QString& stem = QStringLiteral("Item")) {
    for (int i = 0; i < n; ++i) combo_->addItem(stem + QString::number(i), i);
  }
  void place_window(int x, int y) {
    window_.move(x, y);
    window_.show();
    // Global positions count only once the window is really on the screen. A failed assertion
    // leaves this helper but not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  QWidget* popup() const { return combo_->view()->window(); }
  QRect box_global() const { return QRect(combo_->mapToGlobal(QPoint(0, 0)), combo_->size()); }

  QRect avail_;
  QWidget window_;
  RoundCombo* combo_ = nullptr;
};

TEST_F(Combo, HeightCountsUpToTenRows) {
  place_window(avail_.left() + 20, avail_.top() + 20);
  // Each row is 32 px high and the frame adds 10. Three items give 96 + 10 = 106; 25 items are cut
  // to ten rows, 320 + 10 = 330, and the rest are reached by scrolling.
  for (const auto& [items, height] : {std::pair{25, 330}, std::pair{3, 106}}) {
    combo_->clear();
    fill(items);
    combo_->showPopup();
    EXPECT_TRUE(popup()->isVisible());
    EXPECT_EQ(popup()->height(), height) << items << " items";
    combo_->hidePopup();
  }
  combo_->clear();
  combo_->showPopup();
  EXPECT_FALSE(popup()->isVisible()) << "an empty box opens nothing";
}

TEST_F(Combo, OpensBelowTheBoxAndNoWiderThanItAllows) {
  place_window(avail_.left() + 20, avail_.top() + 20);
  fill(3);
  combo_->showPopup();
  // `QRect::bottom()` is the last pixel inside the box, so the first free one is one further down;
  // the gap is counted from there.
  EXPECT_EQ(popup()->y(), box_global().bottom() + 1 + RoundCombo::POPUP_GAP);
  EXPECT_EQ(popup()->x(), box_global().x());
  EXPECT_EQ(popup()->width(), 200);
  combo_->hidePopup();

  // A text far wider than the box makes the list grow, but no further than `WIDER_BY` past the
  // box's width.
  combo_->addItem(QString(200, QChar('W')));
  combo_->showPopup();
  EXPECT_GE(popup()->width(), 200);
  EXPECT_LE(popup()->width(), 200 + RoundCombo::WIDER_BY);
}

// The list's window maps where it belongs, every time: one shown at the stock place and moved
// after is where a window manager may leave or stack it.
TEST_F(Combo, TheListStandsInItsPlaceWhenItsWindowShows) {
  place_window(avail_.left() + 20, avail_.top() + 20);
  fill(3);
  struct Spy : QObject {
    QList<QRect> shown_at;
    bool eventFilter(QObject* watched, QEvent* event) override {
      // The geometry is taken at the moment of the show event, so a list that was shown first and
      // moved later would be recorded at the wrong place.
      if (event->type() == QEvent::Show) shown_at << static_cast<QWidget*>(watched)->geometry();
      return false;
    }
  } spy;
  // The filter goes on before the first opening, so this relies on the list's window already
  // existing and staying the same object through both openings.
  popup()->installEventFilter(&spy);
  for (int opening = 0; opening < 2; ++opening) {
    combo_->showPopup();
    combo_->hidePopup();
  }
  const QRect wanted(box_global().left(), box_global().bottom() + 1 + RoundCombo::POPUP_GAP, 200, 106);
  // Exactly two entries also prove that the window was shown once per opening, with no hide and
  // show in between.
  EXPECT_EQ(spy.shown_at, (QList<QRect>{wanted, wanted}));
  EXPECT_EQ(combo_->popup_geometry(), wanted);
}

TEST_F(Combo, OpensAboveNearTheScreensBottom) {
  fill(3);
  // The box then ends about 60 px above the bottom of the area, too little for the 106 px list and
  // its gap.
  place_window(avail_.left() + 20, avail_.bottom() - 100);
  combo_->showPopup();
  EXPECT_EQ(popup()->geometry().bottom() + 1, box_global().top() - RoundCombo::POPUP_GAP);
}

TEST_F(Combo, GeometryKeepsTheListInsideSideways) {
  // Its `right()` is 999, so the list at the right edge starts at 799. Below the first box, y is
  // 100 + 30 + 4 = 134. In the case that fits nowhere, below would end at 564 in an area of 400,
  // and above starts at -134, which is accepted.
  const QRect screen(0, 0, 1000, 800);
  // The right edge: x is right() less the width.
  EXPECT_EQ(combo_popup_geometry(QRect(900, 100, 200, 30), 200, 3, screen), QRect(999 - 200, 134, 200, 106));
  // Left of the area: moved to its left edge.
  EXPECT_EQ(combo_popup_geometry(QRect(-50, 100, 200, 30), 200, 3, screen).x(), 0);
  // Fits neither below nor above: still above, partly off the area.
  EXPECT_EQ(combo_popup_geometry(QRect(100, 200, 200, 30), 200, 10, QRect(0, 0, 1000, 400)).y(), 200 - 4 - 330);
  // The stock width counts only between the box's width and 120 more.
  EXPECT_EQ(combo_popup_geometry(QRect(100, 100, 200, 30), 150, 3, screen).width(), 200);
  // 260 lies between 200 and 320 and is used as it is, while the 150 before it was raised to the
  // box's width.
  EXPECT_EQ(combo_popup_geometry(QRect(100, 100, 200, 30), 260, 3, screen).width(), 260);
}

TEST_F(Combo, DressesOnceAndRestartsTheFade) {
  place_window(avail_.left() + 20, avail_.top() + 20);
  fill(5);
  combo_->showPopup();
  EXPECT_EQ(popup()->property("orvaneRounded"), QVariant(true));
  EXPECT_TRUE(popup()->windowFlags().testFlag(Qt::FramelessWindowHint));
  // The guarded pointer turns null when the animation is deleted, which is how its end is noticed
  // below.
  QPointer<QPropertyAnimation> first = combo_->popup_animation();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->duration(), RoundCombo::POPUP_FADE_MS);
  // Moves the fade on, so that one carried over to the second opening would show 60 and not 0.
  first->setCurrentTime(60);
  combo_->hidePopup();

  combo_->showPopup();
  // Carries out pending `deleteLater` calls now. Running the event loop instead would let the new
  // fade advance before its start is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first) << "the running fade is stopped";
  ASSERT_TRUE(combo_->popup_animation());
  EXPECT_EQ(combo_->popup_animation()->currentTime(), 0);
  EXPECT_EQ(popup()->windowOpacity(), 0.0);
  // A second panel here would mean that the dressing had been repeated on the second opening.
  EXPECT_EQ(popup()->findChildren<sheet::SolidPanel*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(Combo, TheCurrentRowIsDemiBoldWithItsCheck) {
  fill(3);
  combo_->setCurrentIndex(1);
  auto* delegate = qobject_cast<ComboRowDelegate*>(combo_->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  EXPECT_EQ(ComboRowDelegate::row_font(QFont(), true).weight(), QFont::DemiBold);
  EXPECT_EQ(ComboRowDelegate::row_font(QFont(), false).weight(), QFont::Normal);
  EXPECT_EQ(ComboRowDelegate::row_font(QFont(), false).pixelSize(), 13);

  const QColor accent = controls::_color(theme::current_tokens().accent);
  // Paints one row on a transparent ground and returns two readings: how many pixels near the
  // accent colour lie in the check's area at the right end, and the pixel at 100, 3, above the
  // text, which shows the highlight.
  auto accent_pixels = [&](int row, QStyle::State state) {
    QImage img(200, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 32);
    option.state = state;
    delegate->paint(&p, option, combo_->model()->index(row, 0));
    p.end();
    int n = 0;
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    for (int x = 170; x < 198; ++x)
      for (int y = 8; y < 24; ++y) n += look_test::near_color(argb.pixelColor(x, y), accent, 40) ? 1 : 0;
    return std::pair{n, argb.pixelColor(100, 3)};
  };
  // The state passed says nothing about the row being current, so the delegate has to find that
  // out from the combo's own index.
  const auto [current_check, current_bg] = accent_pixels(1, QStyle::State_None);
  const auto [other_check, other_bg] = accent_pixels(0, QStyle::State_None);
  const auto [hover_check, hover_bg] = accent_pixels(0, QStyle::State_MouseOver);
  // The check is a thin, smoothed stroke, so a handful of close pixels is enough; the other rows
  // must have none at all.
  EXPECT_GT(current_check, 3);
  EXPECT_EQ(other_check, 0);
  EXPECT_EQ(hover_check, 0);
  EXPECT_EQ(current_bg.alpha(), 0) << "the current row alone has no highlight";
  EXPECT_EQ(other_bg.alpha(), 0);
  // Hovering brings the highlight but not the check, so the two marks stay independent.
  EXPECT_GT(hover_bg.alpha(), 30);
  EXPECT_EQ(delegate->sizeHint(QStyleOptionViewItem(), combo_->model()->index(0, 0)).height(), 32);
}

}  // namespace
