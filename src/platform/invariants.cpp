// The engine's invariants between frames, checked by long random runs (the runner's --monkey):
// every handle either live or empty, no object both destroyed and reachable, no object alive but
// unreachable, and no routine owned by a destroyed or inactive object.
#include <vector>

#include "platform/engine.h"
#include "platform/registry.h"

namespace tb {

std::string Engine::CheckInvariants() const {
  if (!destroyed_.empty()) return std::to_string(destroyed_.size()) + " destroyed objects not deleted at the frame's end";
  // Marked by the index of their id; run after every frame, so no path is built unless it fails.
  std::vector<const SceneObject*> walked;
  std::vector<char> reached(objects_.size(), 0);
  // Asked by id first, so that a handle to a freed object is never followed.
  auto isReachable = [&](ObjectId id, const SceneObject* o) {
    return id.index < reached.size() && reached[id.index] && objects_[id.index] == o;
  };
  std::string problem;
  auto walk = [&](const SceneObject& o, auto& self) -> void {
    if (!problem.empty()) return;
    if (o.IsDestroyed()) {
      problem = "the destroyed object \"" + o.Path() + "\" is still in the tree";
      return;
    }
    const ObjectId id = o.Id();
    if (!IsAlive(id) || objects_[id.index] != &o) {
      problem = "the object \"" + o.Path() + "\" is in the tree but its handle is dead";
      return;
    }
    reached[id.index] = 1;
    walked.push_back(&o);
    for (const auto& child : o.Children()) {
      if (child->Parent() != &o) {
        problem = "the object \"" + child->Path() + "\" names another parent";
        return;
      }
      self(*child, self);
    }
  };
  walk(*sceneRoot_, walk);
  walk(*persistentRoot_, walk);
  if (!problem.empty()) return problem;
  size_t live = 0;
  for (const SceneObject* object : objects_) {
    if (!object) continue;
    ++live;
    if (!isReachable(object->Id(), object)) return "a live handle names an object outside the tree";
  }
  if (live != liveObjects_) return "the engine counts " + std::to_string(liveObjects_) + " live objects, its table " + std::to_string(live);

  // Every handle a component holds, and every class-wide one, names a live object in the tree or nothing.
  auto checkRef = [&](ObjectId id, const SceneObject* object, const Component* component) -> bool {
    if (!object) return true;
    if (!isReachable(id, object) || !(object->Id() == id)) return false;
    if (!component) return true;
    for (const auto& c : object->Components())
      if (c.get() == component) return true;
    return false;
  };
  for (const SceneObject* o : walked) {
    for (const auto& c : o->Components()) {
      const TypeDesc* type = c->Type();
      if (!type) continue;
      for (const FieldDesc& f : type->fields) {
        if (!f.refs) continue;
        bool fine = true;
        f.refs(*c, [&](ObjectId id, const SceneObject* object, const Component* component) {
          fine = fine && checkRef(id, object, component);
        });
        if (!fine) return c->TypeName() + "." + f.name + " on \"" + o->Path() + "\" holds a handle to a dead object";
      }
    }
  }
  for (ObjectId id : process_.LiveRefs())
    if (!IsAlive(id) || !isReachable(id, objects_[id.index])) return "a class-wide reference names a dead object";

  std::string routine;
  scheduler_.ForEachRoutineOwner([&](const Component* owner, ObjectId ownerId) {
    if (!routine.empty()) return;
    if (!owner || !IsAlive(ownerId) || !isReachable(ownerId, &owner->Object()))
      routine = "a routine is owned by a destroyed object";
    else if (!owner->Object().ActiveInHierarchy())
      routine = "a routine of " + owner->TypeName() + " on \"" + owner->Object().Path() + "\" outlives its object's deactivation";
  });
  return routine;
}

}  // namespace tb
