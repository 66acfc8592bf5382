#pragma once
// Weak handles to scene objects and their components. A handle tests false once its object is
// destroyed; destroyed slots bump their generation, so a stale handle never names a new object.
#include <cassert>
#include <cstdint>
#include <type_traits>

namespace tb {

class SceneObject;
class Component;

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live object
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// Liveness of an object id in the current engine.
bool IsAlive(ObjectId id);
ObjectId IdOf(const SceneObject& object);
ObjectId IdOf(const Component& component);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Set(target); }
  Ref(T& target) { Set(&target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : id_(other.Id()), ptr_(other.Raw()) {}

  void Set(T* target) {
    ptr_ = target;
    id_ = target ? IdOf(*target) : ObjectId{};
  }
  void Reset() { Set(nullptr); }

  // The target, or nullptr when it was never set or its object has been destroyed.
  T* Get() const { return (ptr_ && IsAlive(id_)) ? ptr_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const {
    T* p = Get();
    assert(p && "dereferencing an empty or stale Ref");
    return p;
  }
  T& operator*() const { return *operator->(); }

  // True when it was set at some point, whether or not the target still lives.
  bool WasSet() const { return ptr_ != nullptr; }
  ObjectId Id() const { return id_; }
  T* Raw() const { return ptr_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }

 private:
  ObjectId id_{};
  T* ptr_ = nullptr;
};

using ObjectRef = Ref<SceneObject>;

}  // namespace tb
