/*
 * Runs the memory scene on top of the shared gameplay controller: it starts the music, sets up a
 * round with a random grid and handles the return to the menu. Both ways home show the loading
 * panel first and share one base routine, told by a flag whether to request an interstitial.
 */
#include "app/music_memory_game_handler.h"

#include "platform/scene_object.h"
#include "app/grid_generation.h"

namespace tb {

TB_REGISTER_COMPONENT(MusicMemoryGameHandler);

namespace {
// Adds nothing to the loading panel's 3 s, which is then the whole planned delay on both ways
// home.
constexpr double kMemoryMenuLoadWaitSeconds = 0.0;
}  // namespace

MusicMemoryGameHandler::MusicMemoryGameHandler() : GameplayController(kMemoryMenuLoadWaitSeconds) {}

void MusicMemoryGameHandler::Describe(TypeBuilder<MusicMemoryGameHandler>& t) {
  using H = MusicMemoryGameHandler;
  t.Field("sceneLoadingPanel", &H::sceneLoadingPanel)
      .Field("settingPanel", &H::settingPanel)
      .Field("mainbgpanel", &H::mainbgpanel)
      .Field("losepanel", &H::losepanel)
      .Field("winpanel", &H::winpanel)
      .Field("defaultbg", &H::defaultbg)
      .Field("otherbg", &H::otherbg)
      .Field("bgtoggle", &H::bgtoggle)
      .Field("toggleoffImage", &H::toggleoffImage)
      .Field("opacityColors", &H::opacityColors)
      .Field("opacityTexts", &H::opacityTexts)
      .Field("opacityText", &H::opacityText)
      .Field("currentIndex", CurrentIndexField())
      .Field("grids", &H::grids)
      .Field("gridIndex", &H::gridIndex)
      .Field("bgmusic", &H::bgmusic)
      .Field("opacityButton", &H::opacityButton);
  DescribeSettingsOps(t);
  t.Op("GridGeneration", &H::GridGeneration).Op("GameplayHome", &H::GameplayHome).Op("BackToHome", &H::BackToHome);
}

void MusicMemoryGameHandler::OnEnable() {
  HideIfSet(sceneLoadingPanel);
  PlayMusic();
  // Runs on every enable, so each one hides the result panels and draws a grid afresh.
  GridGeneration();
  HideIfSet(settingPanel);
}

// Also registered as an operation, so a new round can be started without reloading the scene.
void MusicMemoryGameHandler::GridGeneration() { MemoryGridGeneration(grids, winpanel, losepanel); }

void MusicMemoryGameHandler::GameplayHome() { StartRoutine(SceneLoader()); }

void MusicMemoryGameHandler::BackToHome() { StartRoutine(SceneLoader1()); }

// Not a coroutine itself: it passes on the base's routine for StartRoutine to run.
Routine MusicMemoryGameHandler::SceneLoader() { return LoadingPanelThenMenu(true); }

// Back differs from home only in skipping the interstitial.
Routine MusicMemoryGameHandler::SceneLoader1() { return LoadingPanelThenMenu(false); }

}  // namespace tb
