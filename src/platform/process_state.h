#pragma once
// Class-wide state belongs to one app process, which the engine owns: a test that builds a new
// engine gets fresh values. A ProcessLocal is declared as a static of a class and resolves to the
// current engine's copy, made from its initial value on first use.
#include <any>
#include <functional>
#include <map>
#include <type_traits>
#include <vector>

#include "platform/handle.h"

namespace tb {

class ProcessState {
 public:
  template <class T>
  T& Get(const void* key, const T& initial) {
    auto it = values_.find(key);
    if (it == values_.end()) {
      it = values_.emplace(key, std::any(initial)).first;
      if constexpr (IsRef<T>::value) {
        const T* ref = std::any_cast<T>(&it->second);
        refs_.push_back([ref] { return ref->Get() ? ref->Id() : ObjectId{}; });
      }
    }
    return *std::any_cast<T>(&it->second);
  }

  // The ids of the class-wide references that name an object now (for the invariant checks).
  std::vector<ObjectId> LiveRefs() const {
    std::vector<ObjectId> out;
    for (const auto& id : refs_)
      if (ObjectId i = id(); i.generation != 0) out.push_back(i);
    return out;
  }

 private:
  template <class T>
  struct IsRef : std::false_type {};
  template <class T>
  struct IsRef<Ref<T>> : std::true_type {};

  std::map<const void*, std::any> values_;
  std::vector<std::function<ObjectId()>> refs_;
};

ProcessState& CurrentProcess();

template <class T>
class ProcessLocal {
 public:
  ProcessLocal() = default;
  explicit ProcessLocal(T initial) : initial_(std::move(initial)) {}
  T& Value() const { return CurrentProcess().Get<T>(this, initial_); }
  T& operator*() const { return Value(); }
  T* operator->() const { return &Value(); }
  ProcessLocal& operator=(T v) {
    Value() = std::move(v);
    return *this;
  }
  operator T&() const { return Value(); }

 private:
  T initial_{};
};

// A class-wide reference with the liveness test: Get() is nullptr when it was never set or when
// the object it names has been destroyed.
template <class T>
class ClassRef {
 public:
  T* Get() const { return ref_.Value().Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return ref_.Value().operator->(); }
  void Set(T* target) const { ref_.Value().Set(target); }
  void Reset() const { ref_.Value().Reset(); }

 private:
  ProcessLocal<Ref<T>> ref_;
};

}  // namespace tb
