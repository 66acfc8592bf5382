/*
 * Guards a settings panel behind a long press and a shape sequence, then writes the choices made
 * there to the preferences. A press starts a timed hold, a completed hold opens the gate, and
 * right taps advance gateStep until PassGate opens the corner with the stored values. The setters
 * store first, then update their field and redraw through Refresh. The counters presses_ and
 * gates_ tell a waiting routine that the press or gate it was started for is over.
 */
#include "app/grownups_corner.h"

#include <cmath>
#include <string>

#include "ads/consent.h"
#include "app/forget_this_device.h"
#include "app/grownups_settings.h"
#include "app/pref_keys.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(GrownUpsCorner);

namespace {

constexpr int kGateLength = 3;

void ShowChoice(const std::vector<Ref<Image>>& choice, bool yes, Color chosen, Color plain) {
  // Index 1 is the yes image. With yes false, index 0 gives false == false and takes the chosen
  // colour, while index 1 takes the plain one.
  for (size_t i = 0; i < choice.size(); ++i)
    if (Image* image = choice[i].Get()) image->SetColor((i == 1) == yes ? chosen : plain);
}

bool Within(const SceneObject* object, const SceneObject& ancestor) {
  // The walk starts at the object itself, so the ancestor counts as within itself; a null object
  // gives false.
  for (; object; object = object->Parent())
    if (object == &ancestor) return true;
  return false;
}

}  // namespace

void GrownUpsCorner::Describe(TypeBuilder<GrownUpsCorner>& t) {
  t.Field("gatePanel", &GrownUpsCorner::gatePanel)
      .Field("gatePrompt", &GrownUpsCorner::gatePrompt)
      .Field("gateSprites", &GrownUpsCorner::gateSprites)
      .Field("holdSeconds", &GrownUpsCorner::holdSeconds)
      .Field("gateSeconds", &GrownUpsCorner::gateSeconds)
      .Field("cornerPanel", &GrownUpsCorner::cornerPanel)
      .Field("forgetConfirm", &GrownUpsCorner::forgetConfirm)
      .Field("consentChoice", &GrownUpsCorner::consentChoice)
      .Field("relaxedChoice", &GrownUpsCorner::relaxedChoice)
      .Field("effectsChoice", &GrownUpsCorner::effectsChoice)
      .Field("chosenColor", &GrownUpsCorner::chosenColor)
      .Field("plainColor", &GrownUpsCorner::plainColor)
      .Field("effectsVolumeSlider", &GrownUpsCorner::effectsVolumeSlider)
      .Field("musicVolumeSlider", &GrownUpsCorner::musicVolumeSlider)
      .Field("versionText", &GrownUpsCorner::versionText)
      .Field("open", &GrownUpsCorner::open)
      .Field("gateStep", &GrownUpsCorner::gateStep)
      .Field("relaxed", &GrownUpsCorner::relaxed)
      .Field("effects", &GrownUpsCorner::effects)
      .Field("effectsVolume", &GrownUpsCorner::effectsVolume)
      .Field("musicVolume", &GrownUpsCorner::musicVolume)
      .Field("consent", &GrownUpsCorner::consent)
      .Op("PassGate", &GrownUpsCorner::PassGate)
      .Op("GateTap", &GrownUpsCorner::GateTap)
      .Op("Close", &GrownUpsCorner::Close)
      .Op("SetConsent", &GrownUpsCorner::SetConsent)
      .Op("SetRelaxed", &GrownUpsCorner::SetRelaxed)
      .Op("SetEffects", &GrownUpsCorner::SetEffects)
      .Op("SetEffectsVolume", &GrownUpsCorner::SetEffectsVolume)
      .Op("SetMusicVolume", &GrownUpsCorner::SetMusicVolume)
      .Op("AskForget", &GrownUpsCorner::AskForget)
      .Op("CancelForget", &GrownUpsCorner::CancelForget)
      .Op("ForgetDevice", &GrownUpsCorner::ForgetDevice)
      .Op("EffectsVolumeMoved", &GrownUpsCorner::EffectsVolumeMoved)
      .Op("MusicVolumeMoved", &GrownUpsCorner::MusicVolumeMoved);
}

void GrownUpsCorner::OnPointerDown(PointerEvent&) {
  // Each press gets its own number. Press 1 followed by a release leaves the counter at 2, so the
  // first hold fails even if a second press is down when its wait ends.
  ++presses_;
  StartRoutine(Hold(presses_));
}

// A release on the lock ends the hold it belonged to.
void GrownUpsCorner::OnTap(PointerEvent&) { ++presses_; }

void GrownUpsCorner::OnBeginDrag(PointerEvent&) { ++presses_; }

void GrownUpsCorner::OnDisable() {
  // Leaving the pre-menu panel closes everything; the gate must be passed again.
  open = false;
  // With -1, GateShowing is false, so later shape taps are ignored.
  gateStep = -1;
  HideIfSet(gatePanel);
  HideIfSet(cornerPanel);
  HideIfSet(forgetConfirm);
}

Routine GrownUpsCorner::Hold(int press) {
  co_await Wait(holdSeconds);
  const EventSystem& events = GetEngine().Events();
  // The number proves that no release, drag or new press came in between; the event system must
  // also still report an undragged press on the lock or one of its children.
  const bool held = press == presses_ && events.Pressed() && !events.Dragging() && Within(events.PressedObject(), Object());
  if (held && !open) OpenGate();
}

void GrownUpsCorner::OpenGate() {
  // Three different shapes of the four, in a random order.
  std::vector<int> shapes;
  const int count = static_cast<int>(gateSprites.size());
  for (int i = 0; i < count; ++i) shapes.push_back(i);
  gateOrder_.clear();
  // Fewer than three sprites give a shorter order. With none the order is empty, and the first tap
  // closes the gate.
  for (int i = 0; i < kGateLength && !shapes.empty(); ++i) {
    // k indexes shapes, so it must stay below the size. Drawing k = 1 from 0, 1, 2, 3 picks shape
    // 1 and leaves 0, 2, 3, so no shape comes up twice.
    const int k = RandomRange(0, static_cast<int>(shapes.size()));
    gateOrder_.push_back(shapes[static_cast<size_t>(k)]);
    shapes.erase(shapes.begin() + k);
  }
  for (size_t i = 0; i < gatePrompt.size(); ++i)
    if (Image* image = gatePrompt[i].Get(); image && i < gateOrder_.size())
      image->SetSprite(gateSprites[static_cast<size_t>(gateOrder_[i])]);
  gateStep = 0;
  ShowIfSet(gatePanel);
  // The new number disarms older timers. If gate 1 closes after 5 s and gate 2 opens at 10 s, the
  // timer of gate 1 ends at 20 s, sees 1 against 2 and leaves gate 2 open.
  StartRoutine(GateTimeout(++gates_));
}

Routine GrownUpsCorner::GateTimeout(int gate) {
  co_await Wait(gateSeconds);
  if (gate == gates_ && GateShowing()) CloseGate();
}

void GrownUpsCorner::CloseGate() {
  gateStep = -1;
  HideIfSet(gatePanel);
}

void GrownUpsCorner::GateTap(int shape) {
  if (!GateShowing()) return;
  // The bounds check comes first, so gateOrder_ is never indexed past its end. A wrong tap costs
  // the whole gate: the next one needs a new hold and draws a new order.
  if (static_cast<size_t>(gateStep) >= gateOrder_.size() || shape != gateOrder_[static_cast<size_t>(gateStep)]) {
    CloseGate();
    return;
  }
  // With three shapes, the third right tap raises gateStep from 2 to 3, which matches the size and
  // passes the gate.
  if (++gateStep == static_cast<int>(gateOrder_.size())) PassGate();
}

void GrownUpsCorner::PassGate() {
  CloseGate();
  open = true;
  // The fields are only copies for display, so they are read again on every opening. ForgetDevice
  // relies on this to show the values left after the deletion.
  const GrownUpsSettings s = ReadGrownUpsSettings();
  relaxed = s.relaxed;
  effects = s.effects;
  effectsVolume = s.effectsVolume;
  musicVolume = s.musicVolume;
  consent = AdConsentGiven() ? 1 : 0;
  if (Text* version = versionText.Get()) version->SetText(std::string("Version ") + TINYBAND_VERSION);
  HideIfSet(forgetConfirm);
  ShowIfSet(cornerPanel);
  Refresh();
}

void GrownUpsCorner::Close() {
  if (!open) return;
  open = false;
  HideIfSet(forgetConfirm);
  HideIfSet(cornerPanel);
}

void GrownUpsCorner::Refresh() {
  ShowChoice(consentChoice, consent == 1, chosenColor, plainColor);
  ShowChoice(relaxedChoice, relaxed, chosenColor, plainColor);
  ShowChoice(effectsChoice, effects, chosenColor, plainColor);
  // Moving the slider without notifying keeps this redraw from calling back into the volume
  // setters, which would store and refresh again.
  if (Slider* s = effectsVolumeSlider.Get()) s->SetValueWithoutNotify(static_cast<float>(effectsVolume));
  if (Slider* s = musicVolumeSlider.Get()) s->SetValueWithoutNotify(static_cast<float>(musicVolume));
}

bool GrownUpsCorner::Store(const char* key, int value, int high) {
  // The upper bound is inclusive: 1 for the switches, 100 for the volumes.
  if (!open || value < 0 || value > high) return false;
  Prefs().SetInt(key, value);
  return true;
}

void GrownUpsCorner::SetConsent(int value) {
  // Repeats Store's checks because the consent is written by SetAdConsent and does not pass
  // through Store.
  if (!open || (value != 0 && value != 1)) return;
  // Stores "ConsentAd" and tells the ad SDK at once.
  SetAdConsent(value == 1);
  consent = value;
  Refresh();
}

void GrownUpsCorner::SetRelaxed(int value) {
  // A refused value leaves both the key and the field as they were.
  if (!Store(keys::kGrownupsRelaxed, value, 1)) return;
  relaxed = value == 1;
  Refresh();
}

void GrownUpsCorner::SetEffects(int value) {
  if (!Store(keys::kGrownupsEffects, value, 1)) return;
  effects = value == 1;
  // Must follow Store, because it reads the switch from the preferences and not from this
  // component's field.
  ApplyGrownUpsAudio();
  Refresh();
}

void GrownUpsCorner::SetEffectsVolume(int value) {
  if (!Store(keys::kGrownupsEffectsVolume, value, 100)) return;
  effectsVolume = value;
  ApplyGrownUpsAudio();
  Refresh();
}

void GrownUpsCorner::SetMusicVolume(int value) {
  if (!Store(keys::kGrownupsMusicVolume, value, 100)) return;
  musicVolume = value;
  ApplyGrownUpsAudio();
  Refresh();
}

void GrownUpsCorner::EffectsVolumeMoved() {
  // Rounds to the nearest whole number, so 49.6 is stored as 50. The range check is left to the
  // setter.
  if (const Slider* s = effectsVolumeSlider.Get()) SetEffectsVolume(static_cast<int>(std::lround(s->Value())));
}

void GrownUpsCorner::MusicVolumeMoved() {
  if (const Slider* s = musicVolumeSlider.Get()) SetMusicVolume(static_cast<int>(std::lround(s->Value())));
}

void GrownUpsCorner::AskForget() {
  if (open) ShowIfSet(forgetConfirm);
}

void GrownUpsCorner::CancelForget() { HideIfSet(forgetConfirm); }

void GrownUpsCorner::ForgetDevice() {
  if (!open) return;
  ForgetThisDevice();
  // The forgotten settings read as their defaults again.
  ApplyGrownUpsAudio();
  HideIfSet(forgetConfirm);
  // Runs the opening steps again, so the corner stays open and its choices and sliders are redrawn
  // from the preferences.
  PassGate();
}

}  // namespace tb
