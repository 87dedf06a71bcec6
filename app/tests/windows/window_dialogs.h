// A dialog factory for the window tests: every dialog answers as scripted and records that it
// was opened. A planner that saves gives one work session of the whole effort a day later.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rules/project_dialogs.h"
#include "rules/timefmt.h"

namespace window_testing {

// Installs itself as the process's dialog factory for as long as it lives, so code that asks for a
// dialog gets a small local struct instead of a real sheet. Each of those structs keeps a pointer
// back here and reads its answers when asked, not when built, so a test may change a field while a
// dialog is open. The dialogs must therefore not outlive this object. What was opened and offered
// collects in the vectors for the test to check.
struct ScriptedDialogs : project_dialogs::DialogFactory {
  bool plan_saves = true;
  bool delete_confirmed = true;
  // Cancels unless a test picks another answer; `genre_values` can be read either way.
  int genre_answer = project_dialogs::GenreDialog::CANCELLED;
  project_dialogs::GenreValues genre_values{"Errands", "#4f8cff"};
  std::optional<std::pair<bool, bool>> genre_showing{};
  bool genre_delete_confirmed = true;
  std::optional<std::string> move_to{};
  bool new_project_accepted = true;
  project_dialogs::NewProjectValues new_project{};
  std::function<void()> while_planning;  // runs inside the planner's loop

  std::vector<std::string> opened;  // "plan", "delete task", "genre", "delete genre", "new project"
  std::vector<project_dialogs::GenreDialogOptions> genre_options;
  std::vector<std::string> delete_genre_others;  // ids offered to take the tasks

  // `previous_` is declared last, so the other members already hold their defaults when the
  // factory becomes reachable.
  ScriptedDialogs() : previous_(project_dialogs::set_factory(this)) {}
  // Nested instances must end in reverse order, or an outer one would be put back after its end.
  ~ScriptedDialogs() override { project_dialogs::set_factory(previous_); }
  // A copy's destructor would restore the factory a second time, while the original still expects
  // to be installed.
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  std::unique_ptr<project_dialogs::TaskDialog> task_dialog(QWidget*, const std::vector<models::Genre>&,
                                                           const std::optional<models::Task>&,
                                                           const std::optional<std::string>&, bool) override {
    // Fails the test without stopping it; the caller goes on with a null dialog.
    ADD_FAILURE() << "no task sheet expected";
    return nullptr;
  }

  std::unique_ptr<project_dialogs::ProjectPlanDialog> plan_dialog(QWidget*, const std::string&,
                                                                  std::int64_t total_minutes,
                                                                  const std::optional<timefmt::AwareDateTime>&,
                                                                  std::int64_t) override {
    opened.push_back("plan");
    struct Plan : project_dialogs::ProjectPlanDialog {
      ScriptedDialogs* owner;
      std::int64_t minutes;
      bool exec() override {
        // The hook runs before the answer is read, so it can still change `plan_saves`.
        if (owner->while_planning) owner->while_planning();
        return owner->plan_saves;
      }
      timefmt::AwareDateTime due_at() override {
        // The explicit `string_view` picks one `parse_iso` overload; a bare literal would fit both
        // equally.
        return *timefmt::parse_iso(std::string_view("2025-03-06T17:00:00+00:00"));
      }
      // The start is fixed and only the length follows the request: 90 total minutes give one
      // 90-minute session on March 5 at 09:00 UTC.
      std::vector<store_core::SessionPlan> sessions() override {
        return {{*timefmt::parse_iso(std::string_view("2025-03-05T09:00:00+00:00")), minutes}};
      }
    };
    auto plan = std::make_unique<Plan>();
    plan->owner = this;
    plan->minutes = total_minutes;
    return plan;
  }

  // Shares its answer with task deletion and adds nothing to `opened`.
  bool confirm(QWidget*, const project_dialogs::ConfirmSpec&) override { return delete_confirmed; }
  bool confirm_delete_task(QWidget*, const std::string&, std::int64_t) override {
    opened.push_back("delete task");
    return delete_confirmed;
  }

  std::unique_ptr<project_dialogs::GenreDialog> genre_dialog(QWidget*,
                                                             const project_dialogs::GenreDialogOptions& o) override {
    opened.push_back("genre");
    genre_options.push_back(o);
    struct Form : project_dialogs::GenreDialog {
      ScriptedDialogs* owner;
      int exec() override { return owner->genre_answer; }
      project_dialogs::GenreValues values() override { return owner->genre_values; }
      std::optional<std::pair<bool, bool>> showing() override { return owner->genre_showing; }
    };
    auto form = std::make_unique<Form>();
    form->owner = this;
    return form;
  }

  std::unique_ptr<project_dialogs::DeleteGenreDialog> delete_genre_dialog(
      QWidget*, const models::Genre&, const std::vector<models::Genre>& others) override {
    opened.push_back("delete genre");
    // Holds the latest dialog's offer only, whereas `genre_options` grows with each opening.
    delete_genre_others.clear();
    for (const auto& g : others) delete_genre_others.push_back(g.id);
    struct Ask : project_dialogs::DeleteGenreDialog {
      ScriptedDialogs* owner;
      bool exec() override { return owner->genre_delete_confirmed; }
      std::optional<std::string> move_to() override { return owner->move_to; }
    };
    auto ask = std::make_unique<Ask>();
    ask->owner = this;
    return ask;
  }

  std::unique_ptr<project_dialogs::NewProjectDialog> new_project_dialog(QWidget*, const std::vector<models::Genre>&,
                                                                        const std::optional<std::string>&) override {
    opened.push_back("new project");
    struct Sheet : project_dialogs::NewProjectDialog {
      ScriptedDialogs* owner;
      bool exec() override { return owner->new_project_accepted; }
      project_dialogs::NewProjectValues values() override { return owner->new_project; }
    };
    auto sheet = std::make_unique<Sheet>();
    sheet->owner = this;
    return sheet;
  }

 private:
  // Not owned; it has to stay alive until the destructor hands it back.
  project_dialogs::DialogFactory* previous_;
};

}  // namespace window_testing
