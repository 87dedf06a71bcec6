// The sheets the Imports page opens, behind a factory: the page sits beside the dialogs and may
// not include them, and tests put a recorder in their place. Every entry runs its sheet modally
// (exec() runs a nested event loop, in which the page can be drawn again) and answers what the
// sheet gave once it closed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imports/imports_controller.h"
#include "seam/corebridge_json.h"
#include "seam/models.h"

class QWidget;

namespace import_sheets {

// Linked tasks to move to their calendar dates, as (import id, item key), in the sheet's order.
using Moves = std::vector<std::pair<std::string, std::string>>;

// What the link sheet starts from: the item, the lists, the proposed list and length, the tasks
// that may already be the item (best first), and a reader of the person's other tasks, called
// only when the sheet first lists them.
struct LinkRequest {
  corebridge::Json item;
  std::vector<models::Genre> genres;
  std::optional<std::string> default_genre_id{};
  std::int64_t default_minutes = 30;
  std::vector<std::pair<models::Task, double>> suggestions{};
  std::function<std::vector<models::Task>()> tasks{};
};

enum class LinkChoice { new_task, project, existing };

// How the person left an accepted link sheet: a new task or project with its values, or an
// existing task's id (empty when none was chosen).
struct LinkOutcome {
  LinkChoice choice = LinkChoice::new_task;
  std::string task_id;
  imports::NewLink values;
};

class ImportSheets {
 public:
  virtual ~ImportSheets() = default;
  // The address sheet: a new import without `feed`, a new address for that import with it. The
  // sheet downloads through the controller while it is open; true when the address was taken.
  virtual bool add_calendar(QWidget* parent, imports::ImportsController& controller,
                            const std::optional<corebridge::Json>& feed) = 0;
  // The new name, trimmed, or nothing when the sheet was dismissed.
  virtual std::optional<std::string> rename(QWidget* parent, const std::string& name) = 0;
  // Nothing when the sheet was dismissed.
  virtual std::optional<LinkOutcome> link(QWidget* parent, const LinkRequest& request) = 0;
  // The chosen moves after Move, or nothing for any other close.
  virtual std::optional<Moves> verify(QWidget* parent, const imports::VerifyReport& report) = 0;
};

// The sheets in use; the dialogs install theirs at start-up, tests a recorder. Answers the one
// in place before. Not owned.
ImportSheets* set_factory(ImportSheets* factory);
// The sheets in use. Raises std::logic_error when none is set.
ImportSheets& factory();
// The sheets in use, or nothing.
ImportSheets* installed_factory();

}  // namespace import_sheets
