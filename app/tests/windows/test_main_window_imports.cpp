// The window over its real Imports page: choosing Imports shows the page and draws it.
#include <QApplication>
#include <QHBoxLayout>

#include "tests/windows/window_test_support.h"
#include "views/add_calendar_column.h"
#include "views/imports_view.h"

namespace {

using window_testing::WindowFixture;

class RealImports : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    parts_ = main_window::default_parts();
  }
};

TEST_F(RealImports, ChoosingImportsShowsAndDrawsThePage) {
  open();
  auto* page = dynamic_cast<ImportsView*>(window->imports_view());
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->isVisibleTo(window.get()));
  EXPECT_EQ(page->placeholder, nullptr) << "nothing drawn before it is chosen";
  window->show_imports();
  QApplication::processEvents();
  EXPECT_TRUE(page->isVisibleTo(window.get()));
  ASSERT_NE(page->placeholder, nullptr) << "no imports yet: the add-calendar column";
  EXPECT_EQ(page->_layout->count(), 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
