/*
 * Measures frames between BeginFrame and EndFrame and condenses them into JSON. BeginFrame stores
 * the clock readings, EndFrame turns them into one Frame record with its distance from the last
 * scene load, and Summary reads those records without changing them. Records pile up for the whole
 * run, so scene names are kept once and referred to by index.
 */
#include "platform/frame_stats.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine.h"

namespace tb {

namespace {

double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// max, p99 and median (nearest rank) of the values.
nlohmann::json Spread(std::vector<float> v) {
  if (v.empty()) return nlohmann::json::object();
  std::sort(v.begin(), v.end());
  // Nearest rank gives a measured value, never an average. With 8 values p99 is ceil(7.92) = 8,
  // the largest, and the median is rank 4, the lower of the middle two. The clamps keep the index
  // inside the vector.
  auto rank = [&](double q) {
    const auto at = static_cast<size_t>(std::max(1.0, std::ceil(q * static_cast<double>(v.size()))));
    return Round3(v[std::min(v.size(), at) - 1]);
  };
  return {{"max", Round3(v.back())}, {"p99", rank(0.99)}, {"median", rank(0.5)}};
}

}  // namespace

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Two readings can only be subtracted when both were taken on the same thread.
double ThreadCpuSeconds() {
#ifdef CLOCK_THREAD_CPUTIME_ID
  timespec ts{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0) return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
#endif
  return SteadySeconds();
}

void FrameStats::BeginFrame(const Engine& engine) {
  began_ = true;
  frameTime_ = engine.FrameTime();
  // The wall clock is read first here and last in EndFrame, so the wall interval encloses the CPU
  // one.
  wallStart_ = wallClock_();
  cpuStart_ = cpuClock_();
}

void FrameStats::EndFrame(const Engine& engine) {
  // An end without a begin records nothing, since the start readings would be stale.
  if (!began_) return;
  began_ = false;
  Frame f;
  f.cpuMs = static_cast<float>((cpuClock_() - cpuStart_) * 1000.0);
  f.wallMs = static_cast<float>((wallClock_() - wallStart_) * 1000.0);
  f.t = frameTime_;
  // Loads are noticed by a changed counter, so several within one frame count as one scene change.
  // The loading frame gets 0, the next ones 1, 2 and so on; before the first load the value stays
  // -1.
  if (engine.SceneLoads() != loadsSeen_) {
    loadsSeen_ = engine.SceneLoads();
    sinceLoad_ = 0;
    ++sceneChanges_;
  } else if (sinceLoad_ >= 0) {
    ++sinceLoad_;
  }
  f.sinceLoad = sinceLoad_;
  f.scene = SceneIndex(engine.SceneName());
  frames_.push_back(f);
}

// Names are only appended, so an index stored in an earlier frame stays valid.
uint32_t FrameStats::SceneIndex(const std::string& name) {
  auto it = std::find(scenes_.begin(), scenes_.end(), name);
  if (it != scenes_.end()) return static_cast<uint32_t>(it - scenes_.begin());
  scenes_.push_back(name);
  return static_cast<uint32_t>(scenes_.size() - 1);
}

nlohmann::json FrameStats::Summary(size_t slowest) const {
  std::vector<float> cpu, wall, cpuAtChange, wallAtChange;
  for (const Frame& f : frames_) {
    cpu.push_back(f.cpuMs);
    wall.push_back(f.wallMs);
    // Distances 0 to 39 count as at the change; -1, before any load, does not.
    if (f.sinceLoad >= 0 && f.sinceLoad < kSceneChangeFrames) {
      cpuAtChange.push_back(f.cpuMs);
      wallAtChange.push_back(f.wallMs);
    }
  }
  auto listSlowest = [&](float Frame::*by) {
    std::vector<size_t> order(frames_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The clamp keeps the partial sort within range when fewer frames were recorded than asked
    // for. Sorting indices rather than frames preserves the frame numbers for the output.
    const size_t n = std::min(slowest, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end(),
                      [&](size_t a, size_t b) { return frames_[a].*by > frames_[b].*by; });
    nlohmann::json out = nlohmann::json::array();
    for (size_t k = 0; k < n; ++k) {
      const Frame& f = frames_[order[k]];
      nlohmann::json line = {{"frame", order[k]}, {"t", Round3(f.t)},          {"scene", scenes_[f.scene]},
                             {"cpuMs", Round3(f.cpuMs)}, {"wallMs", Round3(f.wallMs)}};
      line["framesSinceSceneChange"] = f.sinceLoad >= 0 ? nlohmann::json(f.sinceLoad) : nlohmann::json(nullptr);
      out.push_back(std::move(line));
    }
    return out;
  };
  return {{"frames", frames_.size()},
          {"sceneChanges", sceneChanges_},
          {"sceneChangeFrames", kSceneChangeFrames},
          {"cpuMs", Spread(cpu)},
          {"wallMs", Spread(wall)},
          {"atSceneChanges", {{"frames", cpuAtChange.size()}, {"cpuMs", Spread(cpuAtChange)}, {"wallMs", Spread(wallAtChange)}}},
          {"slowestCpu", listSlowest(&Frame::cpuMs)},
          {"slowestWall", listSlowest(&Frame::wallMs)}};
}

}  // namespace tb
