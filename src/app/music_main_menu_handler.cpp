/*
 * Leads the player from the pre-menu through the main menu into a mode's scene. MenuSelection
 * starts a routine that stores the mode number, logs the choice, shows the loading panel and
 * requests an interstitial. It then loads the scene found in the route table or, where the route
 * has none, opens the orientation choice, whose two answers each store a key and load their own
 * stage. The waits sit in routines, so the button operations return at once.
 */
#include "app/music_main_menu_handler.h"

#include <array>

#include "platform/scene_object.h"
#include "app/pref_keys.h"
#include "app/service_access.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(MusicMainMenuHandler);

namespace {

constexpr double kMenuInterstitialDelaySeconds = 2.0;
constexpr double kModeLoadDelaySeconds = 3.0;
constexpr double kMenuHideDelaySeconds = 1.0;
constexpr double kStageLoadDelaySeconds = 4.0;

struct ModeRoute {
  const char* selectionEvent;
  // nullptr: the mode goes through the orientation panel instead of a scene.
  const char* scene;
};

// Indexed by mode number - 1.
constexpr std::array<ModeRoute, 5> kRoutes{{
    {events::kTambolyModeSelected, nullptr},
    {events::kBallonsModeSelected, scenes::kMemoryGame},
    {events::kKeyboardModeSelected, scenes::kKeyboardTyping},
    {events::kVolumeChangerModeSelected, scenes::kVolumeChanger},
    {events::kColorImageModeSelected, scenes::kColoring},
}};

}  // namespace

void MusicMainMenuHandler::Describe(TypeBuilder<MusicMainMenuHandler>& t) {
  t.Field("premenupanel", &MusicMainMenuHandler::premenupanel)
      .Field("mainmenuPanel", &MusicMainMenuHandler::mainmenuPanel)
      .Field("resolutionSelectionPanel", &MusicMainMenuHandler::resolutionSelectionPanel)
      .Field("sceneLoadingPanele", &MusicMainMenuHandler::sceneLoadingPanele)
      .Field("bgMusic", &MusicMainMenuHandler::bgMusic)
      .Op("EnableMainMenuPanel", &MusicMainMenuHandler::EnableMainMenuPanel)
      .Op("MenuSelection", &MusicMainMenuHandler::MenuSelection)
      .Op("PortraitResolution", &MusicMainMenuHandler::PortraitResolution)
      .Op("LandscapeResolution", &MusicMainMenuHandler::LandscapeResolution)
      .Op("DisableResolutionPanel", &MusicMainMenuHandler::DisableResolutionPanel);
}

void MusicMainMenuHandler::OnEnable() {
  // The panel may have been left visible in the scene; it is shown again only by the loading
  // routines.
  HideIfSet(sceneLoadingPanele);
  if (AudioSource* music = bgMusic.Get()) music->Play();
  // Only 0 and 1 are ever stored; any other value leaves the panels as the scene has them.
  const int fromGameplay = Prefs().GetInt(keys::kLandscapeToResolutionPanel, 0);
  if (fromGameplay == 0 || fromGameplay == 1) {
    ShowIfSet(premenupanel);
    HideIfSet(resolutionSelectionPanel);
  }
}

void MusicMainMenuHandler::EnableMainMenuPanel() {
  RequestInterstitial();
  HideIfSet(premenupanel);
  ShowIfSet(mainmenuPanel);
}

void MusicMainMenuHandler::MenuSelection(int num) { StartRoutine(DelayMenu(num)); }

void MusicMainMenuHandler::PortraitResolution() {
  Prefs().SetInt(keys::kTambolyPortrait, 0);
  RequestInterstitial();
  StartRoutine(DelayPortrait());
}

void MusicMainMenuHandler::LandscapeResolution() {
  Prefs().SetInt(keys::kTambolyLandscape, 1);
  StartRoutine(DelayLandscape());
}

void MusicMainMenuHandler::DisableResolutionPanel() {
  RequestInterstitial();
  HideIfSet(resolutionSelectionPanel);
  ShowIfSet(premenupanel);
  // DelayMenu opens the orientation panel without hiding the main menu, so both have to go here
  // for the pre-menu to stand alone.
  HideIfSet(mainmenuPanel);
}

Routine MusicMainMenuHandler::DelayMenu(int num) {
  Prefs().SetInt(keys::kModeNumber, num);
  // Keeps the table index below in range; any other number ends the routine before an event is
  // logged or a panel shown. Mode 2 reads entry 1, the memory game.
  if (num < modes::kMusicMaker || num > modes::kColoring) co_return;
  const ModeRoute& route = kRoutes[static_cast<size_t>(num - 1)];
  LogEvent(route.selectionEvent);
  ShowIfSet(sceneLoadingPanele);
  co_await Wait(kMenuInterstitialDelaySeconds);
  RequestInterstitial();
  // Adds to the first wait, so the scene load or the orientation panel comes about 5 s after the
  // loading panel appears, with the interstitial requested at 2 s.
  co_await Wait(kModeLoadDelaySeconds);
  if (!route.scene) {
    // No scene load will clear the loading panel on this path, so it is hidden by hand before the
    // choice appears.
    HideIfSet(sceneLoadingPanele);
    ShowIfSet(resolutionSelectionPanel);
    co_return;
  }
  tb::LoadScene(route.scene);
  // The load replaces the menu at the end of this frame, which normally ends the routine here.
  co_await Wait(kMenuHideDelaySeconds);
  HideIfSet(mainmenuPanel);
}

Routine MusicMainMenuHandler::DelayPortrait() {
  ShowIfSet(sceneLoadingPanele);
  co_await Wait(kStageLoadDelaySeconds);
  tb::LoadScene(scenes::kMusicPortrait);
}

Routine MusicMainMenuHandler::DelayLandscape() {
  ShowIfSet(sceneLoadingPanele);
  co_await Wait(kStageLoadDelaySeconds);
  // Set after the wait and just before the load, so the loading panel keeps the menu's orientation
  // for its 4 s.
  Screen().SetOrientation(Orientation::LandscapeLeft);
  tb::LoadScene(scenes::kMusicLandscape);
}

}  // namespace tb
