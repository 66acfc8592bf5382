/*
 * Passes on to the engine of its object what a component asks for: hooks when it is switched on or
 * off, timed routines and delayed calls.
 */
#include "platform/component.h"

#include "platform/engine.h"
#include "platform/registry.h"

namespace tb {

Component::~Component() = default;

std::string Component::TypeName() const {
  if (type_) return type_->name;
  // Being polymorphic, typeid gives the derived class, spelled as the compiler spells it.
  return typeid(*this).name();
}

void Component::SetEnabled(bool enabled) {
  // Setting the same value again returns here, so the engine hears of real changes only.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_) GetEngine().OnEnabledChanged(*this, enabled);
}

void Component::StartRoutine(Routine routine) {
  if (!object_ || !object_->ActiveInHierarchy()) {
    GetEngine().Log().Error("a routine of " + TypeName() + " could not start: \"" + object_->Path() +
                            "\" is not active");
    return;
  }
  GetEngine().Routines().Start(*this, std::move(routine));
}

void Component::StopAllRoutines() { GetEngine().Routines().StopAll(*this); }

void Component::Invoke(std::string_view op, double delaySeconds) {
  GetEngine().Routines().Invoke(*this, std::string(op), delaySeconds);
}

}  // namespace tb
