#pragma once
// Scene text for UI tests: a canvas of boxes placed by their bottom-left corner, canvas units.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/types.h"

namespace tb::testing {

using Json = nlohmann::json;

// An object without a picture (it takes no touches of its own).
inline Json Group(const std::string& name, Vec2 pos, Vec2 size, Json components = Json::array(),
                  Json children = Json::array()) {
  return {{"name", name},
          {"rect", {{"anchor", {0, 0}}, {"pivot", {0, 0}}, {"pos", {pos.x, pos.y}}, {"size", {size.x, size.y}}}},
          {"components", std::move(components)},
          {"children", std::move(children)}};
}

// An object with a drawn Image that takes touches, plus `components`.
inline Json Box(const std::string& name, Vec2 pos, Vec2 size, Json components = Json::array(),
                Json children = Json::array()) {
  Json all = Json::array({{{"type", "Image"}}});
  for (auto& c : components) all.push_back(c);
  return Group(name, pos, size, std::move(all), std::move(children));
}

// A scene whose root "Canvas" has the fixed scale factor `scale` and the given children.
inline std::string CanvasScene(float scale, Json children) {
  Json canvas = {{"name", "Canvas"},
                 {"components", Json::array({{{"type", "Canvas"}, {"fixedScale", scale}}})},
                 {"children", std::move(children)}};
  return Json{{"objects", Json::array({canvas})}}.dump();
}

}  // namespace tb::testing
