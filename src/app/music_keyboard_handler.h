#pragma once
// Controller of the keyboard typing scene, also used by the volume changer scene, which has no
// controller of its own: settings, the keyboard's play event and the way home.
#include "app/gameplay_controller.h"

namespace tb {

class MusicKeyboardHandler : public GameplayController {
 public:
  MusicKeyboardHandler();

  void OnEnable() override;

  void GameplayHome();
  void BackToHome();

  static void Describe(TypeBuilder<MusicKeyboardHandler>& t);

 private:
  Routine EnableLoadingPanel();
};

}  // namespace tb
