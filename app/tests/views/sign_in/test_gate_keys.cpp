// The keyboard on the gate pages and the log-in page, as a person uses it: Return (and Enter)
// presses the control Tab brought the keyboard to, and Tab's road follows the card's reading
// order, every stop marked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>

#include "tests/support/app_test_support.h"
#include "tests/support/recording_cloud.h"
#include "tests/support/tab_focus.h"
#include "tests/support/url_catcher.h"
#include "tests/widgets/widget_test_support.h"
#include "views/sign_in/login_view.h"
#include "views/sign_in/name_page.h"
#include "views/sign_in/terms_page.h"
#include "views/sign_in/whats_new_page.h"

namespace {

using app_testing::RecordingCloud;

// Joins the entries so that order and count are compared along with the words, and a mismatch
// prints both sequences whole: {"a", "b"} becomes "a | b", and an empty list gives an empty
// string.
std::string text(const QStringList& items) { return items.join(QStringLiteral(" | ")).toStdString(); }

const release_notes::ReleaseNote NOTE{"1.7.6", "# Orvane 1.7.6\n\n## New\n- Latest\n"};

// One page in a shown, active window of its own, with what its presses did written down.
class GateKeys : public widget_test::MotionTest {
 protected:
  // The terms page appears twice because its tick decides where the keyboard starts and whether
  // "Accept and continue" is a stop at all.
  enum class Page { WhatsNew, TermsUnticked, TermsTicked, NameFilled, Login };

  // Each call replaces the window, which deletes the earlier page and its connections with it, so
  // one test can walk through many pages without an old one writing to the log.
  void open(Page which) {
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 760);
    log.clear();
    cloud_.calls.clear();
    QWidget* page = nullptr;
    switch (which) {
      case Page::WhatsNew: {
        auto* p = new WhatsNewPage(window_.get());
        p->set_notes({NOTE}, std::nullopt);
        QObject::connect(p, &WhatsNewPage::continued, [this] { log << "continued"; });
        QObject::connect(p->all_button, &QPushButton::clicked, [this] { log << "all updates"; });
        page = p;
        break;
      }
      case Page::TermsUnticked:
      case Page::TermsTicked: {
        auto* p = new TermsPage(window_.get());
        // Ticked before `toggled` is connected below, so the starting state leaves no "ticked"
        // entry in the log.
        p->agree->setChecked(which == Page::TermsTicked);
        QObject::connect(p, &TermsPage::accepted, [this] { log << "accepted"; });
        QObject::connect(p, &TermsPage::sign_out_requested, [this] { log << "sign out"; });
        QObject::connect(p, &TermsPage::quit_requested, [this] { log << "quit"; });
        QObject::connect(p, &TermsPage::link_opened, [this](const QString& key) { log << "link " + key; });
        QObject::connect(p->agree, &QCheckBox::toggled, [this](bool on) { log << (on ? "ticked" : "unticked"); });
        page = p;
        break;
      }
      case Page::NameFilled: {
        auto* p = new NamePage(window_.get());
        p->field->setText(QStringLiteral("Ada"));
        QObject::connect(p, &NamePage::submitted, [this](const QString& name) { log << "submitted " + name; });
        QObject::connect(p, &NamePage::sign_out_requested, [this] { log << "sign out"; });
        page = p;
        break;
      }
      case Page::Login: {
        // Nothing is connected here: this page's presses are read from the calls that reach
        // `cloud_`.
        page = new LoginView(cloud_, window_.get());
        break;
      }
    }
    // The window has no layout, so the page is given the window's size by hand.
    page->resize(window_->size());
    window_->show();
    QApplication::setActiveWindow(window_.get());
    // Without an active window QApplication::focusWidget() would be null, and the Tab presses are
    // sent to that widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // The log-in page's entrance played out: its card is on show.
    if (auto* login = qobject_cast<LoginView*>(page))
      for (login_parts::Reveal* reveal : login->_reveals) reveal->finish_now();
  }

  // The page's control a person reads as `name`, brought the keyboard by Tab.
  QWidget* tab_to(const QString& name) {
    // The focused control is checked before each press, so the one the page starts on is found
    // with no Tab at all. The limit of 24 ends the walk when the name is never met, and the caller
    // then gets null.
    for (int i = 0; i < 24; ++i) {
      if (QWidget* at = QApplication::focusWidget(); at && app_testing::stop_name(at) == name) return at;
      // Sent to whichever widget holds the keyboard at that moment, so the walk goes on from stop
      // to stop.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return nullptr;
  }

  // What the pages' presses did; the log-in page's calls to the controller join it.
  QStringList done() {
    // The page's own entries come first and the controller's calls after them, whatever order they
    // happened in.
    QStringList out = log;
    out << cloud_.calls;
    return out;
  }

  // A build that names its site: the terms' and the privacy note's links are there.
  app_testing::ScopedSite site_{"orvane.test"};
  // Collects the addresses that are opened. The privacy link on the log-in page is judged by this
  // alone, as its press adds nothing to `log` or `cloud_.calls`.
  app_testing::UrlCatcher browser_;
  RecordingCloud cloud_;
  QStringList log;
  // Declared last and so destroyed first: its page holds connections that write to `log`, and the
  // log-in page was built on `cloud_`.
  std::unique_ptr<QWidget> window_;
};

// Each row opens a new page, walks to one control by Tab and presses one key there.
TEST_F(GateKeys, ReturnPressesTheControlTheKeyboardIsOn) {
  // The tick box is looked up by the name it is read as, which is the page's own sentence.
  const QString box = terms_page::AGREE;
  const struct {
    Page page;
    const char* name;
    QString control;
    int key;
    // The complete list of effects, not a sample: Return on the ticked box must give "unticked"
    // and nothing more, so an extra "accepted" would fail the row.
    QStringList happens;
  } rows[] = {
      {Page::WhatsNew, "What's new", "Continue", Qt::Key_Return, {"continued"}},
      {Page::WhatsNew, "What's new", "Continue", Qt::Key_Enter, {"continued"}},
      {Page::WhatsNew, "What's new", "All updates", Qt::Key_Return, {"all updates"}},
      {Page::TermsTicked, "terms, ticked", "Accept and continue", Qt::Key_Return, {"accepted"}},
      {Page::TermsTicked, "terms, ticked", "Sign out", Qt::Key_Return, {"sign out"}},
      {Page::TermsTicked, "terms, ticked", "Quit Orvane", Qt::Key_Enter, {"quit"}},
      {Page::TermsTicked, "terms, ticked", "link Full terms", Qt::Key_Return, {"link terms"}},
      {Page::TermsTicked, "terms, ticked", box, Qt::Key_Return, {"unticked"}},
      {Page::TermsUnticked, "terms, unticked", box, Qt::Key_Return, {"ticked"}},
      {Page::TermsUnticked, "terms, unticked", "link Read the RID-AR", Qt::Key_Return, {"link rid-ar"}},
      {Page::NameFilled, "name", "Your name", Qt::Key_Return, {"submitted Ada"}},
      {Page::NameFilled, "name", "Continue", Qt::Key_Return, {"submitted Ada"}},
      {Page::NameFilled, "name", "Sign out", Qt::Key_Return, {"sign out"}},
      {Page::Login, "log-in", "Continue with Google", Qt::Key_Return, {"sign_in google"}},
      {Page::Login, "log-in", "Continue with Apple", Qt::Key_Enter, {"sign_in apple"}},
      {Page::Login, "log-in", "link Privacy policy", Qt::Key_Return, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE((QString::fromLatin1(row.name) + ": " + row.control).toStdString());
    open(row.page);
    QWidget* control = tab_to(row.control);
    ASSERT_NE(control, nullptr);
    // Emptied after the Tab walk, so that only the key press below can fill the three records.
    log.clear();
    cloud_.calls.clear();
    browser_.opened.clear();
    QTest::keyClick(control, static_cast<Qt::Key>(row.key));
    EXPECT_EQ(text(done()), text(row.happens));
    // This row expects an empty list above, so the opened address is the proof that the press did
    // something.
    if (row.control == QLatin1String("link Privacy policy")) {
      EXPECT_EQ(browser_.opened, QList<QUrl>{QUrl(QStringLiteral("https://orvane.test/privacy.html"))});
    }
  }
}

TEST_F(GateKeys, TabFollowsTheReadingOrderAndMarksEveryStop) {
  const QString box = terms_page::AGREE;
  // Both terms roads hold the links as one run in this order. The roads are one ring entered at
  // different places: unticked it starts at the box, ticked at "Accept and continue", so there the
  // box and "Sign out" come last, after the wrap.
  const QStringList links = {"link Read the RID-AR", "link Full terms", "link Privacy"};
  const struct {
    Page page;
    const char* name;
    QStringList road;  // from the control the page gives the keyboard
  } rows[] = {
      {Page::WhatsNew, "What's new", {"Continue", "All updates"}},
      {Page::TermsUnticked, "terms, unticked", QStringList{box, "Sign out", "Quit Orvane"} + links},
      {Page::TermsTicked, "terms, ticked",
       QStringList{"Accept and continue", "Quit Orvane"} + links + QStringList{box, "Sign out"}},
      {Page::NameFilled, "name", {"Your name", "Sign out", "Continue"}},
      {Page::Login,
       "log-in",
       {"Continue with Google", "Continue with Apple", "link Privacy policy", "App Reviewer Only"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // In force before the page is built and until the row ends, since the log-in road below counts
    // "App Reviewer Only" among its stops.
    const app_testing::ScopedAnswers copy({.reviewer_door = true});
    open(row.page);
    const app_testing::TabRoad road = app_testing::tab_road();
    EXPECT_EQ(text(road.stops), text(row.road));
    // A failure names the stops that showed no focus mark.
    EXPECT_TRUE(road.unmarked.isEmpty()) << road.unmarked.join(", ").toStdString();
  }
}

}  // namespace
