#pragma once
// Scenes and trace readers shared by the app-flow tests: small scene files built as JSON, with
// the analytics handler first and, where a test needs it, the ad mediation service.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/pref_keys.h"
#include "test_support.h"

namespace tb::testing::app {

using Json = nlohmann::json;

// Trace times carry millisecond precision.
inline constexpr double kTraceTolerance = 0.0015;
inline constexpr double kFrame = 1.0 / 60.0;

inline Json Node(const std::string& name, bool shown = true, Json components = Json::array(),
                 Json children = Json::array()) {
  Json o{{"name", name}, {"shown", shown}};
  if (!components.empty()) o["components"] = std::move(components);
  if (!children.empty()) o["children"] = std::move(children);
  return o;
}

inline Json AnalyticsObject() { return Node("Analytics", true, Json::array({{{"type", "AnalyticsHandler"}}})); }
inline Json AdsObject() { return Node("Ads", true, Json::array({{{"type", "MediationHandler"}}})); }

inline std::string SceneText(const Json& objects) { return Json{{"objects", objects}}.dump(); }

// The first scene: the ad service and the pre-splash with its hidden consent and loading panels.
inline std::string Splash() {
  Json canvas = Node("Canvas", true, Json::array(), Json::array({Node("Consent", false), Node("Loading", false)}));
  Json splash{{"type", "MusicPreSplash"}, {"loadingPanel", "Canvas/Loading"}, {"consentsPanel", "Canvas/Consent"}};
  return SceneText(Json::array({AdsObject(), canvas, Node("Splash", true, Json::array({splash}))}));
}

// A scene that only marks that it was reached.
inline std::string StubScene() { return SceneText(Json::array({AnalyticsObject(), Node("Stub")})); }

// An engine without network, so that no service of the scene reaches out of the test.
inline EngineOptions Offline(int width = 540, int height = 960) {
  EngineOptions o;
  o.online = false;
  o.screenWidth = width;
  o.screenHeight = height;
  return o;
}

// ---- gameplay scenes ----

inline constexpr const char* kController = "Controller";
inline constexpr const char* kSettingPanel = "Canvas/SettingPanel";
inline constexpr const char* kLoadingPanel = "Canvas/LoadingPanel";
inline constexpr const char* kBackground = "Canvas/Background";
inline constexpr const char* kToggleOff = "Canvas/ToggleOff";
inline constexpr const char* kBgToggle = "Canvas/BgToggle";
inline constexpr const char* kOpacityButton = "Canvas/OpacityButton";
inline constexpr const char* kOpacityText = "Canvas/OpacityText";
inline constexpr const char* kMusic = "Canvas/Music";
inline constexpr const char* kTutorial = "Canvas/Tutorial";
inline constexpr const char* kWinPanel = "Canvas/WinPanel";
inline constexpr const char* kLosePanel = "Canvas/LosePanel";
inline const std::vector<std::string> kGrids{"Canvas/Pictures/Grid0", "Canvas/Pictures/Grid1", "Canvas/Pictures/Grid2"};

// Sprites and clips the gameplay scenes name; defined in code, as the tests ship no files.
inline void DefineAssets(TestEngine& t) {
  t.engine.Assets().DefineSprite("bgDefault");
  t.engine.Assets().DefineSprite("bgOther");
  t.engine.Assets().DefineClip("music", 30.0);
}

struct GameplaySceneOptions {
  std::string controller{};
  Json colors = Json::array({{1, 1, 1, 1}, {1, 1, 1, 0.6}, {1, 1, 1, 0.3}});
  Json labels = Json::array({"100%", "60%", "30%"});
  bool withAds = true;
  // A tutorial component on its own object, or empty.
  std::string tutorialComponent{};
  // False leaves bgmusic without a clip (the volume-changer scene).
  bool musicHasClip = true;
};

inline Json ControllerFields(const GameplaySceneOptions& o) {
  Json c{{"type", o.controller},
         {"settingPanel", kSettingPanel},
         {"mainbgpanel", kBackground},
         {"sceneLoadingPanel", kLoadingPanel},
         {"defaultbg", "bgDefault"},
         {"otherbg", "bgOther"},
         {"bgtoggle", kBgToggle},
         {"toggleoffImage", kToggleOff},
         {"opacityColors", o.colors},
         {"opacityTexts", o.labels},
         {"opacityText", kOpacityText},
         {"opacityButton", kOpacityButton}};
  if (o.controller != "TambolyGameplayHandler") c["bgmusic"] = kMusic;
  if (o.controller == "ColorShapeHandler") {
    c["grids"] = kGrids;
    c["gridIndex"] = 0;
    c["tutorial"] = kTutorial;
  }
  if (o.controller == "MusicMemoryGameHandler") {
    c["grids"] = kGrids;
    c["winpanel"] = kWinPanel;
    c["losepanel"] = kLosePanel;
  }
  return c;
}

inline std::string GameplayScene(const GameplaySceneOptions& o) {
  const Json changeBg = Json::array({{{"target", kController}, {"component", o.controller}, {"op", "ChangeBg"}}});
  Json music{{"type", "AudioSource"}, {"playOnAwake", false}};
  if (o.musicHasClip) music["clip"] = "music";
  Json canvas = Node(
      "Canvas", true, Json::array(),
      Json::array({
          Node("Background", true, Json::array({{{"type", "Image"}, {"sprite", "bgDefault"}}})),
          Node("SettingPanel", true),
          Node("LoadingPanel", false),
          Node("ToggleOff", true),
          Node("BgToggle", true, Json::array({{{"type", "Toggle"}, {"onValueChanged", changeBg}}})),
          Node("OpacityButton", true, Json::array({{{"type", "Image"}}, {{"type", "Button"}}})),
          Node("OpacityText", true, Json::array({{{"type", "Text"}}})),
          Node("Music", true, Json::array({music})),
          Node("Tutorial", false),
          Node("Pictures", true, Json::array(), Json::array({Node("Grid0"), Node("Grid1"), Node("Grid2")})),
          Node("WinPanel", true),
          Node("LosePanel", true),
      }));
  Json objects = Json::array({AnalyticsObject()});
  if (o.withAds) objects.push_back(AdsObject());
  objects.push_back(canvas);
  objects.push_back(Node(kController, true, Json::array({ControllerFields(o)})));
  if (!o.tutorialComponent.empty())
    objects.push_back(Node("TutorialOwner", true, Json::array({{{"type", o.tutorialComponent}, {"tutorial", kTutorial}}})));
  return SceneText(objects);
}

// ---- the main menu ----

inline constexpr const char* kPreMenu = "Canvas/PreMenu";
inline constexpr const char* kModeMenu = "Canvas/ModeMenu";
inline constexpr const char* kResolutionPanel = "Canvas/ResolutionPanel";
inline constexpr const char* kMenuLoadingPanel = "Canvas/LoadingPanel";
inline constexpr const char* kMenu = "Menu";

// The pre-menu panel starts hidden and the orientation and loading panels shown, so that the
// component's own opening steps are what the tests see.
inline std::string MenuScene(bool withAds = false) {
  Json canvas = Node("Canvas", true, Json::array(),
                     Json::array({Node("PreMenu", false), Node("ModeMenu", false), Node("ResolutionPanel", true),
                                  Node("LoadingPanel", true),
                                  Node("Music", true,
                                       Json::array({{{"type", "AudioSource"}, {"clip", "music"}, {"playOnAwake", false}}}))}));
  Json handler{{"type", "MusicMainMenuHandler"},
               {"premenupanel", kPreMenu},
               {"mainmenuPanel", kModeMenu},
               {"resolutionSelectionPanel", kResolutionPanel},
               {"sceneLoadingPanele", kMenuLoadingPanel},
               {"bgMusic", "Canvas/Music"}};
  Json objects = Json::array({AnalyticsObject()});
  if (withAds) objects.push_back(AdsObject());
  objects.push_back(canvas);
  objects.push_back(Node(kMenu, true, Json::array({handler})));
  return SceneText(objects);
}

// Registers the destination scenes of the game under their names, each a stub.
inline void AddStubScenes(TestEngine& t) {
  for (const char* name : {scenes::kMusicPortrait, scenes::kMusicLandscape, scenes::kMemoryGame,
                           scenes::kKeyboardTyping, scenes::kVolumeChanger, scenes::kColoring})
    t.engine.AddSceneSource(name, StubScene());
}

// ---- reading the trace ----

inline std::vector<Json> Lines(TestEngine& t, const std::string& kind) { return t.engine.Trace().Of(kind); }

inline std::vector<double> TimesWhere(TestEngine& t, const std::string& kind, const Json& value) {
  std::vector<double> out;
  for (const Json& l : t.engine.Trace().Of(kind))
    if (l[kind] == value) out.push_back(l["t"].get<double>());
  return out;
}

// Times of every call game code made to the ad service's `op`.
inline std::vector<double> ServiceCalls(TestEngine& t, const std::string& op) {
  std::vector<double> out;
  for (const Json& l : t.engine.Trace().Of("service"))
    if (l["op"] == op) out.push_back(l["t"].get<double>());
  return out;
}

struct TimedValue {
  double t;
  Json value;
};

// Changes of an object's own shown flag, or writes of a preference key, in order.
inline std::vector<TimedValue> ValuesOf(TestEngine& t, const std::string& kind, const std::string& name) {
  std::vector<TimedValue> out;
  for (const Json& l : t.engine.Trace().Of(kind))
    if (l[kind] == name) out.push_back({l["t"].get<double>(), l["value"]});
  return out;
}

inline std::vector<std::string> AnalyticsEvents(TestEngine& t) {
  std::vector<std::string> out;
  for (const Json& l : t.engine.Trace().Of("analytics")) out.push_back(l["analytics"].get<std::string>());
  return out;
}

inline ::testing::AssertionResult AtTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
  bool same = actual.size() == expected.size();
  for (size_t i = 0; same && i < actual.size(); ++i) same = std::abs(actual[i] - expected[i]) <= kTraceTolerance;
  if (same) return ::testing::AssertionSuccess();
  auto list = [](const std::vector<double>& v) {
    std::string s = "[";
    for (double d : v) s += (s.size() > 1 ? ", " : "") + std::to_string(d);
    return s + "]";
  };
  return ::testing::AssertionFailure() << "times " << list(actual) << ", expected " << list(expected);
}

}  // namespace tb::testing::app
