/*
 * Prepares the coloring scene at each activation: tutorial overlay, music, a zeroed ad count, a
 * generated grid and closed panels. Settings and navigation come from NextModeController. The
 * overlay's rules live in TutorialOverlay, which holds only the key and the delay, so the scene's
 * `tutorial` object is passed to it on every call.
 */
#include "app/color_shape_handler.h"

#include "platform/scene_object.h"
#include "app/pref_keys.h"
#include "app/picture_choice.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(ColorShapeHandler);

namespace {
constexpr double kMenuLoadWaitSeconds = 0.0;
constexpr double kTutorialSeconds = 5.0;
}  // namespace

ColorShapeHandler::ColorShapeHandler()
    : NextModeController(kMenuLoadWaitSeconds), tutorialOverlay_(keys::kColorTutorialWatched, kTutorialSeconds) {}

void ColorShapeHandler::Describe(TypeBuilder<ColorShapeHandler>& t) {
  using H = ColorShapeHandler;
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
      .Field("opacityButton", &H::opacityButton)
      .Field("grids", &H::grids)
      .Field("gridIndex", &H::gridIndex)
      .Field("bgmusic", &H::bgmusic)
      .Field("tutorial", &H::tutorial);
  DescribeSettingsOps(t);
  DescribeNavigationOps(t);
  t.Op("GridGeneration", &H::GridGeneration)
      .Op("SceneLoad", &H::SceneLoad)
      .Op("SkiptTutorial", &H::SkiptTutorial)
      .Op("SkipTutorialColor", &H::SkipTutorialColor);
}

void ColorShapeHandler::OnEnable() {
  // On a first visit this shows the overlay, stores the key as 1 at once and starts the 5 s hiding
  // routine on this component; on later visits it only hides the overlay.
  tutorialOverlay_.OnOwnerActive(*this, tutorial);
  PlayMusic();
  // Every visit starts the swatch drags' interstitial count afresh.
  Prefs().SetInt(keys::kColorWatchAdIndex, 0);
  HideIfSet(sceneLoadingPanel);
  GridGeneration();
  HideIfSet(settingPanel);
}

void ColorShapeHandler::GridGeneration() { ColorGridGeneration(grids); }

void ColorShapeHandler::SceneLoad() { tb::LoadScene(scenes::kColoring); }

void ColorShapeHandler::SkiptTutorial() { tutorialOverlay_.SkiptTutorial(tutorial); }

// Showing the overlay has already stored 1, so this normally finds the key set and only hides the
// object.
void ColorShapeHandler::SkipTutorialColor() { tutorialOverlay_.SkipTutorialColor(tutorial); }

}  // namespace tb
