#pragma once
// The simulated ad network: the default ad mediation SDK. It behaves as a real network mostly does
// (most loads fill within a few seconds, a full-screen ad stays a few seconds and pauses the game
// until it closes, banners and medium rectangles report revenue while shown) and is deterministic
// from the engine's seed. It runs on wall time, which goes on while the game is paused by its ads.
// Its traffic is traced as `sdk`; the SDK key never is.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ad_mediation_sdk.h"
#include "platform/engine.h"

namespace tb {

inline constexpr const char* kSimAdNetworkName = "SimAdNetwork";

struct SimAdSettings {
  // Chance that a load fills, from 0 to 1.
  double fillRate = 0.9;
  // A load completes after a time drawn uniformly from this range.
  double loadSecondsMin = 0.5;
  double loadSecondsMax = 3.0;
  // How long a full-screen ad stays before it closes by itself.
  double displaySeconds = 5.0;
  // From InitializeSdk to the initialised event.
  double initSeconds = 1.0;
  // A shown banner or medium rectangle makes a new impression this often.
  double refreshSeconds = 30.0;
  // A banner or medium rectangle whose load failed tries again after this long.
  double viewRetrySeconds = 10.0;
  // Revenue per impression in US dollars, indexed by AdFormat.
  std::array<double, 6> revenue{0.0002, 0.0006, 0.004, 0.012, 0.008, 0.003};
  // The networks that serve impressions, one drawn per fill.
  std::vector<std::string> networks{"SimExchange", "SimBidder", "SimVideo"};
  // The next N loads fail, whatever the fill rate.
  int failNextLoads = 0;
  // The next N shows of a ready full-screen ad fail to display.
  int failNextDisplays = 0;
};

// A bad "ads" setting: where it is (a JSON path inside the settings) and what was expected.
class SimAdSettingsError : public std::invalid_argument {
 public:
  SimAdSettingsError(std::string jsonPath, std::string expectation);
  std::string path;
  std::string expected;
};

// Reads a runner script's "ads" object over `base`. Throws SimAdSettingsError; nothing is applied
// then.
SimAdSettings ParseSimAdSettings(const nlohmann::json& settings, const SimAdSettings& base = {});

// What the window backend draws of one banner or medium rectangle.
struct SimAdViewState {
  AdFormat format = AdFormat::Banner;
  std::string adUnitId;
  AdPosition position = AdPosition::TopCenter;
  bool shown = false;
  bool loaded = false;
  // On screen: shown and loaded.
  bool Visible() const { return shown && loaded; }
};

class SimAdNetwork : public AdMediationSdk, public FrameSystem {
 public:
  explicit SimAdNetwork(Engine& engine);
  ~SimAdNetwork() override;
  SimAdNetwork(const SimAdNetwork&) = delete;
  SimAdNetwork& operator=(const SimAdNetwork&) = delete;

  const SimAdSettings& Settings() const { return settings_; }
  void Configure(const SimAdSettings& settings);

  std::string Name() const override { return kSimAdNetworkName; }
  void SetHasUserConsent(bool consent) override;
  void SetChildDirectedTreatment(bool childDirected) override;
  void SetMaxAdContentRating(AdContentRating rating) override;
  void SetSdkKey(const std::string& key) override;
  void InitializeSdk() override;

  void LoadInterstitial(const std::string& adUnitId) override { Load(AdFormat::Interstitial, adUnitId); }
  bool IsInterstitialReady(const std::string& adUnitId) override { return IsReady(AdFormat::Interstitial, adUnitId); }
  void ShowInterstitial(const std::string& adUnitId) override { Show(AdFormat::Interstitial, adUnitId); }
  void LoadRewardedAd(const std::string& adUnitId) override { Load(AdFormat::Rewarded, adUnitId); }
  bool IsRewardedAdReady(const std::string& adUnitId) override { return IsReady(AdFormat::Rewarded, adUnitId); }
  void ShowRewardedAd(const std::string& adUnitId) override { Show(AdFormat::Rewarded, adUnitId); }
  void LoadAppOpenAd(const std::string& adUnitId) override { Load(AdFormat::AppOpen, adUnitId); }
  bool IsAppOpenAdReady(const std::string& adUnitId) override { return IsReady(AdFormat::AppOpen, adUnitId); }
  void ShowAppOpenAd(const std::string& adUnitId) override { Show(AdFormat::AppOpen, adUnitId); }

  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) override;
  void ShowBanner(const std::string& adUnitId) override { SetViewShown(AdFormat::Banner, adUnitId, true); }
  void HideBanner(const std::string& adUnitId) override { SetViewShown(AdFormat::Banner, adUnitId, false); }
  void UpdateBannerPosition(const std::string& adUnitId, BannerPosition position) override;
  void CreateMRec(const std::string& adUnitId, AdViewPosition position) override;
  void ShowMRec(const std::string& adUnitId) override { SetViewShown(AdFormat::MRec, adUnitId, true); }
  void HideMRec(const std::string& adUnitId) override { SetViewShown(AdFormat::MRec, adUnitId, false); }
  void UpdateMRecPosition(const std::string& adUnitId, AdViewPosition position) override;

  void Advance(double dt, double wallDt) override;

  // ---- for the window backend and tests ----
  // The format of the full-screen ad on screen, if any.
  std::optional<AdFormat> ShowingFullScreen() const;
  // The player tapped the close button of the full-screen card.
  void Close();
  std::vector<SimAdViewState> Views() const;
  bool Initialized() const { return initialized_; }
  bool HasSdkKey() const { return !sdkKey_.empty(); }
  const std::string& BannerExtraParameter(const std::string& adUnitId, const std::string& key) const;

  // One ad request (a full-screen load, or a banner or medium rectangle load or refresh) with the
  // audience it carried.
  struct AdRequest {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    bool consent = false;
    bool childDirected = false;
    AdContentRating maxRating = AdContentRating::G;
  };
  const std::vector<AdRequest>& Requests() const { return requests_; }

 private:
  enum class SlotState { Idle, Loading, Ready, Showing };
  struct Slot {
    SlotState state = SlotState::Idle;
    double due = 0.0;
    bool fills = false;
    ErrorInfo error;
    AdInfo info;
    double shownFor = 0.0;
  };
  struct View {
    SimAdViewState state;
    bool loading = false;
    double due = 0.0;
    bool fills = false;
    ErrorInfo error;
    AdInfo info;
    bool impressed = false;
    double visibleFor = 0.0;
    std::map<std::string, std::string> extras;
  };
  using Key = std::pair<AdFormat, std::string>;

  void Load(AdFormat format, const std::string& adUnitId);
  bool IsReady(AdFormat format, const std::string& adUnitId);
  void Show(AdFormat format, const std::string& adUnitId);
  void CreateView(AdFormat format, const std::string& adUnitId, AdPosition position);
  void SetViewShown(AdFormat format, const std::string& adUnitId, bool shown);
  void MoveView(AdFormat format, const std::string& adUnitId, AdPosition position);
  // Draws whether a load fills, when it completes and who serves it; every draw is one request to
  // the network and is recorded with its audience.
  // The audience every request carries, as trace fields.
  nlohmann::json AudienceJson() const;
  void Draw(AdFormat format, const std::string& adUnitId, double& due, bool& fills, ErrorInfo& error, AdInfo& info);
  void CompleteLoad(const Key& key);
  void CompleteViewLoad(const Key& key);
  void Impression(View& view);
  void CloseShowing();
  double Uniform();

  FullScreenAdEvents& EventsOf(AdFormat format);
  AdViewEvents& ViewEventsOf(AdFormat format);
  void TraceCall(const char* call, nlohmann::json details = nlohmann::json::object());
  void TraceEvent(const std::string& event, nlohmann::json details = nlohmann::json::object());
  // Runs at the next Advance, as a real SDK posts its callbacks to the main thread.
  void Post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

  Engine& engine_;
  SimAdSettings settings_;
  std::mt19937_64 rng_;
  double wall_ = 0.0;
  bool consent_ = false;
  // As a real SDK starts before it is told: an adult audience until the app says otherwise.
  bool childDirected_ = false;
  AdContentRating maxRating_ = AdContentRating::MA;
  std::vector<AdRequest> requests_;
  std::string sdkKey_;
  bool initializing_ = false;
  bool initialized_ = false;
  double initDue_ = 0.0;
  std::map<Key, Slot> slots_;
  std::map<Key, View> views_;
  std::optional<Key> showing_;
  // Loads asked for while their unit's ad is on screen; they take its slot when it closes.
  std::map<Key, Slot> pendingAfterShow_;
  std::vector<std::function<void()>> posted_;
};

// Applies a runner script's "ads" object to the simulated network of `engine` (created when none
// is installed yet). Throws std::invalid_argument on bad settings, std::logic_error when another
// ad SDK is installed.
void ConfigureSimAdNetwork(Engine& engine, const nlohmann::json& settings);
// The engine's simulated network, or nullptr when another ad SDK (or none yet) is in use.
SimAdNetwork* FindSimAdNetwork(Engine& engine);

}  // namespace tb
