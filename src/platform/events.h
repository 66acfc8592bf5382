#pragma once
// The event system: pointer events in screen pixels go to the topmost raycast target under the
// pointer; handlers are found by walking up to the nearest object that handles that kind.
//
// One gesture at a time: a press picks the object under the pointer; moving past dragThreshold
// pixels begins a drag on the nearest drag handler of that object; a release after a drag sends
// the drop to the handler under the pointer, then the drag end to the dragged handlers that are
// still switched on and active; a release without a drag is a tap, delivered when the release
// lands on the same tap handler as the press. Every handler runs inside Engine::Guard.
//
// A gesture can also end as a cancel (a full-screen ad opens, a scene load is carried out, the
// window loses focus, the app pauses): no drop and no tap, only the drag end of the dragged
// handlers, so every draggable goes home. While the engine is paused no pointer input is queued.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/types.h"

namespace tb {

class Engine;
class Component;

struct PointerEvent {
  Vec2 position;        // screen pixels, y down
  // Movement since the previous event, screen pixels, y up. The drag begin and its first move
  // carry the whole movement since the press, so the moves of a drag add up to the pointer's.
  Vec2 delta;
  ObjectRef pointerDrag;  // the object being dragged (drop and drag events)
  ObjectRef pressed;      // the object hit when the pointer went down
  ObjectRef hovered;      // the raycast target under the pointer at this event, if any
  int pointer = 0;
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

  // Queued by the backend or a script; dispatched in step 2 of the frame. Refused while the
  // engine is paused: the pointer then belongs to whatever paused it (a full-screen ad).
  void Queue(PointerInput input);
  // Handles the inputs queued before the call; inputs queued by handlers wait for the next one.
  // A pause that begins during the batch drops the rest of it.
  void Dispatch();
  // Ends the gesture in progress as a cancel and forgets the queued input. Called while a
  // handler of the gesture runs, it takes effect as soon as that handler returns.
  void CancelGesture();
  // How many gestures ended as a cancel.
  uint64_t Cancels() const { return cancels_; }
  const std::vector<PointerInput>& Queued() const { return queue_; }

  // The game's clip that answers a tap on nothing interactive (no tap, press or drag handler).
  static constexpr const char* kMissedTapSound = "sfx_tap";

  // Distance in screen pixels past which a press becomes a drag.
  float dragThreshold = 8.0f;

  // The topmost raycast target under a screen position, or nullptr (always off screen). Targets
  // are objects active in the hierarchy with a drawn Image that is a raycast target, or with an
  // enabled InputField, outside any switched-on CanvasGroup that lets touches through. Later
  // objects in tree order are drawn over earlier ones; persistent objects over the scene.
  SceneObject* Raycast(Vec2 screen) const;
  bool Dragging() const { return dragging_; }
  // Whether a pointer is down.
  bool Pressed() const { return activePointer_ >= 0; }
  // The object hit by the current press, while it lives.
  SceneObject* PressedObject() const { return pressObject_.Get(); }
  // The object whose drag handlers run the current drag, while it lives.
  SceneObject* DraggedObject() const { return dragging_ ? dragObject_.Get() : nullptr; }
  // An object that follows the finger is drawn above the rest of its scene until the drag ends,
  // however it ends; asked for by its drag handler.
  void Lift(SceneObject& object) { lifted_.Set(&object); }
  SceneObject* Lifted() const { return dragging_ ? lifted_.Get() : nullptr; }

  // The component that receives typed text (an InputField), or nullptr. It lives until another
  // press lands outside its object, or its object is destroyed.
  Component* Focus() const;
  void SetFocus(Component* component);
  // Drops the focus if `component` holds it.
  void ClearFocus(const Component* component);

 private:
  void Handle(const PointerInput& in);
  void Press(const PointerInput& in);
  void Move(const PointerInput& in);
  void Release(Vec2 position);
  void Reset();
  void FinishCancel();
  template <class H, class Call>
  void Deliver(const std::vector<Ref<Component>>& handlers, const char* what, Call call);
  PointerEvent MakeEvent(Vec2 position, Vec2 delta) const;
  bool OnScreen(Vec2 screen) const;

  Engine& engine_;
  std::vector<PointerInput> queue_;
  int activePointer_ = -1;
  bool dragging_ = false;
  Vec2 pressPosition_{};
  Vec2 lastPosition_{};
  ObjectRef pressObject_;
  // The nearest tap and drag handler objects of the pressed object, found at the press.
  ObjectRef tapObject_;
  ObjectRef dragObject_;
  ObjectRef lifted_;
  // The drag handlers that got the drag begin; only they see the rest of that drag.
  std::vector<Ref<Component>> dragHandlers_;
  Ref<Component> focus_;
  // Depth of handler calls under way, and a cancel asked for by one of them.
  int delivering_ = 0;
  bool cancelPending_ = false;
  uint64_t cancels_ = 0;
  bool pressHitNothing_ = false;
};

}  // namespace tb
