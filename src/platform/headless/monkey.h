#pragma once
// A monkey for headless runs: seeded random pointer play the way a small child plays (quick taps,
// drags that overlap, slider drags, presses off the screen and on its edges, bursts of presses
// before any release, the internet coming and going), with a bias toward buttons so that every
// scene gets visited. After every frame it checks the engine's invariants and stops at the first
// broken one.
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/types.h"

namespace tb {

class Engine;
class SceneObject;

struct MonkeyReport {
  uint64_t events = 0;
  uint64_t frames = 0;
  double gameSeconds = 0.0;
  std::set<std::string> scenes;
  uint64_t errorLines = 0;
  // Empty while every invariant holds; otherwise the broken one, with the step that broke it.
  std::string failure;

  // One line: events, frames, game seconds, scenes visited, error lines.
  std::string Summary() const;
};

class Monkey {
 public:
  Monkey(Engine& engine, uint64_t seed);

  // Plays `events` random pointer events, a frame at a time, then lets the last gestures end.
  // Stops early at the first broken invariant (report.failure) or when the game clock reaches
  // `stopAt`. `beforeFrame` runs before each frame, as the run loop's does.
  MonkeyReport Run(uint64_t events, double stopAt = 1e300, const std::function<void()>& beforeFrame = {});

 private:
  struct Timed {
    uint64_t frame;
    PointerInput input;
  };
  void StartEvent();
  void Tap(Vec2 at, int pointer, uint64_t after);
  void Drag(Vec2 from, Vec2 to, int frames, int pointer, uint64_t after);
  Vec2 RandomPoint();
  Vec2 EdgePoint();
  // The centre of an active, interactable button or slider (or of any raycast target), if any.
  bool PickTarget(bool slidersOnly, Vec2& center, const SceneObject** picked);
  void Feed();
  std::string Check();

  Engine& engine_;
  std::mt19937_64 rng_;
  std::vector<Timed> pending_;
  uint64_t frame_ = 0;
  uint64_t wait_ = 0;
  std::string lastEvent_;
  std::string prefsStamp_;
};

}  // namespace tb
