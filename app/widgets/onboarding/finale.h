// The closing picture of the onboarding sheet: three rings fill one after another, fold onto
// one radius under a growing accent disc, a check mark draws into it and fourteen sparks burst
// out and fade. The whole picture is a function of one progress and the theme.
#pragma once

#include <QPointF>
#include <array>
#include <optional>
#include <vector>

#include "widgets/onboarding/onboarding_common.h"

namespace widgets::onboarding {

class Finale : public PlayedPicture {
  Q_OBJECT
 public:
  static constexpr int SIDE = 176;
  static constexpr double STROKE = 9.0;
  static constexpr double CHECK_WIDTH = 7.0;
  static constexpr int SPARKS = 14;
  // The check mark's start, corner and end, relative to the centre (y down).
  static constexpr QPointF CHECK_A{-17, 1}, CHECK_B{-5, 13}, CHECK_E{19, -12};

  struct Spark {
    QPointF centre;  // relative to the picture's centre
    double radius;
    int alpha;
    int color;  // 0 accent, 1 week, 2 all_time
  };
  // The picture at one progress (0..1, linear in time); colours are the theme's at paint time.
  struct Picture {
    double fold, draw, burst;
    std::array<double, 3> fill;
    std::array<double, 3> radius;
    std::array<int, 3> track_alpha;
    std::array<std::optional<int>, 3> span;  // 1/16 °, none before the ring starts filling
    std::array<int, 3> arc_alpha;
    std::optional<int> disc_alpha;           // none while the fold has not begun
    double disc_radius;
    std::vector<QPointF> check;              // the drawn part of the check, none when not drawn
    std::vector<Spark> sparks;
  };
  static Picture picture(double progress);
  // A ring's radius at rest: 58 for the outer one, 14 px closer for each next one.
  static double rest_radius(int index) { return 58.0 - index * (STROKE + 5.0); }

  // The finished picture; play() runs the sequence over FINALE_MS.
  explicit Finale(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace widgets::onboarding
