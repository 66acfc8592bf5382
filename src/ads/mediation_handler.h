#pragma once
// The ad mediation service: one long-lived component in the first scene that wraps the ad
// mediation SDK. It registers itself in `Instance` before its first frame and survives every
// later scene load. Every public operation that game code calls is traced as `service`.
// Its class-wide state lives as long as the process (the engine).
#include <functional>
#include <string>

#include "platform/ad_mediation_sdk.h"
#include "platform/component.h"
#include "platform/process_state.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace tb {

// A string setting whose value never reaches a log or the trace: the trace shows only whether it
// is set.
struct SecretSetting {
  std::string value;
};

template <>
struct FieldTraits<SecretSetting> {
  static const char* Name() { return "string"; }
  static void Load(SecretSetting& v, const Json& j, LoadContext& ctx, const std::string& p) {
    if (!j.is_string()) ctx.Fail(p, "a string");
    v.value = j.get<std::string>();
  }
  static Json Dump(const SecretSetting& v) { return v.value.empty() ? "(not set)" : "(set)"; }
};

class MediationHandler : public Component {
 public:
  using RewardUserDelegate = std::function<void()>;

  static inline ClassRef<MediationHandler> Instance;
  // The reward callback of the rewarded ad last shown; never cleared.
  static inline ProcessLocal<RewardUserDelegate> NotifyReward;
  static inline ProcessLocal<UtcTime> TimeForAppOpenAds{UtcTime::min()};
  // The next app-open ad to finish loading is shown at once.
  static inline ProcessLocal<bool> firstOpen{true};
  // The first app-open ad loaded while the consent card waited for its answer; it is shown when
  // consent is given, or dropped when a game request for an app-open ad comes first.
  static inline ProcessLocal<bool> firstOpenWaitsForConsent{false};
  static inline ProcessLocal<bool> IsBannerLoaded{false};
  static inline ProcessLocal<bool> IsMRecLoaded{false};

 private:
  // Consecutive load failures, shared by interstitials and rewarded ads.
  int retryAttempt = 0;

 public:
  std::string BannerUnitId = "5d1e8c3a9f0b7e24";
  std::string MrecUnitId = "a47c02e9d5b18f63";
  std::string InterstitialUnitId = "e2b9f4170c6d3a58";
  std::string RewardedUnitId = "1f83d6a2b7e05c9d";
  std::string AppOpenUnitId = "9c0a5e7d3b41f826";
  // The deployment's key comes from its settings file (assets/ads.json), never from the code.
  SecretSetting SdkKey;
  BannerPosition _BannerPosition = BannerPosition::TopCenter;
  AdViewPosition _MRecPosition = AdViewPosition::BottomLeft;
  bool isShowBanner = false;

  // ---- operations the game calls ----
  void ShowInterstitial();
  void ShowAppOpen();
  void ShowSmallBanner();
  void HideSmallBanner();
  void ResetMediumBannerPos(AdPosition pos);
  void HideMediumBanner();

  // Tells the SDK the player's answer (the consent card and a grown-ups' screen call it through
  // SetAdConsent). Giving consent shows a first app-open ad that waited for it.
  void UpdateUserConsent(bool consent);

  // ---- public operations nothing in the game calls ----
  void ShowRewardedVideo(RewardUserDelegate _delegate);
  void RewardedInterstitialAd();
  bool isDealayCompleteForAppOpenAds();
  void setTime1ForAds();
  void ShowMediumBanner();
  void ResetBannerPos(BannerPosition pos);
  void InitializeBanner2Ads();
  void ShowBanner2();
  void HideBanner2();

  // ---- operations the component uses itself ----
  void InitialMediation();
  void InitializeInterstitialAds();
  void LoadInterstitial();
  void InitializeRewardedAds();
  void LoadRewardedAd();
  void InitializeAppOpenAds();
  void InitializeBannerAds();
  void InitializeMRecAds();

  // The settings that name the mediation provider in revenue reports.
  const std::string& AdPlatform() const { return adPlatform_; }
  const std::string& AttributionMediationNetwork() const { return attributionMediationNetwork_; }
  int RetryAttempt() const { return retryAttempt; }
  bool ChildDirected() const { return childDirected_; }
  AdContentRating MaxAdContentRating() const { return maxAdContentRating_; }
  double MinSecondsBetweenFullScreenAds() const { return minSecondsBetweenFullScreenAds_; }

  void Awake() override;
  void Start() override;

  static void Describe(TypeBuilder<MediationHandler>& t);

 private:
  void LoadAppOpen();

  void OnSdkInitialized(const SdkConfiguration& configuration);
  void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo);
  void OnInterstitialDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const ErrorInfo& errorInfo,
                                            const AdInfo& adInfo);
  void OnInterstitialClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnInterstitialHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo);
  void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const ErrorInfo& errorInfo, const AdInfo& adInfo);
  void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnRewardedAdHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const Reward& reward, const AdInfo& adInfo);
  void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnAppOpenLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnAppOpenClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnAppOpenHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnBannerAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnMRecAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
  void OnAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

  // The untraced bodies of operations the component also calls itself.
  void DoShowAppOpen();
  void DoShowSmallBanner();
  void DoSetTime1ForAds();

  // Operations by number, as scene bindings and runner steps give positions.
  void ResetMediumBannerPosNumber(int pos);
  void ResetBannerPosNumber(int pos);

  // A handler for an SDK event that skips the call once this component is gone and contains
  // what it throws.
  template <class... A>
  std::function<void(const A&...)> Bind(void (MediationHandler::*fn)(const A&...), const char* name);
  double RetryDelay() const;
  // The family profile's spacing: true (and a log line) when a full-screen request comes too soon
  // after the last full-screen ad closed.
  bool TooSoonForFullScreen(const char* format);
  void FullScreenAdClosed();
  AdMediationSdk& Sdk() const;
  void Log(const std::string& text) const;
  void TraceService(const char* op, const nlohmann::json& arg = nullptr);

  std::string adPlatform_;
  std::string attributionMediationNetwork_;
  bool childDirected_ = true;
  AdContentRating maxAdContentRating_ = AdContentRating::G;
  double minSecondsBetweenFullScreenAds_ = 0.0;
  // Game time at which the last full-screen ad closed; negative before any.
  double lastFullScreenClosed_ = -1.0;
};

}  // namespace tb
