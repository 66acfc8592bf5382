/*
 * Runs all ad formats of the game through one mediation SDK. Awake settles ids and policies, Start
 * publishes the handler and starts the SDK, and the SDK's initialized event then subscribes the
 * handlers and requests the first ads. Full-screen ads go round a loop of load, show and hidden,
 * where hidden requests the next load. The formats share state: interstitial and rewarded failures
 * raise one retry counter, and the close time of any full-screen ad spaces out later requests.
 * Banner views are created again until a loaded event sets their flag, and shown or moved after
 * that.
 */
#include "ads/mediation_handler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "ads/ad_deployment_settings.h"
#include "ads/consent.h"
#include "platform/analytics_sdk.h"
#include "platform/attribution_sdk.h"
#include "platform/engine.h"
#include "platform/sdk/sim_ad_network.h"

namespace tb {

TB_REGISTER_COMPONENT(MediationHandler);

// Passes the method together with its own name as text, which Bind hands to Guard.
#define TB_BIND(fn) Bind(&MediationHandler::fn, #fn)

void MediationHandler::Describe(TypeBuilder<MediationHandler>& t) {
  t.Field("retryAttempt", &MediationHandler::retryAttempt)
      .Field("BannerUnitId", &MediationHandler::BannerUnitId)
      .Field("MrecUnitId", &MediationHandler::MrecUnitId)
      .Field("InterstitialUnitId", &MediationHandler::InterstitialUnitId)
      .Field("RewardedUnitId", &MediationHandler::RewardedUnitId)
      .Field("AppOpenUnitId", &MediationHandler::AppOpenUnitId)
      .Field("SdkKey", &MediationHandler::SdkKey)
      .Field("_BannerPosition", &MediationHandler::_BannerPosition)
      .Field("_MRecPosition", &MediationHandler::_MRecPosition)
      .Field("isShowBanner", &MediationHandler::isShowBanner);
  // The two position operations are bound to the Number variants, which check a plain integer
  // before it is used as a position. LoadInterstitial and LoadRewardedAd are also the names the
  // retries pass to Invoke.
  t.Op("ShowInterstitial", &MediationHandler::ShowInterstitial)
      .Op("ShowAppOpen", &MediationHandler::ShowAppOpen)
      .Op("ShowSmallBanner", &MediationHandler::ShowSmallBanner)
      .Op("HideSmallBanner", &MediationHandler::HideSmallBanner)
      .Op("ResetMediumBannerPos", &MediationHandler::ResetMediumBannerPosNumber)
      .Op("HideMediumBanner", &MediationHandler::HideMediumBanner)
      .Op("RewardedInterstitialAd", &MediationHandler::RewardedInterstitialAd)
      .Op("isDealayCompleteForAppOpenAds", &MediationHandler::isDealayCompleteForAppOpenAds)
      .Op("setTime1ForAds", &MediationHandler::setTime1ForAds)
      .Op("ShowMediumBanner", &MediationHandler::ShowMediumBanner)
      .Op("ResetBannerPos", &MediationHandler::ResetBannerPosNumber)
      .Op("InitializeBanner2Ads", &MediationHandler::InitializeBanner2Ads)
      .Op("ShowBanner2", &MediationHandler::ShowBanner2)
      .Op("HideBanner2", &MediationHandler::HideBanner2)
      .Op("LoadInterstitial", &MediationHandler::LoadInterstitial)
      .Op("LoadRewardedAd", &MediationHandler::LoadRewardedAd)
      .Op("LoadAppOpen", &MediationHandler::LoadAppOpen);
}

template <class... A>
std::function<void(const A&...)> MediationHandler::Bind(void (MediationHandler::*fn)(const A&...), const char* name) {
  // The handler holds a Ref instead of `this` because it stays in the SDK's event list. Once the
  // component is gone, Get gives null and the event is ignored.
  Ref<MediationHandler> self(this);
  return [self, fn, name](const A&... args) {
    MediationHandler* m = self.Get();
    if (!m) return;
    m->GetEngine().Guard(m, name, [&] { (m->*fn)(args...); });
  };
}

AdMediationSdk& MediationHandler::Sdk() const { return AdSdk(GetEngine()); }

void MediationHandler::Log(const std::string& text) const { GetEngine().Log().Info(Sdk().Name() + ": " + text); }

void MediationHandler::TraceService(const char* op, const nlohmann::json& arg) {
  Tracer& trace = GetEngine().Trace();
  // Leaves before any JSON is built when tracing is off.
  if (!trace.Active()) return;
  nlohmann::json line{{"service", "MediationHandler"}, {"op", op}};
  // A call without an argument leaves the "arg" field out instead of writing null.
  if (!arg.is_null()) line["arg"] = arg;
  trace.Write(std::move(line));
}

// Doubles with each failure up to a ceiling: attempt 1 gives 2, attempt 3 gives 8, attempt 6 and
// all later ones give 64.
double MediationHandler::RetryDelay() const { return std::pow(2.0, std::min(6, retryAttempt)); }

// ---- start-up ----

void MediationHandler::Awake() {
  // Defaults for the revenue reports; the deployment may replace both below. All of this has to be
  // settled before InitialMediation hands the ids and the key to the SDK.
  adPlatform_ = kSimAdNetworkName;
  attributionMediationNetwork_ = kSimAdNetworkName;
  // The deployment's own settings win over the scene's, which carry the defaults.
  const AdDeploymentSettings& deployment = DeploymentSettings(GetEngine());
  // An absent optional keeps the value the scene gave this field.
  if (deployment.bannerUnitId) BannerUnitId = *deployment.bannerUnitId;
  if (deployment.mrecUnitId) MrecUnitId = *deployment.mrecUnitId;
  if (deployment.interstitialUnitId) InterstitialUnitId = *deployment.interstitialUnitId;
  if (deployment.rewardedUnitId) RewardedUnitId = *deployment.rewardedUnitId;
  if (deployment.appOpenUnitId) AppOpenUnitId = *deployment.appOpenUnitId;
  if (deployment.sdkKey) SdkKey.value = *deployment.sdkKey;
  if (deployment.adPlatform) adPlatform_ = *deployment.adPlatform;
  if (deployment.attributionMediationNetwork) attributionMediationNetwork_ = *deployment.attributionMediationNetwork;
  // These three have defaults in the settings struct, so they are copied without a test.
  childDirected_ = deployment.childDirected;
  maxAdContentRating_ = deployment.maxAdContentRating;
  minSecondsBetweenFullScreenAds_ = deployment.minSecondsBetweenFullScreenAds;
}

void MediationHandler::Start() {
  DontDestroyOnLoad(Object());
  // From here on the ad placements and SetAdConsent can reach this handler.
  Instance.Set(this);
  InitialMediation();
}

void MediationHandler::InitialMediation() {
  AdMediationSdk& sdk = Sdk();
  // The stored answer: on a first launch the SDK hears "no" until the card's OK.
  sdk.SetHasUserConsent(AdConsentGiven());
  Log("starting the ad mediation SDK");
  // Subscribed before InitializeSdk, so the event is heard even if it is raised during that call.
  sdk.events.initialized += TB_BIND(OnSdkInitialized);
  sdk.SetSdkKey(SdkKey.value);
  // Logs whether there is a key, never the key itself.
  Log(SdkKey.value.empty() ? "no SDK key set" : "SDK key set");
  // The audience must be known before the SDK makes its first request.
  sdk.SetChildDirectedTreatment(childDirected_);
  sdk.SetMaxAdContentRating(maxAdContentRating_);
  sdk.InitializeSdk();
  // Does not wait for the initialized event. The internal variant is used, so no trace line
  // suggests that the game asked for a banner.
  if (isShowBanner) DoShowSmallBanner();
}

void MediationHandler::UpdateUserConsent(bool consent) {
  TraceService("UpdateUserConsent", consent);
  // The SDK must know the answer before the waiting ad is shown below.
  Sdk().SetHasUserConsent(consent);
  // Goes on only when consent was given and the first app-open ad was held back for it; otherwise
  // passing on the answer is all there is to do.
  if (!consent || !*firstOpenWaitsForConsent) return;
  // Both flags are cleared before showing. If the ad is no longer ready, DoShowAppOpen loads a new
  // one, and its loaded event must not open it unasked.
  firstOpenWaitsForConsent = false;
  firstOpen = false;
  GetEngine().Log().Info("FirstOpen AppOpen Ad");
  DoShowAppOpen();
}

// Tells whether a full-screen request must be skipped, and logs the reason. With a spacing of 60
// and a close at 100, a request at 130 is skipped and one at 160 goes through, because exactly 60
// is enough.
bool MediationHandler::TooSoonForFullScreen(const char* format) {
  // A spacing of 0 turns the rule off, and a negative close time counts as no ad closed yet.
  if (minSecondsBetweenFullScreenAds_ <= 0.0 || lastFullScreenClosed_ < 0.0) return false;
  const double since = GetEngine().Now() - lastFullScreenClosed_;
  if (since >= minSecondsBetweenFullScreenAds_) return false;
  char text[160];
  std::snprintf(text, sizeof text, "%s request skipped: %.1f s since the last full-screen ad closed, at least %.0f s apart",
                format, since, minSecondsBetweenFullScreenAds_);
  Log(text);
  return true;
}

// Interstitial, rewarded and app-open ads all write this one time, so closing a rewarded ad can
// hold back the next interstitial.
void MediationHandler::FullScreenAdClosed() { lastFullScreenClosed_ = GetEngine().Now(); }

void MediationHandler::OnSdkInitialized(const SdkConfiguration&) {
  GetEngine().Log().Info("InitSuccess");
  // Offline at this moment: these four stay unset for the rest of the process.
  if (GetEngine().Net().Reachable()) {
    InitializeBannerAds();
    InitializeMRecAds();
    InitializeInterstitialAds();
    InitializeAppOpenAds();
  }
  // Outside the network test, so rewarded ads are set up even when the start was offline.
  InitializeRewardedAds();
  // On top of the set-ups' own handlers: each hide of either format runs its handler twice.
  AdSdkEvents& ev = Sdk().events;
  ev.interstitial.hidden += TB_BIND(OnInterstitialHiddenEvent);
  // One handler reports the revenue of all five formats. Rewarded ads have a second revenue
  // handler from their set-up, but it is empty, so a payment is still reported once.
  ev.rewarded.revenuePaid += TB_BIND(OnAdRevenuePaidEvent);
  ev.banner.revenuePaid += TB_BIND(OnAdRevenuePaidEvent);
  ev.mrec.revenuePaid += TB_BIND(OnAdRevenuePaidEvent);
  ev.interstitial.revenuePaid += TB_BIND(OnAdRevenuePaidEvent);
  ev.appOpen.revenuePaid += TB_BIND(OnAdRevenuePaidEvent);
  ev.rewarded.hidden += TB_BIND(OnRewardedAdHiddenEvent);
  // Subscribed even after an offline start: a banner or rectangle created by a later show call can
  // then still set its loaded flag.
  ev.banner.loaded += TB_BIND(OnBannerAdLoadedEvent);
  ev.mrec.loaded += TB_BIND(OnMRecAdLoadedEvent);
}

// ---- interstitials ----

void MediationHandler::InitializeInterstitialAds() {
  Log("setting up interstitial ads");
  FullScreenAdEvents& ev = Sdk().events.interstitial;
  // The handlers are attached before the first load so that its outcome finds them in place.
  ev.loaded += TB_BIND(OnInterstitialLoadedEvent);
  ev.loadFailed += TB_BIND(OnInterstitialLoadFailedEvent);
  ev.displayed += TB_BIND(OnInterstitialDisplayedEvent);
  ev.clicked += TB_BIND(OnInterstitialClickedEvent);
  ev.hidden += TB_BIND(OnInterstitialHiddenEvent);
  ev.displayFailed += TB_BIND(OnInterstitialAdFailedToDisplayEvent);
  LoadInterstitial();
}

void MediationHandler::LoadInterstitial() {
  // Offline the request is dropped and nothing is scheduled here; a later call has to load the ad.
  if (!GetEngine().Net().Reachable()) return;
  Log("loading an interstitial");
  Sdk().LoadInterstitial(InterstitialUnitId);
}

// Shows an ad that has already been loaded or does nothing. It starts no load when none is ready,
// because loading is the task of the set-up and of the failed and hidden handlers.
void MediationHandler::ShowInterstitial() {
  TraceService("ShowInterstitial");
  if (TooSoonForFullScreen("interstitial")) return;
  if (!GetEngine().Net().Reachable()) return;
  Log("showing an interstitial if one is ready");
  AdMediationSdk& sdk = Sdk();
  if (sdk.IsInterstitialReady(InterstitialUnitId)) sdk.ShowInterstitial(InterstitialUnitId);
}

// The counter is shared, so a loaded interstitial also resets the delay of rewarded retries.
void MediationHandler::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) { retryAttempt = 0; }

void MediationHandler::OnInterstitialLoadFailedEvent(const std::string&, const ErrorInfo&) {
  // Raised before RetryDelay reads it: the first failure after a success takes it from 0 to 1 and
  // waits 2, the next one waits 4.
  ++retryAttempt;
  Invoke("LoadInterstitial", RetryDelay());
}

void MediationHandler::OnInterstitialDisplayedEvent(const std::string&, const AdInfo&) {}

void MediationHandler::OnInterstitialAdFailedToDisplayEvent(const std::string&, const ErrorInfo&, const AdInfo&) {
  // A failed display reloads at once, without the retry delay and without touching the counter.
  LoadInterstitial();
}

void MediationHandler::OnInterstitialClickedEvent(const std::string&, const AdInfo&) {}

void MediationHandler::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) {
  FullScreenAdClosed();
  LoadInterstitial();
}

// ---- rewarded ads ----

void MediationHandler::InitializeRewardedAds() {
  Log("setting up rewarded ads");
  RewardedAdEvents& ev = Sdk().events.rewarded;
  ev.loaded += TB_BIND(OnRewardedAdLoadedEvent);
  ev.loadFailed += TB_BIND(OnRewardedAdLoadFailedEvent);
  ev.displayed += TB_BIND(OnRewardedAdDisplayedEvent);
  ev.clicked += TB_BIND(OnRewardedAdClickedEvent);
  ev.revenuePaid += TB_BIND(OnRewardedAdRevenuePaidEvent);
  ev.hidden += TB_BIND(OnRewardedAdHiddenEvent);
  ev.displayFailed += TB_BIND(OnRewardedAdFailedToDisplayEvent);
  ev.receivedReward += TB_BIND(OnRewardedAdReceivedRewardEvent);
  LoadRewardedAd();
}

void MediationHandler::LoadRewardedAd() {
  // Unlike the other formats, rewarded loads do not wait for the network.
  Log("loading a rewarded ad");
  Sdk().LoadRewardedAd(RewardedUnitId);
}

// `_delegate` is called when the SDK grants the reward. If the request is too soon or no ad is
// ready, it is dropped without being called, and the caller gets no result that says so.
void MediationHandler::ShowRewardedVideo(RewardUserDelegate _delegate) {
  TraceService("ShowRewardedVideo");
  if (TooSoonForFullScreen("rewarded")) return;
  Log("showing a rewarded ad if one is ready");
  AdMediationSdk& sdk = Sdk();
  if (!sdk.IsRewardedAdReady(RewardedUnitId)) return;
  // Stored after the ready test, so a request that shows nothing leaves the earlier callback in
  // place, and before the show call, so a reward raised during that call finds it.
  NotifyReward = std::move(_delegate);
  sdk.ShowRewardedAd(RewardedUnitId);
}

void MediationHandler::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) { retryAttempt = 0; }

void MediationHandler::OnRewardedAdLoadFailedEvent(const std::string&, const ErrorInfo&) {
  // Continues the count of interstitial failures: after two of those in a row, a first rewarded
  // failure makes it 3 and waits 8.
  ++retryAttempt;
  Invoke("LoadRewardedAd", RetryDelay());
}

void MediationHandler::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {}

void MediationHandler::OnRewardedAdFailedToDisplayEvent(const std::string&, const ErrorInfo&, const AdInfo&) {
  LoadRewardedAd();
}

void MediationHandler::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {}

void MediationHandler::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&) {
  FullScreenAdClosed();
  LoadRewardedAd();
}

void MediationHandler::OnRewardedAdReceivedRewardEvent(const std::string&, const Reward&, const AdInfo&) {
  GetEngine().Log().Info("Reward should give to user ");
  // Copied: the callback may show another rewarded ad and replace the stored one.
  const RewardUserDelegate reward = *NotifyReward;
  // A show request may have come without a callback.
  if (reward) reward();
}

// The revenue of rewarded ads is reported by OnAdRevenuePaidEvent.
void MediationHandler::OnRewardedAdRevenuePaidEvent(const std::string&, const AdInfo&) {}

void MediationHandler::RewardedInterstitialAd() {
  TraceService("RewardedInterstitialAd");
  AdSdkEvents& ev = Sdk().events;
  ev.rewardedInterstitial.loaded += TB_BIND(OnRewardedAdDisplayedEvent);
  ev.interstitial.loadFailed += TB_BIND(OnInterstitialLoadFailedEvent);
  ev.interstitial.displayed += TB_BIND(OnInterstitialDisplayedEvent);
  ev.interstitial.clicked += TB_BIND(OnInterstitialClickedEvent);
  ev.interstitial.hidden += TB_BIND(OnInterstitialHiddenEvent);
  ev.interstitial.displayFailed += TB_BIND(OnInterstitialAdFailedToDisplayEvent);
}

// ---- app-open ads ----

void MediationHandler::InitializeAppOpenAds() {
  Log("setting up app-open ads");
  // No handler for load failures: a failed app-open load is not retried.
  FullScreenAdEvents& ev = Sdk().events.appOpen;
  ev.loaded += TB_BIND(OnAppOpenLoadedEvent);
  ev.clicked += TB_BIND(OnAppOpenClickedEvent);
  ev.hidden += TB_BIND(OnAppOpenHiddenEvent);
  LoadAppOpen();
}

void MediationHandler::LoadAppOpen() {
  if (!GetEngine().Net().Reachable()) return;
  Log("loading an app-open ad");
  Sdk().LoadAppOpenAd(AppOpenUnitId);
}

void MediationHandler::ShowAppOpen() {
  TraceService("ShowAppOpen");
  // The game's own request comes first: the ad that waited for consent is not shown twice.
  if (*firstOpenWaitsForConsent) {
    firstOpenWaitsForConsent = false;
    firstOpen = false;
  }
  if (TooSoonForFullScreen("app-open")) return;
  DoShowAppOpen();
}

// The common end of three paths: the game's request, the consent answer and the first loaded ad.
// The spacing rule is applied in ShowAppOpen alone, so the two automatic paths are not held back
// by it.
void MediationHandler::DoShowAppOpen() {
  if (!GetEngine().Net().Reachable()) return;
  Log("showing an app-open ad");
  AdMediationSdk& sdk = Sdk();
  if (sdk.IsAppOpenAdReady(AppOpenUnitId)) {
    Log("app-open ad ready");
    sdk.ShowAppOpenAd(AppOpenUnitId);
  } else {
    // With nothing ready this call only prepares the next one; the ad loaded here waits for
    // another request.
    LoadAppOpen();
  }
}

// The first app-open ad opens by itself as soon as it has loaded. Later loads end at the test of
// firstOpen and wait for ShowAppOpen.
void MediationHandler::OnAppOpenLoadedEvent(const std::string&, const AdInfo&) {
  if (!*firstOpen) return;
  if (AdConsentAwaited()) {
    // Shown over the unanswered card it would take the tap meant for OK.
    if (!*firstOpenWaitsForConsent) Log("first app-open ad waits for the consent card's answer");
    firstOpenWaitsForConsent = true;
    return;
  }
  // Cleared before showing, because DoShowAppOpen may start another load whose event comes back
  // here.
  firstOpen = false;
  GetEngine().Log().Info("FirstOpen AppOpen Ad");
  DoShowAppOpen();
}

void MediationHandler::OnAppOpenClickedEvent(const std::string&, const AdInfo&) {}

void MediationHandler::OnAppOpenHiddenEvent(const std::string&, const AdInfo&) {
  FullScreenAdClosed();
  LoadAppOpen();
}

// Answering true also restarts the interval, so asking twice in a row gives true and then false.
// With a stored time of 100, asking at 130 gives false, since exactly 30 is not enough, and asking
// at 131 gives true and stores the new time.
bool MediationHandler::isDealayCompleteForAppOpenAds() {
  TraceService("isDealayCompleteForAppOpenAds");
  // In seconds of double precision: the earliest representable time is too far back for the
  // clock's own integer ticks.
  using Seconds = std::chrono::duration<double>;
  const double now = std::chrono::duration_cast<Seconds>(GetEngine().Utc().Now().time_since_epoch()).count();
  const double then = std::chrono::duration_cast<Seconds>(TimeForAppOpenAds->time_since_epoch()).count();
  const bool complete = now - then > 30.0;
  if (complete) DoSetTime1ForAds();
  return complete;
}

void MediationHandler::setTime1ForAds() {
  TraceService("setTime1ForAds");
  DoSetTime1ForAds();
}

// Kept apart from setTime1ForAds so that the restart inside isDealayCompleteForAppOpenAds writes
// no second trace line.
void MediationHandler::DoSetTime1ForAds() { TimeForAppOpenAds = GetEngine().Utc().Now(); }

// ---- small banner ----

void MediationHandler::InitializeBannerAds() {
  AdMediationSdk& sdk = Sdk();
  sdk.CreateBanner(BannerUnitId, _BannerPosition);
  sdk.SetBannerExtraParameter(BannerUnitId, "adaptive_banner", "true");
  GetEngine().Log().Info("Initialized Banner");
  // The scene's switch decides whether the new banner is shown now or stays as created until a
  // placement asks for it.
  if (isShowBanner) DoShowSmallBanner();
}

void MediationHandler::ShowSmallBanner() {
  TraceService("ShowSmallBanner");
  DoShowSmallBanner();
}

void MediationHandler::DoShowSmallBanner() {
  if (!GetEngine().Net().Reachable()) return;
  AdMediationSdk& sdk = Sdk();
  // Set by the first loaded event. From then on the existing view is shown again instead of being
  // created.
  if (*IsBannerLoaded) {
    sdk.ShowBanner(BannerUnitId);
    GetEngine().Log().Info("Show Banner");
    return;
  }
  // Until the first banner has loaded, every call creates it anew.
  sdk.CreateBanner(BannerUnitId, _BannerPosition);
  sdk.SetBannerExtraParameter(BannerUnitId, "adaptive_banner", "true");
  sdk.ShowBanner(BannerUnitId);
}

// Has no network test, unlike showing, so a banner can still be taken away after the connection is
// lost.
void MediationHandler::HideSmallBanner() {
  TraceService("HideSmallBanner");
  Sdk().HideBanner(BannerUnitId);
  GetEngine().Log().Info("Hide Banner");
}

// Ends with the banner shown, even if it was hidden before the call.
void MediationHandler::ResetBannerPos(BannerPosition pos) {
  TraceService("ResetBannerPos", static_cast<int>(pos));
  AdMediationSdk& sdk = Sdk();
  sdk.HideBanner(BannerUnitId);
  sdk.UpdateBannerPosition(BannerUnitId, pos);
  sdk.ShowBanner(BannerUnitId);
}

void MediationHandler::OnBannerAdLoadedEvent(const std::string&, const AdInfo&) { IsBannerLoaded = true; }

void MediationHandler::InitializeBanner2Ads() { TraceService("InitializeBanner2Ads"); }
void MediationHandler::ShowBanner2() { TraceService("ShowBanner2"); }
void MediationHandler::HideBanner2() { TraceService("HideBanner2"); }

// ---- medium rectangle ----

void MediationHandler::InitializeMRecAds() {
  Log("setting up the medium rectangle");
  // Created hidden; the placements show it.
  Sdk().CreateMRec(MrecUnitId, _MRecPosition);
}

// Before the first load this creates the view but does not show it; a call made after the loaded
// event does.
void MediationHandler::ShowMediumBanner() {
  TraceService("ShowMediumBanner");
  if (!GetEngine().Net().Reachable()) return;
  AdMediationSdk& sdk = Sdk();
  if (*IsMRecLoaded) {
    Log("showing the medium rectangle");
    sdk.ShowMRec(MrecUnitId);
  } else {
    sdk.CreateMRec(MrecUnitId, _MRecPosition);
  }
}

void MediationHandler::ResetMediumBannerPos(AdPosition pos) {
  TraceService("ResetMediumBannerPos", static_cast<int>(pos));
  AdMediationSdk& sdk = Sdk();
  // A call with Center before the first load creates the view at _MRecPosition. The same call
  // after the load hides the view, moves it to the centre and shows it.
  if (!*IsMRecLoaded) {
    // Before the first load the view is only created where the settings say; `pos` waits for a
    // later call.
    sdk.CreateMRec(MrecUnitId, _MRecPosition);
    return;
  }
  sdk.HideMRec(MrecUnitId);
  sdk.UpdateMRecPosition(MrecUnitId, pos);
  sdk.ShowMRec(MrecUnitId);
}

void MediationHandler::HideMediumBanner() {
  TraceService("HideMediumBanner");
  Log("hiding the medium rectangle");
  Sdk().HideMRec(MrecUnitId);
}

void MediationHandler::OnMRecAdLoadedEvent(const std::string&, const AdInfo&) { IsMRecLoaded = true; }

void MediationHandler::ResetMediumBannerPosNumber(int pos) {
  AdPosition position;
  // `position` has no value until the conversion succeeds, so a refused number must return before
  // it is used. It is logged, and the rectangle stays as it was.
  if (!AdPositionFromNumber(pos, position)) {
    GetEngine().Log().Warning("ResetMediumBannerPos: " + std::to_string(pos) + " is not a position (0 to 8)");
    return;
  }
  ResetMediumBannerPos(position);
}

void MediationHandler::ResetBannerPosNumber(int pos) {
  AdPosition position;
  if (!AdPositionFromNumber(pos, position)) {
    GetEngine().Log().Warning("ResetBannerPos: " + std::to_string(pos) + " is not a position (0 to 8)");
    return;
  }
  ResetBannerPos(position);
}

// ---- revenue report ----

void MediationHandler::OnAdRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
  // Each payment goes to two services with the same amount, ad unit and format. The analytics
  // event names adPlatform_ as the platform, while the attribution record below carries
  // attributionMediationNetwork_; the deployment can set the two apart.
  const std::vector<AnalyticsParam> impression{
      {"ad_platform", adPlatform_},
      {"ad_source", adInfo.networkName},
      {"ad_unit_name", adInfo.adUnitIdentifier},
      {"ad_format", adInfo.adFormat},
      {"value", adInfo.revenue},
      {"currency", std::string("USD")},
  };
  Analytics(GetEngine()).LogEvent("ad_impression", impression);

  AdRevenueRecord record;
  record.monetizationNetwork = adInfo.networkName;
  record.mediationNetwork = attributionMediationNetwork_;
  record.revenue = adInfo.revenue;
  // Must match the currency in the analytics event above, since both carry the same unconverted
  // amount.
  record.currency = "USD";
  record.additionalParameters.emplace_back("ad_unit", adInfo.adUnitIdentifier);
  record.additionalParameters.emplace_back("ad_type", adInfo.adFormat);
  Attribution(GetEngine()).LogAdRevenue(record);
}

}  // namespace tb
