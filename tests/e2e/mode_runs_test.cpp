// Scripted runs of the memory, keyboard, volume and coloring modes through the runner: each scene
// is opened as the game's first scene (with the mode number the menu would have written) and
// played to a win and, where the mode has one, to a loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "runner_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The folder of a run is local to RunScene, so the trace is handed back in memory.
struct ModeRun {
  std::vector<Json> trace;
  RunResult result;
};

// A copy of the game's assets whose manifest opens `scene` first.
ModeRun RunScene(const std::string& tag, const std::string& scene, int mode, const Json& steps, int seed = 7,
                 const std::vector<std::string>& more = {}) {
  TempDir dir("part2-" + tag);
  const fs::path assets = dir / "assets";
  fs::create_directories(assets);
  // Links stand in for the big asset folders. Only game.json is written anew, in the temporary
  // folder, so the source assets stay as they are.
  for (const char* sub : {"sprites", "sounds", "anims", "fonts", "scenes"})
    fs::create_directory_symlink(fs::path(TINYBAND_SOURCE_ASSETS) / sub, assets / sub);
  WriteFile(assets / "game.json", Json{{"firstScene", scene}}.dump());
  // ModeNumber has to be there from the start because no menu runs to write it, and ConsentAd
  // spares the run the consent step.
  WriteFile(dir / "script.json", Json{{"seed", seed}, {"prefs", {{"ModeNumber", mode}, {"ConsentAd", 1}}}, {"steps", steps}}.dump());
  ModeRun run;
  std::vector<std::string> args = {"--headless", "--assets-dir", assets.string(), "--data-dir", (dir / "data").string(),
                                   "--script", (dir / "script.json").string(), "--trace", (dir / "trace.jsonl").string()};
  // Extra options go after the fixed ones, as "--trace-text" does in the typed text test.
  args.insert(args.end(), more.begin(), more.end());
  run.result = RunTinyband(args);
  run.trace = ReadTrace(dir / "trace.jsonl");
  return run;
}

// A null value means that any line of that kind and path will do. Otherwise the values must be
// equal, and a line without a value counts as null, so it does not match. Time and order are not
// looked at.
bool Has(const std::vector<Json>& trace, const std::string& kind, const std::string& path, const Json& value) {
  return std::any_of(trace.begin(), trace.end(), [&](const Json& l) {
    return l.contains(kind) && l[kind] == path && (value.is_null() || l.value("value", Json()) == value);
  });
}

// Gives -1 when no line matches, so the callers' checks against a time in the run fail for a
// missing line as well. Unlike in Has, a null value here matches only lines whose value is absent
// or null.
double FirstTime(const std::vector<Json>& trace, const std::string& kind, const std::string& path, const Json& value) {
  for (const auto& l : trace)
    if (l.contains(kind) && l[kind] == path && l.value("value", Json()) == value) return l["t"].get<double>();
  return -1.0;
}

// The argument is left out of the step when it is null; 0 is a number and is kept.
Json Call(double at, const std::string& component, const std::string& op, Json arg = nullptr) {
  Json c = {{"component", component}, {"op", op}};
  if (!arg.is_null()) c["arg"] = arg;
  return {{"at", at}, {"call", c}};
}

// The taps run from 3.0 s to 4.5 s, and the quit at 10 s leaves time for the win panel to appear.
TEST(MemoryModeRun, TappingEveryBalloonWinsAndShowsTheWinPanel) {
  Json steps = Json::array();
  // Sixteen taps cover the largest grid; the game counts taps, so taps past the balloon count change nothing.
  for (int i = 0; i < 16; ++i) steps.push_back(Call(3.0 + 0.1 * i, "MusicMemoryGameplay", "OnClick", 0));
  steps.push_back({{"at", 10.0}, {"quit", true}});
  ModeRun run = RunScene("memory-win", "Music Memory Game", 2, steps);
  ASSERT_EQ(run.result.status, 0) << run.result.output;
  EXPECT_TRUE(Has(run.trace, "scene", "Music Memory Game", nullptr));
  EXPECT_TRUE(Has(run.trace, "analytics", "BallonsModePlay", nullptr));
  EXPECT_TRUE(Has(run.trace, "text", "Canvas/TimerBox/Label", "03:00"));
  EXPECT_TRUE(Has(run.trace, "text", "Canvas/TimerBox/Label", "02:59"));
  // This also proves that the panel was shown at all, since FirstTime gives -1 otherwise.
  EXPECT_GT(FirstTime(run.trace, "shown", "Canvas/WinPanel", true), 3.0);
  EXPECT_FALSE(Has(run.trace, "shown", "Canvas/LosePanel", true));
  EXPECT_TRUE(std::any_of(run.trace.begin(), run.trace.end(), [](const Json& l) {
    return l.contains("audio") && l["audio"].get<std::string>().ends_with("/Pop0") && l.value("state", "") == "playing";
  }));
}

// The label's 03:00 makes 180 s, and the panel is expected 2.6 s later than that, at 182.6 s. The
// quit at 186 s must stay behind it.
TEST(MemoryModeRun, LettingTheCountdownRunOutShowsTheLosePanel) {
  ModeRun run = RunScene("memory-lose", "Music Memory Game", 2, Json::array({{{"at", 186.0}, {"quit", true}}}));
  ASSERT_EQ(run.result.status, 0) << run.result.output;
  EXPECT_TRUE(Has(run.trace, "text", "Canvas/TimerBox/Label", "00:01"));
  EXPECT_TRUE(Has(run.trace, "text", "Canvas/TimerBox/Label", "00:00"));
  EXPECT_NEAR(FirstTime(run.trace, "shown", "Canvas/LosePanel", true), 182.6, 0.05);
  EXPECT_FALSE(Has(run.trace, "shown", "Canvas/WinPanel", true));
}

// "hI 7", a tab, a backspace and a line break, tapped on the keyboard from 6 s on.
Json TypingSteps() {
  // Eight keys 0.2 s apart put the last tap at 7.4 s. The tests add their own steps from 8.0 s on,
  // so a longer list would run into them.
  Json steps = Json::array();
  double at = 6.0;
  for (const char* k : {"key_h", "key_capslock", "key_i", "key_space", "key_7", "key_tab", "key_backspace", "key_enter"}) {
    steps.push_back({{"at", at}, {"tap", std::string("Canvas/Keyboard/") + k}});
    at += 0.2;
  }
  return steps;
}

TEST(KeyboardModeRun, TappedKeysWriteIntoTheTextField) {
  Json steps = TypingSteps();
  // The drag ends at 8.5 s, so the sticker is inspected at 9.0 s when it has been let go.
  steps.push_back({{"at", 8.0}, {"drag", {{"from", "Canvas/Stickers/Sticker0"}, {"to", Json::array({270, 480})}, {"seconds", 0.5}}}});
  steps.push_back({{"at", 9.0}, {"inspect", {{"component", "KeyboardDrag"}, {"object", "Canvas/Stickers/Sticker0"}}}});
  steps.push_back({{"at", 9.5}, {"quit", true}});
  ModeRun run = RunScene("keyboard", "Keyboard Typing", 3, steps);
  ASSERT_EQ(run.result.status, 0) << run.result.output;
  EXPECT_TRUE(Has(run.trace, "analytics", "KeyboardModePlay", nullptr));
  // What the child typed is not in the trace, only how long it is: "hI 7", a tab of four spaces,
  // a backspace, then a line break.
  std::vector<int> lengths;
  for (const Json& l : run.trace) {
    if (l.value("text", "") != "Canvas/TextField/Text") continue;
    EXPECT_FALSE(l.contains("value")) << l.dump();
    lengths.push_back(l["length"].get<int>());
  }
  // Eight taps give seven lengths because caps lock writes no text. The tab takes 4 to 8, the
  // backspace takes off one space and leaves 7, and the line break makes 8 again.
  EXPECT_EQ(lengths, (std::vector<int>{1, 2, 3, 4, 8, 7, 8}));
}

// The same keys as in the test above, but with "--trace-text" the lines carry the text itself. The
// last value has three spaces before the line break: four from the tab less the one erased.
TEST(KeyboardModeRun, TheTypedTextIsTracedWhenAskedFor) {
  Json steps = TypingSteps();
  steps.push_back({{"at", 8.0}, {"quit", true}});
  ModeRun run = RunScene("keyboard-text", "Keyboard Typing", 3, steps, 7, {"--trace-text"});
  ASSERT_EQ(run.result.status, 0) << run.result.output;
  EXPECT_TRUE(Has(run.trace, "text", "Canvas/TextField/Text", "hI 7"));
  EXPECT_TRUE(Has(run.trace, "text", "Canvas/TextField/Text", "hI 7    "));
  EXPECT_TRUE(Has(run.trace, "text", "Canvas/TextField/Text", "hI 7   \n"));
}

TEST(VolumeModeRun, SlidersWakeTheirCharactersAndSetTheirLoudness) {
  Json steps = Json::array({{{"at", 11.0}, {"slider", {{"object", "Canvas/Characters/Cat/Slider"}, {"value", 0.8}}}},
                            {{"at", 11.5}, {"slider", {{"object", "Canvas/Characters/Bird/Slider"}, {"value", 0.5}}}},
                            {{"at", 12.0}, {"slider", {{"object", "Canvas/Characters/Cat/Slider"}, {"value", 0.0}}}},
                            {{"at", 12.5}, {"quit", true}}});
  ModeRun run = RunScene("volume", "VolumeChanger", 4, steps);
  ASSERT_EQ(run.result.status, 0) << run.result.output;
  EXPECT_TRUE(Has(run.trace, "analytics", "VolumeChangerModePlay", nullptr));
  // Takes the first audio line of the path within 0.02 s of the given time, which keeps the Cat's
  // changes at 11.0 s and 12.0 s apart. A missing line gives -1, which no expected volume equals.
  auto volumeAt = [&](const std::string& path, double t) {
    for (const auto& l : run.trace)
      if (l.contains("audio") && l["audio"] == path && std::abs(l["t"].get<double>() - t) < 0.02) return l["volume"].get<double>();
    return -1.0;
  };
  EXPECT_DOUBLE_EQ(volumeAt("Canvas/Characters/Cat/Picture", 0.0), 0.0);
  EXPECT_NEAR(volumeAt("Canvas/Characters/Cat/Picture", 11.0), 0.8, 1e-6);
  EXPECT_NEAR(volumeAt("Canvas/Characters/Bird/Picture", 11.5), 0.5, 1e-6);
  EXPECT_TRUE(Has(run.trace, "shown", "Canvas/Characters/Cat/Dancer", true));
  EXPECT_TRUE(Has(run.trace, "shown", "Canvas/Characters/Cat/Dancer", false));
  EXPECT_TRUE(Has(run.trace, "shown", "Canvas/Characters/Bird/Slider/AdBadge", false));
}

// The picture is drawn at random; a first run with the same seed tells which one comes up.
std::string ChosenPicture(int seed) {
  // The probe must use the same scene, mode and seed as the real run, or the picture drawn could
  // be another one.
  ModeRun probe = RunScene("color-probe", "Coloring Shape", 5, Json::array({{{"at", 0.5}, {"quit", true}}}), seed);
  for (const auto& l : probe.trace) {
    // The "shown" test has to come first: value() with a false default throws when the value is a
    // string, as it is on the timer's text lines.
    if (!l.contains("shown") || !l.value("value", false)) continue;
    const std::string path = l["shown"].get<std::string>();
    // Two slashes mean the picture itself: "Canvas/Pictures/House" has two, while
    // "Canvas/Pictures/House/Parts/Part0" has four.
    if (path.starts_with("Canvas/Pictures/") && std::count(path.begin(), path.end(), '/') == 2) return path;
  }
  return "";
}

// Seeds that between them draw each of the four pictures.
class ColoringWin : public ::testing::TestWithParam<int> {};

TEST_P(ColoringWin, ColouringEveryPartWinsAndStopsTheCountdown) {
  const int seed = GetParam();
  const std::string picture = ChosenPicture(seed);
  ASSERT_FALSE(picture.empty());
  // These counts must agree with the scene. With one too few, a part would stay uncoloured and the
  // win would not come.
  const std::map<std::string, int> partCount = {{"Canvas/Pictures/House", 6}, {"Canvas/Pictures/Flower", 8},
                                                {"Canvas/Pictures/Fish", 5}, {"Canvas/Pictures/Rocket", 6}};
  ASSERT_TRUE(partCount.contains(picture)) << picture;
  Json steps = Json::array();
  double at = 6.0;
  // Each part takes 1.5 s: a drag of 0.3 s, then the tick one second after the drag began. For the
  // House's six parts the drags start at 6.0 s to 13.5 s and the run quits at 18.0 s.
  for (int i = 0; i < partCount.at(picture); ++i) {
    steps.push_back({{"at", at},
                     {"drag", {{"from", "Canvas/ColorsBar/Swatch" + std::to_string(i % 10)},
                               {"to", picture + "/Parts/Part" + std::to_string(i)}, {"seconds", 0.3}}}});
    // The last drop completes the picture, which hides the tick bar with the game's buttons.
    if (i + 1 < partCount.at(picture)) steps.push_back({{"at", at + 1.0}, {"tap", "Canvas/TickBar/Tick"}});
    at += 1.5;
  }
  steps.push_back({{"at", at + 3.0}, {"quit", true}});
  ModeRun run = RunScene("color-win", "Coloring Shape", 5, steps, seed);
  ASSERT_EQ(run.result.status, 0) << run.result.output;
  EXPECT_TRUE(Has(run.trace, "analytics", "ColorImageModePlay", nullptr));
  const double won = FirstTime(run.trace, "shown", "Canvas/WinPanel", true);
  EXPECT_GT(won, 6.0);
  EXPECT_FALSE(Has(run.trace, "shown", "Canvas/LosePanel", true));
  // The finished picture is kept, named as the scene names it, and shown on the win card.
  EXPECT_TRUE(Has(run.trace, "shown", "Canvas/WinPanel/Card/KeptPicture", true));
  // The saved name is the last part of the path, "House" for "Canvas/Pictures/House".
  const std::string name = picture.substr(picture.rfind('/') + 1);
  // The params are indexed only once the analytics name has matched, because other lines may not
  // have them.
  EXPECT_TRUE(std::any_of(run.trace.begin(), run.trace.end(), [&](const Json& l) {
    return l.value("analytics", "") == "PictureSaved" && l["params"].value("picture", "") == name;
  })) << name;
  // No countdown tick after the win panel shows.
  for (const auto& l : run.trace) {
    if (l.contains("text") && l["text"] == "Canvas/TimerBox/Label") {
      EXPECT_LE(l["t"].get<double>(), won + 1.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ColoringWin, ::testing::Values(1, 2, 3, 8));

// Here the panel is due at 180.0 s, the full 03:00 counted from launch, with no extra seconds as
// in the memory game.
TEST(ColoringModeRun, LettingTheCountdownRunOutShowsTheLosePanel) {
  ModeRun run = RunScene("color-lose", "Coloring Shape", 5, Json::array({{{"at", 182.0}, {"quit", true}}}));
  ASSERT_EQ(run.result.status, 0) << run.result.output;
  EXPECT_TRUE(Has(run.trace, "text", "Canvas/TimerBox/Label", "03:00"));
  EXPECT_TRUE(Has(run.trace, "text", "Canvas/TimerBox/Label", "00:00"));
  EXPECT_TRUE(Has(run.trace, "shown", "Canvas/ColorsBar", false));
  EXPECT_NEAR(FirstTime(run.trace, "shown", "Canvas/LosePanel", true), 180.0, 0.05);
}

}  // namespace
}  // namespace tb::testing
