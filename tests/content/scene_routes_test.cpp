// Every way from one shipped scene to another, taken in the orientation its scene is laid out
// for: the scene it reaches opens on a screen of the orientation that scene is laid out for
// (only the landscape music stage is landscape).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene_object.h"
#include "test_support.h"

namespace tb::testing {
namespace {

// One row of the table below: start in scene `from`, call operation `op`, expect scene `to`. `arg`
// is empty for operations that take no value; the test then passes a default-built `OpArg`.
struct Route {
  const char* from;
  const char* op;
  std::optional<int> arg;
  const char* to;
};

// GoogleTest finds this function by its name and argument type and prints a failing row with it,
// for example "MusicMainMenu MenuSelection(2) -> Music Memory Game". It has to stay in the same
// namespace as Route to be found.
void PrintTo(const Route& r, std::ostream* os) {
  *os << r.from << " " << r.op << (r.arg ? "(" + std::to_string(*r.arg) + ")" : std::string()) << " -> " << r.to;
}

// The first component of the scene that offers the operation.
Component* Offering(SceneObject& o, const std::string& op) {
  // A component may have no type, so that is tested before the lookup. An object that is not
  // active in the hierarchy is passed over even when its component has the operation.
  for (const auto& c : o.Components())
    if (c->Type() && c->Type()->FindOp(op) && o.ActiveInHierarchy()) return c.get();
  // Depth first: an object's own components win over those of its children, and an earlier child's
  // whole subtree wins over a later child.
  for (const auto& child : o.Children())
    if (Component* found = Offering(*child, op)) return found;
  return nullptr;
}

class SceneRoutes : public ::testing::TestWithParam<Route> {};

TEST_P(SceneRoutes, TheSceneReachedOpensInTheOrientationItIsLaidOutFor) {
  const Route& r = GetParam();
  EngineOptions options;
  options.online = false;
  // A landscape start needs the default width and height exchanged before the engine is built; the
  // assertion after the load confirms that the screen and the starting scene agree.
  if (IsLandscapeScene(r.from)) std::swap(options.screenWidth, options.screenHeight);
  Engine engine(options);
  engine.LoadSceneNow(r.from);
  ASSERT_EQ(engine.Screen().IsLandscape(), IsLandscapeScene(r.from));
  engine.RunFrames(2);

  std::vector<std::pair<std::string, bool>> loads;
  // Hooked up after the starting scene has loaded, so that load is not counted. The orientation is
  // read inside the callback, because the test is about the screen at the moment the scene opens.
  engine.onSceneLoaded = [&](const std::string& name) { loads.emplace_back(name, engine.Screen().IsLandscape()); };
  Component* c = Offering(engine.SceneRoot(), r.op);
  ASSERT_NE(c, nullptr) << "no component offers " << r.op;
  OpArg arg;
  if (r.arg) arg = *r.arg;
  ASSERT_TRUE(CallOp(*c, r.op, arg));
  // Runs frame by frame until the first load is reported and gives up after 900 frames, so delayed
  // loads are waited for and a dead route still ends.
  for (int frame = 0; frame < 60 * 15 && loads.empty(); ++frame) engine.Frame();

  ASSERT_EQ(loads.size(), 1u) << "no scene was loaded";
  EXPECT_EQ(loads[0].first, r.to);
  EXPECT_EQ(loads[0].second, IsLandscapeScene(r.to)) << r.to << " opened " << (loads[0].second ? "in landscape" : "in portrait");
}

constexpr const char* kMenu = "MusicMainMenu";
constexpr const char* kPortrait = "MusicGameplayPortrait";
constexpr const char* kLandscape = "MusicGameplayLandscape";
constexpr const char* kMemory = "Music Memory Game";
constexpr const char* kKeyboard = "Keyboard Typing";
constexpr const char* kVolume = "VolumeChanger";
constexpr const char* kColoring = "Coloring Shape";

// Music is reached through the two resolution operations, so selection 1 has no row. The
// `SceneLoad` row leads back to its own scene, which counts because the hook sees the reload.
INSTANTIATE_TEST_SUITE_P(
    EveryRoute, SceneRoutes,
    ::testing::Values(Route{"PreSplash", "OkButton", {}, kMenu}, Route{kMenu, "MenuSelection", 2, kMemory},
                      Route{kMenu, "MenuSelection", 3, kKeyboard}, Route{kMenu, "MenuSelection", 4, kVolume},
                      Route{kMenu, "MenuSelection", 5, kColoring}, Route{kMenu, "PortraitResolution", {}, kPortrait},
                      Route{kMenu, "LandscapeResolution", {}, kLandscape},
                      Route{kPortrait, "GameplayHome", {}, kMenu}, Route{kPortrait, "BackToHome", {}, kMenu},
                      Route{kPortrait, "NextMode1", {}, kMenu}, Route{kPortrait, "NextMode", {}, kMemory},
                      Route{kLandscape, "GameplayHome", {}, kMenu}, Route{kLandscape, "BackToHome", {}, kMenu},
                      Route{kLandscape, "NextMode1", {}, kMenu}, Route{kLandscape, "NextMode", {}, kMemory},
                      Route{kColoring, "GameplayHome", {}, kMenu}, Route{kColoring, "BackToHome", {}, kMenu},
                      Route{kColoring, "NextMode1", {}, kMenu}, Route{kColoring, "NextMode", {}, kMemory},
                      Route{kColoring, "SceneLoad", {}, kColoring}, Route{kMemory, "GameplayHome", {}, kMenu},
                      Route{kMemory, "BackToHome", {}, kMenu}, Route{kKeyboard, "GameplayHome", {}, kMenu},
                      Route{kKeyboard, "BackToHome", {}, kMenu}, Route{kVolume, "GameplayHome", {}, kMenu},
                      Route{kVolume, "BackToHome", {}, kMenu}),
    [](const ::testing::TestParamInfo<Route>& info) {
      // Scene, operation and argument together keep the names unique, as GoogleTest requires:
      // "MusicMainMenu_MenuSelection2" and "MusicMainMenu_MenuSelection3" differ only by the
      // argument.
      std::string name = std::string(info.param.from) + "_" + info.param.op + (info.param.arg ? std::to_string(*info.param.arg) : "");
      // Spaces are not allowed in test names, so "Music Memory Game" becomes "Music_Memory_Game".
      // The cast keeps `isalnum` defined for negative `char` values.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
}  // namespace tb::testing
