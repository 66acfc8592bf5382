#include "app/next_mode_controller.h"

#include "platform/scene_object.h"
#include "app/pref_keys.h"
#include "app/service_access.h"
#include "platform/engine.h"

namespace tb {

namespace {

constexpr double kInterstitialDelaySeconds = 3.0;
constexpr double kNextModeLoadDelaySeconds = 1.0;

// The menu never turns the screen itself, so whoever leaves a landscape stage turns it back.
void LeaveLandscape() { Screen().SetOrientation(Orientation::Portrait); }
// Never reset; the menu opens the same way for 0 and 1.
void MarkReturnToMenu() { Prefs().SetInt(keys::kLandscapeToResolutionPanel, 1); }

}  // namespace

void NextModeController::GameplayHome() { StartRoutine(EnableLoadingPanel()); }

Routine NextModeController::EnableLoadingPanel() {
  ShowIfSet(sceneLoadingPanel);
  co_await Wait(kInterstitialDelaySeconds);
  RequestInterstitial();
  if (Screen().IsLandscape()) {
    LeaveLandscape();
    StartRoutine(LoadMainMenuScene());
    MarkReturnToMenu();
  } else {
    StartRoutine(LoadMainMenuScene());
  }
}

void NextModeController::BackToHome() {
  if (Screen().IsLandscape()) {
    LeaveLandscape();
    StartRoutine(LoadMainMenuScene());
    MarkReturnToMenu();
    LogInfo("working0");
  } else {
    LogInfo("working00");
    StartRoutine(LoadMainMenuScene());
  }
}

void NextModeController::NextMode1() {
  // Turned as NextMode does: the menu, and every scene after it, is laid out for portrait.
  if (Screen().IsLandscape()) LeaveLandscape();
  Prefs().SetInt(keys::kModeNumber, modes::kMusicMaker);
  ShowIfSet(sceneLoadingPanel);
  StartRoutine(LoadNextModeScene1());
}

Routine NextModeController::LoadNextModeScene1() {
  co_await Wait(kInterstitialDelaySeconds);
  RequestInterstitial();
  co_await Wait(kNextModeLoadDelaySeconds);
  LogEvent(events::kTambolyModeSelected);
  MarkReturnToMenu();
  tb::LoadScene(scenes::kMainMenu);
}

void NextModeController::NextMode() {
  if (Screen().IsLandscape()) LeaveLandscape();
  Prefs().SetInt(keys::kModeNumber, modes::kMemoryGame);
  ShowIfSet(sceneLoadingPanel);
  StartRoutine(LoadNextModeScene());
}

Routine NextModeController::LoadNextModeScene() {
  co_await Wait(kInterstitialDelaySeconds);
  RequestInterstitial();
  co_await Wait(kNextModeLoadDelaySeconds);
  LogEvent(events::kBallonsModeSelected);
  tb::LoadScene(scenes::kMemoryGame);
}

}  // namespace tb
