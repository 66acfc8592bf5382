#pragma once
// Scene files (assets/scenes/NAME.json): objects with name, shown flag, rect, components (type
// plus field values) and children; prefabs keep repeated content from being copied. Every field
// and operation name is checked at load; a bad file is refused with the file, the JSON path and
// what was expected.
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace tb {

class Engine;
class SceneObject;

class SceneError : public std::runtime_error {
 public:
  SceneError(const std::string& file, const std::string& jsonPath, const std::string& expected);
  explicit SceneError(const std::string& message) : std::runtime_error(message) {}
};

// Builds the objects of a scene file under `root`, which must be inactive: no hook runs here.
// Throws SceneError; on error the objects built so far stay under `root` for the caller to drop.
void BuildScene(Engine& engine, const std::string& file, const std::string& text, SceneObject& root);

// Expands prefab uses in a parsed scene file (exposed for tests and tools).
nlohmann::json ExpandPrefabs(const nlohmann::json& scene, const std::string& file);

}  // namespace tb
