// The month chip's peek: its when line, notes and buttons, its colours, where it opens, and
// what its buttons still ask once a refresh has deleted the chip.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "tests/look/look_test_support.h"
#include "tests/views/calendar/calendar_test_support.h"
#include "views/calendar/task_peek.h"
#include "widgets/controls.h"

namespace {

using calendar_test::Json;
using calendar_view::CalendarItem;

// Builds chips from JSON items, hands each to a peek and reads back its labels, colours and the
// signals its buttons cause. The when line and the placement are plain functions, so tables of
// cases cover them without a widget. The button tests click a shown peek and spy on the chip, or
// on a CardRelay once the chip is gone. A peek made with new deletes itself on close, so it is
// held in a QPointer that turns null when that happens.
CalendarItem from(Json j) { return calendar_view::read_item(j); }

class TaskPeekTest : public look_test::LookTest {};

TEST_F(TaskPeekTest, WhenLines) {
  Json dated = calendar_test::item_json();
  Json session = dated;
  session["time"] = nullptr;
  session["due_at"] = "2026-03-05";
  // 75 minutes splits into "1h 15m", while a whole hour such as 60 reads "1h" with no minutes
  // part.
  session["minutes"] = 75;
  session["is_session"] = true;
  // The pair is the day and the total, so {2, 5} ends the line with "day 2 of 5".
  session["session_day"] = Json::array({2, 5});
  Json undated = dated;
  undated["due_at"] = nullptr;
  undated["time"] = nullptr;
  undated["minutes"] = 60;
  Json empty_due = undated;
  // An empty due date must read the same as a null one. The 30 minutes set this row's text apart
  // from the undated row's.
  empty_due["due_at"] = "";
  empty_due["minutes"] = 30;
  Json not_iso = undated;
  // Text that does not parse as a date falls back to "No date" and never reaches the label.
  not_iso["due_at"] = "soon, perhaps";
  struct Case {
    Json item;
    const char* want;
  } cases[] = {
      {dated, "Thu, Mar 5 · 9:30 AM · 45m"},
      {session, "Thu, Mar 5 · All day · 1h 15m · Project work, day 2 of 5"},
      {undated, "No date · 1h"},
      {empty_due, "No date · 30m"},
      {not_iso, "No date · 1h"},
  };
  for (const Case& c : cases) EXPECT_EQ(calendar_view::peek_when(from(c.item)), QString::fromUtf8(c.want)) << c.want;
}

TEST_F(TaskPeekTest, BuildsTitleNotesAndButtonsAsPlainText) {
  const QString markup = QStringLiteral("<b>x</b><img src=x>");
  TaskChip chip(calendar_test::item("t1", markup.toStdString()), "#4A9FFF", {.compact = true});
  // The blank lines and spaces around the notes must be trimmed, since the label is expected to
  // hold the bare markup.
  TaskPeek peek(&chip, QStringLiteral("\n\n  ") + markup + QStringLiteral("  \n"));
  EXPECT_EQ(peek.objectName(), "taskPeek");
  EXPECT_TRUE(peek.windowFlags() & Qt::Popup);
  // This peek lives on the stack, so the test must not close it: delete-on-close would then delete
  // an object it does not own.
  EXPECT_TRUE(peek.testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(peek.width(), 280);
  EXPECT_EQ(peek.title_label()->text(), markup);
  // QLabel::text() returns the source string even when it is drawn as rich text, so the format
  // check is what proves the tags stay visible.
  EXPECT_EQ(peek.title_label()->textFormat(), Qt::PlainText);
  EXPECT_EQ(peek.notes()->text(), markup);
  EXPECT_EQ(peek.notes()->textFormat(), Qt::PlainText);
  EXPECT_EQ(peek.notes()->objectName(), "peekNotes");
  EXPECT_EQ(peek.notes()->maximumHeight(), 160);
  EXPECT_EQ(peek.done_button()->text(), "Mark done");
  EXPECT_EQ(peek.edit_button()->text(), QStringLiteral("Edit\u2026"));

  TaskChip blank_chip(calendar_test::item(), "#4A9FFF", {.compact = true});
  // Notes of nothing but whitespace count as empty, which swaps in the placeholder and a different
  // object name.
  TaskPeek blank(&blank_chip, QStringLiteral(" \n\t "));
  EXPECT_EQ(blank.notes()->text(), "No notes");
  EXPECT_EQ(blank.notes()->objectName(), "peekEmpty");
}

TEST_F(TaskPeekTest, LongNotesStopAt160AndOverdueTurnsDanger) {
  Json j = calendar_test::item_json();
  j["overdue"] = true;
  TaskChip chip(from(j), "#4A9FFF", {.compact = true});
  QString notes;
  // Sixty copies of 28 characters need far more than 160 pixels at the peek's width, so the cap is
  // really tested.
  for (int i = 0; i < 60; ++i) notes += QStringLiteral("A line of notes that wraps. ");
  TaskPeek peek(&chip, notes);
  // The peek is never shown, so it has to be laid out by hand before a label's height means
  // anything.
  peek.adjustSize();
  peek.ensurePolished();
  EXPECT_LE(peek.notes()->height(), 160);
  const theme::ThemeTokens& t = theme::current_tokens();
  // Style sheet colours reach the palette when a widget is polished, which normally happens on
  // first show.
  peek.when_label()->ensurePolished();
  EXPECT_EQ(peek.when_label()->palette().color(QPalette::WindowText), controls::_color(t.danger));

  TaskChip calm_chip(calendar_test::item(), "#4A9FFF", {.compact = true});
  TaskPeek calm(&calm_chip, QString());
  calm.when_label()->ensurePolished();
  EXPECT_EQ(calm.when_label()->palette().color(QPalette::WindowText), controls::_color(t.text_muted));
  calm.notes()->ensurePolished();
  EXPECT_EQ(calm.notes()->palette().color(QPalette::WindowText), controls::_color(t.text_dim));
  EXPECT_TRUE(calm.notes()->font().italic());
}

TEST_F(TaskPeekTest, Placement) {
  const QRect area(0, 0, 1600, 1000);
  const QSize size(280, 150);
  // The peek takes the chip's left edge and sits 6 below it: 200 + 22 + 6 = 228. At the right it
  // stops 8 short of the last column, 1599 - 280 - 8 = 1311. At the bottom, 928 + 150 would pass
  // 1000, so it flips above the chip to 900 - 150 - 6 = 744.
  struct Case {
    const char* what;
    QRect chip;
    // Without an area nothing is clamped or flipped: the last row keeps x 1500 and y 950 + 22 + 6
    // = 978.
    std::optional<QRect> area;
    QPoint want;
  } cases[] = {
      {"under the chip", QRect(100, 200, 120, 22), area, QPoint(100, 228)},
      {"near the right", QRect(1500, 200, 120, 22), area, QPoint(1599 - 280 - 8, 228)},
      {"near the bottom", QRect(100, 900, 120, 22), area, QPoint(100, 900 - 150 - 6)},
      {"left of the area", QRect(-50, 200, 120, 22), area, QPoint(-50, 228)},
      {"no screen", QRect(1500, 950, 120, 22), std::nullopt, QPoint(1500, 978)},
  };
  for (const Case& c : cases) EXPECT_EQ(calendar_view::peek_position(c.chip, size, c.area), c.want) << c.what;
}

TEST_F(TaskPeekTest, ButtonsCloseThenAskThroughTheChip) {
  Json done = calendar_test::item_json();
  done["completed"] = true;
  QWidget host;
  auto* chip = new TaskChip(from(done), "#4A9FFF", {.compact = true}, &host);
  host.show();
  QPointer<TaskPeek> peek = new TaskPeek(chip, QString());
  EXPECT_EQ(peek->done_button()->text(), "Mark not done");
  peek->show_under(chip);
  bool closed_first = false;
  QSignalSpy toggled(chip, &TaskChip::toggled);
  // Runs during the emit, so it sees the peek as the receiver would: already hidden, but not yet
  // deleted.
  QObject::connect(chip, &TaskChip::toggled, [&] { closed_first = peek && !peek->isVisible(); });
  QTest::mouseClick(peek->done_button(), Qt::LeftButton);
  ASSERT_EQ(toggled.count(), 1);
  EXPECT_EQ(toggled.at(0).at(0).toString(), "t1");
  // The signal carries the wanted state, not the current one, so a completed task asks for false.
  EXPECT_FALSE(toggled.at(0).at(1).toBool());
  EXPECT_TRUE(closed_first);
  // Closing only posts the deletion and no event loop runs here, so the event is delivered by
  // hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(peek) << "deleted on close";

  QPointer<TaskPeek> edit = new TaskPeek(chip, QString());
  edit->show_under(chip);
  QSignalSpy edits(chip, &TaskChip::edit_requested);
  QTest::mouseClick(edit->edit_button(), Qt::LeftButton);
  ASSERT_EQ(edits.count(), 1);
  EXPECT_EQ(edits.at(0).at(0).toString(), "t1");
  EXPECT_EQ(toggled.count(), 1);
}

TEST_F(TaskPeekTest, AChipDeletedWhileOpenAsksThroughTheRelayOrNowhere) {
  for (bool with_relay : {true, false}) {
    for (bool edit : {false, true}) {
      CardRelay relay;
      auto* chip = new TaskChip(calendar_test::item(), "#4A9FFF", {.compact = true});
      // Without this call the relay still exists and is spied on, but the chip does not know it,
      // so both counts must stay 0.
      if (with_relay) chip->set_relay(&relay);
      QPointer<TaskPeek> peek = new TaskPeek(chip, QStringLiteral("notes"));
      peek->show();
      QSignalSpy toggled(&relay, &CardRelay::toggled);
      QSignalSpy edits(&relay, &CardRelay::edit_requested);
      // The peek stays open with its chip gone, so the click below must not reach through the old
      // pointer.
      delete chip;
      QTest::mouseClick(edit ? peek->edit_button() : peek->done_button(), Qt::LeftButton);
      EXPECT_EQ(toggled.count(), with_relay && !edit ? 1 : 0);
      EXPECT_EQ(edits.count(), with_relay && edit ? 1 : 0);
      if (with_relay && !edit) {
        EXPECT_TRUE(toggled.at(0).at(1).toBool()) << "an open task asks for done";
      }
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      // The peek closes and deletes itself even when there was nobody left to ask.
      EXPECT_FALSE(peek);
    }
  }
}

}  // namespace
