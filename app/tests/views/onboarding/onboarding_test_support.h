// What the onboarding sheet's tests share: a library, a shown window to hold the sheet, a
// scheduler that records the sheet's shots, and a teardown that lets stopped animations go
// before the library does.
#pragma once

#include <QWidget>

#include <memory>

#include "seam/store.h"
#include "tests/program/recording_scheduler.h"
#include "tests/support/test_store_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/onboarding/onboarding_sheet.h"

namespace onboarding_testing {

class OnboardingFixture : public store_testing::StoreFixture {
 protected:
  // After StoreFixture::SetUp.
  void open_host() {
    store = std::make_unique<store::Store>();
    window = std::make_unique<QWidget>();
    window->resize(900, 700);
    window->show();
  }
  // Before StoreFixture::TearDown.
  void close_host() {
    sheet.reset();
    window.reset();
    widget_test::drop_stopped_animations();
    store.reset();
  }

  std::unique_ptr<store::Store> store;
  std::unique_ptr<QWidget> window;
  app_testing::RecordingScheduler shots;
  std::unique_ptr<views::OnboardingSheet> sheet;
};

}  // namespace onboarding_testing
