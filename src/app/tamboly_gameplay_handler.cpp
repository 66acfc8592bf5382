/*
 * Gives the music maker's stages their menu wait and their table of scene fields and operations;
 * the behaviour behind both is inherited.
 */
#include "app/tamboly_gameplay_handler.h"

namespace tb {

TB_REGISTER_COMPONENT(TambolyGameplayHandler);

namespace {
// Lets the stage's loading panel be seen before the menu replaces it.
constexpr double kMenuLoadWaitSeconds = 0.5;
}  // namespace

// GameplayHome starts the menu load after 3.0 seconds, so this wait brings it to about 3.5;
// BackToHome has only the 0.5.
TambolyGameplayHandler::TambolyGameplayHandler() : NextModeController(kMenuLoadWaitSeconds) {}

void TambolyGameplayHandler::Describe(TypeBuilder<TambolyGameplayHandler>& t) {
  using H = TambolyGameplayHandler;
  t.Field("settingPanel", &H::settingPanel)
      .Field("mainbgpanel", &H::mainbgpanel)
      .Field("sceneLoadingPanel", &H::sceneLoadingPanel)
      .Field("defaultbg", &H::defaultbg)
      .Field("otherbg", &H::otherbg)
      .Field("bgtoggle", &H::bgtoggle)
      .Field("toggleoffImage", &H::toggleoffImage)
      .Field("opacityColors", &H::opacityColors)
      .Field("opacityTexts", &H::opacityTexts)
      .Field("opacityText", &H::opacityText)
      .Field("currentIndex", CurrentIndexField())
      .Field("opacityButton", &H::opacityButton);
  // Settings and navigation operations are described by the base classes that implement them.
  DescribeSettingsOps(t);
  DescribeNavigationOps(t);
}

}  // namespace tb
