/*
 * Stands in for an ad SDK by turning each override into one line of text, with no ad behind it.
 * Loading or showing a unit therefore changes no readiness: the ready queries answer from sets
 * that the test fills itself. Record is the one place where the log grows, and it stamps each line
 * with the game time. Afterwards a test asks what was called, how often and when through Count,
 * TimesOf and Matching.
 */
#pragma once
// A scripted ad SDK for tests: it records every call as a line ("LoadInterstitial unit") and
// raises events only when the test says so. Readiness per format is set by the test.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/ad_mediation_sdk.h"
#include "platform/engine.h"

namespace tb::testing {

class ScriptedAdSdk : public AdMediationSdk {
 public:
  // Grows in step with `times` and is emptied with it. TimesOf uses a position in one as an index
  // into the other, so a test that edits one by hand must edit both.
  std::vector<std::string> calls;
  // The game clock at each call, in step with `calls`.
  std::vector<double> times;
  // A unit is ready while its id is in the set. Showing it does not take it out, so a test that
  // wants a one-time ad must erase the id itself.
  std::set<std::string> readyInterstitials;
  std::set<std::string> readyRewarded;
  std::set<std::string> readyAppOpen;
  // Holds the key because the recorded line reads just "SetSdkKey".
  std::string lastKey;

  std::string Name() const override { return "ScriptedAds"; }
  void SetHasUserConsent(bool consent) override { Record(std::string("SetHasUserConsent ") + (consent ? "true" : "false")); }
  void SetChildDirectedTreatment(bool childDirected) override {
    Record(std::string("SetChildDirectedTreatment ") + (childDirected ? "true" : "false"));
  }
  void SetMaxAdContentRating(AdContentRating rating) override {
    Record(std::string("SetMaxAdContentRating ") + AdContentRatingName(rating));
  }
  void SetSdkKey(const std::string& key) override {
    lastKey = key;
    Record("SetSdkKey");
  }
  void InitializeSdk() override { Record("InitializeSdk"); }

  void LoadInterstitial(const std::string& unit) override { Record("LoadInterstitial " + unit); }
  bool IsInterstitialReady(const std::string& unit) override {
    // Queries are recorded too, so code that polls readiness adds a line per poll to `calls`.
    Record("IsInterstitialReady " + unit);
    return readyInterstitials.count(unit) > 0;
  }
  void ShowInterstitial(const std::string& unit) override { Record("ShowInterstitial " + unit); }

  void LoadRewardedAd(const std::string& unit) override { Record("LoadRewardedAd " + unit); }
  bool IsRewardedAdReady(const std::string& unit) override {
    Record("IsRewardedAdReady " + unit);
    return readyRewarded.count(unit) > 0;
  }
  void ShowRewardedAd(const std::string& unit) override { Record("ShowRewardedAd " + unit); }

  void LoadAppOpenAd(const std::string& unit) override { Record("LoadAppOpenAd " + unit); }
  bool IsAppOpenAdReady(const std::string& unit) override {
    Record("IsAppOpenAdReady " + unit);
    return readyAppOpen.count(unit) > 0;
  }
  void ShowAppOpenAd(const std::string& unit) override { Record("ShowAppOpenAd " + unit); }

  void CreateBanner(const std::string& unit, BannerPosition pos) override {
    Record("CreateBanner " + unit + " " + AdPositionName(pos));
  }
  void SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) override {
    Record("SetBannerExtraParameter " + unit + " " + key + "=" + value);
  }
  void ShowBanner(const std::string& unit) override { Record("ShowBanner " + unit); }
  void HideBanner(const std::string& unit) override { Record("HideBanner " + unit); }
  void UpdateBannerPosition(const std::string& unit, BannerPosition pos) override {
    Record("UpdateBannerPosition " + unit + " " + AdPositionName(pos));
  }
  void CreateMRec(const std::string& unit, AdViewPosition pos) override {
    Record("CreateMRec " + unit + " " + AdPositionName(pos));
  }
  void ShowMRec(const std::string& unit) override { Record("ShowMRec " + unit); }
  void HideMRec(const std::string& unit) override { Record("HideMRec " + unit); }
  void UpdateMRecPosition(const std::string& unit, AdViewPosition pos) override {
    Record("UpdateMRecPosition " + unit + " " + AdPositionName(pos));
  }

  // Compares whole lines: after LoadInterstitial("a"), Count("LoadInterstitial") is 0 and
  // Count("LoadInterstitial a") is 1.
  size_t Count(const std::string& call) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), call)); }
  // Game times of the calls equal to `call`, in order.
  std::vector<double> TimesOf(const std::string& call) const {
    std::vector<double> out;
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i] == call) out.push_back(times[i]);
    return out;
  }
  // Calls that start with `prefix`, in order.
  std::vector<std::string> Matching(const std::string& prefix) const {
    // rfind with position 0 can match only at the start, so it works as a prefix test. An empty
    // prefix returns every line.
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  // Leaves the ready sets and lastKey alone, so a test can drop its setup calls and go on with the
  // same readiness.
  void Clear() {
    calls.clear();
    times.clear();
  }

 private:
  void Record(std::string call) {
    calls.push_back(std::move(call));
    // Without a current engine the time is 0.0, but an entry is still pushed to keep both vectors
    // the same length.
    Engine* engine = Engine::CurrentOrNull();
    times.push_back(engine ? engine->Now() : 0.0);
  }
};

}  // namespace tb::testing
