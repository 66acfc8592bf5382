/*
 * Drives the simulated ad network inside a test engine and checks what it reports back. Most tests
 * build a harness from a seed and JSON settings, ask for ads, advance the engine past the load or
 * display time, and then compare the recorded events, revenue, error codes and trace lines. The
 * network's answers arrive while the engine advances, so the order of calls and the seconds
 * between them are part of what is tested. The settings tests use a bare engine, and one test
 * exercises the event type alone.
 */
#include "platform/sdk/sim_ad_network.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace tb {
namespace {

using Strings = std::vector<std::string>;
using Json = nlohmann::json;

// An engine whose default ad SDK is the simulated network, with every event it raises recorded.
struct SimHarness {
  // The settings go in first, then the network is looked up and its events are subscribed to. The
  // handlers capture this, so a harness has to stay where it was built; a copied or moved one
  // would leave them writing to the old object.
  explicit SimHarness(uint64_t seed = 1, const Json& settings = Json::object()) : t(Options(seed)) {
    ConfigureSimAdNetwork(t.engine, settings);
    sim = FindSimAdNetwork(t.engine);
    AdSdkEvents& ev = sim->events;
    ev.initialized += [this](const SdkConfiguration&) { Note("initialized"); };
    Watch(ev.interstitial, "interstitial");
    Watch(ev.rewarded, "rewarded");
    Watch(ev.appOpen, "appOpen");
    // Subscribed to here because Watch also serves the interstitial and app-open events, where no
    // reward is watched.
    ev.rewarded.receivedReward += [this](const std::string&, const Reward&, const AdInfo&) { Note("rewarded reward"); };
    // Both view kinds share one event type, so the address tells which is which. The name is
    // captured by value because it ends with each pass of the loop, while the handlers live on.
    for (auto* view : {&ev.banner, &ev.mrec}) {
      const std::string name = view == &ev.banner ? "banner" : "mrec";
      view->loaded += [this, name](const std::string&, const AdInfo&) { Note(name + " loaded"); };
      view->loadFailed += [this, name](const std::string&, const ErrorInfo&) { Note(name + " loadFailed"); };
      view->revenuePaid += [this, name](const std::string&, const AdInfo& info) {
        Note(name + " revenue");
        revenue.push_back(info);
      };
    }
  }
  // Static, as it is called in the initialiser list to build the engine, before the harness itself
  // is complete.
  static EngineOptions Options(uint64_t seed) {
    EngineOptions o;
    o.seed = seed;
    return o;
  }
  // Each handler keeps its own copy of the name, since the reference may be to a temporary string.
  // Only load failures add to errors; a failed display leaves just its note.
  void Watch(FullScreenAdEvents& ev, const std::string& name) {
    ev.loaded += [this, name](const std::string&, const AdInfo&) { Note(name + " loaded"); };
    ev.loadFailed += [this, name](const std::string&, const ErrorInfo& e) {
      Note(name + " loadFailed");
      errors.push_back(e.code);
    };
    ev.displayed += [this, name](const std::string&, const AdInfo&) { Note(name + " displayed"); };
    ev.displayFailed += [this, name](const std::string&, const ErrorInfo&, const AdInfo&) { Note(name + " displayFailed"); };
    ev.hidden += [this, name](const std::string&, const AdInfo&) { Note(name + " hidden"); };
    ev.revenuePaid += [this, name](const std::string&, const AdInfo& info) {
      Note(name + " revenue");
      revenue.push_back(info);
    };
  }
  // The two lists grow together, so times[i] is the wall time of events[i]. Adding to one without
  // the other would break the close-time check that looks up an event's index.
  void Note(const std::string& what) {
    events.push_back(what);
    times.push_back(t.engine.WallTime());
  }
  // Matches the whole note, not a part of it: "banner" does not count "banner loaded".
  size_t Count(const std::string& what) const {
    return static_cast<size_t>(std::count(events.begin(), events.end(), what));
  }
  // Works on copies and drops their "t" field, so two runs are compared by the rest of each line.
  std::vector<Json> SdkLines() {
    std::vector<Json> out = t.engine.Trace().Of("sdk");
    for (auto& l : out) l.erase("t");
    return out;
  }

  testing::TestEngine t;
  // Set from the engine in t and not freed here, so it is of use only while t lives.
  SimAdNetwork* sim = nullptr;
  Strings events;
  std::vector<double> times;
  // Holds payments of every watched format in the order they came; a test that reads it by index
  // should use one format only.
  std::vector<AdInfo> revenue;
  std::vector<int> errors;
};

// The same traffic for every run: a few loads, a show, banners and a rewarded ad.
void Session(SimHarness& h) {
  SimAdNetwork& s = *h.sim;
  s.SetSdkKey(std::string(86, 'k'));
  s.InitializeSdk();
  h.t.engine.Advance(2.0);
  s.LoadInterstitial("i");
  s.LoadRewardedAd("r");
  s.LoadAppOpenAd("a");
  s.CreateBanner("b", AdPosition::TopCenter);
  s.ShowBanner("b");
  h.t.engine.Advance(5.0);
  // Whether the ad is there depends on the seed's draws, so runs with different seeds may part
  // here as well as in their load times.
  if (s.IsInterstitialReady("i")) s.ShowInterstitial("i");
  h.t.engine.Advance(40.0);
  for (int i = 0; i < 6; ++i) {
    // A load may find the unit still loading or already filled; it is then ignored, which leaves a
    // trace line too.
    s.LoadInterstitial("i");
    h.t.engine.Advance(4.0);
  }
}

TEST(SimAdNetwork, IsDeterministicForASeed) {
  SimHarness a(7);
  SimHarness b(7);
  SimHarness c(8);
  Session(a);
  Session(b);
  Session(c);
  // Without this, two empty traces would pass as equal.
  ASSERT_FALSE(a.SdkLines().empty());
  EXPECT_EQ(a.SdkLines(), b.SdkLines());
  EXPECT_EQ(a.events, b.events);
  EXPECT_NE(a.SdkLines(), c.SdkLines()) << "another seed draws other load times";
}

TEST(SimAdNetwork, DefaultsFillMostLoadsWithinAFewSeconds) {
  SimHarness h;
  int filled = 0;
  for (int i = 0; i < 20; ++i) {
    // A fresh unit for each load: a unit that is already filled would ignore the next request and
    // give no outcome to count.
    const std::string unit = "u" + std::to_string(i);
    h.sim->LoadInterstitial(unit);
    h.t.engine.Advance(3.5);
    filled += h.sim->IsInterstitialReady(unit);
  }
  EXPECT_GE(filled, 14);
  // Each load ends in exactly one of the two events, and does so within the time advanced.
  EXPECT_EQ(h.Count("interstitial loaded") + h.Count("interstitial loadFailed"), 20u);
}

TEST(SimAdNetwork, InitialisesAfterItsDelayAndOnlyOnce) {
  SimHarness h(1, {{"initSeconds", 1.5}});
  h.sim->InitializeSdk();
  h.sim->InitializeSdk();
  // At 1.4 s the 1.5 s delay is still running; the next step brings the total to 2.4 s, by when
  // both calls together must have raised one event.
  h.t.engine.Advance(1.4);
  EXPECT_EQ(h.Count("initialized"), 0u);
  h.t.engine.Advance(1.0);
  EXPECT_EQ(h.Count("initialized"), 1u);
  EXPECT_TRUE(h.sim->Initialized());
}

TEST(SimAdNetwork, FillZeroFailsEveryLoadWithNoFill) {
  SimHarness h(1, {{"fillRate", 0}, {"loadSeconds", 1}});
  // Three different units, as a repeated load of one unit would be ignored while the first is
  // under way.
  for (const char* unit : {"a", "b", "c"}) h.sim->LoadInterstitial(unit);
  h.t.engine.Advance(1.5);
  EXPECT_EQ(h.Count("interstitial loadFailed"), 3u);
  EXPECT_EQ(h.errors, (std::vector<int>{204, 204, 204}));
  EXPECT_FALSE(h.sim->IsInterstitialReady("a"));
  // Showing a unit that has no ad must report a failure and leave the game running, or the game
  // would wait for a close that never comes.
  h.sim->ShowInterstitial("a");
  h.t.engine.Advance(0.1);
  EXPECT_EQ(h.Count("interstitial displayFailed"), 1u);
  EXPECT_FALSE(h.t.engine.Paused());
}

TEST(SimAdNetwork, ForcedFailuresFailTheNextLoadsThenFillAgain) {
  // A fill rate of 1 rules out chance, so the two failures come from failLoads alone: loads one
  // and two use it up and the third fills.
  SimHarness h(1, {{"fillRate", 1}, {"loadSeconds", 1}, {"failLoads", 2}});
  for (int i = 0; i < 3; ++i) {
    h.sim->LoadRewardedAd("r");
    h.t.engine.Advance(1.5);
  }
  EXPECT_EQ(h.events, (Strings{"rewarded loadFailed", "rewarded loadFailed", "rewarded loaded"}));
  EXPECT_TRUE(h.sim->IsRewardedAdReady("r"));
}

TEST(SimAdNetwork, IgnoresALoadForAUnitAlreadyLoadingOrReady) {
  SimHarness h(1, {{"fillRate", 1}, {"loadSeconds", 1}});
  h.sim->LoadInterstitial("i");
  h.sim->LoadInterstitial("i");
  h.t.engine.Advance(1.5);
  // The second request came while the first was loading; this one comes when the ad is ready. Both
  // are ignored, hence one loaded event and two ignored lines.
  h.sim->LoadInterstitial("i");
  h.t.engine.Advance(1.5);
  EXPECT_EQ(h.Count("interstitial loaded"), 1u);
  size_t ignored = 0;
  for (const auto& l : h.SdkLines()) ignored += l.contains("ignored");
  EXPECT_EQ(ignored, 2u);
}

TEST(SimAdNetwork, OfflineLoadsFail) {
  SimHarness h(1, {{"fillRate", 1}, {"loadSeconds", 1}});
  h.t.engine.Net().SetReachable(false);
  h.sim->LoadAppOpenAd("a");
  h.t.engine.Advance(1.5);
  EXPECT_EQ(h.events, (Strings{"appOpen loadFailed"}));
  // The code differs from the 204 of a load without fill, so a caller can tell being offline from
  // having no ad.
  EXPECT_EQ(h.errors, (std::vector<int>{-1009}));
}

TEST(SimAdNetwork, AFullScreenAdPausesTheGameUntilItCloses) {
  SimHarness h(1, {{"fillRate", 1}, {"loadSeconds", 1}, {"displaySeconds", 4}, {"revenue", {{"interstitial", 0.0021}}}});
  h.sim->LoadInterstitial("i");
  h.t.engine.Advance(1.5);
  ASSERT_TRUE(h.sim->IsInterstitialReady("i"));
  // Two clocks are compared: the frame time must stop during the ad, while the wall time goes on
  // and decides when the ad closes.
  const double gameBefore = h.t.engine.FrameTime();
  const double wallBefore = h.t.engine.WallTime();
  h.sim->ShowInterstitial("i");
  EXPECT_TRUE(h.t.engine.Paused());
  ASSERT_TRUE(h.sim->ShowingFullScreen().has_value());
  EXPECT_EQ(*h.sim->ShowingFullScreen(), AdFormat::Interstitial);
  EXPECT_FALSE(h.sim->IsInterstitialReady("i")) << "the shown ad is spent";

  h.t.engine.Advance(3.0);
  EXPECT_TRUE(h.t.engine.Paused());
  EXPECT_EQ(h.t.engine.FrameTime(), gameBefore) << "the game clock stands still";
  EXPECT_EQ(h.Count("interstitial displayed"), 1u);
  // Revenue is paid while the ad is still up, 3 s into its 4 s, and not at the close.
  ASSERT_EQ(h.revenue.size(), 1u);
  EXPECT_EQ(h.revenue[0].revenue, 0.0021);
  EXPECT_EQ(h.revenue[0].adFormat, "INTER");

  // Brings the total to 4.5 s, past the 4 s the ad is shown.
  h.t.engine.Advance(1.5);
  EXPECT_FALSE(h.t.engine.Paused());
  EXPECT_FALSE(h.sim->ShowingFullScreen().has_value());
  ASSERT_EQ(h.Count("interstitial hidden"), 1u);
  const size_t hidden = static_cast<size_t>(std::find(h.events.begin(), h.events.end(), "interstitial hidden") - h.events.begin());
  // The close falls on a frame, so the measured 4 s may be off by up to two frames at 60 a second.
  // The index is valid because the assertion above found one such event.
  EXPECT_NEAR(h.times[hidden] - wallBefore, 4.0, 2.0 / 60.0);
  EXPECT_GT(h.t.engine.FrameTime(), gameBefore);
}

TEST(SimAdNetwork, TheCloseButtonEndsTheAdAtOnceAndARewardNeedsTheWholeAd) {
  SimHarness h(1, {{"fillRate", 1}, {"loadSeconds", 1}, {"displaySeconds", 5}});
  h.sim->LoadRewardedAd("r");
  h.t.engine.Advance(1.5);
  h.sim->ShowRewardedAd("r");
  h.t.engine.Advance(1.0);
  // Closed after 1 s of 5. The checks follow with no time advanced, so hiding and resuming have to
  // happen within the call.
  h.sim->Close();
  EXPECT_FALSE(h.t.engine.Paused());
  EXPECT_EQ(h.Count("rewarded hidden"), 1u);
  EXPECT_EQ(h.Count("rewarded reward"), 0u);

  h.sim->LoadRewardedAd("r");
  h.t.engine.Advance(1.5);
  h.sim->ShowRewardedAd("r");
  h.t.engine.Advance(6.0);
  EXPECT_EQ(h.Count("rewarded reward"), 1u);
  const auto reward = std::find(h.events.begin(), h.events.end(), "rewarded reward");
  // Makes sure there is an event after the reward before the next line reads it.
  ASSERT_TRUE(reward != h.events.end() && reward + 1 != h.events.end());
  EXPECT_EQ(*(reward + 1), "rewarded hidden") << "the reward comes before the close";
}

TEST(SimAdNetwork, ForcedDisplayFailuresSpendTheAd) {
  SimHarness h(1, {{"fillRate", 1}, {"loadSeconds", 1}, {"failDisplays", 1}});
  h.sim->LoadInterstitial("i");
  h.t.engine.Advance(1.5);
  h.sim->ShowInterstitial("i");
  h.t.engine.Advance(0.1);
  EXPECT_EQ(h.Count("interstitial displayFailed"), 1u);
  EXPECT_FALSE(h.t.engine.Paused());
  // A failed display uses up the ad just as a shown one does, so the unit has to be loaded again.
  EXPECT_FALSE(h.sim->IsInterstitialReady("i"));
}

TEST(SimAdNetwork, ABannerReportsRevenueWhenShownAndEveryRefreshWhileShown) {
  SimHarness h(1, {{"fillRate", 1}, {"loadSeconds", 1}, {"refreshSeconds", 30}});
  h.sim->CreateBanner("b", AdPosition::TopCenter);
  h.sim->SetBannerExtraParameter("b", "adaptive_banner", "true");
  h.t.engine.Advance(2.0);
  EXPECT_EQ(h.Count("banner loaded"), 1u);
  EXPECT_EQ(h.Count("banner revenue"), 0u) << "created views stay hidden";
  h.sim->ShowBanner("b");
  h.t.engine.Advance(0.1);
  EXPECT_EQ(h.Count("banner revenue"), 1u);
  // 61 s leaves room for two refreshes of 30 s: one payment at showing plus two makes three.
  h.t.engine.Advance(61.0);
  EXPECT_EQ(h.Count("banner revenue"), 3u);
  h.sim->HideBanner("b");
  // Long enough for several more refreshes, so an unchanged count shows that a hidden banner earns
  // nothing.
  h.t.engine.Advance(120.0);
  EXPECT_EQ(h.Count("banner revenue"), 3u);
  EXPECT_EQ(h.sim->BannerExtraParameter("b", "adaptive_banner"), "true");
}

TEST(SimAdNetwork, KeepsOneMediumRectangleAndMovesIt) {
  SimHarness h(1, {{"fillRate", 1}, {"loadSeconds", 1}});
  h.sim->CreateMRec("m", AdPosition::BottomLeft);
  // Creating the same unit again must not add a view or start a second load; one view and one
  // loaded event are expected below.
  h.sim->CreateMRec("m", AdPosition::BottomLeft);
  h.t.engine.Advance(1.5);
  h.sim->UpdateMRecPosition("m", AdPosition::BottomCenter);
  h.sim->ShowMRec("m");
  // The position is changed once while hidden and once while shown, and the last one holds.
  h.sim->UpdateMRecPosition("m", AdPosition::Center);
  const auto views = h.sim->Views();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].format, AdFormat::MRec);
  EXPECT_EQ(views[0].position, AdPosition::Center);
  EXPECT_TRUE(views[0].Visible());
  EXPECT_EQ(h.Count("mrec loaded"), 1u);
}

TEST(SimAdNetwork, TracesItsTrafficButNeverTheKey) {
  SimHarness h;
  const std::string key = "Q" + std::string(85, 'w');
  h.sim->SetSdkKey(key);
  h.sim->InitializeSdk();
  h.t.engine.Advance(2.0);
  const auto lines = h.SdkLines();
  ASSERT_GE(lines.size(), 3u);
  bool sawCall = false;
  bool sawEvent = false;
  for (const auto& l : lines) {
    // Searches the whole line as text, so the key would be found in any field.
    EXPECT_EQ(l.dump().find(key), std::string::npos);
    // The keySet field is read only on a SetSdkKey line, because operator[] on a const JSON object
    // needs the key to exist.
    sawCall = sawCall || (l.value("call", "") == "SetSdkKey" && l["keySet"] == true);
    sawEvent = sawEvent || l.value("event", "") == "SdkInitialized";
  }
  EXPECT_TRUE(sawCall);
  EXPECT_TRUE(sawEvent);
  EXPECT_TRUE(h.sim->HasSdkKey());
}

TEST(SimAdNetwork, EventsKeepDuplicateSubscriptions) {
  AdEvent<std::string, AdInfo> event;
  int runs = 0;
  auto handler = [&](const std::string&, const AdInfo&) { ++runs; };
  event += handler;
  event += handler;
  event.Raise("u", AdInfo{});
  EXPECT_EQ(runs, 2);
  // A handler added while the event runs waits for the next one.
  event += [&](const std::string&, const AdInfo&) { event += handler; };
  event.Raise("u", AdInfo{});
  EXPECT_EQ(runs, 4);
  // Two equal handlers, the one that adds, and the one it added. That last one did not run in the
  // raise that added it, so runs went from 2 to 4 and not to 5.
  EXPECT_EQ(event.Subscribers(), 4u);
}

// The settings to refuse, and a piece of text the error message must contain, mostly the path of
// the faulty value.
struct BadSettings {
  Json settings;
  const char* mentions;
};

class SimAdNetworkSettings : public ::testing::TestWithParam<BadSettings> {};

TEST_P(SimAdNetworkSettings, RefusesBadSettingsWithAMessageAndChangesNothing) {
  testing::TestEngine t;
  // A copy taken before the call, to compare with afterwards. The cast to a reference throws if
  // the engine's default ad SDK is not the simulated one.
  const SimAdSettings before = dynamic_cast<SimAdNetwork&>(AdSdk(t.engine)).Settings();
  try {
    ConfigureSimAdNetwork(t.engine, GetParam().settings);
    FAIL() << "accepted " << GetParam().settings.dump();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
  }
  // Counts most where a valid fillRate of 0.5 stands beside an unknown key: the good value must
  // not be applied before the bad one is refused.
  EXPECT_EQ(FindSimAdNetwork(t.engine)->Settings().fillRate, before.fillRate);
}

// Paths are written as JSON pointers, so /loadSeconds/1 is the second element of the array. The
// last case is 2^32 + 2, which would turn into a plausible 2 if cut to 32 bits; it has to be
// refused instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimAdNetworkSettings,
    ::testing::Values(BadSettings{Json::array(), "ads: at /: expected an object"},
                      BadSettings{{{"fillRate", 1.5}}, "at /fillRate: expected a number from 0 up to 1, not 1.5"},
                      BadSettings{{{"fillRate", 0.5}, {"fillRate2", 1}}, "at /fillRate2: expected a setting"},
                      BadSettings{{{"fillRate", "high"}}, "at /fillRate: expected a number"},
                      BadSettings{{{"loadSeconds", {3, 1}}}, "at /loadSeconds: expected [min, max] with min <= max"},
                      BadSettings{{{"loadSeconds", -1}}, "at /loadSeconds"},
                      BadSettings{{{"loadSeconds", {1, "x"}}}, "at /loadSeconds/1"},
                      BadSettings{{{"displaySeconds", 0}}, "at /displaySeconds: expected a number above 0"},
                      BadSettings{{{"revenue", {{"video", 1}}}}, "at /revenue/video: expected a format"},
                      BadSettings{{{"networks", Json::array()}}, "at /networks"},
                      BadSettings{{{"failLoads", 1.5}}, "at /failLoads"},
                      BadSettings{{{"failLoads", -2}}, "at /failLoads"},
                      BadSettings{{{"failLoads", 4294967298ULL}}, "at /failLoads: expected a whole number"}));

TEST(SimAdNetworkSettings, AppliesGoodSettings) {
  testing::TestEngine t;
  // The pair for loadSeconds is read as minimum 2 and maximum 6, and each revenue name ends up at
  // the index of its AdFormat.
  ConfigureSimAdNetwork(t.engine, {{"fillRate", 0.25},
                                   {"loadSeconds", {2, 6}},
                                   {"displaySeconds", 7},
                                   {"networks", {"Only"}},
                                   {"revenue", {{"banner", 0.5}, {"appOpen", 0.25}}},
                                   {"failLoads", 3}});
  const SimAdSettings& s = FindSimAdNetwork(t.engine)->Settings();
  EXPECT_EQ(s.fillRate, 0.25);
  EXPECT_EQ(s.loadSecondsMin, 2);
  EXPECT_EQ(s.loadSecondsMax, 6);
  EXPECT_EQ(s.displaySeconds, 7);
  EXPECT_EQ(s.networks, Strings{"Only"});
  EXPECT_EQ(s.revenue[static_cast<size_t>(AdFormat::Banner)], 0.5);
  EXPECT_EQ(s.revenue[static_cast<size_t>(AdFormat::AppOpen)], 0.25);
  EXPECT_EQ(s.failNextLoads, 3);
}

TEST(SimAdNetwork, EveryRequestCarriesTheAudienceItWasToldBeforeItStarted) {
  // With half the loads filled, the banner goes through both refreshes after a fill and retries
  // after a failure, on short timers so that many fit into 20 s.
  SimHarness h(1, Json{{"fillRate", 0.5}, {"refreshSeconds", 2.0}, {"viewRetrySeconds", 1.0}});
  h.sim->SetHasUserConsent(false);
  h.sim->SetChildDirectedTreatment(true);
  h.sim->SetMaxAdContentRating(AdContentRating::G);
  h.sim->InitializeSdk();
  h.t.engine.Advance(2.0);
  h.sim->LoadInterstitial("i");
  h.sim->LoadAppOpenAd("a");
  h.sim->LoadRewardedAd("r");
  h.sim->CreateBanner("b", AdPosition::TopCenter);
  h.sim->ShowBanner("b");
  // Refreshes and retries of the banner are requests too.
  h.t.engine.Advance(20.0);
  // Three full-screen loads and the banner's first make four, so more than six proves that
  // repeated banner requests were recorded too.
  ASSERT_GT(h.sim->Requests().size(), 6u);
  for (const auto& r : h.sim->Requests()) {
    EXPECT_TRUE(r.childDirected) << r.adUnitId;
    EXPECT_EQ(r.maxRating, AdContentRating::G) << r.adUnitId;
    EXPECT_FALSE(r.consent) << r.adUnitId;
  }
  size_t traced = 0;
  for (const Json& l : h.SdkLines()) {
    const std::string call = l.value("call", "");
    // Keeps only lines of Load calls that were carried out. The banner starts with CreateBanner,
    // so the three full-screen loads remain.
    if (!call.starts_with("Load") || l.contains("ignored")) continue;
    ++traced;
    EXPECT_EQ(l["childDirected"], true) << l.dump();
    EXPECT_EQ(l["maxAdContentRating"], "G") << l.dump();
  }
  EXPECT_EQ(traced, 3u);
}
}  // namespace
}  // namespace tb
