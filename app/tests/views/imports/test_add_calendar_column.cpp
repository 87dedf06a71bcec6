// The add-calendar column: its heading for a first and a further calendar, the texts below it,
// the filled Add button that only calls the page, and its glass card's measures.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "look/theme.h"
#include "rules/imports_texts.h"
#include "tests/look/look_test_support.h"
#include "views/imports/add_calendar_column.h"

namespace {

// Each test builds the column on its own stack, with a plain callable where the page would be, and
// reads it back through its layout and its button. The first walks the layout by index, so the
// number and order of the items are part of what it checks. The second counts how often the
// callable runs, then hands over one that throws. No library or controller takes part.
const QString kExplanation = QStringLiteral(
    "Bring assignments in from Canvas, or any calendar feed. Each one can become a task, and follows the "
    "calendar's changes until you change it yourself.");

class AddCalendarSlot : public look_test::LookTest {};

TEST_F(AddCalendarSlot, HeadsTheTextsAndTheButtonForAFirstAndAFurtherCalendar) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  const theme::ThemeTokens& t = theme::current_tokens();
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "first" : "another");
    AddCalendarColumn column([] {}, first);
    EXPECT_EQ(column.objectName(), QStringLiteral("AddCalendarColumn"));
    EXPECT_EQ(column.radius(), 26.0);
    EXPECT_EQ(column.minimumWidth(), 300);
    EXPECT_EQ(column.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(column.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(column.body()->contentsMargins(), QMargins(22, 22, 22, 22));
    EXPECT_EQ(column.body()->spacing(), 10);
    // Stretch 1, heading, explanation, where the link is, the button, stretch 2.
    QVBoxLayout* body = column.body();
    // Asserted and not just expected, because itemAt() answers null past the end and the lines
    // below dereference what it gives.
    ASSERT_EQ(body->count(), 6);
    // The two stretches share the spare height one to two: of 90 spare pixels, 30 go above the
    // heading and 60 below the button.
    EXPECT_EQ(body->stretch(0), 1);
    EXPECT_EQ(body->stretch(5), 2);
    const struct {
      QString text;
      int px;
      QFont::Weight weight;
      QString color;
      bool wrap;
    } labels[] = {
        {first ? QStringLiteral("Add calendar") : QStringLiteral("Add another calendar"), 17, QFont::Bold, t.text, false},
        {kExplanation, 13, QFont::Medium, t.text_muted, true},
        {imports_view::WHERE_IS_THE_LINK, 12, QFont::Medium, t.text_dim, true},
    };
    // The upper stretch is item 0, so label i sits at index i + 1: heading 1, explanation 2, link
    // text 3.
    for (int i = 0; i < 3; ++i) {
      auto* label = qobject_cast<QLabel*>(body->itemAt(i + 1)->widget());
      ASSERT_TRUE(label) << i;
      // This column is never shown, and a style sheet's font and colour reach a widget when it is
      // polished, so without this call the checks could read unstyled values.
      label->ensurePolished();
      EXPECT_EQ(label->text(), labels[i].text);
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
      EXPECT_EQ(label->font().pixelSize(), labels[i].px);
      EXPECT_EQ(label->font().weight(), labels[i].weight);
      EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(labels[i].color));
      EXPECT_EQ(label->wordWrap(), labels[i].wrap);
      EXPECT_NE(label->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored) << "not shrinkable";
    }
    QPushButton* add = column.add_button();
    ASSERT_EQ(body->itemAt(4)->widget(), add);
    EXPECT_EQ(body->itemAt(4)->alignment(), Qt::AlignLeft);
    EXPECT_EQ(add->text(), QStringLiteral("Add calendar…"));
    EXPECT_EQ(add->objectName(), QStringLiteral("primary"));
    EXPECT_EQ(add->cursor().shape(), Qt::PointingHandCursor);
  }
}

TEST_F(AddCalendarSlot, AClickCallsThePageOnceAndTheColumnStaysAsItWas) {
  int calls = 0;
  AddCalendarColumn column([&] { ++calls; }, true);
  // isVisible() is true only for a widget that is on show, so the two visibility checks below
  // depend on this.
  column.show();
  column.add_button()->click();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(column.isVisible());
  EXPECT_TRUE(column.add_button()->isEnabled());
  EXPECT_TRUE(column.add_button()->isVisible());
  column.add_button()->click();
  EXPECT_EQ(calls, 2);
  // A page that fails inside its own call leaves the column standing and the program running.
  AddCalendarColumn failing([] { throw std::runtime_error("no sheet"); }, false);
  // An exception that came out of click() would fail the test here, so reaching the next line
  // shows it was stopped on the way.
  failing.add_button()->click();
  EXPECT_TRUE(failing.add_button()->isEnabled());
}

}  // namespace
