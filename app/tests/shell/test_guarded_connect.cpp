// A slot that throws is logged and the program carries on; slots that take fewer arguments
// than the signal still connect.
#include <gtest/gtest.h>

#include <QObject>

#include <stdexcept>

#include "shell/guarded_connect.h"

namespace {

struct Receiver : QObject {
  int calls = 0;
  void bump() {
    ++calls;
    throw std::runtime_error("member broke");
  }
};

TEST(GuardedConnect, AThrowingSlotDoesNotStopLaterSignals) {
  QObject sender;
  QStringList seen;
  guarded::guarded_connect(&sender, &QObject::objectNameChanged, &sender, [&](const QString& name) {
    seen << name;
    if (name == "bad") throw std::runtime_error("slot broke");
  });
  int plain = 0;
  guarded::guarded_connect(&sender, &QObject::objectNameChanged, &sender, [&] {
    ++plain;
    throw 1;
  });
  Receiver receiver;
  guarded::guarded_connect(&sender, &QObject::objectNameChanged, &receiver, &Receiver::bump);
  sender.setObjectName("bad");
  sender.setObjectName("good");
  EXPECT_EQ(seen, (QStringList{"bad", "good"}));
  EXPECT_EQ(plain, 2);
  EXPECT_EQ(receiver.calls, 2);
}

}  // namespace
