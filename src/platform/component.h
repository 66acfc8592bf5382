#pragma once
// The base of every behaviour. Hooks, named for what the game means by them:
//   Awake     - when it is created: the first time its object is active in the hierarchy;
//   OnEnable  - when its object becomes active (and when the component is switched on again);
//   Start     - before its first frame: once, in the frame after Awake/OnEnable;
//   OnDisable - when its object is deactivated (also before it is destroyed).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace tb {

struct TypeDesc;

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void OnDisable() {}

  SceneObject& Object() const { return *object_; }
  Engine& GetEngine() const { return object_->GetEngine(); }
  // The registered description of this component's type, or nullptr for unregistered types.
  const TypeDesc* Type() const { return type_; }
  std::string TypeName() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return enabled_ && object_ && object_->ActiveInHierarchy(); }

  template <class T>
  T* GetComponent() const {
    return object_->GetComponent<T>();
  }

  // Starts a timed routine owned by this component; it runs at once up to its first wait.
  void StartRoutine(Routine routine);
  // Ends every routine of this component.
  void StopAllRoutines();
  // Calls the operation named `op` (no argument) once, `delaySeconds` from now; the call is
  // dropped when this object is destroyed first.
  void Invoke(std::string_view op, double delaySeconds);
  // Number of routines of this component that have not ended.
  size_t RunningRoutines() const { return routines_.size(); }

 private:
  friend class SceneObject;
  friend class Lifecycle;
  friend class Engine;
  friend class Scheduler;
  friend class Registry;
  SceneObject* object_ = nullptr;
  const TypeDesc* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
  std::vector<uint32_t> routines_;
};

}  // namespace tb
