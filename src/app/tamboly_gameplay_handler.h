#pragma once
// Controller of the music maker's portrait and landscape stages. The stages' panels stay as the
// scene has them: it runs no steps of its own when its object becomes active.
#include "app/next_mode_controller.h"

namespace tb {

class TambolyGameplayHandler : public NextModeController {
 public:
  TambolyGameplayHandler();

  static void Describe(TypeBuilder<TambolyGameplayHandler>& t);
};

}  // namespace tb
