#pragma once
// The headless backend with a renderer: it draws only when asked for a screenshot, with the
// software renderer on a surface, so that no display or sound device is needed.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/sdl/libraries.h"

namespace tb::sdl {

class Painter;

class OffscreenBackend final : public Backend {
 public:
  OffscreenBackend();
  ~OffscreenBackend() override;

  bool Open(Engine& engine) override;
  std::string Error() const override { return error_; }
  bool CanScreenshot() const override { return true; }
  bool Screenshot(const std::filesystem::path& file) override;
  // Draws the current frame without writing it (benchmarks).
  void Render();
  // The share of the screen the last drawing touched, 0..1.
  double DrawnShare() const;

 private:
  bool Resize();
  void Release();

  Engine* engine_ = nullptr;
  std::optional<Libraries> libs_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Painter> painter_;
  std::string error_;
};

}  // namespace tb::sdl
