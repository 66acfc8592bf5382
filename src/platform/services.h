#pragma once
// Small engine services: screen size and orientation, internet reachability, seeded random
// integers and the UTC clock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>

#include "platform/types.h"

namespace tb {

class Engine;

class ScreenService {
 public:
  explicit ScreenService(Engine& engine) : engine_(engine) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Landscape when the width is greater than the height; a square screen is portrait.
  bool IsLandscape() const { return width_ > height_; }
  Orientation Current() const { return IsLandscape() ? Orientation::LandscapeLeft : Orientation::Portrait; }
  // Turns the screen as a phone does: width and height swap when the orientation changes.
  void SetOrientation(Orientation o);
  // The window was resized by the platform.
  void Resize(int width, int height);
  // Called when the orientation changes (the window backend turns its window).
  std::function<void(int width, int height)> onChange;

 private:
  Engine& engine_;
  int width_ = 540;
  int height_ = 960;
};

class NetworkService {
 public:
  explicit NetworkService(Engine& engine) : engine_(engine) {}
  bool Reachable() const { return reachable_; }
  void SetReachable(bool reachable);

 private:
  Engine& engine_;
  bool reachable_ = true;
};

class RandomSource {
 public:
  void Seed(uint64_t seed) { rng_.seed(seed); }
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  uint64_t Next() { return rng_(); }

 private:
  std::mt19937_64 rng_{1};
};

using UtcTime = std::chrono::system_clock::time_point;

class UtcClock {
 public:
  explicit UtcClock(Engine& engine) : engine_(engine) {}
  UtcTime Now() const;
  // From now on the UTC clock reads `start` plus the engine's elapsed time (tests, replays).
  void Fake(UtcTime start);
  void Real() { fakeStart_.reset(); }

 private:
  Engine& engine_;
  std::optional<UtcTime> fakeStart_;
};

}  // namespace tb
