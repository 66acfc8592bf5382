#pragma once
// Colour tweens of images, run through tweeny. Progress is taken from the game clock, so a
// 0.5 s tween ends exactly 0.5 s after it started, whatever the frame rate; the completion
// callback runs once, when the tween ends.
#include <functional>

#include "platform/types.h"

namespace tb {

class Image;

enum class Ease { Linear, QuadraticInOut };

// Fades the colour of `image` to `to` over `seconds` (at most 65.535 s, tweeny's limit).
void ColorTween(Image& image, Color to, double seconds, Ease ease, std::function<void()> onComplete = {});
// The eased fraction for elapsed fraction t in [0, 1].
float EaseValue(Ease ease, float t);
// Tweens that have not ended yet.
size_t RunningTweens();

}  // namespace tb
