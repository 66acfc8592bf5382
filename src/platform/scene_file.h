#pragma once
// Scene files (assets/scenes/NAME.json): objects with name, shown flag, rect, components (type
// plus field values) and children; prefabs keep repeated content from being copied. Every field
// and operation name is checked at load; a bad file is refused with the file, the JSON path and
// what was expected.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene_object.h"

namespace tb {

class Engine;
class SceneObject;
struct FieldDesc;
struct TypeDesc;

class SceneError : public std::runtime_error {
 public:
  SceneError(const std::string& file, const std::string& jsonPath, const std::string& expected);
  explicit SceneError(const std::string& message) : std::runtime_error(message) {}
};

// A scene file parsed, its prefabs expanded and its names, rects, component types and field names
// checked: what a load builds from. It lives as long as the process, so a scene's text is read
// once however often the scene is entered.
struct SceneTemplate {
  struct Field {
    const FieldDesc* desc;
    nlohmann::json value;
    std::string jsonPath;
  };
  struct Component {
    const TypeDesc* type;
    std::optional<bool> enabled;
    std::vector<Field> fields;
  };
  struct Object {
    std::string name;
    std::string jsonPath;
    bool shown = true;
    bool hasRect = false;
    RectData rect;
    std::vector<Component> components;
    std::vector<Object> children;
  };
  std::string file;
  std::vector<Object> objects;
};

// Throws SceneError for a file that is not valid JSON or not a well-formed scene.
std::shared_ptr<const SceneTemplate> ParseScene(const std::string& file, const std::string& text);

// Builds the objects of a scene under `root`, which must be inactive: no hook runs here.
// Throws SceneError (field values, object paths, names taken under `root`); on error the objects
// built so far stay under `root` for the caller to drop.
void BuildScene(Engine& engine, const SceneTemplate& scene, SceneObject& root);
void BuildScene(Engine& engine, const std::string& file, const std::string& text, SceneObject& root);

}  // namespace tb
