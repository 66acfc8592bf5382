#pragma once
// The keyboard typing scene's first-run overlay.
#include "app/first_run_tutorial.h"

namespace tb {

class keyboardtutorial : public FirstRunTutorial {
 public:
  keyboardtutorial();

  static void Describe(TypeBuilder<keyboardtutorial>& t) { DescribeTutorial(t); }
};

}  // namespace tb
