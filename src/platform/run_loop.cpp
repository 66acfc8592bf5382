#include "platform/run_loop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/backend.h"
#include "platform/engine.h"
#include "platform/frame_stats.h"
#include "platform/media/mixer.h"

namespace tb {

namespace {
// After a stall (a dragged window, a debugger) the game skips ahead rather than racing.
constexpr int kMostFramesAStep = 4;
constexpr double kStopEpsilon = 1e-9;
}  // namespace

RunLoop::RunLoop(Engine& engine, Backend& backend) : engine_(engine), backend_(backend) {
  engine_.SetBackend(&backend_);
  if (AudioOutput* out = backend_.Audio()) {
    AudioMixer::Of(engine_).SetOutput(out);
    audioAttached_ = true;
  }
}

RunLoop::~RunLoop() {
  if (audioAttached_)
    if (AudioMixer* mixer = engine_.FindService<AudioMixer>()) mixer->SetOutput(nullptr);
  if (engine_.GetBackend() == &backend_) engine_.SetBackend(nullptr);
}

bool RunLoop::Continues() const {
  return !backend_.QuitRequested() && engine_.FrameTime() < stopAt - kStopEpsilon;
}

void RunLoop::End() {
  over_ = true;
  engine_.Prefs().Flush();
  // The run's last records and preferences are on disk, and traced, before it returns.
  engine_.Writer().Drain();
}

bool RunLoop::Step() {
  if (over_) return false;
  if (!Continues()) {
    End();
    return false;
  }
  int due = 1;
  const double dt = engine_.FrameSeconds();
  if (backend_.RealTime()) {
    const double now = backend_.Now();
    if (!started_) last_ = now;
    started_ = true;
    backlog_ += now - last_;
    last_ = now;
    due = static_cast<int>(backlog_ / dt);
    if (due > kMostFramesAStep) {
      due = kMostFramesAStep;
      backlog_ = 0.0;
    } else {
      backlog_ -= due * dt;
    }
  }
  int ran = 0;
  for (; ran < due && Continues(); ++ran) {
    if (beforeFrame && !beforeFrame()) {
      End();
      return false;
    }
    if (frameStats) frameStats->BeginFrame(engine_);
    engine_.Frame();
    if (frameStats) frameStats->EndFrame(engine_);
  }
  if (backend_.RealTime()) backend_.Idle(dt - backlog_, ran > 0);
  if (!Continues()) {
    End();
    return false;
  }
  return true;
}

#ifdef __EMSCRIPTEN__
namespace {
void BrowserFrame(void* loop) {
  if (!static_cast<RunLoop*>(loop)->Step()) emscripten_cancel_main_loop();
}
}  // namespace

// The browser owns the loop: each animation frame runs one step. The call never returns, so the
// loop and everything its caller made stay alive for as long as the page is open.
void RunLoop::Run() { emscripten_set_main_loop_arg(&BrowserFrame, this, 0, true); }
#else
void RunLoop::Run() {
  while (Step()) {
  }
}
#endif

}  // namespace tb
