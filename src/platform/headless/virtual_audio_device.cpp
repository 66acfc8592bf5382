/*
 * Renders whatever audio the engine's wall clock says is due and passes it to the sink chunk by
 * chunk.
 */
#include "platform/headless/virtual_audio_device.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/media/mixer.h"

namespace tb {

namespace {
int64_t WallFrames(const Engine& engine) { return std::llround(engine.WallTime() * kOutputRate); }
}  // namespace

VirtualAudioDevice::VirtualAudioDevice(Engine& engine, Sink sink)
    : engine_(engine),
      renderer_(AudioMixer::Of(engine).StartRendering([&engine] { return WallFrames(engine); })),
      sink_(std::move(sink)),
      buffer_(2 * 4096) {}

void VirtualAudioDevice::Pump() {
  // Subtracting running totals keeps rounding from building up over frames. With 10000 frames due,
  // the loop renders 4096, 4096 and 1808.
  const int64_t due = WallFrames(engine_) - renderer_.RenderedFrames();
  for (int64_t done = 0; done < due;) {
    const int n = static_cast<int>(std::min<int64_t>(4096, due - done));
    renderer_.Render(buffer_.data(), n);
    if (sink_) sink_(buffer_.data(), n);
    done += n;
  }
}

}  // namespace tb
