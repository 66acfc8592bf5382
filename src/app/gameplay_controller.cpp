/*
 * Applies the settings panel's choices to the background image and supplies the routines that lead
 * back to the main menu. The toggle picks the sprite, while currentIndex picks both the tint and
 * its label: ChangeOpacity steps it, and UpdateButton draws it at start and after each step. The
 * music reset goes through a registered function pointer and does nothing while none is set.
 */
#include "app/gameplay_controller.h"

#include "platform/scene_object.h"
#include "app/pref_keys.h"
#include "app/service_access.h"
#include "platform/engine.h"
#include "platform/ui/image.h"

namespace tb {

namespace {
constexpr double kLoadingPanelSeconds = 3.0;

Image* ImageOf(SceneObject* o) { return o ? o->GetComponent<Image>() : nullptr; }
}  // namespace

void GameplayController::Start() { UpdateButton(); }

void GameplayController::EnableSetting() { ShowIfSet(settingPanel); }

void GameplayController::DisableSettingPanel() {
  RequestInterstitial();
  HideIfSet(settingPanel);
}

void GameplayController::ChangeBg() {
  // A missing toggle counts as off, so the default sprite is used.
  Image* background = ImageOf(mainbgpanel.Get());
  const Toggle* toggle = bgtoggle.Get();
  if (toggle && toggle->IsOn()) {
    HideIfSet(toggleoffImage);
    if (background) background->SetSprite(otherbg);
  } else {
    ShowIfSet(toggleoffImage);
    if (background) background->SetSprite(defaultbg);
  }
}

void GameplayController::ChangeOpacity() {
  ++currentIndex;
  // Wraps past the last level: with three colours the index runs 0, 1, 2, 0. An empty list gives
  // 0, which UpdateButton then reports.
  if (currentIndex >= static_cast<int>(opacityColors.size())) currentIndex = 0;
  UpdateButton();
}

void GameplayController::UpdateButton() {
  // A negative index turns into a huge size_t, so the one comparison below covers both ends of the
  // range.
  const size_t level = static_cast<size_t>(currentIndex);
  if (level >= opacityColors.size()) {
    LogError(TypeName() + ": opacityColors has no entry " + std::to_string(level) + "; the tint is left as it is");
    return;
  }
  const Color color = opacityColors[level];
  if (Image* background = ImageOf(mainbgpanel.Get())) background->SetColor(color);
  if (Button* button = opacityButton.Get())
    if (Image* face = button->GetComponent<Image>()) face->SetColor(color);
  if (level >= opacityTexts.size()) {
    LogError(TypeName() + ": opacityTexts has no label " + std::to_string(level));
    return;
  }
  if (Text* label = opacityText.Get()) label->SetText(opacityTexts[level]);
}

namespace {
// Set once by a static initialiser; constant-initialised, so never read before it.
void (*gMusicReset)() = nullptr;
}  // namespace

void RegisterMusicReset(void (*reset)()) { gMusicReset = reset; }

void GameplayController::ResetMusic() {
  if (gMusicReset) gMusicReset();
}

void GameplayController::PlayMusic() {
  if (AudioSource* music = bgmusic.Get()) music->Play();
}

Routine GameplayController::LoadMainMenuScene() {
  co_await Wait(menuLoadWaitSeconds_);
  tb::LoadScene(scenes::kMainMenu);
}

Routine GameplayController::LoadingPanelThenMenu(bool requestInterstitial) {
  ShowIfSet(sceneLoadingPanel);
  co_await Wait(kLoadingPanelSeconds);
  if (requestInterstitial) RequestInterstitial();
  // The menu routine adds its own wait to the 3 s spent here.
  StartRoutine(LoadMainMenuScene());
}

}  // namespace tb
