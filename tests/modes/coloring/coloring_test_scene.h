/*
 * Builds a coloring scene as JSON text and plays it through the components' own pointer handlers.
 * ColoringScene turns a SceneLayout into objects whose components refer to one another by path,
 * and ColoringGame loads that text into the TestEngine it owns. Tests then drop swatches on parts
 * and read the outcome from the live scene or from the engine's trace. Both halves spell the
 * object paths out as strings, so a renamed object has to be renamed in the JSON and in the
 * accessors.
 */
#pragma once
// A small coloring scene for tests: a palette of two swatches, a picture of `parts` parts with its
// checker, mirror images, the result panels and the countdown.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "modes/coloring/color_dragable.h"
#include "modes/coloring/color_dropable.h"
#include "modes/coloring/color_timer.h"
#include "modes/coloring/result_check.h"
#include "platform/events.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "test_support.h"

namespace tb::coloring_test {

using nlohmann::json;

inline constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
// Half transparent, unlike the other two, so a comparison also notices a colour that was passed on
// without its alpha.
inline constexpr Color kBlue{0.0f, 0.0f, 1.0f, 0.5f};
inline constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Tests fill this with designated initializers, which C++ requires in declaration order, so
// reordering the fields breaks them.
struct SceneLayout {
  int parts = 3;
  // Unset is not the same as 0: an unset length is left out of the JSON and the timer keeps its
  // own default, while 0 is written and gives a countdown of no length.
  std::optional<int> minutes = std::nullopt;
  std::optional<int> seconds = std::nullopt;
  bool withAds = true;
  bool withAnalytics = true;
  bool secondChecker = false;
};

inline json ColorJson(Color c) { return json::array({c.r, c.g, c.b, c.a}); }

inline std::string ColoringScene(const SceneLayout& layout) {
  json objects = json::array();
  if (layout.withAds) objects.push_back({{"name", "Ads"}, {"components", {{{"type", "MediationHandler"}}}}});
  if (layout.withAnalytics) objects.push_back({{"name", "Analytics"}, {"components", {{{"type", "AnalyticsHandler"}}}}});

  auto swatch = [](const std::string& name, Color c, int id, float x) {
    return json{{"name", name},
                {"rect", {{"pos", {x, 20.0f}}}},
                {"components",
                 {{{"type", "Image"}, {"color", ColorJson(c)}},
                  {{"type", "CanvasGroup"}},
                  {{"type", "ColorDragable"}, {"canvas", "Canvas"}, {"dragId", id}}}}};
  };
  json parts = json::array(), partPaths = json::array(), mirrors = json::array();
  // The index ties each part to its mirror image: Part1 gets dropobjectId 1 and names
  // Canvas/Mirror/Ref1 as its reference. The checker receives the same part paths, so it lists
  // exactly layout.parts parts.
  for (int i = 0; i < layout.parts; ++i) {
    const std::string n = std::to_string(i);
    partPaths.push_back("Canvas/Picture/Part" + n);
    parts.push_back({{"name", "Part" + n},
                     {"components",
                      {{{"type", "Image"}, {"color", ColorJson(kWhite)}},
                       {{"type", "ColorDropable"},
                        {"referencepart", "Canvas/Mirror/Ref" + n},
                        {"colorsBar", "Canvas/ColorsBar"},
                        {"tickBar", "Canvas/TickBar"},
                        {"dropobjectId", i}}}}});
    mirrors.push_back({{"name", "Ref" + n}, {"components", {{{"type", "Image"}, {"color", ColorJson(kWhite)}}}}});
  }
  json checker{{"type", "ResultCheck"},
               {"parts", partPaths},
               {"zoomInPanel", "Canvas/Zoom"},
               {"winpanel", "Canvas/Win"},
               {"buttons", {"Canvas/HomeButton", "Canvas/ZoomButton"}}};
  parts.push_back({{"name", "Checker"}, {"components", {checker}}});
  // Comes after the first checker with the same settings, so the two differ in nothing but name
  // and position.
  if (layout.secondChecker) parts.push_back({{"name", "Checker2"}, {"components", {checker}}});

  // Its resultPanel is the Canvas/Win that the checker has as winpanel, which lets the two
  // components meet in one object. The timer itself sits on Clock, apart from the Timer text it
  // hides, so hiding the display does not hide the component.
  json timer{{"type", "ColorTimer"},
             {"gametimer", "Canvas/Timer"},
             {"resultPanel", "Canvas/Win"},
             {"losepanel", "Canvas/Lose"},
             {"timerText", "Canvas/Timer"},
             {"settingPanel", "Canvas/Settings"},
             {"colorbar", "Canvas/ColorsBar"}};
  if (layout.minutes) timer["minutes"] = *layout.minutes;
  if (layout.seconds) timer["seconds"] = *layout.seconds;

  json canvasChildren = json::array({
      {{"name", "ColorsBar"}, {"children", {swatch("Red", kRed, 1, 10.0f), swatch("Blue", kBlue, 2, 60.0f)}}},
      {{"name", "TickBar"}, {"shown", false}},
      {{"name", "Line"}, {"components", {{{"type", "Image"}}, {{"type", "DragLine"}}}}},
      {{"name", "Picture"}, {"children", parts}},
      {{"name", "Mirror"}, {"children", mirrors}},
      {{"name", "Win"}, {"shown", false}},
      {{"name", "Lose"}, {"shown", false}},
      {{"name", "Zoom"}, {"shown", false}},
      {{"name", "Settings"}},
      {{"name", "HomeButton"}},
      {{"name", "ZoomButton"}},
      {{"name", "Timer"}, {"components", {{{"type", "Text"}}}}},
      {{"name", "Clock"}, {"components", {timer}}},
  });
  objects.push_back(
      {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}, {"fixedScale", 2.0}}}}, {"children", canvasChildren}});
  return json{{"objects", objects}}.dump();
}

using testing::RunTo;
using testing::Seeded;

struct ColoringGame {
  // The mode number has to be in the preferences before the load, because the timer's play event
  // depends on it. One frame has already run when a test gets the game.
  explicit ColoringGame(const SceneLayout& layout = {}, int modeNumber = 5) : t(Seeded(5)) {
    t.engine.Prefs().SetInt("ModeNumber", modeNumber);
    t.Load("Coloring Shape", ColoringScene(layout));
    // The ad service registers itself before its first frame.
    t.engine.Frame();
  }
  // The accessors look their object up by path at each call, so they also find the new objects
  // after a scene reload.
  ColorDragable& Swatch(const std::string& name) { return t.Get<ColorDragable>("Canvas/ColorsBar/" + name); }
  ColorDropable& Part(int i) { return t.Get<ColorDropable>("Canvas/Picture/Part" + std::to_string(i)); }
  Color PartColor(int i) { return t.Get<Image>("Canvas/Picture/Part" + std::to_string(i)).color; }
  Color MirrorColor(int i) { return t.Get<Image>("Canvas/Mirror/Ref" + std::to_string(i)).color; }
  ResultCheck& Checker() { return t.Get<ResultCheck>("Canvas/Picture/Checker"); }
  bool Shown(const std::string& name) { return t.Obj("Canvas/" + name).Shown(); }
  std::string Label() { return t.Get<Text>("Canvas/Timer").GetText(); }

  // A null object leaves pointerDrag unset, which gives an event with nothing being dragged.
  PointerEvent DragOf(SceneObject* dragged) {
    PointerEvent e;
    if (dragged) e.pointerDrag.Set(dragged);
    return e;
  }
  // Drops a swatch as the event system does: the drop reaches the part before the drag end
  // reaches the swatch, and only a still active swatch gets its drag end.
  void DragAndDrop(const std::string& swatchName, int part) {
    ColorDragable& s = Swatch(swatchName);
    PointerEvent e = DragOf(&s.Object());
    s.OnBeginDrag(e);
    e.delta = Vec2{40.0f, -30.0f};
    s.OnDrag(e);
    Part(part).OnDrop(e);
    if (s.IsActiveAndEnabled()) s.OnEndDrag(e);
  }
  // A running total over the whole trace, so tests compare it before and after a step.
  int Interstitials() {
    int n = 0;
    for (const auto& line : t.engine.Trace().Of("service"))
      if (line["op"] == "ShowInterstitial") ++n;
    return n;
  }
  // Counts the times the panel was shown rather than its present state, so a second showing is
  // noticed even if the panel ends up visible either way.
  int TimesShown(const std::string& name) {
    int n = 0;
    for (const auto& line : t.engine.Trace().Of("shown"))
      if (line["shown"] == "Canvas/" + name && line["value"] == true) ++n;
    return n;
  }
  testing::TestEngine t;
};

}  // namespace tb::coloring_test
