#include "app/music_pre_splash.h"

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
  if (Prefs().GetInt(keys::kConsentAd, 0) == 0) {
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
}

void MusicPreSplash::OkButton() {
  if (SceneObject* consent = consentsPanel.Get()) consent->Hide();
  if (SceneObject* loading = loadingPanel.Get()) loading->Show();
  // Written before the wait, so closing the app during the loading sequence still counts.
  Prefs().SetInt(keys::kConsentAd, 1);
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
