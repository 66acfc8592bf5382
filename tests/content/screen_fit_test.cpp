// Every shipped scene fits every screen it can meet: what a child can touch lies on the screen,
// is big enough for a child's finger and is not hidden under another thing that takes the touch.
// Rects come from the engine's own layout and hit testing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/events.h"
#include "platform/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_math.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "test_support.h"

namespace tb::testing {
namespace {

struct ScreenSize {
  int width;
  int height;
};

// Phones small and large, a tall one, a tablet; the landscape stage meets them turned.
const ScreenSize kPortraitScreens[] = {{540, 960}, {720, 1280}, {1080, 2340}, {768, 1024}};
// About 9 mm on a phone: 72 pixels on a 540-pixel-wide screen.
constexpr float kMinTargetPixels = 72.0f;
// Layout works in floats: a rect that ends on the screen's edge may round a hair past it.
constexpr float kEdgeSlack = 0.5f;

const char* const kFitScenes[] = {"PreSplash",          "MusicMainMenu",   "MusicGameplayPortrait", "MusicGameplayLandscape",
                               "Music Memory Game", "Keyboard Typing", "VolumeChanger",         "Coloring Shape"};

// A control a child presses, slides or types into.
bool IsControl(const SceneObject& o) {
  for (const auto& c : o.Components()) {
    if (!c->Enabled()) continue;
    if (dynamic_cast<const Button*>(c.get()) || dynamic_cast<const Toggle*>(c.get()) ||
        dynamic_cast<const Slider*>(c.get()) || dynamic_cast<const InputField*>(c.get()))
      return true;
  }
  return false;
}

// Anything that answers the pointer: controls and the tap, drag and drop handlers of the modes.
bool TakesInput(const SceneObject& o) {
  if (IsControl(o)) return true;
  for (const auto& c : o.Components()) {
    if (!c->Enabled()) continue;
    if (dynamic_cast<const TapHandler*>(c.get()) || dynamic_cast<const DragHandler*>(c.get()) ||
        dynamic_cast<const DropHandler*>(c.get()))
      return true;
  }
  return false;
}

bool IsRaycastImage(const SceneObject& o) {
  const Image* image = o.GetComponent<Image>();
  return image && image->Enabled() && image->raycastTarget;
}

void Visit(SceneObject& o, const std::function<void(SceneObject&)>& f) {
  f(o);
  for (const auto& c : o.Children()) Visit(*c, f);
}

bool Within(const SceneObject& inner, const SceneObject& outer) {
  for (const SceneObject* o = &inner; o; o = o->Parent())
    if (o == &outer) return true;
  return false;
}

bool CoversTheScreen(const SceneObject& o, const ScreenSize& s) {
  const ScreenBox b = ScreenBounds(o);
  return b.x <= kEdgeSlack && b.y <= kEdgeSlack && b.x + b.w >= s.width - kEdgeSlack && b.y + b.h >= s.height - kEdgeSlack;
}

// Side lengths of the rect on screen, rotation aside.
std::pair<float, float> SidePixels(const SceneObject& o) {
  const auto c = ScreenCorners(o);
  return {std::hypot(c[3].x - c[0].x, c[3].y - c[0].y), std::hypot(c[1].x - c[0].x, c[1].y - c[0].y)};
}

struct FitCase {
  std::string scene;
  ScreenSize screen;
};

std::string Describe(const FitCase& c) {
  return c.scene + " at " + std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height);
}

std::vector<FitCase> AllCases() {
  std::vector<FitCase> out;
  for (const char* scene : kFitScenes)
    for (const ScreenSize& s : kPortraitScreens)
      out.push_back({scene, IsLandscapeScene(scene) ? ScreenSize{s.height, s.width} : s});
  return out;
}

EngineOptions OptionsFor(const ScreenSize& s) {
  EngineOptions o;
  o.screenWidth = s.width;
  o.screenHeight = s.height;
  o.online = false;
  return o;
}

class ScreenFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenFit, EveryThingAChildCanTouchLiesOnTheScreen) {
  const FitCase& c = GetParam();
  Engine engine(OptionsFor(c.screen));
  engine.LoadSceneNow(c.scene);
  // Hidden panels too: each is laid out where it will show.
  Visit(engine.SceneRoot(), [&](SceneObject& o) {
    if (!TakesInput(o) && !IsRaycastImage(o)) return;
    const ScreenBox b = ScreenBounds(o);
    EXPECT_TRUE(b.x >= -kEdgeSlack && b.y >= -kEdgeSlack && b.x + b.w <= c.screen.width + kEdgeSlack &&
                b.y + b.h <= c.screen.height + kEdgeSlack)
        << o.Path() << " lies at [" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "]";
  });
}

// No control is covered by another object that takes its touch; a backdrop over the whole screen
// is a panel's own dim, which stops touches to what lies below on purpose.
void ExpectNothingCovers(Engine& engine, SceneObject& within, const ScreenSize& s, const std::string& state) {
  Visit(within, [&](SceneObject& o) {
    if (!o.ActiveInHierarchy() || !TakesInput(o)) return;
    const Vec2 centre = ScreenCenter(o);
    SceneObject* hit = engine.Events().Raycast(centre);
    if (!hit || Within(*hit, o) || CoversTheScreen(*hit, s)) return;
    // A control drawn over its own parent (a key's label, a slider's knob) is the parent's.
    if (Within(o, *hit) && !TakesInput(*hit)) return;
    ADD_FAILURE() << state << ": " << o.Path() << " is covered by " << hit->Path();
  });
}

TEST_P(ScreenFit, NoControlLiesUnderAnotherThingThatTakesItsTouch) {
  const FitCase& c = GetParam();
  Engine engine(OptionsFor(c.screen));
  engine.LoadSceneNow(c.scene);
  engine.RunFrames(2);
  ExpectNothingCovers(engine, engine.SceneRoot(), c.screen, "first visit");
  // Past every tutorial (the longest stays 10 s); a countdown may have shown its end panel.
  engine.Advance(12.0);
  if (engine.SceneName() != c.scene) return;
  ExpectNothingCovers(engine, engine.SceneRoot(), c.screen, "after the tutorial");
  // Each panel that shows later, on its own over the scene as it stands.
  std::vector<SceneObject*> panels;
  Visit(engine.SceneRoot(), [&](SceneObject& o) {
    if (o.Shown() || !o.Parent() || !o.Parent()->ActiveInHierarchy()) return;
    bool controls = false;
    Visit(o, [&](SceneObject& d) { controls = controls || TakesInput(d); });
    if (controls) panels.push_back(&o);
  });
  for (SceneObject* panel : panels) {
    const ObjectRef ref(panel);
    panel->Show();
    if (!ref.Get() || engine.SceneName() != c.scene) continue;
    ExpectNothingCovers(engine, *panel, c.screen, panel->Path() + " shown");
    panel->Hide();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenFit, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                           std::string name = Describe(info.param);
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

class TargetSize : public ::testing::TestWithParam<const char*> {};

TEST_P(TargetSize, EveryButtonToggleKeyAndSliderIsBigEnoughForAChildsFinger) {
  const std::string scene = GetParam();
  const ScreenSize s = IsLandscapeScene(scene) ? ScreenSize{960, 540} : ScreenSize{540, 960};
  Engine engine(OptionsFor(s));
  engine.LoadSceneNow(scene);
  auto expectBig = [](const SceneObject& o, const char* what) {
    const auto [w, h] = SidePixels(o);
    EXPECT_GE(std::min(w, h), kMinTargetPixels) << what << " " << o.Path() << " is " << w << "x" << h << " pixels";
  };
  Visit(engine.SceneRoot(), [&](SceneObject& o) {
    if (!IsControl(o) || o.GetComponent<InputField>()) return;
    expectBig(o, o.GetComponent<Slider>() ? "slider track" : "control");
    if (const Slider* slider = o.GetComponent<Slider>())
      if (const SceneObject* knob = slider->handle.Get()) expectBig(*knob, "slider knob");
  });
}

INSTANTIATE_TEST_SUITE_P(Scenes, TargetSize, ::testing::ValuesIn(kFitScenes), [](const auto& info) {
  std::string name = info.param;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace
}  // namespace tb::testing
