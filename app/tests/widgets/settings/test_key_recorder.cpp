// The Search key recorder: which presses make a combination, and the field's states under the
// mouse and the keys, with the application's shortcuts silenced only while it listens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "look/theme.h"
#include "system/shortcuts.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/settings/key_recorder.h"

using look_test::near_color;
using widget_test::paint;

namespace {

// Tests key recording at two levels: combination(), which turns one key with its modifiers into a
// shortcut's text or nothing, and the KeyRecorder field inside a shown dialog. In the field a
// click starts the listening, and a press that makes no shortcut is passed over. A free
// combination, a taken one, plain Backspace, Delete or Escape, a second click, a loss of focus or
// set_keys ends it. Only a recorded combination or a return to the default emits `changed`. The
// fixture's helpers send the clicks and presses and count painted pixels, which tell the shown
// text by its colour.
TEST(KeyRecorderCombination, WhichPressesMakeAShortcut) {
  // A modifier or lock key alone, an unknown key and a letter with no modifier or with Shift or
  // the keypad flag give nothing. Function keys do without a modifier. The keypad and group-switch
  // flags are dropped from the result: 7 with Control and Keypad gives "Ctrl+7".
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    std::optional<QString> want;
  } cases[] = {
      {Qt::Key_Control, Qt::ControlModifier, std::nullopt},
      {Qt::Key_Super_L, Qt::MetaModifier, std::nullopt},
      {Qt::Key_CapsLock, Qt::NoModifier, std::nullopt},
      {Qt::Key_K, Qt::NoModifier, std::nullopt},
      {Qt::Key_K, Qt::ShiftModifier, std::nullopt},
      {Qt::Key_K, Qt::KeypadModifier, std::nullopt},
      {Qt::Key_unknown, Qt::ControlModifier, std::nullopt},
      {0, Qt::ControlModifier, std::nullopt},
      {Qt::Key_K, Qt::ControlModifier, "Ctrl+K"},
      {Qt::Key_F5, Qt::NoModifier, "F5"},
      {Qt::Key_F5, Qt::ShiftModifier, "Shift+F5"},
      {Qt::Key_F35, Qt::AltModifier, "Alt+F35"},
      {Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+Backspace"},
      {Qt::Key_Space, Qt::MetaModifier, "Meta+Space"},
      {Qt::Key_7, Qt::ControlModifier | Qt::KeypadModifier, "Ctrl+7"},
      {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier | Qt::GroupSwitchModifier, "Ctrl+Shift+K"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(key_recorder::combination(c.key, c.mods), c.want) << c.key << " with " << int(c.mods);
}

// One recorder and a second focusable widget in an active dialog. The layout hands both to
// dialog_, which deletes them with the fixture.
class KeyRecorderTest : public look_test::LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    layout_ = new QVBoxLayout(&dialog_);
    // The present keys, the default that Backspace returns to, and the taken combinations with the
    // names the note shows.
    recorder_ = new KeyRecorder("Ctrl+Space", "Ctrl+Space", {{"Ctrl+N", "New Task"}});
    layout_->addWidget(recorder_);
    other_ = new QWidget;
    other_->setFocusPolicy(Qt::StrongFocus);
    layout_->addWidget(other_);
    dialog_.show();
    QApplication::setActiveWindow(&dialog_);
    // Focus and window shortcuts work only in the active window, so a test must not start before
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
  }
  void click() { QTest::mouseClick(recorder_, Qt::LeftButton); }
  // QTest offers the key to the shortcuts before the widget, as a real press would be, and the
  // test on silenced shortcuts depends on that.
  void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(recorder_, static_cast<Qt::Key>(key), mods);
  }
  // Pixels of `colour` inside the box.
  int inked(const QString& colour, KeyRecorder* field = nullptr) {
    const QImage img = paint(field ? *field : *recorder_);
    int n = 0;
    // The field is 170 by 34; leaving out 8 px at the sides and 6 px above and below keeps the
    // border out of the count.
    for (int y = 6; y < 28; ++y)
      for (int x = 8; x < 162; ++x)
        if (near_color(img.pixelColor(x, y), QColor(colour), 30)) ++n;
    return n;
  }

  QDialog dialog_;
  QVBoxLayout* layout_ = nullptr;
  KeyRecorder* recorder_ = nullptr;
  QWidget* other_ = nullptr;
};

TEST_F(KeyRecorderTest, RecordsAFreeCombinationOnce) {
  QSignalSpy changed(recorder_, &KeyRecorder::changed);
  EXPECT_EQ(recorder_->size(), QSize(170, 34));
  EXPECT_EQ(recorder_->focusPolicy(), Qt::ClickFocus);
  click();
  ASSERT_TRUE(recorder_->recording);
  EXPECT_TRUE(recorder_->hasFocus());
  // Listening shows its prompt in the muted ink and recorded keys use the normal one, so the
  // colour tells the two states apart.
  EXPECT_GT(inked(theme::current_tokens().text_muted), 20) << "Press keys";
  // Nothing that cannot be a shortcut ends the listening.
  for (auto [key, mods] : std::vector<std::pair<int, Qt::KeyboardModifiers>>{
           {Qt::Key_Control, Qt::ControlModifier}, {Qt::Key_K, Qt::NoModifier}, {Qt::Key_K, Qt::ShiftModifier},
           {Qt::Key_CapsLock, Qt::NoModifier}})
    press(key, mods);
  EXPECT_TRUE(recorder_->recording);
  EXPECT_EQ(changed.count(), 0);
  press(Qt::Key_K, Qt::ControlModifier);
  EXPECT_FALSE(recorder_->recording);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toString(), "Ctrl+K");
  EXPECT_EQ(recorder_->keys, "Ctrl+K");
  EXPECT_GT(inked(theme::current_tokens().text), 20) << shortcuts::native("Ctrl+K").toStdString();
}

TEST_F(KeyRecorderTest, RefusesTakenKeysWithANote) {
  QSignalSpy changed(recorder_, &KeyRecorder::changed);
  click();
  press(Qt::Key_N, Qt::ControlModifier);
  // A taken combination ends the listening too, unlike a press that makes no shortcut at all.
  EXPECT_FALSE(recorder_->recording);
  EXPECT_EQ(recorder_->note, shortcuts::native("Ctrl+N") + " is New Task");
  EXPECT_EQ(recorder_->keys, "Ctrl+Space");
  EXPECT_EQ(changed.count(), 0);
  // The focus has to stay, or the Return pressed next would not start the listening again.
  EXPECT_TRUE(recorder_->hasFocus());
  EXPECT_GT(inked(theme::current_tokens().danger), 20);
  // Return listens with the note hidden; Escape brings the same note back.
  press(Qt::Key_Return);
  EXPECT_TRUE(recorder_->recording);
  // The note is kept but not painted while listening, so no pixel in the danger colour may be
  // left.
  EXPECT_EQ(inked(theme::current_tokens().danger), 0);
  press(Qt::Key_Escape);
  EXPECT_FALSE(recorder_->recording);
  EXPECT_EQ(recorder_->note, shortcuts::native("Ctrl+N") + " is New Task");
  EXPECT_GT(inked(theme::current_tokens().danger), 20);
  // A click clears it, and a second click cancels without a change.
  click();
  EXPECT_TRUE(recorder_->note.isEmpty());
  click();
  EXPECT_FALSE(recorder_->recording);
  EXPECT_EQ(recorder_->keys, "Ctrl+Space");
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(KeyRecorderTest, BackspacePutsTheDefaultBackAndModifiedOnesRecord) {
  // Starts away from the default, so Backspace has something to undo; Delete then runs with the
  // default already in place.
  recorder_->set_keys("Ctrl+K");
  QSignalSpy changed(recorder_, &KeyRecorder::changed);
  for (int key : {Qt::Key_Backspace, Qt::Key_Delete}) {
    click();
    press(key);
    EXPECT_FALSE(recorder_->recording);
    EXPECT_EQ(recorder_->keys, "Ctrl+Space");
  }
  ASSERT_EQ(changed.count(), 2) << "even when the keys were already the default";
  // The default is sent as an empty text and not as "Ctrl+Space", although `keys` shows the full
  // combination.
  EXPECT_EQ(changed.at(0).at(0).toString(), "");
  EXPECT_EQ(changed.at(1).at(0).toString(), "");
  click();
  // With a modifier held, Backspace and Escape lose their special part and are recorded like other
  // keys.
  press(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(recorder_->keys, "Ctrl+Backspace");
  click();
  press(Qt::Key_Escape, Qt::AltModifier);
  EXPECT_EQ(recorder_->keys, "Alt+Esc");
}

TEST_F(KeyRecorderTest, ShortcutsAreSilentOnlyWhileListening) {
  // Both belong to the dialog's window, so they would fire on the presses below if the recorder
  // did not claim those keys first.
  QShortcut search(QKeySequence("Ctrl+Space"), &dialog_);
  QShortcut other(QKeySequence("Ctrl+K"), &dialog_);
  QSignalSpy search_fired(&search, &QShortcut::activated), other_fired(&other, &QShortcut::activated);
  QSignalSpy changed(recorder_, &KeyRecorder::changed);
  click();
  press(Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(other_fired.count(), 0);
  EXPECT_EQ(changed.count(), 1);
  click();
  press(Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(search_fired.count(), 0);
  ASSERT_EQ(changed.count(), 2);
  // Pressing the default's own keys sends their text, while Backspace sends an empty one; a
  // listener can tell a chosen combination from a reset.
  EXPECT_EQ(changed.at(1).at(0).toString(), "Ctrl+Space") << "the Search key itself, recorded again";
  press(Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(other_fired.count(), 1) << "idle: the window's shortcut fires";
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(KeyRecorderTest, EscapeWhileListeningLeavesTheDialogOpen) {
  QSignalSpy rejected(&dialog_, &QDialog::rejected);
  click();
  press(Qt::Key_Escape);
  // The recorder uses up this Escape to stop listening; passed on, it would reject the dialog.
  EXPECT_TRUE(dialog_.isVisible());
  EXPECT_EQ(rejected.count(), 0);
  press(Qt::Key_Escape);  // idle: the dialog's own Escape
  EXPECT_EQ(rejected.count(), 1);
}

TEST_F(KeyRecorderTest, FocusLossAndSetKeysEndListeningSilently) {
  QSignalSpy changed(recorder_, &KeyRecorder::changed);
  click();
  press(Qt::Key_N, Qt::ControlModifier);
  // A taken combination and then Return give a field that listens with a note behind it, the state
  // in which the focus is taken away.
  press(Qt::Key_Return);
  other_->setFocus();
  EXPECT_FALSE(recorder_->recording);
  EXPECT_FALSE(recorder_->note.isEmpty()) << "focus loss keeps the note";
  click();
  recorder_->set_keys("Meta+Space");
  EXPECT_FALSE(recorder_->recording);
  EXPECT_TRUE(recorder_->note.isEmpty());
  EXPECT_EQ(recorder_->keys, "Meta+Space");
  // Covers both ways out: neither the lost focus nor the keys set from code counts as the user's
  // change.
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(KeyRecorderTest, TheTakenMapIsACopy) {
  QMap<QString, QString> taken{{"Ctrl+L", "New List"}};
  KeyRecorder field("", "Ctrl+Space", taken);
  // Added after the field was built, so it must not show up in the field's own map.
  taken.insert("Ctrl+K", "Other");
  EXPECT_EQ(field.taken.size(), 1);
  // This field is in no layout, so it gets the size the pixel count reads; a smaller image would
  // be read outside its bounds.
  field.resize(170, 34);
  EXPECT_EQ(inked(theme::current_tokens().text, &field), 0) << "empty keys: an empty box";
}

}  // namespace
