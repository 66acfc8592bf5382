#pragma once
// The run loop, written once for every backend: it connects a backend to the engine and runs the
// frames its pacing asks for. A native runner calls Run(); a browser's animation-frame callback
// calls Step() once a refresh.
#include <functional>
#include <limits>

namespace tb {

class Backend;
class Engine;
class FrameStats;

class RunLoop {
 public:
  // Connects the backend for the loop's life: its input and drawing to every frame, its sound
  // device to the mixer.
  RunLoop(Engine& engine, Backend& backend);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // Called before every frame (the script runner); returning false ends the run.
  std::function<bool()> beforeFrame;
  // The run ends once the frame time reaches this many game seconds.
  double stopAt = std::numeric_limits<double>::infinity();
  // When set, every frame's cost is recorded there.
  FrameStats* frameStats = nullptr;

  // Runs the frames due now: one for a backend without real time, as many as real time asks for
  // (at most a few) in a window. Returns false once the run is over; preferences are then flushed and every
  // durable write is done.
  bool Step();
  // Steps until the run is over. In a browser it hands the steps to the page's animation frames
  // and does not return.
  void Run();
  bool Over() const { return over_; }

 private:
  bool Continues() const;
  void End();

  Engine& engine_;
  Backend& backend_;
  bool audioAttached_ = false;
  bool over_ = false;
  bool started_ = false;
  double last_ = 0.0;
  double backlog_ = 0.0;
};

}  // namespace tb
