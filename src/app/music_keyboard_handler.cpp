/*
 * Adds scene entry and two ways home to the shared gameplay controller. Enabling the object hides
 * the panels and starts the music, and logs a play event only when the stored mode is keyboard
 * typing. GameplayHome goes through the loading panel and an interstitial request, while
 * BackToHome starts the menu load directly.
 */
#include "app/music_keyboard_handler.h"

#include "platform/scene_object.h"
#include "app/pref_keys.h"
#include "app/service_access.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(MusicKeyboardHandler);

namespace {
// With no extra wait, BackToHome loads the menu without a delay of its own, and GameplayHome has
// only the loading panel's 3 s.
constexpr double kKeyboardMenuLoadWaitSeconds = 0.0;
}  // namespace

MusicKeyboardHandler::MusicKeyboardHandler() : GameplayController(kKeyboardMenuLoadWaitSeconds) {}

void MusicKeyboardHandler::Describe(TypeBuilder<MusicKeyboardHandler>& t) {
  using H = MusicKeyboardHandler;
  // currentIndex is private to the base, so its member pointer has to come from CurrentIndexField.
  t.Field("bgmusic", &H::bgmusic)
      .Field("settingPanel", &H::settingPanel)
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
  DescribeSettingsOps(t);
  t.Op("GameplayHome", &H::GameplayHome).Op("BackToHome", &H::BackToHome);
}

void MusicKeyboardHandler::OnEnable() {
  // The volume changer scene shares this controller; its mode number keeps the event out.
  if (Prefs().GetInt(keys::kModeNumber, 0) == modes::kKeyboardTyping) LogEvent(events::kKeyboardModePlay);
  HideIfSet(sceneLoadingPanel);
  PlayMusic();
  HideIfSet(settingPanel);
}

void MusicKeyboardHandler::GameplayHome() { StartRoutine(EnableLoadingPanel()); }

void MusicKeyboardHandler::BackToHome() { StartRoutine(LoadMainMenuScene()); }

Routine MusicKeyboardHandler::EnableLoadingPanel() { return LoadingPanelThenMenu(true); }

}  // namespace tb
