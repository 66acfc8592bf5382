#pragma once
// A scene object: a node of the scene tree with its own shown flag, a rect and components.
// Parents own their children; everything else refers to objects by handle.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/types.h"

namespace tb {

class Engine;
class Component;

// Layout of an object on its canvas, in canvas units with y pointing up.
struct RectData {
  Vec2 anchor{0.5f, 0.5f};  // point of the parent rect the position is measured from (0..1)
  Vec2 position{};          // anchored position
  Vec2 size{100.0f, 100.0f};
  Vec2 pivot{0.5f, 0.5f};
  Vec3 rotation{};          // degrees
  Vec2 scale{1.0f, 1.0f};
  bool stretch = false;     // fills the parent rect; size is then added to the parent's size
};

class SceneObject {
 public:
  SceneObject(Engine& engine, std::string name, SceneObject* parent, bool shown);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& Name() const { return name_; }
  ObjectId Id() const { return id_; }
  Engine& GetEngine() const { return *engine_; }

  // The own shown flag: the value last set by Show/Hide, whatever the parents do.
  bool Shown() const { return shown_; }
  void Show() { SetShown(true); }
  void Hide() { SetShown(false); }
  void SetShown(bool shown);
  // True when this object and all its parents are shown.
  bool ActiveInHierarchy() const;

  RectData& Rect() { return rect_; }
  const RectData& Rect() const { return rect_; }

  SceneObject* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
  SceneObject* Child(std::string_view name) const;
  // Finds a descendant by a relative path "A/B/C".
  SceneObject* Find(std::string_view path) const;
  // Path from the scene root; objects that survive scene loads start with "~/".
  std::string Path() const;
  bool IsPersistent() const;
  bool IsRoot() const { return parent_ == nullptr; }
  bool IsDestroyed() const { return destroyed_; }

  // Adds a child; asserts that the name is unique among its siblings.
  SceneObject& CreateChild(std::string name, bool shown = true);

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // The nearest component of type T on this object or one of its parents.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // Adds a component created by code; it is set up at once when the object is active.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  Component& Attach(std::unique_ptr<Component> component);

 private:
  friend class Engine;
  friend class Lifecycle;
  friend class Engine;
  Engine* engine_;
  std::string name_;
  SceneObject* parent_;
  bool shown_;
  bool destroyed_ = false;
  bool persistent_ = false;
  ObjectId id_;
  RectData rect_;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Show and hide through an object field that the scene may leave empty.
inline void ShowIfSet(const ObjectRef& o) {
  if (SceneObject* p = o.Get()) p->Show();
}
inline void HideIfSet(const ObjectRef& o) {
  if (SceneObject* p = o.Get()) p->Hide();
}
// The object's own flag, whatever its parents do; false for an empty field.
inline bool OwnShown(const ObjectRef& o) {
  const SceneObject* p = o.Get();
  return p && p->Shown();
}

}  // namespace tb
