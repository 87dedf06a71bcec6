// The welcome page's mark: three concentric rings in the activity-ring colours that draw in one
// after another while the mark settles to full size over a rising accent glow; and the phone
// outline of the welcome page's help button.
#pragma once

#include <QColor>
#include <QIcon>
#include <array>
#include <optional>

#include "widgets/onboarding/onboarding_common.h"

namespace widgets::onboarding {

class WelcomeMark : public PlayedPicture {
  Q_OBJECT
 public:
  // How far each ring, outer to inner, is filled at rest (fractions of a turn).
  static constexpr std::array<double, 3> TARGETS{0.86, 0.68, 0.5};
  static constexpr double STROKE = 10.0;
  static constexpr int SIDE = 124;

  // The picture at one point of the intro (progress 0..1, linear in time).
  struct Picture {
    double tracks;                         // the tracks' level, 0..1
    double scale;                          // the settle, 0.9 .. 1.0 about the centre
    std::array<double, 3> fill;            // each ring's filled fraction of a turn
    double glow_in;                        // the glow's level, 0..1
    int track_alpha;                       // 40 × tracks, truncated
    std::array<std::optional<int>, 3> span;  // each arc's span in 1/16 °, none while too short to draw
    std::optional<int> glow_alpha;         // the glow's centre alpha, none while it is not painted
  };
  static Picture picture(double progress);
  // A ring's centre-line radius: 50 for the outer one, 15 px closer for each next one.
  static double radius(int index) { return 50.0 - index * (STROKE + 5.0); }

  // The still, finished mark; play() runs the intro over INTRO_MS.
  explicit WelcomeMark(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The phone outline, 14 × 18 logical px at 1× and 2×: in `color` for the off state and in
// `active` for the on state (a toggled-on button). A new icon on every call.
QIcon phone_icon(const QColor& color, const QColor& active);

}  // namespace widgets::onboarding
