#pragma once
// The portrait music maker scene's first-run overlay.
#include "app/first_run_tutorial.h"

namespace tb {

class tambolytutorial : public FirstRunTutorial {
 public:
  tambolytutorial();

  static void Describe(TypeBuilder<tambolytutorial>& t) { DescribeTutorial(t); }
};

}  // namespace tb
