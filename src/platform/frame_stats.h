#pragma once
// What each frame of a run cost: the main thread's CPU time and the wall time of every frame, the
// scene it ended in and where scenes were loaded, summed up as a small JSON file at the end. Only
// the run loop feeds it, and only when a run asks for it (the runner's --frame-stats): it reads
// clocks and the scene's name, and changes nothing the game does.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tb {

class Engine;

// The calling thread's CPU time in seconds (the steady clock where the platform keeps none).
double ThreadCpuSeconds();
// A steady clock, in seconds.
double SteadySeconds();

class FrameStats {
 public:
  using Clock = std::function<double()>;
  explicit FrameStats(Clock cpu = ThreadCpuSeconds, Clock wall = SteadySeconds)
      : cpuClock_(std::move(cpu)), wallClock_(std::move(wall)) {}

  // Frames after a load (the load's own frame is 0) that count as at that scene change: a
  // scene's first paint may wait up to half a second for its pictures.
  static constexpr int kSceneChangeFrames = 40;

  // Around each frame.
  void BeginFrame(const Engine& engine);
  void EndFrame(const Engine& engine);

  size_t Frames() const { return frames_.size(); }
  // frames, sceneChanges; cpuMs and wallMs (max, p99, median) over every frame and over the
  // frames at scene changes; the slowest frames (by CPU and by wall time) with their game time,
  // scene and frames since the last scene change.
  nlohmann::json Summary(size_t slowest = 8) const;

 private:
  struct Frame {
    float cpuMs = 0, wallMs = 0;
    double t = 0;
    uint32_t scene = 0;
    // Frames since the last load; -1 before any.
    int32_t sinceLoad = -1;
  };
  uint32_t SceneIndex(const std::string& name);

  Clock cpuClock_, wallClock_;
  std::vector<Frame> frames_;
  std::vector<std::string> scenes_;
  uint64_t loadsSeen_ = 0;
  int32_t sinceLoad_ = -1;
  int sceneChanges_ = 0;
  // The frame in progress: its game time and where its clocks started.
  double cpuStart_ = 0, wallStart_ = 0, frameTime_ = 0;
  bool began_ = false;
};

}  // namespace tb
