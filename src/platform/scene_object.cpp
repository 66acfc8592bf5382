/*
 * Keeps the tree of scene objects: a node owns its children and components and is registered with
 * the engine from construction to destruction. Activity is worked out by walking up the parents,
 * not stored, so a change of the flag hands the engine the state from before it. Lookups and paths
 * use names separated by slashes.
 */
#include "platform/scene_object.h"

#include <cassert>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/registry.h"

namespace tb {

SceneObject::SceneObject(Engine& engine, std::string name, SceneObject* parent, bool shown)
    : engine_(&engine), name_(std::move(name)), parent_(parent), shown_(shown) {
  id_ = engine.Register(*this);
}

// The vectors are cleared by hand because members are destroyed only after the body, when
// Unregister has already run.
SceneObject::~SceneObject() {
  // Children and components go before the slot is released.
  children_.clear();
  components_.clear();
  engine_->Unregister(*this);
}

void SceneObject::SetShown(bool shown) {
  if (shown_ == shown) return;
  // Read before the flag changes, as the old state cannot be worked out afterwards.
  const bool wasActive = ActiveInHierarchy();
  shown_ = shown;
  Tracer& trace = engine_->Trace();
  if (trace.Active() && !IsRoot()) trace.Write({{"shown", Path()}, {"value", shown}});
  engine_->OnShownChanged(*this, wasActive);
}

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->shown_ || o->destroyed_) return false;
  return true;
}

SceneObject* SceneObject::Child(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name && !c->destroyed_) return c.get();
  return nullptr;
}

// Empty parts and "." are skipped, so "A//./B" finds the same object as "A/B"; an empty path gives
// this object, and ".." above the root gives null.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* o = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      o = o->parent_;
    } else {
      o = o->Child(part);
    }
    if (!o) return nullptr;
  }
  return const_cast<SceneObject*>(o);
}

std::string SceneObject::Path() const {
  if (IsRoot()) return persistent_ ? "~" : "";
  std::string path = name_;
  const SceneObject* o = parent_;
  while (o && !o->IsRoot()) {
    path = o->name_ + "/" + path;
    o = o->parent_;
  }
  return IsPersistent() ? "~/" + path : path;
}

bool SceneObject::IsPersistent() const { return persistent_; }

SceneObject& SceneObject::CreateChild(std::string name, bool shown) {
#ifndef NDEBUG
  assert(!Child(name) && "sibling names must be unique");
#endif
  const bool wasParentActive = ActiveInHierarchy();
  children_.push_back(std::make_unique<SceneObject>(*engine_, std::move(name), this, shown));
  SceneObject& child = *children_.back();
  // Inherited before the engine is told of the child, so Path() already starts with "~/" by then.
  child.persistent_ = persistent_;
  if (wasParentActive && shown) engine_->OnShownChanged(child, false);
  return child;
}

Component& SceneObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = this;
  if (!c.type_) c.type_ = Registry::Global().Find(typeid(c));
  components_.push_back(std::move(component));
  engine_->OnComponentAttached(c);
  return c;
}

}  // namespace tb
