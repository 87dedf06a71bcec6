// Following time and the operating system: the daily snapshot, the calendar-day roll-over, the
// wall clock moving under the timers (a suspend, a clock or zone change) and the application's
// active and inactive states.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <chrono>

#include "program/app_runtime.h"
#include "rules/timefmt.h"
#include "shell/safety.h"
#include "system/diagnostics.h"
#include "windows/genre_window.h"

namespace app {

void AppRuntime::_snapshot() {
  // Made off this thread: a copy of a large library holds it for a while. One at a time.
  if (snapshot_threads_.running() > 0) return;
  try {
    // What this thread wrote is in the file before the copy reads it.
    store->_flush_app_transaction();
    // The day is read here: the clock belongs to this thread.
    snapshot_threads_.start("orvane-snapshot", [library = store->path(), now = timefmt::now_local()] {
      try {
        safety::daily_snapshot(library, now);
      } catch (...) {
        diagnostics::logger("velora.app").exception("daily snapshot failed");
      }
    });
  } catch (...) {
    diagnostics::logger("velora.app").exception("daily snapshot failed");
  }
}

void AppRuntime::_tick_calendar_day() { _follow_clock(false); }

void AppRuntime::_on_wake() { _follow_clock(true); }

bool AppRuntime::_clock_moved(const timefmt::AwareDateTime& now) {
  const ClockReading last = _clock_read;
  _clock_read = {now.instant(), now.offset_s, scheduler_->monotonic_ms()};
  const timefmt::SysMicros expected = last.wall + std::chrono::milliseconds(_clock_read.monotonic_ms - last.monotonic_ms);
  const auto strayed = std::chrono::abs(now.instant() - expected);
  return now.offset_s != last.offset_s || strayed > std::chrono::milliseconds(CLOCK_SLACK_MS);
}

void AppRuntime::_follow_clock(bool woke) {
  const timefmt::AwareDateTime now = timefmt::now_local();
  const bool moved = _clock_moved(now) || woke;
  const date::year_month_day today = local_day(now);
  // Any other date counts, earlier too: a zone or clock change moves the day back.
  if (today == _calendar_day) {
    // The timers count no suspend and no clock change: what fell due meanwhile shows now.
    if (moved) _retell_time(std::nullopt);
    return;
  }
  const date::year_month_day previous = _calendar_day;
  _calendar_day = today;
  _retell_time(previous);
  emit store->changed();
  // A copy left open for weeks would otherwise take no snapshot after its first day.
  _snapshot();
}

void AppRuntime::_retell_time(const std::optional<date::year_month_day>& previous_day) {
  main->invalidate_day(previous_day);
  // A plain virtual, not a slot: found through the window's type, not Qt's method table.
  for (auto& [id, window] : genre_windows)
    if (auto* list_window = qobject_cast<genre_window::GenreWindowBase*>(window.data())) list_window->invalidate_day();
}

void AppRuntime::_on_app_state(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      _apply_dock_icon();
      _tick_calendar_day();
      if (cloud) cloud->on_app_active();
      if (main->updates()) main->updates()->check(false);
      break;
    case Qt::ApplicationInactive:
    case Qt::ApplicationHidden:
      if (cloud) cloud->on_app_inactive();
      break;
    default: break;
  }
}

void AppRuntime::on_application_event(QEvent* event) {
  if (event->type() != QEvent::ApplicationActivate || !main) return;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isWindow() && !widget->inherits("QMenu") && widget->isVisible()) return;
  }
  _after(0, "show_main", [this] { show_main(); });
}

}  // namespace app
