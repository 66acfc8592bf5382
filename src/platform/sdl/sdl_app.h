#pragma once
// The SDL2 backend: a window (or an offscreen surface for headless screenshots) that draws the
// scene tree, turns mouse and touch into pointer events, plays audio through SDL_mixer and draws
// the simulated ad network's full-screen cards, banners and medium rectangles.
#include <filesystem>
#include <memory>

namespace tb {
class Engine;
}

namespace tb::sdl {

class App {
 public:
  virtual ~App() = default;
  // Opens a resizable window sized to the engine's screen; nullptr when there is no display.
  static std::unique_ptr<App> Window(Engine& engine);
  // Draws only when asked for a screenshot, with the software renderer on a surface: no display
  // or sound device is needed.
  static std::unique_ptr<App> Offscreen(Engine& engine);

  // Reads platform events; false once the player closed the window or quit.
  virtual bool BeginFrame() = 0;
  // Engine frames to run now: as many as real time asks for in a window (at most a few), one
  // offscreen.
  virtual int FramesDue() = 0;
  // Draws and presents the frame.
  virtual void EndFrame() = 0;
  // Draws the current frame without showing it (benchmarks).
  virtual void Render() = 0;
  // Draws the current frame and writes it as a PNG.
  virtual bool Screenshot(const std::filesystem::path& file) = 0;
};

// The last SDL error, for messages.
const char* LastError();

}  // namespace tb::sdl
