// Verify dates from the page: who gets a Sync rest, when the review opens, and what a move
// reports: the toast's count, the notice of tasks that could not move, and a refusal.
#include <QPushButton>
#include <QSignalSpy>

#include "rules/undo_keys.h"
#include "tests/views/imports/imports_view_test_support.h"
#include "widgets/imports/imports_parts.h"

namespace {

using imports_view_testing::ImportsViewTest;
using imports_view_testing::Json;
using imports_view_testing::notices_of;

// Leaves room for five imports but adds none, so each test starts from an empty list.
class VerifyTest : public ImportsViewTest {
 protected:
  void SetUp() override {
    ImportsViewTest::SetUp();
    controller->set_max_imports(5);
  }
};

TEST_F(VerifyTest, VerifyDatesRestsEveryActiveImportWithAnAddress) {
  page->verify_dates();
  EXPECT_FALSE(controller->verifying()) << "nothing to check";
  const std::string a = add("https://a.example/a.ics");
  const std::string b = add("https://b.example/b.ics");
  const std::string c = add("https://c.example/c.ics");
  // Three imports under a limit of 2 leave the last one held. It must get no rest, and the report
  // at the end counts 2 checked.
  controller->set_max_imports(2);  // the third is held
  page->render();
  // Keeps the checks running, so the button's words and the second press can be tested in the
  // middle of them.
  net.held = true;
  page->verify_dates();
  EXPECT_TRUE(controller->verifying());
  EXPECT_EQ(page->verify_button->text(), "Checking\u2026");
  EXPECT_GT(imports_view::_cooldown_left(QString::fromStdString(a)), 0);
  EXPECT_GT(imports_view::_cooldown_left(QString::fromStdString(b)), 0);
  EXPECT_EQ(imports_view::_cooldown_left(QString::fromStdString(c)), 0);
  // A second press while it runs does nothing.
  press_cooldown::_reset();
  page->verify_dates();
  EXPECT_EQ(imports_view::_cooldown_left(QString::fromStdString(a)), 0);
  net.let_go();
  // The report reaches the sheet only after the downloads and a turn of the event loop, hence the
  // wait.
  ASSERT_TRUE(QTest::qWaitFor([this] { return sheets.reports.size() == 1; }, 10000));
  EXPECT_EQ(sheets.reports[0].checked, 2);
}

// The review is put off to the event loop, so the sheet does not run inside the controller's
// signal. The price is that the page may be gone by then, which the second half tries.
TEST_F(VerifyTest, TheReviewOpensAfterTheEmissionAndNotForAGonePage) {
  emit controller->verify_finished(imports::VerifyReport{});
  EXPECT_TRUE(sheets.opened.empty()) << "not inside the signal";
  QCoreApplication::processEvents();
  ASSERT_EQ(sheets.opened.size(), 1u) << "an empty report still opens";
  EXPECT_EQ(sheets.opened[0].sheet, "verify");

  emit controller->verify_finished(imports::VerifyReport{});
  // Destroys the window with the review still waiting. Processing events must then open no second
  // sheet and touch nothing of the page.
  window.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(sheets.opened.size(), 1u);
}

// Cans the core's answer to a move and collects what the page says about it: toasts through the
// controller's message signal, notices through message boxes.
class MovesTest : public VerifyTest {
 protected:
  void answer(const Json& result) { core->canned["feeds.use_feed_values"] = {result.dump()}; }
  // Makes keys k0, k1 and so on. The page takes its count from the length of this list.
  static Json moved(int n) {
    Json out = Json::array();
    for (int i = 0; i < n; ++i) out.push_back({{"id", "f1"}, {"key", "k" + std::to_string(i)}, {"task", Json::object()}});
    return out;
  }
  // Keys start with s, so s0 can be matched with a title in the report while the others have none.
  // An empty error stands for a refusal without a reason.
  static Json skipped(int n, const std::string& error = "Its task was deleted") {
    Json out = Json::array();
    for (int i = 0; i < n; ++i) out.push_back({{"id", "f1"}, {"key", "s" + std::to_string(i)}, {"error", error}});
    return out;
  }
  // The toasts and notices of one apply_moves.
  std::pair<QStringList, std::vector<imports_view_testing::Shown>> apply(const import_sheets::Moves& moves,
                                                                       const imports::VerifyReport* report) {
    // The spy has to exist before apply_moves runs, as it records only what is sent while it is
    // there.
    QSignalSpy toasts(controller.get(), &imports::ImportsController::message);
    const auto shown = notices_of([&] { page->apply_moves(moves, report); });
    QStringList texts;
    for (const QList<QVariant>& t : toasts) texts << t[0].toString();
    return {texts, shown};
  }
};

// The same single move is passed each time, so the numbers shown can come only from the core's
// answer. Whole lists are compared, which also catches a message given twice. Some answers lack
// the moved or skipped key, and that must read as none.
TEST_F(MovesTest, EachOutcomeIsReportedOnce) {
  const QString undo = QString::fromStdString(undo_keys::undo_keys());
  imports::VerifyReport report;
  // Gives a title to s0 alone; the other skipped keys fall back to "A task". The markup in it must
  // reach the notice unchanged.
  report.to_move = {{{"id", "f1"}, {"key", "s0"}, {"title", "Essay <b>x</b>"}}};
  QStringList ten_lines;
  // The lines expected for ten skipped tasks. A notice lists eight, so ten give these eight and
  // then "and 2 more".
  for (int i = 0; i < 8; ++i) ten_lines << (i == 0 ? "Essay <b>x</b>" : "A task") + QString(": Its task was deleted");
  struct Case {
    const char* what;
    Json result;
    bool with_report;
    QStringList toasts;
    QStringList notices;
  };
  const std::vector<Case> cases = {
      {"one moved", {{"moved", moved(1)}, {"skipped", Json::array()}}, true,
       {"Moved 1 task to its new date \u00B7 " + undo + " to undo"}, {}},
      {"two moved", {{"moved", moved(2)}}, true, {"Moved 2 tasks to their new dates \u00B7 " + undo + " to undo"}, {}},
      {"all skipped", {{"moved", Json::array()}, {"skipped", skipped(1)}}, true, {},
       {"1 task couldn't be moved.\n\nEssay <b>x</b>: Its task was deleted"}},
      {"ten skipped, after one moved", {{"moved", moved(1)}, {"skipped", skipped(10)}}, true,
       {"Moved 1 task to its new date \u00B7 " + undo + " to undo"},
       {"10 tasks couldn't be moved.\n\n" + ten_lines.join('\n') + "\n\u2026and 2 more"}},
      {"no report, no reason", {{"skipped", skipped(2, "")}}, false, {},
       {"2 tasks couldn't be moved.\n\nA task: not moved\nA task: not moved"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    answer(k.result);
    // Without a report there are no titles to look up, so the last case says "A task" for both,
    // and "not moved" where the error is empty.
    const auto [toasts, shown] = apply({{"f1", "k0"}}, k.with_report ? &report : nullptr);
    EXPECT_EQ(toasts, k.toasts);
    QStringList notices;
    for (const auto& s : shown) {
      notices << s.text;
      EXPECT_EQ(s.icon, QMessageBox::Information);
    }
    EXPECT_EQ(notices, k.notices);
  }
}

TEST_F(MovesTest, NothingChosenCallsNothingAndAnUnknownImportIsSkipped) {
  // This answer would produce a toast if the core were asked, so silence shows that the call was
  // never made. The log compared below confirms it.
  answer({{"moved", moved(1)}});
  const std::vector<std::string> before = fake_core::ops();
  const auto [toasts, shown] = apply({}, nullptr);
  EXPECT_TRUE(toasts.isEmpty());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(fake_core::ops(), before) << "no call for no moves";

  // The real core skips a move it cannot make, and the others would still move.
  core->canned.clear();
  const auto [none_moved, skipped_notice] = apply({{"nope", "k"}}, nullptr);
  EXPECT_TRUE(none_moved.isEmpty());
  ASSERT_EQ(skipped_notice.size(), 1u);
  // Checks only the start, since the reason after it is worded by the core.
  EXPECT_TRUE(skipped_notice[0].text.startsWith("1 task couldn't be moved.\n\nA task: "));
  EXPECT_EQ(skipped_notice[0].icon, QMessageBox::Information);
}

// A refusal fails the whole call, unlike a skipped task, which is part of a good answer. So there
// is one warning and no toast, and the page still draws once as the run ends.
TEST_F(MovesTest, ARefusedMoveShowsOnlyItsWarning) {
  const std::string a = add("https://a.example/a.ics");
  page->render();
  forget_draws();
  imports::VerifyReport report;
  report.to_move = {{{"id", a}, {"key", "k0"}, {"title", "Essay"}}};
  // Taken beforehand so the comparison at the end shows that the refused move added no undo step.
  const std::optional<std::string> undo = store->undo_label();
  core->refused["feeds.use_feed_values"] = "Those tasks changed since the check";
  const auto [toasts, shown] = apply({{a, "k0"}}, &report);
  EXPECT_TRUE(toasts.isEmpty());
  ASSERT_EQ(shown.size(), 1u) << "the refusal, and no notice of skipped tasks";
  EXPECT_EQ(shown[0].text, "Those tasks changed since the check");
  EXPECT_EQ(shown[0].icon, QMessageBox::Warning);
  EXPECT_EQ(draws(), 1);
  EXPECT_EQ(store->undo_label(), undo) << "no step of its own";
}

TEST_F(MovesTest, AnAcceptedReviewMovesTheChosenTasks) {
  answer({{"moved", moved(1)}});
  sheets.verify_answer = import_sheets::Moves{{"f1", "k0"}};
  QSignalSpy toasts(controller.get(), &imports::ImportsController::message);
  page->_review(imports::VerifyReport{});
  EXPECT_EQ(toasts.count(), 1);
  // The chosen key must travel from the sheet's answer into the arguments of the core call.
  EXPECT_NE(fake_core::last_args("feeds.use_feed_values").find("\"k0\""), std::string::npos);
  // No answer stands for a dismissed sheet. The canned result is still in place, so a move made by
  // mistake would raise the toast count to 2.
  sheets.verify_answer.reset();
  page->_review(imports::VerifyReport{});
  EXPECT_EQ(toasts.count(), 1) << "a dismissed review moves nothing";
}

}  // namespace
