#pragma once
// Controller of the coloring scene: settings, navigation, the random picture, the new-game
// reload and the coloring tutorial overlay, which has no component of its own here.
#include <vector>

#include "app/first_run_tutorial.h"
#include "app/next_mode_controller.h"

namespace tb {

class ColorShapeHandler : public NextModeController {
 public:
  std::vector<ObjectRef> grids;
  int gridIndex = 0;
  ObjectRef tutorial;

  ColorShapeHandler();

  void OnEnable() override;

  void GridGeneration();
  void SceneLoad();
  void SkiptTutorial();
  void SkipTutorialColor();

  static void Describe(TypeBuilder<ColorShapeHandler>& t);

 private:
  TutorialOverlay tutorialOverlay_;
};

}  // namespace tb
