// What the onboarding sheet's painted pieces share: its lengths and durations, the sample list
// of its previews, a theme colour at a set alpha, the running test of a guarded animation, a
// theme's display name, the coming Friday, and the base of the pictures played once.
#pragma once

#include <QAbstractAnimation>
#include <QColor>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

#include "seam/aware_time.h"
#include "seam/models.h"

namespace widgets::onboarding {

// Width of a step's content column, px.
inline constexpr int CONTENT_W = 540;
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

// The animation still exists and runs (a paused or stopped one does not).
template <class Animation>
bool _running(const QPointer<Animation>& animation) {
  return animation && animation->state() == QAbstractAnimation::Running;
}

// The theme's display name ("Deep Blue" for "azure"); an unknown id comes back as it is.
QString theme_name(const QString& theme_id);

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
  bool playing() const { return _running(anim_); }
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
