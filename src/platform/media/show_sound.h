#pragma once
// Plays a feedback sound each time its object becomes active: a win or lose panel's jingle.
#include "platform/component.h"
#include "platform/registry.h"

namespace tb {

class ShowSound : public Component {
 public:
  AudioClip clip;

  void OnEnable() override;

  static void Describe(TypeBuilder<ShowSound>& t) { t.Field("clip", &ShowSound::clip); }
};

}  // namespace tb
