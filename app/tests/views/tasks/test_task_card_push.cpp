// The push pill of an overdue open task and the request it sends only after a yes.
#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>

#include "tests/views/tasks/card_test_support.h"
#include "tests/widgets/widget_test_support.h"

namespace {

using namespace card_test;

// The tests steer a card through two shared values: push_days sets the push length, and sheets
// stands in for the question, with answer deciding the reply and asked recording each question
// put.
class TaskCardPush : public CardTest {};

// The length 9 is expected to read like 7, so a value outside the offered ones falls back to a
// week. push_days is set before the card is built, because the pill takes its text then.
TEST_F(TaskCardPush, PillReadsThePushLength) {
  struct Case {
    const char* days;
    const char* text;
  } cases[] = {{"7", "Push 1 week"}, {"1", "Push 1 day"}, {"5", "Push 5 days"}, {"9", "Push 1 week"}};
  for (const Case& c : cases) {
    push_days = c.days;
    auto card = this->card(overdue_task());
    ASSERT_TRUE(card->push_button()) << c.days;
    PushPill* pill = card->push_button();
    EXPECT_EQ(pill->text(), c.text);
    EXPECT_EQ(pill->objectName(), "pushPill");
    EXPECT_EQ(pill->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(pill->styleSheet().isEmpty());
    EXPECT_EQ(pill->sizeHint(), task_card::pill_size(card->face().push_days.value()));
    // Both sample points are worked out from the pill's size, so it must have its final size
    // before they are.
    pill->resize(pill->sizeHint());
    // At rest a faint accent outline round a clear middle; under the pointer a faint accent fill.
    QColor accent(theme::colors().TODAY);
    const QPoint edge(pill->width() / 2, 0), middle(3, pill->height() / 2);
    const QImage rest = widget_test::paint(*pill);
    EXPECT_TRUE(look_test::near_color(rest.pixelColor(edge), QColor(accent.red(), accent.green(), accent.blue(), 110), 12))
        << rest.pixelColor(edge).name(QColor::HexArgb).toStdString();
    EXPECT_EQ(rest.pixelColor(middle).alpha(), 0);
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    // Sent straight to the pill, the event is handled before sendEvent returns, so the next paint
    // already shows the hovered look.
    QApplication::sendEvent(pill, &enter);
    const QImage hot = widget_test::paint(*pill);
    EXPECT_TRUE(look_test::near_color(hot.pixelColor(edge), accent, 12));
    EXPECT_TRUE(look_test::near_color(hot.pixelColor(middle), QColor(accent.red(), accent.green(), accent.blue(), 40), 8))
        << hot.pixelColor(middle).name(QColor::HexArgb).toStdString();
  }
}

// These dates need a clock standing after 09:00 UTC on 3 March and no later than 12:30 UTC on 4
// March, or the expectations flip.
TEST_F(TaskCardPush, OnlyAnOpenTaskPastItsDueHasAPill) {
  models::Task done = overdue_task();
  done.completed = true;
  models::Task undated = plain_task();
  models::Task ahead = plain_task();
  ahead.due_at = at("2026-03-04T12:30:00+00:00");
  models::Task today = plain_task();  // date-only: overdue once its day has ended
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
  // The window owns the card and deletes it, so there is no smart pointer here. It also gives the
  // question a parent to be checked against.
  auto* card = new TaskCard(overdue_task(), work(), &window);
  QSignalSpy pushes(card, &TaskCard::reschedule_requested);

  sheets.answer = false;
  card->push_button()->click();
  // This has to stop the test on failure, since the lines below index the first entry.
  ASSERT_EQ(sheets.asked.size(), 1u);
  EXPECT_EQ(sheets.asked[0].parent, &window);
  EXPECT_EQ(sheets.asked[0].spec.title, "Push 1 week");
  EXPECT_EQ(sheets.asked[0].spec.message, "Move \u201CWrite report\u201D to Mon, Mar 9, 2:30 PM?");
  // A find from the end limited to position 0 matches only a prefix, so the wording after this
  // sentence stays free.
  EXPECT_EQ(sheets.asked[0].spec.detail.rfind("Pushing counts as a strike.", 0), 0u);
  EXPECT_EQ(pushes.count(), 0);

  sheets.answer = true;
  card->push_button()->click();
  ASSERT_EQ(pushes.count(), 1);
  EXPECT_EQ(pushes.at(0).at(0).toString(), "t1");

  // The length of the moment of the click, not the one the pill was built with.
  push_days = "1";
  // Called directly on the same card, whose pill was built for a week. The answer is still yes, so
  // this makes the second request.
  EXPECT_TRUE(card->request_push());
  EXPECT_EQ(sheets.asked.back().spec.title, "Push 1 day");
  EXPECT_EQ(pushes.count(), 2);
}

// The question must quote the heading the card was given, not the stored title. Only the wording
// is checked, so the reply does not matter.
TEST_F(TaskCardPush, AWorkSessionAsksUnderItsShownName) {
  models::Task session = overdue_task("s1");
  session.title = "Project Worktime: Thesis";
  session.parent_id = "p1";
  auto card = this->card(session, {.heading = QStringLiteral("#2 Thesis")});
  card->push_button()->click();
  ASSERT_EQ(sheets.asked.size(), 1u);
  EXPECT_EQ(sheets.asked[0].spec.message, "Move \u201C#2 Thesis\u201D to Mon, Mar 9, 2:30 PM?");
}

}  // namespace
