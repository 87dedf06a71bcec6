// Building a task card: its chips by kind and their colours, title and notes as plain text, the
// share bar, chevron and trash button, the geometry of each density, and no signal while built.
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include "tests/views/card_test_support.h"
#include "views/trash_button.h"
#include "widgets/check.h"
#include "widgets/plain.h"

namespace {

using namespace card_test;

// The colour a chip's style sheet gives its text.
QString ink(const QLabel* label) {
  // The pattern is anchored to the start and stops at the first semicolon, so "color: #81c784;
  // ..." gives "#81c784". A sheet that opens with anything else gives a null string, which matches
  // none of the colours expected below.
  const auto m = QRegularExpression(QStringLiteral("^color: ([^;]+);")).match(label->styleSheet());
  return m.hasMatch() ? m.captured(1) : QString();
}

class TaskCardBuild : public CardTest {};

// Each row of the table is one card, built from a task, its options and its list, and compared
// with the chips, push button and share bar it must have.
TEST_F(TaskCardBuild, ChipsByKind) {
  const theme::ColorVars& c = theme::colors();
  const QString list = QStringLiteral("#81c784");
  models::Task struck_once = plain_task();
  struck_once.strikes = 1;
  models::Task struck_thrice = plain_task();
  struck_thrice.strikes = 3;
  // Completion leaves the due date alone: the date chip stays but turns from the danger colour to
  // the muted one, and the push button goes.
  models::Task done_late = overdue_task();
  done_late.completed = true;
  done_late.completed_at = at("2026-03-03T10:00:00+00:00");
  models::Task project = plain_task();
  project.is_project = true;
  models::Task session = plain_task();
  session.parent_id = "p1";

  // Chips are listed in the order the card shows them. An empty genre stands for a task whose list
  // cannot be found: the list chip drops out and the project chip falls back to the TODAY colour.
  // An empty bar means no progress bar at all, which is different from a bar at 0.
  struct Case {
    const char* what;
    models::Task task;
    TaskCardOptions options;
    std::optional<models::Genre> genre;
    std::vector<std::pair<QString, QString>> chips;  // text, colour
    bool pill;
    std::optional<int> bar;
  } cases[] = {
      {"plain", plain_task(), {}, work(), {{"30m", c.TEXT_MUTED}, {"Work", list}}, false, std::nullopt},
      {"no list chip", plain_task(), {.show_genre = false}, work(), {{"30m", c.TEXT_MUTED}}, false, std::nullopt},
      {"struck once",
       struck_once,
       {},
       work(),
       {{"30m", c.TEXT_MUTED}, {"Work", list}, {"1\u00D7", c.TEXT_MUTED}},
       false,
       std::nullopt},
      {"struck thrice",
       struck_thrice,
       {},
       work(),
       {{"30m", c.TEXT_MUTED}, {"Work", list}, {"3\u00D7", c.DANGER}},
       false,
       std::nullopt},
      {"overdue",
       overdue_task(),
       {},
       work(),
       {{"30m", c.TEXT_MUTED}, {"2 days ago", c.DANGER}, {"Work", list}},
       true,
       std::nullopt},
      {"completed late",
       done_late,
       {},
       work(),
       {{"30m", c.TEXT_MUTED}, {"2 days ago", c.TEXT_MUTED}, {"Work", list}},
       false,
       std::nullopt},
      {"project share",
       project,
       {.project_percent = 40, .project_remaining = 90},
       work(),
       {{"Project", list}, {"40% \u00B7 1h 30m left", c.TEXT_MUTED}, {"Work", list}},
       false,
       40},
      {"project share, nothing left given",
       project,
       {.project_percent = 40},
       work(),
       {{"Project", list}, {"40% \u00B7 0m left", c.TEXT_MUTED}, {"Work", list}},
       false,
       40},
      {"project without share",
       project,
       {},
       work(),
       {{"Project", list}, {"30m", c.TEXT_MUTED}, {"Work", list}},
       false,
       std::nullopt},
      {"badged project",
       project,
       {.project_percent = 40, .badge = QStringLiteral("#2")},
       work(),
       {{"#2", list}, {"30m", c.TEXT_MUTED}, {"Work", list}},
       false,
       40},
      {"badged session",
       session,
       {.badge = QStringLiteral("1 of 3")},
       work(),
       {{"1 of 3", list}, {"30m", c.TEXT_MUTED}, {"Work", list}},
       false,
       std::nullopt},
      {"missing list",
       project,
       {.project_percent = 10},
       std::nullopt,
       {{"Project", c.TODAY}, {"10% \u00B7 0m left", c.TEXT_MUTED}},
       false,
       10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The this-> is needed: the variable being declared is also called card and would hide the
    // fixture's builder inside its own initializer.
    auto card = this->card(k.task, k.options, k.genre);
    std::vector<std::pair<QString, QString>> got;
    for (QLabel* chip : card->chips()) {
      EXPECT_EQ(chip->textFormat(), Qt::PlainText);
      got.emplace_back(chip->text(), ink(chip));
    }
    // Comparing whole vectors also catches a chip that is extra, absent or out of order.
    EXPECT_EQ(got, k.chips);
    EXPECT_EQ(card->push_button() != nullptr, k.pill);
    // This has to stop the test on a mismatch, because the value check below dereferences both the
    // bar and the optional.
    ASSERT_EQ(card->progress_bar() != nullptr, k.bar.has_value());
    if (k.bar) {
      EXPECT_EQ(card->progress_bar()->value(), *k.bar);
    }
  }
}

// The finished state shows in four places that must agree: the tick, its "done" property, the
// card's "completed" property and the title's style. The card's property is compared as the text
// "true" or "false", not as a bool.
TEST_F(TaskCardBuild, TheTickShowsTheStateAndBuildingReportsNothing) {
  for (bool done : {false, true}) {
    models::Task task = overdue_task();
    task.completed = done;
    TaskCard card(task, work());
    QSignalSpy toggled(&card, &TaskCard::toggled);
    EXPECT_EQ(card.check()->isChecked(), done);
    EXPECT_EQ(card.check()->property("done").toBool(), done);
    EXPECT_EQ(card.property("completed").toString(), done ? "true" : "false");
    EXPECT_EQ(card.title()->styleSheet().contains("line-through"), done);
    EXPECT_TRUE(
        card.title()->styleSheet().startsWith("color: " + (done ? theme::colors().TEXT_DIM : theme::colors().TEXT)));
    EXPECT_EQ(toggled.count(), 0);
    // A click flips the tick, and the signal carries the task id and the new state: a card built
    // as done reports false.
    card.check()->click();
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled.at(0).at(0).toString(), "t1");
    EXPECT_EQ(toggled.at(0).at(1).toBool(), !done);
  }
}

// The same markup goes in as title, notes and list name, and each label must show it letter for
// letter.
TEST_F(TaskCardBuild, OutsideTextStaysPlain) {
  const QString html = QStringLiteral("<b>x</b><img src=x>");
  models::Task task = plain_task("t1", html.toStdString());
  task.description = html.toStdString();
  models::Genre list = work();
  list.name = html.toStdString();
  // The value ends its own declaration and opens another rule, so pasted unchecked into a style
  // sheet it would restyle more than one chip.
  list.color = "red; } QWidget { background: url(file:///etc/passwd)";
  auto card = this->card(task, {}, list);
  EXPECT_EQ(card->title()->textFormat(), Qt::PlainText);
  EXPECT_EQ(card->title()->text(), html);
  // A tooltip has no text format to set and Qt guesses rich text from the content, so the text is
  // escaped and wrapped in a paragraph that keeps its line breaks.
  EXPECT_EQ(card->title()->toolTip(), "<p style='white-space:pre-wrap'>&lt;b&gt;x&lt;/b&gt;&lt;img src=x&gt;</p>");
  EXPECT_EQ(card->details()->textFormat(), Qt::PlainText);
  EXPECT_EQ(card->details()->text(), html);
  ASSERT_EQ(card->chips().size(), 2);
  EXPECT_EQ(card->chips()[1]->text(), html);
  // A list colour that does not read as one counts as none, and never reaches a style sheet.
  EXPECT_EQ(ink(card->chips()[1]), theme::colors().TODAY);
  // The stripe has a fallback of its own, separate from the chip's TODAY colour.
  EXPECT_EQ(card->accent(), "#4A9FFF");
  // The ampersand must be replaced before the other characters, or the entities made for them
  // would be escaped a second time.
  EXPECT_EQ(plain::plain_tooltip(QStringLiteral("a & 'b' \"c\"")),
            "<p style='white-space:pre-wrap'>a &amp; &#x27;b&#x27; &quot;c&quot;</p>");
}

// The heading replaces the title in the card's name, title label, tooltip and push button, while
// the delete button still names the task itself.
TEST_F(TaskCardBuild, HeadingChevronAndTrash) {
  models::Task project = overdue_task();
  project.is_project = true;
  auto card = this->card(
      project, {.session_count = 1, .sessions_open = false, .heading = QStringLiteral("#1 Thesis"), .deletable = true});
  EXPECT_EQ(card->name(), "#1 Thesis");
  EXPECT_EQ(card->title()->text(), "#1 Thesis");
  EXPECT_EQ(card->title()->toolTip(), plain::plain_tooltip("#1 Thesis"));
  ASSERT_TRUE(card->chevron());
  EXPECT_EQ(card->chevron()->accessibleName(), "1 work session");
  // With sessions_open false the chevron starts fully closed, with no opening animation to wait
  // for.
  EXPECT_EQ(card->chevron()->open_level(), 0.0);
  ASSERT_TRUE(card->delete_button());
  EXPECT_EQ(card->delete_button()->accessibleName(), "Delete Write report");
  ASSERT_TRUE(card->push_button());
  EXPECT_EQ(card->push_button()->accessibleName(), "Push #1 Thesis 1 week");

  QSignalSpy sessions(card.get(), &TaskCard::toggle_sessions);
  QSignalSpy deletes(card.get(), &TaskCard::delete_requested);
  card->chevron()->click();
  card->delete_button()->click();
  EXPECT_EQ(sessions.count(), 1);
  EXPECT_EQ(deletes.count(), 1);
  EXPECT_EQ(deletes.at(0).at(0).toString(), "t1");

  // The chevron needs both a project and a session count: a project without a count has none, nor
  // has a plain task with a count of 2.
  EXPECT_EQ(this->card(project, {.session_count = 3})->chevron()->accessibleName(), "3 work sessions");
  EXPECT_EQ(this->card(project)->chevron(), nullptr);
  EXPECT_EQ(this->card(plain_task(), {.session_count = 2})->chevron(), nullptr);
  EXPECT_EQ(this->card(plain_task())->delete_button(), nullptr);
}

TEST_F(TaskCardBuild, NotesLineShownOnlyForNotes) {
  models::Task task = plain_task();
  // Notes made only of blanks and line breaks count as no notes.
  task.description = " \n\t ";
  // isHidden reads the label's own flag; isVisible would also depend on the card being on screen.
  EXPECT_TRUE(this->card(task)->details()->isHidden());
  task.description = "Call Anna first.";
  auto card = this->card(task);
  EXPECT_FALSE(card->details()->isHidden());
  EXPECT_EQ(card->details()->text(), "Call Anna first.");
}

TEST_F(TaskCardBuild, GeometryFollowsTheDensityInForceWhenBuilt) {
  // Margins run left, top, right, bottom. The last number is a floor for the height hint, not an
  // exact height.
  struct Case {
    std::optional<std::string> density;
    QMargins outer;
    int spacing;
    QMargins notes;
    int least;
  } cases[] = {
      {std::nullopt, {15, 11, 14, 11}, 6, {34, 8, 0, 2}, 64},
      {"compact", {13, 7, 12, 7}, 2, {34, 4, 0, 1}, 44},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.density.value_or("relaxed"));
    // The density is shared by the cards built after this call, so it has to be set before the
    // card is made.
    task_card::set_density(c.density);
    for (bool stripe : {true, false}) {
      // Leaving out the stripe empties the accent but must not shift the margins or spacing.
      auto card = this->card(plain_task(), {.accent = stripe});
      EXPECT_EQ(card->accent().isEmpty(), !stripe);
      EXPECT_EQ(card->layout()->contentsMargins(), c.outer);
      // The outer layout's first item must itself be a layout; for a widget item this is null.
      auto* left = card->layout()->itemAt(0)->layout();
      ASSERT_TRUE(left);
      EXPECT_EQ(left->spacing(), c.spacing);
      EXPECT_EQ(card->details()->contentsMargins(), c.notes);
      EXPECT_GE(card->sizeHint().height(), c.least);
      // The card may raise the height its frame asks for, but must leave the width alone.
      EXPECT_EQ(card->sizeHint().width(), card->QFrame::sizeHint().width());
    }
  }
  // A card keeps the density it was built with.
  task_card::set_density("compact");
  TaskCard compact(plain_task(), work());
  // The switch comes before the first card is read, so a card that looked up the current density
  // instead of keeping its own would fail below. It also puts the shared setting back to relaxed.
  task_card::set_density(std::nullopt);
  TaskCard relaxed(plain_task(), work());
  EXPECT_EQ(compact.density(), task_card::COMPACT);
  EXPECT_EQ(compact.layout()->contentsMargins().left(), 13);
  EXPECT_EQ(relaxed.density(), task_card::RELAXED);
}

// These names are looked up as strings, so renaming the class, the property or the object name
// would still compile and break the lookup silently.
TEST_F(TaskCardBuild, TaskMotionFindsTheCardByItsMarker) {
  TaskCard card(plain_task("abc"), work());
  EXPECT_TRUE(card.inherits("TaskCard"));
  EXPECT_EQ(card.property("taskId").toString(), "abc");
  EXPECT_EQ(card.objectName(), "TaskCard");
}

}  // namespace
