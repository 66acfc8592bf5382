#pragma once
// The grown-ups' corner of the main menu: the lock of the pre-menu panel opens it after a
// parental gate (hold the lock for `holdSeconds`, then tap the three shapes shown, in the order
// shown; a wrong tap closes the gate). The corner holds the ad consent, "forget this device",
// relaxed play, the sound-effects switch and volume, the music volume, the version and a note of
// what the game records. Its settings live in preference keys of their own (grownups_settings.h).
// The component sits on the lock; its operations do nothing while the corner is closed.
#include <vector>

#include "platform/component.h"
#include "platform/events.h"
#include "platform/registry.h"
#include "platform/routine.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace tb {

class GrownUpsCorner : public Component, public PressHandler, public TapHandler, public DragHandler {
 public:
  // The gate: the three shapes to copy and the four shape buttons, bound to GateTap(0..3).
  ObjectRef gatePanel;
  std::vector<Ref<Image>> gatePrompt;
  std::vector<Sprite> gateSprites;
  double holdSeconds = 3.0;
  // Seconds the gate waits for its three taps before it closes by itself.
  double gateSeconds = 20.0;

  ObjectRef cornerPanel;
  ObjectRef forgetConfirm;
  // Pairs of choice buttons' images, [no, yes]: the current choice is drawn in `chosenColor`.
  std::vector<Ref<Image>> consentChoice;
  std::vector<Ref<Image>> relaxedChoice;
  std::vector<Ref<Image>> effectsChoice;
  Color chosenColor{1.0f, 0.8f, 0.3f, 1.0f};
  Color plainColor{1.0f, 1.0f, 1.0f, 1.0f};
  Ref<Slider> effectsVolumeSlider;
  Ref<Slider> musicVolumeSlider;
  Ref<Text> versionText;

  void OnPointerDown(PointerEvent& e) override;
  void OnTap(PointerEvent& e) override;
  // A finger that slides off the lock ends its hold.
  void OnBeginDrag(PointerEvent& e) override;
  void OnDrag(PointerEvent&) override {}
  void OnEndDrag(PointerEvent&) override {}
  void OnDisable() override;

  // A script's way through the gate; the corner opens.
  void PassGate();
  void GateTap(int shape);
  void Close();
  void SetConsent(int value);
  void SetRelaxed(int value);
  void SetEffects(int value);
  void SetEffectsVolume(int value);
  void SetMusicVolume(int value);
  // Asks for the confirmation; ForgetDevice is the confirmation's yes.
  void AskForget();
  void CancelForget();
  void ForgetDevice();
  // Slider bindings: the sliders run from 0 to 100.
  void EffectsVolumeMoved();
  void MusicVolumeMoved();

  bool IsOpen() const { return open; }
  bool GateShowing() const { return gateStep >= 0; }
  const std::vector<int>& GateOrder() const { return gateOrder_; }

  static void Describe(TypeBuilder<GrownUpsCorner>& t);

 private:
  Routine Hold(int press);
  Routine GateTimeout(int gate);
  void OpenGate();
  void CloseGate();
  void Refresh();
  // Writes a setting's key; false (nothing written) while the corner is closed or out of 0..high.
  bool Store(const char* key, int value, int high);

  bool open = false;
  // -1 while the gate is closed; else how many shapes have been tapped right.
  int gateStep = -1;
  bool relaxed = false;
  bool effects = true;
  int effectsVolume = 100;
  int musicVolume = 100;
  int consent = 0;
  std::vector<int> gateOrder_;
  // Counts presses and releases of the lock, so a hold is one press kept down the whole time.
  int presses_ = 0;
  int gates_ = 0;
};

}  // namespace tb
