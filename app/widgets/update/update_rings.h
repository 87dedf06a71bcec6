// The update card's progress rings: the sign-in ring loader given a frame clock of its own and a
// progress mode. They chase while connecting, leave the chase carrying their speed and fill from
// twelve o'clock as the download goes, play the loader's success at 100, rest full for an offer
// and stall dimmed on a failure. The frame timer runs only while the widget is shown and
// something moves.
#pragma once

#include <QTimer>
#include <array>
#include <functional>
#include <variant>

#include "widgets/sign_in/ring_loader.h"

namespace update_parts {

class UpdateRings : public login_parts::RingLoader {
  Q_OBJECT
 public:
  static constexpr double BLEND = 0.8;  // seconds of the hand-over from the chase to the fill
  static constexpr double LAG = 0.035;  // each ring's fill trails the one outside it by this share
  static constexpr int DEFAULT_SIZE = 132;

  // `clock` answers monotonic seconds; a QElapsedTimer's by default.
  explicit UpdateRings(int size = DEFAULT_SIZE, std::function<double()> clock = {});

  // Starts (again) the chase.
  void spin();
  // Full and still; with `fill_in` the rings fill once from empty on the way.
  void rest(bool fill_in = true);
  // Holds where the rings got to (full when they never started), dimmed and still.
  void stall();
  // Fills to `percent` of 100 (clamped); 100 plays the success. A NaN changes nothing.
  void setValue(double percent);
  // The fill the rings head for, as a whole percent, halves to even.
  int percent() const;

  bool running() const { return _timer->isActive(); }
  bool live() const { return _live; }
  double shown() const { return _shown; }
  bool show_percent() const { return _show_percent; }
  void set_show_percent(bool on) { _show_percent = on; }
  // The owner connects its own frame step here after construction, so it runs after the rings'.
  QTimer* frame_timer() const { return _timer; }

  double _head(int i, double t) const override;
  double _length(int i, double t) const override;
  login_parts::RingState _state(int i, std::optional<double> fill) const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend struct UpdateRingsTestAccess;

  // No chase to come from: the fill geometry shows at once.
  struct Now {};
  // Where the chase was left: per ring its head, arc and head speed (°/s, unsigned).
  struct HandOver {
    double t0 = 0.0;
    std::array<double, 3> head{}, length{}, speed{};
  };

  void _leave_chase();
  void _wake();
  bool _moving() const;
  void _tick();
  double _fill(int i) const;
  double _blend(double t) const;
  bool chasing() const { return std::holds_alternative<std::monostate>(_from); }

  std::function<double()> _clock;
  double _target = 0.0;
  double _shown = 0.0;
  std::variant<std::monostate, Now, HandOver> _from;
  bool _live = false;
  bool _show_percent = true;
  double _dim = 1.0;
  double _t0 = 0.0;
  double _last = 0.0;
  QTimer* _timer;
};

}  // namespace update_parts
