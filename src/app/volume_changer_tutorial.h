#pragma once
// The volume changer scene's first-run overlay.
#include "app/first_run_tutorial.h"

namespace tb {

class volumechangertutorial : public FirstRunTutorial {
 public:
  volumechangertutorial();

  static void Describe(TypeBuilder<volumechangertutorial>& t) { DescribeTutorial(t); }
};

}  // namespace tb
