// What the update panel's tests share: a shown, active host that records the input reaching it,
// the panel on a clock the test sets, and a feed entry.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

#include "look/anim.h"
#include "tests/support/app_test_support.h"
#include "tests/widgets/update/update_panel_test_access.h"
#include "tests/widgets/widget_test_support.h"
#include "updates/update_info.h"
#include "widgets/update/update_panel.h"

namespace update_panel_test {

using update_panel::UpdatePanel;
using Access = update_panel::UpdatePanelTestAccess;

// A page under the panel that counts every input event it is handed.
class RecordingPage : public QWidget {
 public:
  int mouse = 0, wheel = 0, keys = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++mouse; }
  void mouseReleaseEvent(QMouseEvent*) override { ++mouse; }
  void mouseDoubleClickEvent(QMouseEvent*) override { ++mouse; }
  void wheelEvent(QWheelEvent*) override { ++wheel; }
  void keyPressEvent(QKeyEvent*) override { ++keys; }
};

inline updates::UpdateInfo info(const std::string& version = "1.8.0") {
  return updates::UpdateInfo(version, "# Orvane " + version, "https://example.com/Orvane.dmg");
}

class PanelTest : public widget_test::MotionTest {
 protected:
  void SetUp() override {
    widget_test::MotionTest::SetUp();
    make(false);
  }
  void TearDown() override {
    panel_ = nullptr;
    host_.reset();
    widget_test::MotionTest::TearDown();
  }
  // A new host and panel; `reduce` is the reduced-motion switch the panel reads when built.
  void make(bool reduce, QSize size = QSize(800, 600)) {
    panel_ = nullptr;
    host_.reset();
    app_testing::ScopedEnv motion(anim::REDUCE_MOTION_ENV,
                                  reduce ? std::optional<std::string>("1") : std::optional<std::string>());
    host_ = std::make_unique<RecordingPage>();
    host_->resize(size);
    host_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    QApplication::setActiveWindow(host_.get());
    auto clock = now_;
    panel_ = new UpdatePanel(host_.get(), {.clock = [clock] { return *clock; }});
  }

  std::shared_ptr<double> now_ = std::make_shared<double>(100.0);
  std::unique_ptr<RecordingPage> host_;
  UpdatePanel* panel_ = nullptr;
};

}  // namespace update_panel_test
