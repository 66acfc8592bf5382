#pragma once
// Controller of the memory game scene: settings, the random balloon grid and the way home.
#include <vector>

#include "app/gameplay_controller.h"

namespace tb {

class MusicMemoryGameHandler : public GameplayController {
 public:
  ObjectRef losepanel;
  ObjectRef winpanel;
  std::vector<ObjectRef> grids;
  int gridIndex = 0;

  MusicMemoryGameHandler();

  void OnEnable() override;

  void GridGeneration();
  void GameplayHome();
  void BackToHome();

  static void Describe(TypeBuilder<MusicMemoryGameHandler>& t);

 private:
  Routine SceneLoader();
  Routine SceneLoader1();
};

}  // namespace tb
