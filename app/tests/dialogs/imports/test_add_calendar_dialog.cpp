// The address sheet over a real controller: its two modes, the submit's checks and busy state,
// which completions it takes, what closing gives up, and that the typed address shows nowhere
// but in its field.
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

#include "cloud/config.h"
#include "dialogs/imports/add_calendar_dialog.h"
#include "rules/imports_texts.h"
#include "tests/dialogs/imports/import_sheet_test_support.h"

namespace {

using dialog_testing::label_texts;
using dialogs::AddCalendarDialog;
using feed_fetch::FetchResult;
using Json = corebridge::Json;

// Drives the address sheet against a real controller whose downloads the test can hold, answer or
// let go. Each test builds a sheet in add mode or, given a feed, in change mode, and submits an
// address. It then either lets the download end or emits the controller's completion signals by
// hand. Controller state, signal counts and the sheet's own widgets show what happened. Sheets are
// locals of the test body, so they are gone before TearDown resets the controller they refer to.
class AddCalendarDialogTest : public import_sheet_testing::ImportSheetTest {
 protected:
  std::unique_ptr<AddCalendarDialog> sheet(std::optional<Json> feed = std::nullopt) {
    // The window is the Qt parent but the unique_ptr owns the sheet; deleting a child takes it off
    // its parent's list, so it is freed once. It must not outlive the fixture's window.
    auto d = std::make_unique<AddCalendarDialog>(&window, *c, std::move(feed));
    // show() returns at once, unlike exec(), so the test can go on acting on the open sheet.
    d->show();
    return d;
  }
  // Types `address` and presses the accept button.
  static void submit(AddCalendarDialog& d, const QString& address) {
    // Setting a new text also hides an error left by an earlier submit, so an error seen
    // afterwards comes from this click.
    d.url->setText(address);
    d.submit->click();
  }
  // Busy needs all three signs together, so a false answer proves only that one of them is
  // missing. A closed sheet is never busy by this test, because isVisible() on a child is false
  // while its window is hidden.
  static bool busy(const AddCalendarDialog& d) {
    return !d.submit->isEnabled() && !d.url->isEnabled() && d.progress->isVisible();
  }
};

TEST_F(AddCalendarDialogTest, EachModeHasItsTitleHeadingLineAndButton) {
  const QString now = QStringLiteral(
      "Paste the new link, for example after resetting it in Canvas. Your links and tasks stay. Now: ");
  struct Case {
    const char* what;
    std::optional<Json> feed;
    QString title, heading, accept;
    std::optional<QString> host_line;
  };
  const std::vector<Case> cases = {
      {"add", std::nullopt, "Add calendar", "Add a calendar", "Add", std::nullopt},
      {"change", Json{{"id", "f1"}, {"host", "school.instructure.com"}}, "Change calendar address",
       "Change calendar address", "Change", now + "school.instructure.com."},
      {"change, empty host", Json{{"id", "f1"}, {"host", ""}}, "Change calendar address", "Change calendar address",
       "Change", now + "unknown host."},
      {"change, no host", Json{{"id", "f1"}}, "Change calendar address", "Change calendar address", "Change",
       now + "unknown host."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto d = sheet(k.feed);
    EXPECT_EQ(d->windowTitle(), k.title);
    EXPECT_EQ(d->submit->text(), k.accept);
    EXPECT_TRUE(d->submit->isDefault());
    EXPECT_EQ(d->property(AddCalendarDialog::PROPERTY).toBool(), true);
    const std::vector<QString> texts = label_texts(d.get());
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], k.heading);
    // The host line exists only in change mode and shifts what follows. Adding gives heading,
    // where-to-find and secret note, so the count ends at 3; changing puts the host line at index
    // 1 and ends at 4. label_texts skips empty labels, so an error or busy line that already had
    // text would break the count.
    std::size_t at = 1;
    if (k.host_line) {
      EXPECT_EQ(texts[at++], *k.host_line);
    }
    EXPECT_EQ(texts[at++], imports_view::WHERE_IS_THE_LINK);
    EXPECT_EQ(texts[at++], imports_view::secret_note(cloud::config::has_account_service()));
    EXPECT_EQ(texts.size(), at) << "error and busy lines start empty";
    EXPECT_TRUE(d->url->text().isEmpty());
    EXPECT_TRUE(d->url->placeholderText().startsWith("https://"));
    EXPECT_TRUE(d->url->placeholderText().endsWith("/feeds/calendars/user_\u2026.ics"));
    EXPECT_EQ(d->url->minimumHeight(), 44);
    EXPECT_GE(d->minimumWidth(), 520);
    EXPECT_FALSE(d->error->isVisible());
    EXPECT_FALSE(d->progress->isVisible());
  }
}

TEST_F(AddCalendarDialogTest, SubmitChecksTrimsAndGoesBusy) {
  auto d = sheet();
  // Spaces alone count as empty: the sheet refuses them itself and the controller never starts
  // adding.
  submit(*d, "   ");
  EXPECT_TRUE(d->error->isVisible());
  EXPECT_EQ(d->error->text(), "Paste the calendar's address first.");
  EXPECT_FALSE(c->adding());
  EXPECT_FALSE(busy(*d));

  submit(*d, "http://h.test/a.ics");
  EXPECT_EQ(d->error->text(), "The calendar address must start with https://");
  EXPECT_TRUE(d->error->isVisible());
  EXPECT_FALSE(c->adding());
  EXPECT_FALSE(busy(*d));

  // An edit hides the shown error at once.
  d->url->setText("  https://h.test/a.ics  ");
  EXPECT_FALSE(d->error->isVisible());

  // The hold must be set before the click, or the download could end before the busy state is
  // looked at.
  net.held = true;
  d->submit->click();
  EXPECT_TRUE(c->adding());
  // The request is waited for before urls is read. The address arrives without the spaces typed
  // around it, so trimming happens before the controller gets it.
  ASSERT_TRUE(net.wait_asked(1));
  EXPECT_EQ(net.urls[0], "https://h.test/a.ics");
  EXPECT_TRUE(busy(*d));
  EXPECT_EQ(d->progress->text(), "Downloading the calendar\u2026");
  EXPECT_TRUE(d->cancel_button->isEnabled());
  // Return cannot start a second request (on a focused Cancel it would cancel, as it says).
  d->setFocus();
  QTest::keyClick(d.get(), Qt::Key_Return);
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(busy(*d));
  EXPECT_FALSE(d->error->isVisible());

  // At the limit the controller's own sentence shows.
  d->reject();
  net.let_go();
  ASSERT_TRUE(settle());
  c->set_max_imports(0);
  auto again = sheet();
  submit(*again, "https://other.test/b.ics");
  EXPECT_EQ(again->error->text(), "You can add up to 0 calendars.");
  EXPECT_FALSE(busy(*again));
}

TEST_F(AddCalendarDialogTest, TakesOnlyItsOwnCompletion) {
  const std::string id = add_import();
  auto add = sheet();
  // Busy is set by hand with no download behind it, so the signals emitted below are the only
  // completions the sheet can react to.
  add->_set_busy(true);
  // An adding sheet ignores url_finished, which reports a changed address, even for a feed that
  // exists.
  emit c->url_finished(QString::fromStdString(id), QStringLiteral("broken"));
  EXPECT_TRUE(add->isVisible());
  EXPECT_TRUE(busy(*add));
  // Busy is cleared first, so the reject closes an idle sheet and gives up nothing.
  add->_set_busy(false);
  add->reject();

  auto change = sheet(c->feed(id));
  change->_set_busy(true);
  // A changing sheet ignores both outcomes of an add, and the success of a change that carries
  // another feed's id. Only url_finished with its own id may end its wait.
  emit c->add_finished(QStringLiteral("broken"));
  emit c->add_finished(std::nullopt);
  emit c->url_finished(QStringLiteral("another"), std::nullopt);
  EXPECT_TRUE(change->isVisible());
  EXPECT_TRUE(busy(*change));
  EXPECT_FALSE(change->error->isVisible());

  // A failure: editable again, its text shown, the address kept.
  change->url->setText("https://h.test/new.ics");
  change->_set_busy(true);
  emit c->url_finished(QString::fromStdString(id), QStringLiteral("This link doesn't lead to a calendar feed"));
  EXPECT_TRUE(change->isVisible());
  EXPECT_FALSE(busy(*change));
  EXPECT_TRUE(change->submit->isEnabled());
  EXPECT_EQ(change->error->text(), "This link doesn't lead to a calendar feed");
  EXPECT_TRUE(change->error->isVisible());
  EXPECT_EQ(change->url->text(), "https://h.test/new.ics");

  // A hidden sheet takes nothing.
  change->hide();
  // An empty error means success, which would have accepted the sheet had it been visible.
  emit c->url_finished(QString::fromStdString(id), std::nullopt);
  EXPECT_NE(change->result(), QDialog::Accepted);
}

TEST_F(AddCalendarDialogTest, ASuccessfulDownloadClosesAccepted) {
  const std::string id = add_import();
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change ? "change" : "add");
    auto d = sheet(change ? c->feed(id) : std::nullopt);
    // The spy starts after add_import has settled, so it counts only this sheet's download.
    // operator-> is called by name to get the plain pointer QSignalSpy wants out of the optional.
    QSignalSpy busy_changes(c.operator->(), &imports::ImportsController::busy_changed);
    submit(*d, change ? "https://school.instructure.com/feeds/b.ics" : "https://second.test/b.ics");
    ASSERT_TRUE(settle());
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The start's alone: nothing was given up.
    EXPECT_EQ(busy_changes.count(), 1);
  }
  // One feed from add_import and one from the adding pass; the changing pass replaces an address
  // and adds no feed.
  EXPECT_EQ(c->feeds().size(), 2u);
}

TEST_F(AddCalendarDialogTest, ClosingWhileBusyGivesTheDownloadUpOnce) {
  const std::string id = add_import();
  for (const bool change : {false, true})
    for (const bool esc : {false, true}) {
      SCOPED_TRACE(std::string(change ? "change" : "add") + (esc ? ", Esc" : ", Cancel"));
      net.held = true;
      // urls keeps growing over the passes and already holds add_import's request, so the wait
      // below is for one more than the count so far, not for a fixed number.
      const std::size_t asked = net.urls.size();
      auto d = sheet(change ? c->feed(id) : std::nullopt);
      submit(*d, change ? "https://school.instructure.com/feeds/c.ics" : "https://third.test/c.ics");
      ASSERT_TRUE(net.wait_asked(asked + 1));
      // The spies are made once the request is under way, so the start's busy_changed is not
      // counted and the single one expected below is the giving up.
      QSignalSpy busy_changes(c.operator->(), &imports::ImportsController::busy_changed);
      QSignalSpy adds(c.operator->(), &imports::ImportsController::add_finished);
      QSignalSpy urls(c.operator->(), &imports::ImportsController::url_finished);
      if (esc) QTest::keyClick(d.get(), Qt::Key_Escape);
      else d->cancel_button->click();
      EXPECT_FALSE(d->isVisible());
      EXPECT_EQ(d->result(), QDialog::Rejected);
      EXPECT_EQ(busy_changes.count(), 1);
      EXPECT_FALSE(c->adding());
      EXPECT_FALSE(c->busy(id));
      // The download is let go only after the sheet has closed. Its result then arrives for a
      // request already given up, and must raise neither completion signal.
      net.let_go();
      ASSERT_TRUE(settle());
      EXPECT_EQ(adds.count(), 0);
      EXPECT_EQ(urls.count(), 0);
      // A late signal reaches a closed sheet no more.
      emit c->add_finished(QStringLiteral("late"));
      emit c->url_finished(QString::fromStdString(id), QStringLiteral("late"));
      EXPECT_FALSE(d->error->isVisible());
    }
  // None of the four passes left a trace: no feed was added, and the existing one still has its
  // first address.
  EXPECT_EQ(c->feeds().size(), 1u);
  EXPECT_EQ(c->feeds()[0]["url"], "https://school.instructure.com/feeds/a.ics");
}

TEST_F(AddCalendarDialogTest, ClosingWhenIdleCallsNothing) {
  // The download itself succeeds here but brings a web page, so the failure comes from reading the
  // content, not from the network.
  net.answer = [] { return FetchResult{std::string("<html>sign in</html>"), std::nullopt, std::nullopt}; };
  for (const bool failed_first : {false, true}) {
    SCOPED_TRACE(failed_first ? "after a failure" : "before submitting");
    auto d = sheet();
    if (failed_first) {
      submit(*d, "https://h.test/a.ics");
      ASSERT_TRUE(settle());
      ASSERT_TRUE(d->error->isVisible());
      EXPECT_EQ(d->error->text(), "This link doesn't lead to a calendar feed");
    }
    // Made after the failed download has settled, so a count of zero means that Cancel found
    // nothing left to give up.
    QSignalSpy busy_changes(c.operator->(), &imports::ImportsController::busy_changed);
    d->cancel_button->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(busy_changes.count(), 0);
  }
  // A sheet freed with its signals still connected would crash here.
  auto d = sheet();
  d.reset();
  emit c->add_finished(std::nullopt);
  emit c->url_finished(QStringLiteral("x"), std::nullopt);
}

TEST_F(AddCalendarDialogTest, TheAddressShowsOnlyInItsField) {
  const QString secret = QStringLiteral("SECRET-TOKEN");
  // What is written to stderr is collected from here until GetCapturedStderr, which covers the
  // refusal, the failure and the download that ends after its sheet is gone.
  testing::internal::CaptureStderr();
  QStringList seen;
  {
    // A refusal, a failed download and a dismissal while busy.
    auto d = sheet();
    submit(*d, "http://h.test/feeds/SECRET-TOKEN.ics");
    // The address field is passed as the exception, since its own text rightly holds the address;
    // its tooltip and accessible texts are still searched.
    seen << import_sheet_testing::every_text(d.get(), d->url);
    net.answer = [] { return FetchResult{std::string("<html>sign in</html>"), std::nullopt, std::nullopt}; };
    submit(*d, "https://h.test/feeds/SECRET-TOKEN.ics");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(d->error->isVisible());
    seen << import_sheet_testing::every_text(d.get(), d->url);
    net.held = true;
    // The field kept the address after the failure, so this click sends the same one again and the
    // texts are taken while the sheet is busy.
    d->submit->click();
    seen << import_sheet_testing::every_text(d.get(), d->url);
    d->reject();
    seen << import_sheet_testing::every_text(d.get(), d->url);
    // Shows that the search is not empty of meaning: the secret was still in the field when the
    // last texts were taken.
    EXPECT_TRUE(d->url->text().contains(secret));
  }
  // The sheet is already destroyed while its download is held, so the late ending must neither
  // reach it nor write the address out.
  net.let_go();
  ASSERT_TRUE(settle());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("SECRET-TOKEN"), std::string::npos) << err;
  for (const QString& text : seen) EXPECT_FALSE(text.contains(secret)) << text.toStdString();
}


// Return in the field starts the download; the field, disabled while it runs, hands the keyboard
// to the sheet itself rather than on to Cancel, so a second Return cancels nothing.
TEST_F(AddCalendarDialogTest, WhileItDownloadsTheKeyboardWaitsOnTheSheet) {
  auto d = sheet();
  // Keyboard focus goes only to widgets of the active window, so the sheet is made active before
  // its field asks for it.
  QApplication::setActiveWindow(d.get());
  d->url->setFocus();
  d->url->setText(QStringLiteral("https://h.test/a.ics"));
  net.held = true;
  QTest::keyClick(d->url, Qt::Key_Return);
  ASSERT_TRUE(busy(*d));
  EXPECT_EQ(d->focusWidget(), d.get());
  QTest::keyClick(d.get(), Qt::Key_Return);
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(busy(*d));
  // The download is given up and then let go, so that the controller can reach idle before the
  // test ends.
  d->reject();
  net.let_go();
  ASSERT_TRUE(settle());
}
}  // namespace
