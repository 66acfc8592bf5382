/*
 * Changes to screen shape and reachability are stored here and traced while tracing is active, and
 * the faked clock follows the engine's wall time.
 */
#include "platform/services.h"

#include <utility>

#include "platform/engine.h"

namespace tb {

void ScreenService::SetOrientation(Orientation o) {
  const bool wantLandscape = o == Orientation::LandscapeLeft;
  if (wantLandscape != IsLandscape() && width_ != height_) std::swap(width_, height_);
  Tracer& trace = engine_.Trace();
  if (trace.Active())
    trace.Write({{"orientation", wantLandscape ? "landscape-left" : "portrait"}, {"width", width_}, {"height", height_}});
  // Runs after the swap, since the window backend's handler reads the new size back from this
  // service.
  if (onChange) onChange(width_, height_);
}

void ScreenService::Resize(int width, int height) {
  width_ = width;
  height_ = height;
}

void NetworkService::SetReachable(bool reachable) {
  if (reachable_ == reachable) return;
  reachable_ = reachable;
  Tracer& trace = engine_.Trace();
  if (trace.Active()) trace.Write({{"online", reachable}});
}

int RandomSource::Range(int minInclusive, int maxExclusive) {
  // An empty range returns before drawing, so the generator's sequence does not advance.
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
  return dist(rng_);
}

UtcTime UtcClock::Now() const {
  if (!fakeStart_) return std::chrono::system_clock::now();
  auto elapsed = std::chrono::duration<double>(engine_.WallTime());
  return *fakeStart_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
}

// Stores start less the time already elapsed: faked at 40 s, Now() at 45 s reads start plus 5 s.
void UtcClock::Fake(UtcTime start) { fakeStart_ = start - std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(engine_.WallTime())); }

}  // namespace tb
