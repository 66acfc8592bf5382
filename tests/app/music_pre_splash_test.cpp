/*
 * Follows the start-up scene from its first frame to the main menu, with and without a stored
 * consent answer. SplashScene builds the scene as JSON, and SplashFixture puts assets, preference
 * and menu stub in place before loading it. The sequence begins either at the OK tap or, when an
 * answer is stored, at the first frame; from there an app-open ad is requested after 9 s and the
 * menu loads after 13 s. The last test runs two engines in turn on one data directory to show that
 * consent outlives the first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ads/consent.h"
#include "app/pref_keys.h"
#include "app_test_scenes.h"
#include "platform/registry.h"

namespace tb::testing::app {
namespace {

constexpr const char* kSplash = "PreSplash";
constexpr const char* kConsent = "Canvas/Consent";
constexpr const char* kLoading = "Canvas/Loading";

// Both panels start hidden, so one that is shown later was opened by the splash component. The
// music has playOnAwake off for the same reason: a playback entry in the trace means that
// something started it.
std::string SplashScene(bool withAds) {
  Json canvas = Node("Canvas", true, Json::array(),
                     Json::array({Node("Consent", false), Node("Loading", false),
                                  Node("Music", true,
                                       Json::array({{{"type", "AudioSource"}, {"clip", "music"}, {"playOnAwake", false}}}))}));
  Json splash{{"type", "MusicPreSplash"},
              {"loadingPanel", kLoading},
              {"consentsPanel", kConsent},
              {"bgMusic", "Canvas/Music"}};
  Json objects = Json::array();
  if (withAds) objects.push_back(AdsObject());
  objects.push_back(canvas);
  objects.push_back(Node("Splash", true, Json::array({splash})));
  return SceneText(objects);
}

struct SplashFixture {
  // An empty consent leaves the key unwritten, as on a fresh install. A given one must be stored
  // before Load, since the component picks its path from it.
  explicit SplashFixture(bool withAds = true, std::optional<int> consent = std::nullopt, EngineOptions options = Offline())
      : t(std::move(options)) {
    DefineAssets(t);
    if (consent) t.engine.Prefs().SetInt(keys::kConsentAd, *consent);
    t.engine.AddSceneSource(scenes::kMainMenu, StubScene());
    t.Load(kSplash, SplashScene(withAds));
  }
  void Ok() { ASSERT_TRUE(CallOp(*t.Obj("Splash").Components().front(), "OkButton")); }
  TestEngine t;
};

TEST(MusicPreSplash, PlaysTheStartUpMusicWhenItsObjectBecomesActive) {
  SplashFixture f;
  EXPECT_EQ(TimesWhere(f.t, "audio", "Canvas/Music").size(), 1u);
}

TEST(MusicPreSplash, OnAFreshInstallShowsTheConsentPanelAndWaitsForeverForOk) {
  SplashFixture f;
  // Many times the 13 s sequence, so a hidden timeout would have moved on to the menu by now.
  f.t.engine.Advance(120.0);
  EXPECT_TRUE(f.t.Obj(kConsent).Shown());
  EXPECT_FALSE(f.t.Obj(kLoading).Shown());
  EXPECT_TRUE(ServiceCalls(f.t, "ShowAppOpen").empty());
  EXPECT_EQ(f.t.engine.SceneName(), kSplash);
  EXPECT_EQ(f.t.engine.Prefs().GetInt(keys::kConsentAd), 0);
}

TEST(MusicPreSplash, OkStoresConsentAtOnceRequestsAnAppOpenAdAfterNineSecondsAndLoadsTheMenuAfterThirteen) {
  SplashFixture f;
  // Waiting 30 s first proves that the delays count from the tap: measured from the scene's start,
  // both 9 s and 13 s would already be over.
  f.t.engine.Advance(30.0);
  const double tap = f.t.engine.Now();
  f.Ok();
  EXPECT_EQ(f.t.engine.Prefs().GetInt(keys::kConsentAd), 1);
  EXPECT_FALSE(f.t.Obj(kConsent).Shown());
  EXPECT_TRUE(f.t.Obj(kLoading).Shown());
  f.t.engine.Advance(20.0);
  EXPECT_TRUE(AtTimes(ServiceCalls(f.t, "ShowAppOpen"), {tap + 9.0}));
  EXPECT_TRUE(AtTimes(TimesWhere(f.t, "scene", scenes::kMainMenu), {tap + 13.0}));
  EXPECT_EQ(f.t.engine.SceneName(), scenes::kMainMenu);
}

// Without the ad service, whose SDK stand-in logs its own progress.
TEST(MusicPreSplash, WritesNoLogLinesOnItsWayToTheMenu) {
  SplashFixture f(false);
  f.Ok();
  f.t.engine.Advance(14.0);
  // Fatal, because an empty log says nothing if the sequence did not reach the menu.
  ASSERT_EQ(f.t.engine.SceneName(), scenes::kMainMenu);
  for (const Json& l : Lines(f.t, "log")) ADD_FAILURE() << l.dump();
}

// Any stored answer but 0 counts as accepted.
class MusicPreSplashLaterLaunch : public ::testing::TestWithParam<int> {};

TEST_P(MusicPreSplashLaterLaunch, SkipsTheConsentPanelAndLoadsTheMenuThirteenSecondsAfterTheFirstFrame) {
  SplashFixture f(true, GetParam());
  // Between frames the clock already reads the next frame's time, so this is the moment at which
  // the sequence starts.
  const double firstFrame = f.t.engine.Now();
  f.t.engine.RunFrames(1);
  EXPECT_FALSE(f.t.Obj(kConsent).Shown());
  EXPECT_TRUE(f.t.Obj(kLoading).Shown());
  f.t.engine.Advance(20.0);
  EXPECT_TRUE(AtTimes(ServiceCalls(f.t, "ShowAppOpen"), {firstFrame + 9.0}));
  EXPECT_TRUE(AtTimes(TimesWhere(f.t, "scene", scenes::kMainMenu), {firstFrame + 13.0}));
  // The stored answer is kept as it was; -1, for example, is not rewritten to 1.
  EXPECT_EQ(f.t.engine.Prefs().GetInt(keys::kConsentAd), GetParam());
}

INSTANTIATE_TEST_SUITE_P(StoredAnswers, MusicPreSplashLaterLaunch, ::testing::Values(1, 2, -1));

TEST(MusicPreSplash, WithoutAnAdServiceStillReachesTheMenuAfterThirteenSeconds) {
  SplashFixture f(false, 1);
  const double firstFrame = f.t.engine.Now();
  f.t.engine.Advance(20.0);
  EXPECT_TRUE(Lines(f.t, "service").empty());
  EXPECT_TRUE(AtTimes(TimesWhere(f.t, "scene", scenes::kMainMenu), {firstFrame + 13.0}));
}

TEST(MusicPreSplash, ConsentGivenBeforeTheAppClosesMidSequenceSkipsThePanelOnTheNextLaunch) {
  const std::filesystem::path dataDir = std::filesystem::path(::testing::TempDir()) / "tinyband_presplash_consent";
  // Clears what an interrupted earlier run may have left; a consent stored there would make the
  // first launch skip its panel.
  std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  EngineOptions options = Offline();
  options.dataDir = dataDir;
  {
    // The inner block destroys the first engine before the second one opens the same directory.
    SplashFixture first(true, std::nullopt, options);
    first.t.engine.RunFrames(1);
    first.Ok();
    // Five of the thirteen seconds: the app closes before the ad request and the menu load, so the
    // consent must have been saved by the tap alone.
    first.t.engine.Advance(5.0);
    ASSERT_EQ(first.t.engine.SceneName(), kSplash);
  }
  // No consent is passed, so the answer can come only from the shared data directory.
  SplashFixture next(true, std::nullopt, options);
  next.t.engine.RunFrames(1);
  EXPECT_FALSE(next.t.Obj(kConsent).Shown());
  EXPECT_TRUE(next.t.Obj(kLoading).Shown());
  std::filesystem::remove_all(dataDir);
}

}  // namespace
}  // namespace tb::testing::app
