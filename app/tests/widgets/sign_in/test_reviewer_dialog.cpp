// The app-reviewer sheet over a recording check and a throttle on a fixed clock: wrong tries,
// the block and its wait, one try per Return or click; the program's one throttle across
// sheets; and the log-in page opening the sheet, its acceptance and its window going mid-run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "shell/reviewer_check.h"
#include "tests/support/recording_cloud.h"
#include "tests/widgets/widget_test_support.h"
#include "views/sign_in/login_view.h"
#include "widgets/sign_in/reviewer_dialog.h"

namespace {

const QString WRONG = QStringLiteral("That isn\u2019t right.");

// The check and the throttle handed to a sheet point back into this fixture, so a sheet must not
// outlive it; the tests keep theirs as locals.
class ReviewerDialogTest : public widget_test::MotionTest {
 protected:
  ReviewerDialog::Check check() {
    return {[this](const QString& user, const QString& password) {
              // Each pair is recorded before it is judged, so the number of tries counts the calls
              // that reached the check, whether right or wrong.
              tries.emplace_back(user, password);
              return password == QStringLiteral("right");
            },
            &throttle};
  }
  // Submits without keys or clicks, which keeps the tests of the throttle apart from those of the
  // keyboard.
  void attempt(ReviewerDialog& d, const QString& password = QStringLiteral("wrong")) {
    d.password->setText(password);
    d._submit();
  }
  double now = 1000.0;
  // The throttle reads the time through this function at each use, so a test moves time by
  // assigning `now`.
  reviewer::Throttle throttle{[this] { return now; }};
  std::vector<std::pair<QString, QString>> tries;
};

TEST_F(ReviewerDialogTest, WrongTriesThenTheBlockAndItsWait) {
  ReviewerDialog d(nullptr, check());
  EXPECT_EQ(d.windowTitle(), QStringLiteral("App Reviewer Only"));
  EXPECT_EQ(d.password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(d.problem->textFormat(), Qt::PlainText);
  EXPECT_EQ(d.problem->text(), QString());
  d.user->setText(QStringLiteral("someone"));
  for (int i = 1; i <= 5; ++i) {
    attempt(d);
    EXPECT_EQ(d.problem->text(), WRONG) << i;
    EXPECT_EQ(d.password->text(), QString()) << i;
    EXPECT_EQ(d.user->text(), QStringLiteral("someone")) << i;
    // The first four failures cost nothing and the fifth sets a wait of 4 seconds.
    EXPECT_EQ(throttle.wait_seconds(), i < 5 ? 0.0 : 4.0) << i;
  }
  ASSERT_EQ(tries.size(), 5u);
  EXPECT_EQ(tries.back(), std::make_pair(QStringLiteral("someone"), QStringLiteral("wrong")));

  // Blocked: the wait shows, nothing is checked, kept or counted.
  const double blocked_at = now;
  // The number shown is the whole seconds left plus one: 3.2 gives 4 and 4.0 gives 5, so it never
  // reads 0 while the block lasts. The times need not be in order, since a blocked try changes
  // nothing.
  for (const auto& [left, shown] : {std::pair{3.2, 4}, std::pair{4.0, 5}, std::pair{0.3, 1}}) {
    now = blocked_at + 4.0 - left;
    attempt(d, QStringLiteral("right"));
    EXPECT_EQ(d.problem->text(), QStringLiteral("Too many tries. Wait %1 seconds.").arg(shown)) << left;
    // A blocked try keeps the password, as it was never checked, whereas a wrong one empties the
    // field. Even the right password gets no answer here.
    EXPECT_EQ(d.password->text(), QStringLiteral("right"));
    EXPECT_EQ(d.user->text(), QStringLiteral("someone"));
  }
  EXPECT_EQ(tries.size(), 5u);
  EXPECT_EQ(throttle.failures(), 5);

  // The block ends exactly when its time is up, so this try is checked. It is the sixth failure,
  // and the wait grows from 4 to 8 seconds.
  now = blocked_at + 4.0;
  attempt(d);
  EXPECT_EQ(tries.size(), 6u);
  EXPECT_EQ(d.problem->text(), WRONG);
  EXPECT_EQ(throttle.wait_seconds(), 8.0);
}

// Return in a line edit can act twice in a dialog: through the field's own signal and through the
// default button. Counting the recorded tries shows that just one of them submits.
TEST_F(ReviewerDialogTest, OneReturnOrOneClickIsOneTry) {
  ReviewerDialog d(nullptr, check());
  d.show();
  // Without an active window the fields could not take the focus that the next checks require.
  QApplication::setActiveWindow(&d);
  for (QLineEdit* field : {d.user, d.password}) {
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    d.password->setText(QStringLiteral("wrong"));
    const std::size_t before = tries.size();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(tries.size(), before + 1);
    EXPECT_TRUE(d.isVisible());
  }
  const std::size_t before = tries.size();
  // The last wrong try emptied the password, so this click submits an empty one. It is checked and
  // counted like any other.
  QTest::mouseClick(d.open_button, Qt::LeftButton);
  EXPECT_EQ(tries.size(), before + 1);
  // The click leaves Open demo the default: Return in the password field tries once more.
  d.password->setFocus();
  d.password->setText(QStringLiteral("wrong"));
  QTest::keyClick(d.password, Qt::Key_Return);
  EXPECT_EQ(tries.size(), before + 2);
  EXPECT_TRUE(d.open_button->isDefault());
  // Two fields, one click and one more Return make four failures, one short of the block. A
  // further try added here would start it, and later ones would not reach the check.
  EXPECT_EQ(throttle.failures(), 4);
}

TEST_F(ReviewerDialogTest, AcceptedTryEmptiesThePasswordBeforeClosing) {
  ReviewerDialog d(nullptr, check());
  std::vector<QString> at_close;
  // Reads the field at the moment the sheet closes. A single empty entry proves both that it
  // closed once and that the password was gone by then.
  QObject::connect(&d, &QDialog::finished, [&](int) { at_close.push_back(d.password->text()); });
  d.open();
  d.user->setText(QStringLiteral("reviewer"));
  attempt(d, QStringLiteral("right"));
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(at_close, std::vector<QString>{QString()});
  EXPECT_EQ(throttle.failures(), 0);
}

TEST(ReviewerCheckInside, TheCheckItselfWithATestPair) {
  // "reviewer" and "open the demo", salt 00..0f, at N 1024: the sheet's check without the recorder.
  const auto pair = reviewer::decode_credential("009e604a6e419cd6a010ed980eea3d8a",
                                                "1e4f776306c591436a3c3600c935cb8d26f03d0cee0cfd869a1d0cc53f7ef59e");
  ASSERT_TRUE(pair);
  // The clock stands still, which does no harm with one failure, as that sets no wait.
  reviewer::Throttle throttle([] { return 0.0; });
  // The function holds the pair by reference, so the pair and the throttle are declared before the
  // sheet and outlive it.
  const auto cheap = [&](const QString& u, const QString& p) { return reviewer::accepts(u, p, pair, {.n = 1024}); };
  ReviewerDialog d(nullptr, {cheap, &throttle});
  d.open();
  d.user->setText(QStringLiteral("reviewer"));
  // One letter short of the right phrase, so a match on the beginning alone would be caught.
  d.password->setText(QStringLiteral("open the dem"));
  d._submit();
  EXPECT_EQ(d.problem->text(), WRONG);
  d.password->setText(QStringLiteral("open the demo"));
  d._submit();
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

// The program's throttle is the default one: it outlives every sheet.
TEST(ReviewerSharedThrottle, ASheetReopenedDuringABlockStillWaits) {
  int checks = 0;
  const auto no = [&](const QString&, const QString&) { return ++checks, false; };
  // A null throttle in the check selects the shared one, as does a sheet made with no arguments at
  // the end.
  auto first = std::make_unique<ReviewerDialog>(nullptr, ReviewerDialog::Check{no, nullptr});
  EXPECT_EQ(&first->throttle(), &reviewer::shared_throttle());
  for (int i = 0; i < reviewer::MAX_FREE_TRIES; ++i) first->_submit();
  // This throttle does not run on the test's clock, so some of its wait may have passed already;
  // the bound is looser than an exact figure.
  EXPECT_GT(reviewer::shared_throttle().wait_seconds(), 3.0);
  first.reset();

  ReviewerDialog again(nullptr, {no, nullptr});
  // A new sheet opens blank and says nothing of the block until a try is made.
  EXPECT_EQ(again.problem->text(), QString());
  EXPECT_EQ(again.user->text(), QString());
  again._submit();
  EXPECT_TRUE(again.problem->text().startsWith(QStringLiteral("Too many tries. Wait ")));
  // The count has not moved, so the submit on the second sheet was stopped before its check.
  EXPECT_EQ(checks, reviewer::MAX_FREE_TRIES);
  ReviewerDialog plain;
  EXPECT_EQ(&plain.throttle(), &reviewer::shared_throttle());
}

// The page belongs to the window and goes with it. `window_` is guarded because a test may delete
// the window itself, and deleting null in TearDown() is then harmless; `page_` is a plain pointer
// and must not be used after that.
class OpenReviewerTest : public widget_test::MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    window_ = new QWidget;
    window_->resize(1000, 760);
    page_ = new LoginView(cloud_, window_);
    page_->resize(window_->size());
    window_->show();
  }
  void TearDown() override {
    delete window_.data();
    MotionTest::TearDown();
  }
  // Runs `step` on the sheet once it is up, inside its exec().
  void when_open(std::function<void(ReviewerDialog&)> step) {
    // _open_reviewer() blocks in the sheet's own event loop, so the step has to be queued before
    // that call. A zero timer then fires inside the loop, when the sheet is the active modal
    // widget. With the page as its context, the timer is dropped if the page goes first.
    QTimer::singleShot(0, page_, [step = std::move(step)] {
      auto* sheet = qobject_cast<ReviewerDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      step(*sheet);
    });
  }
  app_testing::RecordingCloud cloud_;
  QPointer<QWidget> window_;
  LoginView* page_ = nullptr;
};

TEST_F(OpenReviewerTest, CancelAndEscEmitNothing) {
  QSignalSpy logins(page_, &LoginView::reviewer_login);
  // Each step must close the sheet, or _open_reviewer() would not return.
  when_open([](ReviewerDialog& d) { d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); });
  page_->_open_reviewer();
  when_open([](ReviewerDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
  page_->_open_reviewer();
  EXPECT_EQ(logins.count(), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(OpenReviewerTest, AnAcceptedSheetLogsInOnce) {
  QSignalSpy logins(page_, &LoginView::reviewer_login);
  bool emptied = false;
  // The build's test pair (the debug preset's setting), at the real cost.
  when_open([&](ReviewerDialog& d) {
    // Looks at the field when `accepted` is emitted, while the sheet still exists; after
    // _open_reviewer() returns it may not be touched any more.
    QObject::connect(&d, &QDialog::accepted, [&] { emptied = d.password->text().isEmpty(); });
    d.user->setText(QStringLiteral("reviewer"));
    d.password->setText(QStringLiteral("open the demo"));
    d.open_button->click();
  });
  page_->_open_reviewer();
  EXPECT_EQ(logins.count(), 1);
  EXPECT_TRUE(emptied);
  // The sheet goes at the next pass of the loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(page_->findChildren<ReviewerDialog*>().isEmpty());
}

TEST_F(OpenReviewerTest, TheWindowGoingWhileTheSheetRunsIsNoCrash) {
  // A guarded copy, since `page_` itself would dangle once the window is gone.
  QPointer<LoginView> page = page_;
  // Deletes the window, and the page with it, while _open_reviewer() is still on the stack. After
  // the sheet's loop ends, that method has to find out whether its page survived before it uses
  // any member or emits.
  when_open([this](ReviewerDialog&) { delete window_.data(); });
  page_->_open_reviewer();
  EXPECT_TRUE(page.isNull());
  EXPECT_TRUE(window_.isNull());
}

}  // namespace
