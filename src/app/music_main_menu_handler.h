#pragma once
// The main menu: switches between its panels, stores the chosen mode and routes into the mode's
// scene (for the music maker, through the portrait/landscape choice).
#include "platform/component.h"
#include "platform/media/audio_source.h"
#include "platform/registry.h"

namespace tb {

class MusicMainMenuHandler : public Component {
 public:
  ObjectRef premenupanel;
  ObjectRef mainmenuPanel;
  ObjectRef resolutionSelectionPanel;
  ObjectRef sceneLoadingPanele;
  Ref<AudioSource> bgMusic;

  void OnEnable() override;

  void EnableMainMenuPanel();
  void MenuSelection(int num);
  void PortraitResolution();
  void LandscapeResolution();
  void DisableResolutionPanel();

  static void Describe(TypeBuilder<MusicMainMenuHandler>& t);

 private:
  Routine DelayMenu(int num);
  Routine DelayPortrait();
  Routine DelayLandscape();
};

}  // namespace tb
