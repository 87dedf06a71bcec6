// A dialog factory whose confirm sheet answers as scripted and records what it was asked; the
// other dialogs are never opened by the code under test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "rules/project_dialogs.h"

namespace confirm_testing {

// Installs itself as the dialog factory for as long as it lives, so code that asks for
// confirmation gets `answer` at once and no window opens. Each question is kept in `asked` for the
// test to check, and `while_open` lets the test act while the question is pending. A request for
// another dialog is a test failure.
struct ConfirmStandIn : project_dialogs::DialogFactory {
  struct Asked {
    QWidget* parent;
    project_dialogs::ConfirmSpec spec;
  };

  bool answer = true;
  std::function<void()> while_open;  // what happens inside the sheet's loop, once
  std::vector<Asked> asked;

  ConfirmStandIn() : previous_(project_dialogs::set_factory(this)) {}
  ~ConfirmStandIn() override { project_dialogs::set_factory(previous_); }
  ConfirmStandIn(const ConfirmStandIn&) = delete;
  ConfirmStandIn& operator=(const ConfirmStandIn&) = delete;

  bool confirm(QWidget* parent, const project_dialogs::ConfirmSpec& spec) override {
    asked.push_back({parent, spec});
    // The hook is cleared before it runs, so a confirm asked from inside it does not run it again;
    // `answer` is read afterwards and may be changed by it.
    if (while_open) std::exchange(while_open, nullptr)();
    return answer;
  }
  std::unique_ptr<project_dialogs::TaskDialog> task_dialog(QWidget*, const std::vector<models::Genre>&,
                                                           const std::optional<models::Task>&,
                                                           const std::optional<std::string>&, bool) override {
    // ADD_FAILURE does not stop the test, so a value still has to be returned.
    ADD_FAILURE() << "no task sheet expected";
    return nullptr;
  }
  std::unique_ptr<project_dialogs::ProjectPlanDialog> plan_dialog(QWidget*, const std::string&, std::int64_t,
                                                                  const std::optional<timefmt::AwareDateTime>&,
                                                                  std::int64_t) override {
    ADD_FAILURE() << "no planner expected";
    return nullptr;
  }
  bool confirm_delete_task(QWidget*, const std::string&, std::int64_t) override {
    ADD_FAILURE() << "no delete question expected";
    return false;
  }

 private:
  project_dialogs::DialogFactory* previous_;
};

}  // namespace confirm_testing
