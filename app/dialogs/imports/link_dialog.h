// The sheet that links one calendar item to a task: its first page makes a new task (or a
// project) from the item's name, a list, a length and a due date; its second lists the tasks the
// item may already be, suggestions first, narrowed as the person types. It writes nothing: the
// caller reads `choice`, `task_id` and values() once exec() returns.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "seam/aware_time.h"
#include "seam/corebridge_json.h"
#include "seam/models.h"

class DateField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class RoundCombo;
class TimeField;

namespace imports_view {

// The instant on the local clock in force then, as the Qt date-time a date field edits, to the
// minute.
QDateTime _qdt(const timefmt::AwareDateTime& value);

}  // namespace imports_view

namespace dialogs {

enum class LinkChoice { new_task, project, existing };

// A suggested task and its score, best first, as the imports controller answers them.
using ScoredTask = std::pair<models::Task, double>;

struct LinkOptions {
  std::optional<std::string> default_genre_id{};
  std::int64_t default_minutes = 30;
  std::vector<ScoredTask> suggestions{};
  // The person's other tasks, read once, when the existing-task page is first needed.
  std::function<std::vector<models::Task>()> tasks{};
};

// What a new task takes. `due`: absent, the calendar's due (the task keeps following it); none,
// no due date; a date-time, the person's own, which the calendar no longer moves.
struct LinkValues {
  std::string title;
  std::optional<std::string> genre_id;
  std::int64_t minutes = 0;
  std::optional<std::optional<timefmt::AwareDateTime>> due;
};

class LinkDialog : public QDialog {
  Q_OBJECT
 public:
  LinkDialog(QWidget* parent, corebridge::Json item, std::vector<models::Genre> genres, LinkOptions options);

  LinkValues values() const;
  // Whether the person changed the due against the calendar's.
  bool due_changed() const;
  // The listed task ids in row order, suggestions first; fills the list first if it never was.
  std::vector<std::string> result_ids();

  // Add task; Make it a project.
  void _add();
  void _add_project();
  // Shows a page and makes its main button the one Enter presses.
  void _show_page(int index);
  void _show_existing();
  void _ensure_filled();
  void _filter(const QString& text);
  void _selection_changed();
  void _link_existing();

  const corebridge::Json item;
  std::optional<LinkChoice> choice;
  std::optional<std::string> task_id;

  QStackedWidget* pages = nullptr;
  QLineEdit* title_edit = nullptr;
  RoundCombo* genre_combo = nullptr;
  TimeField* minutes = nullptr;
  QCheckBox* has_due = nullptr;
  DateField* due = nullptr;
  QLabel* error = nullptr;
  QPushButton* existing_button = nullptr;
  QPushButton* project_button = nullptr;
  QPushButton* add_button = nullptr;

  QLineEdit* search = nullptr;
  QListWidget* results = nullptr;
  QLabel* more = nullptr;
  QPushButton* link_button = nullptr;

 private:
  QWidget* _new_page(const std::vector<models::Genre>& genres, const LinkOptions& options);
  QWidget* _existing_page();
  // The offered tasks that are not suggested, sorted by the code points of their lower-cased
  // shown titles (their keys), made once. A keystroke reads a few runs of memory rather than ten
  // thousand strings: each key's sketch of the characters it holds, and the keys that pass, laid
  // end to end in one text.
  struct OtherTasks {
    QString keys;                          // every key in UTF-16, one after another
    std::vector<qsizetype> ends;           // where each key ends in `keys`
    std::vector<std::uint64_t> sketches;
    std::vector<const models::Task*> tasks;
  };
  const OtherTasks& _other_tasks();
  void _add_result(const models::Task& task, bool suggested);

  std::optional<timefmt::AwareDateTime> feed_due_;
  QDateTime initial_due_;
  std::vector<ScoredTask> suggested_;
  std::function<std::vector<models::Task>()> tasks_source_;
  // The tasks the source gave, kept whole so the keyed list can point into them.
  std::vector<models::Task> offered_;
  std::optional<OtherTasks> others_;
  bool filled_ = false;
};

}  // namespace dialogs
