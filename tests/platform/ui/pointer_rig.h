#pragma once
// Drives pointer input through whole engine frames, as a backend does.
#include <string>

#include "pointer_probes.h"
#include "platform/events.h"
#include "platform/ui/rect_math.h"
#include "test_support.h"
#include "ui_scene.h"

namespace tb::testing {

struct PointerRig {
  explicit PointerRig(Json children, float scale = 1.0f, EngineOptions options = {}) : t(std::move(options)) {
    t.Load("Ui", CanvasScene(scale, std::move(children)));
    t.engine.Frame();
    ProbeCalls().clear();
  }
  EventSystem& Events() { return t.engine.Events(); }
  void Send(PointerAction action, Vec2 p, int pointer = 0) {
    Events().Queue({action, p, pointer});
    t.engine.Frame();
  }
  void Down(Vec2 p, int pointer = 0) { Send(PointerAction::Down, p, pointer); }
  void Move(Vec2 p, int pointer = 0) { Send(PointerAction::Move, p, pointer); }
  void Up(Vec2 p, int pointer = 0) { Send(PointerAction::Up, p, pointer); }
  void Tap(Vec2 p) {
    Down(p);
    Up(p);
  }
  // A press at `from`, `steps` equal moves to `to`, a release at `to`.
  void Drag(Vec2 from, Vec2 to, int steps = 4) {
    Down(from);
    for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    Up(to);
  }
  Vec2 At(const std::string& path) { return ScreenCenter(t.Obj(path)); }
  SceneObject* Hit(Vec2 p) { return Events().Raycast(p); }

  TestEngine t;
};

}  // namespace tb::testing
