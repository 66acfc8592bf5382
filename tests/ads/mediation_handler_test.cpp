/*
 * Checks how the ad service reacts to game requests and SDK events by comparing the exact calls it
 * makes on a scripted SDK. A test boots the service, raises SDK events by hand, moves the engine's
 * clock or the network switch, and then reads the recorded calls, the log and the trace. Recorded
 * calls pile up from start-up on, so most tests clear them before the step they examine. Readiness
 * of an ad is set separately from its load event. Settings tests write a deployment file first,
 * because the service reads it while starting.
 */
#include "ads/mediation_handler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "ads/ad_deployment_settings.h"
#include "ads/ad_test_support.h"
#include "platform/sdk/sim_ad_network.h"

namespace tb {
namespace {

using testing::AdHarness;
using testing::Call;
using testing::kBanner;
using testing::kInter;
using testing::kMrec;
using testing::kAppOpen;
using testing::kRewarded;
using Strings = std::vector<std::string>;

// The start-up calls with no stored consent and the default audience of the deployment settings.
Strings StartCalls(Strings then = {}) {
  // Consent, key and audience must all be set before InitializeSdk, and whole lists are compared,
  // so a changed order fails. The key's value is not part of the recorded call. `then` holds the
  // calls expected after these five.
  Strings calls{"SetHasUserConsent false", "SetSdkKey", "SetChildDirectedTreatment true", "SetMaxAdContentRating G",
                "InitializeSdk"};
  calls.insert(calls.end(), then.begin(), then.end());
  return calls;
}

// ---- start-up ----

TEST(MediationHandlerStartUp, RegistersBeforeItsFirstFrameAndStartsTheSdkWithTheStoredConsentAndAChildAudience) {
  AdHarness h;
  h.t.Load("First", testing::AdsScene());
  EXPECT_EQ(MediationHandler::Instance.Get(), nullptr) << "Instance is empty until the first frame";
  // Loading the scene alone reaches no SDK; the service does its start-up work in the first frame.
  EXPECT_TRUE(h.sdk->calls.empty());

  h.t.engine.RunFrames(1);
  MediationHandler* m = MediationHandler::Instance.Get();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(h.t.engine.Find("~/Ads"), &m->Object()) << "the service survives scene loads";
  EXPECT_EQ(h.sdk->calls, StartCalls());
  EXPECT_EQ(h.sdk->events.initialized.Subscribers(), 1u);
  EXPECT_EQ(h.sdk->lastKey, m->SdkKey.value);
}

TEST(MediationHandlerStartUp, SurvivesASceneLoadAndStillTakesRequests) {
  AdHarness h;
  h.BootInitialized();
  // The new scene has no ad service of its own, so the instance found afterwards can only be the
  // one from the first scene.
  h.t.engine.AddSceneSource("Next", R"({"objects": [{"name": "Other"}]})");
  h.t.engine.LoadScene("Next");
  h.t.engine.RunFrames(2);
  ASSERT_NE(MediationHandler::Instance.Get(), nullptr);
  h.sdk->readyInterstitials.insert(kInter);
  MediationHandler::Instance->ShowInterstitial();
  EXPECT_EQ(h.sdk->Count(Call("ShowInterstitial", kInter)), 1u);
}

TEST(MediationHandlerStartUp, OnlineInitialisationSetsUpEveryFormatInOrder) {
  AdHarness h;
  h.BootInitialized();
  EXPECT_TRUE(h.t.engine.Log().Contains("InitSuccess"));
  // The two banners are created but not shown, while the three full-screen formats start loading
  // at once so that an ad can be ready for the first request.
  EXPECT_EQ(h.sdk->calls, StartCalls({Call("CreateBanner", kBanner) + " TopCenter",
                                       Call("SetBannerExtraParameter", kBanner) + " adaptive_banner=true",
                                       Call("CreateMRec", kMrec) + " BottomLeft", Call("LoadInterstitial", kInter),
                                       Call("LoadAppOpenAd", kAppOpen), Call("LoadRewardedAd", kRewarded)}));
  EXPECT_TRUE(h.t.engine.Log().Contains("Initialized Banner"));
  const AdSdkEvents& ev = h.sdk->events;
  // The start-up registers both hidden handlers a second time on top of the set-ups' own.
  EXPECT_EQ(ev.interstitial.hidden.Subscribers(), 2u);
  // The number of hidden handlers decides how many loads follow a close, so these counts and
  // ClosingAnAdAsksForTheNextOneTwice have to change together.
  EXPECT_EQ(ev.rewarded.hidden.Subscribers(), 2u);
  EXPECT_EQ(ev.appOpen.hidden.Subscribers(), 1u);
  // Two handlers listen here, yet one rewarded impression gives one report, as
  // EveryFormatIsReportedOnceEvenRewardedAdsThatAreNeverShown checks.
  EXPECT_EQ(ev.rewarded.revenuePaid.Subscribers(), 2u);
  EXPECT_EQ(ev.interstitial.revenuePaid.Subscribers(), 1u);
  EXPECT_EQ(ev.banner.loaded.Subscribers(), 1u);
  EXPECT_EQ(ev.mrec.loaded.Subscribers(), 1u);
  EXPECT_EQ(ev.appOpen.loadFailed.Subscribers(), 0u) << "a failed app-open load is not retried";
}

TEST(MediationHandlerStartUp, OfflineInitialisationSetsUpOnlyRewardedAdsForTheRestOfTheRun) {
  AdHarness h;
  h.Boot();
  // The switch goes off after the boot and before the initialised event: the connection at the
  // moment of that event decides which formats are set up.
  h.t.engine.Net().SetReachable(false);
  h.sdk->Clear();
  h.sdk->events.initialized.Raise(SdkConfiguration{});
  EXPECT_EQ(h.sdk->calls, (Strings{Call("LoadRewardedAd", kRewarded)}));

  // Coming back online does not make up for the set-up that was skipped; the checks below all run
  // with the network available.
  h.t.engine.Net().SetReachable(true);
  h.sdk->Clear();
  // No interstitial handlers: a failure schedules nothing.
  h.sdk->events.interstitial.loadFailed.Raise(kInter, ErrorInfo{204, "No fill"});
  // 70 seconds is longer than the longest retry wait of 64, so any scheduled load would have shown
  // up by now.
  h.t.engine.Advance(70.0);
  EXPECT_TRUE(h.sdk->Matching("LoadInterstitial").empty());
  h.sdk->events.interstitial.loaded.Raise(kInter, AdHarness::Info(kInter, "INTER"));
  // The loaded event does not make an ad ready. Readiness comes from readyInterstitials, which
  // this test leaves empty.
  MediationHandler::Instance->ShowInterstitial();
  EXPECT_EQ(h.sdk->Count(Call("ShowInterstitial", kInter)), 0u) << "nothing was ever loaded for the unit";

  // ShowAppOpen still loads, but without the set-up's handler the loaded ad waits for a later call.
  MediationHandler::Instance->ShowAppOpen();
  EXPECT_EQ(h.sdk->Count(Call("LoadAppOpenAd", kAppOpen)), 1u);
  h.sdk->readyAppOpen.insert(kAppOpen);
  h.sdk->events.appOpen.loaded.Raise(kAppOpen, AdHarness::Info(kAppOpen, "APPOPEN"));
  EXPECT_EQ(h.sdk->Count(Call("ShowAppOpenAd", kAppOpen)), 0u);
  EXPECT_TRUE(*MediationHandler::firstOpen);
  // The ad has been ready since the insert above, so this explicit request can show it without
  // another load.
  MediationHandler::Instance->ShowAppOpen();
  EXPECT_EQ(h.sdk->Count(Call("ShowAppOpenAd", kAppOpen)), 1u);
}

TEST(MediationHandlerStartUp, ShowsTheBannerAtOnceWhenAskedToAndAgainAtItsSetUp) {
  AdHarness h;
  h.Boot(R"("isShowBanner": true)");
  // These calls are recorded before the initialised event is raised: with isShowBanner set, the
  // start itself creates and shows the banner, and the set-up then shows it once more.
  EXPECT_EQ(h.sdk->calls, StartCalls({Call("CreateBanner", kBanner) + " TopCenter",
                                       Call("SetBannerExtraParameter", kBanner) + " adaptive_banner=true",
                                       Call("ShowBanner", kBanner)}));
  h.sdk->events.initialized.Raise(SdkConfiguration{});
  EXPECT_EQ(h.sdk->Count(Call("ShowBanner", kBanner)), 2u);
}

// ---- retries ----

enum class Fmt { Inter, Rewarded };

// One load result to feed to the service. expectedDelay is the wait in seconds before the next
// load and is read only for a failure, so successful loads carry 0.
struct RetryStep {
  Fmt format;
  bool fails;  // false: a successful load
  double expectedDelay;
};

// Raises each step's event and measures how long until the format's next load.
std::vector<double> RunRetries(AdHarness& h, const std::vector<RetryStep>& steps) {
  std::vector<double> delays;
  for (const RetryStep& s : steps) {
    const std::string unit = s.format == Fmt::Inter ? kInter : kRewarded;
    const std::string load = Call(s.format == Fmt::Inter ? "LoadInterstitial" : "LoadRewardedAd", unit);
    // The cast gives both branches the same type, so one reference can serve either format.
    FullScreenAdEvents& ev = s.format == Fmt::Inter ? h.sdk->events.interstitial
                                                     : static_cast<FullScreenAdEvents&>(h.sdk->events.rewarded);
    if (!s.fails) {
      // A successful load adds no entry to the delays. Its effect is seen in the wait after the
      // next failure.
      ev.loaded.Raise(unit, AdHarness::Info(unit, "INTER"));
      continue;
    }
    // Counted before the event is raised, because start-up and earlier steps have already recorded
    // loads of the same unit.
    const size_t before = h.sdk->TimesOf(load).size();
    const double failedAt = h.t.engine.Now();
    ev.loadFailed.Raise(unit, ErrorInfo{204, "No fill"});
    // Runs one second past the expected wait, which leaves room for the retry and ends before
    // another one could be due.
    h.t.engine.Advance(s.expectedDelay + 1.0);
    const auto times = h.sdk->TimesOf(load);
    // Exactly one new load must fall into the window. None, or more than one, is recorded as -1,
    // which matches no expected wait and so fails the case.
    delays.push_back(times.size() == before + 1 ? times.back() - failedAt : -1.0);
  }
  return delays;
}

// A named run of load results, played in order against one service. The name becomes the test's
// name, so it must be unique and free of spaces.
struct RetryCase {
  const char* name;
  std::vector<RetryStep> steps;
};

class MediationHandlerRetries : public ::testing::TestWithParam<RetryCase> {};

// The wait is 2 to the power of the failures since the last successful load, with the power capped
// at 6: the third failure waits 8 seconds, the sixth 64, and the seventh 64 again instead of 128.
TEST_P(MediationHandlerRetries, WaitTwoToTheFailuresCappedAtSixtyFourSeconds) {
  AdHarness h;
  h.BootInitialized();
  // Lists the failures only, as RunRetries does, so that entry i of both lists belongs to the same
  // failure.
  std::vector<double> expected;
  for (const auto& s : GetParam().steps)
    if (s.fails) expected.push_back(s.expectedDelay);
  const std::vector<double> delays = RunRetries(h, GetParam().steps);
  // Must stop the test on a mismatch, since the loop below uses one index for both lists.
  ASSERT_EQ(delays.size(), expected.size());
  for (size_t i = 0; i < delays.size(); ++i) EXPECT_NEAR(delays[i], expected[i], 1e-9) << "failure " << i + 1;
}

// The last two cases show that both formats share one counter. After interstitial waits of 2 and
// 4, a rewarded load resets it, so the next interstitial failure waits 2 and not 8. In the other,
// an interstitial failure waits 2, a rewarded one 4 and the next interstitial one 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, MediationHandlerRetries,
    ::testing::Values(
        RetryCase{"ThreeInterstitialFailuresThenALoadStartAgainAtTwo",
                  {{Fmt::Inter, true, 2}, {Fmt::Inter, true, 4}, {Fmt::Inter, true, 8}, {Fmt::Inter, false, 0},
                   {Fmt::Inter, true, 2}}},
        RetryCase{"SevenFailuresWaitSixtyFourSecondsForTheSixthAndSeventh",
                  {{Fmt::Inter, true, 2}, {Fmt::Inter, true, 4}, {Fmt::Inter, true, 8}, {Fmt::Inter, true, 16},
                   {Fmt::Inter, true, 32}, {Fmt::Inter, true, 64}, {Fmt::Inter, true, 64}}},
        RetryCase{"ARewardedLoadResetsTheSharedCounter",
                  {{Fmt::Inter, true, 2}, {Fmt::Inter, true, 4}, {Fmt::Rewarded, false, 0}, {Fmt::Inter, true, 2}}},
        RetryCase{"ARewardedFailureRaisesTheSharedCounter",
                  {{Fmt::Inter, true, 2}, {Fmt::Rewarded, true, 4}, {Fmt::Inter, true, 8}}}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

TEST(MediationHandlerRetriesOffline, AnInterstitialRetryDueWhileOfflineEndsTheRetries) {
  AdHarness h;
  h.BootInitialized();
  h.sdk->Clear();
  // Schedules a retry 2 seconds from now. The network goes off before it is due, and the 3 seconds
  // below carry the clock past that moment while still offline.
  h.sdk->events.interstitial.loadFailed.Raise(kInter, ErrorInfo{204, "No fill"});
  h.t.engine.Net().SetReachable(false);
  h.t.engine.Advance(3.0);
  h.t.engine.Net().SetReachable(true);
  // More than twice the longest wait of 64 seconds, so a retry that was merely postponed would be
  // recorded by now.
  h.t.engine.Advance(130.0);
  EXPECT_TRUE(h.sdk->Matching("LoadInterstitial").empty());
}

// ---- interstitials and rewarded ads ----

TEST(MediationHandlerInterstitial, ShowWithNothingReadyShowsNothingAndStartsNoLoad) {
  AdHarness h;
  h.BootInitialized();
  h.sdk->Clear();
  h.t.engine.Trace().Clear();
  MediationHandler::Instance->ShowInterstitial();
  // The service asks whether an ad is ready and stops at the answer; it does not start a load to
  // make up for it.
  EXPECT_EQ(h.sdk->calls, (Strings{Call("IsInterstitialReady", kInter)}));

  h.t.engine.Net().SetReachable(false);
  // An ad is ready this time, so only the lost connection can explain why the SDK gets no further
  // call.
  h.sdk->readyInterstitials.insert(kInter);
  MediationHandler::Instance->ShowInterstitial();
  EXPECT_EQ(h.sdk->calls.size(), 1u) << "offline, the SDK is not even asked";

  h.t.engine.Net().SetReachable(true);
  MediationHandler::Instance->ShowInterstitial();
  EXPECT_EQ(h.sdk->Count(Call("ShowInterstitial", kInter)), 1u);
  // The three requests are the one with nothing ready, the one made offline and the one that
  // showed an ad.
  EXPECT_EQ(h.t.engine.Trace().Of("service").size(), 3u) << "each call is traced whether or not an ad appears";
}

TEST(MediationHandlerInterstitial, ClosingAnAdAsksForTheNextOneTwice) {
  AdHarness h;
  h.BootInitialized();
  // `expected` is the number of loads one close causes, which follows the number of hidden
  // handlers: two for interstitial and rewarded ads, one for app-open.
  struct Case {
    const char* what;
    AdInfoEvent* hidden;
    std::string unit;
    std::string load;
    size_t expected;
  };
  const Case cases[] = {
      {"interstitial", &h.sdk->events.interstitial.hidden, kInter, Call("LoadInterstitial", kInter), 2},
      {"rewarded", &h.sdk->events.rewarded.hidden, kRewarded, Call("LoadRewardedAd", kRewarded), 2},
      {"app-open", &h.sdk->events.appOpen.hidden, kAppOpen, Call("LoadAppOpenAd", kAppOpen), 1},
  };
  for (const Case& c : cases) {
    h.sdk->Clear();
    c.hidden->Raise(c.unit, AdInfo{});
    // Builds a list of `expected` copies of the load call, so any other call recorded during the
    // close fails the comparison too.
    EXPECT_EQ(h.sdk->calls, Strings(c.expected, c.load)) << c.what;
  }
}

TEST(MediationHandlerInterstitial, ADisplayFailureLoadsANewAd) {
  AdHarness h;
  h.BootInitialized();
  h.sdk->Clear();
  // The clock is not advanced here: an ad that fails to display is replaced at once, whereas a
  // failed load waits before its retry.
  h.sdk->events.interstitial.displayFailed.Raise(kInter, ErrorInfo{-23, "x"}, AdInfo{});
  h.sdk->events.rewarded.displayFailed.Raise(kRewarded, ErrorInfo{-23, "x"}, AdInfo{});
  EXPECT_EQ(h.sdk->calls, (Strings{Call("LoadInterstitial", kInter), Call("LoadRewardedAd", kRewarded)}));
}

TEST(MediationHandlerRewarded, AShownAdRunsItsRewardAndANotReadyOneDropsIt) {
  AdHarness h;
  h.BootInitialized();
  int first = 0;
  int second = 0;
  MediationHandler::Instance->ShowRewardedVideo([&] { ++first; });
  EXPECT_EQ(h.sdk->Count(Call("ShowRewardedAd", kRewarded)), 0u);
  // The reward event is raised although no ad was shown. The service still logs it, but has no
  // delegate to run because the request above found nothing ready.
  h.sdk->events.rewarded.receivedReward.Raise(kRewarded, Reward{"coins", 5}, AdInfo{});
  EXPECT_EQ(first, 0) << "a delegate given with nothing ready is dropped";
  EXPECT_EQ(h.t.engine.Log().Count("Reward should give to user "), 1u);

  h.sdk->readyRewarded.insert(kRewarded);
  MediationHandler::Instance->ShowRewardedVideo([&] { ++second; });
  EXPECT_EQ(h.sdk->Count(Call("ShowRewardedAd", kRewarded)), 1u);
  h.sdk->events.rewarded.receivedReward.Raise(kRewarded, Reward{"coins", 5}, AdInfo{});
  // A zero amount and another label still run the delegate: it runs once per reward event,
  // whatever the reward contains.
  h.sdk->events.rewarded.receivedReward.Raise(kRewarded, Reward{"gems", 0}, AdInfo{});
  EXPECT_EQ(second, 2) << "the stored delegate is never cleared";
}

TEST(MediationHandlerRewarded, RewardedInterstitialOnlySubscribesHandlers) {
  AdHarness h;
  h.BootInitialized();
  h.sdk->Clear();
  MediationHandler::Instance->RewardedInterstitialAd();
  EXPECT_TRUE(h.sdk->calls.empty());
  EXPECT_EQ(h.sdk->events.rewardedInterstitial.loaded.Subscribers(), 1u);
  // Start-up left two hidden handlers and this call adds a third, so the close raised below loads
  // three interstitials.
  EXPECT_EQ(h.sdk->events.interstitial.hidden.Subscribers(), 3u);
  h.sdk->events.interstitial.hidden.Raise(kInter, AdInfo{});
  EXPECT_EQ(h.sdk->Count(Call("LoadInterstitial", kInter)), 3u);
}

// ---- app-open ----

TEST(MediationHandlerAppOpen, TheFirstLoadedAdIsShownAtOnceAndLaterOnesWait) {
  AdHarness h;
  h.BootInitialized();
  // Marked ready before the load report, because the service tries to show the ad while it is
  // handling that report.
  h.sdk->readyAppOpen.insert(kAppOpen);
  h.t.engine.Trace().Clear();
  h.sdk->events.appOpen.loaded.Raise(kAppOpen, AdHarness::Info(kAppOpen, "APPOPEN"));
  EXPECT_EQ(h.sdk->Count(Call("ShowAppOpenAd", kAppOpen)), 1u);
  EXPECT_TRUE(h.t.engine.Log().Contains("FirstOpen AppOpen Ad"));
  EXPECT_FALSE(*MediationHandler::firstOpen);
  EXPECT_TRUE(h.t.engine.Trace().Of("service").empty()) << "the service's own show is not a game call";

  // The ad is still marked ready, so it is the lowered firstOpen flag that keeps this second
  // report from showing it.
  h.sdk->events.appOpen.loaded.Raise(kAppOpen, AdHarness::Info(kAppOpen, "APPOPEN"));
  EXPECT_EQ(h.sdk->Count(Call("ShowAppOpenAd", kAppOpen)), 1u);
}

TEST(MediationHandlerAppOpen, ShowWithNothingReadyStartsALoadThatShowsOnlyTheFirstAd) {
  AdHarness h;
  h.BootInitialized();
  h.sdk->Clear();
  MediationHandler::Instance->ShowAppOpen();
  EXPECT_EQ(h.sdk->calls, (Strings{Call("IsAppOpenAdReady", kAppOpen), Call("LoadAppOpenAd", kAppOpen)}));
  h.sdk->readyAppOpen.insert(kAppOpen);
  // The ad appears because it is the first one loaded, not because ShowAppOpen was called earlier:
  // such a request is not remembered until its load ends.
  h.sdk->events.appOpen.loaded.Raise(kAppOpen, AdHarness::Info(kAppOpen, "APPOPEN"));
  EXPECT_EQ(h.sdk->Count(Call("ShowAppOpenAd", kAppOpen)), 1u);

  h.sdk->Clear();
  // The ad is still marked ready, so the silence below comes from the connection alone.
  h.t.engine.Net().SetReachable(false);
  MediationHandler::Instance->ShowAppOpen();
  EXPECT_TRUE(h.sdk->calls.empty()) << "offline does nothing";
}

TEST(MediationHandlerAppOpen, FirstOpenIsFreshInEveryProcess) {
  {
    // The inner block destroys this harness before the next one is built, so the flag lowered here
    // would be seen below if it outlived its engine.
    AdHarness h;
    h.BootInitialized();
    // The ad was not marked ready, yet the flag goes down: the first load report uses it up
    // whether or not an ad could be shown.
    h.sdk->events.appOpen.loaded.Raise(kAppOpen, AdInfo{});
    EXPECT_FALSE(*MediationHandler::firstOpen);
  }
  AdHarness h;
  h.BootInitialized();
  EXPECT_TRUE(*MediationHandler::firstOpen);
}

TEST(MediationHandlerAppOpen, SpacingTestAnswersTrueOnlyPastThirtySeconds) {
  AdHarness h;
  MediationHandler& m = h.BootInitialized();
  using std::chrono::milliseconds;
  // A fixed base moment makes the answers independent of the real date; each step only adds its
  // offset to it.
  const UtcTime start = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50);
  struct Step {
    milliseconds at;
    bool expected;
  };
  // Each true answer restarts the spacing from its own moment.
  const Step steps[] = {{milliseconds(0), true},     {milliseconds(10000), false}, {milliseconds(30000), false},
                        {milliseconds(30001), true}, {milliseconds(60001), false}, {milliseconds(60002), true},
                        {milliseconds(100000), true}};
  // The limit is strict: 30000 ms after the first true answer is still too early and 30001 is
  // enough. That answer becomes the new base, so 60001 is again exactly 30000 later and false,
  // while 60002 is true. A false answer leaves the base alone, otherwise the check at 10000 would
  // delay the one at 30001.
  for (const Step& s : steps) {
    h.t.engine.Utc().Fake(start + s.at);
    EXPECT_EQ(m.isDealayCompleteForAppOpenAds(), s.expected) << "at " << s.at.count() << " ms";
  }
}

TEST(MediationHandlerAppOpen, SetTimeRestartsTheSpacing) {
  AdHarness h;
  MediationHandler& m = h.BootInitialized();
  const UtcTime start = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50);
  h.t.engine.Utc().Fake(start);
  // Sets the base without asking. The first question would otherwise be answered with true, as in
  // the test above, but now exactly 30 seconds later is still inside the spacing.
  m.setTime1ForAds();
  h.t.engine.Utc().Fake(start + std::chrono::seconds(30));
  EXPECT_FALSE(m.isDealayCompleteForAppOpenAds());
  h.t.engine.Utc().Fake(start + std::chrono::seconds(31));
  EXPECT_TRUE(m.isDealayCompleteForAppOpenAds());
}

// ---- small banner ----

TEST(MediationHandlerBanner, BeforeTheFirstLoadEveryShowCreatesTheBannerAnew) {
  AdHarness h;
  MediationHandler& m = h.BootInitialized();
  h.sdk->Clear();
  m.ShowSmallBanner();
  m.ShowSmallBanner();
  // The calls of a single show while no load has been reported. The second show repeats all three,
  // because creating the banner does not count as having it loaded.
  const Strings once{Call("CreateBanner", kBanner) + " TopCenter",
                     Call("SetBannerExtraParameter", kBanner) + " adaptive_banner=true", Call("ShowBanner", kBanner)};
  Strings twice = once;
  // Appends from `once`, since a vector's own elements may not be passed as the range to insert
  // into it.
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(h.sdk->calls, twice);
  EXPECT_FALSE(h.t.engine.Log().Contains("Show Banner"));

  // The load report sets IsBannerLoaded, after which a show goes straight to the existing banner
  // and writes its log line.
  h.sdk->events.banner.loaded.Raise(kBanner, AdInfo{});
  EXPECT_TRUE(*MediationHandler::IsBannerLoaded);
  h.sdk->Clear();
  m.ShowSmallBanner();
  EXPECT_EQ(h.sdk->calls, (Strings{Call("ShowBanner", kBanner)}));
  EXPECT_TRUE(h.t.engine.Log().Contains("Show Banner"));
}

TEST(MediationHandlerBanner, OfflineShowDoesNothingButHideStillHides) {
  AdHarness h;
  MediationHandler& m = h.BootInitialized();
  // The banner counts as loaded before the network goes off, so the connection is the only reason
  // left for the show to do nothing.
  h.sdk->events.banner.loaded.Raise(kBanner, AdInfo{});
  h.t.engine.Net().SetReachable(false);
  h.sdk->Clear();
  m.ShowSmallBanner();
  EXPECT_TRUE(h.sdk->calls.empty());
  m.HideSmallBanner();
  EXPECT_EQ(h.sdk->calls, (Strings{Call("HideBanner", kBanner)}));
  EXPECT_TRUE(h.t.engine.Log().Contains("Hide Banner"));
}

TEST(MediationHandlerBanner, ResetBannerPosHidesMovesAndShowsWithoutAnyTest) {
  AdHarness h;
  MediationHandler& m = h.BootInitialized();
  // Offline and with no load reported, the two conditions that hold back or change
  // ShowSmallBanner; moving the banner looks at neither.
  h.t.engine.Net().SetReachable(false);
  h.sdk->Clear();
  m.ResetBannerPos(AdPosition::BottomRight);
  EXPECT_EQ(h.sdk->calls, (Strings{Call("HideBanner", kBanner), Call("UpdateBannerPosition", kBanner) + " BottomRight",
                                   Call("ShowBanner", kBanner)}));
  h.sdk->Clear();
  // The operations of the second banner can be called but reach no SDK call.
  m.InitializeBanner2Ads();
  m.ShowBanner2();
  m.HideBanner2();
  EXPECT_TRUE(h.sdk->calls.empty());
}

// ---- medium rectangle ----

TEST(MediationHandlerMRec, ResetPositionBeforeTheFirstLoadOnlyCreatesItWhereTheSettingsSay) {
  AdHarness h;
  MediationHandler& m = h.BootInitialized();
  h.sdk->Clear();
  m.ResetMediumBannerPos(AdPosition::Center);
  // The position asked for is not used: creation takes the one from the settings, and the request
  // is not repeated once the load arrives.
  EXPECT_EQ(h.sdk->calls, (Strings{Call("CreateMRec", kMrec) + " BottomLeft"}));

  // From here the unit counts as loaded, so the same request hides it, moves it and shows it. The
  // SDK's name for AdPosition::Center is "Centered".
  h.sdk->events.mrec.loaded.Raise(kMrec, AdInfo{});
  h.t.engine.Net().SetReachable(false);
  h.sdk->Clear();
  m.ResetMediumBannerPos(AdPosition::Center);
  EXPECT_EQ(h.sdk->calls, (Strings{Call("HideMRec", kMrec), Call("UpdateMRecPosition", kMrec) + " Centered",
                                   Call("ShowMRec", kMrec)}))
      << "a loaded medium rectangle moves and shows even offline";
}

TEST(MediationHandlerMRec, ShowMediumBannerCreatesUntilLoadedAndDoesNothingOffline) {
  AdHarness h;
  MediationHandler& m = h.BootInitialized();
  struct Case {
    bool online;
    bool loaded;
    Strings expected;
  };
  // All four combinations of connection and load state. Being offline outranks the load state:
  // both offline rows expect no call.
  const Case cases[] = {
      {true, false, {Call("CreateMRec", kMrec) + " BottomLeft"}},
      {false, false, {}},
      {true, true, {Call("ShowMRec", kMrec)}},
      {false, true, {}},
  };
  for (const Case& c : cases) {
    // Writes the static flag directly instead of raising a load event, so each row picks its state
    // without depending on the row before.
    MediationHandler::IsMRecLoaded = c.loaded;
    h.t.engine.Net().SetReachable(c.online);
    h.sdk->Clear();
    m.ShowMediumBanner();
    EXPECT_EQ(h.sdk->calls, c.expected) << "online " << c.online << ", loaded " << c.loaded;
  }
}

TEST(MediationHandlerMRec, HideAlwaysHidesAndIsTraced) {
  AdHarness h;
  MediationHandler& m = h.BootInitialized();
  h.t.engine.Net().SetReachable(false);
  h.sdk->Clear();
  h.t.engine.Trace().Clear();
  m.HideMediumBanner();
  EXPECT_EQ(h.sdk->calls, (Strings{Call("HideMRec", kMrec)}));
  const auto lines = h.t.engine.Trace().Of("service");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["op"], "HideMediumBanner");
}

TEST(MediationHandlerMRec, ResetPositionByNumberIsTracedWithItsNumberAndRefusesBadOnes) {
  AdHarness h;
  h.BootInitialized();
  // Without this the operation would create the medium rectangle at its settings position instead
  // of moving it to the requested one.
  MediationHandler::IsMRecLoaded = true;
  h.t.engine.Trace().Clear();
  // Calls the operation by its name with a plain number, where 7 stands for BottomCenter. The
  // trace keeps the number as it was given, not the position's name.
  ASSERT_TRUE(CallOp(*MediationHandler::Instance.Get(), "ResetMediumBannerPos", OpArg{7}));
  const auto lines = h.t.engine.Trace().Of("service");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["service"], "MediationHandler");
  EXPECT_EQ(lines[0]["op"], "ResetMediumBannerPos");
  EXPECT_EQ(lines[0]["arg"], 7);
  EXPECT_EQ(h.sdk->Count(Call("UpdateMRecPosition", kMrec) + " BottomCenter"), 1u);

  h.sdk->Clear();
  // 9 is the first number past the valid range of 0 to 8. The call itself succeeds because the
  // operation exists; the operation then refuses the number with a log line and touches no ad.
  ASSERT_TRUE(CallOp(*MediationHandler::Instance.Get(), "ResetMediumBannerPos", OpArg{9}));
  EXPECT_TRUE(h.sdk->calls.empty());
  EXPECT_TRUE(h.t.engine.Log().Contains("ResetMediumBannerPos: 9 is not a position (0 to 8)"));
}

// ---- revenue ----

TEST(MediationHandlerRevenue, AnImpressionIsReportedToAnalyticsAndAttribution) {
  AdHarness h;
  h.BootInitialized();
  // The event's own unit argument is deliberately different: the report must take the unit from
  // the ad info, as the expected kInter below shows.
  h.sdk->events.interstitial.revenuePaid.Raise("ignored", AdHarness::Info(kInter, "INTER", 0.0021, "SimBidder"));

  ASSERT_EQ(h.analytics->events.size(), 1u);
  const testing::LoggedEvent& e = h.analytics->events[0];
  EXPECT_EQ(e.name, "ad_impression");
  ASSERT_EQ(e.params.size(), 6u);
  const Strings names{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"};
  // Matches `names` by position. The slot for "value" stays empty because that parameter is a
  // number and is compared separately.
  const Strings strings{kSimAdNetworkName, "SimBidder", kInter, "INTER", "", "USD"};
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(e.params[i].name, names[i]);
    if (names[i] == "value") {
      // Checks the held type first and stops if it is wrong, since std::get throws on any other
      // type and would hide the reason.
      ASSERT_TRUE(std::holds_alternative<double>(e.params[i].value));
      EXPECT_EQ(std::get<double>(e.params[i].value), 0.0021);
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(e.params[i].value)) << names[i];
      EXPECT_EQ(std::get<std::string>(e.params[i].value), strings[i]);
    }
  }

  ASSERT_EQ(h.attribution->records.size(), 1u);
  const AdRevenueRecord& r = h.attribution->records[0];
  EXPECT_EQ(r.monetizationNetwork, "SimBidder");
  EXPECT_EQ(r.mediationNetwork, kSimAdNetworkName);
  EXPECT_EQ(r.revenue, 0.0021);
  EXPECT_EQ(r.currency, "USD");
  EXPECT_EQ(r.additionalParameters,
            (std::vector<std::pair<std::string, std::string>>{{"ad_unit", kInter}, {"ad_type", "INTER"}}));
}

TEST(MediationHandlerRevenue, EveryFormatIsReportedOnceEvenRewardedAdsThatAreNeverShown) {
  AdHarness h;
  h.BootInitialized();
  AdSdkEvents& ev = h.sdk->events;
  const std::pair<AdInfoEvent*, const char*> formats[] = {{&ev.rewarded.revenuePaid, "REWARDED"},
                                                          {&ev.banner.revenuePaid, "BANNER"},
                                                          {&ev.mrec.revenuePaid, "MREC"},
                                                          {&ev.interstitial.revenuePaid, "INTER"},
                                                          {&ev.appOpen.revenuePaid, "APPOPEN"}};
  // One event per format, each with a different format name, so a report that is doubled, dropped
  // or out of order shows in the counts or the names.
  for (const auto& [event, format] : formats) event->Raise("u", AdHarness::Info("u", format, 0.5));
  ASSERT_EQ(h.analytics->events.size(), 5u);
  ASSERT_EQ(h.attribution->records.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    // Entry 3 is "ad_format" in the analytics parameters, and entry 1 is "ad_type" in the
    // attribution ones.
    EXPECT_EQ(std::get<std::string>(h.analytics->events[i].params[3].value), formats[i].second);
    EXPECT_EQ(h.attribution->records[i].additionalParameters[1].second, formats[i].second);
  }
}

TEST(MediationHandlerRevenue, TheReportWorksWithoutAnyAnalyticsHandlerInTheScene) {
  AdHarness h;
  h.BootInitialized();
  // The replacement scene is empty. The service survives the load and reports through the SDKs
  // installed on the engine, so no scene object is needed.
  h.t.engine.AddSceneSource("Bare", R"({"objects": []})");
  h.t.engine.LoadScene("Bare");
  h.t.engine.RunFrames(1);
  h.sdk->events.banner.revenuePaid.Raise(kBanner, AdHarness::Info(kBanner, "BANNER", 0.0002));
  EXPECT_EQ(h.analytics->events.size(), 1u);
  EXPECT_EQ(h.attribution->records.size(), 1u);
}

TEST(MediationHandlerRevenue, AnAnalyticsFailureIsContainedAndLogged) {
  AdHarness h;
  h.BootInitialized();
  // Throws only from the LogEvent overload that takes parameters, which is the one an impression
  // report uses; the rest do nothing.
  class Throwing : public AnalyticsSdk {
   public:
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)>) override {}
    void DefaultInstance() override {}
    void SetAnalyticsCollectionEnabled(bool) override {}
    void LogEvent(const std::string&) override {}
    void LogEvent(const std::string&, const std::vector<AnalyticsParam>&) override {
      throw std::invalid_argument("bad event");
    }
    void ResetAnalyticsData() override {}
  };
  // Takes the place of the harness's recorder, so from here on reports no longer reach
  // h.analytics.
  InstallAnalyticsSdk(h.t.engine, std::make_unique<Throwing>());
  EXPECT_NO_THROW(h.sdk->events.mrec.revenuePaid.Raise(kMrec, AdHarness::Info(kMrec, "MREC", 0.1)));
  bool logged = false;
  // Looks for the exception's own text at error level, which shows that the cause was kept and not
  // just the fact of a failure.
  for (const auto& l : h.t.engine.Log().Lines())
    logged = logged || (l.level == LogLevel::Error && l.text.find("bad event") != std::string::npos);
  EXPECT_TRUE(logged);
}

// ---- settings and secrets ----

TEST(MediationHandlerSettings, DefaultsHaveTheirDeploymentFormsAndFieldsTheirOrder) {
  AdHarness h;
  MediationHandler& m = h.Boot();
  for (const std::string* id :
       {&m.BannerUnitId, &m.MrecUnitId, &m.InterstitialUnitId, &m.RewardedUnitId, &m.AppOpenUnitId})
    EXPECT_TRUE(IsAdUnitId(*id)) << *id;
  EXPECT_TRUE(IsSdkKey(m.SdkKey.value));
  EXPECT_EQ(m._BannerPosition, AdPosition::TopCenter);
  EXPECT_EQ(m._MRecPosition, AdPosition::BottomLeft);
  EXPECT_FALSE(m.isShowBanner);
  // The whole order is compared, so adding, removing or moving a described field means changing
  // this list as well.
  const Strings order{"retryAttempt",   "BannerUnitId", "MrecUnitId",      "InterstitialUnitId", "RewardedUnitId",
                      "AppOpenUnitId", "SdkKey",       "_BannerPosition", "_MRecPosition",      "isShowBanner"};
  Strings fields;
  for (const auto& f : m.Type()->fields) fields.push_back(f.name);
  EXPECT_EQ(fields, order);
}

TEST(MediationHandlerSettings, UnitIdAndKeyFormsAreChecked) {
  struct Case {
    const char* value;
    bool unitId;
    bool key;
  };
  // One valid unit id and four near misses: capital letters, 15 digits, 17 digits and a letter
  // past f. None of them has the form of a key, which is far longer.
  const Case cases[] = {
      {"0123456789abcdef", true, false},
      {"0123456789ABCDEF", false, false},
      {"0123456789abcde", false, false},
      {"0123456789abcdefa", false, false},
      {"0123456789abcdeg", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAdUnitId(c.value), c.unitId) << c.value;
    EXPECT_EQ(IsSdkKey(c.value), c.key) << c.value;
  }
  // An accepted key has 43 + 43 = 86 characters. 85 fails by its length, and 85 plus an underscore
  // has the right length but a character that is not allowed.
  EXPECT_TRUE(IsSdkKey(std::string(43, 'a') + std::string(43, '7')));
  EXPECT_FALSE(IsSdkKey(std::string(85, 'a')));
  EXPECT_FALSE(IsSdkKey(std::string(85, 'a') + "_"));
}

TEST(MediationHandlerSettings, TheDeploymentFileReplacesWellFormedValuesAndRefusesOthers) {
  testing::TempDir dir;
  const std::string key(86, 'K');
  {
    // The surrounding block closes the stream, so the file is complete on disk before the harness
    // starts the service.
    std::ofstream out(dir.path / "ads.json");
    out << R"({"InterstitialUnitId": "0123456789abcdef", "BannerUnitId": "NOT-HEX", "SdkKey": ")" << key
        << R"(", "adPlatform": "VendorX", "attributionMediationNetwork": "vendor_x", "colour": 1})";
  }
  EngineOptions options;
  // The device's file as every build reads it (a debug build also finds it in the data folder).
  options.deploymentSettingsFile = dir.path / "ads.json";
  AdHarness h(options);
  // The scene names an interstitial unit too, so the check below can tell which of the two sources
  // wins.
  MediationHandler& m = h.BootInitialized(R"("InterstitialUnitId": "ffffffffffffffff")");
  EXPECT_EQ(m.InterstitialUnitId, "0123456789abcdef") << "the deployment wins over the scene";
  // A refused value affects only its own setting: the banner keeps its scene value while the
  // well-formed entries of the same file are applied.
  EXPECT_EQ(m.BannerUnitId, kBanner);
  EXPECT_EQ(h.sdk->lastKey, key);
  EXPECT_EQ(m.AdPlatform(), "VendorX");
  EXPECT_TRUE(h.t.engine.Log().Contains(
      "ads.json: BannerUnitId must be 16 lowercase hexadecimal digits; the scene value is kept"));
  EXPECT_TRUE(h.t.engine.Log().Contains("ads.json: unknown setting \"colour\" ignored"));
  h.sdk->events.interstitial.revenuePaid.Raise(kInter, AdHarness::Info(kInter, "INTER", 0.01));
  // The two reports use separate settings: analytics gets adPlatform as its first parameter,
  // attribution gets attributionMediationNetwork.
  EXPECT_EQ(std::get<std::string>(h.analytics->events.at(0).params[0].value), "VendorX");
  EXPECT_EQ(h.attribution->records.at(0).mediationNetwork, "vendor_x");
}

TEST(MediationHandlerSettings, TheSdkKeyComesFromTheShippedSettingsFileNotTheCode) {
  AdHarness h;
  h.BootInitialized("");
  EXPECT_TRUE(IsSdkKey(h.sdk->lastKey)) << "assets/ads.json gives the deployment's key";
  // A component built on its own has read no settings file, so an empty key here shows that the
  // code carries no default.
  MediationHandler fresh;
  EXPECT_TRUE(fresh.SdkKey.value.empty());
}

TEST(MediationHandlerSettings, ABrokenDeploymentFileKeepsTheSceneValues) {
  testing::TempDir dir;
  // The temporary stream is destroyed at the end of this statement, which writes the file out
  // before it is read.
  std::ofstream(dir.path / "ads.json") << "{not json";
  EngineOptions options;
  options.deploymentSettingsFile = dir.path / "ads.json";
  AdHarness h(options);
  MediationHandler& m = h.Boot(R"("InterstitialUnitId": "ffffffffffffffff")");
  EXPECT_EQ(m.InterstitialUnitId, "ffffffffffffffff");
  // The message is checked in two pieces that leave out the JSON parser's own wording between
  // them.
  EXPECT_TRUE(testing::Logged(h.t.engine, "ads.json: at /: expected valid JSON ("));
  EXPECT_TRUE(testing::Logged(h.t.engine, "; the ad settings keep their scene values"));
}

TEST(MediationHandlerSettings, TheSdkKeyNeverReachesTheLogOrTheTrace) {
  testing::TempDir dir;
  // 20 + 66 = 86 characters, so the file's key has the accepted form and is applied rather than
  // refused.
  const std::string deploymentKey = "Z9y8X7w6V5u4T3s2R1q0" + std::string(66, 'p');
  std::ofstream(dir.path / "ads.json") << R"({"SdkKey": ")" << deploymentKey << R"("})";
  for (bool fromDeployment : {false, true}) {
    EngineOptions options;
    if (fromDeployment) options.deploymentSettingsFile = dir.path / "ads.json";
    AdHarness h(options);
    MediationHandler& m = h.BootInitialized();
    const std::string key = m.SdkKey.value;
    // Confirms which source gave the key in this round; otherwise the searches below could look
    // for a key that was never in use.
    ASSERT_EQ(key == deploymentKey, fromDeployment);
    // Everything that could write it: start-up, inspection of the fields, every operation.
    h.t.engine.Trace().Write({{"inspect", "MediationHandler"}, {"fields", m.Type()->Dump(m)}});
    // Operations that take an argument are left out, because this loop has no suitable value to
    // give them.
    for (const auto& op : m.Type()->ops)
      if (op.arg == ArgKind::None) CallOp(m, op.name);
    // Searches the whole serialised line, so the key would be found in any field and not only in
    // the expected ones.
    for (const auto& line : h.t.engine.Trace().Lines())
      EXPECT_EQ(line.dump().find(key), std::string::npos) << line.dump();
    for (const auto& line : h.t.engine.Log().Lines()) EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
    // A dump says that a key is present without giving it, which is what makes the inspection
    // written above harmless.
    EXPECT_EQ(m.Type()->Dump(m)["SdkKey"], "(set)");
    EXPECT_TRUE(h.t.engine.Log().Contains("ScriptedAds: SDK key set"));
  }
}

// ---- audience and family profile ----

size_t ServiceCallCount(AdHarness& h, const std::string& op) {
  // Counts requests made by the game as traced, not calls to the SDK: a request that the service
  // skips is counted as well.
  size_t n = 0;
  for (const auto& l : h.t.engine.Trace().Of("service")) n += l["op"] == op ? 1 : 0;
  return n;
}

TEST(MediationHandlerSettings, TheDeploymentSetsTheAudienceAndTheFamilyProfileAndRefusesBadValues) {
  // One deployment file with the audience calls and the interval it should lead to. `refused` is
  // the start of the expected log message, or null when everything in the file is accepted.
  struct Case {
    const char* file;
    Strings audience;
    double interval;
    const char* refused;
  };
  const Case cases[] = {
      {"{}", {"SetChildDirectedTreatment true", "SetMaxAdContentRating G"}, 0.0, nullptr},
      {R"({"childDirected": false, "maxAdContentRating": "T", "minSecondsBetweenFullScreenAds": 120})",
       {"SetChildDirectedTreatment false", "SetMaxAdContentRating T"}, 120.0, nullptr},
      {R"({"childDirected": "no"})", {"SetChildDirectedTreatment true", "SetMaxAdContentRating G"}, 0.0,
       "childDirected must be true or false"},
      {R"({"maxAdContentRating": "R"})", {"SetChildDirectedTreatment true", "SetMaxAdContentRating G"}, 0.0,
       "maxAdContentRating must be one of"},
      {R"({"minSecondsBetweenFullScreenAds": -1})", {"SetChildDirectedTreatment true", "SetMaxAdContentRating G"}, 0.0,
       "minSecondsBetweenFullScreenAds must be"},
      {R"({"adPlatform": "Vendor\nX"})", {"SetChildDirectedTreatment true", "SetMaxAdContentRating G"}, 0.0,
       "adPlatform must be 1 to 40"},
      {R"({"attributionMediationNetwork": "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})",
       {"SetChildDirectedTreatment true", "SetMaxAdContentRating G"}, 0.0, "attributionMediationNetwork must be"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    std::ofstream(dir.path / "device.json") << c.file;
    EngineOptions options;
    options.deploymentSettingsFile = dir.path / "device.json";
    AdHarness h(options);
    MediationHandler& m = h.Boot();
    Strings audience;
    // Picks out the audience calls by their prefix, since the boot records consent, key and
    // initialisation calls too.
    for (const std::string& call : h.sdk->calls)
      if (call.starts_with("SetChildDirected") || call.starts_with("SetMaxAdContent")) audience.push_back(call);
    // In the rows with a refused value the default child audience must still be sent, so a mistake
    // in the file cannot drop it.
    EXPECT_EQ(audience, c.audience) << c.file;
    EXPECT_EQ(m.MinSecondsBetweenFullScreenAds(), c.interval) << c.file;
    if (c.refused) {
      EXPECT_TRUE(testing::Logged(h.t.engine, std::string("device.json: ") + c.refused)) << c.file;
    }
    // Holds for each row, because the only row that gives an adPlatform has it refused.
    EXPECT_EQ(m.AdPlatform(), kSimAdNetworkName) << c.file;
  }
}

TEST(MediationHandlerSettings, LogsWhereEachSettingCameFromAndTheDeviceFileWinsOverTheShippedOne) {
  testing::TempDir dir;
  std::ofstream(dir.path / "device.json") << R"({"InterstitialUnitId": "0123456789abcdef"})";
  EngineOptions options;
  options.deploymentSettingsFile = dir.path / "device.json";
  // Makes the same folder the data folder, so the ads.json written below is a real candidate with
  // an id of its own.
  options.dataDir = dir.path;
  // The data folder's own file is read only when no device file is given.
  std::ofstream(dir.path / "ads.json") << R"({"InterstitialUnitId": "ffffffffffffffff"})";
  AdHarness h(options);
  MediationHandler& m = h.Boot();
  EXPECT_EQ(m.InterstitialUnitId, "0123456789abcdef");
  // The device file gives no key, so the shipped file still supplies it: the sources are combined
  // setting by setting, and one file does not replace the other as a whole.
  EXPECT_TRUE(h.t.engine.Log().Contains("shipped ads.json: SdkKey set from the deployment settings"));
  EXPECT_TRUE(h.t.engine.Log().Contains("device.json: InterstitialUnitId set from the deployment settings"));
}

TEST(MediationHandlerFamilyProfile, SkipsFullScreenRequestsInsideTheIntervalAfterTheLastOneClosed) {
  testing::TempDir dir;
  std::ofstream(dir.path / "family.json") << R"({"minSecondsBetweenFullScreenAds": 120})";
  EngineOptions options;
  options.deploymentSettingsFile = dir.path / "family.json";
  AdHarness h(options);
  MediationHandler& m = h.BootInitialized();
  h.sdk->readyInterstitials.insert(kInter);
  m.ShowInterstitial();
  EXPECT_EQ(h.sdk->Count(Call("ShowInterstitial", kInter)), 1u) << "nothing closed yet: the first request is made";
  // The interval is counted from the close of an ad, not from its request, so nothing is held back
  // until this event.
  h.sdk->events.interstitial.hidden.Raise(kInter, AdHarness::Info(kInter, "INTER"));
  const double closed = h.t.engine.Now();
  struct Step {
    double after;
    size_t shown;
  };
  // Seconds after the close, and interstitials shown by then.
  for (const Step& s : {Step{1.0, 1}, Step{119.0, 1}, Step{121.0, 2}}) {
    // Advance takes a duration, so the time already passed is subtracted: going from 1 to 119
    // seconds after the close advances by 118.
    h.t.engine.Advance(closed + s.after - h.t.engine.Now());
    m.ShowInterstitial();
    EXPECT_EQ(h.sdk->Count(Call("ShowInterstitial", kInter)), s.shown) << s.after;
  }
  EXPECT_TRUE(testing::Logged(h.t.engine, "interstitial request skipped"));
  // Four requests were traced, the first one and the three steps, although only two of them showed
  // an ad.
  EXPECT_EQ(ServiceCallCount(h, "ShowInterstitial"), 4u) << "a skipped request is still a request of the game";
  // Any full-screen format closing starts the interval again, for every full-screen format.
  h.sdk->events.appOpen.hidden.Raise(kAppOpen, AdHarness::Info(kAppOpen, "APPOPEN"));
  h.sdk->readyAppOpen.insert(kAppOpen);
  // Ten seconds is well inside the new 120-second interval.
  h.t.engine.Advance(10.0);
  m.ShowAppOpen();
  EXPECT_EQ(h.sdk->Count(Call("ShowAppOpenAd", kAppOpen)), 0u);
  // The only interstitial close lies more than 120 seconds back, so it must be the app-open close
  // that blocks this request.
  m.ShowInterstitial();
  EXPECT_EQ(h.sdk->Count(Call("ShowInterstitial", kInter)), 2u);
}

}  // namespace
}  // namespace tb
