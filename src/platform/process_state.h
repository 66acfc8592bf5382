#pragma once
// Class-wide state belongs to one app process, which the engine owns: a test that builds a new
// engine gets fresh values. A ProcessLocal is declared as a static of a class and resolves to the
// current engine's copy, made from its initial value on first use.
#include <any>
#include <map>

#include "platform/handle.h"

namespace tb {

class ProcessState {
 public:
  template <class T>
  T& Get(const void* key, const T& initial) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(key, std::any(initial)).first;
    return *std::any_cast<T>(&it->second);
  }

 private:
  std::map<const void*, std::any> values_;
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
