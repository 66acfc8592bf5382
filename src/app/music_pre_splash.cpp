#include "app/music_pre_splash.h"

#include "ads/consent.h"
#include "app/pref_keys.h"
#include "app/service_access.h"
#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(MusicPreSplash);

namespace {
constexpr double kAppOpenDelaySeconds = 9.0;
constexpr double kMenuDelaySeconds = 4.0;
}  // namespace

void MusicPreSplash::Describe(TypeBuilder<MusicPreSplash>& t) {
  t.Field("loadingPanel", &MusicPreSplash::loadingPanel)
      .Field("consentsPanel", &MusicPreSplash::consentsPanel)
      .Field("bgMusic", &MusicPreSplash::bgMusic)
      .Op("Consent1Load", &MusicPreSplash::Consent1Load)
      .Op("OkButton", &MusicPreSplash::OkButton);
}

void MusicPreSplash::OnEnable() {
  if (AudioSource* music = bgMusic.Get()) music->Play();
}

void MusicPreSplash::Start() {
  // Any stored answer but 0 means the player accepted once; the panel never returns.
  if (!AdConsentGiven()) {
    Consent1Load();
    return;
  }
  if (SceneObject* consent = consentsPanel.Get()) consent->Hide();
  if (SceneObject* loading = loadingPanel.Get()) loading->Show();
  StartRoutine(LoadScene());
}

void MusicPreSplash::Consent1Load() {
  if (SceneObject* consent = consentsPanel.Get()) consent->Show();
  if (SceneObject* loading = loadingPanel.Get()) loading->Hide();
  // Until OK, an ad that would open by itself must not cover the card and take the tap meant for OK.
  SetAdConsentAwaited(true);
}

void MusicPreSplash::OkButton() {
  if (SceneObject* consent = consentsPanel.Get()) consent->Hide();
  if (SceneObject* loading = loadingPanel.Get()) loading->Show();
  // Stored and told to the ad SDK before the wait, so closing the app during the loading
  // sequence still counts.
  SetAdConsent(true);
  StartRoutine(LoadScene());
}

Routine MusicPreSplash::LoadScene() {
  co_await Wait(kAppOpenDelaySeconds);
  // The ad is requested, never awaited: the menu comes at the same time whatever the ad does.
  RequestAppOpen();
  co_await Wait(kMenuDelaySeconds);
  tb::LoadScene(scenes::kMainMenu);
}

}  // namespace tb
