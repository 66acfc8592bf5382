/*
 * Plays one scripted session through the modes in the headless runner and checks what it left
 * behind. The fixture runs the session once and keeps its result and its folder; the tests then
 * read the trace, the analytics file and the attribution file from there. They only read, so their
 * order does not matter. The expected counts and times follow from the script's steps, so a
 * changed step changes them too.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <regex>

#include "runner_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;

// One play session from launch: every mode is picked in the menu and left again.
constexpr const char* kVisitEveryMode = R"({
  "prefs": {"ConsentAd": 1},
  "steps": [
    {"at": 14, "call": {"component": "MusicMainMenuHandler", "op": "MenuSelection", "arg": 1}},
    {"at": 20, "call": {"component": "MusicMainMenuHandler", "op": "PortraitResolution"}},
    {"at": 26, "call": {"component": "TambolyGameplayHandler", "op": "BackToHome"}},
    {"at": 28, "call": {"component": "MusicMainMenuHandler", "op": "MenuSelection", "arg": 1}},
    {"at": 34, "call": {"component": "MusicMainMenuHandler", "op": "LandscapeResolution"}},
    {"at": 40, "call": {"component": "TambolyGameplayHandler", "op": "BackToHome"}},
    {"at": 42, "call": {"component": "MusicMainMenuHandler", "op": "MenuSelection", "arg": 2}},
    {"at": 49, "call": {"component": "MusicMemoryGameHandler", "op": "GameplayHome"}},
    {"at": 54, "call": {"component": "MusicMainMenuHandler", "op": "MenuSelection", "arg": 3}},
    {"at": 61, "call": {"component": "MusicKeyboardHandler", "op": "BackToHome"}},
    {"at": 63, "call": {"component": "MusicMainMenuHandler", "op": "MenuSelection", "arg": 4}},
    {"at": 70, "call": {"component": "MusicKeyboardHandler", "op": "GameplayHome"}},
    {"at": 75, "call": {"component": "MusicMainMenuHandler", "op": "MenuSelection", "arg": 5}},
    {"at": 85, "quit": true}]})";

std::vector<nlohmann::json> ReadLines(const fs::path& file) { return ReadTrace(file); }

// Holds the single run that the tests share, since replaying the whole session for each of them
// would give the same files again.
class EveryMode : public ::testing::Test {
 protected:
  // A failed run is not reported here: the result is stored, and each test first asserts its
  // status, so the runner's output appears with the failure.
  static void SetUpTestSuite() {
    // The folder must outlive the last test, because the files are opened again in each one.
    // Holding it by pointer lets the suite's teardown decide when it goes.
    dir_ = new TempDir("every-mode");
    WriteFile(*dir_ / "script.json", kVisitEveryMode);
    run_ = RunTinyband({"--headless", "--script", (*dir_ / "script.json").string(), "--trace",
                        (*dir_ / "trace.jsonl").string(), "--data-dir", (*dir_ / "data").string(), "--seed", "5"});
  }
  static void TearDownTestSuite() { delete dir_; }
  static TempDir* dir_;
  static RunResult run_;
};
TempDir* EveryMode::dir_ = nullptr;
RunResult EveryMode::run_;

TEST_F(EveryMode, WritesEachSelectionAndPlayEventOnceToTheAnalyticsFileAndTheTrace) {
  ASSERT_EQ(run_.status, 0) << run_.output;
  // Counts start at 0 on first use, so an event that never came is reported as 0 against its
  // expected count.
  std::map<std::string, int> inFile, inTrace;
  for (const auto& r : ReadLines(*dir_ / "data/analytics.jsonl")) ++inFile[r["event"].get<std::string>()];
  for (const auto& l : ReadTrace(*dir_ / "trace.jsonl"))
    if (l.contains("analytics")) ++inTrace[l["analytics"].get<std::string>()];
  // The music mode is picked twice, at 14 and at 28, and played once in portrait and once in
  // landscape; the other modes are picked and played once.
  const std::map<std::string, int> expected = {
      {"TambolyModeSelected", 2}, {"TambolyPortraitPlay", 1},     {"TambolyLandscapePlay", 1},
      {"BallonsModeSelected", 1}, {"BallonsModePlay", 1},         {"KeyboardModeSelected", 1},
      {"KeyboardModePlay", 1},    {"VolumeChangerModeSelected", 1}, {"VolumeChangerModePlay", 1},
      {"ColorImageModeSelected", 1}, {"ColorImageModePlay", 1}};
  for (const auto& [event, count] : expected) {
    EXPECT_EQ(inFile[event], count) << event << " in the analytics file";
    EXPECT_EQ(inTrace[event], count) << event << " in the trace";
  }
}

TEST_F(EveryMode, ShowsAdsLoadingShowingClosingAndReloadingWithBannersFollowingTheirPlacements) {
  ASSERT_EQ(run_.status, 0) << run_.output;
  // Lines with an "sdk" field carry either side of the ad traffic: "call" for what the game asked
  // for and "event" for what came back.
  std::map<std::string, int> events, calls;
  for (const auto& l : ReadTrace(*dir_ / "trace.jsonl")) {
    if (!l.contains("sdk")) continue;
    if (l.contains("event")) ++events[l["event"].get<std::string>()];
    if (l.contains("call")) ++calls[l["call"].get<std::string>()];
  }
  EXPECT_GE(events["InterstitialDisplayed"], 2);
  // Equal counts also mean that no interstitial was still open when the session quit.
  EXPECT_EQ(events["InterstitialHidden"], events["InterstitialDisplayed"]) << "every shown interstitial closed";
  // One load is needed before the first ad and one after each close, so two shown interstitials
  // need at least three loads.
  EXPECT_GT(calls["LoadInterstitial"], events["InterstitialDisplayed"]) << "each close asks for the next ad";
  EXPECT_GE(events["AppOpenDisplayed"], 1);
  EXPECT_GE(calls["ShowBanner"], 2) << "each scene with a banner placement shows it";
  EXPECT_GE(calls["HideBanner"], 2) << "and leaving the scene hides it";
  EXPECT_GE(calls["UpdateMRecPosition"], 1) << "the loading panels move the medium rectangle";
  EXPECT_GE(calls["HideMRec"], 1);
  // The SDK key (86 letters and digits) is a secret: it never reaches the trace.
  std::ifstream in(*dir_ / "trace.jsonl");
  // The file is searched as plain text rather than line by line as JSON, so the check covers field
  // names and values alike.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(std::regex_search(text, std::regex("[A-Za-z0-9]{86}")));
}

TEST_F(EveryMode, ReportsEveryImpressionsRevenueToAnalyticsAndAttribution) {
  ASSERT_EQ(run_.status, 0) << run_.output;
  std::vector<nlohmann::json> impressions;
  for (const auto& r : ReadLines(*dir_ / "data/analytics.jsonl"))
    if (r["event"] == "ad_impression") impressions.push_back(r);
  const auto records = ReadLines(*dir_ / "data/attribution.jsonl");
  // At least three impressions are needed for the comparison to mean something, and the equal
  // sizes keep the index below valid in both lists.
  ASSERT_GE(impressions.size(), 3u);
  ASSERT_EQ(records.size(), impressions.size());
  // Records are paired by position, so both files must list the impressions in the same order.
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& p = impressions[i]["params"];
    // A whole number written without a decimal point would be parsed as an integer and fail here.
    EXPECT_TRUE(p["value"].is_number_float());
    EXPECT_EQ(p["currency"], "USD");
    EXPECT_DOUBLE_EQ(records[i]["revenue"].get<double>(), p["value"].get<double>());
    EXPECT_EQ(records[i]["additionalParameters"]["ad_unit"], p["ad_unit_name"]);
    EXPECT_EQ(records[i]["additionalParameters"]["ad_type"], p["ad_format"]);
  }
}

TEST_F(EveryMode, VisitsTheScenesAtTheirTimesAndEndsInPortrait) {
  ASSERT_EQ(run_.status, 0) << run_.output;
  std::vector<std::pair<std::string, double>> scenes;
  // The trace line that comes last decides. The landscape stage is left at 40, so the run has to
  // turn back to end in portrait.
  std::string lastOrientation = "portrait";
  for (const auto& l : ReadTrace(*dir_ / "trace.jsonl")) {
    if (l.contains("scene")) scenes.emplace_back(l["scene"].get<std::string>(), l["t"].get<double>());
    if (l.contains("orientation")) lastOrientation = l["orientation"].get<std::string>();
  }
  // The times are the script's steps plus each way's delay. A resolution picked at 20 opens its
  // stage at 24, and a mode picked at 42 opens at 47. BackToHome takes 0.5 s from the stage (26 to
  // 26.5) but about one sixtieth of a second from the keyboard (61 to 61.017), while GameplayHome
  // takes 3 s (49 to 52).
  const std::vector<std::pair<std::string, double>> expected = {
      {"PreSplash", 0},          {"MusicMainMenu", 13},         {"MusicGameplayPortrait", 24},
      {"MusicMainMenu", 26.5},   {"MusicGameplayLandscape", 38}, {"MusicMainMenu", 40.5},
      {"Music Memory Game", 47}, {"MusicMainMenu", 52},         {"Keyboard Typing", 59},
      {"MusicMainMenu", 61.017}, {"VolumeChanger", 68},         {"MusicMainMenu", 73},
      {"Coloring Shape", 80}};
  // The count must match before the pairs are compared, so an extra or missing scene load stops
  // the test here.
  ASSERT_EQ(scenes.size(), expected.size());
  for (size_t i = 0; i < scenes.size(); ++i) {
    EXPECT_EQ(scenes[i].first, expected[i].first);
    // The tolerance is a little more than one frame at 60 frames per second (0.0167 s).
    EXPECT_NEAR(scenes[i].second, expected[i].second, 0.02) << scenes[i].first;
  }
  EXPECT_EQ(lastOrientation, "portrait");
}

}  // namespace
}  // namespace tb::testing
