#pragma once
// The event system: pointer events in screen pixels go to the topmost raycast target under the
// pointer; handlers are found by walking up to the nearest object that handles that kind.
#include <deque>
#include <optional>

#include "platform/handle.h"
#include "platform/types.h"

namespace tb {

class Engine;
class Component;

struct PointerEvent {
  Vec2 position;        // screen pixels, y down
  Vec2 delta;           // movement since the previous event, screen pixels, y up
  ObjectRef pointerDrag;  // the object being dragged (drop and drag events)
  ObjectRef pressed;      // the object hit when the pointer went down
};

// Kinds of handlers a component may implement.
class TapHandler {
 public:
  virtual ~TapHandler() = default;
  virtual void OnTap(PointerEvent& e) = 0;
};
class PressHandler {
 public:
  virtual ~PressHandler() = default;
  virtual void OnPointerDown(PointerEvent& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnBeginDrag(PointerEvent& e) = 0;
  virtual void OnDrag(PointerEvent& e) = 0;
  virtual void OnEndDrag(PointerEvent& e) = 0;
};
class DropHandler {
 public:
  virtual ~DropHandler() = default;
  virtual void OnDrop(PointerEvent& e) = 0;
};

enum class PointerAction { Down, Move, Up };

struct PointerInput {
  PointerAction action;
  Vec2 position;  // screen pixels, y down
  int pointer = 0;
};

class EventSystem {
 public:
  explicit EventSystem(Engine& engine) : engine_(engine) {}

  // Queued by the backend or a script; dispatched in step 2 of the frame.
  void Queue(PointerInput input) { queue_.push_back(input); }
  void Dispatch();

  // Distance in screen pixels past which a press becomes a drag.
  float dragThreshold = 8.0f;

  // The topmost raycast target under a screen position, or nullptr.
  SceneObject* Raycast(Vec2 screen) const;
  bool Dragging() const { return dragging_; }

 private:
  void Handle(const PointerInput& in);
  Engine& engine_;
  std::deque<PointerInput> queue_;
  int activePointer_ = -1;
  bool pressed_ = false;
  bool dragging_ = false;
  Vec2 pressPosition_{};
  Vec2 lastPosition_{};
  ObjectRef pressObject_;
  Component* dragHandler_ = nullptr;
  ObjectId dragHandlerId_{};
  ObjectRef dragObject_;
};

}  // namespace tb
