// The date field: its face texts, the value it starts from, and the popup: what it holds, that
// only "Done" (or a day click without time) stores, and the popup by keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <map>
#include <optional>
#include <vector>

#include "look/focus_style.h"
#include "rules/timefmt.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/system/test_prefs_support.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/time_of_day_box.h"
#include "widgets/key_focus.h"

namespace {

// A fixed zone and day: Tuesday 3 March 2026, 21:05 UTC.
class DateFieldTest : public ::testing::Test {
 protected:
  app_testing::ScopedTz tz_{"UTC"};
  timefmt_testing::ScopedClock clock_{"2026-03-03T21:05:00+00:00"};
};

// The popup shown (so its calendar is laid out), with its parts.
struct OpenPopup {
  QMenu* menu;
  QCalendarWidget* cal;
  TimeOfDayEdit* box;
  QPushButton* done;

  explicit OpenPopup(DateField& field) : menu(field._popup()) {
    menu->popup(QPoint(0, 0));
    cal = menu->findChild<QCalendarWidget*>();
    box = menu->findChild<TimeOfDayEdit*>();
    done = menu->findChild<QPushButton*>(QStringLiteral("primary"));
  }
  ~OpenPopup() { delete menu; }

  // A mouse click on the day's cell, as a person makes it.
  void click_day(const QDate& day) {
    cal->setSelectedDate(day);
    auto* view = cal->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    const QPoint at = view->visualRect(view->currentIndex()).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  ChipButton* chip(const QString& label) {
    for (auto* c : menu->findChildren<ChipButton*>())
      if (c->text() == label) return c;
    return nullptr;
  }
};

TEST_F(DateFieldTest, FaceTextsAreFixedEnglish) {
  struct Case {
    QDateTime value;
    bool with_time;
    const char* text;
  } cases[] = {
      {QDateTime(QDate(2026, 3, 3), QTime(21, 5)), true, "Mar 3, 2026  \xc2\xb7  9:05 PM"},
      {QDateTime(QDate(2026, 3, 3), QTime(21, 5)), false, "Tue, Mar 3, 2026"},
      {QDateTime(QDate(2026, 3, 3), QTime(0, 5)), true, "Mar 3, 2026  \xc2\xb7  12:05 AM"},
      {QDateTime(QDate(2026, 3, 3), QTime(9, 0, 40)), true, "Mar 3, 2026  \xc2\xb7  9:00 AM"},
      {QDateTime(QDate(2026, 3, 13), QTime(9, 0)), false, "Fri, Mar 13, 2026"},
  };
  for (const auto& c : cases) {
    DateField field(c.value, {.with_time = c.with_time});
    EXPECT_EQ(field.text_value(), QString::fromUtf8(c.text));
  }
}

TEST_F(DateFieldTest, NoValueIsTodayAtThePreferredDueTime) {
  struct Case {
    std::optional<std::string> due_time;
    QTime want;
  } cases[] = {{std::nullopt, QTime(23, 59)}, {"9:30", QTime(9, 30)}, {"nonsense", QTime(23, 59)}};
  for (const auto& c : cases) {
    prefs_testing::ScopedReader reader(
        [&](const std::string& key) { return key == "due_time" ? c.due_time : std::nullopt; });
    for (bool with_time : {false, true}) {
      DateField field(QDateTime(), {.with_time = with_time});
      EXPECT_EQ(field.dateTime(), QDateTime(QDate(2026, 3, 3), c.want));
    }
  }
}

TEST_F(DateFieldTest, SettersEmitEveryTimeAndSetDateKeepsTheTime) {
  DateField field(QDateTime(QDate(2026, 3, 3), QTime(9, 30)));
  QSignalSpy changed(&field, &DateField::changed);
  field.setDate(QDate(2026, 4, 1));
  EXPECT_EQ(field.dateTime(), QDateTime(QDate(2026, 4, 1), QTime(9, 30)));
  field.setDateTime(field.dateTime());
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(DateFieldTest, DateOnlyPopupIsTheCalendarAndADayClickStores) {
  DateField field(QDateTime(QDate(2026, 3, 3), QTime(9, 30)));
  QSignalSpy changed(&field, &DateField::changed);
  {
    OpenPopup popup(field);
    ASSERT_NE(popup.cal, nullptr);
    EXPECT_EQ(popup.box, nullptr);
    EXPECT_EQ(popup.done, nullptr);
    EXPECT_TRUE(popup.menu->findChildren<ChipButton*>().isEmpty());
    EXPECT_TRUE(popup.menu->findChildren<QLabel*>().isEmpty());
    EXPECT_EQ(popup.cal->selectedDate(), QDate(2026, 3, 3));
    EXPECT_EQ(popup.cal->size(), QSize(320, 244));
    EXPECT_EQ(popup.cal->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);

    popup.click_day(QDate(2026, 3, 17));
    EXPECT_EQ(field.dateTime(), QDateTime(QDate(2026, 3, 17), QTime(9, 30)));
    EXPECT_FALSE(popup.menu->isVisible());
  }
  {
    OpenPopup again(field);  // built afresh from the new value
    EXPECT_EQ(again.cal->selectedDate(), QDate(2026, 3, 17));
    again.click_day(QDate(2026, 3, 17));
  }
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(DateFieldTest, WithTimeOnlyDoneStores) {
  DateField field(QDateTime(QDate(2026, 3, 3), QTime(21, 5)), {.with_time = true});
  const QString face = field.text_value();
  QSignalSpy changed(&field, &DateField::changed);
  {
    // A day, a quick time, then Escape: nothing stored.
    OpenPopup popup(field);
    ASSERT_NE(popup.box, nullptr);
    ASSERT_NE(popup.done, nullptr);
    EXPECT_EQ(popup.done->text(), "Done");
    EXPECT_GE(popup.done->minimumHeight(), 38);
    EXPECT_EQ(popup.box->time(), QTime(21, 5));
    popup.click_day(QDate(2026, 3, 10));
    ChipButton* noon = popup.chip(QStringLiteral("Noon"));
    ASSERT_NE(noon, nullptr);
    EXPECT_FALSE(noon->isCheckable());
    EXPECT_EQ(noon->height(), 32);
    QTest::mouseClick(noon, Qt::LeftButton);
    EXPECT_EQ(popup.box->text(), "12:00 PM");
    EXPECT_TRUE(popup.menu->isVisible());
    EXPECT_EQ(field.text_value(), face);
    QTest::keyClick(popup.menu, Qt::Key_Escape);
    EXPECT_FALSE(popup.menu->isVisible());
  }
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(field.dateTime(), QDateTime(QDate(2026, 3, 3), QTime(21, 5)));

  {
    // Typed and not confirmed, then "Done": the typed time on the chosen day.
    OpenPopup popup(field);
    popup.click_day(QDate(2026, 3, 12));
    popup.box->selectAll();
    QTest::keyClicks(popup.box, QStringLiteral("3pm"));
    QTest::mouseClick(popup.done, Qt::LeftButton);
    EXPECT_FALSE(popup.menu->isVisible());
  }
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(field.dateTime(), QDateTime(QDate(2026, 3, 12), QTime(15, 0)));
}

TEST_F(DateFieldTest, ClickOpensThePopupUnderTheField) {
  QWidget window;
  auto* field = new DateField(QDateTime(QDate(2026, 3, 3), QTime(9, 0)), {.with_time = true, .parent = &window});
  field->move(20, 20);
  window.resize(340, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QPoint shown_at;
  QTimer::singleShot(0, field, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    shown_at = menu->pos();
    QTest::mouseClick(menu->findChild<QPushButton*>(QStringLiteral("primary")), Qt::LeftButton);
  });
  QSignalSpy changed(field, &DateField::changed);
  QTest::mouseClick(field, Qt::LeftButton);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(shown_at, field->mapToGlobal(QPoint(0, field->height() + 6)));
  EXPECT_FALSE(field->hasFocus());
}

// The popup by keys, as it opens from a field the keyboard is on: it takes the keys at once, on
// the calendar (ringed); arrows move the day, Page Up and Down the month, Tab walks to the time
// box, the quick times and Done; Return stores, Escape keeps the value; the keyboard is back on
// the field after.
struct KeysCase {
  const char* name;
  bool with_time;
  // Pressed in turn on the widget with the focus: a key's name, or "type:" and text.
  std::vector<QString> keys;
  std::optional<QDateTime> stored;  // none: the value stays
};

void press(const QString& key) {
  static const std::map<QString, Qt::Key> named = {
      {"Left", Qt::Key_Left},         {"Right", Qt::Key_Right},         {"Up", Qt::Key_Up},
      {"Down", Qt::Key_Down},         {"PageUp", Qt::Key_PageUp},       {"PageDown", Qt::Key_PageDown},
      {"Tab", Qt::Key_Tab},           {"Return", Qt::Key_Return},       {"Escape", Qt::Key_Escape},
      {"Space", Qt::Key_Space}};
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr) << key.toStdString();
  if (key.startsWith(QStringLiteral("type:"))) QTest::keyClicks(focus, key.mid(5));
  else if (key == QStringLiteral("Backtab")) QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
  else QTest::keyClick(focus, named.at(key));
}

TEST_F(DateFieldTest, KeysInThePopupMoveTheDayTakeTheTimeAndStoreOrKeep) {
  const QDateTime start(QDate(2026, 3, 3), QTime(9, 30));
  const std::vector<KeysCase> cases = {
      {"a day and a week on, Return", false, {"Right", "Down", "Return"}, QDateTime(QDate(2026, 3, 11), QTime(9, 30))},
      {"a month on, Return", false, {"PageDown", "Return"}, QDateTime(QDate(2026, 4, 3), QTime(9, 30))},
      {"Escape keeps the value", false, {"Left", "Escape"}, std::nullopt},
      {"a month back, a time typed, Return in the box", true, {"PageUp", "Tab", "type:7:45am", "Return"},
       QDateTime(QDate(2026, 2, 3), QTime(7, 45))},
      {"Return on the calendar stores with the box's time", true, {"Up", "Return"},
       QDateTime(QDate(2026, 2, 24), QTime(9, 30))},
      {"a quick time by Space, then Tab to Done", true,
       {"Tab", "Tab", "Space", "Tab", "Tab", "Tab", "Tab", "Return"}, QDateTime(QDate(2026, 3, 3), QTime(9, 0))},
      {"Backtab from the calendar goes round to Done", true, {"Right", "Backtab", "Return"},
       QDateTime(QDate(2026, 3, 4), QTime(9, 30))},
      {"a time typed, then Escape keeps the value", true, {"Tab", "type:3pm", "Escape", "Escape"}, std::nullopt},
  };
  focus_style::follow();  // how the focus came, as the application's style follows it
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* field = new DateField(start, {.with_time = c.with_time, .parent = &window});
    window.resize(340, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // As Tab brings it.
    QTest::keyClick(&window, Qt::Key_Tab);
    field->setFocus(Qt::TabFocusReason);
    QSignalSpy changed(field, &DateField::changed);
    bool took_keys = false;
    QTimer::singleShot(0, field, [&] {
      // The popup gives the keyboard its first stop on its next turn.
      QTimer::singleShot(0, field, [&] {
        auto* cal = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->findChild<QCalendarWidget*>()
                                                      : nullptr;
        took_keys = cal && cal->isAncestorOf(QApplication::focusWidget()) && key_focus::ring_shown(cal);
        for (const QString& key : c.keys)
          if (QApplication::activePopupWidget()) press(key);
        if (QWidget* left = QApplication::activePopupWidget()) left->close();
      });
    });
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_TRUE(took_keys) << "the calendar has the keyboard, ringed";
    EXPECT_EQ(field->dateTime(), c.stored.value_or(start));
    EXPECT_EQ(changed.count(), c.stored ? 1 : 0);
    EXPECT_EQ(QApplication::focusWidget(), field) << "the keyboard back on the field";
  }
}

}  // namespace
