/*
 * Launches the first scene over a scripted or simulated ad SDK and checks how the stored consent
 * answer governs what the SDK is told and when the first app-open ad appears. The SDK and the
 * stored answer are put in place before the splash scene loads, so the start-up code meets both.
 * Tests then advance the engine clock, tap OK or set the answer directly, and read the outcome
 * from recorded SDK calls, the engine trace, the log or the preferences. A separate table covers
 * the card's text, which a deployment settings file can replace.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ads/consent.h"
#include "ads/mediation_handler.h"
#include "ads/scripted_ad_sdk.h"
#include "app/pref_keys.h"
#include "app_test_scenes.h"
#include "platform/registry.h"
#include "platform/sdk/sim_ad_network.h"
#include "platform/ui/text.h"

namespace tb::testing::app {
namespace {

constexpr const char* kSplash = "PreSplash";
constexpr const char* kConsent = "Canvas/Consent";

// The first scene over a given ad SDK, launched with "ConsentAd" absent (a fresh install) or set.
struct Launch {
  using MakeSdk = std::function<std::unique_ptr<AdMediationSdk>(Engine&)>;
  // An SDK that needs the engine cannot exist before `t` does, so it comes in as a factory, whose
  // result replaces any `sdk` passed along. With `nullopt` the key is not written at all, which is
  // a different state from a stored 0.
  explicit Launch(std::optional<int> consent, std::unique_ptr<AdMediationSdk> sdk = nullptr, MakeSdk make = nullptr) {
    if (make) sdk = make(t.engine);
    if (sdk) InstallAdSdk(t.engine, std::move(sdk));
    if (consent) t.engine.Prefs().SetInt(keys::kConsentAd, *consent);
    t.engine.AddSceneSource(scenes::kMainMenu, StubScene());
    t.Load(kSplash, Splash());
  }
  // Runs the operation on the first component of the Splash object, without a pointer event. A
  // failed assertion leaves only this helper; the calling test carries on.
  void Ok() { ASSERT_TRUE(CallOp(*t.Obj("Splash").Components().front(), "OkButton")); }
  TestEngine t;
};

// The argument is part of each recorded string, so the result shows both the answers given and
// their order.
std::vector<std::string> ConsentCalls(const ScriptedAdSdk& sdk) {
  std::vector<std::string> out;
  for (const std::string& c : sdk.calls)
    if (c.starts_with("SetHasUserConsent")) out.push_back(c);
  return out;
}

TEST(AdConsent, TheSdkHearsNoUntilOkOnAFreshInstallAndTheStoredYesAtLaterLaunches) {
  struct Case {
    std::optional<int> stored;
    bool tapOk;
    std::vector<std::string> told;
  };
  // Only the tapped row expects two calls: false at launch, then true from the tap. A stored 2
  // counts as a yes just like 1.
  const Case cases[] = {
      {std::nullopt, false, {"SetHasUserConsent false"}},
      {std::nullopt, true, {"SetHasUserConsent false", "SetHasUserConsent true"}},
      {1, false, {"SetHasUserConsent true"}},
      {2, false, {"SetHasUserConsent true"}},
  };
  for (const Case& c : cases) {
    auto owned = std::make_unique<ScriptedAdSdk>();
    // Taken before the move, since `owned` is empty once the launch has the SDK.
    ScriptedAdSdk* sdk = owned.get();
    Launch l(c.stored, std::move(owned));
    l.t.engine.Advance(5.0);
    if (c.tapOk) l.Ok();
    EXPECT_EQ(ConsentCalls(*sdk), c.told) << c.stored.value_or(-1) << " " << c.tapOk;
    // Told before the SDK starts, so its first request already knows.
    const auto init = std::find(sdk->calls.begin(), sdk->calls.end(), "InitializeSdk");
    // Both iterators point into the same vector, so "less than" means "called earlier".
    EXPECT_LT(std::find(sdk->calls.begin(), sdk->calls.end(), c.told.front()), init);
  }
}

// A network that fills every load at once: the first app-open ad is ready a second after start.
std::unique_ptr<AdMediationSdk> EagerNetwork(Engine& engine) {
  auto sim = std::make_unique<SimAdNetwork>(engine);
  SimAdSettings s;
  s.fillRate = 1.0;
  // Equal bounds leave no spread in the load time, which keeps the timing below predictable.
  s.loadSecondsMin = s.loadSecondsMax = 0.5;
  sim->Configure(s);
  return sim;
}

// Both ends are inclusive and widened by the trace tolerance, so an ad displayed exactly at the
// tap still counts.
bool AppOpenDisplayedBetween(TestEngine& t, double from, double to) {
  for (const Json& l : t.engine.Trace().Of("sdk"))
    if (l.value("event", "") == "AppOpenDisplayed" && l["t"].get<double>() >= from - kTraceTolerance &&
        l["t"].get<double>() <= to + kTraceTolerance)
      return true;
  return false;
}

TEST(AdConsent, TheFirstAppOpenAdWaitsForOkOnAFreshInstallAndIsShownAtTheTap) {
  Launch l(std::nullopt, nullptr, EagerNetwork);
  l.t.engine.Advance(60.0);
  EXPECT_TRUE(l.t.Obj(kConsent).Shown());
  EXPECT_FALSE(AppOpenDisplayedBetween(l.t, 0.0, 60.0)) << "no full-screen ad over the consent card";
  EXPECT_FALSE(FindSimAdNetwork(l.t.engine)->ShowingFullScreen());
  EXPECT_TRUE(Logged(l.t.engine, "first app-open ad waits for the consent card's answer"));
  // Read before the tap so that the window checked below, tap to tap + 0.1 s, begins at the tap
  // itself.
  const double tap = l.t.engine.Now();
  l.Ok();
  l.t.engine.RunFrames(2);
  EXPECT_EQ(FindSimAdNetwork(l.t.engine)->ShowingFullScreen(), AdFormat::AppOpen);
  EXPECT_TRUE(AppOpenDisplayedBetween(l.t, tap, tap + 0.1));
  EXPECT_TRUE(Logged(l.t.engine, "FirstOpen AppOpen Ad"));
  EXPECT_FALSE(*MediationHandler::firstOpen);
}

TEST(AdConsent, AtALaterLaunchTheFirstAppOpenAdIsShownAsSoonAsItHasLoaded) {
  Launch l(1, nullptr, EagerNetwork);
  // Three seconds leave ample room for a 0.5 s load, and no tap is made.
  l.t.engine.Advance(3.0);
  EXPECT_TRUE(AppOpenDisplayedBetween(l.t, 0.0, 3.0));
  EXPECT_FALSE(Logged(l.t.engine, "waits for the consent card"));
}

TEST(AdConsent, AGameRequestBeforeTheAnswerDropsTheWaitingAdSoItIsNotShownTwice) {
  Launch l(std::nullopt, nullptr, EagerNetwork);
  l.t.engine.Advance(5.0);
  ASSERT_TRUE(*MediationHandler::firstOpenWaitsForConsent);
  MediationHandler::Instance->ShowAppOpen();
  EXPECT_FALSE(*MediationHandler::firstOpenWaitsForConsent);
  l.t.engine.Advance(10.0);
  // The trace length serves as a start index: only lines added after the answer are searched for a
  // show call.
  const size_t shownBefore = l.t.engine.Trace().Of("sdk").size();
  SetAdConsent(true);
  size_t showCalls = 0;
  const auto lines = l.t.engine.Trace().Of("sdk");
  for (size_t i = shownBefore; i < lines.size(); ++i)
    if (lines[i].value("call", "") == "ShowAppOpen") ++showCalls;
  EXPECT_EQ(showCalls, 0u);
}

TEST(AdConsent, WithdrawingStoresZeroAndTellsTheSdkSoTheCardReturnsAtTheNextLaunch) {
  auto owned = std::make_unique<ScriptedAdSdk>();
  ScriptedAdSdk* sdk = owned.get();
  Launch l(1, std::move(owned));
  l.t.engine.Advance(1.0);
  SetAdConsent(false);
  // The key stays and holds 0; withdrawing does not go back to the absent state of a fresh
  // install.
  EXPECT_EQ(l.t.engine.Prefs().GetInt(keys::kConsentAd), 0);
  EXPECT_FALSE(AdConsentGiven());
  // The launch has already reported true from the stored 1, so the last call is the one that
  // matters.
  EXPECT_EQ(ConsentCalls(*sdk).back(), "SetHasUserConsent false");
  EXPECT_EQ(ServiceCalls(l.t, "UpdateUserConsent").size(), 1u);
}

TEST(ConsentMessage, AFamilyBuildReplacesTheScenesTextAndAMalformedOneIsRefused) {
  struct Case {
    std::string file;
    std::string shown;
  };
  const Case cases[] = {
      {"{}", "scene text"},
      {R"({"consentText": "Grown-ups: these ads are for children.\nTap the tick."})",
       "Grown-ups: these ads are for children.\nTap the tick."},
      {R"({"consentText": "bell\u0007"})", "scene text"},
      {R"({"consentText": ""})", "scene text"},
      {Json{{"consentText", std::string(601, 'a')}}.dump(), "scene text"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // engine is built.
    std::ofstream(dir.path / "family.json") << c.file;
    EngineOptions options;
    options.deploymentSettingsFile = dir.path / "family.json";
    TestEngine t(options);
    t.Load("Card", SceneText(Json::array(
                       {Node("Message", true,
                             Json::array({{{"type", "Text"}, {"text", "scene text"}}, {{"type", "ConsentMessage"}}}))})));
    EXPECT_EQ(t.Get<Text>("Message").GetText(), c.shown) << c.file;
  }
}

}  // namespace
}  // namespace tb::testing::app
