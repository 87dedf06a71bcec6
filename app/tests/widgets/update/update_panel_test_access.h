// The update panel's private state and steps as its tests drive them: the arrival, the warmth,
// the painter count and the frame steps, so no test waits on a timer.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include "widgets/update/update_panel.h"

namespace update_panel {

// Forwards a test's reads and calls to the panel's private members, holding no state of its own.
// Some setters write one field and stop there, while set_arrive also runs the step that follows
// from the new value. Others run a private step as it is, so a test decides when a frame, a tick
// or the intro happens. The clock helpers dereference `_clock` unchecked and need a panel that has
// one.
struct UpdatePanelTestAccess {
  static double arrive(const UpdatePanel& p) { return p._arrive; }
  static void set_arrive(UpdatePanel& p, double a) {
    // The value alone would not move the card: placing it is a separate step, so both run here.
    p._arrive = a;
    p._place_card();
  }
  static QVariantAnimation* arrival(const UpdatePanel& p) { return p._arrival.data(); }
  // The card at rest, as the arrival's end leaves it.
  static void finish_arrival(UpdatePanel& p) {
    // The animation may already be gone, hence the null check; `_arrived()` runs either way, so
    // the card ends at rest in both cases.
    if (p._arrival) p._arrival->stop();
    p._arrived();
  }
  static double warmth(const UpdatePanel& p) { return p._warmth; }
  static double warm_to(const UpdatePanel& p) { return p._warm_to; }
  static void warm(UpdatePanel& p, double to) { p._warm(to); }
  static int painters(const UpdatePanel& p) { return p._painters; }
  static QColor dim(const UpdatePanel& p) { return p._dim(); }
  static const QString& step(const UpdatePanel& p) { return p._step; }
  static QWidget* focus_target(const UpdatePanel& p) { return p._focus_target(); }
  static void set_buttons(UpdatePanel& p, const ButtonRow& spec) { p._set_buttons(spec); }
  static void place_card(UpdatePanel& p) { p._place_card(); }
  static void tick(UpdatePanel& p) { p._tick(); }
  static void rings_frame(UpdatePanel& p) { p._on_rings_frame(); }
  static void frame_step(UpdatePanel& p) { p._frame_step(); }
  static bool wants_clock(const UpdatePanel& p) { return p._wants_clock(); }
  // A reference into the panel, not a copy: it follows later changes and must not outlive the
  // panel.
  static const std::optional<QPixmap>& under(const UpdatePanel& p) { return p._under; }
  static long long frame(const UpdatePanel& p) { return p._frame; }
  static void take_under(UpdatePanel& p, double now) { p._take_under(now); }
  static QRegion outside_card(const UpdatePanel& p) { return p._outside_card(); }
  static void start_intro(UpdatePanel& p) { p._start_intro(); }
  // Writes the field directly, unlike warm(), which goes through the panel's own `_warm` step.
  static void set_warmth(UpdatePanel& p, double w) { p._warmth = w; }
  static void lift(QLabel* label, double f) { UpdatePanel::_lift(label, f); }
  static void set_mode(UpdatePanel& p, const QString& mode) { p._mode = mode; }
  static void stop_clock(UpdatePanel& p) { p._clock->stop(); }
  static double now(const UpdatePanel& p) { return p._now(); }
  static bool clock_active(const UpdatePanel& p) { return p._clock->isActive(); }
  static std::optional<double> intro_at(const UpdatePanel& p) { return p._intro_at; }
  static std::optional<double> success_at(const UpdatePanel& p) { return p._success_at; }
};

}  // namespace update_panel
