#include "platform/media/animator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/engine.h"

namespace tb {

TB_REGISTER_COMPONENT(Animator);

namespace {

// The animators that play, advanced in step 4; an engine service, so it lives as long as the
// process, and animators leave it when they are switched off or deleted.
class AnimatorSystem : public FrameSystem {
 public:
  explicit AnimatorSystem(Engine& engine) : engine_(engine) { engine_.AddSystem(this); }
  ~AnimatorSystem() override { engine_.RemoveSystem(this); }
  AnimatorSystem(const AnimatorSystem&) = delete;
  AnimatorSystem& operator=(const AnimatorSystem&) = delete;

  static AnimatorSystem& Of(Engine& engine) {
    return engine.Service<AnimatorSystem>([&engine] { return std::make_unique<AnimatorSystem>(engine); });
  }

  void Add(Animator* a) { animators_.push_back(a); }
  void Remove(Animator* a) { std::erase(animators_, a); }

  // Progress is read from the game clock, so an animator and a tween started together agree, and
  // a paused game holds every pose.
  void Advance(double, double) override {
    const double now = engine_.Now();
    for (Animator* a : animators_) a->Step(now - a->LastClock(now));
  }

 private:
  Engine& engine_;
  std::vector<Animator*> animators_;
};

// Index of the last keyframe at or before `t` (0 before the first one).
size_t KeyAt(const std::vector<double>& times, double t) {
  auto it = std::upper_bound(times.begin(), times.end(), t);
  return it == times.begin() ? 0 : static_cast<size_t>(it - times.begin()) - 1;
}

// Linear between keyframes, held before the first and after the last. Tracks hold at most two
// components, and a frame samples them without touching the heap.
std::array<float, 2> Sample(const KeyframeTrack& track, double t) {
  std::array<float, 2> out{};
  const size_t k = KeyAt(track.times, t);
  const std::vector<float>& from = track.values[k];
  const size_t n = std::min(from.size(), out.size());
  if (k + 1 >= track.times.size() || t <= track.times[k]) {
    std::copy_n(from.begin(), n, out.begin());
    return out;
  }
  const std::vector<float>& to = track.values[k + 1];
  const double span = track.times[k + 1] - track.times[k];
  const float u = span > 0.0 ? static_cast<float>((t - track.times[k]) / span) : 1.0f;
  for (size_t c = 0; c < n; ++c) out[c] = from[c] + ((c < to.size() ? to[c] : from[c]) - from[c]) * u;
  return out;
}

bool HasValues(const KeyframeTrack& track) {
  return !track.times.empty() && track.values.size() == track.times.size();
}

}  // namespace

Animator::~Animator() {
  if (!registered_) return;
  if (auto* system = GetEngine().FindService<AnimatorSystem>()) system->Remove(this);
}

void Animator::SetController(AnimationController c) {
  controller = std::move(c);
  time = 0.0;
  clock_ = GetEngine().Now();
  Pose();
}

double Animator::LastClock(double now) { return std::exchange(clock_, now); }

void Animator::OnEnable() {
  time = 0.0;
  clock_ = GetEngine().Now();
  Pose();
  if (!registered_) {
    AnimatorSystem::Of(GetEngine()).Add(this);
    registered_ = true;
  }
}

void Animator::OnDisable() {
  if (!registered_) return;
  AnimatorSystem::Of(GetEngine()).Remove(this);
  registered_ = false;
}

void Animator::Step(double dt) {
  time += dt * speed;
  Pose();
}

void Animator::Pose() {
  offset = {};
  scale = {1.0f, 1.0f};
  rotation = 0.0f;
  frame = nullptr;
  const AnimationControllerAsset* c = controller.get();
  if (!c) return;
  double t = time;
  if (c->length > 0.0) {
    if (c->loop) {
      t = std::fmod(t, c->length);
      if (t < 0.0) t += c->length;
    } else {
      t = std::clamp(t, 0.0, c->length);
    }
  }
  if (HasValues(c->position)) {
    auto v = Sample(c->position, t);
    offset = {v[0], v[1]};
  }
  if (HasValues(c->scale)) {
    auto v = Sample(c->scale, t);
    scale = {v[0], v[1]};
  }
  if (HasValues(c->rotation)) rotation = Sample(c->rotation, t)[0];
  if (!c->sprite.times.empty() && c->frames.size() == c->sprite.times.size())
    frame = c->frames[KeyAt(c->sprite.times, t)];
}

}  // namespace tb

