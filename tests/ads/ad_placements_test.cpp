/*
 * Checks that ad placement components turn the activation and deactivation of their object into
 * the right ad calls. Scenes are built from JSON snippets, objects are shown and hidden, and the
 * calls recorded by the scripted SDK are compared in order, so each test clears the set-up's calls
 * first. The countdown banner is driven by advancing the engine's clock, and its requests are
 * found through the log, which works with or without an ad service.
 */
#include "ads/ad_placements.h"

#include <gtest/gtest.h>

#include "ads/ad_test_support.h"
#include "ads/tamboly_small_banner.h"

namespace tb {
namespace {

using testing::AdHarness;
using testing::Call;
using testing::kBanner;
using testing::kInter;
using testing::kMrec;
using Strings = std::vector<std::string>;

// Describes one object with a single component that keeps its default fields. It starts hidden
// unless told otherwise, so that a later Show() is a real activation.
std::string Panel(const std::string& name, const std::string& component, bool shown = false) {
  return R"({"name": ")" + name + R"(", "shown": )" + (shown ? "true" : "false") + R"(, "components": [{"type": ")" +
         component + R"("}]})";
}

// A started service whose banner and medium rectangle have loaded once, with an interstitial ready.
AdHarness& ReadyHarness(AdHarness& h, const std::string& objects) {
  // Initialisation creates both banners, so their load reports come after it. Clear() comes last,
  // leaving the recorder empty for the calls the test itself causes.
  h.BootInitialized("", objects);
  h.sdk->events.banner.loaded.Raise(kBanner, AdInfo{});
  h.sdk->events.mrec.loaded.Raise(kMrec, AdInfo{});
  h.sdk->readyInterstitials.insert(kInter);
  h.sdk->Clear();
  return h;
}

// The SDK calls expected from one component type, in order. An empty onInactive means that hiding
// the object must cause no call at all.
struct PlacementCase {
  const char* component;
  Strings onActive;
  Strings onInactive;
};

class AdPlacementTable : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(AdPlacementTable, ActsWhenItsObjectBecomesActiveAndUndoesWhenDeactivated) {
  const PlacementCase& c = GetParam();
  AdHarness h;
  ReadyHarness(h, Panel("Panel", c.component));
  h.t.Obj("Panel").Show();
  EXPECT_EQ(h.sdk->calls, c.onActive);
  h.sdk->Clear();
  h.t.Obj("Panel").Hide();
  EXPECT_EQ(h.sdk->calls, c.onInactive);
  // Stateless: each activation repeats its call.
  h.sdk->Clear();
  h.t.Obj("Panel").Show();
  EXPECT_EQ(h.sdk->calls, c.onActive);
}

const Strings kShowBanner{Call("ShowBanner", kBanner)};
const Strings kHideBanner{Call("HideBanner", kBanner)};
const Strings kHideMrec{Call("HideMRec", kMrec)};

// The component's name doubles as the test's name, so it must be unique in this list and hold only
// characters that a test name allows.
INSTANTIATE_TEST_SUITE_P(
    Placements, AdPlacementTable,
    ::testing::Values(
        PlacementCase{"MainMenuSmallBanner", kShowBanner, kHideBanner},
        PlacementCase{"ColorSmallBanner", kShowBanner, kHideBanner},
        PlacementCase{"MemorySmallBanner", kShowBanner, kHideBanner},
        PlacementCase{"ColorMediumShow",
                      {Call("HideMRec", kMrec), Call("UpdateMRecPosition", kMrec) + " BottomCenter",
                       Call("ShowMRec", kMrec)},
                      kHideMrec},
        PlacementCase{"SceneLoaing",
                      {Call("HideMRec", kMrec), Call("UpdateMRecPosition", kMrec) + " Centered", Call("ShowMRec", kMrec)},
                      kHideMrec},
        PlacementCase{"ResultInterstitial", {Call("IsInterstitialReady", kInter), Call("ShowInterstitial", kInter)},
                      {}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.component); });

TEST(AdPlacements, DoNothingWithoutALiveService) {
  testing::TestEngine t;
  for (const char* type : {"MainMenuSmallBanner", "ColorSmallBanner", "MemorySmallBanner", "ColorMediumShow",
                           "SceneLoaing", "ResultInterstitial"}) {
    // This scene holds the panel alone, with no object carrying the ad service, so both hooks run
    // with nobody to call.
    t.Load("Bare", std::string(R"({"objects": [)") + Panel("Panel", type) + "]}");
    t.Obj("Panel").Show();
    t.Obj("Panel").Hide();
  }
  EXPECT_TRUE(t.engine.Trace().Of("service").empty());
  EXPECT_EQ(FindAdSdk(t.engine), nullptr) << "no SDK is even created";
}

TEST(AdPlacements, AResultPanelShownTwiceRequestsTwoInterstitials) {
  AdHarness h;
  ReadyHarness(h, Panel("Result", "ResultInterstitial"));
  h.t.engine.Trace().Clear();
  for (int i = 0; i < 2; ++i) {
    h.t.Obj("Result").Show();
    // Hiding in between makes the second Show() a new activation, which must make its own request.
    h.t.Obj("Result").Hide();
  }
  const auto lines = h.t.engine.Trace().Of("service");
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) EXPECT_EQ(l["op"], "ShowInterstitial");
}

TEST(AdPlacements, DeactivatingOneOfTwoBannerPlacementsHidesTheOneBanner) {
  AdHarness h;
  // Both panels start active. Their start-up calls are cleared by ReadyHarness, so only the call
  // caused by hiding one of them remains.
  ReadyHarness(h, Panel("Menu", "MainMenuSmallBanner", true) + ", " + Panel("Memory", "MemorySmallBanner", true));
  h.t.Obj("Memory").Hide();
  EXPECT_EQ(h.sdk->calls, kHideBanner);
  // The other placement is still active although the banner is gone: the placements share one
  // banner and keep no count of who wants it.
  EXPECT_TRUE(h.t.Obj("Menu").ActiveInHierarchy());
}

TEST(AdPlacements, TheMediumRectangleShowsOnlyOnceItHasLoadedAndMovesBetweenPlacements) {
  AdHarness h;
  h.BootInitialized("", Panel("Color", "ColorMediumShow") + ", " + Panel("Loading", "SceneLoaing"));
  h.sdk->Clear();
  h.t.Obj("Color").Show();
  EXPECT_EQ(h.sdk->calls, (Strings{Call("CreateMRec", kMrec) + " BottomLeft"})) << "nothing shows before a load";

  h.sdk->events.mrec.loaded.Raise(kMrec, AdInfo{});
  // Hidden and shown again, because the load report by itself does not repeat the placement's
  // activation.
  h.t.Obj("Color").Hide();
  h.sdk->Clear();
  h.t.Obj("Color").Show();
  h.t.Obj("Loading").Show();
  // The first panel is still active when the second is shown, so the placement activated last
  // decides the position.
  EXPECT_EQ(h.sdk->Matching("UpdateMRecPosition"),
            (Strings{Call("UpdateMRecPosition", kMrec) + " BottomCenter", Call("UpdateMRecPosition", kMrec) + " Centered"}));
  EXPECT_TRUE(h.sdk->Matching("CreateMRec").empty()) << "one medium rectangle, moved";
  h.sdk->Clear();
  h.t.Obj("Loading").Hide();
  EXPECT_EQ(h.sdk->calls, kHideMrec);
}

// ---- TambolySmallBanner ----

std::string TambolyObjects(bool shown) {
  return R"({"name": "Tamboly", "shown": )" + std::string(shown ? "true" : "false") +
         R"(, "components": [{"type": "TambolySmallBanner", "timerText": "Tamboly/Label"}],
            "children": [{"name": "Label", "components": [{"type": "Text"}]}]})";
}

// Collects the times of the countdown's requests by matching the whole log text; a change to that
// wording would make the list empty.
std::vector<double> RequestTimes(Engine& engine) {
  std::vector<double> out;
  for (const auto& l : engine.Log().Lines())
    if (l.text == "Interstitial at 1:30 minute") out.push_back(l.t);
  return out;
}

TEST(TambolySmallBanner, CountsDownAndRequestsAnInterstitialEveryTwentyOnePointTwoSeconds) {
  AdHarness h;
  ReadyHarness(h, TambolyObjects(false));
  const double start = h.t.engine.Now();
  h.t.engine.Trace().Clear();
  h.t.Obj("Tamboly").Show();
  EXPECT_EQ(h.sdk->calls.front(), Call("ShowBanner", kBanner));
  // 43 seconds hold two rounds of 21.2, ending at 21.2 and 42.4; a third would end at 63.6.
  h.t.engine.Advance(43.0);

  const auto times = RequestTimes(h.t.engine);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_NEAR(times[0] - start, 21.2, 1e-6);
  EXPECT_NEAR(times[1] - start, 42.4, 1e-6);
  size_t requests = 0;
  for (const auto& l : h.t.engine.Trace().Of("service")) requests += l["op"] == "ShowInterstitial";
  EXPECT_EQ(requests, 2u);
  EXPECT_EQ(h.sdk->Count(Call("ShowInterstitial", kInter)), 2u);

  Strings labels;
  for (const auto& l : h.t.engine.Trace().Of("text")) labels.push_back(l["value"]);
  // Stops the test here if fewer labels were traced, since the copy below reads 21 of them without
  // a check of its own.
  ASSERT_GE(labels.size(), 21u);
  const Strings firstRound(labels.begin(), labels.begin() + 21);
  Strings expected;
  // Builds "00:20" down to "00:01", with a padding zero from 9 downwards; the closing "00:00"
  // makes 21 labels.
  for (int s = 20; s >= 1; --s) expected.push_back((s < 10 ? "00:0" : "00:") + std::to_string(s));
  expected.push_back("00:00");
  EXPECT_EQ(firstRound, expected);
}

TEST(TambolySmallBanner, WritesTheSecondsLeftAfterEachStep) {
  AdHarness h;
  ReadyHarness(h, TambolyObjects(true));
  auto& banner = h.t.Get<TambolySmallBanner>("Tamboly");
  EXPECT_EQ(banner.total, 0);
  h.t.engine.Advance(1.0);
  EXPECT_EQ(banner.total, 19);
  h.t.engine.Advance(14.5);
  EXPECT_EQ(banner.total, 5);
  EXPECT_EQ(h.t.Get<Text>("Tamboly/Label").GetText(), "00:05");
}

TEST(TambolySmallBanner, RestartsFromTwentySecondsAfterDeactivation) {
  AdHarness h;
  ReadyHarness(h, TambolyObjects(false));
  h.t.Obj("Tamboly").Show();
  // Stops inside the round, before the request due at 21.2 seconds, so a restarted countdown can
  // be told from a resumed one.
  h.t.engine.Advance(15.5);
  const Text& label = h.t.Get<Text>("Tamboly/Label");
  ASSERT_EQ(label.GetText(), "00:05");
  h.sdk->Clear();
  h.t.Obj("Tamboly").Hide();
  EXPECT_EQ(h.sdk->calls, kHideBanner);
  // 15.5 + 10 seconds would take a running countdown past its request, so an empty list proves
  // that it stopped.
  h.t.engine.Advance(10.0);
  EXPECT_EQ(label.GetText(), "00:05") << "the countdown stopped with its object";
  EXPECT_TRUE(RequestTimes(h.t.engine).empty());

  const double again = h.t.engine.Now();
  h.t.Obj("Tamboly").Show();
  EXPECT_EQ(label.GetText(), "00:20");
  // Long enough for one full round. A countdown resumed at 5 would make its request well before
  // 21.2 seconds.
  h.t.engine.Advance(22.0);
  const auto times = RequestTimes(h.t.engine);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_NEAR(times[0] - again, 21.2, 1e-6);
}

TEST(TambolySmallBanner, KeepsCountingAndLoggingWithoutAService) {
  testing::TestEngine t;
  // No ad service is in this scene: the two log lines still appear at their pace, but no service
  // call is traced.
  t.Load("Music", R"({"objects": [)" + TambolyObjects(true) + "]}");
  t.engine.Advance(43.0);
  EXPECT_EQ(RequestTimes(t.engine).size(), 2u);
  EXPECT_TRUE(t.engine.Trace().Of("service").empty());
}

}  // namespace
}  // namespace tb
