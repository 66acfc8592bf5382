#pragma once
// The first scene's sequencer: the one-time consent panel, then the loading panel, an app-open
// ad request and the main menu.
#include "platform/component.h"
#include "platform/media/audio_source.h"
#include "platform/registry.h"

namespace tb {

class MusicPreSplash : public Component {
 public:
  ObjectRef loadingPanel;
  ObjectRef consentsPanel;
  Ref<AudioSource> bgMusic;

  void OnEnable() override;
  void Start() override;

  void Consent1Load();
  void OkButton();

  static void Describe(TypeBuilder<MusicPreSplash>& t);

 private:
  Routine LoadScene();
};

}  // namespace tb
