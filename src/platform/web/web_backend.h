#pragma once
// The browser: the SDL window backend drawing on the page's canvas and paced by the browser's
// animation frames, with what a page changes. The canvas follows the game's screen shape; a page
// that is hidden cancels the gesture under way (as an app sent to the background); nothing
// quits, since a closed tab simply ends; the internet switch follows the browser's.
#include "platform/backend.h"
#include "platform/sdl/window_backend.h"

union SDL_Event;

namespace tb::web {

class WebBackend final : public Backend {
 public:
  WebBackend();
  ~WebBackend() override;

  bool Open(Engine& engine) override;
  std::string Error() const override { return window_.Error(); }
  void PollInput() override;
  void Present() override;
  bool RealTime() const override { return true; }
  double Now() override;
  // Each step runs on the browser's next animation frame: there is nothing to wait for.
  void Idle(double, bool) override {}
  AudioOutput* Audio() override { return window_.Audio(); }
  bool CanScreenshot() const override { return true; }
  bool Screenshot(const std::filesystem::path& file) override { return window_.Screenshot(file); }
  bool QuitRequested() const override { return false; }

 private:
  static int Filter(void* self, SDL_Event* event);
  bool Keep(const SDL_Event& event);

  sdl::WindowBackend window_;
  Engine* engine_ = nullptr;
  bool startedOnline_ = true;
  bool presented_ = false;
  double frameStart_ = 0.0;
};

}  // namespace tb::web
