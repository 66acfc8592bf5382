#pragma once
// A stage slot: holds at most one music character, shows its picture and animation, switches
// its beat on, and offers an action bar whose music button mutes and unmutes that beat. A tap or
// OnClickCancel clears it.
//
// Instance names the slot that accepted a character most recently among those that still hold
// one; the settings panel's music reset clears the stage through it, last filled first.
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/events.h"
#include "platform/media/animator.h"
#include "platform/process_state.h"
#include "platform/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace tb {

class MusicDropable : public Component, public DropHandler, public TapHandler {
 public:
  static inline ClassRef<MusicDropable> Instance;

  ObjectRef actionBar;
  std::vector<Sprite> actionBarMusicSprites;
  int currentActionmusicbarspriteIndex = 0;
  Ref<Button> actionBarMusicButton;
  bool filled = false;
  ObjectRef currentChild;
  Ref<Image> dropimageComponent;
  Sprite originalImage;
  Ref<Animator> dropAnimator;
  AnimationController originaldropAnimatorController;

  void OnClickCancel();
  void ActionBarMusic();

  void Awake() override;
  void OnDrop(PointerEvent& e) override;
  void OnTap(PointerEvent& e) override;

  static void Describe(TypeBuilder<MusicDropable>& t) {
    t.Field("actionBar", &MusicDropable::actionBar)
        .Field("actionBarMusicSprites", &MusicDropable::actionBarMusicSprites)
        .Field("currentActionmusicbarspriteIndex", &MusicDropable::currentActionmusicbarspriteIndex)
        .Field("actionBarMusicButton", &MusicDropable::actionBarMusicButton)
        .Field("filled", &MusicDropable::filled)
        .Field("currentChild", &MusicDropable::currentChild)
        .Field("dropimageComponent", &MusicDropable::dropimageComponent)
        .Field("originalImage", &MusicDropable::originalImage)
        .Field("dropAnimator", &MusicDropable::dropAnimator)
        .Field("originaldropAnimatorController", &MusicDropable::originaldropAnimatorController)
        .Op("OnClickCancel", &MusicDropable::OnClickCancel)
        .Op("ActionBarMusic", &MusicDropable::ActionBarMusic);
  }

 private:
  void Clear();
  void ShowMusicButtonLook();
  void RegisterFilled();
  void UnregisterFilled();
};

}  // namespace tb
