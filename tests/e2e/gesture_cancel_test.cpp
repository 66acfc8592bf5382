// A drag that a full-screen ad cuts, played through the runner from launch: the ad's release
// never reaches the game, so nothing is dropped and the dragged thing is left as its drag end
// leaves it. The same drag without an ad is the control.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runner_support.h"

namespace tb::testing {
namespace {

using Json = nlohmann::json;

struct PlayRun {
  RunResult result;
  std::vector<Json> trace;
};

// From launch with consent given and the tutorial seen; the ad network fills every request, or none.
PlayRun Play(const std::string& tag, bool adsFill, const Json& prefs, const Json& steps) {
  TempDir dir("cancel-" + tag);
  Json allPrefs = prefs;
  allPrefs["ConsentAd"] = 1;
  const Json script = {{"seed", 4},
                       {"prefs", allPrefs},
                       {"ads", {{"fillRate", adsFill ? 1.0 : 0.0}, {"loadSeconds", 0.5}, {"displaySeconds", 2}}},
                       {"steps", steps}};
  WriteFile(dir / "script.json", script.dump());
  PlayRun run;
  run.result = RunTinyband({"--headless", "--script", (dir / "script.json").string(), "--trace",
                            (dir / "trace.jsonl").string(), "--data-dir", (dir / "data").string()});
  run.trace = ReadTrace(dir / "trace.jsonl");
  return run;
}

std::optional<Json> Inspected(const PlayRun& run, const std::string& component, const std::string& object) {
  for (const auto& l : run.trace)
    if (l.value("inspect", "") == component && l.value("object", "") == object) return l["fields"];
  return std::nullopt;
}

bool ShownEver(const PlayRun& run, const std::string& path) {
  for (const auto& l : run.trace)
    if (l.value("shown", "") == path && l.value("value", false)) return true;
  return false;
}

bool InterstitialShown(const PlayRun& run) {
  for (const auto& l : run.trace)
    if (l.value("event", "") == "InterstitialDisplayed") return true;
  return false;
}

TEST(CancelledByAnAd, AnAdMarkedCharacterDraggedOntoASlotStaysInTheTrayAtFullOpacity) {
  const Json steps = Json::array(
      {{{"at", 14}, {"call", {{"component", "MusicMainMenuHandler"}, {"op", "MenuSelection"}, {"arg", 1}}}},
       {{"at", 20}, {"call", {{"component", "MusicMainMenuHandler"}, {"op", "PortraitResolution"}}}},
       // The drag begin asks for an interstitial; the rest of the drag happens under it.
       {{"at", 27}, {"drag", {{"from", "Canvas/Tray/Bell"}, {"to", "Canvas/Stage/Slot4/Pad"}, {"seconds", 1.0}}}},
       {{"at", 33}, {"inspect", {{"component", "CanvasGroup"}, {"object", "Canvas/Tray/Bell"}}}},
       {{"at", 34}, {"quit", true}}});
  for (const bool ad : {true, false}) {
    SCOPED_TRACE(ad ? "an ad cuts the drag" : "no ad");
    const PlayRun run = Play(ad ? "music-ad" : "music", ad, {{"tambolyportraittutorialwatched", 1}}, steps);
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    EXPECT_EQ(InterstitialShown(run), ad);
    EXPECT_EQ(ShownEver(run, "Canvas/Stage/Slot4/ActionBar"), !ad) << "the slot took the character";
    const auto group = Inspected(run, "CanvasGroup", "Canvas/Tray/Bell");
    ASSERT_TRUE(group);
    // Placed on a slot, the tray character stays dimmed; sent home by the cancel, it is whole.
    if (ad) {
      EXPECT_EQ((*group)["alpha"], 1.0);
      EXPECT_EQ((*group)["blocksRaycasts"], true);
    }
  }
}

TEST(CancelledByAnAd, AnAdMarkedVolumeSliderKeepsTheValueItHadWhenTheAdOpened) {
  // The Bird's slider spans x 300..500 at y 640 on the 540x960 screen: the press sets a quarter.
  const Json steps = Json::array(
      {{{"at", 14}, {"call", {{"component", "MusicMainMenuHandler"}, {"op", "MenuSelection"}, {"arg", 4}}}},
       {{"at", 24}, {"drag", {{"from", {350, 640}}, {"to", {490, 640}}, {"seconds", 1.0}}}},
       {{"at", 30}, {"inspect", {{"component", "Slider"}, {"object", "Canvas/Characters/Bird/Slider"}}}},
       {{"at", 31}, {"quit", true}}});
  for (const bool ad : {true, false}) {
    SCOPED_TRACE(ad ? "an ad cuts the drag" : "no ad");
    const PlayRun run = Play(ad ? "volume-ad" : "volume", ad, {{"volumechangertutorialwatched", 1}}, steps);
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    EXPECT_EQ(InterstitialShown(run), ad);
    const auto slider = Inspected(run, "Slider", "Canvas/Characters/Bird/Slider");
    ASSERT_TRUE(slider);
    EXPECT_NEAR((*slider)["value"].get<double>(), ad ? 0.25 : 0.95, 1e-3);
    // Awake either way, as the value says.
    EXPECT_TRUE(ShownEver(run, "Canvas/Characters/Bird/Dancer"));
  }
}

}  // namespace
}  // namespace tb::testing
