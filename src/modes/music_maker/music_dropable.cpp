/*
 * Moves a music character onto a stage slot and back off it. OnDrop copies the character's picture
 * and animation to the slot, starts its beat and enters the slot in a process-wide fill order. A
 * tap or OnClickCancel leads to Clear, which undoes each of these with the looks that Awake saved.
 * Instance follows the fill order, so clearing through it repeatedly empties the slots from newest
 * to oldest.
 */
#include "modes/music_maker/music_dropable.h"

#include <string>

#include "app/gameplay_controller.h"
#include "modes/music_maker/music_dragable.h"
#include "platform/engine.h"
#include "platform/ui/drag_follow.h"
#include "platform/media/audio_source.h"
#include "platform/ui/canvas_group.h"

namespace tb {

TB_REGISTER_COMPONENT(MusicDropable);

namespace {
// Frees one slot per call; clearing moves Instance to the slot filled before it, so a further call
// takes that one.
void ClearTheStage() {
  if (MusicDropable* slot = MusicDropable::Instance.Get()) slot->OnClickCancel();
}
// The comma expression registers the reset during static initialization; the constant exists only
// to make that happen.
[[maybe_unused]] const bool kMusicResetRegistered = (RegisterMusicReset(&ClearTheStage), true);

constexpr int kPlayingLook = 0;
constexpr int kMutedLook = 1;

// Slots of the current process in the order they accepted their characters, oldest first. Slots
// of an unloaded scene stay behind as dead handles and are skipped.
ProcessLocal<std::vector<Ref<MusicDropable>>> fillOrder;

AudioSource* AudioOf(const ObjectRef& character) {
  SceneObject* o = character.Get();
  return o ? o->GetComponent<AudioSource>() : nullptr;
}
}  // namespace

// Saves the slot's empty picture and animation before a drop can replace them; Clear depends on
// both.
void MusicDropable::Awake() {
  ShowMusicButtonLook();
  dropimageComponent.Set(GetComponent<Image>());
  dropAnimator.Set(GetComponent<Animator>());
  if (Image* image = dropimageComponent.Get()) originalImage = image->sprite;
  if (Animator* animator = dropAnimator.Get())
    originaldropAnimatorController = animator->Controller();
  else
    LogWarning("Animator component not found on this object!");
}

void MusicDropable::ShowMusicButtonLook() {
  Button* button = actionBarMusicButton.Get();
  Image* image = button ? button->GetComponent<Image>() : nullptr;
  if (!image) return;
  const int index = currentActionmusicbarspriteIndex;
  // The sign is tested first because a negative index cast to size_t would become huge. With two
  // sprites, 0 and 1 pass and 2 is logged.
  if (index < 0 || static_cast<size_t>(index) >= actionBarMusicSprites.size()) {
    LogError("MusicDropable on \"" + Object().Path() + "\" has no music button look " + std::to_string(index));
    return;
  }
  image->SetSprite(actionBarMusicSprites[static_cast<size_t>(index)]);
}

void MusicDropable::OnDrop(PointerEvent& e) {
  SceneObject* dragged = e.pointerDrag.Get();
  MusicDragable* character = dragged ? dragged->GetComponent<MusicDragable>() : nullptr;
  if (!character) return;
  if (filled) {
    LogInfo("Slot is already filled! Returning the object to its original position.");
    character->ReturnToOriginalPosition();
    return;
  }
  Animator* animator = dropAnimator.Get();
  // A character without its own controller leaves the slot's current animation running.
  if (animator && character->dragRuntimeAnimatorController)
    animator->SetController(character->dragRuntimeAnimatorController);
  if (Image* image = dropimageComponent.Get()) image->SetSprite(character->characterSprite);
  // Sent home here because the drag end that would otherwise do it does not run once the component
  // is off.
  character->ReturnToOriginalPosition();
  // Switched off before its own drag end runs, so the placed character stays dimmed and lets
  // touches through until this slot is cleared.
  character->SetEnabled(false);
  filled = true;
  if (SceneObject* bar = actionBar.Get()) bar->Show();
  currentChild.Set(dragged);
  if (AudioSource* beat = dragged->GetComponent<AudioSource>()) beat->SetEnabled(true);
  RegisterFilled();
}

void MusicDropable::OnTap(PointerEvent&) { Clear(); }

void MusicDropable::OnClickCancel() { Clear(); }

void MusicDropable::Clear() {
  // A held character whose object was destroyed still counts as held, so the slot can be freed.
  if (!currentChild.WasSet()) return;
  // OnDrop starts the beat without touching this index, so a mute left over from this character
  // would show the wrong look for the next.
  currentActionmusicbarspriteIndex = kPlayingLook;
  ShowMusicButtonLook();
  filled = false;
  if (SceneObject* bar = actionBar.Get()) bar->Hide();
  if (originalImage) {
    LogInfo("Sprite is not null");
    if (Image* image = dropimageComponent.Get()) image->SetSprite(originalImage);
  } else {
    LogInfo("Sprite is null");
  }
  Animator* animator = dropAnimator.Get();
  if (originaldropAnimatorController && animator) {
    animator->SetController(originaldropAnimatorController);
  } else {
    LogInfo("Idle animation controller is null! Keeping the current animation.");
  }
  SceneObject* child = currentChild.Get();
  MusicDragable* character = child ? child->GetComponent<MusicDragable>() : nullptr;
  if (character) {
    LogInfo("script is not null");
    character->SetEnabled(true);
    // Undoes the dimming and touch pass-through from the drag, which stayed on while the slot held
    // the character.
    SetDragLook(child->GetComponent<CanvasGroup>(), false);
    if (AudioSource* beat = child->GetComponent<AudioSource>()) beat->SetEnabled(false);
  } else {
    LogInfo("script is null");
  }
  // Emptied only after the character was restored through it; from here a second Clear returns at
  // once.
  currentChild.Reset();
  UnregisterFilled();
}

// The look index doubles as the mute state: 0 switches the beat off and becomes 1, 1 switches it
// on and becomes 0, and other values change nothing.
void MusicDropable::ActionBarMusic() {
  if (currentActionmusicbarspriteIndex == kPlayingLook) {
    currentActionmusicbarspriteIndex = kMutedLook;
    ShowMusicButtonLook();
    if (AudioSource* beat = AudioOf(currentChild)) beat->SetEnabled(false);
  } else if (currentActionmusicbarspriteIndex == kMutedLook) {
    currentActionmusicbarspriteIndex = kPlayingLook;
    ShowMusicButtonLook();
    // Enabling restarts the clip from its beginning: an unmute starts the beat anew.
    if (AudioSource* beat = AudioOf(currentChild)) beat->SetEnabled(true);
  }
}

void MusicDropable::RegisterFilled() {
  std::vector<Ref<MusicDropable>>& order = *fillOrder;
  // Dropping an earlier entry of this slot along with dead handles keeps it listed once, at the
  // newest end.
  std::erase_if(order, [this](const Ref<MusicDropable>& s) { return !s || s.Get() == this; });
  order.emplace_back(this);
  Instance.Set(this);
}

void MusicDropable::UnregisterFilled() {
  std::vector<Ref<MusicDropable>>& order = *fillOrder;
  std::erase_if(order, [this](const Ref<MusicDropable>& s) { return !s || s.Get() == this || !s->filled; });
  // Clearing an older slot leaves Instance alone. With A, B, C filled in that order, clearing A
  // keeps C; clearing C then makes B the Instance.
  if (Instance.Get() && Instance.Get() != this) return;
  if (order.empty())
    Instance.Reset();
  else
    Instance.Set(order.back().Get());
}

}  // namespace tb
