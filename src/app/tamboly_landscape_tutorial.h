#pragma once
// The landscape music maker scene's first-run overlay.
#include "app/first_run_tutorial.h"

namespace tb {

class TambolyLandscapeTutorial : public FirstRunTutorial {
 public:
  TambolyLandscapeTutorial();

  static void Describe(TypeBuilder<TambolyLandscapeTutorial>& t) { DescribeTutorial(t); }
};

}  // namespace tb
