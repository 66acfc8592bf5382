#include "platform/sdl/window_backend.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/events.h"
#include "platform/media/audio_output.h"
#include "platform/sdk/sim_ad_network.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/ui/input_field.h"

namespace tb::sdl {

namespace {
// The back key asks before quitting; a second press within this time quits.
constexpr double kQuitConfirmSeconds = 3.0;

#ifndef __EMSCRIPTEN__
// In a browser the page's backend (platform/web) is the window; it draws through this one.
[[maybe_unused]] const bool kWindowRegistered = RegisterBackend("window", [] { return std::make_unique<WindowBackend>(); });
#endif

// The OpenGL driver's name ("llvmpipe (LLVM 15.0.6, 256 bits)"), or empty when the renderer is
// not an OpenGL one. The renderer's context is current once it is made.
std::string GlDriverName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).find("opengl") == std::string_view::npos)
    return {};
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

// Mesa's and Google's drivers that draw on the CPU: SDL's own software renderer is faster there
// and uses a fraction of the memory.
bool DrawsOnTheCpu(std::string_view glDriver) {
  for (std::string_view cpu : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
    if (glDriver.find(cpu) != std::string_view::npos) return true;
  return false;
}
}  // namespace

bool GpuDevicePresent(const std::filesystem::path& devices) {
  std::error_code ec;
  if (std::filesystem::exists(devices / "nvidia0", ec)) return true;
  for (const auto& entry : std::filesystem::directory_iterator(devices / "dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("renderD") || name.starts_with("card")) return true;
  }
  return false;
}

WindowBackend::WindowBackend() = default;

WindowBackend::~WindowBackend() {
  if (engine_) engine_->Screen().onChange = nullptr;
  audio_.reset();
  painter_.reset();
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

bool WindowBackend::Fail() {
  error_ = LastError();
  return false;
}

bool WindowBackend::Open(Engine& engine) {
  engine_ = &engine;
#if defined(__GLIBC__)
  // A window frees pictures of megabytes (rasterised, converted, replaced): each goes back to the
  // system at once. Left alone, glibc raises this bar to the largest block freed and keeps such
  // blocks in its heap (4.5 MB of peak memory over the menu and a music stage at 1080x1920).
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  libs_.emplace(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (!libs_->ok) return Fail();
  // With no display SDL falls back to drawing offscreen: a game nobody sees, running until killed.
  // Only a driver asked for by name may draw nowhere.
  if (!SDL_getenv("SDL_VIDEODRIVER")) {
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
      error_ = "no display";
      return false;
    }
  }
  const int w = engine.Screen().Width(), h = engine.Screen().Height();
  SDL_DisplayMode mode;
  // The window starts as large as fits on the display, keeping the screen's shape.
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) {
    const double fit = std::min(0.9 * mode.w / w, 0.9 * mode.h / h);
    zoom_ = std::clamp(fit, 0.25, 2.0);
    // Just above the game's own size (or twice it) the window takes that size: each frame is then
    // a plain copy to the window, not a filtered stretch of every pixel (3 ms at 1080x1920).
    for (double whole : {1.0, 2.0})
      if (zoom_ >= whole && zoom_ < whole * 1.1) zoom_ = whole;
  }
  window_ = SDL_CreateWindow("Tiny Band", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(w * zoom_),
                             static_cast<int>(h * zoom_), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) return Fail();
  // A renderer asked for by name (SDL_RENDER_DRIVER) is taken as it is, whatever draws it.
  const char* named = SDL_getenv("SDL_RENDER_DRIVER");
#if defined(__linux__) && !defined(__ANDROID__)
  // Without a graphics device every OpenGL driver draws on the CPU: loading one only to find that
  // out keeps its compiler in memory (tens of MB) for the whole run.
  const bool gpu = GpuDevicePresent("/dev");
  if (!gpu && !named) engine.Log().Info("no graphics device: drawing with the software renderer");
#else
  const bool gpu = true;
#endif
  if (gpu || named) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ && named) {
    const std::string gl = GlDriverName(renderer_);
    engine.Log().Info(std::string("drawing with the renderer asked for (") + named + (gl.empty() ? "" : ", " + gl) + ")");
  } else if (renderer_) {
    if (const std::string gl = GlDriverName(renderer_); DrawsOnTheCpu(gl)) {
      engine.Log().Info("the OpenGL driver (" + gl + ") draws on the CPU: drawing with the software renderer");
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  if (!renderer_) {
    // The software renderer's window surface would otherwise be shown through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) return Fail();
  SDL_RendererInfo info;
  const Uint32 flags = SDL_GetRendererInfo(renderer_, &info) == 0 ? info.flags : 0;
  vsync_ = flags & SDL_RENDERER_PRESENTVSYNC;
  software_ = flags & SDL_RENDERER_SOFTWARE;
  SDL_RenderSetLogicalSize(renderer_, w, h);
  painter_ = std::make_unique<Painter>(engine, renderer_);
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  // A scene's first frames wait for its pictures instead of stopping the game to draw them.
  painter_->SetBackgroundRasterising(true);
#endif
  if (!painter_->LoadFont()) {
    error_ = "the font " + painter_->FontFile() + " cannot be read";
    return false;
  }
  KeepFrame();
  // The window's first surface is made in a frame of its own too, as after a turn.
  turning_ = frame_ != nullptr;
  audio_ = OpenAudio(engine);
  // A phone turns its screen: the window turns with it in the next frame shown.
  engine.Screen().onChange = [this](int, int) {
    KeepFrame();
    turning_ = frame_ != nullptr;
    if (!turning_) Turn();
  };
  SDL_StartTextInput();
  return true;
}

void WindowBackend::Turn() {
  const int w = engine_->Screen().Width(), h = engine_->Screen().Height();
  SDL_SetWindowSize(window_, static_cast<int>(w * zoom_), static_cast<int>(h * zoom_));
  SDL_RenderSetLogicalSize(renderer_, w, h);
  turning_ = false;
  windowStale_ = true;
}

bool WindowBackend::SurfaceIsFrame() const {
  int w = 0, h = 0;
  return software_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w == engine_->Screen().Width() &&
         h == engine_->Screen().Height();
}

// The frame is drawn at the game's size where its pixels are kept, so only what changed is drawn
// again. A software window of the game's own size keeps them on its own surface, which SDL copies
// out to show; otherwise they are kept in a texture copied to the window, scaled, in one copy.
// Without render targets every frame is drawn whole, scaled, straight to the window.
void WindowBackend::KeepFrame() {
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = nullptr;
  onSurface_ = SurfaceIsFrame();
  if (!onSurface_ && SDL_RenderTargetSupported(renderer_)) {
    // The window's own format, so that the scaled copy is a plain filtered stretch.
    Uint32 format = SDL_GetWindowPixelFormat(window_);
    if (SDL_BYTESPERPIXEL(format) != 4 || SDL_ISPIXELFORMAT_FOURCC(format)) format = SDL_PIXELFORMAT_ARGB8888;
    frame_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, engine_->Screen().Width(), engine_->Screen().Height());
    if (frame_) SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
  }
  painter_->SetIncremental(frame_ != nullptr || onSurface_);
  painter_->RedrawAll();
  windowStale_ = true;
}

bool WindowBackend::QuitAsked() const {
  return quitAskedAt_ >= 0 && engine_->WallTime() - quitAskedAt_ < kQuitConfirmSeconds;
}

void WindowBackend::PollInput() {
  SDL_Event e;
  while (!quit_ && SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      // The kept frame's pixels are gone; after a device reset every texture is.
      case SDL_RENDER_TARGETS_RESET: painter_->RedrawAll(); break;
      case SDL_RENDER_DEVICE_RESET:
        painter_->TexturesLost();
        KeepFrame();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // Taking the game's own size, or leaving it, moves the kept frame.
          if (!turning_ && SurfaceIsFrame() != onSurface_) KeepFrame();
          painter_->RedrawAll();
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) windowStale_ = true;
        // The release of a gesture made while the window is away never comes back to it.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          engine_->Events().CancelGesture();
        break;
      case SDL_APP_WILLENTERBACKGROUND: engine_->Events().CancelGesture(); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        Pointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up,
                {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, 0);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
        Pointer(PointerAction::Move, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, 0);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        // SDL's renderer has already scaled the finger's position to the game's letterboxed area:
        // 0..1 across the logical size (a touch on the bars is held at its edge).
        int lw = 0, lh = 0;
        SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
        if (lw <= 0 || lh <= 0) SDL_GetRendererOutputSize(renderer_, &lw, &lh);
        const float lx = e.tfinger.x * static_cast<float>(lw), ly = e.tfinger.y * static_cast<float>(lh);
        const PointerAction a = e.type == SDL_FINGERDOWN ? PointerAction::Down
                                : e.type == SDL_FINGERUP ? PointerAction::Up
                                                         : PointerAction::Move;
        Pointer(a, {lx, ly}, static_cast<int>(e.tfinger.fingerId % 1000) + 1);
        break;
      }
      case SDL_TEXTINPUT:
        if (InputField* f = InputField::TypingTarget(*engine_)) {
          f->Focus();
          f->AppendText(e.text.text);
          f->KeyClick();
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE) {
          // The platform's back button: the game has no back route of its own, so it asks
          // before quitting. A held Escape asks once.
          if (e.key.repeat) break;
          if (QuitAsked()) quit_ = true;
          else quitAskedAt_ = engine_->WallTime();
          break;
        }
        // Any other key, as a tap does, answers the question with playing on: a child at the keys
        // does not quit by hitting Escape twice among them.
        quitAskedAt_ = -1;
        if (InputField* f = InputField::TypingTarget(*engine_)) {
          f->Focus();
          const bool back = e.key.keysym.sym == SDLK_BACKSPACE;
          const bool enter = e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER;
          if (back) f->Backspace();
          if (enter) f->AppendText("\n");
          if (back || enter) f->KeyClick();
        }
        break;
      default: break;
    }
  }
}

void WindowBackend::Pointer(PointerAction action, Vec2 p, int id) {
  quitAskedAt_ = -1;
  if (SimAdNetwork* net = FindSimAdNetwork(*engine_); net && net->ShowingFullScreen()) {
    // The card takes every touch; only its close button does something.
    SDL_FRect x = painter_->CloseButton();
    if (action == PointerAction::Up && p.x >= x.x && p.x <= x.x + x.w && p.y >= x.y && p.y <= x.y + x.h) net->Close();
    return;
  }
  engine_->Events().Queue({action, p, id});
}

void WindowBackend::Present() {
  if (!frame_) {
    const bool drawn = painter_->Draw(engine_->WallTime(), QuitAsked());
    if (!onSurface_) {
      if (drawn) SDL_RenderPresent(renderer_);
      return;
    }
    // The window's surface keeps the frame: it is shown again once it changed, or once the
    // window lost it from view.
    if ((drawn && painter_->DrawnShare() > 0.0) || windowStale_) SDL_RenderPresent(renderer_);
    windowStale_ = false;
    return;
  }
  SDL_SetRenderTarget(renderer_, frame_);
  const bool drawn = painter_->Draw(engine_->WallTime(), QuitAsked());
  SDL_SetRenderTarget(renderer_, nullptr);
  if (turning_) {
    Turn();
    // Held back for its pictures (at their new sizes), the frame leaves the window cleared: this
    // frame makes the window's new surface, and the first one drawn only copies into it.
    if (!drawn) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderPresent(renderer_);
      windowStale_ = false;
      return;
    }
  }
  // A software window keeps what it shows: a frame that changed nothing is not shown again.
  if (!drawn || (software_ && !windowStale_ && painter_->DrawnShare() == 0.0)) return;
  // The bars beside the letterboxed frame: a software window keeps them, a back buffer does not.
  if (windowStale_ || !software_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    windowStale_ = false;
  }
  SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

double WindowBackend::DrawnShare() const { return painter_ ? painter_->DrawnShare() : 0.0; }

double WindowBackend::Now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void WindowBackend::Idle(double seconds, bool presented) {
  // Presenting with vsync already waited for the display; otherwise sleep off the spare time.
  if (presented && vsync_) return;
  if (seconds > 0.002) SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
}

// The kept frame is the game's own pixels, as a headless screenshot has them; without it, what
// the window shows.
bool WindowBackend::Screenshot(const std::filesystem::path& file) {
  if (frame_) SDL_SetRenderTarget(renderer_, frame_);
  painter_->Draw(engine_->WallTime(), false, true);
  int w = 0, h = 0;
  if (frame_) SDL_QueryTexture(frame_, nullptr, nullptr, &w, &h);
  else SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  if (frame_) SDL_SetRenderTarget(renderer_, nullptr);
  // The window has not been shown this frame yet.
  windowStale_ = true;
  const bool ok = read && SavePng(s, file);
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace tb::sdl
