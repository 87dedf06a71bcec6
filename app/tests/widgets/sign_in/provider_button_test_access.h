// The provider button's state as tests and pictures set it: the amounts and the ring flag put
// where the case wants them, without a glide.
#pragma once

#include "look/anim.h"
#include "widgets/sign_in/provider_button.h"

namespace login_parts {

struct ProviderButtonTestAccess {
  // Stops a running glide first, so nothing moves the state afterwards.
  static void set(ProviderButton& button, ProviderButton::State state) {
    anim::_stop(button.glide_.data());
    button.state_ = state;
    button.update();
  }
};

}  // namespace login_parts
