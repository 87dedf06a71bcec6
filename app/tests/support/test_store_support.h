// Shared pieces of the Store method tests: a library of its own per test, a log of the
// store's signals, and the argument text a command was sent with.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "seam/store.h"
#include "tests/support/app_test_support.h"
#include "tests/support/fake_core.h"

namespace store_testing {

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = store::set_database_path([this] { return dir.file("velora.db"); });
  }
  void TearDown() override { store::set_database_path(previous_); }

  app_testing::TempDir dir;
  store::DatabasePathFn previous_;
};

// Records every signal of a store, in the order fired, for as long as it lives.
struct SignalLog {
  explicit SignalLog(store::Store& s) {
    QObject::connect(&s, &store::Store::changed, &context, [this] { names.push_back("changed"); });
    QObject::connect(&s, &store::Store::genres_changed, &context, [this] { names.push_back("genres_changed"); });
    QObject::connect(&s, &store::Store::tasks_changed, &context, [this] { names.push_back("tasks_changed"); });
    QObject::connect(&s, &store::Store::undo_changed, &context, [this] { names.push_back("undo_changed"); });
    QObject::connect(&s, &store::Store::preferences_changed, &context,
                     [this](const QStringList&) { names.push_back("preferences_changed"); });
  }
  QObject context;  // its end disconnects the log
  // The names fired since the last take, then forgets them.
  std::vector<std::string> take() { return std::exchange(names, {}); }
  std::vector<std::string> names;
};

using Names = std::vector<std::string>;

// The commands sent through the stand-in, in order ("call <method>").
inline std::vector<std::string> calls() {
  std::vector<std::string> out;
  for (const auto& op : fake_core::ops())
    if (op.rfind("call ", 0) == 0) out.push_back(op);
  return out;
}

// The argument text of the last `method` sent through the stand-in, with the value of "now"
// replaced by NOW after checking it is ISO text with an offset.
inline std::string sent(const std::string& method) {
  std::string args = fake_core::last_args(method);
  static const std::regex now(R"re("now": "(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?[+-]\d\d:\d\d)")re");
  return std::regex_replace(args, now, "\"now\": NOW");
}

// One Store method against the stand-in: the core's canned answer (reporting `reported`), the
// argument text the method must send, and whether the store then fires what was reported.
struct SeamCase {
  const char* command;
  std::string answer;
  std::function<void(store::Store&)> run;
  const char* args;
  bool fires;
};

inline void expect_seam_cases(fake_core::Scope& fake, store::Store& s, SignalLog& log, const Names& reported,
                              const std::vector<SeamCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    fake.control.canned[c.command] = {c.answer, reported};
    c.run(s);
    EXPECT_EQ(sent(c.command), c.args);
    EXPECT_EQ(log.take(), c.fires ? reported : Names{});
  }
}

// The message of the core error `body` raises ("" when it raises none).
template <typename Body>
std::string error_of(Body&& body) {
  try {
    body();
  } catch (const orvane_core::CoreException& e) {
    return e.what();
  }
  return "";
}

}  // namespace store_testing
