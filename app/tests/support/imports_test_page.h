// An Imports page for the tests of its columns and rows: the real controller's calls through
// `run` (hold count, a refusal shown as a warning, one draw when the outermost run ends), and
// every sheet operation recorded with the records it was handed. `during` runs inside each sheet
// operation, where a real sheet's nested loop would run, so a test can end a column there.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/binding/library_core.hpp"
#include "imports/imports_controller.h"
#include "views/view_bases.h"
#include "widgets/imports/imports_parts.h"

namespace imports_testing {

class TestImportsPage : public views::ImportsViewBase {
 public:
  struct Op {
    std::string name;  // "rename", "change_url", "remove", "link", "add_calendar"
    corebridge::Json feed;
    corebridge::Json item;
  };

  explicit TestImportsPage(imports::ImportsController& controller, QWidget* parent = nullptr)
      : views::ImportsViewBase(parent), controller_(controller) {}

  imports::ImportsController& controller() override { return controller_; }

  void render() override {
    if (hold_ > 0) {
      pending_ = true;
      return;
    }
    ++renders;
    if (on_render) on_render();
  }

  bool run(const std::function<void()>& action) override {
    ++runs;
    bool done = true;
    ++hold_;
    try {
      action();
    } catch (const orvane_core::ValueError& e) {
      notices.push_back(QString::fromUtf8(e.what()));
      imports_view::_notice(window(), notices.back());
      done = false;
    } catch (...) {
      --hold_;
      if (hold_ == 0 && std::exchange(pending_, false)) render();
      throw;
    }
    if (--hold_ == 0) {
      pending_ = false;
      render();
    }
    return done;
  }

  void rename(corebridge::Json feed) override { record("rename", std::move(feed)); }
  void change_url(corebridge::Json feed) override { record("change_url", std::move(feed)); }
  void remove(corebridge::Json feed) override { record("remove", std::move(feed)); }
  void link(corebridge::Json feed, corebridge::Json item) override {
    record("link", std::move(feed), std::move(item));
  }
  void add_calendar() override { record("add_calendar", nullptr); }

  // The operations' names in order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Op& op : ops) out.push_back(op.name);
    return out;
  }

  std::vector<Op> ops;
  std::vector<QString> notices;
  int renders = 0;
  int runs = 0;
  std::function<void()> on_render;
  std::function<void(const Op& op)> during;

 private:
  void record(const char* name, corebridge::Json feed, corebridge::Json item = nullptr) {
    // Read again after the loop, as a sheet reads what it was given once it closes.
    if (during) during(Op{name, feed, item});
    ops.push_back({name, std::move(feed), std::move(item)});
  }

  imports::ImportsController& controller_;
  int hold_ = 0;
  bool pending_ = false;
};

}  // namespace imports_testing
