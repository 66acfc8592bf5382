#pragma once
// Navigation shared by the music maker's and the coloring scene's controllers: home and back to
// the menu (leaving landscape first) and the two next-mode shortcuts. The two differ only in how
// long LoadMainMenuScene waits.
#include "app/gameplay_controller.h"

namespace tb {

class NextModeController : public GameplayController {
 public:
  void GameplayHome();
  void BackToHome();
  void NextMode1();
  void NextMode();

 protected:
  using GameplayController::GameplayController;

  template <class C>
  static void DescribeNavigationOps(TypeBuilder<C>& t) {
    t.Op("GameplayHome", &NextModeController::GameplayHome)
        .Op("BackToHome", &NextModeController::BackToHome)
        .Op("NextMode1", &NextModeController::NextMode1)
        .Op("NextMode", &NextModeController::NextMode);
  }

 private:
  Routine EnableLoadingPanel();
  Routine LoadNextModeScene1();
  Routine LoadNextModeScene();
};

}  // namespace tb
