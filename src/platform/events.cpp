#include "platform/events.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/media/sound_effects.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_math.h"

namespace tb {

namespace {

bool IsRaycastTarget(const SceneObject& o) {
  for (const auto& c : o.Components()) {
    if (!c->Enabled()) continue;
    if (const auto* image = dynamic_cast<const Image*>(c.get()); image && image->raycastTarget) return true;
    if (dynamic_cast<const InputField*>(c.get())) return true;
  }
  return false;
}

bool LetsTouchesThrough(const SceneObject& o) {
  for (const auto& c : o.Components())
    if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get()); group && group->Enabled() && !group->blocksRaycasts)
      return true;
  return false;
}

// Visits children last-drawn first, so the first hit is the topmost one.
SceneObject* RaycastUnder(SceneObject& o, const RectPlacement& placed, Vec2 screen) {
  const auto& children = o.Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    SceneObject& child = **it;
    if (!child.Shown() || child.IsDestroyed() || LetsTouchesThrough(child)) continue;
    const bool target = IsRaycastTarget(child);
    if (!target && child.Children().empty()) continue;
    const RectPlacement childPlaced = placed.PlaceChild(child);
    if (SceneObject* hit = RaycastUnder(child, childPlaced, screen)) return hit;
    if (target && childPlaced.ContainsScreen(screen)) return &child;
  }
  return nullptr;
}

template <class H>
bool HasEnabledHandler(const SceneObject& o) {
  for (const auto& c : o.Components())
    if (c->Enabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

// The hit object itself or its nearest parent with a switched-on handler of kind H.
template <class H>
SceneObject* NearestHandlerObject(SceneObject* from) {
  for (SceneObject* o = from; o; o = o->Parent())
    if (HasEnabledHandler<H>(*o)) return o;
  return nullptr;
}

template <class H>
std::vector<Ref<Component>> EnabledHandlers(const SceneObject& o) {
  std::vector<Ref<Component>> out;
  for (const auto& c : o.Components())
    if (c->Enabled() && dynamic_cast<H*>(c.get())) out.emplace_back(c.get());
  return out;
}

Vec2 UpDelta(Vec2 from, Vec2 to) { return {to.x - from.x, from.y - to.y}; }

}  // namespace

// Calls each handler that is still switched on and active when its turn comes; an earlier handler
// may have switched a later one off. After a cancel asked for by one of them, the rest get nothing.
template <class H, class Call>
void EventSystem::Deliver(const std::vector<Ref<Component>>& handlers, const char* what, Call call) {
  // A copy: a cancel clears the drag handlers this may be iterating.
  const std::vector<Ref<Component>> snapshot = handlers;
  ++delivering_;
  for (const Ref<Component>& ref : snapshot) {
    if (cancelPending_) break;
    Component* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    H* handler = dynamic_cast<H*>(c);
    engine_.Guard(c, what, [&] { call(*handler); });
  }
  --delivering_;
}

void EventSystem::Queue(PointerInput input) {
  if (engine_.Paused()) return;
  queue_.push_back(input);
}

void EventSystem::Dispatch() {
  if (queue_.empty()) return;
  std::vector<PointerInput> batch;
  batch.swap(queue_);
  for (const PointerInput& in : batch) {
    if (engine_.Paused()) break;
    Handle(in);
  }
  // The emptied buffer takes the next frame's inputs, so a steady stream allocates nothing.
  batch.clear();
  if (queue_.empty()) queue_.swap(batch);
}

void EventSystem::CancelGesture() {
  queue_.clear();
  if (activePointer_ < 0) return;
  if (delivering_ > 0) {
    cancelPending_ = true;
    return;
  }
  FinishCancel();
}

void EventSystem::FinishCancel() {
  cancelPending_ = false;
  if (activePointer_ < 0) return;
  ++cancels_;
  const bool wasDragging = dragging_;
  PointerEvent e = MakeEvent(lastPosition_, {});
  std::vector<Ref<Component>> handlers = dragHandlers_;
  Reset();
  if (wasDragging) Deliver<DragHandler>(handlers, "OnEndDrag", [&](DragHandler& h) { h.OnEndDrag(e); });
}

bool EventSystem::OnScreen(Vec2 p) const {
  const ScreenService& s = engine_.Screen();
  return p.x >= 0.0f && p.y >= 0.0f && p.x <= static_cast<float>(s.Width()) && p.y <= static_cast<float>(s.Height());
}

SceneObject* EventSystem::Raycast(Vec2 screen) const {
  if (!OnScreen(screen)) return nullptr;
  for (SceneObject* root : {&engine_.PersistentRoot(), &engine_.SceneRoot()}) {
    if (!root->ActiveInHierarchy()) continue;
    if (SceneObject* hit = RaycastUnder(*root, PlaceScreen(*root), screen)) return hit;
  }
  return nullptr;
}

Component* EventSystem::Focus() const {
  Component* c = focus_.Get();
  return c && c->IsActiveAndEnabled() ? c : nullptr;
}

void EventSystem::SetFocus(Component* component) { focus_.Set(component); }

void EventSystem::ClearFocus(const Component* component) {
  if (focus_.Raw() == component) focus_.Reset();
}

PointerEvent EventSystem::MakeEvent(Vec2 position, Vec2 delta) const {
  PointerEvent e;
  e.position = position;
  e.delta = delta;
  e.pressed = pressObject_;
  e.pointerDrag = dragging_ ? dragObject_ : ObjectRef{};
  e.pointer = activePointer_;
  return e;
}

void EventSystem::Handle(const PointerInput& in) {
  if (activePointer_ >= 0 && in.pointer != activePointer_) return;
  switch (in.action) {
    case PointerAction::Down:
      // A press of the pointer that is already down means its release was lost: that gesture
      // ends as a cancel, with no drop where it was last seen.
      if (activePointer_ >= 0) CancelGesture();
      Press(in);
      break;
    case PointerAction::Move:
      if (activePointer_ >= 0) Move(in);
      break;
    case PointerAction::Up:
      if (activePointer_ >= 0) Release(in.position);
      break;
  }
}

void EventSystem::Press(const PointerInput& in) {
  // Off the screen nothing can be touched; the pointer's later moves and release are ignored too.
  if (!OnScreen(in.position)) return;
  activePointer_ = in.pointer;
  pressPosition_ = in.position;
  lastPosition_ = in.position;
  dragging_ = false;
  dragHandlers_.clear();
  SceneObject* hit = Raycast(in.position);
  pressObject_.Set(hit);
  tapObject_.Set(NearestHandlerObject<TapHandler>(hit));
  dragObject_.Set(NearestHandlerObject<DragHandler>(hit));

  if (Component* focused = Focus()) {
    bool inside = false;
    for (SceneObject* o = hit; o && !inside; o = o->Parent()) inside = (o == &focused->Object());
    if (!inside) focus_.Reset();
  }

  SceneObject* pressTarget = NearestHandlerObject<PressHandler>(hit);
  pressHitNothing_ = !tapObject_.Get() && !dragObject_.Get() && !pressTarget;
  if (!pressTarget) return;
  PointerEvent e = MakeEvent(in.position, {});
  e.hovered.Set(hit);
  Deliver<PressHandler>(EnabledHandlers<PressHandler>(*pressTarget), "OnPointerDown",
                        [&](PressHandler& h) { h.OnPointerDown(e); });
  if (cancelPending_) FinishCancel();
}

void EventSystem::Move(const PointerInput& in) {
  const Vec2 delta = UpDelta(lastPosition_, in.position);
  if (!dragging_) {
    const Vec2 moved = in.position - pressPosition_;
    if (std::hypot(moved.x, moved.y) <= dragThreshold) return;
    SceneObject* target = dragObject_.Get();
    if (!target || !target->ActiveInHierarchy()) return;
    std::vector<Ref<Component>> handlers = EnabledHandlers<DragHandler>(*target);
    // A drag handler switched off since the press: the gesture stays a tap.
    if (handlers.empty()) return;
    dragging_ = true;
    dragHandlers_ = std::move(handlers);
    lastPosition_ = in.position;
    PointerEvent e = MakeEvent(in.position, delta);
    e.hovered.Set(Raycast(in.position));
    Deliver<DragHandler>(dragHandlers_, "OnBeginDrag", [&](DragHandler& h) { h.OnBeginDrag(e); });
    Deliver<DragHandler>(dragHandlers_, "OnDrag", [&](DragHandler& h) { h.OnDrag(e); });
    if (cancelPending_) FinishCancel();
    return;
  }
  if (in.position == lastPosition_) return;
  lastPosition_ = in.position;
  PointerEvent e = MakeEvent(in.position, delta);
  e.hovered.Set(Raycast(in.position));
  Deliver<DragHandler>(dragHandlers_, "OnDrag", [&](DragHandler& h) { h.OnDrag(e); });
  if (cancelPending_) FinishCancel();
}

void EventSystem::Release(Vec2 position) {
  SceneObject* hit = Raycast(position);
  PointerEvent e = MakeEvent(position, UpDelta(lastPosition_, position));
  e.hovered.Set(hit);
  if (dragging_) {
    // A dragged object destroyed mid-drag has nothing left to drop.
    if (dragObject_.Get()) {
      if (SceneObject* dropTarget = NearestHandlerObject<DropHandler>(hit))
        Deliver<DropHandler>(EnabledHandlers<DropHandler>(*dropTarget), "OnDrop",
                             [&](DropHandler& h) { h.OnDrop(e); });
    }
    // A cancel asked for by a drop handler ends the drag just as the release does.
    cancelPending_ = false;
    std::vector<Ref<Component>> handlers = dragHandlers_;
    Reset();
    Deliver<DragHandler>(handlers, "OnEndDrag", [&](DragHandler& h) { h.OnEndDrag(e); });
    return;
  }
  SceneObject* tapTarget = NearestHandlerObject<TapHandler>(hit);
  const bool samePlace = tapTarget && tapTarget == tapObject_.Get();
  const bool missed = pressHitNothing_ && !tapTarget;
  Reset();
  if (samePlace)
    Deliver<TapHandler>(EnabledHandlers<TapHandler>(*tapTarget), "OnTap", [&](TapHandler& h) { h.OnTap(e); });
  // A tap that touched nothing interactive still answers, with the game's light tick.
  if (missed) SoundEffects::Of(engine_).Play(kMissedTapSound, hit ? hit->Path() : std::string("screen"));
}

void EventSystem::Reset() {
  activePointer_ = -1;
  dragging_ = false;
  pressObject_.Reset();
  tapObject_.Reset();
  dragObject_.Reset();
  lifted_.Reset();
  dragHandlers_.clear();
  pressHitNothing_ = false;
}

}  // namespace tb
