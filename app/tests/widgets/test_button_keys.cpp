// Space presses a control only when no command key is held with it: Ctrl, Alt or Meta with it
// make some other command's keys (the search's, the desktop's), which must never tick a task,
// press a button or start the key recorder. Fields and a recorder listening still get them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include "widgets/button_keys.h"
#include "widgets/check.h"
#include "widgets/settings/key_recorder.h"

namespace {

// Counts the presses of Space a widget is handed.
class PressCount : public QObject {
 public:
  int presses = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    presses += event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    return false;
  }
};

TEST(SpaceKeys, OnlyAPlainSpacePressesAndFieldsAndTheRecorderStillGetTheRest) {
  button_keys::press_only_plain_space();
  struct Case {
    const char* name;
    Qt::KeyboardModifiers held;
    bool presses;
  };
  const Case cases[] = {
      {"plain", Qt::NoModifier, true},
      {"Shift", Qt::ShiftModifier, true},
      {"Ctrl", Qt::ControlModifier, false},
      {"Alt", Qt::AltModifier, false},
      {"Meta", Qt::MetaModifier, false},
      {"Ctrl+Shift", Qt::ControlModifier | Qt::ShiftModifier, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* button = new QPushButton(QStringLiteral("Save"));
    auto* tick = new CircleCheck;
    auto* field = new QLineEdit;
    auto* recorder = new KeyRecorder(QStringLiteral("Alt+K"), QStringLiteral("Ctrl+Space"));
    for (QWidget* w : std::initializer_list<QWidget*>{button, tick, field, recorder}) column->addWidget(w);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::keyClick(button, Qt::Key_Space, c.held);
    EXPECT_EQ(clicks, c.presses ? 1 : 0) << "a push button";

    QTest::keyClick(tick, Qt::Key_Space, c.held);
    EXPECT_EQ(tick->isChecked(), c.presses) << "a task's tick";

    PressCount typed;
    field->installEventFilter(&typed);
    QTest::keyClick(field, Qt::Key_Space, c.held);
    EXPECT_EQ(typed.presses, 1) << "a field gets every press";

    recorder->setFocus();
    QTest::keyClick(recorder, Qt::Key_Space, c.held);
    EXPECT_EQ(recorder->recording, c.held == Qt::NoModifier) << "the recorder starts on a bare press only";
    recorder->recording = true;
    QTest::keyClick(recorder, Qt::Key_Space, c.held);
    EXPECT_EQ(recorder->keys != QStringLiteral("Alt+K"), !c.presses) << "a recorder listening records them";
  }
}

}  // namespace
