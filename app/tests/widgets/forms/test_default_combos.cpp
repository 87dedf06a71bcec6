// The typeable length and due-time dropdowns, typed into by key clicks.
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

#include "widgets/forms/default_combos.h"
#include "widgets/forms/round_combo.h"

namespace {

using default_combos::HourMinute;

QStringList items(const QComboBox& combo) {
  QStringList texts;
  for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
  return texts;
}

// Types `text` over what the line edit holds and presses Return.
void type(QComboBox& combo, const QString& text) {
  // Selecting everything first makes the key clicks replace the old text; without it "40" would be
  // added to what the edit already shows.
  combo.lineEdit()->selectAll();
  QTest::keyClicks(combo.lineEdit(), text);
  // Return commits the text, so callers can read the result straight after this function.
  QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
}

// One typed entry with the state expected right after it. The expected index depends on the steps
// before it, because accepted new values stay in the list.
struct Typed {
  QString text;
  QString shown;    // the line edit afterwards
  int index;        // the chosen item afterwards
  int signals_;     // currentIndexChanged heard
};

// Types each step in turn; after each, what shows, what is chosen and what was heard.
void run_steps(QComboBox& combo, QSignalSpy& heard, const std::vector<Typed>& steps) {
  for (const Typed& step : steps) {
    // Clearing here makes `signals_` a count for this step alone and not a running total.
    heard.clear();
    type(combo, step.text);
    EXPECT_EQ(combo.lineEdit()->text(), step.shown) << step.text.toStdString();
    EXPECT_EQ(combo.currentIndex(), step.index) << step.text.toStdString();
    EXPECT_EQ(heard.count(), step.signals_) << step.text.toStdString();
  }
}

TEST(DefaultCombos, TypedLengths) {
  std::unique_ptr<RoundCombo> combo(default_combos::length_combo(30));
  combo->show();
  EXPECT_EQ(items(*combo), (QStringList{"15 min", "30 min", "45 min", "1 hour", "1.5 hours", "2 hours"}));
  QSignalSpy heard(combo.get(), &QComboBox::currentIndexChanged);
  // The order of the steps matters. 40 goes in at index 2, which pushes 45 to 3 and 1 hour to 4,
  // so 1h 15m lands at 5. Typing 5 later puts an item in front of the rest, which is why 40 is
  // found at 3 the second time. "1.33h" is 79.8 minutes and rounds to 80, shown as "1h 20m".
  // Refused entries such as 481, one minute past 8 hours, expect the previous text and index and
  // no signal.
  const std::vector<Typed> steps = {
      {"40", "40 min", 2, 1},           // between 30 and 45
      {"4", "40 min", 2, 0},            // not the completer's "45 min": below 5, put back
      {"481", "40 min", 2, 0},
      {"0", "40 min", 2, 0},
      {"9h", "40 min", 2, 0},
      {"1h 15m", "1h 15m", 5, 1},       // after "1 hour"
      {"1:30", "1.5 hours", 6, 1},
      {"5", "5 min", 0, 1},
      {"8h", "8 hours", 9, 1},
      {"1.33h", "1h 20m", 7, 1},
      {"40", "40 min", 3, 1},           // typed before: found, not added again
      {"1h", "1 hour", 5, 1},
      {"60", "1 hour", 5, 0},           // the same value in another form
  };
  run_steps(*combo, heard, steps);
  // Six items to begin with, plus the five new values 40, 75, 5, 480 and 80. The repeats and the
  // refused entries add nothing.
  EXPECT_EQ(combo->count(), 11);
}

TEST(DefaultCombos, BuiltForAnOddLength) {
  std::unique_ptr<RoundCombo> combo(default_combos::length_combo(75));
  combo->show();
  ASSERT_EQ(combo->count(), 7);
  // 75 minutes is 1.25 hours, and a length given at construction is labelled in decimal hours,
  // here rounded to 1.3. It sits in sorted place, after 15, 30, 45 and 60.
  EXPECT_EQ(combo->itemText(4), "1.3 hours");
  EXPECT_EQ(combo->currentIndex(), 4);
  // The match is made on the 75 minutes and not on the label. The existing item is therefore
  // chosen under its own text, and no eighth item appears with the label "1h 15m".
  type(*combo, "1h 15m");
  EXPECT_EQ(combo->count(), 7) << items(*combo).join("|").toStdString();
  EXPECT_EQ(combo->lineEdit()->text(), "1.3 hours");
}

TEST(DefaultCombos, TypedDueTimes) {
  std::unique_ptr<RoundCombo> combo(default_combos::due_time_combo({7, 30}));
  combo->show();
  EXPECT_EQ(combo->itemText(0), "7:30 AM");
  EXPECT_EQ(combo->currentIndex(), 0);
  QSignalSpy heard(combo.get(), &QComboBox::currentIndexChanged);
  // "12am" means 0:00 and sorts to the front, ahead of 7:30 AM, while "midnight" means 23:59, the
  // end of the day. The last two entries cannot be read as a time, so the edit returns to the
  // chosen one without a signal.
  const std::vector<Typed> steps = {
      {"noon", "12:00 PM", 3, 1},
      {"1530", "3:30 PM", 4, 1},
      {"12am", "12:00 AM", 0, 1},
      {"midnight", "11:59 PM", 9, 1},
      {"25:00", "11:59 PM", 9, 0},
      {"abc", "11:59 PM", 9, 0},
  };
  run_steps(*combo, heard, steps);
  // The item carries the time itself as its data, so the value is checked apart from the label.
  EXPECT_EQ(combo->currentData().value<HourMinute>(), (HourMinute{23, 59}));
  EXPECT_EQ(default_combos::time_label(HourMinute{-1, -1}), "");
}

TEST(DefaultCombos, SelectValueIsSilentAndKeepsAnEarlierBlock) {
  std::unique_ptr<RoundCombo> combo(default_combos::length_combo(30));
  QSignalSpy heard(combo.get(), &QComboBox::currentIndexChanged);
  // 100 is not in the list yet, so it is added between 90 and 120, at index 5. The index, the text
  // and the line edit must all follow even though no signal is sent.
  default_combos::select_value(combo.get(), 100, default_combos::length_label_of);
  EXPECT_EQ(combo->currentText(), "1h 40m");
  EXPECT_EQ(combo->currentIndex(), 5);
  EXPECT_EQ(combo->lineEdit()->text(), "1h 40m");
  default_combos::select_value(combo.get(), 15, default_combos::length_label_of);
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(heard.count(), 0);
  // The block set here belongs to the caller. `select_value` has to put back the state it found;
  // unblocking at its end would let signals through that the caller had silenced.
  combo->blockSignals(true);
  default_combos::select_value(combo.get(), 45, default_combos::length_label_of);
  EXPECT_TRUE(combo->signalsBlocked());
}

// A combo whose size hint is set by hand.
class Sized : public QComboBox {
 public:
  // Changing this sends no event by itself, so a test must also cause one before a new hint can be
  // noticed.
  int hint = 100;
  QSize sizeHint() const override { return {hint, 30}; }
};

TEST(DefaultCombos, SameWidthFollowsTheWidestAgainAfterARestyle) {
  QWidget page;
  auto* a = new Sized();
  auto* b = new Sized();
  auto* c = new Sized();
  for (auto [combo, hint] : {std::pair{a, 120}, {b, 160}, {c, 140}}) {
    // The page becomes the owner and deletes the three combos when it goes out of scope.
    combo->setParent(&page);
    combo->hint = hint;
  }
  default_combos::same_width({a, b, c});
  for (QComboBox* combo : {static_cast<QComboBox*>(a), static_cast<QComboBox*>(b), static_cast<QComboBox*>(c)})
    EXPECT_EQ(combo->width(), 160);
  c->hint = 200;
  // The style sheet is what brings the style change that makes the group measure again; the new
  // hint alone would go unnoticed.
  c->setStyleSheet("QComboBox { padding: 1px; }");
  // The two limits are read from the combos that were not restyled, which shows that a change in
  // one of them reaches the others. Here 200 replaces the former 160.
  EXPECT_EQ(a->maximumWidth(), 200);
  EXPECT_EQ(b->minimumWidth(), 200);
}

}  // namespace
