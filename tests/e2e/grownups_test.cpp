// The grown-ups' corner and the feedback sounds through the tinyband binary: the corner's
// operations from a script, relaxed play in the balloon game, and sounds that add only their own
// trace lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runner_support.h"

namespace tb::testing {
namespace {

// The audio test comes first because indexing a const Json by a key it lacks is undefined. Each
// audio line is taken to have a clip, and one whose clip is not a string is no effect.
bool IsEffect(const nlohmann::json& l) {
  return l.contains("audio") && l["clip"].is_string() && l["clip"].get<std::string>().starts_with("sfx_");
}

// The name sets both the script and the trace file, so two runs can share one folder. The status
// check is an EXPECT because ASSERT cannot be used in a function that returns a value; after a
// failed run the trace is still read and returned.
std::vector<nlohmann::json> RunScript(const TempDir& dir, const std::string& name, const std::string& script) {
  WriteFile(dir / (name + ".json"), script);
  const auto trace = dir / (name + ".jsonl");
  RunResult r = RunTinyband({"--headless", "--seed", "4", "--script", (dir / (name + ".json")).string(), "--trace", trace.string()});
  EXPECT_EQ(r.status, 0) << r.output;
  return ReadTrace(trace);
}

TEST(GrownUpsCorner, AScriptPassesTheGateSetsRelaxedPlayAndTheBalloonGameHasNoCountdown) {
  TempDir dir("grownups");
  const auto trace = RunScript(dir, "relaxed", R"({"prefs": {"ConsentAd": 1}, "steps": [
    {"at": 13.5, "call": {"component": "GrownUpsCorner", "op": "SetRelaxed", "arg": 1}},
    {"at": 13.6, "inspect": {"component": "GrownUpsCorner"}},
    {"at": 14, "call": {"component": "GrownUpsCorner", "op": "PassGate"}},
    {"at": 14.1, "call": {"component": "GrownUpsCorner", "op": "SetRelaxed", "arg": 1}},
    {"at": 14.2, "call": {"component": "GrownUpsCorner", "op": "SetEffectsVolume", "arg": 50}},
    {"at": 14.3, "inspect": {"component": "GrownUpsCorner"}},
    {"at": 14.5, "call": {"component": "GrownUpsCorner", "op": "Close"}},
    {"at": 15, "call": {"component": "MusicMainMenuHandler", "op": "MenuSelection", "arg": 2}},
    {"at": 30, "tap": [270, 30]},
    {"at": 230, "quit": true}]})");
  std::vector<nlohmann::json> inspections, relaxedPrefs, effects;
  bool lost = false, countdown = false;
  for (const auto& l : trace) {
    if (l.contains("inspect")) inspections.push_back(l);
    if (l.contains("pref") && l["pref"] == "grownupsRelaxed") relaxedPrefs.push_back(l);
    if (IsEffect(l)) effects.push_back(l);
    if (l.contains("shown") && l["shown"] == "Canvas/LosePanel" && l["value"] == true) lost = true;
    // One write to the label is enough, whatever its text.
    if (l.contains("text") && l["text"].get<std::string>().ends_with("TimerBox/Label")) countdown = true;
  }
  ASSERT_EQ(inspections.size(), 2u);
  EXPECT_EQ(inspections[0]["fields"]["open"], false);
  EXPECT_EQ(inspections[0]["fields"]["relaxed"], false) << "nothing changes before the gate";
  EXPECT_EQ(inspections[1]["fields"]["open"], true);
  EXPECT_EQ(inspections[1]["fields"]["relaxed"], true);
  EXPECT_EQ(inspections[1]["fields"]["effectsVolume"], 50);
  // Exactly one stored change: the call at 13.5 s must write no preference, and the 0.02 s
  // tolerance ties the single line to the call at 14.1 s.
  ASSERT_EQ(relaxedPrefs.size(), 1u);
  EXPECT_NEAR(relaxedPrefs[0]["t"].get<double>(), 14.1, 0.02);
  EXPECT_FALSE(lost);
  EXPECT_FALSE(countdown);
  // The tap on the balloon game's sky hit nothing interactive: a tick at half volume.
  bool tick = false;
  for (const auto& l : effects)
    if (l["clip"] == "sfx_tap" && l["state"] == "playing" && std::abs(l["t"].get<double>() - 30.0) < 0.05)
      tick = l["volume"].get<double>() == 0.5;
  EXPECT_TRUE(tick);
}

TEST(FeedbackSounds, AddOnlyTheirOwnAudioLinesToATrace) {
  TempDir dir("feedback");
  const std::string steps = R"("steps": [
    {"at": 1, "tap": [270, 900]},
    {"at": 14, "tap": [40, 480]},
    {"at": 15, "call": {"component": "MusicMainMenuHandler", "op": "MenuSelection", "arg": 3}},
    {"at": 22, "tap": "Canvas/Keyboard/key_q"},
    {"at": 23, "tap": "Canvas/Keyboard/key_1"},
    {"at": 24, "tap": "Canvas/Keyboard/key_space"},
    {"at": 26, "quit": true}]})";
  const auto on = RunScript(dir, "on", R"({"prefs": {"ConsentAd": 1}, )" + steps);
  // The seed and the steps are the same in both runs, so the sounds and the stored switch are the
  // only differences allowed.
  const auto off = RunScript(dir, "off", R"({"prefs": {"ConsentAd": 1, "grownupsEffects": 0}, )" + steps);
  std::vector<nlohmann::json> rest, effects;
  for (const auto& l : on) (IsEffect(l) ? effects : rest).push_back(l);
  std::vector<nlohmann::json> offRest;
  for (const auto& l : off) {
    EXPECT_FALSE(IsEffect(l)) << l.dump();
    // The only other difference: the stored switch itself.
    if (!(l.contains("pref") && l["pref"] == "grownupsEffects")) offRest.push_back(l);
  }
  ASSERT_EQ(rest.size(), offRest.size());
  // ASSERT stops at the first differing line; one extra line would otherwise make all the later
  // ones fail too.
  for (size_t i = 0; i < rest.size(); ++i) ASSERT_EQ(rest[i], offRest[i]) << "line " << i;
  // Each key clicks at its own moment; the keys of different rows have different pitches but one clip name.
  std::vector<std::string> keys;
  // Rounding to whole seconds absorbs a small delay, so a key heard at 22.01 s is listed as "@22".
  for (const auto& l : effects)
    if (l["clip"] == "sfx_key" && l["state"] == "playing") keys.push_back(l["audio"].get<std::string>() + "@" + std::to_string(std::lround(l["t"].get<double>())));
  EXPECT_EQ(keys, (std::vector<std::string>{"Canvas/Keyboard/key_q@22", "Canvas/Keyboard/key_1@23", "Canvas/Keyboard/key_space@24"}));
  int ticks = 0;
  for (const auto& l : effects) ticks += l["clip"] == "sfx_tap" && l["state"] == "playing";
  EXPECT_GE(ticks, 1) << "the taps on the consent card's and the menu's background";
}

}  // namespace
}  // namespace tb::testing
