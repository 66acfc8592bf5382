/*
 * Plays random gestures against the engine and checks its state after each frame. StartEvent turns
 * one random draw into timed inputs in pending_, Feed hands over those that are due, and Run steps
 * the engine and calls Check. The choices come from one generator, so adding, removing or
 * reordering a draw changes the rest of the run for a given seed. Times are counted in frames, not
 * seconds.
 */
#include "platform/headless/monkey.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/engine.h"
#include "platform/json_text.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_math.h"
#include "platform/ui/slider.h"

namespace tb {

namespace {

std::string Fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string Point(Vec2 p) { return "(" + Fixed(p.x, 0) + ", " + Fixed(p.y, 0) + ")"; }

}  // namespace

std::string MonkeyReport::Summary() const {
  return "monkey: " + std::to_string(events) + " events, " + std::to_string(frames) + " frames, " +
         Fixed(gameSeconds, 1) + " game seconds, " + std::to_string(scenes.size()) + " scenes visited, " +
         std::to_string(errorLines) + " error lines";
}

// The multiplier is odd, so different seeds stay different after 64-bit wraparound.
Monkey::Monkey(Engine& engine, uint64_t seed) : engine_(engine), rng_(seed * 0x9E3779B97F4A7C15ULL + 0x4D4F4E4BULL) {
  // Only the times of trace lines are needed for the clock check; nothing is kept.
  engine_.Trace().WatchClock();
}

Vec2 Monkey::RandomPoint() {
  const auto w = static_cast<float>(engine_.Screen().Width()), h = static_cast<float>(engine_.Screen().Height());
  std::uniform_real_distribution<float> x(0.0f, w), y(0.0f, h);
  return {x(rng_), y(rng_)};
}

// Aims at the borders, the corners and points outside the screen. Coordinates along an edge may
// overshoot by 40 pixels; case 4 lands between 1 and 500 pixels left of the screen, and case 6
// just past the last pixel on both axes.
Vec2 Monkey::EdgePoint() {
  const auto w = static_cast<float>(engine_.Screen().Width()), h = static_cast<float>(engine_.Screen().Height());
  std::uniform_real_distribution<float> x(-40.0f, w + 40.0f), y(-40.0f, h + 40.0f);
  switch (rng_() % 8) {
    case 0: return {0.0f, y(rng_)};
    case 1: return {w - 1.0f, y(rng_)};
    case 2: return {x(rng_), 0.0f};
    case 3: return {x(rng_), h - 1.0f};
    case 4: return {-1.0f - static_cast<float>(rng_() % 500), y(rng_)};
    case 5: return {x(rng_), h + static_cast<float>(rng_() % 500)};
    case 6: return {w, h};
    default: return {static_cast<float>(rng_() % 2) * (w - 1.0f), static_cast<float>(rng_() % 2) * (h - 1.0f)};
  }
}

// Collects candidates from both the scene and the persistent tree, then draws one evenly. When
// nothing qualifies, `center` and `picked` are left untouched, and callers rely on that to keep
// their fallback.
bool Monkey::PickTarget(bool slidersOnly, Vec2& center, const SceneObject** picked) {
  std::vector<const SceneObject*> found;
  auto visit = [&](const SceneObject& o, auto& self) -> void {
    // An inactive object ends the walk for its whole subtree.
    if (!o.ActiveInHierarchy()) return;
    if (const auto* s = o.GetComponent<Slider>(); s && s->Enabled() && s->interactable) found.push_back(&o);
    if (!slidersOnly)
      if (const auto* b = o.GetComponent<Button>(); b && b->Enabled() && b->interactable) found.push_back(&o);
    for (const auto& child : o.Children()) self(*child, self);
  };
  visit(engine_.SceneRoot(), visit);
  visit(engine_.PersistentRoot(), visit);
  // This also keeps the modulo below from dividing by zero.
  if (found.empty()) return false;
  const SceneObject* o = found[rng_() % found.size()];
  center = ScreenCenter(*o);
  if (picked) *picked = o;
  return true;
}

void Monkey::Tap(Vec2 at, int pointer, uint64_t after) {
  // A quick child lifts the finger in the same frame now and then.
  const uint64_t up = after + (rng_() % 6 == 0 ? 0 : 1 + rng_() % 3);
  // Down is appended before Up, so the stable sort in Feed keeps the press first even when both
  // fall in the same frame.
  pending_.push_back({after, {PointerAction::Down, at, pointer}});
  pending_.push_back({up, {PointerAction::Up, at, pointer}});
}

// With `frames` 4 and `after` 10, the press is due in frame 10, moves in 11 to 14 at quarter
// steps, and the release in 15. `frames` must be at least 1 for a move to reach `to`.
void Monkey::Drag(Vec2 from, Vec2 to, int frames, int pointer, uint64_t after) {
  pending_.push_back({after, {PointerAction::Down, from, pointer}});
  for (int i = 1; i <= frames; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(frames);
    pending_.push_back({after + static_cast<uint64_t>(i), {PointerAction::Move, from + (to - from) * k, pointer}});
  }
  pending_.push_back({after + static_cast<uint64_t>(frames) + 1, {PointerAction::Up, to, pointer}});
}

void Monkey::StartEvent() {
  const uint64_t now = frame_;
  // The thresholds are cumulative percentages: 40 taps, 20 drags, 10 slider drags, 6 two-finger
  // drags, 8 edge presses, 8 bursts, 3 network flips and 5 pauses.
  const unsigned kind = static_cast<unsigned>(rng_() % 100);
  Vec2 at;
  if (kind < 40) {
    // Taps, more than half of them on a button: that is how a child gets around.
    if (rng_() % 100 >= 55 || !PickTarget(false, at, nullptr)) at = RandomPoint();
    Tap(at, 0, now);
    lastEvent_ = "tap at " + Point(at);
  } else if (kind < 60) {
    Vec2 from = RandomPoint();
    // The result can be ignored, because a failed pick leaves the random start point in place.
    if (rng_() % 2 == 0) PickTarget(false, from, nullptr);
    const Vec2 to = RandomPoint();
    Drag(from, to, 1 + static_cast<int>(rng_() % 20), 0, now);
    lastEvent_ = "drag from " + Point(from) + " to " + Point(to);
  } else if (kind < 70) {
    const SceneObject* slider = nullptr;
    if (!PickTarget(true, at, &slider)) at = RandomPoint();
    // Without a slider the four corners coincide, so the drag below stays on the spot.
    const auto corners = slider ? ScreenCorners(*slider) : std::array<Vec2, 4>{at, at, at, at};
    // The range runs past both ends, so some drags pull beyond the slider's extent.
    std::uniform_real_distribution<float> along(-0.2f, 1.2f);
    const Vec2 to = corners[0] + (corners[3] - corners[0]) * along(rng_);
    Drag(at, {to.x, at.y}, 2 + static_cast<int>(rng_() % 15), 0, now);
    lastEvent_ = "slider drag from " + Point(at) + " to " + Point({to.x, at.y});
  } else if (kind < 76) {
    // Two fingers at once, the second landing while the first still moves.
    const Vec2 a = RandomPoint(), b = RandomPoint(), c = RandomPoint(), d = RandomPoint();
    Drag(a, b, 4 + static_cast<int>(rng_() % 12), 1, now);
    // The first drag releases no earlier than now + 5 and this one presses by now + 4, so the two
    // always overlap.
    Drag(c, d, 4 + static_cast<int>(rng_() % 12), 2, now + 1 + rng_() % 4);
    lastEvent_ = "overlapping drags from " + Point(a) + " and " + Point(c);
  } else if (kind < 84) {
    const Vec2 from = EdgePoint();
    if (rng_() % 2 == 0) Tap(from, 0, now);
    else Drag(from, rng_() % 2 ? EdgePoint() : RandomPoint(), 1 + static_cast<int>(rng_() % 10), 0, now);
    lastEvent_ = "press on the edge at " + Point(from);
  } else if (kind < 92) {
    // A burst of presses before any release, released in a shuffled order.
    const int count = 2 + static_cast<int>(rng_() % 4);
    std::vector<int> order;
    for (int p = 0; p < count; ++p) {
      // The pick runs only for about a third of the presses; otherwise, or when it finds nothing,
      // the point is random.
      const Vec2 where = rng_() % 3 == 0 && PickTarget(false, at, nullptr) ? at : RandomPoint();
      // Presses are due at now or now + 1 and releases from now + 2 on, so no finger lifts before
      // the last one is down. Pointer ids differ within the burst, which pairs each release with
      // its press.
      pending_.push_back({now + rng_() % 2, {PointerAction::Down, where, p}});
      order.push_back(p);
    }
    std::shuffle(order.begin(), order.end(), rng_);
    for (size_t i = 0; i < order.size(); ++i)
      pending_.push_back({now + 2 + i + rng_() % 3, {PointerAction::Up, RandomPoint(), order[i]}});
    lastEvent_ = "a burst of " + std::to_string(count) + " presses";
  } else if (kind < 95) {
    // Flips the current state. No pointer input is queued, yet it counts as an event in Run.
    const bool online = !engine_.Net().Reachable();
    engine_.Net().SetReachable(online);
    lastEvent_ = online ? "the internet came back" : "the internet went away";
  } else {
    // Between 10 and 119 frames, counted down by Run.
    wait_ = 10 + rng_() % 110;
    lastEvent_ = "a pause of " + std::to_string(wait_) + " frames";
  }
}

void Monkey::Feed() {
  // Stable: inputs due in the same frame keep the order they were made in.
  std::stable_sort(pending_.begin(), pending_.end(), [](const Timed& a, const Timed& b) { return a.frame < b.frame; });
  // After sorting, the due inputs form a prefix, which is queued and then erased; later ones wait
  // for their frame.
  size_t n = 0;
  while (n < pending_.size() && pending_[n].frame <= frame_) engine_.Events().Queue(pending_[n++].input);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
}

// Returns the first problem found, or an empty string when the checks pass.
std::string Monkey::Check() {
  std::string problem = engine_.CheckInvariants();
  if (!problem.empty()) return problem;
  double before = 0.0, since = 0.0;
  if (engine_.Trace().ClockWentBack(before, since))
    return "the trace's clock went back from " + Fixed(before, 3) + " s to " + Fixed(since, 3) + " s";
  // The preference file, each time it was written: an object of 32-bit integers.
  const PreferenceStore& prefs = engine_.Prefs();
  struct stat st{};
  // No file path, or a file not written yet, is not a failure.
  if (!prefs.File().empty() && ::stat(prefs.File().c_str(), &st) == 0) {
    // Modification time, size and inode together reveal a rewrite or a replaced file, so the file
    // is parsed only after a change and not in every frame.
    const std::string stamp = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "/" +
                              std::to_string(st.st_size) + "/" + std::to_string(st.st_ino);
    if (stamp != prefsStamp_) {
      prefsStamp_ = stamp;
      std::ifstream in(prefs.File(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      try {
        const auto j = ParseJsonText(text.str());
        if (!j.is_object()) return "the preference file is not a JSON object";
        for (auto it = j.begin(); it != j.end(); ++it) {
          const auto v = Int32Of(it.value());
          if (!v) return "the preference file holds \"" + it.key() + "\": " + it.value().dump() + ", not a 32-bit integer";
          // Compares disk with memory: a value in the file must equal what the running store
          // returns for that key.
          if (*v != prefs.GetInt(it.key()))
            return "the preference file holds \"" + it.key() + "\": " + std::to_string(*v) + ", the store " +
                   std::to_string(prefs.GetInt(it.key()));
        }
      } catch (const JsonTextError& e) {
        return std::string("the preference file is not ") + e.what();
      }
    }
  }
  return {};
}

MonkeyReport Monkey::Run(uint64_t events, double stopAt, const std::function<void()>& beforeFrame) {
  MonkeyReport report;
  uint64_t started = 0;
  report.scenes.insert(engine_.SceneName());
  // Once the last event has started, the loop goes on until pending_ is empty, so fingers still
  // down get their release. The small slack absorbs rounding in summed frame times.
  while ((started < events || !pending_.empty()) && engine_.FrameTime() < stopAt - 1e-9) {
    if (started < events) {
      // A pause holds back new events only; inputs already pending are still fed. After it, a new
      // event starts at once if nothing is pending, otherwise with a 15 percent chance per frame,
      // which lets gestures overlap.
      if (wait_ > 0) {
        --wait_;
      } else if (pending_.empty() || rng_() % 100 < 15) {
        StartEvent();
        ++started;
      }
    }
    // Inputs must be queued before the engine's frame to be seen in it, and frame_ advances only
    // afterwards, so an input due in frame n is handed over just ahead of that frame.
    Feed();
    if (beforeFrame) beforeFrame();
    engine_.Frame();
    ++frame_;
    report.scenes.insert(engine_.SceneName());
    if (std::string problem = Check(); !problem.empty()) {
      // The text names the step, frame, time, scene and last gesture, which with the same seed
      // helps to find the moment again.
      report.failure = "step " + std::to_string(started) + " (frame " + std::to_string(frame_) + ", " +
                       Fixed(engine_.FrameTime(), 3) + " s, scene \"" + engine_.SceneName() + "\", after " + lastEvent_ +
                       "): " + problem;
      break;
    }
  }
  // This can be lower than the number asked for when the run ended early.
  report.events = started;
  report.frames = frame_;
  report.gameSeconds = engine_.FrameTime();
  report.errorLines = engine_.Log().ErrorCount();
  return report;
}

}  // namespace tb
