#pragma once
// Helpers for engine tests: an engine with an in-memory trace and scenes given as JSON text,
// temporary folders, and a few ways to wait and look.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/ui/rect_math.h"

namespace tb::testing {

struct TestEngine {
  explicit TestEngine(EngineOptions options = {}) : engine(std::move(options)) { engine.Trace().KeepInMemory(true); }
  // Registers `json` under `name` and loads it at once.
  void Load(const std::string& name, const std::string& json) {
    engine.AddSceneSource(name, json);
    engine.LoadSceneNow(name);
  }
  SceneObject& Obj(const std::string& path) {
    SceneObject* o = engine.Find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  template <class T>
  T& Get(const std::string& path) {
    T* c = Obj(path).GetComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
  }
  Engine engine;
};

// Engine options with the random seed `seed`.
inline EngineOptions Seeded(uint64_t seed) {
  EngineOptions options;
  options.seed = seed;
  return options;
}

// Runs frames until the next one starts at `seconds`: everything due earlier has run, and a call
// made now acts at `seconds`.
inline void RunTo(TestEngine& t, double seconds) {
  while (t.engine.FrameTime() < seconds - 1e-9) t.engine.Frame();
}

// The whole content of `file`, empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The one shipped scene laid out for a landscape screen.
inline bool IsLandscapeScene(const std::string& scene) { return scene == "MusicGameplayLandscape"; }

// A fresh folder of its own under the system's temp folder, removed with its contents when the
// test ends; unique even when tests run in parallel.
struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string& label = "test") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("tinyband-" + label + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path operator/(const std::string& file) const { return path / file; }
};

// Engine options whose data folder is `dir`.
inline EngineOptions WithData(const std::filesystem::path& dir) {
  EngineOptions o;
  o.dataDir = dir;
  return o;
}

// Whether some log line contains `part`.
inline bool Logged(Engine& engine, const std::string& part) {
  for (const LogLine& l : engine.Log().Lines())
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

// Every object of the scene, in tree order, shown or not.
inline std::vector<const SceneObject*> AllObjects(Engine& engine) {
  std::vector<const SceneObject*> out;
  auto collect = [&out](const SceneObject& o, auto& self) -> void {
    out.push_back(&o);
    for (const auto& c : o.Children()) self(*c, self);
  };
  for (const auto& c : engine.SceneRoot().Children()) collect(*c, collect);
  return out;
}

// Whether two screen rects share any area (touching edges do not).
inline bool Overlap(const ScreenBox& a, const ScreenBox& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Runs frames until `done` holds; bounded in real time, for work that takes real time (network
// transfers, worker threads).
template <class F>
bool RunFramesUntil(Engine& engine, F done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    engine.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace tb::testing
