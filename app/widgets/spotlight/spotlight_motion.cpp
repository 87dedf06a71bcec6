#include "widgets/spotlight/spotlight_motion.h"

#include <algorithm>

#include "look/anim.h"

namespace spotlight {

QPointer<QVariantAnimation> _anim(QObject* owner, int duration, std::function<void(double)> on_value,
                                  AnimOptions options) {
  anim::VariantOptions run;
  run.parent = owner;
  run.easing = options.curve;
  run.on_finished = std::move(options.done);
  // Never a zero length, which would end inside this call: the caller stores the handle first.
  return anim::animate_variant(options.start, options.end, std::max(1, duration), std::move(on_value), std::move(run));
}

void _stop(const QPointer<QVariantAnimation>& animation) { anim::_stop(QPointer<QAbstractAnimation>(animation.data())); }

int _ms(int normal) { return anim::reduce_motion() ? std::min(normal, REDUCED_MS) : normal; }

}  // namespace spotlight
