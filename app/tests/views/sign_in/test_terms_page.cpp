// The terms page: its texts and links, the painted agree box and the clickable words, ticking
// and accepting, Sign out and Quit, the links opened in the browser, and its fixed look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/support/app_test_support.h"
#include "tests/support/url_catcher.h"
#include "tests/widgets/widget_test_support.h"
#include "views/sign_in/terms_page.h"

namespace {

namespace tp = terms_page;
using look_test::near_color;

// A parent that counts the mouse releases its child passes on.
class ReleaseParent : public QWidget {
 public:
  int releases = 0;

 protected:
  // Qt hands a mouse event on to the parent when the child ignores it, so each count stands for a
  // release the child left unaccepted.
  void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// Every make() builds a new page in a new window, which owns it; page_ only borrows it. A test
// that needs a certain site must set it before calling make(), because the page decides on its
// links line while it is being built.
class TermsPageTest : public widget_test::MotionTest {
 protected:
  // The page in a shown, active window.
  TermsPage& make() {
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 760);
    page_ = new TermsPage(window_.get());
    page_->resize(window_->size());
    window_->show();
    QApplication::setActiveWindow(window_.get());
    return *page_;
  }
  std::unique_ptr<QWidget> window_;
  TermsPage* page_ = nullptr;
};

TEST(TermsPageTexts, WordsAndLinksAreTheTermsOwn) {
  EXPECT_EQ(tp::TITLE, QStringLiteral("We've updated the Orvane terms"));
  EXPECT_EQ(tp::VERSION_LINE, QStringLiteral("Version 2026-11-30"));
  EXPECT_EQ(tp::INTRO, QStringLiteral("Accept them to keep using Orvane."));
  EXPECT_EQ(tp::POINTS, (QStringList{"Critical fixes through 2030 (RID-AR).", "Critical updates install on their own.",
                                     "Anonymized telemetry, never shared.", "Required to keep using Orvane."}));
  EXPECT_EQ(tp::AGREE, QStringLiteral("I agree to the Orvane terms, including the RID-AR."));
  EXPECT_EQ(tp::ACCEPT, QStringLiteral("Accept and continue"));
  EXPECT_EQ(tp::SIGN_OUT, QStringLiteral("Sign out"));
  EXPECT_EQ(tp::QUIT, QStringLiteral("Quit Orvane"));
  // LINKS() puts the current site's host into its addresses, so the site has to be in force before
  // the call and stay so until the comparison is done.
  const app_testing::ScopedSite site("orvane.test");
  const std::vector<tp::Link> links = {
      {"rid-ar", "Read the RID-AR", "https://orvane.test/terms.html#rid-ar"},
      {"terms", "Full terms", "https://orvane.test/terms.html"},
      {"privacy", "Privacy", "https://orvane.test/privacy.html"},
  };
  EXPECT_EQ(tp::LINKS(), links);
}

// The update point says what this copy does: only a copy that replaces itself has updates that
// install on their own.
TEST(TermsPageTexts, TheUpdatePointIsTrueOfThisCopy) {
  // Only the platform varies between the calls; the version and both predicates are fixed, so a
  // difference in the points can come from the platform alone.
  const auto facts = [](const char* platform) {
    return updates::AppFacts{"1.7.6", platform, [] { return true; }, [] { return false; }};
  };
  const QStringList own = {"Critical fixes through 2030 (RID-AR).", "You install updates yourself.",
                           "Anonymized telemetry, never shared.", "Required to keep using Orvane."};
  EXPECT_EQ(tp::points(facts("macos")), tp::POINTS);
  EXPECT_EQ(tp::points(facts("linux")), own);
  // Without an argument, points() describes the running copy, so this expectation holds for a
  // Linux build.
  EXPECT_EQ(tp::points(), own) << "this Linux copy";
  TermsPage page;
  ASSERT_EQ(page.points.size(), 4u);
  EXPECT_EQ(page.points[1]->text(), QStringLiteral("You install updates yourself."));
}

TEST_F(TermsPageTest, NewPageIsUntickedWithAcceptOff) {
  TermsPage& page = make();
  EXPECT_FALSE(page.agreed());
  EXPECT_FALSE(page.agree->isChecked());
  EXPECT_FALSE(page.accept_button->isEnabled());
  // The primary widget depends on the tick: the box while it is unticked, the Accept button once
  // it is ticked.
  EXPECT_EQ(page.primary_widget(), page.agree);
  EXPECT_TRUE(page.agree->hasFocus());
  ASSERT_EQ(page.points.size(), 4u);
  // The expected texts come from points() and not from the POINTS constant, since the second one
  // differs between platforms.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(page.points[i]->text(), tp::points()[i]);
  // The label shows VERSION_LINE in capitals, so "Version" there becomes "VERSION" here.
  EXPECT_EQ(page.version->text(), QStringLiteral("VERSION 2026-11-30"));
  EXPECT_EQ(page.title->text(), tp::TITLE);
  EXPECT_EQ(page.objectName(), QStringLiteral("TermsPage"));
  EXPECT_EQ(page.accessibleName(), QStringLiteral("Orvane terms of service"));
  EXPECT_EQ(page.agree->accessibleName(), tp::AGREE);
  EXPECT_EQ(page.agree_label->textFormat(), Qt::PlainText);
  EXPECT_EQ(page.accept_button->objectName(), QStringLiteral("gatePrimary"));
  EXPECT_EQ(page.sign_out_button->objectName(), QStringLiteral("gateGhost"));
  EXPECT_EQ(page.quit_button->objectName(), QStringLiteral("gateLink"));
  // Everything on the card lies inside it once the page is shown.
  for (QWidget* w : {static_cast<QWidget*>(page.version), static_cast<QWidget*>(page.quit_button),
                     static_cast<QWidget*>(page.accept_button)}) {
    // Each widget's corner is mapped into the card's own coordinates, because its position is
    // relative to its direct parent, which need not be the card.
    const QRect in_card(w->mapTo(page.card, QPoint()), w->size());
    EXPECT_TRUE(page.card->rect().contains(in_card)) << w->objectName().toStdString();
  }
}

TEST_F(TermsPageTest, BoxWordsAndSpaceTickItAndResetUnticks) {
  TermsPage& page = make();
  QSignalSpy accepted(&page, &TermsPage::accepted);
  QSignalSpy toggles(page.agree, &QCheckBox::toggled);
  // Qt drops a click on a disabled button before the page hears of it. The direct call shows that
  // _accept() itself also refuses while the box is unticked.
  page._accept();
  QTest::mouseClick(page.accept_button, Qt::LeftButton);
  EXPECT_EQ(accepted.count(), 0);

  QTest::mouseClick(page.agree, Qt::LeftButton);
  EXPECT_TRUE(page.agreed());
  EXPECT_TRUE(page.accept_button->isEnabled());
  EXPECT_EQ(page.primary_widget(), page.accept_button);
  QTest::mouseClick(page.agree_label, Qt::LeftButton);
  EXPECT_FALSE(page.agreed());
  EXPECT_FALSE(page.accept_button->isEnabled());
  QTest::mouseClick(page.agree_label, Qt::LeftButton);
  EXPECT_TRUE(page.agreed());
  // One click on the box and two on the words make exactly three toggles, so a click on the words
  // changes the box once and does not reach it a second time through the parent.
  EXPECT_EQ(toggles.count(), 3);

  page.reset();
  EXPECT_FALSE(page.agreed());
  EXPECT_FALSE(page.accept_button->isEnabled());
  // Resetting a page that is already unticked changes no check state, so toggled is not emitted,
  // and Accept must still end up off.
  page.reset();
  EXPECT_FALSE(page.accept_button->isEnabled());

  page.agree->setFocus();
  ASSERT_TRUE(page.agree->hasFocus());
  QTest::keyClick(page.agree, Qt::Key_Space);
  EXPECT_TRUE(page.agreed());
  EXPECT_TRUE(page.agree->hasFocus());  // ticking leaves the keyboard where it was
  QTest::mouseClick(page.accept_button, Qt::LeftButton);
  page._accept();
  // One signal comes from the click and one from the direct call: accepting does not untick the
  // box or block a second acceptance.
  EXPECT_EQ(accepted.count(), 2);
}

TEST_F(TermsPageTest, SignOutAndQuitWhateverTheBox) {
  TermsPage& page = make();
  QSignalSpy out(&page, &TermsPage::sign_out_requested);
  QSignalSpy quit(&page, &TermsPage::quit_requested);
  QSignalSpy accepted(&page, &TermsPage::accepted);
  for (bool ticked : {false, true}) {
    page.agree->setChecked(ticked);
    QTest::mouseClick(page.sign_out_button, Qt::LeftButton);
    QTest::mouseClick(page.quit_button, Qt::LeftButton);
    // Neither button may alter the tick, whichever state it was in.
    EXPECT_EQ(page.agreed(), ticked);
  }
  EXPECT_EQ(out.count(), 2);
  EXPECT_EQ(quit.count(), 2);
  EXPECT_EQ(accepted.count(), 0);
}

TEST_F(TermsPageTest, LinksOpenOnlyTheirOwnPages) {
  app_testing::UrlCatcher catcher;
  const app_testing::ScopedSite site("orvane.test");
  TermsPage& page = make();
  ASSERT_NE(page.links, nullptr);
  // With the tags removed, what remains is the line as the user reads it, separators and double
  // spaces included.
  QString plain = page.links->text();
  plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
  EXPECT_EQ(plain, QStringLiteral("Read the RID-AR  \u00B7  Full terms  \u00B7  Privacy"));
  // The href holds the link's key, not its address; the address is looked up when the link is
  // activated.
  EXPECT_TRUE(page.links->text().contains(
      QStringLiteral("<a href=\"terms\" style=\"color: #D6D6DC; text-decoration: underline;\">Full terms</a>")));
  EXPECT_EQ(page.links->textFormat(), Qt::RichText);
  // If the label opened links itself, it would hand the bare key to the browser and linkActivated
  // would not reach the page.
  EXPECT_FALSE(page.links->openExternalLinks());
  EXPECT_EQ(page.links->textInteractionFlags(),
            Qt::TextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));

  QList<int> opened_before_signal;
  // The lambda runs during the emission and notes how many addresses have been opened by then. The
  // expected list {1} therefore proves that the page opens the address first and reports it
  // afterwards.
  QObject::connect(&page, &TermsPage::link_opened, [&](const QString&) { opened_before_signal << catcher.opened.size(); });
  QSignalSpy opened(&page, &TermsPage::link_opened);
  // Emitting the label's own signal stands for a click, without having to find the link's pixels.
  emit page.links->linkActivated(QStringLiteral("terms"));
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened.front(), QUrl(QStringLiteral("https://orvane.test/terms.html")));
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.front().front().toString(), QStringLiteral("terms"));
  EXPECT_EQ(opened_before_signal, QList<int>{1});

  // Keys match exactly: neither a full address nor "Terms" with a capital opens anything, and
  // link_opened stays silent too, so both counts remain at 1.
  for (const QString& key : {QStringLiteral("https://example.com/"), QStringLiteral(""), QStringLiteral("Terms")})
    page.open_link(key);
  EXPECT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(opened.count(), 1);
}

// A build that names no site has no page to open: no links line, and the version line stays.
TEST_F(TermsPageTest, WithoutASiteThereIsNoLinksLine) {
  const app_testing::ScopedSite site("");
  TermsPage& page = make();
  // The pointer is null when there is no links line, so code that uses page.links has to check it
  // first.
  EXPECT_EQ(page.links, nullptr);
  // The links label is the rich-text one, so finding no rich-text label shows that none was left
  // behind in the page.
  for (QLabel* label : page.findChildren<QLabel*>()) EXPECT_NE(label->textFormat(), Qt::RichText);
  EXPECT_TRUE(page.version->isVisible());
  EXPECT_EQ(page.version->text(), QStringLiteral("VERSION 2026-11-30"));
}

TEST_F(TermsPageTest, AgreeBoxPaintsItsStates) {
  tp::AgreeBox box;
  EXPECT_EQ(box.size(), QSize(24, 24));
  EXPECT_EQ(box.cursor().shape(), Qt::PointingHandCursor);
  QImage plain = widget_test::paint(box);
  EXPECT_TRUE(near_color(plain.pixelColor(12, 12), QColor(255, 255, 255, 16), 2));
  EXPECT_NEAR(qAlpha(plain.pixel(2, 12)), 120, 10);
  EXPECT_EQ(qAlpha(plain.pixel(0, 12)), 0);  // no ring without the keyboard
  box.setEnabled(false);
  // A disabled box must paint exactly like an enabled one, both unticked here and ticked below.
  EXPECT_EQ(widget_test::paint(box), plain);
  box.setEnabled(true);

  box.setChecked(true);
  const QImage ticked = widget_test::paint(box);
  // The pixel (6, 6) lies inside the square but clear of the tick, so it shows the fill alone.
  EXPECT_TRUE(near_color(ticked.pixelColor(6, 6), QColor(242, 242, 245), 1));
  EXPECT_TRUE(near_color(ticked.pixelColor(10, 15), QColor(11, 11, 13), 2));  // the tick's corner, (10.67, 15.80)
  box.setEnabled(false);
  EXPECT_EQ(widget_test::paint(box), ticked);
  box.setEnabled(true);

  ASSERT_TRUE(widget_test::pose(box, false, true));
  const QImage focused = widget_test::paint(box);
  // Column 0 was fully transparent without focus; the ring uses the margin around the square, so
  // the fill checked next stays as it was.
  EXPECT_TRUE(near_color(focused.pixelColor(0, 12), QColor(156, 203, 255, 230), 3));
  EXPECT_TRUE(near_color(focused.pixelColor(6, 6), QColor(242, 242, 245), 1));
}

TEST_F(TermsPageTest, AgreeBoxCountsItsCornersAsItself) {
  auto box = widget_test::shown<tp::AgreeBox>();
  // The two clicks hit the first and last pixel of the 24 by 24 widget, outside the painted
  // square. QCheckBox by default answers only where the style puts its indicator and text, so the
  // box has to widen its hit area to the whole widget.
  QTest::mouseClick(box.get(), Qt::LeftButton, {}, QPoint(0, 0));
  EXPECT_TRUE(box->isChecked());
  QTest::mouseClick(box.get(), Qt::LeftButton, {}, QPoint(23, 23));
  EXPECT_FALSE(box->isChecked());
}

TEST_F(TermsPageTest, WordsReportLeftReleasesInsideAndPassEveryReleaseOn) {
  ReleaseParent parent;
  parent.resize(300, 60);
  auto* words = new tp::ClickLabel(QStringLiteral("I agree"), &parent);
  words->setGeometry(10, 10, 200, 30);
  QSignalSpy clicked(words, &tp::ClickLabel::clicked);
  // Sends a lone release at a point in the label's coordinates, with no press before it. The held
  // buttons are given as none, as they are once the last one is let go.
  const auto release = [&](Qt::MouseButton button, QPointF at) {
    QMouseEvent event(QEvent::MouseButtonRelease, at, words->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(words, &event);
  };
  release(Qt::LeftButton, QPointF(5, 5));
  release(Qt::RightButton, QPointF(5, 5));
  release(Qt::MiddleButton, QPointF(5, 5));
  release(Qt::LeftButton, QPointF(250, 5));  // pressed inside, let go outside
  // The label is 200 by 30, so its last pixel is (199, 29); 199.4 and 29.4 round to it and still
  // count as inside.
  release(Qt::LeftButton, QPointF(199.4, 29.4));
  // Of the five releases only the first and the last are left-button ones inside the label; the
  // parent still gets all five.
  EXPECT_EQ(clicked.count(), 2);
  EXPECT_EQ(parent.releases, 5);
}

TEST_F(TermsPageTest, FixedLookWhateverTheTheme) {
  TermsPage& page = make();
  page.agree->setChecked(true);
  // The box is ticked first because a disabled button cannot take the focus, and Accept is enabled
  // only by the tick.
  page.accept_button->setFocus();
  // The font is sized in points, so its height in pixels is points times dpi over 72: at 96 dpi,
  // 8.625 points give 11.5 pixels.
  const double quit_px = page.quit_button->font().pointSizeF() * page.quit_button->logicalDpiY() / 72.0;
  EXPECT_NEAR(quit_px, 11.5, 0.01);
  const QImage first = page.grab().toImage();
  for (bool tahoe : {false, true})
    for (const char* id : {"honey", "stone"}) {
      theme::set_tahoe(tahoe);
      theme::apply_theme(qApp, QString::fromLatin1(id));
      page.apply_theme();
      EXPECT_EQ(look_test::worst_gap(page.grab().toImage(), first), 0) << id << tahoe;
      EXPECT_NEAR(page.quit_button->font().pointSizeF() * page.quit_button->logicalDpiY() / 72.0, 11.5, 0.01);
    }
}

}  // namespace
