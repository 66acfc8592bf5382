#pragma once
// The memory game scene's first-run overlay.
#include "app/first_run_tutorial.h"

namespace tb {

class memorytutorial : public FirstRunTutorial {
 public:
  memorytutorial();

  static void Describe(TypeBuilder<memorytutorial>& t) { DescribeTutorial(t); }
};

}  // namespace tb
