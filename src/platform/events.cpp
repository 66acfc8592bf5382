#include "platform/events.h"

#include "platform/engine.h"

namespace tb {

void EventSystem::Dispatch() {
  while (!queue_.empty()) {
    PointerInput in = queue_.front();
    queue_.pop_front();
    Handle(in);
  }
}

SceneObject* EventSystem::Raycast(Vec2) const { return nullptr; }

void EventSystem::Handle(const PointerInput&) {}

}  // namespace tb
