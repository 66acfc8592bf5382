/*
 * Runs a balloon-popping game that is won by the number of taps and lost when the countdown runs
 * out. OnEnable resets the counters, starts Timer unless play is relaxed, and has InitializeGame
 * restore the balloons and hide the panels. A valid OnClick raises winint and starts DelayOnClick
 * for the pop; the tap that reaches the balloon count also sets wonByTap, and CheckMatch shows the
 * result panel later. Timer and ShowLose consult wonByTap after their waits, so it has to be set
 * within the tap itself.
 */
#include "modes/memory/music_memory_gameplay.h"

#include <cstdio>
#include <string>

#include "app/grownups_settings.h"
#include "platform/engine.h"
#include "platform/ui/text.h"
#include "platform/ui/image.h"

namespace tb {

TB_REGISTER_COMPONENT(MusicMemoryGameplay);

namespace {

// Gives null for an empty handle, so callers can skip that balloon.
SceneObject* BalloonObject(const Ref<Button>& balloon) {
  Button* b = balloon.Get();
  return b ? &b->Object() : nullptr;
}

constexpr double kPopDelay = 0.05;
constexpr double kPopEffectSeconds = 1.0;
constexpr double kWinPanelDelay = 2.0;
constexpr double kLockToLoseCheck = 0.6;
constexpr double kLosePanelDelay = 2.0;
constexpr double kPreviewStep = 0.2;
constexpr double kPreviewHold = 2.0;

}  // namespace

void MusicMemoryGameplay::Describe(TypeBuilder<MusicMemoryGameplay>& t) {
  t.Field("sprites", &MusicMemoryGameplay::sprites)
      .Field("buttons", &MusicMemoryGameplay::buttons)
      .Field("particleEffectObject", &MusicMemoryGameplay::particleEffectObject)
      .Field("winint", &MusicMemoryGameplay::winint)
      .Field("gametimer", &MusicMemoryGameplay::gametimer)
      .Field("resultPanel", &MusicMemoryGameplay::resultPanel)
      .Field("losepanel", &MusicMemoryGameplay::losepanel)
      .Field("timerText", &MusicMemoryGameplay::timerText)
      .Field("minutes", &MusicMemoryGameplay::minutes)
      .Field("seconds", &MusicMemoryGameplay::seconds)
      .Field("settingPanel", &MusicMemoryGameplay::settingPanel)
      .Field("ObjectTimer", &MusicMemoryGameplay::ObjectTimer)
      .Field("isComplete", &MusicMemoryGameplay::isComplete)
      .Op("InitializeGame", &MusicMemoryGameplay::InitializeGame)
      .Op("OnClick", &MusicMemoryGameplay::OnClick)
      .Op("Home", &MusicMemoryGameplay::Home)
      .Op("WatchReward", &MusicMemoryGameplay::WatchReward)
      .Op("ShowAllCards", &MusicMemoryGameplay::StartShowAllCards);
}

void MusicMemoryGameplay::SetBalloonsInteractable(bool value) {
  for (const Ref<Button>& balloon : buttons)
    if (Button* b = balloon.Get()) b->SetInteractable(value);
}

void MusicMemoryGameplay::OnEnable() {
  SetBalloonsInteractable(true);
  winint = 0;
  wonByTap = false;
  // Read once per activation, so Home later follows the same choice this game started with.
  relaxed_ = RelaxedPlay();
  if (relaxed_) {
    // Relaxed play: no countdown to show, so no time-up and no lose panel; wins work as ever.
    HideIfSet(gametimer);
  } else {
    ShowIfSet(gametimer);
    // Its first step runs now, so it still sees a result panel left shown by an earlier game.
    StartRoutine(Timer());
  }
  InitializeGame();
  isComplete = false;
}

void MusicMemoryGameplay::InitializeGame() {
  HideIfSet(settingPanel);
  for (const Ref<Button>& balloon : buttons)
    if (SceneObject* o = BalloonObject(balloon)) o->Show();
  for (const ObjectRef& effect : particleEffectObject) HideIfSet(effect);
  HideIfSet(resultPanel);
  HideIfSet(losepanel);
}

void MusicMemoryGameplay::OnClick(int num) {
  // A bad index is dropped before it can count towards the win or reach DelayOnClick, which
  // indexes the lists without checking again.
  if (num < 0 || num >= BalloonCount() || num >= static_cast<int>(particleEffectObject.size())) {
    LogWarning("MusicMemoryGameplay: no balloon " + std::to_string(num) + " on \"" + Object().Path() + "\"");
    return;
  }
  winint = winint + 1;
  if (winint == BalloonCount()) {
    HideIfSet(ObjectTimer);
    wonByTap = true;
  }
  StartRoutine(DelayOnClick(num));
}

Routine MusicMemoryGameplay::DelayOnClick(int num) {
  // This test comes before the first wait so that it sees the count as of its own tap. After the
  // wait, the routine of an earlier tap could see the final count too and start a second
  // CheckMatch.
  if (winint == BalloonCount()) {
    HideIfSet(ObjectTimer);
    HideIfSet(losepanel);
    StartRoutine(CheckMatch());
  }
  co_await Wait(kPopDelay);
  if (SceneObject* o = BalloonObject(buttons[static_cast<size_t>(num)])) o->Hide();
  ShowIfSet(particleEffectObject[static_cast<size_t>(num)]);
  co_await Wait(kPopEffectSeconds);
  HideIfSet(particleEffectObject[static_cast<size_t>(num)]);
}

// Compares nothing: the win is already decided, and the delay leaves the last pop's one-second
// effect time to finish before the panel appears.
Routine MusicMemoryGameplay::CheckMatch() {
  co_await Wait(kWinPanelDelay);
  ShowIfSet(resultPanel);
  isComplete = true;
}

Routine MusicMemoryGameplay::Timer() {
  int remaining = minutes * 60 + seconds;
  while (true) {
    if (remaining <= 0) {
      if (Text* label = timerText.Get()) label->SetText("00:00");
      SetBalloonsInteractable(false);
      co_await Wait(kLockToLoseCheck);
      // The result panel and isComplete come 2 seconds after the winning tap, so wonByTap covers
      // the gap. A win half a second before zero is only 1.1 seconds old at this check, and
      // without the flag it would be taken for a loss.
      if (!OwnShown(resultPanel) && !isComplete && !wonByTap) StartRoutine(ShowLose());
      co_return;
    }
    if (OwnShown(resultPanel)) co_return;
    if (Text* label = timerText.Get()) label->SetText(FormatMinutesSeconds(remaining));
    co_await Wait(1.0);
    remaining = remaining - 1;
  }
}

// With the 0.6 seconds Timer has already waited, the lose panel appears about 2.6 seconds after
// the countdown reaches zero.
Routine MusicMemoryGameplay::ShowLose() {
  co_await Wait(kLosePanelDelay);
  // A winning tap made while this waited turns the loss into a win.
  if (wonByTap) co_return;
  ShowIfSet(losepanel);
  HideIfSet(settingPanel);
  HideIfSet(gametimer);
}

void MusicMemoryGameplay::Home() {
  for (const Ref<Button>& balloon : buttons) {
    Button* b = balloon.Get();
    if (!b) continue;
    b->Object().Show();
    b->Object().Rect().rotation = Vec3{0.0f, 0.0f, 0.0f};
    b->SetInteractable(true);
  }
  // A relaxed game has no countdown running, so its timer display stays hidden.
  if (!relaxed_) ShowIfSet(gametimer);
  HideIfSet(resultPanel);
  InitializeGame();
}

void MusicMemoryGameplay::WatchReward() {}

void MusicMemoryGameplay::StartShowAllCards() { StartRoutine(ShowAllCards()); }

// Gives the shown balloons their sprites one after another with taps locked. With five balloons
// shown throughout, the lock lasts about 4 seconds: five steps of 0.2, the hold of 2, and five
// more steps.
Routine MusicMemoryGameplay::ShowAllCards() {
  SetBalloonsInteractable(false);
  for (size_t i = 0; i < buttons.size(); ++i) {
    SceneObject* o = BalloonObject(buttons[i]);
    // Popped balloons are skipped without a wait, so the preview gets shorter as the game goes on.
    if (!o || !o->Shown()) continue;
    co_await Wait(kPreviewStep);
    // The balloon may have been popped or its scene left while this waited.
    Button* b = buttons[i].Get();
    Image* image = b ? b->GetComponent<Image>() : nullptr;
    // Sprites pair with balloons by index; a balloon beyond the end of the sprite list keeps its
    // present look.
    if (image && i < sprites.size()) image->SetSprite(sprites[i]);
  }
  co_await Wait(kPreviewHold);
  for (size_t i = 0; i < buttons.size(); ++i) {
    SceneObject* o = BalloonObject(buttons[i]);
    if (!o || !o->Shown()) continue;
    co_await Wait(kPreviewStep);
  }
  SetBalloonsInteractable(true);
}

}  // namespace tb
