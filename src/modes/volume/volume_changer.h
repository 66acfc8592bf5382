#pragma once
// One character of the volume changer scene: its slider sets the loudness of its sound; at 0 the
// character is shown as a picture, above 0 by its own character object. An ad-marked slider
// requests one interstitial at its first change.
#include "platform/component.h"
#include "platform/media/audio_source.h"
#include "platform/registry.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace tb {

class VolumeChanger : public Component {
 public:
  Ref<Slider> slider;
  // Carries the character's sound and its picture.
  ObjectRef myobject;
  Ref<AudioSource> objectAudio;
  Ref<Image> myobjectImage;
  ObjectRef character;
  bool iswithad = false;
  ObjectRef watchadIMage;

  void Start() override;
  void VolumeChange();

  static void Describe(TypeBuilder<VolumeChanger>& t) {
    t.Field("slider", &VolumeChanger::slider)
        .Field("myobject", &VolumeChanger::myobject)
        .Field("objectAudio", &VolumeChanger::objectAudio)
        .Field("myobjectImage", &VolumeChanger::myobjectImage)
        .Field("character", &VolumeChanger::character)
        .Field("iswithad", &VolumeChanger::iswithad)
        .Field("watchadIMage", &VolumeChanger::watchadIMage)
        .Op("VolumeChange", &VolumeChanger::VolumeChange);
  }
};

}  // namespace tb
