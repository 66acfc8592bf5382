#pragma once
// What a platform gives the engine: a window or none, input, pacing, drawing, a sound device,
// screenshots and the player's request to quit. The headless backend gives only the defaults
// (no input, one frame a step, nothing drawn, no sound); the SDL window gives all of it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tb {

class Engine;
class AudioOutput;

class Backend {
 public:
  virtual ~Backend() = default;
  // Opens the window and devices for `engine`; false when it cannot, with the reason in Error().
  virtual bool Open(Engine& engine);
  virtual std::string Error() const { return {}; }

  // Step 2 of a frame, before the event system dispatches: platform events become pointer events.
  virtual void PollInput() {}
  // Step 6 of a frame: draw it.
  virtual void Present() {}

  // Pacing. A real-time backend runs frames as real time passes; the others run one frame a
  // step, as fast as the machine allows, on the virtual clock.
  virtual bool RealTime() const { return false; }
  // Seconds on a steady clock; read only for a real-time backend.
  virtual double Now() { return 0.0; }
  // Lets up to `seconds` of real time pass before the next step. `presented` says a frame was
  // just shown: a display that waits for its refresh has paced the step already.
  virtual void Idle(double /*seconds*/, bool /*presented*/) {}

  // The sound device, or nullptr: the mixer then keeps only its state (and the trace).
  virtual AudioOutput* Audio() { return nullptr; }
  // Draws the current frame and writes it as a PNG.
  virtual bool CanScreenshot() const { return false; }
  virtual bool Screenshot(const std::filesystem::path& /*file*/) { return false; }
  // True once the player asked to quit (closed the window, the back key).
  virtual bool QuitRequested() const { return false; }
};

// Backends register under a name at start-up (the SDL library adds "window" and "offscreen", as
// its module loads when the runner has it as one), so that the runner picks one without knowing
// which this build has.
using BackendMaker = std::function<std::unique_ptr<Backend>()>;
bool RegisterBackend(std::string name, BackendMaker make);
// A new, unopened backend; nullptr when this build has none of that name, or when the module
// that holds it cannot be loaded (then *why says why).
std::unique_ptr<Backend> MakeBackend(std::string_view name, std::string* why = nullptr);

}  // namespace tb
