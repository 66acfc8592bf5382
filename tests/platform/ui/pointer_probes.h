#pragma once
// Components for pointer tests: each records the calls it gets in one shared list, so a test can
// read the order in which handlers on different objects ran.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/events.h"
#include "platform/registry.h"

namespace tb::testing {

// "OnTap Canvas/A"-style lines, in call order; cleared by each fixture.
std::vector<std::string>& ProbeCalls();

class TapProbe : public Component, public TapHandler {
 public:
  bool throws = false;
  void OnTap(PointerEvent& e) override;
  static void Describe(TypeBuilder<TapProbe>& t) { t.Field("throws", &TapProbe::throws); }
};

class PressProbe : public Component, public PressHandler {
 public:
  // Queues the release of the press from inside the handler.
  bool queueRelease = false;
  void OnPointerDown(PointerEvent& e) override;
  static void Describe(TypeBuilder<PressProbe>& t) { t.Field("queueRelease", &PressProbe::queueRelease); }
};

class DragProbe : public Component, public DragHandler {
 public:
  // Moves the object by the pointer's movement in canvas units, as the game's draggables do.
  bool follow = false;
  bool throwsOnBegin = false;
  // Pauses the engine from inside its drag begin, as a drag that opens a full-screen ad does.
  bool pausesOnBegin = false;
  std::vector<Vec2> deltas;
  void OnBeginDrag(PointerEvent& e) override;
  void OnDrag(PointerEvent& e) override;
  void OnEndDrag(PointerEvent& e) override;
  static void Describe(TypeBuilder<DragProbe>& t) {
    t.Field("follow", &DragProbe::follow)
        .Field("throwsOnBegin", &DragProbe::throwsOnBegin)
        .Field("pausesOnBegin", &DragProbe::pausesOnBegin);
  }
};

enum class DropReaction { Nothing = 0, SwitchOffDragHandler = 1, HideDragged = 2, DestroyDragged = 3 };

class DropProbe : public Component, public DropHandler {
 public:
  DropReaction reaction = DropReaction::Nothing;
  // Pauses the engine from inside the drop.
  bool pausesOnDrop = false;
  void OnDrop(PointerEvent& e) override;
  static void Describe(TypeBuilder<DropProbe>& t) {
    t.Field("reaction", &DropProbe::reaction).Field("pausesOnDrop", &DropProbe::pausesOnDrop);
  }
};

// A binding target: counts calls of Bump.
class BindingCounter : public Component {
 public:
  int count = 0;
  void Bump() { ++count; }
  static void Describe(TypeBuilder<BindingCounter>& t) { t.Op("Bump", &BindingCounter::Bump); }
};

}  // namespace tb::testing
