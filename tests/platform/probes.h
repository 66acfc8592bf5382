#pragma once
// Components for engine tests: they record their hooks and run small routines.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/registry.h"

namespace tb::testing {

// Hooks in the order they ran, as "Object.Hook".
inline std::vector<std::string>& HookLog() {
  static std::vector<std::string> log;
  return log;
}

class ProbeHooks : public Component {
 public:
  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void OnDisable() override { Record("OnDisable"); }
  void Record(const char* hook) { HookLog().push_back(Object().Name() + "." + hook); }
};

// Counts how often its operation "Tick" ran and when.
class ProbeTicker : public Component {
 public:
  int ticks = 0;
  std::vector<double> times;
  ObjectRef other;
  void Tick() {
    ++ticks;
    times.push_back(Now());
  }
  void Boom() { throw std::runtime_error("boom"); }
  static void Describe(TypeBuilder<ProbeTicker>& t) {
    t.Field("ticks", &ProbeTicker::ticks).Field("other", &ProbeTicker::other).Op("Tick", &ProbeTicker::Tick).Op("Boom", &ProbeTicker::Boom);
  }
};

}  // namespace tb::testing
