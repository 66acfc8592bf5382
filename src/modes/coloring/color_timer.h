#pragma once
// The coloring game's countdown: its label, the loss when it reaches zero, and the mode's play
// event. Every activation of its object starts a fresh countdown of the full length.
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/registry.h"
#include "platform/routine.h"
#include "platform/ui/text.h"

namespace tb {

class ColorTimer : public Component {
 public:
  ObjectRef gametimer;
  ObjectRef resultPanel;
  ObjectRef losepanel;
  Ref<Text> timerText;
  int minutes = 2;
  int seconds = 60;
  ObjectRef settingPanel;
  ObjectRef colorbar;

  void OnEnable() override;

  Routine Timer();
  Routine ShowLose();

  static void Describe(TypeBuilder<ColorTimer>& t);
};

}  // namespace tb
