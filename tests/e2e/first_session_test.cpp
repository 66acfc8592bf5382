// A child's first session through the runner on the shipped assets: consent, the menu, the music
// maker in portrait and in landscape (characters dropped, muted and cleared, the settings panel),
// and back home; then a second launch, which remembers the consent and the tutorials.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "runner_support.h"

namespace tb::testing {
namespace {

using Json = nlohmann::json;
// The assets path is compiled in through a macro, so the runner gets the same assets whatever
// folder the test is started from.
const std::string kSourceAssets = TINYBAND_SOURCE_ASSETS;

// The trace lines whose field `kind` equals `value`, copied in trace order. `contains` has to come
// first: indexing a constant JSON object with a missing key is not defined.
std::vector<Json> Where(const std::vector<Json>& trace, const std::string& kind, const Json& value) {
  std::vector<Json> out;
  for (const auto& l : trace)
    if (l.contains(kind) && l[kind] == value) out.push_back(l);
  return out;
}

// The first line of `kind` == `value` at or after `from`, whose other fields match `fields`.
std::optional<Json> First(const std::vector<Json>& trace, const std::string& kind, const Json& value, double from = 0.0,
                          const Json& fields = Json::object()) {
  for (const auto& l : Where(trace, kind, value)) {
    // The tiny allowance lets a line at exactly `from` count even if the two times differ by
    // rounding.
    if (l["t"].get<double>() + 1e-9 < from) continue;
    bool ok = true;
    // Each wanted field must be present and equal; other fields on the line are ignored, and an
    // empty `fields` accepts the line as it is.
    for (auto it = fields.begin(); it != fields.end(); ++it) ok = ok && l.contains(it.key()) && l[it.key()] == it.value();
    if (ok) return l;
  }
  return std::nullopt;
}

// The time of a found line, or -1 for none. Trace times start at 0, so a missing line fails the
// greater-than and near checks that use it, without a separate test for presence.
double T(const std::optional<Json>& l) { return l ? l->at("t").get<double>() : -1.0; }

// The steps leave room for the delays of the game. Consent at 1.5 brings the menu near 14.5,
// before the play tap at 16.5; the mode tap at 18.0 brings the resolution panel near 23.0, before
// the tap at 24.5. Moving an early step therefore means moving the later ones.
constexpr const char* kFirstSession = R"({"steps": [
 {"at": 1.0, "screenshot": "consent.png"},
 {"at": 1.5, "tap": "Canvas/ConsentPanel/Card/OkButton"},
 {"at": 16.5, "tap": "Canvas/PreMenuPanel/PlayButton"},
 {"at": 18.0, "tap": "Canvas/MainMenuPanel/ModeMusic"},
 {"at": 24.5, "tap": "Canvas/ResolutionPanel/Card/PortraitButton"},
 {"at": 30.5, "tap": "Canvas/TutorialPanel/SkipButton"},
 {"at": 31.0, "drag": {"from": "Canvas/Tray/Drum", "to": "Canvas/Stage/Slot1/Pad", "seconds": 0.5}},
 {"at": 32.0, "drag": {"from": "Canvas/Tray/Bass", "to": "Canvas/Stage/Slot2/Pad", "seconds": 0.5}},
 {"at": 33.0, "drag": {"from": "Canvas/Tray/Bell", "to": "Canvas/Stage/Slot4/Pad", "seconds": 0.5}},
 {"at": 34.5, "tap": "Canvas/Stage/Slot2/ActionBar/MusicButton"},
 {"at": 35.0, "tap": "Canvas/TopBar/SettingsButton"},
 {"at": 36.0, "tap": "Canvas/SettingsPanel/Card/BgToggle"},
 {"at": 36.2, "tap": "Canvas/SettingsPanel/Card/TintButton"},
 {"at": 36.4, "tap": "Canvas/SettingsPanel/Card/ResetMusicButton"},
 {"at": 36.6, "tap": "Canvas/SettingsPanel/Card/CloseButton"},
 {"at": 37.5, "tap": "Canvas/TopBar/HomeButton"},
 {"at": 42.0, "tap": "Canvas/PreMenuPanel/PlayButton"},
 {"at": 43.0, "tap": "Canvas/MainMenuPanel/ModeMusic"},
 {"at": 48.5, "tap": "Canvas/ResolutionPanel/Card/LandscapeButton"},
 {"at": 53.0, "screenshot": "landscape.png"},
 {"at": 54.0, "tap": "Canvas/TutorialPanel/SkipButton"},
 {"at": 55.0, "drag": {"from": "Canvas/Tray/Drum", "to": "Canvas/Stage/Slot1/Pad", "seconds": 0.5}},
 {"at": 56.0, "drag": {"from": "Canvas/Tray/Keys", "to": "Canvas/Stage/Slot3/Pad", "seconds": 0.5}},
 {"at": 57.0, "tap": "Canvas/Stage/Slot3/ActionBar/MusicButton"},
 {"at": 58.0, "tap": "Canvas/TopBar/BackButton"},
 {"at": 60.0, "quit": true}
]})";

// Follows the session through its trace. The same scenes, panels and characters appear more than
// once, so each time found becomes the lower bound of later searches; that is how the second menu
// and the second drum are told from the first.
TEST(FirstSession, PlaysThroughMenuAndBothMusicStages) {
  TempDir dir("part-one");
  WriteFile(dir / "script.json", kFirstSession);
  // The data folder is new and empty, so no earlier consent or watched tutorial is remembered.
  RunResult r = RunTinyband({"--headless", "--assets-dir", kSourceAssets, "--offline", "--data-dir", (dir / "data").string(),
                             "--script", (dir / "script.json").string(), "--trace", (dir / "trace.jsonl").string(),
                             "--screenshot-dir", dir.path.string()});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<Json> trace = ReadTrace(dir / "trace.jsonl");

  // Start-up: the consent card first, then the loading screen, the app-open request 9 s after
  // the tick and the menu 4 s after that.
  EXPECT_EQ(T(First(trace, "scene", "PreSplash")), 0.0);
  EXPECT_TRUE(First(trace, "audio", "StartMusic", 0.0, {{"state", "playing"}}));
  EXPECT_TRUE(First(trace, "shown", "Canvas/ConsentPanel", 0.0, {{"value", true}}));
  const double ok = T(First(trace, "pref", "ConsentAd", 0.0, {{"value", 1}}));
  // Asserted rather than expected, because the start-up times below are measured from it. The
  // bound lies just under the consent tap at 1.5.
  ASSERT_GT(ok, 1.4);
  EXPECT_TRUE(First(trace, "shown", "Canvas/LoadingPanel", ok, {{"value", true}}));
  // With consent at about 1.5, the request is due near 10.5 and the menu near 14.5.
  EXPECT_NEAR(T(First(trace, "service", "MediationHandler", ok, {{"op", "ShowAppOpen"}})), ok + 9.0, 0.02);
  const double menu = T(First(trace, "scene", "MusicMainMenu"));
  EXPECT_NEAR(menu, ok + 13.0, 0.02);
  EXPECT_TRUE(First(trace, "audio", "MenuMusic", menu, {{"state", "playing"}}));
  EXPECT_TRUE(First(trace, "service", "MediationHandler", menu, {{"op", "ShowSmallBanner"}}));

  // Menu: play card, mode 1, loading panel with the medium rectangle, then the orientation card.
  EXPECT_TRUE(First(trace, "shown", "Canvas/MainMenuPanel", menu, {{"value", true}}));
  const double picked = T(First(trace, "pref", "ModeNumber", menu, {{"value", 1}}));
  ASSERT_GT(picked, menu);
  EXPECT_TRUE(First(trace, "analytics", "TambolyModeSelected", picked));
  EXPECT_TRUE(First(trace, "service", "MediationHandler", picked, {{"op", "ResetMediumBannerPos"}}));
  EXPECT_NEAR(T(First(trace, "shown", "Canvas/ResolutionPanel", picked, {{"value", true}})), picked + 5.0, 0.02);

  // Portrait stage.
  const double portrait = T(First(trace, "scene", "MusicGameplayPortrait"));
  ASSERT_GT(portrait, picked);
  // Searched from the mode pick, not from the stage, because the choice may be stored before the
  // new scene opens.
  EXPECT_TRUE(First(trace, "pref", "TambolyPortrait", picked, {{"value", 0}}));
  EXPECT_TRUE(First(trace, "analytics", "TambolyPortraitPlay", portrait));
  EXPECT_TRUE(First(trace, "shown", "Canvas/TutorialPanel", portrait, {{"value", true}}));
  EXPECT_TRUE(First(trace, "pref", "tambolyportraittutorialwatched", portrait, {{"value", 1}}));
  EXPECT_TRUE(First(trace, "shown", "Canvas/TutorialPanel", portrait, {{"value", false}}));
  EXPECT_TRUE(First(trace, "service", "MediationHandler", portrait, {{"op", "ShowSmallBanner"}}));
  EXPECT_TRUE(First(trace, "text", "Canvas/TopBar/AdTimer/Label", portrait, {{"value", "00:19"}}));
  // A tray character is silent until it is placed: its first sound comes with the drop.
  const double drum = T(First(trace, "audio", "Canvas/Tray/Drum", portrait, {{"state", "playing"}}));
  // The drag starts at 31.0 and lasts half a second, so a sound at or before 31.0 would have come
  // without a drop.
  EXPECT_GT(drum, 31.0);
  EXPECT_TRUE(First(trace, "shown", "Canvas/Stage/Slot1/ActionBar", portrait, {{"value", true}}));
  const double bass = T(First(trace, "audio", "Canvas/Tray/Bass", portrait, {{"state", "playing"}}));
  EXPECT_GT(bass, drum);
  // The bell is ad-marked: its first drag asks for an interstitial and takes its badge off.
  const auto adDrag = First(trace, "shown", "Canvas/Tray/Bell/AdBadge", portrait, {{"value", false}});
  ASSERT_TRUE(adDrag);
  // Looks from the moment the badge goes, so requests made earlier in the session cannot satisfy
  // it.
  EXPECT_TRUE(First(trace, "service", "MediationHandler", T(adDrag), {{"op", "ShowInterstitial"}}));
  const double bell = T(First(trace, "audio", "Canvas/Tray/Bell", portrait, {{"state", "playing"}}));
  EXPECT_GT(bell, bass);
  // Muting slot 2 silences the bass only.
  const double muted = T(First(trace, "audio", "Canvas/Tray/Bass", bell, {{"state", "stopped"}}));
  EXPECT_NEAR(muted, 34.5, 0.05);
  // The drum's next stop must come after the home tap at 37.5, which shows that neither the mute
  // of slot 2 nor anything in the settings silenced it.
  EXPECT_GT(T(First(trace, "audio", "Canvas/Tray/Drum", bell, {{"state", "stopped"}})), 37.5);

  // Settings: the night background, the next tint level, the music reset (last filled slot
  // first: the bell), close with an interstitial.
  const double settings = T(First(trace, "shown", "Canvas/SettingsPanel", portrait, {{"value", true}}));
  EXPECT_GT(settings, muted);
  EXPECT_TRUE(First(trace, "shown", "Canvas/SettingsPanel/Card/BgToggle/OffLook", settings, {{"value", false}}));
  EXPECT_TRUE(First(trace, "text", "Canvas/SettingsPanel/Card/TintLabel", settings, {{"value", "Soft"}}));
  // The bell was not muted before, so its first stop after the settings open is the work of the
  // reset.
  const double reset = T(First(trace, "audio", "Canvas/Tray/Bell", settings, {{"state", "stopped"}}));
  EXPECT_GT(reset, settings);
  EXPECT_TRUE(First(trace, "shown", "Canvas/Stage/Slot4/ActionBar", settings, {{"value", false}}));
  // The panel's close tap is at 36.6. Its time becomes the bound for finding the home tap's
  // loading panel.
  const double closed = T(First(trace, "shown", "Canvas/SettingsPanel", settings, {{"value", false}}));
  EXPECT_GT(closed, reset);
  EXPECT_TRUE(First(trace, "service", "MediationHandler", closed, {{"op", "ShowInterstitial"}}));

  // Home: the loading panel, an interstitial 3 s later, then the menu.
  const double home = T(First(trace, "shown", "Canvas/SceneLoadingPanel", closed, {{"value", true}}));
  ASSERT_GT(home, closed);
  // Starting 2.9 s after home skips earlier interstitial requests, such as the one made on closing
  // the settings, which would otherwise be found first and give the wrong time.
  EXPECT_NEAR(T(First(trace, "service", "MediationHandler", home + 2.9, {{"op", "ShowInterstitial"}})), home + 3.0, 0.02);
  const double menu2 = T(First(trace, "scene", "MusicMainMenu", home));
  EXPECT_GT(menu2, home + 3.0);
  // Leaving the stage must silence the drum, which was still playing until then.
  EXPECT_TRUE(First(trace, "audio", "Canvas/Tray/Drum", home, {{"state", "stopped"}}));
  // The menu opens on its play card again: the next play tap is what hides it.
  EXPECT_NEAR(T(First(trace, "shown", "Canvas/PreMenuPanel", menu2, {{"value", false}})), 42.0, 0.05);

  // Landscape stage: the screen turns, its own tutorial and play event.
  const auto turned = First(trace, "orientation", "landscape-left", menu2);
  // Checked before use: the turn's time is compared with the scene's, which must open within about
  // a frame of it.
  ASSERT_TRUE(turned);
  EXPECT_TRUE(First(trace, "pref", "TambolyLandscape", menu2, {{"value", 1}}));
  const double landscape = T(First(trace, "scene", "MusicGameplayLandscape", menu2));
  EXPECT_NEAR(landscape, T(turned), 0.02);
  EXPECT_TRUE(First(trace, "analytics", "TambolyLandscapePlay", landscape));
  EXPECT_TRUE(First(trace, "shown", "Canvas/TutorialPanel", landscape, {{"value", true}}));
  EXPECT_TRUE(First(trace, "pref", "tambolyLandscapetutorialwatched", landscape, {{"value", 1}}));
  // The tray paths are the same in both stages, so the landscape scene's time is what keeps the
  // portrait drum out of this search.
  const double drum2 = T(First(trace, "audio", "Canvas/Tray/Drum", landscape, {{"state", "playing"}}));
  const double keys = T(First(trace, "audio", "Canvas/Tray/Keys", landscape, {{"state", "playing"}}));
  EXPECT_GT(drum2, landscape);
  EXPECT_GT(keys, drum2);
  // Slot 3 is muted at 57.0. If the keys never stopped, the time would be -1 and the check would
  // fail.
  EXPECT_GT(T(First(trace, "audio", "Canvas/Tray/Keys", keys, {{"state", "stopped"}})), keys);

  // Back: portrait again, the return flag, and the menu after half a second.
  const double back = T(First(trace, "orientation", "portrait", landscape));
  // The back tap at 58.0 comes after the keys were placed and muted, so an earlier turn to
  // portrait would be the wrong one.
  ASSERT_GT(back, keys);
  // The key is matched letter for letter as the game stores it. The search starts at the stage's
  // opening because the flag may be written before the screen turns.
  EXPECT_TRUE(First(trace, "pref", "landsacpetoresolutionpanel", landscape, {{"value", 1}}));
  EXPECT_NEAR(T(First(trace, "scene", "MusicMainMenu", back)), back + 0.5, 0.02);
}

// Without the consent card the menu is there at 13, so the taps come earlier than in the first
// launch. The portrait tap at 21.0 leaves 6 s for the stage to load and for a tutorial to show, if
// one were going to.
constexpr const char* kSecondLaunch = R"({"steps": [
 {"at": 14.0, "tap": "Canvas/PreMenuPanel/PlayButton"},
 {"at": 15.0, "tap": "Canvas/MainMenuPanel/ModeMusic"},
 {"at": 21.0, "tap": "Canvas/ResolutionPanel/Card/PortraitButton"},
 {"at": 27.0, "quit": true}
]})";

// Runs two sessions on one data folder: the first gives consent and sees the tutorial, the second
// must show neither again.
TEST(FirstSession, SecondLaunchSkipsConsentAndSeenTutorial) {
  TempDir dir("part-one-again");
  WriteFile(dir / "first.json", R"({"steps": [{"at": 1.5, "tap": "Canvas/ConsentPanel/Card/OkButton"},
    {"at": 16.5, "tap": "Canvas/PreMenuPanel/PlayButton"}, {"at": 18.0, "tap": "Canvas/MainMenuPanel/ModeMusic"},
    {"at": 24.5, "tap": "Canvas/ResolutionPanel/Card/PortraitButton"}, {"at": 30.0, "quit": true}]})");
  WriteFile(dir / "second.json", kSecondLaunch);
  // The one thing the two launches share besides the assets; separate folders would make the
  // second launch a first one.
  const std::string data = (dir / "data").string();
  RunResult first = RunTinyband({"--headless", "--assets-dir", kSourceAssets, "--offline", "--data-dir", data, "--script",
                                 (dir / "first.json").string(), "--trace", (dir / "first.jsonl").string()});
  ASSERT_EQ(first.status, 0) << first.output;
  // If the first launch had shown no tutorial, its absence in the second would prove nothing.
  ASSERT_TRUE(First(ReadTrace(dir / "first.jsonl"), "shown", "Canvas/TutorialPanel", 0.0, {{"value", true}}));

  RunResult second = RunTinyband({"--headless", "--assets-dir", kSourceAssets, "--offline", "--data-dir", data, "--script",
                                  (dir / "second.json").string(), "--trace", (dir / "second.jsonl").string()});
  ASSERT_EQ(second.status, 0) << second.output;
  const std::vector<Json> trace = ReadTrace(dir / "second.jsonl");
  EXPECT_FALSE(First(trace, "shown", "Canvas/ConsentPanel", 0.0, {{"value", true}}));
  EXPECT_TRUE(First(trace, "shown", "Canvas/LoadingPanel", 0.0, {{"value", true}}));
  // The same 9 s and 4 s as in the first session, now counted from launch because no card waits
  // for a tap.
  EXPECT_NEAR(T(First(trace, "scene", "MusicMainMenu")), 13.0, 0.02);
  const double stage = T(First(trace, "scene", "MusicGameplayPortrait"));
  // Needed for the check below: had the stage never opened, there would be no tutorial line
  // either, and the test would pass without testing anything.
  ASSERT_GT(stage, 13.0);
  EXPECT_FALSE(First(trace, "shown", "Canvas/TutorialPanel", stage, {{"value", true}}));
}

}  // namespace
}  // namespace tb::testing
