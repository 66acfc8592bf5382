/*
 * Simulates an ad mediation network on a clock of its own, wall_, which Advance sums from wall
 * time. Draw settles a request's delay, outcome and ad at the moment it is made; Advance completes
 * requests once they are due and raises their events. Full-screen ads go through the states of a
 * slot, with at most one ad in showing_, while banners and MRecs live in views_, where they retry
 * and refresh by themselves. Show and Impression post their events for a later Advance, so
 * handlers do not run inside those calls. Settings are parsed from JSON on top of the current
 * ones.
 */
#include "platform/sdk/sim_ad_network.h"

#include <cmath>
#include <stdexcept>

#include "platform/json_text.h"

namespace tb {

std::unique_ptr<AdMediationSdk> MakeDefaultAdSdk(Engine& engine) { return std::make_unique<SimAdNetwork>(engine); }

namespace {

using Json = nlohmann::json;

// Error codes in the style of common mediation SDKs.
constexpr int kNoFill = 204;
constexpr int kNoNetwork = -1009;
constexpr int kForcedFailure = -5001;
// Given when Show finds no ready ad. kDisplayFailed is for an ad that was ready but was kept off
// the screen.
constexpr int kNotReady = -24;
constexpr int kDisplayFailed = -23;

// These names are built into the trace's call and event names, such as "LoadRewarded",
// "IsRewardedReady" and "RewardedHidden", so changing one changes the trace.
const char* FormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "Banner";
    case AdFormat::MRec: return "MRec";
    case AdFormat::Interstitial: return "Interstitial";
    case AdFormat::Rewarded: return "Rewarded";
    case AdFormat::RewardedInterstitial: return "RewardedInterstitial";
    case AdFormat::AppOpen: return "AppOpen";
  }
  return "Unknown";
}

// The position of a key here is its index in the revenue table, which Draw reads with the AdFormat
// value. The order must therefore follow the enum.
constexpr std::array<const char*, 6> kRevenueKeys{"banner", "mrec", "interstitial", "rewarded", "rewardedInterstitial",
                                                  "appOpen"};

[[noreturn]] void Bad(const std::string& path, const std::string& expected) {
  throw SimAdSettingsError(path, expected);
}

// to_string gives six decimals, so trailing zeros go and then a bare point: 0.500000 becomes "0.5"
// and 1.000000 becomes "1".
std::string Plain(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

// With minOpen the lower bound itself is refused. An infinite max is left out of the message, and
// infinite values are refused even then. A fillRate of 1.5 reports "a number from 0 up to 1, not
// 1.5".
double NumberIn(const Json& j, const std::string& path, double min, double max, bool minOpen) {
  std::string range = minOpen ? "above " + Plain(min) : "from " + Plain(min);
  if (std::isfinite(max)) range += " up to " + Plain(max);
  if (!j.is_number()) Bad(path, "a number " + range);
  const double v = j.get<double>();
  if (!std::isfinite(v) || v < min || (minOpen && v == min) || v > max) Bad(path, "a number " + range + ", not " + j.dump());
  return v;
}

int Count(const Json& j, const std::string& path) {
  const auto n = Int32Of(j);
  if (!n || *n < 0 || *n > 1000000) Bad(path, "a whole number from 0 up to 1000000, not " + j.dump());
  return *n;
}

}  // namespace

// The base class is built first, so the message is put together before the two strings are moved
// into the members.
SimAdSettingsError::SimAdSettingsError(std::string jsonPath, std::string expectation)
    : std::invalid_argument("ads: at " + jsonPath + ": expected " + expectation),
      path(std::move(jsonPath)),
      expected(std::move(expectation)) {}

namespace {

Json InfoJson(const AdInfo& info) {
  return {{"unit", info.adUnitIdentifier}, {"format", info.adFormat}, {"network", info.networkName},
          {"revenue", info.revenue}};
}

}  // namespace

// Works on a copy of base: settings that are not mentioned keep their value, and a throw halfway
// leaves the caller's settings as they were. Error paths name the spot, such as /loadSeconds/1.
SimAdSettings ParseSimAdSettings(const Json& settings, const SimAdSettings& base) {
  if (!settings.is_object()) Bad("/", "an object of simulated network settings");
  SimAdSettings s = base;
  constexpr double kInf = INFINITY;
  for (auto it = settings.begin(); it != settings.end(); ++it) {
    const std::string& key = it.key();
    const std::string path = "/" + key;
    const Json& v = it.value();
    if (key == "fillRate") {
      s.fillRate = NumberIn(v, path, 0.0, 1.0, false);
    } else if (key == "loadSeconds") {
      if (v.is_array()) {
        if (v.size() != 2) Bad(path, "a number or [min, max]");
        s.loadSecondsMin = NumberIn(v[0], path + "/0", 0.0, kInf, false);
        s.loadSecondsMax = NumberIn(v[1], path + "/1", 0.0, kInf, false);
        // Equal ends are allowed and give a fixed delay, as the single number below does.
        if (s.loadSecondsMax < s.loadSecondsMin) Bad(path, "[min, max] with min <= max");
      } else {
        s.loadSecondsMin = s.loadSecondsMax = NumberIn(v, path, 0.0, kInf, false);
      }
    } else if (key == "displaySeconds") {
      // Zero is refused here and for refreshSeconds and viewRetrySeconds. loadSeconds and
      // initSeconds accept it, which makes the result due at the next Advance.
      s.displaySeconds = NumberIn(v, path, 0.0, kInf, true);
    } else if (key == "initSeconds") {
      s.initSeconds = NumberIn(v, path, 0.0, kInf, false);
    } else if (key == "refreshSeconds") {
      s.refreshSeconds = NumberIn(v, path, 0.0, kInf, true);
    } else if (key == "viewRetrySeconds") {
      s.viewRetrySeconds = NumberIn(v, path, 0.0, kInf, true);
    } else if (key == "revenue") {
      if (!v.is_object()) Bad(path, "an object of format names to US dollars per impression");
      for (auto r = v.begin(); r != v.end(); ++r) {
        size_t i = 0;
        while (i < kRevenueKeys.size() && r.key() != kRevenueKeys[i]) ++i;
        if (i == kRevenueKeys.size())
          Bad(path + "/" + r.key(), "a format (banner, mrec, interstitial, rewarded, rewardedInterstitial, appOpen)");
        // Formats that are not named keep their revenue from base.
        s.revenue[i] = NumberIn(r.value(), path + "/" + r.key(), 0.0, kInf, false);
      }
    } else if (key == "networks") {
      if (!v.is_array() || v.empty()) Bad(path, "a non-empty list of network names");
      // The given list replaces the old one. It cannot end up empty, which Draw relies on when it
      // picks a network.
      s.networks.clear();
      for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_string() || v[i].get<std::string>().empty()) Bad(path + "/" + std::to_string(i), "a non-empty string");
        s.networks.push_back(v[i].get<std::string>());
      }
    } else if (key == "failLoads") {
      s.failNextLoads = Count(v, path);
    } else if (key == "failDisplays") {
      s.failNextDisplays = Count(v, path);
    } else {
      // An unknown key is an error, so a misspelt setting does not pass unnoticed.
      Bad(path, "a setting (fillRate, loadSeconds, displaySeconds, initSeconds, refreshSeconds, viewRetrySeconds, "
                "revenue, networks, failLoads, failDisplays)");
    }
  }
  return s;
}

// The generator is seeded from the engine's seed alone, so the same seed and the same order of
// requests give the same delays, fills and networks.
SimAdNetwork::SimAdNetwork(Engine& engine)
    : engine_(engine), rng_(engine.Options().seed * 0x9E3779B97F4A7C15ULL + 0xAD5EEDULL) {
  engine_.AddSystem(this);
}

SimAdNetwork::~SimAdNetwork() {
  engine_.RemoveSystem(this);
  // An ad on screen has paused the engine, and with this object gone nothing here would resume it.
  if (showing_) engine_.SetPaused(false);
}

// Requests already drawn keep their delay and outcome. displaySeconds and refreshSeconds are read
// as time passes, so they also affect an ad on screen. The random sequence goes on where it was.
void SimAdNetwork::Configure(const SimAdSettings& settings) {
  settings_ = settings;
  TraceCall("Configure", {{"fillRate", settings_.fillRate},
                          {"loadSeconds", {settings_.loadSecondsMin, settings_.loadSecondsMax}},
                          {"displaySeconds", settings_.displaySeconds},
                          {"failLoads", settings_.failNextLoads},
                          {"failDisplays", settings_.failNextDisplays}});
}

// Dropping the low 11 bits of a 64-bit draw leaves 53, as many as a double holds exactly. The
// result is at least 0 and below 1, so a fillRate of 1 always fills and 0 never does.
double SimAdNetwork::Uniform() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }

void SimAdNetwork::TraceCall(const char* call, Json details) {
  Tracer& trace = engine_.Trace();
  if (!trace.Active()) return;
  // Stamped with the simulator's own clock, which keeps running while the engine is paused under a
  // full-screen ad.
  Json line{{"sdk", "ads"}, {"call", call}, {"wall", std::round(wall_ * 1000.0) / 1000.0}};
  for (auto it = details.begin(); it != details.end(); ++it) line[it.key()] = it.value();
  trace.Write(std::move(line));
}

void SimAdNetwork::TraceEvent(const std::string& event, Json details) {
  Tracer& trace = engine_.Trace();
  if (!trace.Active()) return;
  Json line{{"sdk", "ads"}, {"event", event}, {"wall", std::round(wall_ * 1000.0) / 1000.0}};
  for (auto it = details.begin(); it != details.end(); ++it) line[it.key()] = it.value();
  trace.Write(std::move(line));
}

// For full-screen formats only: anything not listed lands in the interstitial events. Banners and
// MRecs go through ViewEventsOf.
FullScreenAdEvents& SimAdNetwork::EventsOf(AdFormat format) {
  switch (format) {
    case AdFormat::Rewarded: return events.rewarded;
    case AdFormat::RewardedInterstitial: return events.rewardedInterstitial;
    case AdFormat::AppOpen: return events.appOpen;
    default: return events.interstitial;
  }
}

AdViewEvents& SimAdNetwork::ViewEventsOf(AdFormat format) {
  return format == AdFormat::MRec ? events.mrec : events.banner;
}

// Like the other audience settings, this reaches requests drawn from now on; those already in
// requests_ keep the values they were made with.
void SimAdNetwork::SetHasUserConsent(bool consent) {
  consent_ = consent;
  TraceCall("SetHasUserConsent", {{"consent", consent}});
}

void SimAdNetwork::SetChildDirectedTreatment(bool childDirected) {
  childDirected_ = childDirected;
  TraceCall("SetChildDirectedTreatment", {{"childDirected", childDirected}});
}

void SimAdNetwork::SetMaxAdContentRating(AdContentRating rating) {
  maxRating_ = rating;
  TraceCall("SetMaxAdContentRating", {{"maxAdContentRating", AdContentRatingName(rating)}});
}

Json SimAdNetwork::AudienceJson() const {
  return {{"consent", consent_}, {"childDirected", childDirected_}, {"maxAdContentRating", AdContentRatingName(maxRating_)}};
}

void SimAdNetwork::SetSdkKey(const std::string& key) {
  sdkKey_ = key;
  // Only whether a key was given: the key itself is a secret.
  TraceCall("SetSdkKey", {{"keySet", !key.empty()}});
}

// Only the first call starts the wait; repeated ones are traced and ignored. Advance finishes it
// and raises the event.
void SimAdNetwork::InitializeSdk() {
  TraceCall("InitializeSdk");
  if (initializing_ || initialized_) return;
  initializing_ = true;
  initDue_ = wall_ + settings_.initSeconds;
}

// Takes its three random numbers before looking at the outcome, so a forced failure or an unfilled
// request uses as many as a filled one and later requests stay the same.
void SimAdNetwork::Draw(AdFormat format, const std::string& adUnitId, double& due, bool& fills, ErrorInfo& error,
                        AdInfo& info) {
  requests_.push_back(AdRequest{format, adUnitId, consent_, childDirected_, maxRating_});
  const double span = settings_.loadSecondsMax - settings_.loadSecondsMin;
  // With a range of 1 to 3 seconds, a draw of 0.25 makes the load due 1.5 seconds from now.
  due = wall_ + settings_.loadSecondsMin + span * Uniform();
  const double fillDraw = Uniform();
  // Picks evenly: with three networks, 0.6 gives 1.8 and so index 1. The clamp further down keeps
  // the index inside the list whatever the rounding.
  const size_t network = static_cast<size_t>(Uniform() * static_cast<double>(settings_.networks.size()));
  // Forced failures come before the fill rate, and each uses up one of the count, even where the
  // draw would not have filled.
  if (settings_.failNextLoads > 0) {
    --settings_.failNextLoads;
    fills = false;
    error = {kForcedFailure, "Forced failure"};
  } else if (fillDraw < settings_.fillRate) {
    fills = true;
  } else {
    fills = false;
    error = {kNoFill, "No fill"};
  }
  info = AdInfo{};
  info.adUnitIdentifier = adUnitId;
  info.adFormat = AdFormatLabel(format);
  info.networkName = settings_.networks[std::min(network, settings_.networks.size() - 1)];
  info.revenue = settings_.revenue[static_cast<size_t>(format)];
}

// One request at a time per format and unit: a load is ignored while one is under way or an ad is
// waiting to be shown. Otherwise its fate is drawn now, and CompleteLoad announces it once it is
// due.
void SimAdNetwork::Load(AdFormat format, const std::string& adUnitId) {
  Slot& slot = slots_[{format, adUnitId}];
  const std::string call = std::string("Load") + FormatName(format);
  if (slot.state == SlotState::Loading || slot.state == SlotState::Ready) {
    TraceCall(call.c_str(), {{"unit", adUnitId}, {"ignored", slot.state == SlotState::Loading ? "loading" : "ready"}});
    return;
  }
  // A load asked for while its ad is on screen is for the next ad; the one showing keeps its place.
  if (slot.state == SlotState::Showing) {
    if (pendingAfterShow_.count({format, adUnitId})) {
      TraceCall(call.c_str(), {{"unit", adUnitId}, {"ignored", "loading"}});
      return;
    }
    Json details = AudienceJson();
    details["unit"] = adUnitId;
    TraceCall(call.c_str(), std::move(details));
    Slot next;
    next.state = SlotState::Loading;
    Draw(format, adUnitId, next.due, next.fills, next.error, next.info);
    // Kept outside slots_, so Advance does not complete it while the ad is up, though its delay
    // runs from now. With 2 seconds of loading asked for 1 second into a 5 second ad, it is
    // overdue at the close and completes in the next Advance.
    pendingAfterShow_[{format, adUnitId}] = next;
    return;
  }
  Json details = AudienceJson();
  details["unit"] = adUnitId;
  TraceCall(call.c_str(), std::move(details));
  slot.state = SlotState::Loading;
  Draw(format, adUnitId, slot.due, slot.fills, slot.error, slot.info);
}

bool SimAdNetwork::IsReady(AdFormat format, const std::string& adUnitId) {
  // Looked up with find, so that asking about an unknown unit does not create a slot.
  auto it = slots_.find({format, adUnitId});
  const bool ready = it != slots_.end() && it->second.state == SlotState::Ready;
  TraceCall((std::string("Is") + FormatName(format) + "Ready").c_str(), {{"unit", adUnitId}, {"ready", ready}});
  return ready;
}

// Refuses when the ad is not ready, when another is on screen or when a failure is forced;
// otherwise the ad takes the screen at once. Either way the caller hears of it through posted
// events.
void SimAdNetwork::Show(AdFormat format, const std::string& adUnitId) {
  const Key key{format, adUnitId};
  TraceCall((std::string("Show") + FormatName(format)).c_str(), {{"unit", adUnitId}});
  auto it = slots_.find(key);
  const bool ready = it != slots_.end() && it->second.state == SlotState::Ready;
  if (!ready || showing_ || settings_.failNextDisplays > 0) {
    AdInfo info;
    info.adUnitIdentifier = adUnitId;
    info.adFormat = AdFormatLabel(format);
    ErrorInfo error{kNotReady, "Ad not ready"};
    // This ad stays ready for a later Show, and the count of forced failures is not touched.
    // Showing the unit already on screen is reported as not ready, since its state is Showing.
    if (ready && showing_) {
      info = it->second.info;
      error = {kDisplayFailed, "Another ad is showing"};
    } else if (ready) {
      info = it->second.info;
      error = {kDisplayFailed, "Forced display failure"};
      --settings_.failNextDisplays;
      // The ad that failed to show is spent, as a real SDK drops it.
      it->second.state = SlotState::Idle;
    }
    // Everything is captured by value, as the slot may have changed by the time this runs.
    Post([this, format, adUnitId, error, info] {
      TraceEvent(std::string(FormatName(format)) + "DisplayFailed", {{"unit", adUnitId}, {"code", error.code}});
      EventsOf(format).displayFailed.Raise(adUnitId, error, info);
    });
    return;
  }
  it->second.state = SlotState::Showing;
  it->second.shownFor = 0.0;
  showing_ = key;
  // A phone stops the game under a full-screen ad: the game clock stands still until it closes.
  engine_.SetPaused(true);
  const AdInfo info = it->second.info;
  Post([this, format, adUnitId, info] {
    TraceEvent(std::string(FormatName(format)) + "Displayed", InfoJson(info));
    EventsOf(format).displayed.Raise(adUnitId, info);
    TraceEvent(std::string(FormatName(format)) + "RevenuePaid", InfoJson(info));
    EventsOf(format).revenuePaid.Raise(adUnitId, info);
  });
}

std::optional<AdFormat> SimAdNetwork::ShowingFullScreen() const {
  if (!showing_) return std::nullopt;
  return showing_->first;
}

// Closes early. The reward still depends on the time shown, so a rewarded ad cut short pays
// nothing.
void SimAdNetwork::Close() {
  if (!showing_) return;
  TraceCall("Close");
  CloseShowing();
}

// Needs an ad on screen. Both Close and the end of the display time in Advance come through here.
void SimAdNetwork::CloseShowing() {
  const Key key = *showing_;
  showing_.reset();
  Slot& slot = slots_[key];
  // Copied before a waiting load overwrites the slot, because the events below are about the ad
  // that just closed.
  const AdInfo info = slot.info;
  // The small margin absorbs rounding in the summed frame times: ten steps of 0.1 add up to
  // 0.9999999999999999 and still count as a full second.
  const bool watched = slot.shownFor + 1e-9 >= settings_.displaySeconds;
  slot.state = SlotState::Idle;
  // A load asked for during the ad takes over the slot with its own due time and outcome.
  if (auto next = pendingAfterShow_.find(key); next != pendingAfterShow_.end()) {
    slot = next->second;
    pendingAfterShow_.erase(next);
  }
  engine_.SetPaused(false);
  // Handlers may start loads and shows: raise from copies, after the state above is settled.
  const AdFormat format = key.first;
  const std::string unit = key.second;
  // Only the two rewarded formats pay out, and the reward is raised before the ad is reported
  // hidden.
  if (watched && (format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial)) {
    const Reward reward{"coins", 1};
    TraceEvent(std::string(FormatName(format)) + "ReceivedReward", {{"unit", unit}, {"label", reward.label}, {"amount", reward.amount}});
    (format == AdFormat::Rewarded ? events.rewarded : events.rewardedInterstitial).receivedReward.Raise(unit, reward, info);
  }
  TraceEvent(std::string(FormatName(format)) + "Hidden", {{"unit", unit}});
  EventsOf(format).hidden.Raise(unit, info);
}

// The network is checked when the load is due, not when it was asked for. Without it the load
// fails with kNoNetwork, whatever was drawn.
void SimAdNetwork::CompleteLoad(const Key& key) {
  Slot& slot = slots_[key];
  const AdFormat format = key.first;
  const std::string unit = key.second;
  const bool online = engine_.Net().Reachable();
  if (slot.fills && online) {
    slot.state = SlotState::Ready;
    const AdInfo info = slot.info;
    TraceEvent(std::string(FormatName(format)) + "Loaded", InfoJson(info));
    EventsOf(format).loaded.Raise(unit, info);
    return;
  }
  // Idle before the event is raised, so a handler can start the next load straight away.
  slot.state = SlotState::Idle;
  const ErrorInfo error = online ? slot.error : ErrorInfo{kNoNetwork, "No network"};
  TraceEvent(std::string(FormatName(format)) + "LoadFailed", {{"unit", unit}, {"code", error.code}, {"message", error.message}});
  EventsOf(format).loadFailed.Raise(unit, error);
}

void SimAdNetwork::CreateView(AdFormat format, const std::string& adUnitId, AdPosition position) {
  View& view = views_[{format, adUnitId}];
  Json details{{"unit", adUnitId}, {"position", AdPositionName(position)}};
  // The audience goes into the trace only when this call really starts a request.
  if (!view.state.loaded && !view.loading) details.update(AudienceJson());
  TraceCall(format == AdFormat::MRec ? "CreateMRec" : "CreateBanner", std::move(details));
  view.state.format = format;
  view.state.adUnitId = adUnitId;
  // Creating a view again for its unit moves the one view; a view without an ad starts loading.
  view.state.position = position;
  if (!view.state.loaded && !view.loading) {
    view.loading = true;
    Draw(format, adUnitId, view.due, view.fills, view.error, view.info);
  }
}

void SimAdNetwork::CreateBanner(const std::string& adUnitId, BannerPosition position) {
  CreateView(AdFormat::Banner, adUnitId, position);
}
void SimAdNetwork::CreateMRec(const std::string& adUnitId, AdViewPosition position) {
  CreateView(AdFormat::MRec, adUnitId, position);
}

void SimAdNetwork::SetBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                           const std::string& value) {
  TraceCall("SetBannerExtraParameter", {{"unit", adUnitId}, {"key", key}, {"value", value}});
  // Makes the entry if there is none yet, so parameters set before CreateBanner are still there
  // afterwards.
  views_[{AdFormat::Banner, adUnitId}].extras[key] = value;
}

const std::string& SimAdNetwork::BannerExtraParameter(const std::string& adUnitId, const std::string& key) const {
  // Static, because the function returns a reference that has to outlive the call.
  static const std::string kNone;
  auto it = views_.find({AdFormat::Banner, adUnitId});
  if (it == views_.end()) return kNone;
  auto e = it->second.extras.find(key);
  return e == it->second.extras.end() ? kNone : e->second;
}

void SimAdNetwork::SetViewShown(AdFormat format, const std::string& adUnitId, bool shown) {
  const char* call = format == AdFormat::MRec ? (shown ? "ShowMRec" : "HideMRec") : (shown ? "ShowBanner" : "HideBanner");
  auto it = views_.find({format, adUnitId});
  if (it == views_.end()) {
    // A real SDK ignores shows and hides of a view that was never created.
    TraceCall(call, {{"unit", adUnitId}, {"ignored", "not created"}});
    return;
  }
  TraceCall(call, {{"unit", adUnitId}});
  View& view = it->second;
  view.state.shown = shown;
  // An ad counts once, the first time it is visible. Hiding it and showing it again pays nothing
  // more until a new ad arrives.
  if (view.state.Visible() && !view.impressed) Impression(view);
}

void SimAdNetwork::MoveView(AdFormat format, const std::string& adUnitId, AdPosition position) {
  const char* call = format == AdFormat::MRec ? "UpdateMRecPosition" : "UpdateBannerPosition";
  auto it = views_.find({format, adUnitId});
  if (it == views_.end()) {
    TraceCall(call, {{"unit", adUnitId}, {"position", AdPositionName(position)}, {"ignored", "not created"}});
    return;
  }
  TraceCall(call, {{"unit", adUnitId}, {"position", AdPositionName(position)}});
  it->second.state.position = position;
}

void SimAdNetwork::UpdateBannerPosition(const std::string& adUnitId, BannerPosition position) {
  MoveView(AdFormat::Banner, adUnitId, position);
}
void SimAdNetwork::UpdateMRecPosition(const std::string& adUnitId, AdViewPosition position) {
  MoveView(AdFormat::MRec, adUnitId, position);
}

// Marks the ad as counted and restarts the refresh time. The event is posted, so no handler can
// change views_ while Advance is looping over it.
void SimAdNetwork::Impression(View& view) {
  view.impressed = true;
  view.visibleFor = 0.0;
  const AdFormat format = view.state.format;
  const AdInfo info = view.info;
  Post([this, format, info] {
    TraceEvent(std::string(FormatName(format)) + "RevenuePaid", InfoJson(info));
    ViewEventsOf(format).revenuePaid.Raise(info.adUnitIdentifier, info);
  });
}

void SimAdNetwork::CompleteViewLoad(const Key& key) {
  View& view = views_[key];
  view.loading = false;
  const AdFormat format = key.first;
  const std::string unit = key.second;
  if (view.fills && engine_.Net().Reachable()) {
    view.state.loaded = true;
    view.impressed = false;
    const AdInfo info = view.info;
    TraceEvent(std::string(FormatName(format)) + "Loaded", InfoJson(info));
    ViewEventsOf(format).loaded.Raise(unit, info);
    // Looked up and tested again, because the loaded handler may have shown or hidden the view. If
    // it showed it, SetViewShown has already counted the impression, and this must not count it
    // twice.
    View& now = views_[key];
    if (now.state.Visible() && !now.impressed) Impression(now);
    return;
  }
  // Taken by value before the Draw below overwrites the view's error with that of the next
  // attempt.
  const ErrorInfo error = engine_.Net().Reachable() ? view.error : ErrorInfo{kNoNetwork, "No network"};
  // A view keeps trying on its own, as real banners do.
  view.loading = true;
  view.fills = false;
  view.due = wall_ + settings_.viewRetrySeconds;
  // Draw sets its own due time, so the retry time is put back afterwards: a failure at 10 with
  // viewRetrySeconds of 5 is tried again at 15, with no loading delay added. The attempt is
  // recorded now and can use up a forced failure.
  const double retryAt = view.due;
  Draw(format, unit, view.due, view.fills, view.error, view.info);
  view.due = retryAt;
  TraceEvent(std::string(FormatName(format)) + "LoadFailed", {{"unit", unit}, {"code", error.code}, {"message", error.message}});
  ViewEventsOf(format).loadFailed.Raise(unit, error);
}

// Works through one frame in a fixed order: clock, posted events, initialization, full-screen
// loads, the ad on screen, view loads, then refreshes. Only wall time is used, since ads go on
// while the game clock is paused.
void SimAdNetwork::Advance(double, double wallDt) {
  wall_ += wallDt;

  std::vector<std::function<void()>> posted;
  // Swapped out first, so that whatever a handler posts waits for the next Advance and the list
  // being walked does not change.
  posted.swap(posted_);
  for (auto& fn : posted) fn();

  if (initializing_ && wall_ + 1e-9 >= initDue_) {
    initializing_ = false;
    initialized_ = true;
    TraceEvent("SdkInitialized");
    events.initialized.Raise(SdkConfiguration{true});
  }

  // Keys are collected before any load completes, because handlers may add slots. The state is
  // tested again below, as an earlier handler may have changed it.
  std::vector<Key> due;
  for (const auto& [key, slot] : slots_)
    if (slot.state == SlotState::Loading && wall_ + 1e-9 >= slot.due) due.push_back(key);
  for (const Key& key : due)
    if (slots_[key].state == SlotState::Loading) CompleteLoad(key);

  if (showing_) {
    // A load that was waiting behind this ad enters slots_ at the close, after this frame's loads
    // were collected, so it completes in the next frame at the earliest.
    Slot& slot = slots_[*showing_];
    slot.shownFor += wallDt;
    if (slot.shownFor + 1e-9 >= settings_.displaySeconds) CloseShowing();
  }

  // Collected first for the same reason as the slots: a loaded or failed handler may create
  // further views.
  std::vector<Key> viewsDue;
  for (auto& [key, view] : views_) {
    if (view.loading && wall_ + 1e-9 >= view.due) viewsDue.push_back(key);
  }
  for (const Key& key : viewsDue) CompleteViewLoad(key);
  for (auto& [key, view] : views_) {
    if (!view.state.Visible()) continue;
    // Only visible time counts. A hidden view keeps what it has gathered and goes on from there
    // when shown again.
    view.visibleFor += wallDt;
    if (view.visibleFor + 1e-9 >= settings_.refreshSeconds) {
      // A shown view refreshes: a filled refresh is a new ad and a new impression; an unfilled one
      // keeps the old ad on screen.
      double ignoredDue = 0.0;
      bool fills = false;
      ErrorInfo error;
      AdInfo info;
      Draw(key.first, key.second, ignoredDue, fills, error, info);
      // Reset after an unfilled refresh too, so the next try comes a full refreshSeconds later and
      // not in the next frame.
      view.visibleFor = 0.0;
      if (fills && engine_.Net().Reachable()) {
        view.info = info;
        Impression(view);
      }
    }
  }
}

// Returns copies, so the list does not follow later changes.
std::vector<SimAdViewState> SimAdNetwork::Views() const {
  std::vector<SimAdViewState> out;
  for (const auto& [key, view] : views_) out.push_back(view.state);
  return out;
}

// Builds on the settings in force, so successive calls add up, and forced failure counts are taken
// as they stand after use. Bad settings throw before Configure is reached and change nothing.
void ConfigureSimAdNetwork(Engine& engine, const Json& settings) {
  auto* sim = dynamic_cast<SimAdNetwork*>(&AdSdk(engine));
  if (!sim) throw std::logic_error("the ad SDK in use is not the simulated network");
  sim->Configure(ParseSimAdSettings(settings, sim->Settings()));
}

// Null when the engine has no ad SDK or a different one, where ConfigureSimAdNetwork throws.
SimAdNetwork* FindSimAdNetwork(Engine& engine) { return dynamic_cast<SimAdNetwork*>(FindAdSdk(engine)); }

}  // namespace tb
