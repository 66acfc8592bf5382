#pragma once
// A music character in the tray: follows the finger while dragged, lets touches through to the
// slot under it, and returns to its tray spot when the drag ends. A slot that accepts it switches
// this component off and its beat on; clearing the slot switches both back.
#include "platform/assets.h"
#include "platform/component.h"
#include "platform/events.h"
#include "platform/media/audio_source.h"
#include "platform/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"

namespace tb {

class MusicDragable : public Component, public DragHandler {
 public:
  ObjectRef rectTransform;
  Ref<Canvas> canvas;
  Ref<CanvasGroup> canvasGroup;
  int objectID = 0;
  Vec2 originalPosition{};
  Sprite characterSprite;
  Ref<AudioSource> beatAudio;
  AnimationController dragRuntimeAnimatorController;
  ObjectRef adImage;

  void ReturnToOriginalPosition();

  void Awake() override;
  void OnBeginDrag(PointerEvent& e) override;
  void OnDrag(PointerEvent& e) override;
  void OnEndDrag(PointerEvent& e) override;

  static void Describe(TypeBuilder<MusicDragable>& t) {
    t.Field("rectTransform", &MusicDragable::rectTransform)
        .Field("canvas", &MusicDragable::canvas)
        .Field("canvasGroup", &MusicDragable::canvasGroup)
        .Field("objectID", &MusicDragable::objectID)
        .Field("originalPosition", &MusicDragable::originalPosition)
        .Field("characterSprite", &MusicDragable::characterSprite)
        .Field("beatAudio", &MusicDragable::beatAudio)
        .Field("dragRuntimeAnimatorController", &MusicDragable::dragRuntimeAnimatorController)
        .Field("adImage", &MusicDragable::adImage)
        .Op("ReturnToOriginalPosition", &MusicDragable::ReturnToOriginalPosition);
  }
};

}  // namespace tb
