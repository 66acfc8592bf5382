#pragma once
// The SDL window: a resizable window that keeps the engine's screen as its logical size
// (letterboxed, turned with the orientation), mouse, touch and keys as the game's input, real-time
// pacing, drawing through the painter into a kept frame at the game's size, and sound.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/sdl/libraries.h"

namespace tb::sdl {

class Painter;

// True when the device folder holds a graphics card's node (a DRM card or render node, NVIDIA's).
bool GpuDevicePresent(const std::filesystem::path& devices);

class WindowBackend final : public Backend {
 public:
  WindowBackend();
  ~WindowBackend() override;

  bool Open(Engine& engine) override;
  std::string Error() const override { return error_; }
  void PollInput() override;
  void Present() override;
  bool RealTime() const override { return true; }
  double Now() override;
  void Idle(double seconds, bool presented) override;
  AudioOutput* Audio() override { return audio_.get(); }
  bool CanScreenshot() const override { return true; }
  bool Screenshot(const std::filesystem::path& file) override;
  bool QuitRequested() const override { return quit_; }
  // The share of the game's screen drawn in the last frame, 0..1.
  double DrawnShare() const;

 private:
  bool Fail();
  void Pointer(PointerAction action, Vec2 p, int id);
  bool QuitAsked() const;
  void KeepFrame();
  // True for a software window of the game's own size: its surface keeps the frame.
  bool SurfaceIsFrame() const;
  // The window takes the screen's shape.
  void Turn();

  Engine* engine_ = nullptr;
  std::optional<Libraries> libs_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Painter> painter_;
  // The last frame at the game's size, or null where the window's surface keeps it or the renderer
  // has no render targets.
  SDL_Texture* frame_ = nullptr;
  bool onSurface_ = false;
  // The window may not show the kept frame as it is (a new window surface, an exposed window, a
  // frame drawn for a screenshot): it is cleared and shown whole.
  bool windowStale_ = true;
  // The window is new, or the screen turned and the window has not yet.
  bool turning_ = false;
  bool software_ = false;
  std::unique_ptr<AudioOutput> audio_;
  std::string error_;
  double zoom_ = 1.0;
  bool vsync_ = false;
  bool quit_ = false;
  double quitAskedAt_ = -1.0;
};

}  // namespace tb::sdl
