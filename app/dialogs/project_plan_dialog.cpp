/*
 * Lets the user balance effort, due date, free days, day count and hours per day, and previews the
 * work sessions that follow. The fields depend on one another, so each edit runs through
 * _handle(), which recomputes the dependent fields with _syncing set and then refreshes the
 * preview once. Limits flow one way: the due date sets the range of days off, both set the highest
 * day count, and the day count sets the hours. Editing the hours works back to the day count.
 * sessions() computes the plan from the current fields, for the preview and for callers alike.
 */
#include "dialogs/project_plan_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "dialogs/sheet_parts.h"
#include "look/theme.h"
#include "rules/qt_dates.h"
#include "shell/guarded_connect.h"
#include "system/prefs.h"
#include "widgets/controls.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/days_field.h"
#include "widgets/forms/form_card.h"
#include "widgets/forms/segmented.h"
#include "widgets/forms/stepper.h"
#include "widgets/forms/time_field.h"
#include "widgets/forms/weekday_bar.h"
#include "widgets/key_focus.h"

namespace dialogs {

namespace {

// Sets the guard for its scope, so the fields' own cascades are ignored.
class Syncing {
 public:
  explicit Syncing(bool& flag) : flag_(flag) { flag_ = true; }
  // Clears the flag on every way out, exceptions included. It does not restore an earlier value,
  // so a nested guard would end the outer one too early; _handle() returns before that can happen.
  ~Syncing() { flag_ = false; }
  Syncing(const Syncing&) = delete;
  Syncing& operator=(const Syncing&) = delete;

 private:
  bool& flag_;
};

// Cuts the wall clock time down to its day, so the date is the one in the value's own offset.
QDate wall_date(const timefmt::AwareDateTime& when) {
  return qt_dates::to_qdate(date::year_month_day{date::floor<date::days>(when.wall)});
}

}  // namespace

// Finished minutes only change the wording and are not subtracted here, so options.total_minutes
// must already be the work left to plan.
ProjectPlanDialog::ProjectPlanDialog(QWidget* parent, const PlanOptions& options)
    : QDialog(parent), completed_minutes_(std::max<std::int64_t>(0, options.completed_minutes)) {
  QVBoxLayout* frame = frame_sheet(this, {.title = QStringLiteral("Plan project"), .min_width = 600});
  // Taller than the room under a small window's bars: all but the buttons scrolls there.
  QVBoxLayout* layout = scrolling_body(frame);
  layout->addWidget(_heading(QStringLiteral("Plan \u201C%1\u201D").arg(QString::fromStdString(options.title))));
  layout->addWidget(_muted(
      QStringLiteral("Spread the work over several days. Each day shows up as a work day named after the project.")));
  if (completed_minutes_ > 0)
    layout->addWidget(
        plain_label(QString::fromStdString(timefmt::format_hours(completed_minutes_)) +
                        QStringLiteral(" already finished, planning the remaining work only."),
                    QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(theme::colors().SUCCESS)));

  const std::int64_t effort = std::max<std::int64_t>(1, options.total_minutes);
  const QDate today = qt_dates::today();
  QDate due_day;
  // A due date of today is still kept. A missing or past one is replaced by a date at least one
  // day ahead, far enough for the effort at 120 minutes a day.
  if (options.due_at && wall_date(*options.due_at) >= today) {
    due_day = wall_date(*options.due_at);
  } else {
    due_day = wall_date(timefmt::now_local()).addDays(std::max<std::int64_t>(1, projects::suggested_days(effort, 120)));
  }
  // The time of day comes from the preferences, not from options.due_at, of which only the date is
  // used.
  const auto [hour, minute] = prefs::current_due_time();

  total = new TimeField(effort, QStringLiteral("Total effort"), true);
  due = new DateField(QDateTime(due_day, QTime(hour, minute)));
  work_days = new DaysField;
  // Given the same DaysField as the "Skip dates" row; only that field's changed signal is
  // connected below.
  weekday_bar = new WeekdayBar(work_days);
  days = new Stepper(1, 365, {.step = 1, .unit = std::pair{QStringLiteral("day"), QStringLiteral("days")}});
  hours_per_day = new Stepper(0.25, 24.0, {.step = 0.25, .decimals = 2, .suffix = QStringLiteral(" h")});
  start_mode = new fields::Segmented({{QStringLiteral("Finish on due date"), QStringLiteral("end")},
                                      {QStringLiteral("Start today"), QStringLiteral("now")}});

  // "Finish on due date" needs a choice 300 px wide; every control of the card takes that width,
  // so that they line up.
  constexpr int CONTROL_WIDTH = 300;
  auto* card = new FormCard;
  card->add_row(completed_minutes_ > 0 ? QStringLiteral("Remaining effort") : QStringLiteral("Total effort"), total,
                {.caption = QStringLiteral("One turn is an hour"), .control_width = CONTROL_WIDTH});
  card->add_row(QStringLiteral("Due date"), due, {.control_width = CONTROL_WIDTH});
  card->add_row(QStringLiteral("Work on"), weekday_bar,
                {.caption = QStringLiteral("Tap a day to black it out"), .control_width = CONTROL_WIDTH});
  card->add_row(QStringLiteral("Skip dates"), work_days,
                {.caption = QStringLiteral("Pick individual days"), .control_width = CONTROL_WIDTH});
  card->add_row(QStringLiteral("Spread over"), days, {.control_width = CONTROL_WIDTH});
  card->add_row(QStringLiteral("Hours per day"), hours_per_day, {.control_width = CONTROL_WIDTH});
  card->add_row(QStringLiteral("Schedule"), start_mode, {.control_width = CONTROL_WIDTH});
  layout->addWidget(card);

  preview_card = new FormCard;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(18, 14, 18, 16);
  column->setSpacing(10);
  const theme::ColorVars& c = theme::colors();
  preview = plain_label(QString(), QStringLiteral("color: %1; font-size: 14px; font-weight: 700;").arg(c.TEXT), false);
  warning = plain_label(QString(), QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(c.DANGER));
  warning->hide();
  _chip_host = new QWidget;
  _chip_host->setFixedHeight(72);
  _chip_layout = new QGridLayout(_chip_host);
  _chip_layout->setContentsMargins(0, 0, 0, 0);
  _chip_layout->setSpacing(8);
  for (int i = 0; i < CHIP_COLUMNS; ++i) _chip_layout->setColumnStretch(i, 1);
  column->addWidget(preview);
  column->addWidget(warning);
  column->addWidget(_chip_host, 1);
  preview_card->add_widget(body);
  layout->addWidget(preview_card);
  // Its chips take no keys, yet in a short room they stand below the body's view: the card is
  // the keyboard's stop after the fields, brought into view by Tab and scrolling the body by
  // keys while it holds them.
  key_focus::scrolling_stop(preview_card, {.radius = 16.0, .outset = 0, .inside = false});
  preview_card->setAccessibleName(QStringLiteral("Planned work sessions"));

  {
    Syncing s(_syncing);
    // The order matters: the range needs the due date, the limit sets the maximum that caps the
    // suggested count, and the hours follow from that count.
    _update_range();
    _apply_day_limit();
    days->setValue(static_cast<double>(std::min<std::int64_t>(projects::suggested_days(total->value(), 120),
                                                              static_cast<std::int64_t>(days->maximum()))));
    _sync_per_day();
    _snap_days();
  }

  // Connected only after the first values are in place, so filling the fields runs none of these
  // handlers; the first preview is therefore drawn by hand below.
  guarded::guarded_connect(total, &TimeField::valueChanged, this, &ProjectPlanDialog::_on_total);
  guarded::guarded_connect(due, &DateField::changed, this, &ProjectPlanDialog::_on_due);
  guarded::guarded_connect(work_days, &DaysField::changed, this, &ProjectPlanDialog::_on_available);
  guarded::guarded_connect(days, &Stepper::valueChanged, this, &ProjectPlanDialog::_on_days);
  guarded::guarded_connect(hours_per_day, &Stepper::valueChanged, this, &ProjectPlanDialog::_on_per_day);
  // The schedule choice feeds no other field, so it skips _handle() and only redraws.
  guarded::guarded_connect(start_mode, &fields::Segmented::changed, this, [this] { _refresh_preview(); });

  _refresh_preview();
  frame->addLayout(_footer(this, [this] { accept(); }, {.accept_text = QStringLiteral("Save plan")}));
}

std::int64_t ProjectPlanDialog::total_minutes() const { return std::max<std::int64_t>(1, total->value()); }

// Rounds to the nearest minute rather than cutting off, so a product just under a whole number
// loses nothing: 1.75 h gives 105.
std::int64_t ProjectPlanDialog::minutes_per_day() const {
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::nearbyint(hours_per_day->value() * 60.0)));
}

// Joins the picked date with the preferred due time, read again at each call.
timefmt::AwareDateTime ProjectPlanDialog::_due_datetime() const {
  const auto [hour, minute] = prefs::current_due_time();
  return timefmt::local_at(qt_dates::to_ymd(due->date()), hour, minute);
}

// Nothing is cached: each call splits the work anew, so the result matches the fields at that
// moment. An empty schedule choice counts as "end".
std::vector<projects::SessionPlan> ProjectPlanDialog::sessions() const {
  const QString start = start_mode->currentData().toString();
  return projects::split_work_sessions({.total_minutes = total_minutes(),
                                        .minutes_per_day = minutes_per_day(),
                                        .days = static_cast<std::int64_t>(days->value()),
                                        .due_at = _due_datetime(),
                                        .start = start.isEmpty() ? std::string("end") : start.toStdString(),
                                        .off_days = work_days->off_days()});
}

void ProjectPlanDialog::_update_range() {
  const QDate today = qt_dates::today();
  // The later of today and the due date keeps the range from ending before it starts when the date
  // has passed.
  work_days->set_range(qt_dates::to_ymd(today), qt_dates::to_ymd(std::max(today, due->date())));
}

void ProjectPlanDialog::_apply_day_limit() {
  const std::int64_t available = projects::available_days(_due_datetime(), {.off_days = work_days->off_days()});
  // At least 1, the stepper's minimum, even when every day up to the due date is blacked out.
  days->setMaximum(static_cast<double>(std::max<std::int64_t>(1, available)));
  warning->setText(due->date() < qt_dates::today()
                       ? QStringLiteral("That date has passed, so everything will be scheduled for today.")
                       : QString());
  // The text alone decides: a due date of today or later empties it and hides the label.
  warning->setVisible(!warning->text().isEmpty());
}

void ProjectPlanDialog::_sync_per_day() {
  const std::int64_t per = projects::suggested_minutes_per_day(total_minutes(),
                                                               static_cast<std::int64_t>(days->value()));
  // Up to the next quarter hour; whole minutes, so ceil(per / 15) quarters.
  const std::int64_t quarters = (per + 14) / 15;
  hours_per_day->setValue(std::max(0.25, static_cast<double>(quarters) / 4.0));
}

// Rounding the hours up can finish the work in fewer days than asked. At 30 minutes a day, 100
// minutes need only 4 days, so a count of 6 would drop to 4. The count is only ever lowered, and
// an empty plan leaves it alone.
void ProjectPlanDialog::_snap_days() {
  const auto count = static_cast<double>(sessions().size());
  if (count != 0 && count < days->value()) days->setValue(count);
}

template <class Steps>
void ProjectPlanDialog::_handle(Steps steps) {
  // A signal caused by a setValue() inside the steps lands here and is dropped; without this the
  // day count and the hours would keep setting each other.
  if (_syncing) return;
  {
    Syncing s(_syncing);
    steps();
  }
  // Runs after the guard's scope has closed, once all fields agree, so one edit draws one preview.
  _refresh_preview();
}

// The effort affects neither the range nor the day limit, so those steps are left out.
void ProjectPlanDialog::_on_total() {
  _handle([this] {
    _sync_per_day();
    _snap_days();
  });
}

void ProjectPlanDialog::_on_due() {
  _handle([this] {
    // The range comes first, because the limit reads the days off from the field whose range this
    // sets.
    _update_range();
    _apply_day_limit();
    _sync_per_day();
    _snap_days();
  });
}

void ProjectPlanDialog::_on_available() {
  _handle([this] {
    _apply_day_limit();
    _sync_per_day();
    _snap_days();
  });
}

void ProjectPlanDialog::_on_days() {
  _handle([this] {
    _sync_per_day();
    _snap_days();
  });
}

// The reverse direction: the hours are the user's choice and the day count follows.
void ProjectPlanDialog::_on_per_day() {
  _handle([this] {
    const std::int64_t needed = projects::suggested_days(total_minutes(), minutes_per_day());
    const auto most = static_cast<std::int64_t>(days->maximum());
    days->setValue(static_cast<double>(std::min(needed, most)));
    // If 12 days are needed and only 8 are free, the count stops at 8 and the hours are recomputed
    // from it, replacing those just entered. Otherwise they stay as typed, and no snap follows.
    if (needed > most) _sync_per_day();
  });
}

void ProjectPlanDialog::_refresh_preview() {
  // takeAt() hands over the layout item and returns null once the grid is empty, which ends the
  // loop. Deleting the item does not delete its widget, so the chip is released separately.
  while (QLayoutItem* item = _chip_layout->takeAt(0)) {
    // Hidden at once: a deletion asked for from inside the sheet's own loop waits for the
    // loop that called exec(), and the old chip would show until then.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const std::vector<projects::SessionPlan> plan = sessions();
  // The old chips are gone by now, so clearing both texts leaves no trace of the previous plan.
  if (plan.empty()) {
    preview->setText(QString());
    preview_card->setAccessibleDescription(QString());
    return;
  }
  const auto n = static_cast<int>(plan.size());
  std::int64_t sum = 0;
  // Adds up the sessions themselves, so the headline matches the plan and not the effort field.
  for (const auto& [start, minutes] : plan) sum += minutes;
  preview->setText(QStringLiteral("%1 work session%2 \u00B7 %3")
                       .arg(n)
                       .arg(n == 1 ? QString() : QStringLiteral("s"))
                       .arg(QString::fromStdString(timefmt::format_hours(sum))));
  // The last place is given up for the "more" chip when the sessions don't all fit. With one
  // session too many, MAX_CHIPS - 1 are shown and the chip reads "+2 more"; it can never read "+1
  // more".
  const int limit = n <= MAX_CHIPS ? MAX_CHIPS : MAX_CHIPS - 1;
  // What the chips show, read out where the keyboard stops on them.
  QStringList said{preview->text()};
  int index = 0;
  for (; index < std::min(n, limit); ++index) {
    const auto& [start, minutes] = plan[static_cast<std::size_t>(index)];
    said << QString::fromStdString(timefmt::strftime(start, "%a %-d") + "  \u00B7  " +
                                   timefmt::format_minutes_chip(minutes));
    _add_chip(said.back(), index);
  }
  if (n > limit) {
    said << QStringLiteral("+%1 more").arg(n - limit);
    // The loop stopped at limit, so index is the first free place, right after the last session
    // shown.
    _add_chip(said.back(), index);
  }
  preview_card->setAccessibleDescription(said.join(QStringLiteral(", ")));
}

void ProjectPlanDialog::_add_chip(const QString& text, int index) {
  auto* chip = new ChipButton(text, _chip_host);
  chip->setCheckable(false);
  chip->setAttribute(Qt::WA_TransparentForMouseEvents);
  chip->setFocusPolicy(Qt::NoFocus);
  // A child created once its parent is visible stays hidden until shown, as happens at each
  // refresh while the sheet is open.
  chip->show();
  // Fills row by row: index CHIP_COLUMNS - 1 ends the first row and CHIP_COLUMNS starts the second
  // at column 0.
  _chip_layout->addWidget(chip, index / CHIP_COLUMNS, index % CHIP_COLUMNS);
}

}  // namespace dialogs
