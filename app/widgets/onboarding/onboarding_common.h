// What the onboarding sheet and its painted pieces share: the step table, the sheet's lengths
// and durations, the sample list of its previews, a theme colour at a set alpha, the running
// test of a guarded animation, a theme's display name, the coming Friday, and the base of the
// pictures played once.
#pragma once

#include <QAbstractAnimation>
#include <QColor>
#include <QDate>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "look/anim.h"
#include "seam/aware_time.h"
#include "seam/models.h"
#include "system/prefs.h"

namespace widgets::onboarding {

// The steps in page order: a welcome, six counted choices, and the done page.
inline constexpr std::string_view WELCOME = "welcome";
inline constexpr std::string_view LOOK = "look";
inline constexpr std::string_view THEME = "theme";
inline constexpr std::string_view WEEK = "week";
inline constexpr std::string_view DUE = "due";
inline constexpr std::string_view LENGTH = "length";
inline constexpr std::string_view PUSH = "push";
inline constexpr std::string_view DONE = "done";
inline constexpr std::array<std::string_view, 8> STEPS{WELCOME, LOOK, THEME, WEEK, DUE, LENGTH, PUSH, DONE};
inline constexpr std::array<std::string_view, 6> CHOICE_STEPS{LOOK, THEME, WEEK, DUE, LENGTH, PUSH};
// The preference each counted step sets, in step order; the card size rides on the look step
// under its own key.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 6> STEP_KEYS{{
    {LOOK, prefs::TAHOE_KEY},
    {THEME, "theme"},
    {WEEK, "week_start"},
    {DUE, "due_time"},
    {LENGTH, "default_minutes"},
    {PUSH, "push_days"},
}};

// The sheet's fixed size and its outer side margins, px.
inline constexpr QSize SIZE{640, 560};
inline constexpr int MARGIN = 28;
// Width of a step's content column, px.
inline constexpr int CONTENT_W = 540;
// A step change: the old step fades out over LEAVE_MS while each part of the new one rises
// RISE_PX into place over PART_MS, STAGGER_MS after the one before.
inline constexpr int LEAVE_MS = 190;
inline constexpr int RISE_PX = 14;
inline constexpr int PART_MS = 340;
inline constexpr int STAGGER_MS = 45;
// The sheet's window fading in when shown and out when left, ms.
inline constexpr int OPEN_MS = 220;
inline constexpr int CLOSE_MS = 170;
// Durations, ms: one rolling text change, the calendar page's flip, the welcome mark's intro,
// the wait before the sheet starts that intro, the finale, and the sheet's step slide.
inline constexpr int ROLL_MS = 300;
inline constexpr int FLIP_MS = 460;
inline constexpr int INTRO_MS = 1300;
inline constexpr int ENTER_DELAY_MS = 70;
inline constexpr int FINALE_MS = 1700;
inline constexpr int SLIDE_MS = 320;

// The sample list of the preview cards and the look miniature: "School" in #4A9FFF.
const models::Genre& PREVIEW_LIST();

// A theme colour text (hex or rgba(...)) with its alpha set to `alpha` of 255, never multiplied.
QColor _alpha(const QString& color, double alpha);

using anim::running;

// The theme's display name ("Deep Blue" for "azure"); an unknown id comes back as it is.
QString theme_name(const QString& theme_id);

// `now`'s own wall date (no zone conversion); without `now` today's local date.
QDate wall_date(const std::optional<timefmt::AwareDateTime>& now = std::nullopt);

// The coming Friday of `now`'s own wall date (no zone conversion), a week on from a Friday;
// without `now` from today's date.
QDate next_friday(const std::optional<timefmt::AwareDateTime>& now = std::nullopt);

// A painted picture that is a function of one progress, 0 to 1: finished (1.0) until played.
// play() runs it once from 0 over its duration at a constant rate, restarting a run under way;
// under reduced motion or while not visible it shows the finish at once and leaves a run alone.
class PlayedPicture : public QWidget {
  Q_OBJECT
 public:
  void play();
  bool playing() const { return running(anim_); }
  double progress() const { return progress_; }
  // Sets the progress and repaints.
  void set_progress(double progress);
  QPointer<QVariantAnimation> animation() const { return anim_; }

 protected:
  PlayedPicture(int duration_ms, QWidget* parent);

 private:
  int duration_;
  double progress_ = 1.0;
  QPointer<QVariantAnimation> anim_;
};

}  // namespace widgets::onboarding
