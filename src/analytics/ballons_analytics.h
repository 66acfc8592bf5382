#pragma once
// Logs the play event of the memory game each time its object becomes active, when "ModeNumber" says
// that mode is being played and a live analytics handler is in the scene. Keeps no state.
#include "platform/component.h"
#include "platform/registry.h"

namespace tb {

class BallonsAnalytics : public Component {
 public:
  void OnEnable() override;
};

}  // namespace tb
