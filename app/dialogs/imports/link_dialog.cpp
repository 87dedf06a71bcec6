/*
 * Links a calendar item to a task through two stacked pages: page 0 describes a new task or
 * project, page 1 picks an existing task. The buttons record the outcome in `choice` before the
 * caller sees the sheet closed, and values() then reads the fields of page 0. The due gets special
 * care: the item's own due and the field's starting value are kept, so that values() reports a due
 * only when the person changed it. _show_page() switches pages and moves the Return key to the
 * visible page's main button.
 */
#include "dialogs/imports/link_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "cloud/limits.h"
#include "dialogs/sheet_parts.h"
#include "rules/code_point_limit.h"
#include "rules/code_points.h"
#include "rules/imports_texts.h"
#include "rules/qt_dates.h"
#include "rules/timefmt.h"
#include "shell/guarded_connect.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/field_chrome.h"
#include "widgets/forms/form_card.h"
#include "widgets/forms/round_combo.h"
#include "widgets/forms/time_field.h"
#include "widgets/imports/imports_parts.h"

namespace imports_view {

// Moves the instant to the local offset, then drops seconds and smaller parts: 14:37:52 becomes
// 14:37. The starting due thus holds whole minutes, as do the times values() builds.
QDateTime _qdt(const timefmt::AwareDateTime& value) {
  const timefmt::AwareDateTime local = timefmt::at_local_offset(value.instant());
  const QDateTime shown = dialogs::_qdatetime(local);
  return QDateTime(shown.date(), QTime(shown.time().hour(), shown.time().minute()));
}

}  // namespace imports_view

namespace dialogs {

namespace {

const QString SEPARATOR = QStringLiteral("  \u00B7  ");

// The calendar's own text over the course (unless the text already holds it) and the due.
QString item_line(const corebridge::Json& item) {
  QString first = imports_view::text(item, "summary");
  if (first.isEmpty()) first = imports_view::text(item, "title");
  QStringList second;
  const QString course = imports_view::text(item, "course");
  // A text such as "Essay 2 [BIO 101]" already shows the course "BIO 101", so the second line then
  // holds the due alone. The match is case-sensitive.
  if (!course.isEmpty() && !first.contains(course)) second << course;
  second << imports_view::_due_text(imports_view::field(item, "due"));
  return imports_view::breakable(first + QLatin1Char('\n') + second.join(SEPARATOR));
}

}  // namespace

LinkDialog::LinkDialog(QWidget* parent, corebridge::Json item_record, std::vector<models::Genre> genres,
                       LinkOptions options)
    : QDialog(parent), item(std::move(item_record)) {
  QVBoxLayout* layout =
      frame_sheet(this, {.title = QStringLiteral("Link to a task"), .min_width = 620, .spacing = 12});
  layout->addWidget(_heading(QStringLiteral("Link to a task")));
  layout->addWidget(_muted(item_line(item), 12));
  pages = new QStackedWidget;
  layout->addWidget(pages, 1);
  // The order of the two addWidget() calls fixes the page numbers _show_page() relies on. This
  // page is built while `options` is still whole; the suggestions and the task source are moved
  // out of it afterwards, and stored before the second page is made.
  pages->addWidget(_new_page(genres, options));
  suggested_ = std::move(options.suggestions);
  tasks_source_ = std::move(options.tasks);
  pages->addWidget(_existing_page());
  // Comes after both pages are in, since it needs their buttons to exist and to belong to this
  // dialog.
  _show_page(0);
  title_edit->setFocus();
}

QWidget* LinkDialog::_new_page(const std::vector<models::Genre>& genres, const LinkOptions& options) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);

  // The person's name for it first; the calendar's text when the item has no title.
  QString name = imports_view::text(item, "title");
  if (name.isEmpty()) name = imports_view::text(item, "summary");
  title_edit = new QLineEdit;
  title_edit->setValidator(new code_points::LimitValidator(cloud::limits::TITLE, title_edit));
  // A validator does not judge setText: the cut is made here.
  title_edit->setText(code_points::first(name, cloud::limits::TITLE));
  title_edit->setPlaceholderText(QStringLiteral("Task name"));
  title_edit->setMinimumHeight(fields::FIELD_HEIGHT + 4);
  layout->addWidget(title_edit);

  genre_combo = new RoundCombo;
  genre_combo->setFixedHeight(fields::FIELD_HEIGHT);
  for (const models::Genre& g : genres)
    genre_combo->addItem(QString::fromStdString(g.name), QString::fromStdString(g.id));
  if (options.default_genre_id) {
    // findData() gives -1 when the default list is not among `genres`; the first list then stays
    // selected.
    const int at = genre_combo->findData(QString::fromStdString(*options.default_genre_id));
    if (at >= 0) genre_combo->setCurrentIndex(at);
  }
  minutes = new TimeField(options.default_minutes, QStringLiteral("Time"));

  // An unreadable due counts as none, as the item line says.
  feed_due_ = imports_view::_read_date(imports_view::field(item, "due"));
  has_due = new QCheckBox(QStringLiteral("Due"));
  has_due->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
  has_due->setChecked(feed_due_.has_value());
  // Kept as the value due_changed() compares with. An item without a due starts at the present
  // time, so ticking the box offers a usable date.
  initial_due_ = imports_view::_qdt(feed_due_ ? *feed_due_ : timefmt::now_local());
  // A due that is only a date gets a field without a time, so the person is not shown an hour the
  // calendar never gave.
  const bool date_only = feed_due_ && timefmt::is_date_only(*feed_due_);
  due = new DateField(initial_due_, {.with_time = !date_only});
  // The connection below reacts only to later toggles, so the first state is set by hand.
  due->setEnabled(has_due->isChecked());
  connect(has_due, &QCheckBox::toggled, due, &QWidget::setEnabled);

  auto* card = new FormCard;
  card->add_row(QStringLiteral("List"), genre_combo);
  card->add_row(QStringLiteral("Time"), minutes,
                {.caption = QStringLiteral("Default %1. One turn is an hour")
                                .arg(QString::fromStdString(timefmt::format_hours(options.default_minutes)))});
  card->add_row(has_due, due);
  layout->addWidget(card);

  layout->addWidget(
      _muted(QStringLiteral("Change the due date here and this task keeps your date instead of the calendar's."), 12));
  error = imports_view::_error_label();
  layout->addWidget(error);
  layout->addStretch(1);

  auto* links = new QWidget;
  auto* links_row = new QHBoxLayout(links);
  links_row->setContentsMargins(0, 0, 0, 0);
  links_row->setSpacing(4);
  existing_button = link_style_button(QStringLiteral("Link to an existing task instead"));
  project_button = link_style_button(QStringLiteral("Make it a project"));
  links_row->addWidget(existing_button);
  links_row->addWidget(project_button);
  guarded::guarded_connect(existing_button, &QPushButton::clicked, this, &LinkDialog::_show_existing);
  connect(project_button, &QPushButton::clicked, this, &LinkDialog::_add_project);
  QHBoxLayout* footer = _footer(this, [this] { _add(); }, {.accept_text = QStringLiteral("Add task"), .leading = links});
  // Taken from the footer because _show_page(0) later makes this button the default.
  add_button = footer_accept(footer);
  layout->addLayout(footer);
  return page;
}

// A blank name returns with `choice` untouched, which is how _add_project() learns that the sheet
// was refused.
void LinkDialog::_add() {
  if (code_points::trimmed(title_edit->text()).isEmpty()) {
    error->setText(QStringLiteral("Give the task a name."));
    error->show();
    title_edit->setFocus();
    return;
  }
  choice = LinkChoice::new_task;
  accept();
}

void LinkDialog::_add_project() {
  _add();
  // _add() has already called accept(), but exec() does not return until this click has been
  // handled, so code that reads the sheet after exec() sees `project`. After a refusal `choice` is
  // not new_task and stays as it was.
  if (choice == LinkChoice::new_task) choice = LinkChoice::project;
}

// Ticking or unticking the box against the item's own state is a change by itself, even with the
// date untouched. With both ticked the date decides; with neither, the disabled field's date is
// ignored.
bool LinkDialog::due_changed() const {
  if (has_due->isChecked() != feed_due_.has_value()) return true;
  return has_due->isChecked() && due->dateTime() != initial_due_;
}

LinkValues LinkDialog::values() const {
  LinkValues v;
  v.title = code_points::trimmed(title_edit->text()).toStdString();
  // Without a current list the id stays unset.
  if (const QVariant list = genre_combo->currentData(); !list.isNull()) v.genre_id = list.toString().toStdString();
  v.minutes = minutes->value();
  // An unchanged due is left out altogether, which the caller reads as keeping the calendar's
  // date.
  if (due_changed()) {
    if (!has_due->isChecked()) {
      // A full outer optional with an empty one inside, meaning the due was removed. Plain
      // std::nullopt would empty the outer one and read as unchanged.
      v.due = std::optional<timefmt::AwareDateTime>();
    } else {
      const QDateTime shown = due->dateTime();
      // Rebuilt from the date, hour and minute on show, taken as local time.
      v.due = timefmt::local_at(qt_dates::to_ymd(shown.date()), shown.time().hour(), shown.time().minute());
    }
  }
  return v;
}

void LinkDialog::_show_page(int index) {
  pages->setCurrentIndex(index);
  QPushButton* main = index == 0 ? add_button : link_button;
  // The footer made its button the default before the pages were in the dialog; setting the flag
  // again once the page shows makes the dialog take it as the button Enter presses.
  main->setDefault(false);
  main->setDefault(true);
}

}  // namespace dialogs
