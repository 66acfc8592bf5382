#include "platform/media/tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <tweeny/tweeny.h>

#include "platform/engine.h"
#include "platform/ui/image.h"

namespace tb {

namespace {

using ColorTweeny = tweeny::tween<float, float, float, float>;

struct RunningTween {
  Ref<Image> image;
  ColorTweeny tween;
  Color to;
  double start = 0.0;
  double seconds = 0.0;
  std::function<void()> onComplete;
};

// Tweens of the process, advanced in step 4. Lives as long as the process (an engine service).
class TweenSystem : public FrameSystem {
 public:
  explicit TweenSystem(Engine& engine) : engine_(engine) { engine_.AddSystem(this); }
  ~TweenSystem() override { engine_.RemoveSystem(this); }
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  static TweenSystem& Of(Engine& engine) {
    return engine.Service<TweenSystem>([&engine] { return std::make_unique<TweenSystem>(engine); });
  }

  void Add(std::unique_ptr<RunningTween> t) { tweens_.push_back(std::move(t)); }

  size_t Running() const {
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return bool(t->image); }));
  }

  void Advance(double, double) override {
    const double now = engine_.Now();
    // Both buffers are kept between frames, so a frame of running tweens allocates nothing.
    std::vector<std::unique_ptr<RunningTween>>& current = pass_;
    current.swap(tweens_);
    std::vector<std::unique_ptr<RunningTween>>& ended = ended_;
    // Every colour is written first, in the order the tweens began, so the newest tween of an
    // image wins; completion callbacks then see the colours of this frame.
    for (auto& t : current) {
      Image* image = t->image.Get();
      // A tween whose image is gone ends silently.
      if (!image) continue;
      if (t->seconds <= 0.0 || now >= t->start + t->seconds - 1e-9) {
        image->SetColor(t->to);
        ended.push_back(std::move(t));
        continue;
      }
      const float progress = static_cast<float>(std::clamp((now - t->start) / t->seconds, 0.0, 1.0));
      const auto& v = t->tween.seek(progress, true);
      image->SetColor({std::get<0>(v), std::get<1>(v), std::get<2>(v), std::get<3>(v)});
      tweens_.push_back(std::move(t));
    }
    // Tweens started by a callback join after this pass and first move in the next frame.
    for (auto& t : ended) {
      if (!t->onComplete) continue;
      // The callback reads the clock at the tween's own end, as a resumed routine reads its deadline.
      const double saved = engine_.Now();
      engine_.SetNow(t->start + t->seconds);
      engine_.Guard(t->image.Get(), "ColorTween completion", t->onComplete);
      engine_.SetNow(saved);
    }
    current.clear();
    ended.clear();
  }

 private:
  Engine& engine_;
  std::vector<std::unique_ptr<RunningTween>> tweens_;
  std::vector<std::unique_ptr<RunningTween>> pass_;
  std::vector<std::unique_ptr<RunningTween>> ended_;
};

}  // namespace

void ColorTween(Image& image, Color to, double seconds, Ease ease, std::function<void()> onComplete) {
  Engine& engine = image.GetEngine();
  if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
  auto t = std::make_unique<RunningTween>();
  t->image.Set(&image);
  t->to = to;
  t->start = engine.Now();
  t->seconds = seconds;
  t->onComplete = std::move(onComplete);
  const Color from = image.color;
  // tweeny counts in 16-bit milliseconds; progress comes from the game clock, so a longer tween
  // still ends on time and only its curve is sampled more coarsely.
  const auto ms = static_cast<uint16_t>(std::clamp(std::lround(seconds * 1000.0), 1L, 65535L));
  t->tween = ColorTweeny::from(from.r, from.g, from.b, from.a).to(to.r, to.g, to.b, to.a).during(ms);
  if (ease == Ease::QuadraticInOut)
    t->tween.via(tweeny::easing::quadraticInOut);
  else
    t->tween.via(tweeny::easing::linear);
  TweenSystem::Of(engine).Add(std::move(t));
}

float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (ease == Ease::Linear) return t;
  return t < 0.5f ? 2.0f * t * t : 1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f) / 2.0f;
}

size_t RunningTweens() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return 0;
  const TweenSystem* system = engine->FindService<TweenSystem>();
  return system ? system->Running() : 0;
}

}  // namespace tb
