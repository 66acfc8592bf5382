#pragma once
// Scripted pointer gestures for the headless backend: taps and drags scheduled at game times,
// fed to the event system frame by frame before it dispatches.
#include <vector>

#include "platform/events.h"
#include "platform/types.h"

namespace tb {

class PointerScript {
 public:
  // `frameSeconds` is the length of one frame of the engine that feeds it.
  explicit PointerScript(double frameSeconds = 1.0 / 60.0) : frameSeconds_(frameSeconds) {}

  // A press at `atSeconds` and its release one frame later.
  void Tap(double atSeconds, Vec2 screen);
  // A press at `from`, one move a frame along the line to `to` for `seconds` (at least one
  // move), and a release at `to` in the frame after the last move.
  void Drag(double atSeconds, Vec2 from, Vec2 to, double seconds);

  // Queues every input due at `gameTime` or before, in time order (inputs due together keep the
  // order they were scheduled in).
  void Feed(EventSystem& events, double gameTime);
  bool Finished() const { return next_ >= inputs_.size(); }
  size_t Pending() const { return inputs_.size() - next_; }

 private:
  struct Timed {
    double at;
    PointerInput input;
  };
  void Add(double at, PointerAction action, Vec2 position);

  double frameSeconds_;
  std::vector<Timed> inputs_;  // sorted by time; inputs before next_ have been fed
  size_t next_ = 0;
};

}  // namespace tb
