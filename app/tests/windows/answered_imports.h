// The window's real parts with an imports controller whose downloads a test answers: the rest
// forwarded as the stand-in parts' test override would.
#pragma once

#include <QTest>

#include "tests/imports/imports_jobs_support.h"
#include "tests/windows/window_test_support.h"
#include "windows/main_window_parts.h"

namespace window_testing {

class AnsweredImports : public ForwardingParts {
 public:
  // `net` answers every download and outlives the parts.
  explicit AnsweredImports(imports_testing::FakeNet& net) : net_(net) { inner = main_window::default_parts(); }

  imports::ImportsController* imports_controller(store::Store& store, QObject* parent) override {
    made = new imports_testing::Probe(store, {.fetch = net_.fn(), .parent = parent});
    return made;
  }
  // Lets any held download go and waits until the controller made has nothing left to do: before
  // the window goes.
  void finish() {
    net_.let_go();
    if (!made) return;
    made->wait_for_downloads();
    (void)QTest::qWaitFor([this] { return made->idle(); }, 5000);
  }

  imports_testing::Probe* made = nullptr;

 private:
  imports_testing::FakeNet& net_;
};

}  // namespace window_testing
