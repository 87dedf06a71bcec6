// The push pill of an overdue open task and the request it sends only after a yes.
#include <QPushButton>
#include <QSignalSpy>

#include "tests/views/card_test_support.h"

namespace {

using namespace card_test;

// The base fixture supplies what these tests set or read beside the card: push_days, the length a
// push is asked for, and sheets, which gives the answer set in it and records each question put.
class TaskCardPush : public CardTest {};

// The text follows push_days, with a singular for one day. 7 reads as a week rather than as 7
// days, and 9 falls back to the same week.
TEST_F(TaskCardPush, PillReadsThePushLength) {
  struct Case {
    const char* days;
    const char* text;
  } cases[] = {{"7", "Push 1 week"}, {"1", "Push 1 day"}, {"5", "Push 5 days"}, {"9", "Push 1 week"}};
  for (const Case& c : cases) {
    push_days = c.days;
    // The this-> is needed: inside its own initializer the new variable card already hides the
    // method of that name.
    auto card = this->card(overdue_task());
    ASSERT_TRUE(card->push_button()) << c.days;
    QPushButton* pill = card->push_button();
    EXPECT_EQ(pill->text(), c.text);
    EXPECT_EQ(pill->objectName(), "pushPill");
    EXPECT_EQ(pill->focusPolicy(), Qt::NoFocus);
    const QColor accent(theme::colors().TODAY);
    // Joined with a comma and a space, exactly as the style sheet writes it, because the checks
    // below compare plain text.
    const QString rgb = QStringLiteral("%1, %2, %3").arg(accent.red()).arg(accent.green()).arg(accent.blue());
    EXPECT_TRUE(pill->styleSheet().contains("border: 1px solid rgba(" + rgb + ", 110)"))
        << pill->styleSheet().toStdString();
    EXPECT_TRUE(pill->styleSheet().contains(":hover { background: rgba(" + rgb + ", 40)"));
  }
}

TEST_F(TaskCardPush, OnlyAnOpenTaskPastItsDueHasAPill) {
  models::Task done = overdue_task();
  done.completed = true;
  models::Task undated = plain_task();
  models::Task ahead = plain_task();
  ahead.due_at = at("2026-03-04T12:30:00+00:00");
  models::Task today = plain_task();  // date-only: overdue once its day has ended
  // Midnight stands for a due date without a time. Read as a moment it would come before the 12:30
  // of the task above and could already count as past.
  today.due_at = at("2026-03-04T00:00:00+00:00");
  models::Task yesterday = plain_task();
  yesterday.due_at = at("2026-03-03T09:00:00+00:00");
  EXPECT_FALSE(this->card(done)->push_button());
  EXPECT_FALSE(this->card(undated)->push_button());
  EXPECT_FALSE(this->card(ahead)->push_button());
  EXPECT_FALSE(this->card(today)->push_button());
  EXPECT_TRUE(this->card(yesterday)->push_button());
}

TEST_F(TaskCardPush, AsksFirstAndRequestsOnlyOnAYes) {
  QWidget window;
  auto* card = new TaskCard(overdue_task(), work(), &window);
  QSignalSpy pushes(card, &TaskCard::reschedule_requested);

  // The answer has to stand before the click, since click() runs the whole question and its
  // outcome before it returns.
  sheets.answer = false;
  card->push_button()->click();
  ASSERT_EQ(sheets.asked.size(), 1u);
  // The question belongs to the window around the card, not to the card itself.
  EXPECT_EQ(sheets.asked[0].parent, &window);
  EXPECT_EQ(sheets.asked[0].spec.title, "Push 1 week");
  EXPECT_EQ(sheets.asked[0].spec.message, "Move \u201CWrite report\u201D to Mon, Mar 9, 2:30 PM?");
  // rfind from position 0 can match only at the very start, so this checks the opening sentence
  // and leaves the rest of the detail free.
  EXPECT_EQ(sheets.asked[0].spec.detail.rfind("Pushing counts as a strike.", 0), 0u);
  EXPECT_EQ(pushes.count(), 0);

  sheets.answer = true;
  card->push_button()->click();
  // One after two clicks: the refused question sent nothing, then or later.
  ASSERT_EQ(pushes.count(), 1);
  EXPECT_EQ(pushes.at(0).at(0).toString(), "t1");

  // The length of the moment of the click, not the one the pill was built with.
  push_days = "1";
  // The same question as a click asks, called directly; true means that the request went out.
  EXPECT_TRUE(card->request_push());
  EXPECT_EQ(sheets.asked.back().spec.title, "Push 1 day");
  EXPECT_EQ(pushes.count(), 2);
}

TEST_F(TaskCardPush, AWorkSessionAsksUnderItsShownName) {
  models::Task session = overdue_task("s1");
  session.title = "Project Worktime: Thesis";
  session.parent_id = "p1";
  // The heading given to the card differs from the stored title, which shows that the message
  // quotes what the card displays. The answer is left unset because only the question is read.
  auto card = this->card(session, {.heading = QStringLiteral("#2 Thesis")});
  card->push_button()->click();
  ASSERT_EQ(sheets.asked.size(), 1u);
  EXPECT_EQ(sheets.asked[0].spec.message, "Move \u201C#2 Thesis\u201D to Mon, Mar 9, 2:30 PM?");
}

}  // namespace
