#pragma once
// The picture's completion checker: counts coloured parts, shows the win panel when all are done,
// and opens and closes the zoom panel. One is registered per visit of the scene.
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/process_state.h"
#include "platform/registry.h"
#include "platform/routine.h"

namespace tb {

class ResultCheck : public Component {
 public:
  // Never cleared by code: a checker destroyed with its scene reads as empty.
  static inline ClassRef<ResultCheck> Instance;

  std::vector<ObjectRef> parts;
  int filledCount = 0;
  ObjectRef zoomInPanel;
  ObjectRef winpanel;
  std::vector<ObjectRef> buttons;

  void Awake() override;

  void CheckIfComplete();
  Routine DelayWinPanel();
  void ZoomIn();
  void ZoomOut();

  static void Describe(TypeBuilder<ResultCheck>& t);
};

}  // namespace tb
