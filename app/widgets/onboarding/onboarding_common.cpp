/*
 * Holds the helpers the onboarding pieces share: the sample list, colour and theme lookups, date
 * arithmetic, and the base of the pictures that play once. PlayedPicture stores the progress and
 * repaints on each change; a subclass reads progress() when it paints.
 */
#include "widgets/onboarding/onboarding_common.h"

#include <date/date.h>

#include "look/anim.h"
#include "look/theme.h"
#include "rules/qt_dates.h"
#include "widgets/controls.h"

namespace widgets::onboarding {

const models::Genre& PREVIEW_LIST() {
  // Built on the first call; callers share this one object, so the reference stays valid.
  static const models::Genre list{.id = "onboarding-preview", .name = "School", .color = "#4A9FFF", .sort_order = 0};
  return list;
}

QColor _alpha(const QString& color, double alpha) { return controls::rgba(controls::_color(color), alpha); }

QString theme_name(const QString& theme_id) {
  const theme::ThemeTokens* t = theme::find_theme(theme_id);
  return t ? t->name : theme_id;
}

QDate wall_date(const std::optional<timefmt::AwareDateTime>& now) {
  // floor drops the time of day: 23:30 on a Thursday is still that Thursday.
  return now ? qt_dates::to_qdate(date::year_month_day{date::floor<date::days>(now->wall)}) : qt_dates::today();
}

QDate next_friday(const std::optional<timefmt::AwareDateTime>& now) {
  const QDate day = wall_date(now);
  // Monday 0 .. Sunday 6; a Friday goes a whole week on.
  const int weekday = day.dayOfWeek() - 1;
  // In C++ the remainder of a negative number is not positive, hence the added 7: Saturday gives
  // -1, then 6 days ahead.
  const int ahead = ((4 - weekday) % 7 + 7) % 7;
  return day.addDays(ahead == 0 ? 7 : ahead);
}

PlayedPicture::PlayedPicture(int duration_ms, QWidget* parent) : QWidget(parent), duration_(duration_ms) {}

void PlayedPicture::set_progress(double progress) {
  progress_ = progress;
  update();
}

void PlayedPicture::play() {
  if (anim::reduce_motion() || !isVisible()) {
    set_progress(1.0);
    return;
  }
  // Set before the run starts, so the finished picture is not left standing until the first step.
  set_progress(0.0);
  // Linear, because a picture such as Finale's eases its own stages.
  anim_ = anim::animate_variant(0.0, 1.0, duration_, [this](double v) { set_progress(v); },
                                {.parent = this, .previous = anim_.data(), .easing = QEasingCurve::Linear});
}

}  // namespace widgets::onboarding
