#pragma once
// Runner scripts (JSON): settings before launch and timed steps (tap, drag, call, slider, online,
// screenshot, inspect, quit). A bad script is refused with a clear message before anything runs;
// a step that names no existing object or operation stops the run.
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/events.h"
#include "platform/headless/pointer_script.h"
#include "platform/types.h"

namespace tb {

class Engine;
class SceneObject;

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A point on screen: an object's path (its centre) or pixels.
struct ScriptPoint {
  std::string path;
  std::optional<Vec2> pixels;
};

struct ScriptStep {
  double at = 0.0;
  std::string action;  // tap, drag, call, slider, online, screenshot, inspect, quit
  ScriptPoint from;    // tap target, drag start
  ScriptPoint to;      // drag end
  double seconds = 0.3;
  std::string component;
  std::string object;
  std::string op;
  nlohmann::json arg;  // call argument, slider value, online flag
  std::string file;    // screenshot
  size_t index = 0;    // position in the file, for messages
};

struct Script {
  std::optional<std::pair<int, int>> screen;
  std::optional<uint64_t> seed;
  std::optional<bool> online;
  std::vector<std::pair<std::string, int32_t>> prefs;
  nlohmann::json ads;  // simulated ad network settings, null when absent
  std::vector<ScriptStep> steps;  // sorted by `at`, stable

  double LastStepTime() const { return steps.empty() ? 0.0 : steps.back().at; }
};

// Parses a script; throws ScriptError naming the step and what was expected.
Script ParseScript(const std::string& text);
Script LoadScriptFile(const std::filesystem::path& file);

// Parses "WxH"; throws ScriptError.
std::pair<int, int> ParseScreenSize(const std::string& text);

// Runs due steps against an engine, frame by frame.
class ScriptRunner {
 public:
  ScriptRunner(Engine& engine, Script script);
  // Runs every step due at the current frame time. Throws ScriptError for a step that names a
  // missing object, component or operation. Returns false once a `quit` step ran.
  bool RunDue();
  bool Finished() const { return next_ >= script_.steps.size(); }
  // Writes a screenshot; set by the runner when a renderer is available.
  std::function<bool(const std::filesystem::path&)> screenshot;
  std::filesystem::path screenshotDir = ".";
  // The screen point of an object (the centre of its rect), for taps and drags by path.
  std::function<Vec2(const SceneObject&)> centerOf;

 private:
  void Run(const ScriptStep& step);
  Vec2 Resolve(const ScriptPoint& point, const ScriptStep& step);
  Engine& engine_;
  Script script_;
  size_t next_ = 0;
  PointerScript pointer_;
};

}  // namespace tb
