#pragma once
// The ad mediation SDK as the game sees it. The process has one; by default it is the simulated
// ad network of platform/sdk, and tests install doubles. Every event is raised on the main thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tb {

class Engine;

// The nine places of a banner or ad view, in the SDK's numbering. Banners and medium rectangles
// take the same list.
enum class AdPosition {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  Center = 3,
  CenterLeft = 4,
  CenterRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
};
using BannerPosition = AdPosition;
using AdViewPosition = AdPosition;
const char* AdPositionName(AdPosition position);
// A position from its number; false for a number outside 0..8.
bool AdPositionFromNumber(int number, AdPosition& out);

// The most mature content an ad may have, in the ratings ad networks use: general audiences,
// parental guidance, teens, mature audiences.
enum class AdContentRating { G, PG, T, MA };
const char* AdContentRatingName(AdContentRating rating);
// A rating from its name ("G", "PG", "T", "MA"); false for any other text.
bool AdContentRatingFromName(std::string_view name, AdContentRating& out);

enum class AdFormat { Banner, MRec, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
// The format as the SDK writes it in its ad info ("BANNER", "MREC", "INTER", ...).
const char* AdFormatLabel(AdFormat format);

// What the SDK knows of one ad.
struct AdInfo {
  std::string adUnitIdentifier;
  std::string adFormat;
  std::string networkName;
  std::string placement;
  // In US dollars.
  double revenue = 0.0;
};

struct ErrorInfo {
  int code = 0;
  std::string message;
};

struct Reward {
  std::string label;
  int amount = 0;
};

struct SdkConfiguration {
  bool isSuccessfullyInitialized = true;
};

// A multicast event that keeps duplicates: a handler subscribed twice runs twice. Handlers run in
// the order they were subscribed; one subscribed while the event is raised runs from the next one.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(const Args&...)>;

  AdEvent& operator+=(Handler handler) {
    handlers_.push_back(std::move(handler));
    return *this;
  }
  void Raise(const Args&... args) const {
    const std::vector<Handler> snapshot = handlers_;
    for (const Handler& h : snapshot) h(args...);
  }
  size_t Subscribers() const { return handlers_.size(); }

 private:
  std::vector<Handler> handlers_;
};

using AdInfoEvent = AdEvent<std::string, AdInfo>;
using AdErrorEvent = AdEvent<std::string, ErrorInfo>;
using AdDisplayFailedEvent = AdEvent<std::string, ErrorInfo, AdInfo>;
using AdRewardEvent = AdEvent<std::string, Reward, AdInfo>;

struct FullScreenAdEvents {
  AdInfoEvent loaded;
  AdErrorEvent loadFailed;
  AdInfoEvent displayed;
  AdDisplayFailedEvent displayFailed;
  AdInfoEvent clicked;
  AdInfoEvent hidden;
  AdInfoEvent revenuePaid;
};

struct RewardedAdEvents : FullScreenAdEvents {
  AdRewardEvent receivedReward;
};

struct AdViewEvents {
  AdInfoEvent loaded;
  AdErrorEvent loadFailed;
  AdInfoEvent clicked;
  AdInfoEvent revenuePaid;
};

struct AdSdkEvents {
  AdEvent<SdkConfiguration> initialized;
  FullScreenAdEvents interstitial;
  RewardedAdEvents rewarded;
  RewardedAdEvents rewardedInterstitial;
  FullScreenAdEvents appOpen;
  AdViewEvents banner;
  AdViewEvents mrec;
};

class AdMediationSdk {
 public:
  virtual ~AdMediationSdk() = default;

  // The SDK's own name, for log lines.
  virtual std::string Name() const = 0;

  virtual void SetHasUserConsent(bool consent) = 0;
  // The audience, told before initialisation: child-directed treatment (the user is a child: no
  // personalised ads, no tracking) and the most mature ad content allowed. Every later request
  // carries both.
  virtual void SetChildDirectedTreatment(bool childDirected) = 0;
  virtual void SetMaxAdContentRating(AdContentRating rating) = 0;
  // The key is a secret: an implementation never writes it to a log or the trace.
  virtual void SetSdkKey(const std::string& key) = 0;
  // Without a list of ad units; raises `events.initialized` later.
  virtual void InitializeSdk() = 0;

  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
  virtual void ShowInterstitial(const std::string& adUnitId) = 0;

  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

  virtual void LoadAppOpenAd(const std::string& adUnitId) = 0;
  virtual bool IsAppOpenAdReady(const std::string& adUnitId) = 0;
  virtual void ShowAppOpenAd(const std::string& adUnitId) = 0;

  // A created banner stays invisible until it is shown.
  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                       const std::string& value) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
  virtual void UpdateBannerPosition(const std::string& adUnitId, BannerPosition position) = 0;

  // A created medium rectangle stays invisible until it is shown.
  virtual void CreateMRec(const std::string& adUnitId, AdViewPosition position) = 0;
  virtual void ShowMRec(const std::string& adUnitId) = 0;
  virtual void HideMRec(const std::string& adUnitId) = 0;
  virtual void UpdateMRecPosition(const std::string& adUnitId, AdViewPosition position) = 0;

  AdSdkEvents events;
};

// The process's ad mediation SDK (the simulated network unless another was installed).
AdMediationSdk& AdSdk(Engine& engine);
void InstallAdSdk(Engine& engine, std::unique_ptr<AdMediationSdk> sdk);
// The installed SDK without creating the default one; nullptr when none was made yet.
AdMediationSdk* FindAdSdk(Engine& engine);

}  // namespace tb
