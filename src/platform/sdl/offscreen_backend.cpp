/*
 * Draws the engine's screen into a memory surface that can be saved as a PNG. Open comes first,
 * storing the engine and starting SDL; later drawing passes through Resize, which rebuilds
 * surface, renderer and painter when the size has changed.
 */
#include "platform/sdl/offscreen_backend.h"

#include "platform/engine.h"
#include "platform/sdl/painter.h"

namespace tb::sdl {

namespace {
[[maybe_unused]] const bool kOffscreenRegistered =
    RegisterBackend("offscreen", [] { return std::make_unique<OffscreenBackend>(); });
}  // namespace

OffscreenBackend::OffscreenBackend() = default;

// Runs before libs_ is destroyed, so no texture or renderer outlives SDL_Quit.
OffscreenBackend::~OffscreenBackend() { Release(); }

void OffscreenBackend::Release() {
  // The painter frees textures of the renderer, which draws into the surface: users go first.
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  renderer_ = nullptr;
  surface_ = nullptr;
}

bool OffscreenBackend::Open(Engine& engine) {
  engine_ = &engine;
  libs_.emplace(0);
  if (!libs_->ok || !Resize()) {
    if (error_.empty()) error_ = LastError();
    return false;
  }
  return true;
}

// The surface follows the engine's screen, which turns with the orientation.
bool OffscreenBackend::Resize() {
  // A 720 by 1280 screen turned to 1280 by 720 fails this test and gets a new surface.
  if (surface_ && surface_->w == engine_->Screen().Width() && surface_->h == engine_->Screen().Height()) return true;
  Release();
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, engine_->Screen().Width(), engine_->Screen().Height(), 32,
                                            SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) return false;
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) return false;
  painter_ = std::make_unique<Painter>(*engine_, renderer_);
  // The surface is ours: it keeps the last frame's pixels.
  painter_->SetIncremental(true);
  if (!painter_->LoadFont()) {
    error_ = "the font " + painter_->FontFile() + " cannot be read";
    return false;
  }
  return true;
}

void OffscreenBackend::Render() {
  if (Resize()) painter_->Draw(engine_->WallTime());
}

double OffscreenBackend::DrawnShare() const { return painter_ ? painter_->DrawnShare() : 0.0; }

bool OffscreenBackend::Screenshot(const std::filesystem::path& file) {
  if (!Resize()) return false;
  painter_->Draw(engine_->WallTime());
  // Flushes queued drawing into the surface before its pixels are saved.
  SDL_RenderPresent(renderer_);
  return SavePng(surface_, file);
}

}  // namespace tb::sdl
