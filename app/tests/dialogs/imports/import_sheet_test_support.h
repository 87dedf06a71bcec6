// What the Imports page's sheet tests share: a shown window to hang sheets from over a real
// store and imports controller on a test library, its downloads answered by a latch-held stand-in.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <optional>
#include <string>

#include "imports/imports_controller.h"
#include "seam/store.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/imports/imports_jobs_support.h"
#include "tests/support/app_test_support.h"

namespace import_sheet_testing {

class ImportSheetTest : public dialog_testing::SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    previous_path_ = store::set_database_path([this] { return dir.file("velora.db"); });
    s.emplace();
    c.emplace(*s, imports::ControllerOptions{.fetch = net.fn()});
  }
  void TearDown() override {
    net.let_go();
    c->wait_for_downloads();
    EXPECT_TRUE(QTest::qWaitFor([this] { return c->idle(); }, 5000));
    c.reset();
    s.reset();
    store::set_database_path(previous_path_);
    SheetTest::TearDown();
  }

  // Runs the event loop until every download has ended and been taken in.
  bool settle() { return QTest::qWaitFor([this] { return c->idle(); }, 10000); }
  // A new import from `url`, downloaded; its id.
  std::string add_import(const std::string& url = "https://school.instructure.com/feeds/a.ics") {
    c->add(url);
    EXPECT_TRUE(settle());
    return c->feeds().back()["id"];
  }

  app_testing::TempDir dir;
  imports_testing::FakeNet net;
  std::optional<store::Store> s;
  std::optional<imports_testing::Probe> c;

 private:
  store::DatabasePathFn previous_path_;
};

// Every text a person or a screen reader could meet in `root` and under it: labels, window
// titles, tooltips, accessible names and descriptions, and every field's text but `except`'s.
inline QStringList every_text(QWidget* root, const QWidget* except = nullptr) {
  QStringList out;
  QList<QWidget*> all = root->findChildren<QWidget*>();
  all.prepend(root);
  for (QWidget* w : all) {
    out << w->windowTitle() << w->toolTip() << w->accessibleName() << w->accessibleDescription();
    if (auto* label = qobject_cast<QLabel*>(w)) out << label->text();
    if (w != except)
      if (const QVariant v = w->property("text"); v.isValid()) out << v.toString();
  }
  return out;
}

}  // namespace import_sheet_testing
