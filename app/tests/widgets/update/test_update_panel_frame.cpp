// The update panel as a widget: where the card sits and how it rises, the dim it paints, the
// input it swallows, Escape and Tab, and the theme it follows.
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include "look/theme.h"
#include "tests/widgets/update/update_panel_test_support.h"
#include "widgets/controls.h"
#include "tests/widgets/widget_event_support.h"
#include "widgets/sign_in/fade_text.h"
#include "widgets/update/update_rings.h"

namespace {

using namespace update_panel;
using namespace update_panel_test;

// A card layout answering a fixed height for any width, or none.
class FixedLayout : public QLayout {
 public:
  // Passing the parent to QLayout installs this as that widget's layout, which works only if the
  // widget has none yet.
  FixedLayout(QWidget* parent, int hfw, int hint) : QLayout(parent), hfw_(hfw), hint_(hint) {}
  // Items are dropped and none are reported, so the card's content has no say in its size; only
  // the two fixed numbers count.
  void addItem(QLayoutItem*) override {}
  QLayoutItem* itemAt(int) const override { return nullptr; }
  QLayoutItem* takeAt(int) override { return nullptr; }
  int count() const override { return 0; }
  QSize sizeHint() const override { return {400, hint_}; }
  // Zero still counts as having a height for width. Only a negative number turns it off and leaves
  // the size hint.
  bool hasHeightForWidth() const override { return hfw_ >= 0; }
  int heightForWidth(int) const override { return hfw_; }

 private:
  int hfw_, hint_;
};

class UpdatePanelFrame : public PanelTest {
 protected:
  // The panel over a host of `size`, its card answering `hfw` (−1: no height-for-width).
  void fit(QSize size, int hfw, int hint = 260) {
    make(false, size);
    // A widget holds one layout at a time, so the card's own must go before the fixed one is
    // installed. The card then owns the new layout.
    delete panel_->card()->layout();
    new FixedLayout(panel_->card(), hfw, hint);
    panel_->show_offer(info(), true);
    // Stopped first, so the running arrival cannot overwrite the finished value set next.
    Access::arrival(*panel_)->stop();
    Access::set_arrive(*panel_, 1.0);
  }
};

TEST_F(UpdatePanelFrame, TheCardIsPlacedByTheHostsSize) {
  // The card is 500 wide, or the host's width less 32, but not under 300: in a 320 host 288 is
  // raised to 300, giving x = 10. The height is held the same way: a 220 host allows 188, raised
  // to 200. Centring that would give y = 10, yet the row expects 12, so the top margin wins there.
  const struct {
    QSize host;
    int hfw;
    QRect card;
  } cases[] = {
      {{800, 600}, 320, {150, 140, 500, 320}},
      {{320, 600}, 320, {10, 140, 300, 320}},
      {{291, 600}, 320, {-5, 140, 300, 320}},  // halving rounds down
      {{800, 220}, 320, {150, 12, 500, 200}},
      {{800, 600}, -1, {150, 170, 500, 260}},  // no height-for-width: the size hint
      {{800, 600}, 0, {}},  // an answer of 0: the size hint, whatever Qt makes of it
  };
  for (const auto& c : cases) {
    fit(c.host, c.hfw);
    EXPECT_EQ(panel_->geometry(), QRect(QPoint(), c.host));
    QRect want = c.card;
    // Only the row with an answer of 0 has a null rectangle. Its height is worked out from the
    // card's live size hint, held between 200 and 568, which is 600 less 32.
    if (want.isNull()) {
      const int h = std::max(200, std::min(panel_->card()->sizeHint().height(), 568));
      want = QRect(150, (600 - h) / 2, 500, h);
    }
    EXPECT_EQ(panel_->card()->geometry(), want) << c.host.width() << "x" << c.host.height() << " " << c.hfw;
    // The glow is placed in the card's own coordinates, so it starts at 0,0 and takes the card's
    // size.
    EXPECT_EQ(panel_->glow()->geometry(), QRect(QPoint(), want.size()));
  }
}

TEST_F(UpdatePanelFrame, ARowTooWideForTheCardWidensItInsteadOfCuttingALabel) {
  // The critical failure has three buttons, Quit, the installer and Try again, which makes it a
  // wide row.
  panel_->show_failure(info(), "x", true);
  Access::finish_arrival(*panel_);
  // Delivers the pending layout requests, so the widths read below are the settled ones.
  QCoreApplication::sendPostedEvents();
  panel_->card()->layout()->activate();
  for (const QString& key : panel_->button_keys()) {
    QPushButton* b = panel_->button(key);
    EXPECT_GE(b->width(), b->sizeHint().width()) << key.toStdString();
  }
  EXPECT_GE(panel_->card()->width(), UpdatePanel::CARD_WIDTH);
  // The card may grow past its usual width, but only to the 800 wide host less 32, and it must
  // stay centred.
  EXPECT_LE(panel_->card()->width(), 800 - 32);
  EXPECT_EQ(panel_->card()->x(), (800 - panel_->card()->width()) / 2);
}

TEST_F(UpdatePanelFrame, TheArrivingCardRisesOvershootsAndRests) {
  fit({800, 600}, 320);
  // At rest the card's top is at 140. It starts 28 lower, at 168, is 1 above its place at 0.66 and
  // comes back down by 1.0.
  Access::set_arrive(*panel_, 0.0);
  EXPECT_EQ(panel_->card()->y(), 140 + 28);
  Access::set_arrive(*panel_, 0.66);
  EXPECT_EQ(panel_->card()->y(), 140 - 1);
  Access::set_arrive(*panel_, 1.0);
  EXPECT_EQ(panel_->card()->y(), 140);

  // With make(true) the arrival still exists and lasts 260 ms, but the card keeps its place:
  // setting the arrival back to 0 must not shift it by the 28.
  make(true);
  panel_->show_offer(info(), true);
  ASSERT_NE(Access::arrival(*panel_), nullptr);
  EXPECT_EQ(Access::arrival(*panel_)->duration(), 260);
  const int rest = panel_->card()->y();
  Access::set_arrive(*panel_, 0.0);
  EXPECT_EQ(panel_->card()->y(), rest);
}

TEST_F(UpdatePanelFrame, AHiddenPanelRefitsOnAResizeAndStaysDownOnANewChild) {
  panel_->show_offer(info(), true);
  panel_->close_panel();
  // The panel follows the host's size even while hidden, so it already fits when it is next shown.
  host_->resize(640, 480);
  EXPECT_EQ(panel_->geometry(), QRect(0, 0, 640, 480));
  auto* child = new QWidget(host_.get());
  child->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel_->isHidden());
  // The last child is the topmost one. A hidden panel must not raise itself over a new sibling.
  EXPECT_EQ(host_->children().last(), child);

  panel_->show_offer(info(), true);
  auto* later = new QWidget(host_.get());
  later->show();
  // The shown panel raises itself above the new child only once events have run.
  QCoreApplication::processEvents();
  EXPECT_EQ(host_->children().last(), panel_);
}

TEST_F(UpdatePanelFrame, HiddenMidArrivalItRestsAndArrivesAgainFromTheStart) {
  fit({800, 600}, 320);
  // fit() leaves the arrival finished, so the panel is closed and opened again to get a running
  // one.
  panel_->close_panel();
  panel_->show_offer(info(), true);
  Access::arrival(*panel_)->setCurrentTime(200);
  ASSERT_LT(Access::arrive(*panel_), 1.0);
  panel_->close_panel();
  // Closing partway jumps to the resting state and drops the animation, so no half-risen card or
  // ticking clock is left behind.
  EXPECT_DOUBLE_EQ(Access::arrive(*panel_), 1.0);
  EXPECT_EQ(Access::arrival(*panel_), nullptr);
  EXPECT_EQ(panel_->card()->y(), 140);
  EXPECT_FALSE(Access::clock_active(*panel_));
  panel_->show_offer(info(), true);
  // The next showing begins a new arrival at 0, with the card at 140 + 28 = 168.
  EXPECT_DOUBLE_EQ(Access::arrive(*panel_), 0.0);
  EXPECT_EQ(panel_->card()->y(), 168);
}

// ---- Paint -----------------------------------------------------------------------------------

QColor corner(UpdatePanel& panel) { return widget_test::paint(panel).pixelColor(3, 3); }

TEST_F(UpdatePanelFrame, TheDimIsTheThemesBackgroundFadingInWithTheArrival) {
  const QColor bg = controls::_color(theme::current_tokens().bg);
  // Full strength is 205, or 238 on a critical screen. The dim gets there before the card has
  // settled: an arrival of 0.625 already gives 205, and 0.7 gives 238.
  const struct {
    bool critical;
    double arrive;
    int alpha;
  } cases[] = {{false, 1.0, 205}, {true, 1.0, 238}, {false, 0.0, 0}, {false, 0.625, 205}, {true, 0.7, 238}};
  for (const auto& c : cases) {
    make(false);
    if (c.critical) panel_->show_progress(info(), true);
    else panel_->show_offer(info(), true);
    Access::arrival(*panel_)->stop();
    Access::set_arrive(*panel_, c.arrive);
    EXPECT_EQ(Access::dim(*panel_), widget_test::with_alpha(bg, c.alpha)) << c.critical << " " << c.arrive;
    // In the corner the light under the card adds next to nothing.
    if (c.alpha == 0) {
      EXPECT_LE(corner(*panel_).alpha(), 1);
    } else {
      EXPECT_TRUE(look_test::near_color(corner(*panel_), widget_test::with_alpha(bg, c.alpha), 6)) << c.critical;
    }
  }
  // Before any screen: the dim alone.
  make(false);
  // With no screen shown yet the ordinary 205 applies. The tolerance is 1 here instead of 6, as no
  // light is added.
  EXPECT_TRUE(look_test::near_color(corner(*panel_), widget_test::with_alpha(bg, 205), 1));
}

TEST_F(UpdatePanelFrame, ARepaintInsideTheCardsMiddleOpensNoPainter) {
  panel_->show_offer(info(), true);
  Access::arrival(*panel_)->stop();
  Access::set_arrive(*panel_, 1.0);
  // Lets outstanding paints happen before the count is read, so they are not mistaken for the
  // repaint under test.
  QCoreApplication::processEvents();
  const QRect card = panel_->card()->geometry();
  const int before = Access::painters(*panel_);
  // repaint() paints at once, so the count can be compared straight away. The area is 30 inside
  // each edge of the card, where nothing of the panel needs drawing.
  panel_->repaint(card.adjusted(30, 30, -30, -30));
  EXPECT_EQ(Access::painters(*panel_), before);
  // Close to the card's corner the panel still has to paint, even though this small square lies
  // within the card's rectangle.
  panel_->repaint(QRect(card.left() + 4, card.top() + 4, 10, 10));
  EXPECT_EQ(Access::painters(*panel_), before + 1);
}

// ---- Input -----------------------------------------------------------------------------------

TEST_F(UpdatePanelFrame, EscapeStandsForLaterCancelOrOkUnlessCritical) {
  // Escape acts as the button that puts things off or closes the screen. An empty string means
  // that Escape must report nothing, as on the critical screens and while installing, which is not
  // critical but offers no such button.
  const struct {
    const char* name;
    std::function<void(UpdatePanel&)> show;
    QString emitted;
  } cases[] = {
      {"offer", [](UpdatePanel& p) { p.show_offer(info(), true); }, LATER},
      {"failure", [](UpdatePanel& p) { p.show_failure(info(), "x", false); }, LATER},
      {"progress", [](UpdatePanel& p) { p.show_progress(info(), false); }, CANCEL},
      {"installed", [](UpdatePanel& p) { p.show_store("installed"); }, OK},
      {"ready", [](UpdatePanel& p) { p.show_store("ready"); }, LATER},
      {"critical failure", [](UpdatePanel& p) { p.show_failure(info(), "x", true); }, QString()},
      {"blocked", [](UpdatePanel& p) { p.show_blocked(info()); }, QString()},
      {"required", [](UpdatePanel& p) { p.show_store("required"); }, QString()},
      {"installing", [](UpdatePanel& p) { p.show_store("installing"); }, QString()},
  };
  for (const auto& c : cases) {
    make(false);
    c.show(*panel_);
    QStringList got;
    QObject::connect(panel_, &UpdatePanel::action, [&](const QString& key) { got << key; });
    // The key goes to whichever widget has the keyboard, a button or the panel itself, so both
    // routes to the panel are tried.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(got, c.emitted.isEmpty() ? QStringList() : QStringList{c.emitted}) << c.name;
    // An Escape that does nothing must still stop at the panel and not travel on to the host.
    EXPECT_EQ(host_->keys, 0) << c.name;
  }
}

TEST_F(UpdatePanelFrame, TabWrapsAmongTheUsableButtons) {
  panel_->show_failure(info(), "x", true);  // Quit, Download installer, Try again
  QPushButton* quit = panel_->button(QUIT);
  QPushButton* installer = panel_->button(INSTALLER);
  QPushButton* retry = panel_->button(RETRY);
  ASSERT_EQ(QApplication::focusWidget(), retry);
  // Try again is the last button in the row, so Tab wraps round to Quit.
  QTest::keyClick(retry, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), quit);
  // Qt delivers Shift+Tab as Key_Backtab with the shift modifier, so the test sends it in that
  // form.
  QTest::keyClick(quit, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), retry);
  // From the panel itself Tab enters at the first button, and Backtab at the last.
  panel_->setFocus();
  QTest::keyClick(panel_, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), quit);
  panel_->setFocus();
  QTest::keyClick(panel_, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), retry);
  // A disabled button is stepped over, and below a hidden one is too, each tried in one direction.
  installer->setEnabled(false);
  quit->setFocus();
  QTest::keyClick(quit, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), retry);
  installer->setEnabled(true);
  installer->hide();
  retry->setFocus();
  QTest::keyClick(retry, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), quit);
  // With the installer hidden and the other two disabled no button is usable, so Tab leaves the
  // keyboard on the panel.
  quit->setEnabled(false);
  retry->setEnabled(false);
  QTest::keyClick(panel_, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), panel_);
  EXPECT_EQ(host_->keys, 0);
}

TEST_F(UpdatePanelFrame, NoMouseWheelOrKeyReachesThePageBeneath) {
  panel_->show_offer(info(), true);
  // The point 5,5 is on the dim beside the card. The click at 8,8 further down lands on the card
  // itself, near its corner.
  QTest::mouseClick(panel_, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(panel_, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(panel_->card(), Qt::LeftButton, {}, QPoint(8, 8));
  // The panel must accept the wheel event, since Qt passes an ignored one on to the parent widget.
  EXPECT_TRUE(widget_test::send_wheel(panel_, {0, 120}));
  widget_test::send_wheel(panel_->card(), {0, -120});
  // Keys are sent both to the panel and to a button, because a key that a button ignores climbs
  // through its parents towards the host.
  for (QWidget* at : {static_cast<QWidget*>(panel_), static_cast<QWidget*>(panel_->button(SKIP))}) {
    QTest::keyClick(at, Qt::Key_A);
    QTest::keyClick(at, Qt::Key_Return);
    QTest::keyClick(at, Qt::Key_Down);
  }
  EXPECT_EQ(host_->mouse, 0);
  EXPECT_EQ(host_->wheel, 0);
  EXPECT_EQ(host_->keys, 0);
}

// ---- Type sizes and the theme ----------------------------------------------------------------

double px(const QWidget* w) { return w->font().pointSizeF() * w->logicalDpiY() / 72.0; }

TEST_F(UpdatePanelFrame, TheLinesAndTheStatusKeepTheirHalfPixelSizes) {
  panel_->show_progress(info(), false);
  EXPECT_NEAR(px(panel_->sub()), 13.5, 0.01);
  EXPECT_NEAR(px(panel_->lead()), 13.5, 0.01);
  for (const QLabel* label : panel_->status_line()->labels()) EXPECT_NEAR(px(label), 12.5, 0.01);
  // Style sheet fonts are applied when a widget is polished, so this comes before the size is
  // read.
  panel_->heading()->ensurePolished();
  EXPECT_EQ(panel_->heading()->font().pixelSize(), 24);
  // A theme change followed by a new screen must not put the line back to another size.
  theme::apply_theme(qApp, QStringLiteral("forest"));
  panel_->show_offer(info(), true);
  EXPECT_NEAR(px(panel_->sub()), 13.5, 0.01);
}

// The primary button's face, beside its text.
QColor face(QPushButton* b) { return b->grab().toImage().pixelColor(12, b->height() / 2); }

TEST_F(UpdatePanelFrame, AShownScreenFollowsANewTheme) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  panel_->show_offer(info(), true);
  panel_->heading()->ensurePolished();
  EXPECT_EQ(panel_->heading()->palette().color(QPalette::WindowText), controls::_color(theme::current_tokens().text));
  const QColor moon = controls::_color(theme::current_tokens().accent);
  EXPECT_TRUE(look_test::near_color(face(panel_->button(INSTALL)), moon, 4));

  theme::apply_theme(qApp, QStringLiteral("forest"));
  const QColor forest = controls::_color(theme::current_tokens().accent);
  // If the two themes shared an accent, the checks below would pass without anything having
  // changed.
  ASSERT_NE(moon, forest);
  // No screen is shown between the theme change and this check, so the visible button has to be
  // restyled by the change itself.
  EXPECT_TRUE(look_test::near_color(face(panel_->button(INSTALL)), forest, 4));
  EXPECT_EQ(panel_->progress()->colours[0], forest);
  EXPECT_EQ(panel_->progress()->done_colour, controls::_color(theme::current_tokens().success));

  // A hidden panel keeps its colours until its next screen.
  panel_->close_panel();
  theme::apply_theme(qApp, QStringLiteral("azure"));
  // Still the forest accent after azure was applied; the next show_offer picks up the new one.
  EXPECT_EQ(panel_->progress()->colours[0], forest);
  panel_->show_offer(info(), true);
  EXPECT_EQ(panel_->progress()->colours[0], controls::_color(theme::current_tokens().accent));
}

}  // namespace
