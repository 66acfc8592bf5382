#pragma once
// One balloon grid's game: every balloon must be tapped before the countdown runs out. Lives on
// the grid's object, so showing the grid starts a game and hiding it abandons every routine.
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/registry.h"
#include "platform/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace tb {

class MusicMemoryGameplay : public Component {
 public:
  std::vector<Sprite> sprites;
  std::vector<Ref<Button>> buttons;
  std::vector<ObjectRef> particleEffectObject;
  int winint = 0;
  ObjectRef gametimer;
  ObjectRef resultPanel;
  ObjectRef losepanel;
  Ref<Text> timerText;
  int minutes = 2;
  int seconds = 60;
  ObjectRef settingPanel;
  ObjectRef ObjectTimer;

  void OnEnable() override;

  void InitializeGame();
  void OnClick(int num);
  void Home();
  void WatchReward();
  // Starts the preview routine ShowAllCards; scenes bind to this.
  void StartShowAllCards();

  Routine DelayOnClick(int num);
  Routine CheckMatch();
  Routine Timer();
  Routine ShowLose();
  Routine ShowAllCards();

  bool IsComplete() const { return isComplete; }

  static void Describe(TypeBuilder<MusicMemoryGameplay>& t);

 private:
  void SetBalloonsInteractable(bool value);
  int BalloonCount() const { return static_cast<int>(buttons.size()); }

  bool isComplete = false;
  // Set by the winning tap and kept until the next game starts: a won game never shows the lose
  // panel, even when the countdown reaches zero before the win panel appears.
  bool wonByTap = false;
  // Relaxed play as the grown-ups' setting read when this game started.
  bool relaxed_ = false;
};

}  // namespace tb
