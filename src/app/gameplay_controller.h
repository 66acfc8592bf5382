#pragma once
// What every gameplay scene's controller shares: the settings panel (background toggle, tint
// levels, music reset, close with an interstitial), the scene's music and the menu-load routine.
// Not a component itself; each controller describes the shared fields in its own order.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/media/audio_source.h"
#include "platform/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace tb {

// The settings panel's music reset empties the stage of the mode that has one. That mode
// registers it at start-up, as components register by name, so that app/ includes no mode.
void RegisterMusicReset(void (*reset)());

class GameplayController : public Component {
 public:
  ObjectRef settingPanel;
  // Carries the Image whose sprite and colour the settings change.
  ObjectRef mainbgpanel;
  ObjectRef sceneLoadingPanel;
  Sprite defaultbg;
  Sprite otherbg;
  Ref<Toggle> bgtoggle;
  ObjectRef toggleoffImage;
  // The alpha of each level sets how opaque the background is drawn.
  std::vector<Color> opacityColors;
  std::vector<std::string> opacityTexts;
  Ref<Text> opacityText;
  Ref<Button> opacityButton;
  // Left empty by the music maker, which has no music of its own.
  Ref<AudioSource> bgmusic;

  void Start() override;

  void EnableSetting();
  void DisableSettingPanel();
  void ChangeBg();
  void ChangeOpacity();
  void ResetMusic();

  int CurrentIndex() const { return currentIndex; }

 protected:
  explicit GameplayController(double menuLoadWaitSeconds) : menuLoadWaitSeconds_(menuLoadWaitSeconds) {}

  // The tint level is private state, but each controller lists it among its fields.
  static constexpr int GameplayController::*CurrentIndexField() { return &GameplayController::currentIndex; }

  template <class C>
  static void DescribeSettingsOps(TypeBuilder<C>& t) {
    t.Op("EnableSetting", &GameplayController::EnableSetting)
        .Op("DisableSettingPanel", &GameplayController::DisableSettingPanel)
        .Op("ChangeBg", &GameplayController::ChangeBg)
        .Op("ChangeOpacity", &GameplayController::ChangeOpacity)
        .Op("ResetMusic", &GameplayController::ResetMusic);
  }

  void PlayMusic();
  Routine LoadMainMenuScene();
  // Shows the loading panel, waits 3 s, optionally requests an interstitial, then starts
  // LoadMainMenuScene.
  Routine LoadingPanelThenMenu(bool requestInterstitial);

 private:
  void UpdateButton();

  // Lost with the scene: every visit starts at level 0.
  int currentIndex = 0;
  double menuLoadWaitSeconds_;
};

}  // namespace tb
