#pragma once
// Plays a replaceable animation controller on its object: keyframed position offset, scale,
// rotation and sprite frames, looped or held at the end. The offsets are applied when drawing,
// on top of the rect. The pose is advanced on the game clock in step 4 of every frame while the
// animator is switched on and its object active; enabling it plays from the beginning, and a
// switched-off animator keeps its last pose. Without a controller the pose is neutral.
#include "platform/component.h"
#include "platform/registry.h"

namespace tb {

class Animator : public Component {
 public:
  AnimationController controller;
  float speed = 1.0f;

  ~Animator() override;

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
  // Advances the pose by `dt` seconds of the game clock (times `speed`).
  void Step(double dt);
  // The game time the pose was last advanced to, replaced by `now` (the frame system).
  double LastClock(double now);

  static void Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller).Field("speed", &Animator::speed);
  }

 private:
  void Pose();
  bool registered_ = false;
  double clock_ = 0.0;
};

}  // namespace tb
