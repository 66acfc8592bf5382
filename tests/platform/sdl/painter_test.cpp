#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "app/pref_keys.h"
#include "platform/engine.h"
#include "platform/events.h"
#include "platform/sdl/libraries.h"
#include "platform/sdl/painter.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_math.h"

namespace tb::testing {
namespace {

// A software renderer on its own surface, as screenshots are drawn.
struct RenderSurface {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  RenderSurface(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~RenderSurface() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  RenderSurface(const RenderSurface&) = delete;
  RenderSurface& operator=(const RenderSurface&) = delete;
};

EngineOptions OnScreen(int w, int h) {
  EngineOptions o;
  o.screenWidth = w;
  o.screenHeight = h;
  return o;
}

// The first pixel that differs, as "x,y", or empty when the two are the same.
std::string FirstDifference(const SDL_Surface* a, const SDL_Surface* b) {
  for (int y = 0; y < a->h; ++y) {
    const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
    const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
    if (std::memcmp(ra, rb, static_cast<size_t>(a->w) * 4) == 0) continue;
    for (int x = 0; x < a->w; ++x)
      if (std::memcmp(ra + x * 4, rb + x * 4, 4) != 0) return std::to_string(x) + "," + std::to_string(y);
  }
  return {};
}

class PainterShortcuts : public ::testing::TestWithParam<const char*> {};

// Opaque fills and pictures copied without blending, what a full-screen picture hides left out,
// and frames drawn again only where they changed, give the very pixels of blending everything
// every frame.
TEST_P(PainterShortcuts, DrawTheSamePixelsAsBlendingEverything) {
  sdl::Libraries libs(0);
  ASSERT_TRUE(libs.ok) << sdl::LastError();
  const EngineOptions o = OnScreen(540, 960);
  Engine engine(o);
  for (const char* key : {keys::kConsentAd, keys::kTambolyPortraitTutorialWatched, keys::kMemoryTutorialWatched,
                          keys::kKeyboardTutorialWatched, keys::kVolumeChangerTutorialWatched, keys::kColorTutorialWatched})
    engine.Prefs().SetInt(key, 1);
  engine.LoadSceneNow(GetParam());
  RenderSurface fast(o.screenWidth, o.screenHeight), plain(o.screenWidth, o.screenHeight);
  ASSERT_TRUE(fast.renderer && plain.renderer) << sdl::LastError();
  sdl::Painter shortcut(engine, fast.renderer), reference(engine, plain.renderer);
  ASSERT_TRUE(shortcut.LoadFont() && reference.LoadFont());
  shortcut.SetIncremental(true);
  reference.SetShortcuts(false);
  // On the music stage a character is dragged to a pad, where it dances.
  const bool stage = std::string(GetParam()) == "MusicGameplayPortrait";
  const SceneObject* from = stage ? engine.Find("Canvas/Tray/Drum") : nullptr;
  const SceneObject* to = stage ? engine.Find("Canvas/Stage/Slot2/Pad") : nullptr;
  // Every frame of the opening (fades, loading panels) and of the drag, compared now and then.
  for (int frame = 1; frame <= 120; ++frame) {
    engine.Frame();
    if (from && to) {
      const Vec2 a = ScreenCenter(*from), b = ScreenCenter(*to);
      const float k = static_cast<float>(frame - 40) / 20.0f;
      if (frame == 40) engine.Events().Queue({PointerAction::Down, a, 0});
      if (frame > 40 && frame <= 60) engine.Events().Queue({PointerAction::Move, a + (b - a) * k, 0});
      if (frame == 61) engine.Events().Queue({PointerAction::Up, b, 0});
    }
    // Both see every frame: a picture whose size keeps changing is drawn from another raster.
    shortcut.Draw(engine.WallTime());
    reference.Draw(engine.WallTime());
    if (frame % 5 != 0 && frame != 1) continue;
    SDL_RenderPresent(fast.renderer);
    SDL_RenderPresent(plain.renderer);
    EXPECT_EQ(FirstDifference(fast.surface, plain.surface), "") << GetParam() << " at frame " << frame;
  }
  if (from && to) {
    EXPECT_NE(to->GetComponent<Image>()->sprite->name, "slot_empty") << "the drag did not reach the pad";
  }
  EXPECT_LT(shortcut.DrawnShare(), 0.7) << "a steady frame is drawn whole";
}

// In a window the pictures of a new scene are rasterised on a thread of their own: until they
// are there the last frame stays as it was, and half a second later at the latest the frame is
// drawn whole, as a painter that rasterises at once draws it.
TEST(PainterBackground, AFrameWaitsForItsPicturesAndIsThenDrawnWhole) {
  sdl::Libraries libs(0);
  ASSERT_TRUE(libs.ok) << sdl::LastError();
  const EngineOptions o = OnScreen(270, 480);
  Engine engine(o);
  engine.Prefs().SetInt(keys::kConsentAd, 1);
  engine.LoadSceneNow("MusicMainMenu");
  engine.Advance(1.0);
  RenderSurface later(o.screenWidth, o.screenHeight), now(o.screenWidth, o.screenHeight);
  ASSERT_TRUE(later.renderer && now.renderer) << sdl::LastError();
  sdl::Painter background(engine, later.renderer), atOnce(engine, now.renderer);
  ASSERT_TRUE(background.LoadFont() && atOnce.LoadFont());
  background.SetBackgroundRasterising(true);
  const Uint32 marker = SDL_MapRGB(later.surface->format, 1, 2, 3);
  SDL_FillRect(later.surface, nullptr, marker);
  int held = 0;
  while (!background.Draw(engine.WallTime())) {
    ++held;
    ASSERT_LE(held, 30) << "the frame was held for longer than half a second";
    EXPECT_EQ(*static_cast<const Uint32*>(later.surface->pixels), marker) << "a held frame drew something";
  }
  EXPECT_GE(held, 1) << "the first frame of a scene did not wait for its pictures";
  EXPECT_TRUE(atOnce.Draw(engine.WallTime()));
  SDL_RenderPresent(later.renderer);
  SDL_RenderPresent(now.renderer);
  EXPECT_EQ(FirstDifference(later.surface, now.surface), "");
}

INSTANTIATE_TEST_SUITE_P(ShippedScenes, PainterShortcuts,
                         ::testing::Values("PreSplash", "MusicMainMenu", "MusicGameplayPortrait", "MusicGameplayLandscape",
                                           "Music Memory Game", "Keyboard Typing", "VolumeChanger", "Coloring Shape"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           std::erase(n, ' ');
                           return n;
                         });

}  // namespace
}  // namespace tb::testing
