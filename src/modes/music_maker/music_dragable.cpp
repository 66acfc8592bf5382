#include "modes/music_maker/music_dragable.h"

#include "app/service_access.h"
#include "platform/engine.h"
#include "platform/ui/drag_follow.h"

namespace tb {

TB_REGISTER_COMPONENT(MusicDragable);

namespace {
constexpr int kAdMarked = 1;
}  // namespace

void MusicDragable::Awake() {
  rectTransform.Set(&Object());
  originalPosition = Object().Rect().position;
  beatAudio.Set(GetComponent<AudioSource>());
  // The beat belongs to the stage: it only plays while a slot holds this character.
  if (AudioSource* audio = beatAudio.Get()) audio->SetEnabled(false);
  canvasGroup.Set(GetComponent<CanvasGroup>());
}

void MusicDragable::ReturnToOriginalPosition() {
  if (SceneObject* rect = rectTransform.Get()) rect->Rect().position = originalPosition;
}

void MusicDragable::OnBeginDrag(PointerEvent&) {
  // Without the ad service the marker stays, so a later drag that finds the service still asks.
  if (objectID == kAdMarked && AdServiceAlive()) {
    RequestInterstitial();
    objectID = 0;
  }
  if (SceneObject* badge = adImage.Get()) badge->Hide();
  // Touches pass through the dragged character so that the slot under the finger gets the drop.
  if (SceneObject* rect = rectTransform.Get())
    BeginFollow(*rect, canvasGroup.Get(), originalPosition);
  else
    SetDragLook(canvasGroup.Get(), true);
}

void MusicDragable::OnDrag(PointerEvent& e) {
  if (SceneObject* rect = rectTransform.Get()) Follow(*rect, e.delta, DragScale(canvas.Get(), *rect));
}

void MusicDragable::OnEndDrag(PointerEvent&) {
  SetDragLook(canvasGroup.Get(), false);
  ReturnToOriginalPosition();
}

}  // namespace tb
