/*
 * Builds the sheet that adds or edits a task, checks it on Save and turns its fields into values.
 * The constructor fills the widgets from the task or from the preferences, then locks what the
 * user may not change: the title and project box of a work session, the effort and due of a
 * planned project. _accept() closes the sheet only when its checks pass, and values() clears the
 * locked title, effort and due, so the shown copies are not handed on as edits.
 */
#include "dialogs/task_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <chrono>

#include "cloud/limits.h"
#include "dialogs/sheet_parts.h"
#include "rules/code_point_limit.h"
#include "rules/code_points.h"
#include "rules/projects.h"
#include "rules/qt_dates.h"
#include "rules/timefmt.h"
#include "shell/guarded_connect.h"
#include "system/prefs.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/field_chrome.h"
#include "widgets/forms/form_card.h"
#include "widgets/forms/round_combo.h"
#include "widgets/forms/time_field.h"

namespace dialogs {

namespace {

const QString PLANNED_TIP = QStringLiteral(
    "Planned by this project's work sessions. Use Resplit project to change it.");

// Picks what the due field shows at first. A new task gets the present wall clock plus six hours,
// so 22:30 gives 04:30 the next day. An existing due is shown as written. A task without one gets
// tomorrow at the preferred time, ready for when Due is ticked.
QDateTime first_due(const std::optional<models::Task>& task) {
  if (!task) {
    timefmt::AwareDateTime later = timefmt::now_local();
    later.wall += std::chrono::hours(6);
    return _qdatetime(later);
  }
  if (task->due_at) return _qdatetime(*task->due_at);
  const auto [hour, minute] = prefs::current_due_time();
  return QDateTime(qt_dates::today().addDays(1), QTime(hour, minute));
}

}  // namespace

// The planned lock needs an existing task that is a project; options.planned alone, as with a new
// task, has no effect.
TaskDialog::TaskDialog(QWidget* parent, const std::vector<models::Genre>& genres, const TaskDialogOptions& options)
    : QDialog(parent),
      task_(options.task),
      planned_(options.planned && options.task && options.task->is_project),
      is_session_(options.task && options.task->is_work_session()) {
  QVBoxLayout* layout = frame_sheet(
      this, {.title = task_ ? QStringLiteral("Edit Task") : QStringLiteral("Add Task"), .min_width = 560});
  layout->addWidget(_heading(task_ ? QStringLiteral("Edit task") : QStringLiteral("New task")));

  // Twice the limit can be typed, so an over-long paste is refused on Save instead of cut.
  title_edit = new QLineEdit;
  const int typing = 2 * cloud::limits::TITLE;
  // QLineEdit counts UTF-16 units, and one code point can take two, so the cap is doubled again.
  // With a limit of 100, typing is 200 code points and the cap 400 units; a lower cap could cut a
  // paste of emoji before the validator's own limit.
  title_edit->setMaxLength(2 * typing);
  title_edit->setValidator(new code_points::LimitValidator(typing, title_edit));
  title_edit->setPlaceholderText(QStringLiteral("Title"));
  title_edit->setMinimumHeight(fields::FIELD_HEIGHT + 4);
  layout->addWidget(title_edit);

  description = new QTextEdit;
  description->setAcceptRichText(false);
  // Notes are no place for tab characters: Tab and Shift+Tab go on to the next field or button.
  description->setTabChangesFocus(true);
  description->setPlaceholderText(QStringLiteral("Notes, shown when you open the task"));
  description->setFixedHeight(84);
  layout->addWidget(description);

  genre_combo = new RoundCombo;
  genre_combo->setFixedHeight(fields::FIELD_HEIGHT);
  // The id travels as item data and is what gets looked up and saved, so two lists of the same
  // name stay distinct.
  for (const models::Genre& g : genres)
    genre_combo->addItem(QString::fromStdString(g.name), QString::fromStdString(g.id));
  minutes = new TimeField(task_ ? task_->minutes : prefs::current_default_minutes(), QStringLiteral("Effort"));
  has_due = new QCheckBox(QStringLiteral("Due"));
  has_due->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
  due = new DateField(first_due(task_), {.with_time = true});
  project_box = new QCheckBox(QStringLiteral("Split into daily sessions"));

  auto* card = new FormCard;
  card->add_row(QStringLiteral("List"), genre_combo);
  card->add_row(QStringLiteral("Effort"), minutes);
  card->add_row(has_due, due);
  card->add_row(QStringLiteral("Project"), project_box, {.control_width = std::nullopt});
  layout->addWidget(card);

  if (task_) {
    // A session shows a form of its title made for display. values() drops the title for sessions,
    // so this text does not replace the stored one.
    title_edit->setText(QString::fromStdString(is_session_ ? projects::session_name(task_->title) : task_->title));
    description->setPlainText(QString::fromStdString(task_->description));
  }
  const std::optional<std::string> list_id = task_ ? std::optional(task_->genre_id) : options.default_genre_id;
  if (list_id && !list_id->empty()) {
    const int at = genre_combo->findData(QString::fromStdString(*list_id));
    // An id that is not among the given lists yields -1, and the combo keeps its current choice.
    if (at >= 0) genre_combo->setCurrentIndex(at);
  }
  has_due->setChecked(!task_ || task_->due_at.has_value());
  project_box->setChecked(task_ && task_->is_project);

  if (task_ && task_->due_at && !planned_ && timefmt::is_overdue(task_->due_at, std::nullopt, task_->completed)) {
    push_link = link_style_button(QString::fromStdString("Push " + prefs::push_label(prefs::current_push_days())));
    guarded::guarded_connect(push_link, &QPushButton::clicked, this, &TaskDialog::_nudge_week);
  }
  layout->addLayout(_footer(this, [this] { _accept(); }, {.leading = push_link}));

  // Set once by hand: the tick was placed before the connection below exists, and a box that stays
  // unticked emits no toggled at all.
  due->setEnabled(has_due->isChecked());
  connect(has_due, &QCheckBox::toggled, due, &QWidget::setEnabled);

  if (is_session_) {
    title_edit->setReadOnly(true);
    title_edit->setToolTip(
        QStringLiteral("Work sessions are named after their project. Rename the project to change it."));
    project_box->setEnabled(false);
    project_box->setToolTip(QStringLiteral("Work sessions belong to a project."));
  }
  // Must come after the toggled connection is used: ticking has_due can enable the due field
  // through it, and the loop then disables it again.
  if (planned_) {
    has_due->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(minutes), static_cast<QWidget*>(has_due), static_cast<QWidget*>(due)}) {
      w->setEnabled(false);
      w->setToolTip(PLANNED_TIP);
    }
  }
  title_edit->setFocus();
}

// Counts from the date in the field, not from today, and each press adds again. With a push of 7
// days, 3 March 09:00 becomes 10 March, then 17 March. Nothing leaves the sheet until Save.
void TaskDialog::_nudge_week() { due->setDateTime(due->dateTime().addDays(prefs::current_push_days())); }

// The first failing check warns and returns with the sheet still open, so one problem is reported
// at a time. Text is trimmed before it is measured, as in _raw_values(), so outer blanks do not
// count against a limit.
void TaskDialog::_accept() {
  const QString title = code_points::trimmed(title_edit->text());
  if (title.isEmpty()) {
    warn(this, QStringLiteral("A title is required."));
    title_edit->setFocus();
    return;
  }
  // Counts code points rather than QString units: an emoji stored as two units counts as one here.
  if (code_points::count(title) > cloud::limits::TITLE) {
    warn(this,
         QStringLiteral("A title can be up to %1 characters. Shorten it to save.").arg(grouped(cloud::limits::TITLE)));
    title_edit->setFocus();
    return;
  }
  if (code_points::count(code_points::trimmed(description->toPlainText())) > cloud::limits::DESCRIPTION) {
    warn(this, QStringLiteral("Notes can be up to %1 characters. Shorten them to save.")
                   .arg(grouped(cloud::limits::DESCRIPTION)));
    description->setFocus();
    return;
  }
  // The current data is null when no entry is selected, as in an empty combo.
  if (genre_combo->currentData().isNull()) {
    warn(this, QStringLiteral("Create a list before adding a task."));
    return;
  }
  accept();
}

project_dialogs::TaskValues TaskDialog::_raw_values() const {
  project_dialogs::TaskValues v;
  v.title = code_points::trimmed(title_edit->text()).toStdString();
  v.description = code_points::trimmed(description->toPlainText()).toStdString();
  v.minutes = minutes->value();
  const QVariant list = genre_combo->currentData();
  if (!list.isNull()) v.genre_id = list.toString().toStdString();
  std::optional<timefmt::AwareDateTime> due_at;
  if (has_due->isChecked()) {
    const QDateTime shown = due->dateTime();
    const QDate d = shown.date();
    const QTime t = shown.time();
    // Rebuilt from the shown date and time down to the second; a fraction dropped by _qdatetime
    // does not come back.
    due_at = timefmt::local_at(qt_dates::to_ymd(d), t.hour(), t.minute(), t.second());
  }
  v.due_at = due_at;
  v.is_project = project_box->isChecked() && !is_session_;
  return v;
}

// For a planned project, minutes and due_at come back empty while title, notes and list still
// carry edits; for a session only the title is emptied.
project_dialogs::TaskValues TaskDialog::values() const {
  project_dialogs::TaskValues v = _raw_values();
  if (planned_) {
    v.minutes.reset();
    v.due_at.reset();
  }
  if (is_session_) v.title.reset();
  return v;
}

}  // namespace dialogs
