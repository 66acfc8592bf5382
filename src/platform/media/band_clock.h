#pragma once
// The band's transport: one sample counter at the output rate, restarted when a scene loads, that
// every beat loop of the band reads its position from. A loop's content at any moment therefore
// depends only on this counter, never on when the loop was started.
#include <cstdint>

namespace tb {

class BandClock {
 public:
  // `barFrames` is one bar of the scene's patterns (0: no bar, loops repeat on their own length).
  void Restart(int64_t barFrames) {
    frame_ = 0;
    barFrames_ = barFrames > 0 ? barFrames : 0;
  }
  void Advance(int64_t frames) { frame_ += frames; }
  int64_t Frame() const { return frame_; }
  int64_t BarFrames() const { return barFrames_; }

  // How often a loop of `loopFrames` repeats on the band: its own length when that divides the
  // bar, otherwise rounded up to whole bars (the rest of its last bar is silent), so that loops of
  // different lengths stay on the band's bar.
  int64_t Period(int64_t loopFrames) const {
    if (loopFrames <= 0) return 1;
    if (barFrames_ <= 0 || barFrames_ % loopFrames == 0 || loopFrames % barFrames_ == 0) return loopFrames;
    return ((loopFrames + barFrames_ - 1) / barFrames_) * barFrames_;
  }
  // The frame of that loop the band has reached, `ahead` frames from now; at or past
  // `loopFrames` it is in the silent rest of a bar.
  int64_t LoopFrame(int64_t loopFrames, int64_t ahead = 0) const { return (frame_ + ahead) % Period(loopFrames); }

 private:
  int64_t frame_ = 0;
  int64_t barFrames_ = 0;
};

}  // namespace tb
