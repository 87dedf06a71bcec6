// The sheet that plans a project: its effort, due date, the weekdays and single dates work may
// land on, over how many days and how many hours a day, and whether the work ends on the due
// date or starts today. The fields stay in step as they are edited (the one touched last wins),
// the dated work sessions are previewed, and due_at() and sessions() hand the plan back.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/projects.h"
#include "rules/timefmt.h"

class DateField;
class DaysField;
class FormCard;
class QGridLayout;
class QLabel;
class Stepper;
class TimeField;
class WeekdayBar;

namespace fields {
class Segmented;
}

namespace dialogs {

struct PlanOptions {
  std::string title;
  std::int64_t total_minutes = 1;  // the effort left to plan
  std::optional<timefmt::AwareDateTime> due_at{};
  std::int64_t completed_minutes = 0;
};

class ProjectPlanDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int MAX_CHIPS = 6;
  static constexpr int CHIP_COLUMNS = 3;

  ProjectPlanDialog(QWidget* parent, const PlanOptions& options);

  // At least 1.
  std::int64_t total_minutes() const;
  // The due day at the preferred due time, local, read now.
  timefmt::AwareDateTime due_at() const { return _due_datetime(); }
  // The plan for the fields as they stand, computed afresh.
  std::vector<projects::SessionPlan> sessions() const;
  // Minutes a day from the hours: rounded half to even, at least 1.
  std::int64_t minutes_per_day() const;
  std::int64_t completed_minutes() const { return completed_minutes_; }

  // The steps that keep the fields in step, and the handlers that run them.
  timefmt::AwareDateTime _due_datetime() const;
  void _update_range();
  void _apply_day_limit();
  void _sync_per_day();
  void _snap_days();
  void _on_total();
  void _on_due();
  void _on_available();
  void _on_days();
  void _on_per_day();
  void _refresh_preview();
  bool syncing() const { return _syncing; }

  TimeField* total = nullptr;
  DateField* due = nullptr;
  DaysField* work_days = nullptr;
  WeekdayBar* weekday_bar = nullptr;
  Stepper* days = nullptr;
  Stepper* hours_per_day = nullptr;
  fields::Segmented* start_mode = nullptr;
  QLabel* preview = nullptr;
  QLabel* warning = nullptr;
  // The card of the preview, a Tab stop of its own after the fields.
  FormCard* preview_card = nullptr;
  QWidget* _chip_host = nullptr;
  QGridLayout* _chip_layout = nullptr;

 private:
  // Runs `steps` with the guard set, unless a handler already runs, then refreshes the preview.
  template <class Steps>
  void _handle(Steps steps);
  void _add_chip(const QString& text, int index);

  std::int64_t completed_minutes_;
  bool _syncing = false;
};

}  // namespace dialogs
