#pragma once
// Helpers for engine tests: an engine with an in-memory trace and scenes given as JSON text.
#include <memory>
#include <string>

#include "platform/engine.h"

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

}  // namespace tb::testing
