// The Settings sheet's Account page over a recording controller: the account line, status and
// buttons in every state, the profile read from a real library, the size line, the sync rest
// across a reopen, and what happens once the sheet is done or gone.
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <fstream>

#include "dialogs/account_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "seam/store.h"
#include "shell/library_size.h"
#include "shell/terms.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/app_test_support.h"
#include "tests/support/fake_core.h"
#include "tests/support/recording_cloud.h"
#include "tests/support/url_catcher.h"
#include "widgets/press_cooldown.h"

namespace {

using app_testing::RecordingCloud;
using settings_dialog::SettingsDialog;

// A library file of the test's own, opened by a real Store.
struct Library {
  // The path function is swapped before the Store is made, so that the Store opens the test's
  // file. The lambda holds this, so a Library must stay where it was built.
  Library() : previous(store::set_database_path([this] { return dir.file("velora.db"); })) {
    store = std::make_unique<store::Store>();
  }
  ~Library() {
    // The store goes first, while its path function and directory are still there; then the former
    // path function is put back.
    store.reset();
    store::set_database_path(previous);
  }
  // Declared first and so destroyed last, after the store that has a file open in it.
  app_testing::TempDir dir;
  store::DatabasePathFn previous;
  std::unique_ptr<store::Store> store;
};

class AccountPage : public dialog_testing::SheetTest {
 protected:
  void TearDown() override {
    // A test may install a clock that reads one of its local variables, so it is taken out here
    // before anything can call it again. The reset drops rests that would otherwise carry over
    // into the next test.
    press_cooldown::_set_clock({});
    press_cooldown::_reset();
    SheetTest::TearDown();
  }
  std::unique_ptr<SettingsDialog> open() {
    settings_dialog::SettingsOptions options;
    // The sheet gets a bare pointer; the controller is a member of the fixture and outlives the
    // sheets that tests hold in local variables.
    options.cloud = &cloud;
    return std::make_unique<SettingsDialog>(&window, options);
  }
  app_testing::ScopedSite site_{"orvane.test"};
  RecordingCloud cloud;
};

// The buttons shown, by their texts, in the row's order.
QStringList shown_buttons(const SettingsDialog& d) {
  QStringList out;
  // The sheet is built but not shown, so isVisible would be false for every button. isHidden tells
  // whether the button itself was hidden.
  for (QPushButton* b : {d._sign_in_btn, d._cancel_btn, d._sync_btn, d._sign_out_btn, d._manage_btn})
    if (!b->isHidden()) out << b->text();
  return out;
}

const QString INVITE = QStringLiteral("Sign in to keep your lists, tasks and preferences in sync across devices.");

TEST_F(AccountPage, LineStatusAndButtonsFollowEachFlagOfTheController) {
  struct Case {
    const char* what;
    // Applied to a controller whose flags and texts have just been cleared, so a case sets only
    // what differs from signed out.
    std::function<void(RecordingCloud&)> state;
    QString line;
    QString status;  // empty: hidden
    QStringList buttons;
    bool sync_enabled = true;
    bool manage_enabled = true;
  };
  const QStringList signed_in_buttons = {"Sync now", "Sign out", "Manage account…"};
  const std::vector<Case> cases = {
      {"signed out", [](RecordingCloud&) {}, INVITE, "", {"Sign in with Google"}},
      {"signed out after a failure: the error as given, though the status is empty",
       [](RecordingCloud& c) { c.error_now = "<img src=x>"; }, INVITE, "<img src=x>", {"Sign in with Google"}},
      {"waiting for the browser: the status, not an old error",
       [](RecordingCloud& c) {
         // All three are set so that the case shows which text wins: while signing in, the status
         // is shown and the error is not.
         c.signing_in_now = true;
         c.status_now = "Waiting for your browser…";
         c.error_now = "old failure";
       },
       "Finish signing in in your browser.", "Waiting for your browser…", {"Cancel"}},
      {"signed in",
       [](RecordingCloud& c) {
         c.signed_in_now = true;
         c.email_now = "a@b.c";
         c.status_now = "Synced just now";
       },
       "Signed in as a@b.c", "Synced just now", signed_in_buttons},
      {"signed in without an e-mail", [](RecordingCloud& c) { c.signed_in_now = true; }, "Signed in", "",
       signed_in_buttons},
      {"signed in and offline: the controller's status, not the bare error",
       [](RecordingCloud& c) {
         c.signed_in_now = true;
         // The error and the status differ, so the line shown tells which was taken; signed out,
         // the error was.
         c.error_now = "Can't reach the server.";
         c.status_now = "Can't reach the server. Will retry.";
       },
       "Signed in", "Can't reach the server. Will retry.", signed_in_buttons},
      {"connecting a second method adds Cancel",
       [](RecordingCloud& c) {
         // Both flags at once: the signed-in buttons stay and Cancel joins them at the front.
         c.signed_in_now = c.signing_in_now = true;
         c.email_now = "a@b.c";
         c.status_now = "Waiting for your browser…";
       },
       "Signed in as a@b.c", "Waiting for your browser…", {"Cancel", "Sync now", "Sign out", "Manage account…"}},
      {"syncing",
       [](RecordingCloud& c) {
         // The false that ends this case is sync_enabled: Sync now stays in the row but is
         // disabled while a sync runs.
         c.signed_in_now = c.syncing_now = true;
         c.status_now = "Syncing…";
       },
       "Signed in", "Syncing…", signed_in_buttons, false},
      {"deleting", [](RecordingCloud& c) { c.signed_in_now = c.deleting_now = true; }, "Signed in", "",
       signed_in_buttons, true, false},
      {"an e-mail with markup stays text", [](RecordingCloud& c) {
         c.signed_in_now = true;
         c.email_now = "<b>x</b>@y";
       },
       "Signed in as <b>x</b>@y", "", signed_in_buttons},
  };
  auto following = open();  // one sheet redrawn by state_changed
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing everything first keeps one case's flags from leaking into the next, as the
    // controller is shared by the whole table.
    cloud.change([&](RecordingCloud& r) {
      r.signed_in_now = r.signing_in_now = r.syncing_now = r.deleting_now = false;
      r.email_now = r.error_now = r.status_now = QString();
      c.state(r);
    });
    auto fresh = open();  // one built over the state
    // A sheet that followed the changes and one built over the final state must look the same, or
    // some part is set only when building or only when redrawing.
    for (SettingsDialog* d : {following.get(), fresh.get()}) {
      EXPECT_EQ(d->_account_line->text(), c.line);
      EXPECT_EQ(d->_account_status->text(), c.status);
      EXPECT_EQ(d->_account_status->isHidden(), c.status.isEmpty());
      EXPECT_EQ(shown_buttons(*d), c.buttons);
      EXPECT_EQ(d->_sync_btn->isEnabled(), c.sync_enabled);
      EXPECT_EQ(d->_manage_btn->isEnabled(), c.manage_enabled);
      EXPECT_EQ(d->_name_row->isHidden(), !cloud.signed_in_now);
      // The hairline under the Name row goes with it: no stray line tops the box.
      QLayout* you = d->_name_row->parentWidget()->layout();
      // The hairline is found by its place, as the item right after the Name row, so putting
      // anything between them breaks this check.
      EXPECT_EQ(you->itemAt(you->indexOf(d->_name_row) + 1)->widget()->isHidden(), !cloud.signed_in_now);
      EXPECT_FALSE(d->_profile_caption->isHidden());
      EXPECT_FALSE(d->terms_button->isHidden());
    }
  }
  // Nothing on the page reads markup: server texts and names are shown as written.
  for (const QLabel* label : following->_data_size->parentWidget()->findChildren<QLabel*>())
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
  EXPECT_TRUE(cloud.calls.isEmpty());  // showing states asks the controller for nothing
}

TEST_F(AccountPage, PageReadsTopToBottomAndItsButtonsCallTheController) {
  auto d = open();
  QWidget* page = d->_data_size->parentWidget();
  const auto captions = page->findChildren<QLabel*>(QStringLiteral("settingsCaption"));
  ASSERT_EQ(captions.size(), 2);
  EXPECT_EQ(captions[0]->text(), "Account & sync");
  EXPECT_EQ(captions[1]->text(), "You");
  // Only direct children count, so a group nested inside another would not be found.
  const auto groups = page->findChildren<QFrame*>(QStringLiteral("settingsGroup"), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(groups.size(), 2);
  EXPECT_TRUE(groups[0]->isAncestorOf(d->_account_line) && groups[0]->isAncestorOf(d->_manage_btn));
  EXPECT_TRUE(groups[1]->isAncestorOf(d->name_value) && groups[1]->isAncestorOf(d->terms_button));
  // The size line sits on the page itself, outside both boxes.
  EXPECT_FALSE(groups[0]->isAncestorOf(d->_data_size) || groups[1]->isAncestorOf(d->_data_size));
  EXPECT_EQ(d->_sign_in_btn->objectName(), "primary");
  EXPECT_EQ(d->_data_size->objectName(), "settingsNote");
  EXPECT_EQ(d->name_value->objectName(), "settingsTitle");
  EXPECT_TRUE(d->name_value->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_EQ(d->terms_button->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(d->_size_timer->interval(), 2000);
  EXPECT_TRUE(d->_size_timer->isActive());
  EXPECT_FALSE(d->_size_timer->isSingleShot());

  // The controller here only records the calls. The clicks do not change its state, so the test
  // sets each state by hand before pressing the button that belongs to it.
  d->_sign_in_btn->click();
  cloud.change([](RecordingCloud& c) { c.signing_in_now = true; });
  d->_cancel_btn->click();
  cloud.change([](RecordingCloud& c) {
    c.signing_in_now = false;
    c.signed_in_now = true;
  });
  d->_sign_out_btn->click();
  EXPECT_EQ(cloud.calls, (QStringList{"sign_in", "cancel_sign_in", "sign_out"}));

  app_testing::UrlCatcher browser;
  d->terms_button->click();
  // The address is the fixture's site with /terms.html after it.
  EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://orvane.test/terms.html"))});

  // A build that names no site has no terms page to open: the row says only what was accepted.
  const app_testing::ScopedSite none("");
  EXPECT_TRUE(open()->terms_button->isHidden());
}

TEST_F(AccountPage, ManageAccountRunsOverTheSheetAndMayOutliveIt) {
  cloud.signed_in_now = true;
  auto d = open();
  QString seen;
  QWidget* parent = nullptr;
  // Set up before the click, because the click runs the manage sheet modally and returns only once
  // that has closed. What is needed of the sheet is noted inside, while it still exists.
  dialog_testing::when_modal([&](QWidget* modal) {
    seen = modal->metaObject()->className();
    parent = modal->parentWidget();
    static_cast<QDialog*>(modal)->reject();
  });
  d->_manage_btn->click();
  EXPECT_EQ(seen, "dialogs::ManageAccountDialog");
  EXPECT_EQ(parent, d.get());
  // Opening the manage sheet once asks the controller to load once.
  EXPECT_EQ(cloud.loads, 1);
  EXPECT_TRUE(d->findChildren<dialogs::ManageAccountDialog*>().isEmpty());  // gone once closed

  // The settings sheet freed while the manage sheet runs over it: nothing is freed twice.
  SettingsDialog* raw = d.release();
  dialog_testing::when_modal([raw](QWidget*) { delete raw; });
  // The sheet is deleted while this call is still running, so after the modal loop the method may
  // not touch its own members, and raw dangles once it returns.
  raw->_open_manage_account();
}

TEST_F(AccountPage, ProfileIsReadFromTheLibraryOnEveryChange) {
  // Declared before the sheet, so the store is still there when the sheet is destroyed.
  Library lib;
  cloud.signed_in_now = true;
  struct Case {
    const char* what;
    std::optional<std::string> name, accepted;
    QString name_shown, terms_note;
  };
  const std::vector<Case> cases = {
      {"nothing stored", std::nullopt, std::nullopt, "Not given yet", "The current version is 2026-11-30."},
      {"a name and the current terms", "Ada", "2026-11-30", "Ada", "You accepted version 2026-11-30."},
      {"older terms are shown as stored", "<b>Ada</b>", "2025-01-01", "<b>Ada</b>",
       "You accepted version 2025-01-01."},
  };
  cloud.store_now = lib.store.get();
  auto d = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The values are written behind the sheet's back; it reads them only when the signal below
    // arrives.
    lib.store->set_meta("profile_name", c.name);
    lib.store->set_meta("terms_accepted", c.accepted);
    emit cloud.profile_changed(QStringLiteral("x"));  // the name shown is the library's, never the signal's
    EXPECT_EQ(d->name_value->text(), c.name_shown);
    EXPECT_EQ(d->_terms_note->text(), c.terms_note);
  }
  // Without a store the page must fall back to its placeholders and not keep the last name it
  // read.
  cloud.store_now = nullptr;
  cloud.change([](RecordingCloud&) {});
  EXPECT_EQ(d->name_value->text(), "Not given yet");
  EXPECT_EQ(d->_terms_note->text(), "The current version is 2026-11-30.");
}

TEST_F(AccountPage, AChangeCostsTwoMetaReadsAndAFailingReadShowsNothingKept) {
  // The fake stands in before the Library opens its Store, so that the store's commands go through
  // it and are logged.
  fake_core::Scope fake;
  Library lib;
  lib.store->set_meta("profile_name", std::string("Ada"));
  cloud.store_now = lib.store.get();
  cloud.signed_in_now = true;
  auto d = open();
  // The log keeps growing, so the test compares counts from before and after a change and not a
  // total.
  auto meta_reads = [] {
    const auto ops = fake_core::ops();
    return std::count(ops.begin(), ops.end(), "call get_meta");
  };
  const auto before = meta_reads();
  cloud.change([](RecordingCloud&) {});
  // One read is for the name and one for the accepted terms.
  EXPECT_EQ(meta_reads() - before, 2);

  // The next command fails: Settings still opens, the name reads as not given.
  fake.control.fail_at["call"] = 1;
  auto failing = open();
  EXPECT_EQ(failing->name_value->text(), "Not given yet");
  // No accepted version was stored in this test, so this line reads the same whether or not its
  // own read fails; the name, which was stored, is the telling one.
  EXPECT_EQ(failing->_terms_note->text(), "The current version is 2026-11-30.");
}

TEST_F(AccountPage, SizeLineShowsTheLibraryOnDiskAndHidesAtZero) {
  // Five bytes still show as 1 KB, and 1310720 bytes are exactly 1.25 MB, shown with one decimal
  // as 1.2.
  const std::pair<std::int64_t, QString> lines[] = {
      {0, ""}, {5, "Library size: 1 KB"}, {1310720, "Library size: 1.2 MB"}};
  for (const auto& [bytes, text] : lines) EXPECT_EQ(SettingsDialog::size_line(bytes), text) << bytes;

  auto without_store = open();
  EXPECT_TRUE(without_store->_data_size->isHidden());
  EXPECT_EQ(without_store->_data_size->text(), "");

  Library lib;
  cloud.store_now = lib.store.get();
  auto d = open();
  // Measured anew at each call, because the file grows during the test.
  const auto size = [&] { return library_size::library_size(lib.store->path()); };
  ASSERT_GT(size(), 0);
  EXPECT_EQ(d->_data_size->text(), "Library size: " + library_size::format_size(size()));
  EXPECT_FALSE(d->_data_size->isHidden());
  // The timer measures again: two megabytes written show as MB.
  lib.store->set_meta("padding", std::string(2 * 1024 * 1024, 'x'));
  // Firing the timer's signal by hand spares the wait of two seconds; the empty braces fill the
  // private argument that QTimer's signal takes.
  emit d->_size_timer->timeout({});
  EXPECT_EQ(d->_data_size->text(), "Library size: " + library_size::format_size(size()));
  EXPECT_TRUE(d->_data_size->text().endsWith(" MB"));
}

TEST_F(AccountPage, SyncNowRestsThirtySecondsAcrossAReopen) {
  auto now = std::chrono::steady_clock::now();
  press_cooldown::_reset();
  // The clock reads the local variable by reference, so adding to it moves time on without
  // waiting.
  press_cooldown::_set_clock([&] { return now; });
  cloud.signed_in_now = true;
  {
    // The inner block destroys this sheet before the next one opens, so whatever rest remains is
    // kept outside the sheet.
    auto d = open();
    EXPECT_EQ(d->_sync_btn->text(), "Sync now");
    d->_sync_btn->click();
    EXPECT_EQ(cloud.calls, QStringList{"sync_now"});
    // The rest starts with the press itself, without any answer from the controller.
    EXPECT_EQ(d->_sync_btn->text(), "Sync again in 30s");
    EXPECT_FALSE(d->_sync_btn->isEnabled());
    now += std::chrono::seconds(10);
    emit d->_cool_timer->timeout({});
    EXPECT_EQ(d->_sync_btn->text(), "Sync again in 20s");
    cloud.change([](RecordingCloud&) {});  // a controller change keeps the rest
    EXPECT_FALSE(d->_sync_btn->isEnabled());
    d->accept();
  }
  auto reopened = open();
  EXPECT_EQ(reopened->_sync_btn->text(), "Sync again in 20s");
  EXPECT_FALSE(reopened->_sync_btn->isEnabled());
  // 10 and 19.5 seconds have now passed of the 30; the half second left is rounded up to 1s, so
  // the text does not reach 0s while the button is still resting.
  now += std::chrono::milliseconds(19500);
  reopened->_refresh_cooldowns();
  EXPECT_EQ(reopened->_sync_btn->text(), "Sync again in 1s");
  // This makes exactly 30 seconds, at which point the rest is over.
  now += std::chrono::milliseconds(500);
  reopened->_refresh_cooldowns();
  EXPECT_EQ(reopened->_sync_btn->text(), "Sync now");
  EXPECT_TRUE(reopened->_sync_btn->isEnabled());
  // A running sync keeps it disabled once the rest is over.
  cloud.change([](RecordingCloud& c) { c.syncing_now = true; });
  reopened->_refresh_cooldowns();
  // The text goes back to normal because the rest is over, while the running sync alone keeps the
  // button disabled.
  EXPECT_EQ(reopened->_sync_btn->text(), "Sync now");
  EXPECT_FALSE(reopened->_sync_btn->isEnabled());
}

TEST_F(AccountPage, ADoneSheetIgnoresStateChangesAndAFreedOneIgnoresEverything) {
  auto d = open();
  d->reject();
  cloud.change([](RecordingCloud& c) {
    c.signed_in_now = true;
    c.email_now = "a@b.c";
  });
  // The sheet object still exists after reject, so its labels can be read: they show the state
  // from before the change.
  EXPECT_EQ(d->_account_line->text(), INVITE);
  EXPECT_EQ(shown_buttons(*d), QStringList{"Sign in with Google"});
  d->done(QDialog::Accepted);  // a second done finds the listener gone

  auto gone = open();
  // The controller outlives the sheet. A connection left behind would call into freed memory on
  // the two signals below, so getting through them is the whole check.
  gone.reset();
  emit cloud.profile_changed(QStringLiteral("x"));
  cloud.change([](RecordingCloud&) {});
}

}  // namespace
