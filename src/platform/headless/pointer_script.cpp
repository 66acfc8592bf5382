#include "platform/headless/pointer_script.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {
// Frame times are sums of a binary fraction; a step due "at 2 s" must not slip a frame late.
constexpr double kTimeSlack = 1e-9;
}  // namespace

void PointerScript::Add(double at, PointerAction action, Vec2 position) {
  Timed t{at, {action, position, 0}};
  auto pos = std::upper_bound(inputs_.begin() + static_cast<long>(next_), inputs_.end(), at,
                              [](double a, const Timed& b) { return a < b.at; });
  inputs_.insert(pos, t);
}

void PointerScript::Tap(double atSeconds, Vec2 screen) {
  Add(atSeconds, PointerAction::Down, screen);
  Add(atSeconds + frameSeconds_, PointerAction::Up, screen);
}

void PointerScript::Drag(double atSeconds, Vec2 from, Vec2 to, double seconds) {
  const int moves = std::max(1, static_cast<int>(std::llround(std::max(0.0, seconds) / frameSeconds_)));
  Add(atSeconds, PointerAction::Down, from);
  for (int i = 1; i <= moves; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(moves);
    // The last move lands exactly on `to`, free of rounding.
    const Vec2 p = i == moves ? to : from + (to - from) * f;
    Add(atSeconds + frameSeconds_ * i, PointerAction::Move, p);
  }
  Add(atSeconds + frameSeconds_ * (moves + 1), PointerAction::Up, to);
}

void PointerScript::Feed(EventSystem& events, double gameTime) {
  while (next_ < inputs_.size() && inputs_[next_].at <= gameTime + kTimeSlack) events.Queue(inputs_[next_++].input);
  // Drop what has been fed once nothing is left, so a long run does not keep every gesture.
  if (next_ == inputs_.size()) {
    inputs_.clear();
    next_ = 0;
  }
}

}  // namespace tb
