// The account's sheets over a recording controller: the manage-account rows in every state,
// busy, closing, the unlink and delete flows, and the two deletion questions on their own.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>

#include "dialogs/account_dialog.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/recording_cloud.h"

namespace {

using app_testing::RecordingCloud;
using dialogs::ManageAccountDialog;

// Answers the modal windows that open, in order, one answer each; a window beyond the script
// is named in `extra` and rejected, so a test never hangs on it.
class ModalScript {
 public:
  // The timer is what lets a test answer at all: a question blocks the test in its own event loop,
  // and the 5 ms poll goes on firing inside that loop. A script therefore has to exist before the
  // call that opens the window.
  explicit ModalScript(std::vector<std::function<void(QWidget*)>> answers) : answers_(std::move(answers)) {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible() || modal->property("scripted").toBool()) return;
      // The mark keeps later polls from answering a window that is still open. It is set, and the
      // class name recorded, before the answer runs, because an answer may delete the window;
      // nothing here touches `modal` after an answer.
      modal->setProperty("scripted", true);
      seen.push_back(modal->metaObject()->className());
      if (next_ < answers_.size()) {
        // The index moves on before the answer runs, so each answer is used at most once.
        answers_[next_++](modal);
      } else if (auto* d = qobject_cast<QDialog*>(modal)) {
        extra.push_back(modal->metaObject()->className());
        d->reject();
      }
    });
    poll_.start();
  }
  // `seen` names the scripted windows and the surplus ones alike, in the order they came; `extra`
  // holds just the surplus dialogs, so an empty `extra` means that the script covered them all.
  std::vector<QString> seen, extra;

 private:
  QTimer poll_;
  std::vector<std::function<void(QWidget*)>> answers_;
  size_t next_ = 0;
};

// Compares the whole text, so a label with an added ellipsis or mnemonic does not match. Null when
// no button matches; `click` turns that into a test failure.
QAbstractButton* button_named(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return b;
  return nullptr;
}

// Builds an answer to run later, so the text is captured by value. The lambda returns nothing
// because the ASSERT macros leave a function with a bare return.
std::function<void(QWidget*)> click(const QString& text) {
  return [text](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    QAbstractButton* b = button_named(box, text);
    ASSERT_NE(b, nullptr) << text.toStdString();
    b->click();
  };
}

// The key goes to the modal window itself and not to whichever child has the focus, so Return
// reaches the dialog's default button and Escape its reject.
std::function<void(QWidget*)> key(Qt::Key k) {
  return [k](QWidget* w) { QTest::keyClick(w, k); };
}

// Ticks the final dialog's box and clicks Delete.
void tick_and_delete(QWidget* w) {
  auto* d = qobject_cast<dialogs::DeleteConfirmDialog*>(w);
  ASSERT_NE(d, nullptr);
  // The tick has to come first: Delete starts disabled, and `click()` on a disabled button does
  // nothing, which would leave the dialog open.
  d->understand->setChecked(true);
  d->delete_button->click();
}

// Starts each test signed in, because a sheet built while signed out closes at once. As a fixture
// member the controller outlives the sheets that the test bodies declare as locals.
class AccountSheet : public dialog_testing::SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    cloud.signed_in_now = true;
    cloud.email_now = QStringLiteral("ada@example.com");
  }
  // Sets the linked methods and the primary in one change. The lambda refers to the parameters, so
  // it has to run before `link` returns; the tests rely on that too when they read the rows on the
  // next line. An empty `primary` stands for one that is not loaded.
  void link(QSet<QString> ids, const char* primary) {
    cloud.change([&](RecordingCloud& c) {
      c.connected_now = std::move(ids);
      c.primary_now = QString::fromLatin1(primary);
    });
  }
  // Its counters and recorded calls add up over a whole test, so tests that loop over cases and
  // compare calls clear `calls` at the start of each pass.
  RecordingCloud cloud;
};

struct Shown {
  QString status;
  // The case tables fill these by position: {"Apple: connected", false, true, true} is a row
  // without Connect but with both Make primary and Unlink.
  bool connect, make_primary, unlink;
  bool operator==(const Shown&) const = default;
};

// Makes a failed comparison print the row in words. It stands in the namespace of `Shown` so that
// GoogleTest finds it by argument lookup.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << s.status.toStdString() << " connect=" << s.connect << " primary=" << s.make_primary
             << " unlink=" << s.unlink;
}

// Reads `isHidden()` because most of these tests never show the sheet: `isVisible()` is false for
// each child of an unshown window, while `isHidden()` still tells which buttons the sheet itself
// has hidden.
Shown shown(const ManageAccountDialog& d, const char* id) {
  const ManageAccountDialog::Row* row = d.row(QString::fromLatin1(id));
  // A missing row gives an empty status and three false flags, which matches none of the expected
  // rows, since each of those has a status text.
  if (!row) return {};
  return {row->status->text(), !row->connect->isHidden(), !row->make_primary->isHidden(), !row->unlink->isHidden()};
}

// The rule the table spells out: an unlinked method offers Connect alone, the primary offers
// nothing, and a linked method that is not the primary offers both other buttons, provided a
// primary is known. With google and apple linked and no primary, neither row offers anything.
TEST_F(AccountSheet, RowsFollowTheLinkedMethodsAndThePrimary) {
  struct Case {
    const char* what;
    QSet<QString> connected;
    const char* primary;
    Shown google, apple;
  };
  const std::vector<Case> cases = {
      {"nothing loaded", {}, "", {"Google: not connected", true, false, false}, {"Apple: not connected", true, false, false}},
      {"Google only, primary",
       {"google"},
       "google",
       {"Google: connected, primary", false, false, false},
       {"Apple: not connected", true, false, false}},
      {"Google primary, Apple linked",
       {"google", "apple"},
       "google",
       {"Google: connected, primary", false, false, false},
       {"Apple: connected", false, true, true}},
      {"Apple only, primary",
       {"apple"},
       "apple",
       {"Google: not connected", true, false, false},
       {"Apple: connected, primary", false, false, false}},
      {"linked, no primary loaded",
       {"google", "apple"},
       "",
       {"Google: connected", false, false, false},
       {"Apple: connected", false, false, false}},
      {"Google linked, the primary a method not offered",
       {"google", "github"},
       "github",
       {"Google: connected", false, true, true},
       {"Apple: not connected", true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before left behind ahead of building the sheet, so its first drawing
    // starts from nothing loaded and the rows can change only through `link`.
    cloud.change([](RecordingCloud& r) {
      r.connected_now.clear();
      r.primary_now.clear();
    });
    ManageAccountDialog d(&window, cloud);
    link(c.connected, c.primary);  // the answer of the load redraws the rows
    EXPECT_EQ(shown(d, "google"), c.google);
    EXPECT_EQ(shown(d, "apple"), c.apple);
    // Hidden buttons are checked too: outside a busy state a button is taken away by hiding it,
    // not by disabling it.
    for (const ManageAccountDialog::Row& row : d.rows())
      for (QPushButton* b : {row.connect, row.make_primary, row.unlink}) EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(d.delete_button->isEnabled());
    EXPECT_FALSE(d.delete_button->isHidden());
  }
  // The controller still holds the last case, where Google is linked, so its Connect button is
  // hidden here; its text can be read all the same.
  ManageAccountDialog d(&window, cloud);
  EXPECT_EQ(d.row("google")->connect->text(), QStringLiteral("Connect Google"));
  EXPECT_EQ(d.row("apple")->connect->text(), QStringLiteral("Connect Apple"));
  EXPECT_EQ(d.row("apple")->unlink->text(), QStringLiteral("Unlink…"));
  // Stops the test before the index below could reach into an empty list.
  ASSERT_EQ(d.rows().size(), 2u);
  EXPECT_EQ(d.rows()[0].id, QStringLiteral("google"));
}

TEST_F(AccountSheet, BusyDisablesEveryShownButtonAndChangesNothingShown) {
  // Pointers to members let one loop body drive the three flags. Each is switched off again at the
  // end of its pass, so every flag has to disable the buttons on its own.
  const std::vector<std::pair<const char*, bool RecordingCloud::*>> flags = {
      {"signing in", &RecordingCloud::signing_in_now},
      {"deleting", &RecordingCloud::deleting_now},
      {"changing sign-ins", &RecordingCloud::changing_now}};
  for (const auto& [what, flag] : flags) {
    SCOPED_TRACE(what);
    ManageAccountDialog d(&window, cloud);
    link({"google", "apple"}, "google");
    // Taken before the flag is set, as the reference for the comparison: being busy may change
    // whether a button is enabled, but not the status texts or which buttons are offered.
    const Shown google = shown(d, "google"), apple = shown(d, "apple");
    cloud.change([flag = flag](RecordingCloud& c) { c.*flag = true; });
    EXPECT_EQ(shown(d, "google"), google);
    EXPECT_EQ(shown(d, "apple"), apple);
    for (const ManageAccountDialog::Row& row : d.rows())
      for (QPushButton* b : {row.connect, row.make_primary, row.unlink}) EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(d.delete_button->isEnabled());
    cloud.change([flag = flag](RecordingCloud& c) { c.*flag = false; });
    EXPECT_TRUE(d.row("apple")->unlink->isEnabled());
    EXPECT_TRUE(d.delete_button->isEnabled());
  }
  // Nothing was clicked, so turning a busy flag on and off must not by itself send the controller
  // a request.
  EXPECT_TRUE(cloud.calls.isEmpty());
}

TEST_F(AccountSheet, ShowsWhoIsSignedInAsPlainText) {
  const std::vector<std::pair<QString, QString>> cases = {{"ada@example.com", "Signed in as ada@example.com"},
                                                          {"", "Signed in"},
                                                          {"<b>x</b>", "Signed in as <b>x</b>"}};
  for (const auto& [email, text] : cases) {
    // An empty address drops the " as …" part instead of leaving it dangling, and one that looks
    // like markup has to appear with its tags, not as a bold x.
    cloud.email_now = email;
    ManageAccountDialog d(&window, cloud);
    EXPECT_EQ(d.who()->text(), text);
    EXPECT_EQ(d.who()->textFormat(), Qt::PlainText);
  }
}

TEST_F(AccountSheet, LoadsTheMethodsOncePerOpening) {
  {
    ManageAccountDialog d(&window, cloud);
    EXPECT_EQ(cloud.loads, 1);
    // A change that alters nothing stands in for any later notice. If the sheet loaded again on
    // each notice, the answer to one load would set off the next.
    cloud.change([](RecordingCloud&) {});
    EXPECT_EQ(cloud.loads, 1);
  }
  ManageAccountDialog again(&window, cloud);
  EXPECT_EQ(cloud.loads, 2);
}

TEST_F(AccountSheet, RowButtonsCallTheControllerWithTheirMethod) {
  ManageAccountDialog d(&window, cloud);
  link({"google"}, "google");
  d.row("apple")->connect->click();
  // Apple has to be linked before the second click, because a row offers Make primary just for a
  // linked method that is not the primary.
  link({"google", "apple"}, "google");
  d.row("apple")->make_primary->click();
  EXPECT_EQ(cloud.calls, (QStringList{"connect apple", "make_primary apple"}));
}

TEST_F(AccountSheet, ASignOutClosesTheSheetAcceptedAndItFollowsNoMore) {
  ManageAccountDialog d(&window, cloud);
  // The sign-out is made from inside the sheet's own event loop, since `exec()` does not return
  // until something closes the sheet.
  dialog_testing::when_modal([this](QWidget*) { cloud.change([](RecordingCloud& c) { c.signed_in_now = false; }); },
                             &window);
  EXPECT_EQ(d.exec(), QDialog::Accepted);
  EXPECT_FALSE(d.isVisible());
  const QString who = d.who()->text();
  // Signs in somebody else after the sheet has closed. The texts must stay as they were: the old
  // address, and Google as not connected, since no methods were linked while the sheet was open.
  cloud.change([](RecordingCloud& c) {
    c.signed_in_now = true;
    c.email_now = QStringLiteral("someone@else.org");
    c.connected_now = {"google"};
    c.primary_now = QStringLiteral("google");
  });
  EXPECT_EQ(d.who()->text(), who);
  EXPECT_EQ(d.row("google")->status->text(), QStringLiteral("Google: not connected"));
  d.done(QDialog::Rejected);  // a second close, with the connection gone, finishes normally
}

TEST_F(AccountSheet, DoneAcceptsAndEscapeRejects) {
  for (const bool escape : {false, true}) {
    ManageAccountDialog d(&window, cloud);
    dialog_testing::when_modal(
        [&d, escape](QWidget*) {
          if (escape)
            QTest::keyClick(&d, Qt::Key_Escape);
          else
            d.done_button->click();
        },
        &window);
    // Both ways out end the loop, so the result code is what tells them apart.
    EXPECT_EQ(d.exec(), escape ? QDialog::Rejected : QDialog::Accepted);
    EXPECT_EQ(d.done_button->objectName(), QStringLiteral("primary"));
  }
}

TEST_F(AccountSheet, BuiltWhileSignedOutItReturnsAtOnceUnshown) {
  cloud.signed_in_now = false;
  ManageAccountDialog d(&window, cloud);
  bool shown_meanwhile = false;
  // A way out in case `exec()` does block: after two seconds the sheet is rejected and the test
  // fails instead of hanging. With `d` as its context, the timer is dropped when the sheet goes,
  // so it cannot write to the local flag later.
  QTimer::singleShot(2000, &d, [&] {
    shown_meanwhile = true;
    d.reject();
  });
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(d.exec(), QDialog::Accepted);
  EXPECT_FALSE(shown_meanwhile);
  // The limit lies below the two seconds of the rescue timer, so a run ended by that timer cannot
  // count as returning at once.
  EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(AccountSheet, UnlinkAsksFirstAndCallsOnlyOnUnlink) {
  struct Case {
    const char* what;
    QSet<QString> connected;
    const char* primary;
    std::map<QString, QString> emails;  // loaded sign-ins; none when empty
    std::function<void(QWidget*)> answer;
    QString question_names;  // the primary's name in the explanation
    bool comes_back;
    QStringList calls;
  };
  const std::vector<Case> cases = {
      {"cancelled", {"google", "apple"}, "google", {}, click("Cancel"), "Google", false, {}},
      {"escaped", {"google", "apple"}, "google", {}, key(Qt::Key_Escape), "Google", false, {}},
      {"unlinked", {"google", "apple"}, "google", {}, click("Unlink"), "Google", false, {"unlink apple"}},
      {"shares the primary's e-mail",
       {"google", "apple"},
       "google",
       {{"google", "ada@x.org"}, {"apple", "ada@x.org"}},
       click("Unlink"),
       "Google",
       true,
       {"unlink apple"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cloud.calls.clear();
    // Without this the addresses of an earlier case would stay loaded; a case with no `emails`
    // runs with no sign-ins loaded.
    cloud.sign_ins_now.reset();
    if (!c.emails.empty()) cloud.sign_ins_now = cloud::SignIns{{{"google", "g"}, {"apple", "a"}}, "google", c.emails};
    ManageAccountDialog d(&window, cloud);
    link(c.connected, c.primary);
    QString title, detail;
    // Built before the click on Unlink, which does not return until the question is answered. The
    // texts are copied out first and the answer given last, because it closes the box.
    ModalScript script({[&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      detail = box->informativeText();
      c.answer(w);
    }});
    d.row("apple")->unlink->click();
    EXPECT_EQ(title, QStringLiteral("Unlink Apple?"));
    // Compares with the function that builds the text, so this checks which names and which
    // variant were chosen; the wording itself is tested with the questions below.
    EXPECT_EQ(detail, dialogs::unlink_text("Apple", c.question_names, c.comes_back));
    EXPECT_EQ(cloud.calls, c.calls);
    EXPECT_TRUE(script.extra.empty());
  }
}

TEST_F(AccountSheet, UnlinkUnderAPrimaryNotOfferedNamesItByItsId) {
  ManageAccountDialog d(&window, cloud);
  link({"google", "github"}, "github");
  QString detail;
  ModalScript script({[&](QWidget* w) {
    detail = qobject_cast<QMessageBox*>(w)->informativeText();
    click("Cancel")(w);
  }});
  d.row("google")->unlink->click();
  // The primary has no row here and so no display name to take: the text carries the raw id,
  // "github" in lower case, while the offered method appears as "Google".
  EXPECT_EQ(detail, dialogs::unlink_text("Google", "github", false));
  EXPECT_TRUE(cloud.calls.isEmpty());
}

TEST_F(AccountSheet, ThePrimaryOrAnUnloadedPrimaryIsNeverUnlinked) {
  ManageAccountDialog d(&window, cloud);
  // With no answers, a question that did open would be rejected and listed in `seen`, so the test
  // would fail and not wait.
  ModalScript script({});
  link({"google", "apple"}, "google");
  // Called directly because the sheet hides Unlink in both states. The method has to refuse by
  // itself, before asking anything, and not rely on the hidden button.
  d._unlink(QStringLiteral("google"));
  link({"google", "apple"}, "");
  d._unlink(QStringLiteral("apple"));
  EXPECT_TRUE(script.seen.empty());
  EXPECT_TRUE(cloud.calls.isEmpty());
}

TEST_F(AccountSheet, DeletesOnlyAfterBothAnswers) {
  struct Case {
    const char* what;
    std::vector<std::function<void(QWidget*)>> answers;
    std::vector<QString> seen;
    QStringList calls;
  };
  // The answers run in step with `seen`: refusing the first box means the final dialog does not
  // open, and ticking the box without pressing Delete still deletes nothing.
  const std::vector<Case> cases = {
      {"cancel in the first box", {click("Cancel")}, {"QMessageBox"}, {}},
      {"Escape in the first box", {key(Qt::Key_Escape)}, {"QMessageBox"}, {}},
      {"cancel in the final dialog",
       {click("Continue"), key(Qt::Key_Escape)},
       {"QMessageBox", "dialogs::DeleteConfirmDialog"},
       {}},
      {"ticked, then closed",
       {click("Continue"),
        [](QWidget* w) {
          auto* d = qobject_cast<dialogs::DeleteConfirmDialog*>(w);
          d->understand->setChecked(true);
          d->reject();
        }},
       {"QMessageBox", "dialogs::DeleteConfirmDialog"},
       {}},
      {"both answers", {click("Continue"), tick_and_delete}, {"QMessageBox", "dialogs::DeleteConfirmDialog"}, {"delete_account"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cloud.calls.clear();
    ManageAccountDialog d(&window, cloud);
    ModalScript script(c.answers);
    d.delete_button->click();
    std::vector<QString> seen;
    // A message box with a meta object of its own reports that class's name, a plain one reports
    // QMessageBox. Names ending in "MessageSheet" are folded into QMessageBox so that the expected
    // lists fit both; the final dialog's name passes through unchanged.
    for (const QString& name : script.seen) seen.push_back(name == "sheet::(anonymous namespace)::MessageSheet" ||
                                                                   name.endsWith("MessageSheet")
                                                               ? QStringLiteral("QMessageBox")
                                                               : name);
    EXPECT_EQ(seen, c.seen);
    EXPECT_TRUE(script.extra.empty());
    EXPECT_EQ(cloud.calls, c.calls);
  }
}

// Calls the question functions and the final dialog directly, with no account sheet or controller
// around them.
class AccountQuestions : public dialog_testing::SheetTest {};

TEST_F(AccountQuestions, TheFirstBoxWarnsWithPlainTextsAndCancelAsDefault) {
  // Return counts as a refusal here, because Cancel is the default button: a hasty key press must
  // not lead on to deletion.
  for (const auto& [answer, went] : std::vector<std::pair<std::function<void(QWidget*)>, bool>>{
           {click("Continue"), true}, {click("Cancel"), false}, {key(Qt::Key_Escape), false}, {key(Qt::Key_Return), false}}) {
    // Points to the box only as long as it is open, so the texts and flags are copied out inside
    // the answer and the pointer is not used after the call returns.
    QMessageBox* seen_box = nullptr;
    bool plain = false, cancel_default = false;
    QString title, text, detail;
    ModalScript script({[&](QWidget* w) {
      seen_box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(seen_box, nullptr);
      title = seen_box->windowTitle();
      text = seen_box->text();
      detail = seen_box->informativeText();
      // The informative text sits in a label that Qt creates under this internal name. If it is
      // not found, `plain` stays false and the test fails, so the check cannot be passed over
      // silently.
      auto* info = seen_box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
      plain = seen_box->textFormat() == Qt::PlainText && info && info->textFormat() == Qt::PlainText;
      cancel_default = seen_box->defaultButton() == seen_box->button(QMessageBox::Cancel);
      EXPECT_EQ(seen_box->icon(), QMessageBox::Warning);
      // The buttons added after the box was built wear no icons either, as on every message sheet.
      for (QAbstractButton* b : seen_box->buttons()) EXPECT_TRUE(b->icon().isNull()) << b->text().toStdString();
      answer(w);
    }});
    EXPECT_EQ(dialogs::_ask_continue(&window), went);
    EXPECT_EQ(title, QStringLiteral("Delete your account?"));
    EXPECT_EQ(text, title);
    EXPECT_EQ(detail, dialogs::DELETE_SUMMARY + QStringLiteral("\n\nThe lists and tasks on this computer stay here."));
    EXPECT_TRUE(plain);
    EXPECT_TRUE(cancel_default);
  }
}

TEST_F(AccountQuestions, TheFinalDialogIsArmedOnlyByTheTickBox) {
  dialogs::DeleteConfirmDialog d(&window, QStringLiteral("ada@example.com"));
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Delete account for good?"));
  EXPECT_EQ(d.minimumWidth(), 440);
  EXPECT_FALSE(d.understand->isChecked());
  EXPECT_EQ(d.understand->text(), QStringLiteral("I understand this can't be undone"));
  EXPECT_FALSE(d.delete_button->isEnabled());
  d.understand->click();
  EXPECT_TRUE(d.delete_button->isEnabled());
  // Unticking has to disarm the button again, so the state follows the box and is not merely
  // switched on once.
  d.understand->click();
  EXPECT_FALSE(d.delete_button->isEnabled());
  QPushButton* cancel = nullptr;
  for (QPushButton* b : d.findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Cancel")) cancel = b;
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->isDefault());
  // Return right away answers Cancel.
  dialog_testing::when_modal([&d](QWidget*) { QTest::keyClick(&d, Qt::Key_Return); }, &window);
  EXPECT_EQ(d.exec(), QDialog::Rejected);
  // The `exec()` above closed the dialog, so it is opened again, this time without a loop of its
  // own, to look at it while the test goes on.
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_FALSE(d.property("sheetHeading").toBool());
  // A disabled Delete looks it: its picture changes as the box arms it.
  const QImage unarmed = d.delete_button->grab().toImage();
  d.understand->setChecked(true);
  EXPECT_NE(d.delete_button->grab().toImage(), unarmed);
}

TEST_F(AccountQuestions, TheFinalBodyShowsTheEmailOnceAndLiterally) {
  const QString tail = QStringLiteral(
      " and every list, task and setting synced to it will be deleted from the cloud, on all your devices. Orvane "
      "can't get it back for you.");
  const std::vector<std::pair<QString, QString>> cases = {
      {"", "Your Orvane account" + tail},
      {"ada@example.com", "Your Orvane account (ada@example.com)" + tail},
      {"<b>x</b>", "Your Orvane account (<b>x</b>)" + tail}};
  for (const auto& [email, body] : cases) {
    dialogs::DeleteConfirmDialog d(&window, email);
    // Compares the complete list of label texts, so an address repeated in another label would
    // fail as well as one missing from the body.
    EXPECT_EQ(dialog_testing::label_texts(&d), (std::vector<QString>{"This is the last step", body}));
    for (const QLabel* label : d.findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
  }
}

TEST_F(AccountQuestions, UnlinkTextNamesTheMethodsAsOften) {
  for (const bool back : {false, true}) {
    const QString text = dialogs::unlink_text(QStringLiteral("Apple"), QStringLiteral("Google"), back);
    // The short text names Apple twice and Google once; the variant for a sign-in that comes back
    // adds two more Apples and one more Google.
    EXPECT_EQ(text.count(QStringLiteral("Apple")), back ? 4 : 2);
    EXPECT_EQ(text.count(QStringLiteral("Google")), back ? 2 : 1);
    EXPECT_EQ(text.count(QStringLiteral("\n\n")), 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "Apple will no longer sign in to this account. Sign in with Google from now on. Your lists and tasks stay.")));
  }
  // The names go in unescaped, which suits the boxes because they show plain text; escaping here
  // would put entity codes on the screen.
  EXPECT_TRUE(dialogs::unlink_text("<i>A</i>", "G", false).contains(QStringLiteral("Afterwards that <i>A</i> sign-in")));
}

TEST_F(AccountQuestions, UnlinkBoxWithoutComesBackExplainsTheMethodAsFreed) {
  QString title, detail;
  bool plain = false, cancel_default = false;
  ModalScript script({[&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    title = box->text();
    detail = box->informativeText();
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    auto* info = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    plain = box->textFormat() == Qt::PlainText && info && info->textFormat() == Qt::PlainText;
    cancel_default = box->defaultButton() == box->button(QMessageBox::Cancel);
    key(Qt::Key_Return)(w);
  }});
  // Leaves out the last argument, so this also pins its default: the method is described as free
  // afterwards, not as coming back. The answer is no because Return lands on Cancel.
  EXPECT_FALSE(dialogs::confirm_unlink(&window, QStringLiteral("<b>Apple</b>"), QStringLiteral("Google")));
  EXPECT_EQ(title, QStringLiteral("Unlink <b>Apple</b>?"));
  EXPECT_TRUE(detail.contains(QStringLiteral("Afterwards that <b>Apple</b> sign-in is free")));
  EXPECT_TRUE(plain);
  EXPECT_TRUE(cancel_default);
}

TEST_F(AccountQuestions, AParentFreedWhileAQuestionRunsAnswersNo) {
  struct Case {
    const char* what;
    std::function<bool(QWidget*)> ask;
    int close_at;  // which modal window frees the parent
  };
  const std::vector<Case> cases = {
      {"first deletion box", [](QWidget* p) { return dialogs::confirm_account_deletion(p, "a@b.c"); }, 0},
      {"final deletion dialog", [](QWidget* p) { return dialogs::confirm_account_deletion(p, "a@b.c"); }, 1},
      {"unlink box", [](QWidget* p) { return dialogs::confirm_unlink(p, "Apple", "Google", true); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A guarded pointer turns null when the widget is deleted, which is how the end of the loop
    // can tell that the parent really went.
    QPointer<QWidget> parent = new QWidget;
    parent->resize(600, 400);
    parent->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent));
    // Deletes the parent while the question is still inside its event loop, and any question that
    // is its child goes with it. The asking function then has to return without touching either.
    const auto free_parent = [parent](QWidget*) { delete parent.data(); };
    std::vector<std::function<void(QWidget*)>> answers;
    // With `close_at` 1 the first box is answered with Continue, so that freeing the parent falls
    // to the second window; with 0 it is the first answer.
    if (c.close_at == 1) answers.push_back(click("Continue"));
    answers.push_back(free_parent);
    ModalScript script(answers);
    EXPECT_FALSE(c.ask(parent));
    EXPECT_TRUE(parent.isNull());
  }
}

TEST_F(AccountSheet, ASheetFreedWhileItsQuestionRunsCallsNothing) {
  for (const bool deletion : {false, true}) {
    // On the heap because the script deletes it while its own method is still running; a local
    // would be destroyed a second time at the end of the scope. After the call `d` dangles, so
    // just the guard is read.
    auto* d = new ManageAccountDialog(&window, cloud);
    link({"google", "apple"}, "google");
    QPointer<ManageAccountDialog> guard = d;
    ModalScript script({[guard](QWidget*) { delete guard.data(); }});
    if (deletion)
      d->_delete();
    else
      d->_unlink(QStringLiteral("apple"));
    EXPECT_TRUE(guard.isNull());
  }
  // Checked after both passes: once its sheet is gone, neither the unlink nor the deletion may go
  // on to call the controller.
  EXPECT_TRUE(cloud.calls.isEmpty());
}

}  // namespace
