/*
 * Checks the components that send a play event when they become active, provided the stored mode
 * number is the one they expect. Each test writes the preferences first and then loads a scene
 * with the handler and one such component, because the preferences are read on activation. The
 * results come from the engine's trace and log. The tests run with the network unreachable, so
 * that the handler's own internet check stays out of the way.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/analytics_handler.h"
#include "app/pref_keys.h"
#include "platform/sdk/analytics_store.h"
#include "test_support.h"

namespace tb {
namespace {

using testing::Logged;

// The events the local store received, in order (written or, before collection is on, held).
std::vector<std::string> Events(Engine& engine) {
  // Reads the trace and not the store's records, so an event shows up even though these tests end
  // before collection is switched on.
  std::vector<std::string> out;
  for (const auto& l : engine.Trace().Of("analytics")) out.push_back(l["analytics"].get<std::string>());
  return out;
}

// A scene with the handler first (so that it exists before the others run) and the component on
// an object of its own.
std::string PlayScene(const std::string& component, bool withHandler = true) {
  // The component name is pasted into the JSON without escaping, so it must be a plain name
  // without quotes or backslashes.
  std::string objects;
  if (withHandler) objects += R"({"name": "Analytics", "components": [{"type": "AnalyticsHandler", "checkUrl": "http://127.0.0.1:9/"}]},)";
  objects += R"({"name": "Play", "components": [{"type": ")" + component + R"("}]})";
  return R"({"objects": [)" + objects + "]}";
}

// One row of the event table. Empty `prefs` stand for a fresh install, and an empty `expected`
// means that no event may be sent.
struct PlayCase {
  const char* name;
  const char* component;
  const char* scene;
  std::map<std::string, int> prefs;
  std::vector<std::string> expected;
};

class PlayEventComponent : public ::testing::TestWithParam<PlayCase> {};

TEST_P(PlayEventComponent, LogsItsModesEventOnlyWhenTheModeNumberMatches) {
  const PlayCase& c = GetParam();
  testing::TestEngine t;
  // Offline: the handler's internet check stays local.
  t.engine.Net().SetReachable(false);
  // Written before the load, since the component reads them as soon as the scene makes it active.
  for (const auto& [key, value] : c.prefs) t.engine.Prefs().SetInt(key, value);
  t.Load(c.scene, PlayScene(c.component));
  t.engine.Advance(1.0);
  // Compares the whole list, so an extra or repeated event fails the test as much as a missing
  // one.
  EXPECT_EQ(Events(t.engine), c.expected);
  for (const std::string& e : c.expected) EXPECT_EQ(t.engine.Log().Count("FA_" + e), 1u) << e;
}

using keys::kModeNumber;
using keys::kTambolyLandscape;
using keys::kTambolyPortrait;

// Each component is tried with its own mode number, with another one and with none stored. The
// numbers that match are 2 for BallonsAnalytics, 4 for VolumeChangerAnalytics and 1 for
// TambolyAnalytics. For the last one the scene decides which event is sent: in the landscape row
// the portrait key is still 0, yet TambolyLandscapePlay is expected.
INSTANTIATE_TEST_SUITE_P(
    EventTable, PlayEventComponent,
    ::testing::Values(
        PlayCase{"BallonsInTheMemoryGame", "BallonsAnalytics", scenes::kMemoryGame, {{kModeNumber, 2}}, {"BallonsModePlay"}},
        PlayCase{"BallonsWithTheVolumeMode", "BallonsAnalytics", scenes::kMemoryGame, {{kModeNumber, 4}}, {}},
        PlayCase{"BallonsOnAFreshInstall", "BallonsAnalytics", scenes::kMemoryGame, {}, {}},
        PlayCase{"VolumeInTheVolumeChanger", "VolumeChangerAnalytics", scenes::kVolumeChanger, {{kModeNumber, 4}},
                 {"VolumeChangerModePlay"}},
        PlayCase{"VolumeWithTheMemoryMode", "VolumeChangerAnalytics", scenes::kVolumeChanger, {{kModeNumber, 2}}, {}},
        PlayCase{"VolumeOnAFreshInstall", "VolumeChangerAnalytics", scenes::kVolumeChanger, {}, {}},
        PlayCase{"TambolyInPortrait", "TambolyAnalytics", scenes::kMusicPortrait,
                 {{kModeNumber, 1}, {kTambolyPortrait, 0}}, {"TambolyPortraitPlay"}},
        // The keys as the menu leaves them after a landscape choice still read "portrait" first.
        PlayCase{"TambolyInLandscape", "TambolyAnalytics", scenes::kMusicLandscape,
                 {{kModeNumber, 1}, {kTambolyPortrait, 0}, {kTambolyLandscape, 1}}, {"TambolyLandscapePlay"}},
        PlayCase{"TambolyWithTheColoringMode", "TambolyAnalytics", scenes::kMusicLandscape, {{kModeNumber, 5}}, {}},
        PlayCase{"TambolyOnAFreshInstall", "TambolyAnalytics", scenes::kMusicPortrait, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayEventComponents, SendNothingAndSayNothingOnceTheLastHandlerLeftWithItsScene) {
  testing::TestEngine t;
  t.engine.Net().SetReachable(false);
  t.engine.Prefs().SetInt(kModeNumber, 2);
  t.Load("Earlier", PlayScene("BallonsAnalytics"));
  // Shows that the setup does send the event while a handler lives. The mode number stays 2 for
  // the next load, so only the absent handler can explain the silence there.
  ASSERT_EQ(Events(t.engine), std::vector<std::string>{"BallonsModePlay"});
  const size_t lines = t.engine.Log().Lines().size();
  t.Load(scenes::kMemoryGame, PlayScene("BallonsAnalytics", false));
  t.engine.Advance(1.0);
  EXPECT_EQ(Events(t.engine), std::vector<std::string>{"BallonsModePlay"});
  EXPECT_EQ(t.engine.Log().Lines().size(), lines);
}

TEST(PlayEventComponents, LogAgainEachTimeTheirObjectIsShownAgain) {
  testing::TestEngine t;
  t.engine.Net().SetReachable(false);
  t.engine.Prefs().SetInt(kModeNumber, 4);
  t.Load(scenes::kVolumeChanger, PlayScene("VolumeChangerAnalytics"));
  // Loading sends the first event and each later Show one more, which makes three. The first pair
  // runs without a frame after the load, the second after one, so the result does not depend on a
  // frame in between.
  t.Obj("Play").Hide();
  t.Obj("Play").Show();
  t.engine.Frame();
  t.Obj("Play").Hide();
  t.Obj("Play").Show();
  EXPECT_EQ(Events(t.engine), (std::vector<std::string>(3, "VolumeChangerModePlay")));
}

TEST(PlayEventComponents, ReadTheModeNumberAnewEachTimeTheyBecomeActive) {
  testing::TestEngine t;
  t.engine.Net().SetReachable(false);
  t.engine.Prefs().SetInt(kModeNumber, 3);
  t.Load(scenes::kMemoryGame, PlayScene("BallonsAnalytics"));
  EXPECT_TRUE(Events(t.engine).empty());
  // The component must be hidden and shown again to see the new number, because it looks at the
  // preference on activation.
  t.engine.Prefs().SetInt(kModeNumber, 2);
  t.Obj("Play").Hide();
  t.Obj("Play").Show();
  EXPECT_EQ(Events(t.engine), std::vector<std::string>{"BallonsModePlay"});
}

TEST(TambolyAnalytics, InASceneThatIsNeitherStageWarnsAndLogsNothing) {
  testing::TestEngine t;
  t.engine.Net().SetReachable(false);
  // The mode number does match, so the scene alone is what holds the event back, and a warning
  // says so.
  t.engine.Prefs().SetInt(kModeNumber, 1);
  t.Load(scenes::kMainMenu, PlayScene("TambolyAnalytics"));
  EXPECT_TRUE(Events(t.engine).empty());
  EXPECT_TRUE(Logged(t.engine, "neither music-maker scene"));
}

}  // namespace
}  // namespace tb
