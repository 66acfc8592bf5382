#include "modes/volume/volume_changer.h"

#include "app/service_access.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(VolumeChanger);

void VolumeChanger::Start() {
  Slider* s = slider.Get();
  // A scene whose slider does not start at 0 runs VolumeChange here, before the look-ups below;
  // VolumeChange tolerates that by skipping what is not looked up yet.
  if (s) s->SetValue(0.0f);
  SceneObject* sound = myobject.Get();
  objectAudio.Set(sound ? sound->GetComponent<AudioSource>() : nullptr);
  myobjectImage.Set(sound ? sound->GetComponent<Image>() : nullptr);
  if (!objectAudio) LogWarning("VolumeChanger: myobject carries no audio source");
  if (AudioSource* audio = objectAudio.Get()) audio->SetVolume(s ? s->Value() : 0.0f);
}

void VolumeChanger::VolumeChange() {
  if (iswithad) {
    RequestInterstitial();
    iswithad = false;
    if (SceneObject* badge = watchadIMage.Get()) badge->Hide();
  }
  Slider* s = slider.Get();
  if (!s) return;
  const float value = s->Value();
  if (AudioSource* audio = objectAudio.Get()) audio->SetVolume(value);
  if (value == 0.0f) {
    if (Image* picture = myobjectImage.Get()) picture->SetDrawn(true);
    if (SceneObject* c = character.Get()) c->Hide();
  } else if (value > 0.0f) {
    if (Image* picture = myobjectImage.Get()) picture->SetDrawn(false);
    if (SceneObject* c = character.Get()) c->Show();
  }
}

}  // namespace tb
