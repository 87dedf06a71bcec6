// What tests and pictures read and set of the crossfading text and the reveal wrapper: their
// private progress, and a pending delayed start fired without waiting for its timer.
#pragma once

#include "widgets/sign_in/fade_text.h"
#include "widgets/sign_in/reveal.h"

namespace login_parts {

struct FadeTextTestAccess {
  static double progress(const FadeText& f) { return f.progress_; }
  static double delay(const FadeText& f) { return f.delay_; }
  static int rise(const FadeText& f) { return f.rise_; }
  static int front(const FadeText& f) { return f.front_; }
};

struct RevealTestAccess {
  static double progress(const Reveal& r) { return r.progress_; }
  static void set_progress(Reveal& r, double value) { r._set_progress(value); }
  static int delay(const Reveal& r) { return r.delay_; }
  static int duration(const Reveal& r) { return r.duration_; }
  // What the delayed start's timer does when it fires for `anim`.
  static void fire_start(Reveal& r, const QPointer<QPropertyAnimation>& anim) { r._start(anim); }
};

}  // namespace login_parts
