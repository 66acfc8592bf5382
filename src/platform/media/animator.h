#pragma once
// Plays a replaceable animation controller on its object: keyframed position offset, scale,
// rotation and sprite frames, looped. The offsets are applied when drawing, on top of the rect.
#include "platform/component.h"
#include "platform/registry.h"

namespace tb {

class Animator : public Component {
 public:
  AnimationController controller;
  float speed = 1.0f;

  // Switches to another controller; it plays from its beginning.
  void SetController(AnimationController c);
  const AnimationController& Controller() const { return controller; }

  // The current pose, updated once a frame.
  Vec2 offset{};
  Vec2 scale{1.0f, 1.0f};
  float rotation = 0.0f;
  Sprite frame;  // the sprite frame to draw in place of the image's sprite, when set
  double time = 0.0;

  void OnEnable() override;
  void OnDisable() override;
  // Advances the pose by `dt` seconds.
  void Step(double dt);

  static void Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller).Field("speed", &Animator::speed);
  }
};

}  // namespace tb
